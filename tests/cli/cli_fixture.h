// The fixture of the vardolin-cli tests: the program run in a temporary
// folder with a settings store of its own (XDG_CONFIG_HOME / XDG_DATA_HOME in
// the folder).
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;
using namespace vardolin;
using vardolin::testing::TempDir;

namespace {

// Lets a test run the real vardolin-cli as a child process and look at what it printed and which
// files it changed. SetUp makes a work folder and points the XDG variables into it, so each test
// has a fresh settings store; TearDown puts the old values back. The central method is cli(),
// which forks, collects both output streams and the exit code, and on which expectRuns and
// buildServer are built. snapshot() turns a folder into a map that can be compared before and
// after a command.
struct CliRun {
    int code = -1;
    std::string out, err;
};

std::string readFd(int fd) {
    std::string s;
    char buf[4096];
    // A pipe may deliver the text in pieces, so reading goes on until the end (0) or an error
    // (below 0).
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, size_t(n));
    return s;
}

// Every regular file under `root` with its bytes, by path from `root`.
[[maybe_unused]] std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    // A folder that does not exist gives an empty map. Folders themselves leave no entry, so a new
    // empty one goes unnoticed in a comparison.
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = platform::readFile(e.path()).value_or("");
    return out;
}

class Cli : public ::testing::Test {
protected:
    // Files put directly into dir, beside work(), stay out of a snapshot of work().
    TempDir dir;
    fs::path work() const { return dir / "work"; }

    void SetUp() override {
        fs::create_directories(work());
        // The old values are copied before the first setenv, since a later change of the
        // environment may invalidate the pointers that the C function returns.
        saved_ = {{"XDG_CONFIG_HOME", getenv("XDG_CONFIG_HOME")},
                  {"XDG_DATA_HOME", getenv("XDG_DATA_HOME")},
                  {"XDG_STATE_HOME", getenv("XDG_STATE_HOME")}};
        ::setenv("XDG_CONFIG_HOME", (work() / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (work() / "data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (work() / "state").c_str(), 1);
    }
    void TearDown() override {
        // A variable that was not set before is removed again, not left as an empty one.
        for (auto& [name, value] : saved_)
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
    }

    // vardolin-cli ARGS in the folder work(), its environment this process's.
    CliRun cli(const std::vector<std::string>& args) {
        int out[2], err[2];
        EXPECT_EQ(::pipe(out), 0);
        EXPECT_EQ(::pipe(err), 0);
        std::vector<std::string> all{VARDOLIN_CLI};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of all, so that vector must not change until execv
        // has run.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            ::close(out[0]);
            ::close(err[0]);
            // Relative paths such as D/ns1 count from this folder. A child that cannot get going
            // leaves through _exit, so it does not run the exit handlers or flush the buffers it
            // shares in copy with the test program.
            if (::chdir(work().c_str()) != 0) ::_exit(126);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        // The parent has closed its own write ends by now; otherwise readFd would wait forever for
        // the end of the output.
        CliRun r;
        // Standard error is small; read it after standard output.
        r.out = readFd(out[0]);
        r.err = readFd(err[0]);
        ::close(out[0]);
        ::close(err[0]);
        int st = 0;
        ::waitpid(pid, &st, 0);
        // A child killed by a signal yields -1, which no exit code equals.
        r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return r;
    }

    void expectRuns(const std::vector<std::string>& args, int code = 0) {
        CliRun r = cli(args);
        EXPECT_EQ(r.code, code) << args[0] << " " << (args.size() > 1 ? args[1] : "") << "\n" << r.err << r.out;
    }

    // The steps of a new user's script: a server, a zone with hosts, two more
    // records and the reverse mapping.
    void buildServer(bool ownDataDir) {
        // The steps build on each other: the server needs the e-mail setting, the zone needs a
        // server, and the records need the zone.
        expectRuns({"setup", "email", "hostmaster@example.com"});
        std::vector<std::string> create{"server", "create", "ns1", "--domain", "example.com", "--boot-dir", "D/ns1"};
        if (ownDataDir) create.insert(create.end(), {"--data-dir", "D/ns1/zones"});
        expectRuns(create);
        expectRuns({"zone", "create", "example.com", "--ns", "ns1.example.com.", "--host", "ns1=192.0.2.1", "--host",
                    "www=192.0.2.10", "--mail", "mail.example.com."});
        expectRuns({"record", "add", "example.com", "A", "mail", "192.0.2.25"});
        expectRuns({"record", "add", "example.com", "CNAME", "ftp", "www.example.com."});
        expectRuns({"reverse", "generate", "--shared", "first"});
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    // Within the class this name hides the C function, and it keeps an unset variable (nullopt)
    // apart from an empty one.
    static std::optional<std::string> getenv(const char* n) {
        const char* v = std::getenv(n);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
};

}  // namespace
