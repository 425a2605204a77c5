// Server commands through a stand-in ndc.exe on PATH that records its calls.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ops/datamod.h"
#include "ops/servercontrol.h"
#include "server/namedconf.h"
#include "tests/ops/ops_support.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

namespace vardolin {
namespace {

using testing::ScriptedPrompter;
using testing::TempDir;

class ServerControlTest : public ::testing::Test {
protected:
    ServerControlTest() : ws(prompter), path(t / "bin"), control(ws, datamod.servertimer) {
        testing::writeNdcStandIn(t / "bin", t / "calls.log");
        std::filesystem::create_directories(t / "c" / "WINNT" / "system32");
        std::filesystem::create_directories(t / "c" / "WINNT" / "system");
        ws.drives.set('C', (t / "c").string());
        ws.main.servername = "NS1";
        // vertext names the system of this computer, while defaultos below names that of the
        // chosen server. Tests set the two apart because parameters and folders depend on one or
        // the other.
        ws.main.vertext = "Windows NT";
        // The folder of this boot file, plus system32 or system, is where dump and statistics
        // files are looked for; hence the two folders created above.
        ws.maindata.tobeloaded = "C:\\WINNT\\named.boot";
        ws.maindata.defaultos = "Windows NT 4.X";
        // Reads localName through this at the time of the call, so a test can change the name
        // after the fixture is built.
        control.env.localComputerName = [this] { return localName; };
        // Each opening of the viewer adds one entry, so the size of viewed tells how often it was
        // shown and an empty list that it was not.
        control.env.showViewer = [this](const std::vector<std::string>& lines) { viewed.push_back(lines); };
    }

    std::vector<std::string> calls() const {
        // A missing log reads as an empty list, so "ndc.exe was never run" needs no special case
        // in the tests.
        return platform::splitLines(platform::readFile(t / "calls.log").value_or(""));
    }
    std::vector<std::string> statuses() const {
        std::vector<std::string> out;
        // Keeps only the events beginning with "status|" and cuts off those 7 characters; busy and
        // idle marks, for example, drop out.
        for (const auto& e : prompter.events)
            if (e.rfind("status|", 0) == 0) out.push_back(e.substr(7));
        return out;
    }
    // Empties the records only. serverstats and the timer keep their state, which the tests of
    // repeated commands depend on.
    void clear() {
        prompter.events.clear();
        prompter.transcript.clear();
        std::filesystem::remove(t / "calls.log");
    }

    TempDir t;
    ScriptedPrompter prompter;
    Workspace ws;
    testing::PathPrefix path;
    Tdatamod datamod;
    ServerControl control;
    std::string localName = "ns1";
    std::vector<std::vector<std::string>> viewed;
};

TEST_F(ServerControlTest, FirstStartRunsTheRemoteFormAndTheTimerClearsTheStatus) {
    control.StartServerBtnClick();
    // A recorded line is "call" followed by the arguments, each after a bar. The machine name is
    // therefore an argument of its own, with two backslashes in front.
    EXPECT_EQ(calls(), (std::vector<std::string>{"call|START|\\\\NS1"}));
    EXPECT_EQ(control.lastCommandLine(), "ndc.exe START \\\\NS1");
    EXPECT_EQ(statuses(), (std::vector<std::string>{"Starting Server...", "Server Started."}));
    EXPECT_EQ(ws.main.serverstats, "START");
    EXPECT_TRUE(prompter.transcript.empty());
    ASSERT_TRUE(datamod.servertimer.enabled());
    EXPECT_EQ(datamod.servertimer.interval(), 10000);

    datamod.servertimer.fire();
    EXPECT_EQ(prompter.status, "");
    EXPECT_FALSE(datamod.servertimer.enabled());
}

TEST_F(ServerControlTest, StartAndStopAreRefusedTwiceInARow) {
    control.StartServerBtnClick();
    // Firing switches the timer off, so that finding it enabled after the refused second Start
    // shows that the refusal armed it again.
    datamod.servertimer.fire();
    clear();

    control.StartServerBtnClick();
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(statuses(), (std::vector<std::string>{"Server already started."}));
    EXPECT_TRUE(datamod.servertimer.enabled());

    // Start followed by Stop is allowed; only a repeat of the command that serverstats already
    // records is refused.
    control.StopServerBtnClick();
    EXPECT_EQ(calls(), (std::vector<std::string>{"call|STOP|\\\\NS1"}));
    EXPECT_EQ(ws.main.serverstats, "STOP");
    clear();

    control.StopServerBtnClick();
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(statuses(), (std::vector<std::string>{"Server already stopped."}));

    // Stopped: the other four are refused with one text; Start is allowed.
    for (ServerCommand c :
         {ServerCommand::Reload, ServerCommand::Restart, ServerCommand::ViewDatabase, ServerCommand::ViewStatistics}) {
        clear();
        control.run(c);
        EXPECT_TRUE(calls().empty());
        EXPECT_EQ(statuses(), (std::vector<std::string>{"Server currently stopped. Cannot execute command."}));
    }
    clear();
    control.StartServerBtnClick();
    EXPECT_EQ(calls(), (std::vector<std::string>{"call|START|\\\\NS1"}));
}

struct Case {
    std::string os, vertext, local;
    ServerCommand command;
    std::string call;     // recorded call, empty for none
    std::string message;  // transcript line, empty for none
};

// GoogleTest finds this function by the parameter's type and uses it to print a failing row. The
// names are indexed by the enum's value, so their order must match that of ServerCommand.
void PrintTo(const Case& c, std::ostream* os) {
    static const char* names[] = {"Start", "Stop", "Reload", "Restart", "ViewDatabase", "ViewStatistics"};
    *os << names[static_cast<int>(c.command)] << " on " << c.os << " from " << c.vertext << " " << c.local;
}

class ServerControlCases : public ServerControlTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ServerControlCases, ParametersFollowTheServerAndThisComputer) {
    const Case& c = GetParam();
    ws.maindata.defaultos = c.os;
    ws.main.vertext = c.vertext;
    localName = c.local;
    {
        testing::EnvVar w("NDC_WRITE", (t / "c" / "WINNT" / "system32" / "namdump.db").string());
        control.run(c.command);
    }
    EXPECT_EQ(calls(), c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
    EXPECT_EQ(prompter.transcript,
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    if (!c.message.empty()) {
        EXPECT_TRUE(prompter.events.empty());  // the status panel stays as it was
        EXPECT_FALSE(datamod.servertimer.enabled());
        // "serverstats" is the value before any command, neither START nor STOP, so finding it
        // here shows that the refusal recorded nothing.
        EXPECT_EQ(ws.main.serverstats, "serverstats");
    }
}

const std::string kNotLocal = "message|Error.|You can only issue name server commands on your local machine.";

// A Windows NT server gets the machine name whatever this computer runs, and its restart word is
// in lower case, unlike the bare RESTART. When neither side is Windows NT, the server's name must
// equal this computer's: "ns1" matches NS1, while "ns10" shows that a common beginning is not
// enough.
INSTANTIATE_TEST_SUITE_P(
    Table, ServerControlCases,
    ::testing::Values(
        // Before any Start every command may run.
        Case{"Windows NT 4.X", "Windows NT", "x", ServerCommand::Reload, "call|RELOAD|\\\\NS1", ""},
        Case{"Windows NT 3.X", "Windows NT", "x", ServerCommand::Restart, "call|restart|\\\\NS1", ""},
        Case{"Windows NT 3.X with Shell", "Windows 95", "x", ServerCommand::Stop, "call|STOP|\\\\NS1", ""},
        Case{"Windows NT 4.X", "Windows NT", "x", ServerCommand::ViewDatabase, "call|DUMPDB|\\\\NS1", ""},
        // A Windows 95 server (or none chosen) from a Windows NT computer: the bare word.
        Case{"Windows 95", "Windows NT", "other", ServerCommand::Restart, "call|RESTART", ""},
        Case{"Windows 95", "Windows NT", "other", ServerCommand::Start, "call|START", ""},
        Case{"Default Operating System", "Windows NT", "other", ServerCommand::Reload, "call|RELOAD", ""},
        // Both Windows 95: only this machine, its name compared ignoring case.
        Case{"Windows 95", "Windows 95", "ns1", ServerCommand::Start, "call|START", ""},
        Case{"Windows 95", "Windows 3.1", "NS1", ServerCommand::Restart, "call|RESTART", ""},
        Case{"Windows 95", "Windows 95", "ns2", ServerCommand::Start, "", kNotLocal},
        Case{"Windows 95", "Windows 95", "ns10", ServerCommand::Reload, "", kNotLocal}));

TEST_F(ServerControlTest, ViewDatabaseShowsTheFreshDumpInTheViewer) {
    const auto dump = t / "c" / "WINNT" / "system32" / "namdump.db";
    platform::writeFileAtomic(dump, "stale\r\n");
    testing::EnvVar w("NDC_WRITE", dump.string());
    control.ViewDataBaseBtnClick();
    EXPECT_EQ(calls(), (std::vector<std::string>{"call|DUMPDB|\\\\NS1"}));
    EXPECT_EQ(statuses(), (std::vector<std::string>{"Processing Database...", "Now Displaying Database."}));
    ASSERT_EQ(viewed.size(), 1u);
    EXPECT_EQ(viewed[0], (std::vector<std::string>{"dump line 1", "dump line 2"}));
    EXPECT_TRUE(datamod.servertimer.enabled());
    EXPECT_EQ(ws.main.serverstats, "serverstats");
}

TEST_F(ServerControlTest, AFileTheServerDidNotWriteIsNeverShownStale) {
    const auto stats = t / "c" / "WINNT" / "system32" / "named.sts";
    platform::writeFileAtomic(stats, "old statistics\r\n");
    prompter.button(Button::OK);
    control.ViewStatsBtnClick();  // the stand-in writes nothing
    EXPECT_EQ(calls(), (std::vector<std::string>{"call|STATS|\\\\NS1"}));
    // The old file is removed before ndc.exe is asked for a new one. Left in place, it would be
    // shown as if it were current when the server writes nothing.
    EXPECT_FALSE(std::filesystem::exists(stats));
    EXPECT_TRUE(viewed.empty());
    EXPECT_EQ(prompter.transcript,
              (std::vector<std::string>{"ask|Error|Cannot open file C:\\WINNT\\system32\\named.sts|OK"}));
    EXPECT_FALSE(datamod.servertimer.enabled());
}

TEST_F(ServerControlTest, StatisticsFolderFollowsThisComputerNotTheServer) {
    ws.main.vertext = "Windows 95";  // NT server, Windows 95 computer
    // With Windows 95 on this computer the statistics are read from "system", although the server
    // is Windows NT. The database dump goes the other way and follows the server.
    const auto stats = t / "c" / "WINNT" / "system" / "named.sts";
    testing::EnvVar w("NDC_WRITE", stats.string());
    control.ViewStatsBtnClick();
    EXPECT_EQ(calls(), (std::vector<std::string>{"call|STATS|\\\\NS1"}));
    ASSERT_EQ(viewed.size(), 1u);
    EXPECT_TRUE(prompter.transcript.empty());
}

TEST_F(ServerControlTest, ViewDatabaseOnAWindows95ServerDeletesTheOldDumpAndRefuses) {
    ws.maindata.defaultos = "Windows 95";
    const auto dump = t / "c" / "WINNT" / "system" / "namdump.db";
    platform::writeFileAtomic(dump, "old\r\n");
    control.ViewDataBaseBtnClick();
    EXPECT_FALSE(std::filesystem::exists(dump));
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(prompter.transcript,
              (std::vector<std::string>{"message|Attention!|The server you are attempting to issue this command to "
                                        "is running Windows 95, which does not support this feature."}));
    // The refusal comes before any status text, so the panel keeps what it showed and there is
    // nothing for the timer to clear.
    EXPECT_TRUE(prompter.events.empty());
    EXPECT_FALSE(datamod.servertimer.enabled());

    // Stopped: the old file goes all the same, then the refusal.
    platform::writeFileAtomic(dump, "old\r\n");
    // Set directly because no Stop was sent in this test; only the stopped state matters here.
    ws.main.serverstats = "STOP";
    control.ViewDataBaseBtnClick();
    EXPECT_FALSE(std::filesystem::exists(dump));
}

// A server with its boot file on drive C:, and ndc.exe replaced (through
// VARDOLIN_NDC) by a stand-in that records the variables ndc.exe reads (and
// none other of the caller's environment) and, when NDC_FAIL is set, fails as
// ndc.exe does: one line, exit code 5.
class ServerControlBind9 : public ServerControlTest {
protected:
    // Adds what is needed to build a named.conf: a boot file with a data directory, the
    // workspace's path to it, and a settings file inside the temporary folder.
    ServerControlBind9() {
        std::filesystem::create_directories(t / "c" / "DNS");
        t.write("c/WINNT/named.boot", "directory C:\\DNS\r\n");
        ws.main.path = "C:\\WINNT";
        ws.main.inifile = "named.boot";
        ws.settingsFile = t / "settings.ini";
        t.write("bin2/ndc.exe",
                "#!/bin/sh\n"
                "env | grep -E '^VARDOLIN_(NAMED_CONF|RNDC_[A-Z]+|SYSTEM_SERVICE|SERVICE_NAME|DUMP_FILE|STATS_FILE)=' "
                "| sort > '" +
                    (t / "env.log").string() +
                    "'\n"
                    "if [ -n \"$NDC_FAIL\" ]; then [ \"$NDC_FAIL\" = quiet ] || "
                    "echo \"ndc.exe: $NDC_FAIL\" >&2; exit 5; fi\n");
        ::chmod((t / "bin2" / "ndc.exe").c_str(), 0755);
    }
    std::vector<std::string> environment() const {
        // The log is replaced at each run, so this returns the variables of the latest ndc.exe
        // call and not a history like calls().
        return platform::splitLines(platform::readFile(t / "env.log").value_or(""));
    }
    // Can use t because the base class is fully built before this member. The program itself is
    // written later, in the constructor's body, and so before any test starts it.
    testing::EnvVar ndc{"VARDOLIN_NDC", (t / "bin2" / "ndc.exe").string()};
};

TEST_F(ServerControlBind9, NdcGetsTheServersSettingsAndAFreshNamedConf) {
    const std::string c = (t / "c" / "WINNT").string();
    Bind9Settings b;
    b.rndcAddress = "127.0.0.2";
    b.rndcPort = 5398;
    b.systemService = true;
    // Settings are stored under the server's name, which must equal the servername of the fixture
    // for the command to pick them up.
    ASSERT_TRUE(SaveBind9Settings(ws, "NS1", b));
    control.StartServerBtnClick();
    EXPECT_EQ(environment(), (std::vector<std::string>{
                                 "VARDOLIN_DUMP_FILE=" + c + "/system32/namdump.db",
                                 "VARDOLIN_NAMED_CONF=" + c + "/named.conf",
                                 "VARDOLIN_RNDC_ADDRESS=127.0.0.2",
                                 "VARDOLIN_RNDC_KEY=" + c + "/rndc.key",
                                 "VARDOLIN_RNDC_PORT=5398",
                                 "VARDOLIN_STATS_FILE=" + c + "/system32/named.sts",
                                 "VARDOLIN_SYSTEM_SERVICE=yes",
                             }));
    EXPECT_TRUE(std::filesystem::is_regular_file(t / "c" / "WINNT" / "named.conf"));
    EXPECT_TRUE(std::filesystem::is_regular_file(t / "c" / "WINNT" / "rndc.key"));
    EXPECT_EQ(statuses(), (std::vector<std::string>{"Starting Server...", "Server Started."}));

    // A key file of the user's own is passed as it is.
    b.rndcKeyFile = (t / "own.key").string();
    ASSERT_TRUE(SaveBind9Settings(ws, "NS1", b));
    control.StopServerBtnClick();
    EXPECT_TRUE(platform::readFile(t / "env.log").value_or("").find("VARDOLIN_RNDC_KEY=" + (t / "own.key").string()) !=
                std::string::npos);
}

TEST_F(ServerControlBind9, WhatNdcSaysReplacesTheClosingText) {
    struct Case {
        ServerCommand command;
        std::string fail;   // NDC_FAIL
        std::string shown;  // status and message
    } cases[] = {
        {ServerCommand::Start, "named did not start: unable to listen on any configured interfaces",
         "ndc.exe: named did not start: unable to listen on any configured interfaces"},
        {ServerCommand::Stop, "rndc stop failed: connection refused", "ndc.exe: rndc stop failed: connection refused"},
        {ServerCommand::Reload, "rndc reload failed: x", "ndc.exe: rndc reload failed: x"},
        {ServerCommand::Restart, "quiet", "ndc.exe ended with exit code 5."},
        {ServerCommand::ViewStatistics, "rndc stats failed: y", "ndc.exe: rndc stats failed: y"},
    };
    for (const Case& c : cases) {
        clear();
        testing::EnvVar fail("NDC_FAIL", c.fail);
        control.run(c.command);
        const auto st = statuses();
        // The first status is the usual opening text; the second would have been the closing one
        // and must now be the failure. Indexing below needs both, hence the ASSERT.
        ASSERT_EQ(st.size(), 2u) << c.shown;
        EXPECT_EQ(st[1], c.shown);
        EXPECT_EQ(prompter.transcript, (std::vector<std::string>{"message|Error.|" + c.shown}));
        // A failed command does not count as carried out. Were the failed Stop recorded, the
        // Reload in the next row would be refused as sent to a stopped server.
        EXPECT_EQ(ws.main.serverstats, "serverstats") << c.shown;
        EXPECT_TRUE(viewed.empty());
        EXPECT_TRUE(datamod.servertimer.enabled());
    }
}

TEST_F(ServerControlBind9, ACommandThatReadsTheConfigurationWaitsForIt) {
    // named.conf cannot be written: a folder is in its place.
    std::filesystem::create_directories(t / "c" / "WINNT" / "named.conf");
    for (ServerCommand c : {ServerCommand::Start, ServerCommand::Reload, ServerCommand::Restart}) {
        clear();
        // Removing the log first makes its absence after the command proof that ndc.exe was not
        // started.
        std::filesystem::remove(t / "env.log");
        control.run(c);
        EXPECT_FALSE(std::filesystem::exists(t / "env.log"));
        ASSERT_EQ(prompter.transcript.size(), 1u);
        EXPECT_EQ(prompter.transcript[0].rfind("message|Error.|named.conf could not be written: ", 0), 0u)
            << prompter.transcript[0];
        EXPECT_NE(prompter.transcript[0].find("The command was not sent to the server."), std::string::npos);
    }
    clear();
    // Stop does not need the configuration, so a server can still be stopped while named.conf
    // cannot be written.
    control.StopServerBtnClick();
    EXPECT_TRUE(std::filesystem::exists(t / "env.log"));
    EXPECT_EQ(ws.main.serverstats, "STOP");
}

// The boot file's folder gets system32 for Windows NT and system otherwise. The flag picks whose
// system counts: the server's for the database, this computer's for statistics. The separator
// follows the boot path, so /srv/winnt/named.boot gives /srv/winnt/system32/, and a bare file name
// gives the relative system32\.
TEST(DumpFileLocation, BootDirectoryPlusSystemFolder) {
    testing::ScriptedPrompter p;
    Workspace ws(p);
    struct Row {
        std::string boot, os, vertext;
        bool statistics;
        std::string expected;
    } rows[] = {
        {"C:\\WINNT\\named.boot", "Windows NT 4.X", "Windows 95", false, "C:\\WINNT\\system32\\"},
        {"C:\\WINNT\\named.boot", "Windows 95", "Windows NT", false, "C:\\WINNT\\system\\"},
        {"C:\\WINNT\\named.boot", "Windows 95", "Windows NT", true, "C:\\WINNT\\system32\\"},
        {"C:\\WINNT\\named.boot", "Windows NT 4.X", "Windows 95", true, "C:\\WINNT\\system\\"},
        {"/srv/winnt/named.boot", "Windows NT 3.X", "Windows NT", false, "/srv/winnt/system32/"},
        {"named.boot", "Windows NT 3.X", "Windows NT", false, "system32\\"},
    };
    for (const auto& r : rows) {
        ws.maindata.tobeloaded = r.boot;
        ws.maindata.defaultos = r.os;
        ws.main.vertext = r.vertext;
        EXPECT_EQ(DumpFileLocation(ws, r.statistics), r.expected) << r.boot << " " << r.os;
    }
}

TEST_F(ServerControlTest, MachineNamesReachNdcAsOneLiteralArgument) {
    // Holds a space, a semicolon and two forms of command substitution. A shell would split or run
    // them; here the name must arrive unchanged behind its two backslashes, and no file called
    // pwned may appear.
    ws.main.servername = "ns 1;touch pwned`id`$(id)";
    control.ReloadDBBtnClick();
    EXPECT_EQ(calls(), (std::vector<std::string>{"call|RELOAD|\\\\ns 1;touch pwned`id`$(id)"}));
    EXPECT_FALSE(std::filesystem::exists(t / "pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(ServerControlTest, AMissingNdcIsReportedAndChangesNoState) {
    // Replaces the whole PATH, including the folder the fixture put in front, with a folder that
    // does not exist.
    testing::EnvVar path("PATH", (t / "nowhere").string());
    control.StartServerBtnClick();
    // Had START been recorded without a launch, the next click on Start would be refused as
    // "Server already started."
    EXPECT_EQ(ws.main.serverstats, "serverstats");
    ASSERT_EQ(prompter.transcript.size(), 1u);
    EXPECT_EQ(prompter.transcript[0].rfind("message|Error.|The server control program ndc.exe could not be started", 0),
              0u)
        << prompter.transcript[0];
    EXPECT_EQ(statuses(), (std::vector<std::string>{"Starting Server...", "ndc.exe could not be started."}));
    EXPECT_TRUE(datamod.servertimer.enabled());

    clear();
    control.ViewDataBaseBtnClick();
    EXPECT_TRUE(viewed.empty());
    // The failed launch is the only message: the command ends there and does not go on to complain
    // about a missing dump file.
    EXPECT_EQ(prompter.transcript.size(), 1u);
}

// A click that comes while ndc.exe is still running starts nothing.
class ReentrantPrompter : public ScriptedPrompter {
public:
    // Lets a test act from inside the wait, as a user's click handled by the window would. An
    // empty function is allowed and does nothing.
    std::function<void()> onPump;
    void pump() override {
        if (onPump) onPump();
    }
};

TEST(ServerControlWait, ClicksDuringTheWaitAreIgnored) {
    TempDir t;
    ReentrantPrompter prompter;
    Workspace ws(prompter);
    testing::writeNdcStandIn(t / "bin", t / "calls.log");
    testing::PathPrefix path(t / "bin");
    testing::EnvVar slow("NDC_SLEEP", "0.2");
    ws.main.servername = "NS1";
    ws.maindata.defaultos = "Windows NT 4.X";
    Tdatamod dm;
    ServerControl control(ws, dm.servertimer);
    int pumps = 0;
    // Set after control exists, because the function calls back into it by reference.
    prompter.onPump = [&] {
        ++pumps;
        EXPECT_TRUE(control.running());
        // Would be a permitted command once the server is started, so only the running() state can
        // turn it away. If it got through, the log would hold a STOP call and serverstats might no
        // longer read START.
        control.StopServerBtnClick();
    };
    control.StartServerBtnClick();
    EXPECT_GT(pumps, 0);
    EXPECT_FALSE(control.running());
    EXPECT_EQ(platform::splitLines(platform::readFile(t / "calls.log").value_or("")),
              (std::vector<std::string>{"call|START|\\\\NS1"}));
    EXPECT_EQ(ws.main.serverstats, "START");
}

// The scheduler is told of changes only: the second setEnabled(true) is silent, so a waiting timer
// is not started over. Of the three fire() calls just the middle one, made while the timer is
// enabled, reaches onTimer.
TEST(Timer, EnablingTwiceDoesNotRestartAndFiringNeedsTheSwitch) {
    Timer timer(3000);
    std::vector<bool> told;
    int fired = 0;
    timer.scheduler = [&](bool on) { told.push_back(on); };
    timer.onTimer = [&] { ++fired; };
    timer.fire();
    EXPECT_EQ(fired, 0);
    timer.setEnabled(true);
    timer.setEnabled(true);
    timer.fire();
    timer.setEnabled(false);
    timer.fire();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace vardolin
