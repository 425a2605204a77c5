// The process launcher: argument lists reach the program literally, waiting
// keeps calling the pump, launch failures are told, PATH search.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/process.h"
#include "tests/ops/ops_support.h"
#include "tests/support/tempdir.h"

namespace vardolin {
namespace {

using testing::TempDir;

// Writes small shell scripts into a temporary folder and runs them through the process launcher,
// then checks whether each one started, whether it finished, its exit code and its output. Every
// program goes through this helper, whose mode 0755 matters: the launch test writes one file
// without it and expects a refusal. The later tests ask findProgram for such scripts and change
// PATH and the current directory, which are shared by the whole test process.
std::filesystem::path script(const TempDir& t, const std::string& name, const std::string& body) {
    auto p = t.write(name, "#!/bin/sh\n" + body);
    ::chmod(p.c_str(), 0755);
    return p;
}

TEST(Process, ArgumentsArriveLiterallyAndOutputIsHidden) {
    TempDir t;
    const auto out = t / "args.txt";
    // The script prints each argument in brackets on its own line, so an empty argument still
    // shows as "[]" and a split or expanded one would change the lines.
    auto prog = script(t, "rec",
                       "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" + out.string() +
                           "'\necho noise\necho more >&2\nexit 3\n");
    const std::vector<std::string> args = {"START", "\\\\NS 1", "$(touch pwned)", "a;b|c", "`id`", "*", ""};
    auto r = platform::runProcess(prog, args, true);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(t.read("args.txt"), "[START]\n[\\\\NS 1]\n[$(touch pwned)]\n[a;b|c]\n[`id`]\n[*]\n[]\n");
    EXPECT_FALSE(std::filesystem::exists(t / "pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(Process, CapturedOutputHoldsBothStreamsUpToItsLimit) {
    TempDir t;
    // The script produces 100008 bytes, more than a default Linux pipe holds. A reader that merely
    // stopped at 1000 would leave head blocked, and exit code 4 would never arrive.
    auto prog = script(t, "talk", "printf 'out\\n'\nprintf 'err\\n' >&2\nhead -c 100000 /dev/zero\nexit 4\n");
    std::string output;
    auto r = platform::runCaptured(prog, {}, output, 1000);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(output.size(), 1000u);  // the rest was read and dropped
    EXPECT_EQ(output.substr(0, 8), "out\nerr\n");
}

TEST(Process, WaitingCallsThePumpUntilTheProgramEnds) {
    TempDir t;
    auto prog = script(t, "slow", "sleep 0.3\nexit 0\n");
    int pumps = 0;
    auto r = platform::runProcess(prog, {}, true, [&] { ++pumps; });
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    // Six calls within the 300 ms sleep mean one at least about every 50 ms.
    EXPECT_GT(pumps, 5);
}

TEST(Process, WithoutWaitingReturnsAtOnce) {
    TempDir t;
    const auto done = t / "done";
    auto prog = script(t, "late", "sleep 0.3\ntouch '" + done.string() + "'\n");
    int pumps = 0;
    auto r = platform::runProcess(prog, {}, false, [&] { ++pumps; });
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(pumps, 0);
    EXPECT_FALSE(std::filesystem::exists(done));
    // Polls for at most 100 * 20 ms = 2 s, which also keeps the temporary folder alive until the
    // script has written into it.
    for (int i = 0; i < 100 && !std::filesystem::exists(done); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(std::filesystem::exists(done));
}

TEST(Process, LaunchFailureIsTold) {
    TempDir t;
    auto r = platform::runProcess(t / "missing", {"x"}, true);
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.error.empty());

    auto noExec = t.write("plain", "#!/bin/sh\nexit 0\n");  // not executable
    r = platform::runProcess(noExec, {}, true);
    EXPECT_FALSE(r.started);
}

TEST(Process, FindProgramSearchesFirstFoldersThenPathIgnoringCase) {
    TempDir t;
    script(t, "first/NDC.EXE", "exit 0\n");
    script(t, "onpath/ndc.exe", "exit 0\n");
    t.write("onpath/notexec", "x");
    testing::PathPrefix path(t / "onpath");

    EXPECT_EQ(platform::findProgram("ndc.exe", {t / "first"}), t / "first" / "NDC.EXE");
    // The folder "empty" is never created, so a first folder that does not exist is passed over
    // and PATH answers.
    EXPECT_EQ(platform::findProgram("ndc.exe", {t / "empty"}), t / "onpath" / "ndc.exe");
    EXPECT_EQ(platform::findProgram("Ndc.Exe"), t / "onpath" / "ndc.exe");
    EXPECT_EQ(platform::findProgram("notexec"), std::nullopt);
    EXPECT_EQ(platform::findProgram("no-such-program-here"), std::nullopt);
    EXPECT_EQ(platform::findProgram((t / "onpath" / "ndc.exe").string()), t / "onpath" / "ndc.exe");
}

TEST(Process, EmptyPathEntriesNeverMeanTheCurrentDirectory) {
    TempDir t;
    script(t, "ndc.exe", "exit 0\n");
    std::error_code ec;
    auto here = std::filesystem::current_path(ec);
    std::filesystem::current_path(t.path(), ec);
    // The list holds an empty entry and ".", and shells read both as the current directory, where
    // an executable ndc.exe now lies.
    testing::EnvVar path("PATH", ":.:/nonexistent");
    auto found = platform::findProgram("ndc.exe");
    // Restored before the check and before the temporary folder goes, so later tests do not run in
    // a deleted directory.
    std::filesystem::current_path(here, ec);
    EXPECT_EQ(found, std::nullopt);
}

}  // namespace
}  // namespace vardolin
