// vardolin-cli test: the new user's server passes (exit 0); a zone BIND
// refuses fails (exit 1) with BIND's words; no throwaway server or folder is
// left behind.
#include "tests/cli/cli_fixture.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "core/text.h"
#include "platform/process.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Command lines of the running named processes that mention `part`.
std::vector<std::string> namedProcessesWith(const std::string& part) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string pid = e.path().filename().string();
        // Process folders in /proc have purely numeric names: "1234" is kept, while "self" and
        // "meminfo" are passed over.
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process can end between the listing and this read. Its command line then counts as
        // empty and matches nothing, so the scan goes on without an error.
        std::string cmd = platform::readFile(e.path() / "cmdline").value_or("");
        // The kernel separates the arguments with null bytes. Turning them into spaces makes the
        // line readable in a failure message.
        for (char& c : cmd)
            if (c == '\0') c = ' ';
        if (has(cmd, "named") && has(cmd, part)) out.push_back(pid + ": " + cmd);
    }
    return out;
}

// Points TMPDIR at a folder inside the test's own directory, which the started vardolin-cli
// inherits. Leftover folders can then be seen there, and a server started by the test can be told
// from other named processes by that path in its command line.
class CliTestServer : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        if (!platform::findProgram("named", {"/usr/sbin", "/usr/local/sbin"})) GTEST_SKIP() << "named is not installed";
        // The throwaway folders are made here, where the test can see them.
        fs::create_directories(tmp());
        const char* old = std::getenv("TMPDIR");
        // The value is copied before setenv, since the pointer from getenv may not stay valid once
        // the variable changes. An unset variable leaves oldTmp_ empty, which TearDown keeps apart
        // from one set to an empty string.
        if (old) oldTmp_ = old;
        ::setenv("TMPDIR", tmp().c_str(), 1);
    }
    void TearDown() override {
        if (oldTmp_) ::setenv("TMPDIR", oldTmp_->c_str(), 1);
        else ::unsetenv("TMPDIR");
        Cli::TearDown();
    }
    fs::path tmp() const { return dir / "tmp"; }

    void expectNothingLeft() {
        EXPECT_TRUE(fs::is_empty(tmp())) << "a throwaway folder is left";
        EXPECT_TRUE(namedProcessesWith(tmp().string()).empty());
    }

private:
    std::optional<std::string> oldTmp_;
};

TEST_F(CliTestServer, ExitsZeroWhenEveryZonePassedAndOneWhenAZoneFailed) {
    buildServer(true);
    const auto zonesBefore = snapshot(work() / "D/ns1/zones");
    CliRun ok = cli({"test"});
    EXPECT_EQ(ok.code, 0) << ok.out << ok.err;
    EXPECT_TRUE(has(ok.out, "example.com.  passed")) << ok.out;
    EXPECT_TRUE(has(ok.out, "2.0.192.in-addr.arpa.  passed")) << ok.out;
    EXPECT_TRUE(has(ok.out, "0 failed.")) << ok.out;
    EXPECT_EQ(snapshot(work() / "D/ns1/zones"), zonesBefore) << "the test only reads the zone files";
    expectNothingLeft();

    // An alias that also owns an address: BIND will not load the zone.
    fs::path zoneFile;
    for (const auto& e : fs::directory_iterator(work() / "D/ns1/zones"))
        if (toLowerAscii(e.path().filename().string()).starts_with("example.com")) zoneFile = e.path();
    ASSERT_FALSE(zoneFile.empty());
    std::string text = platform::readFile(zoneFile).value_or("");
    // The appended address clashes only if ftp is already there as an alias. Without this check, a
    // changed fixture would make the later failure hard to explain.
    ASSERT_TRUE(has(text, "ftp"));
    ASSERT_TRUE(platform::writeFileAtomic(zoneFile, text + "ftp     IN     A     192.0.2.99\r\n"));
    CliRun bad = cli({"test"});
    EXPECT_EQ(bad.code, 1) << bad.out << bad.err;
    EXPECT_TRUE(has(bad.out, "example.com.  FAILED")) << bad.out;
    EXPECT_TRUE(has(bad.out, "ftp.example.com: CNAME and other data")) << bad.out;
    // One broken zone must fail by itself: the reverse zone is still tested and reported as
    // passed, though the exit code of the whole run is 1.
    EXPECT_TRUE(has(bad.out, "2.0.192.in-addr.arpa.  passed")) << bad.out;
    expectNothingLeft();
}

TEST_F(CliTestServer, AnInterruptedTestStopsItsServerAndRemovesItsFolder) {
    buildServer(true);
    // The strings own the characters that argv points to, so they must stay alive and unchanged
    // until execv. Building both before the fork leaves the child with nothing but system calls to
    // make.
    std::vector<std::string> all{VARDOLIN_CLI, "test"};
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // The child leaves through _exit so that it doesn't run the test program's own exit
        // handlers or flush its buffers a second time. Codes 126 and 127 differ from the 1
        // expected below.
        if (::chdir(work().c_str()) != 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // Interrupted once its throwaway server runs.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool running = false;
    // The throwaway server may live only briefly, so the scan repeats after a pause of one
    // millisecond. The 20 seconds limit the wait if it doesn't start.
    while (!running && std::chrono::steady_clock::now() < until) {
        running = !namedProcessesWith(tmp().string()).empty();
        if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(running) << "no throwaway named was seen";
    ::kill(pid, SIGINT);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // SIGINT must be caught and turned into a normal exit with code 1, for a process killed by the
    // signal would have had no chance to clean up. As waitpid has returned, the check for
    // leftovers can't run ahead of that cleanup.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    expectNothingLeft();
}

}  // namespace
