// ndc.exe against a real named on 127.0.0.1 at free high ports, with a
// configuration written here (recursion, NOTIFY and validation off, so the
// server sends nothing anywhere).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/ndc/named_peer.h"
#include "tests/support/peer_process.h"
#include "tests/support/tempdir.h"

namespace vardolin {
namespace {

using testing::digA;
using testing::Ran;
using testing::TempDir;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::string zone(int serial, bool withNew) {
    std::string z =
        "$TTL 300\n"
        "@ IN SOA ns1.example.com. hostmaster.example.com. " +
        std::to_string(serial) +
        " 3600 600 86400 300\n"
        "@ IN NS ns1.example.com.\n"
        "ns1 IN A 192.0.2.1\n"
        "www IN A 192.0.2.10\n";
    if (withNew) z += "new IN A 192.0.2.20\n";
    return z;
}

// Each test gets its own folder, ports and named.conf. The path of that named.conf doubles as the
// server's identity: named carries it on its command line, which is how a server left running is
// found and ended.
class NdcTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once and the test body does not run, but TearDown still
        // does, hence its check for a skipped test.
        if (auto missing = testing::missingBindProgram(); !missing.empty())
            GTEST_SKIP() << missing << " is not installed (BIND 9: the bind9 and bind9-dnsutils packages)";
        dnsPort = testing::freeLoopbackPort();
        // The control channel and the TCP side of DNS share the loopback address, so equal ports
        // would collide.
        do ctlPort = testing::freeLoopbackPort();
        while (ctlPort == dnsPort);
        t.write("rndc.key",
                "key \"vardolin-test\" {\n\talgorithm hmac-sha256;\n"
                "\tsecret \"cSEhpxjCBzWsAJvQzr1ByaUjrfZ7CCfJ4UdSMrCA0ag=\";\n};\n");
        ::chmod((t / "rndc.key").c_str(), 0600);
        t.write("example.com.db", zone(1, false));
        std::filesystem::create_directories(t / "dumps");
        // Has to follow the choice of both ports, which it writes into the file. env takes the
        // same control port, so that ndc.exe and named meet there.
        writeConf("");
        env = {{"VARDOLIN_NAMED_CONF", conf().string()},
               {"VARDOLIN_RNDC_ADDRESS", "127.0.0.1"},
               {"VARDOLIN_RNDC_PORT", std::to_string(ctlPort)},
               {"VARDOLIN_RNDC_KEY", (t / "rndc.key").string()},
               {"VARDOLIN_SYSTEM_SERVICE", "no"},
               {"VARDOLIN_DUMP_FILE", (t / "view/system32/namdump.db").string()},
               {"VARDOLIN_STATS_FILE", (t / "view/system32/named.sts").string()}};
    }

    // Whatever a test did, no named of its own outlives it.
    void TearDown() override {
        if (!IsSkipped()) testing::killNamedWith(conf());
    }

    std::filesystem::path conf() const { return t / "named.conf"; }

    void writeConf(const std::string& extraOptions) {
        const std::string dir = t.path().string();
        t.write("named.conf", "include \"" + dir +
                                  "/rndc.key\";\n"
                                  "controls { inet 127.0.0.1 port " +
                                  std::to_string(ctlPort) +
                                  " allow { 127.0.0.1; } keys { \"vardolin-test\"; }; };\n"
                                  "options {\n"
                                  "\tdirectory \"" +
                                  dir +
                                  "\";\n"
                                  "\tlisten-on port " +
                                  std::to_string(dnsPort) +
                                  " { 127.0.0.1; };\n"
                                  "\tlisten-on-v6 { none; };\n"
                                  "\tpid-file \"named.pid\";\n"
                                  "\tsession-keyfile \"session.key\";\n"
                                  "\tdump-file \"dumps/the-dump.db\";\n"
                                  "\trecursion no;\n\tnotify no;\n\tdnssec-validation no;\n" +
                                  extraOptions +
                                  "};\n"
                                  "zone \"example.com\" { type primary; file \"example.com.db\"; };\n");
    }

    // The extra settings come after the fixture's own, and the tests count on the later of two
    // entries with the same name winning.
    Ran ndc(const std::vector<std::string>& args, const platform::Environment& extra = {}) {
        platform::Environment all = env;
        all.insert(all.end(), extra.begin(), extra.end());
        return testing::runWith(NDC_EXE, args, all);
    }

    TempDir t;
    int dnsPort = 0, ctlPort = 0;
    platform::Environment env;
};

// One server's state runs through these steps, and their order matters: the edited zone, the two
// statistics sections and the stopped server are what later steps build on.
TEST_F(NdcTest, EachCommandDrivesTheRealServer) {
    // A descriptor ndc.exe inherits is not kept open by the server it leaves running.
    int inherited[2];
    ASSERT_EQ(::pipe(inherited), 0);
    Ran r = ndc({"START", "\\\\ns1"});
    ::close(inherited[1]);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output, "");
    ::fcntl(inherited[0], F_SETFL, O_NONBLOCK);
    char byte;
    // With the test's own write end closed, a read returns 0 only when no process holds that end
    // any more. If the server had kept it, the non-blocking read would return -1 instead of
    // hanging.
    EXPECT_EQ(::read(inherited[0], &byte, 1), 0) << "the server holds the pipe";
    ::close(inherited[0]);
    EXPECT_EQ(digA(dnsPort, "www.example.com"), std::vector<std::string>{"192.0.2.10"});

    r = ndc({"start"});
    EXPECT_EQ(r.code, 11) << r.output;
    EXPECT_TRUE(has(r.output, "already running")) << r.output;

    // An edit is served after RELOAD.
    t.write("example.com.db", zone(2, true));
    r = ndc({"Reload", "\\\\ns1"});
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(digA(dnsPort, "new.example.com"), std::vector<std::string>{"192.0.2.20"});

    // The dump goes where the configuration says, then where the viewer reads it.
    r = ndc({"DUMPDB", "\\\\ns1"});
    ASSERT_EQ(r.code, 0) << r.output;
    const std::string dump = t.read("view/system32/namdump.db");
    EXPECT_TRUE(has(dump, "new.example.com.")) << dump;
    // rndc dumpdb can return while named is still writing, so this closing line shows that the
    // copy was made from a finished dump.
    EXPECT_TRUE(has(dump, "; Dump complete")) << dump;
    EXPECT_EQ(t.read("dumps/the-dump.db"), dump);

    // named appends to its statistics file; the viewer gets the newest section.
    for (int i = 0; i < 2; ++i) {
        r = ndc({"stats", "\\\\ns1"});
        ASSERT_EQ(r.code, 0) << r.output;
    }
    const std::string stats = t.read("view/system32/named.sts");
    EXPECT_EQ(stats.rfind("+++ Statistics Dump +++", 0), 0u) << stats;
    EXPECT_EQ(count(stats, "+++ Statistics Dump +++"), 1) << stats;
    EXPECT_TRUE(has(stats, "--- Statistics Dump ---")) << stats;
    // No statistics-file option is set, so named uses its default named.stats in its working
    // directory. Both sections are there, while the viewer's copy has one.
    EXPECT_EQ(count(t.read("named.stats"), "+++ Statistics Dump +++"), 2);

    const std::string pidBefore = t.read("named.pid");
    r = ndc({"restart", "\\\\ns1"});
    ASSERT_EQ(r.code, 0) << r.output;
    // A new process id tells a real restart from a reload, which would keep the old one.
    EXPECT_NE(t.read("named.pid"), pidBefore);
    EXPECT_EQ(digA(dnsPort, "new.example.com"), std::vector<std::string>{"192.0.2.20"});

    // STOP returns once named is gone: nothing listens on its port after it.
    r = ndc({"stop", "\\\\ns1"});
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_FALSE(testing::canConnect(dnsPort));
    EXPECT_TRUE(testing::processesWithArgument(conf().string()).empty());

    r = ndc({"STOP"});
    EXPECT_EQ(r.code, 6) << r.output;
    EXPECT_TRUE(has(r.output, "ndc.exe: rndc stop failed: ")) << r.output;
    EXPECT_TRUE(has(r.output, "connection refused")) << r.output;

    // RESTART of a stopped server starts it.
    r = ndc({"RESTART"});
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(digA(dnsPort, "www.example.com"), std::vector<std::string>{"192.0.2.10"});
    EXPECT_EQ(ndc({"STOP"}).code, 0);
}

TEST_F(NdcTest, FailuresSayWhatFailedWithTheirOwnExitCode) {
    // env is added on top of the fixture's settings, so a row lists just what it changes; an empty
    // value counts as not set.
    struct Case {
        std::vector<std::string> args;
        platform::Environment env;
        int code;
        std::string words;
    };
    const std::string bad = "198.51.100.7";  // not this computer; never contacted
    // The codes group the causes: 2 for a wrong call, 3 for settings, 4 for a refused
    // configuration, 6 for a failed rndc command, 8 for a server on another computer. No server
    // runs during this test, so they also show an order of checks: DUMPDB with a nonexistent
    // named.conf ends with 4, before rndc could fail with 6.
    const Case cases[] = {
        {{"FLUSH"}, {}, 2, "usage: ndc.exe START|STOP|RELOAD|RESTART|DUMPDB|STATS [\\\\MACHINE]"},
        {{"START", "ns1"}, {}, 2, "usage: "},
        {{"START", "\\\\ns1", "more"}, {}, 2, "usage: "},
        {{}, {}, 2, "usage: "},
        {{"START"},
         {{"VARDOLIN_NAMED_CONF", ""}, {"VARDOLIN_RNDC_KEY", ""}},
         3,
         "not set: VARDOLIN_NAMED_CONF (the server's named.conf), VARDOLIN_RNDC_KEY (its control key file)"},
        {{"DUMPDB"}, {{"VARDOLIN_DUMP_FILE", ""}}, 3, "not set: VARDOLIN_DUMP_FILE"},
        {{"STATS"}, {{"VARDOLIN_STATS_FILE", ""}}, 3, "not set: VARDOLIN_STATS_FILE"},
        {{"RELOAD"}, {{"VARDOLIN_RNDC_PORT", "99999"}}, 3, "not understood: VARDOLIN_RNDC_PORT \"99999\""},
        {{"RELOAD"}, {{"VARDOLIN_SYSTEM_SERVICE", "maybe"}}, 3, "not understood: VARDOLIN_SYSTEM_SERVICE"},
        {{"RELOAD"}, {{"VARDOLIN_RNDC_KEY", "/nonexistent/rndc.key"}}, 3, "the control key /nonexistent/rndc.key"},
        {{"RELOAD"}, {}, 6, "rndc reload failed: "},
        {{"START", "\\\\far"},
         {{"VARDOLIN_RNDC_ADDRESS", bad}},
         8,
         "named on \\\\far (control channel 198.51.100.7 port "},
        {{"DUMPDB", "\\\\far"}, {{"VARDOLIN_RNDC_ADDRESS", bad}}, 8, "is on another computer"},
        {{"STATS", "\\\\far"}, {{"VARDOLIN_RNDC_ADDRESS", bad}}, 8, "is on another computer"},
        {{"DUMPDB"}, {{"VARDOLIN_NAMED_CONF", "/nonexistent/named.conf"}}, 4, "named-checkconf refuses"},
    };
    for (const Case& c : cases) {
        Ran r = ndc(c.args, c.env);
        const std::string what = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(r.code, c.code) << what << ": " << r.output;
        EXPECT_EQ(r.output.rfind("ndc.exe: ", 0), 0u) << what << ": " << r.output;
        EXPECT_TRUE(has(r.output, c.words)) << what << ": " << r.output;
        EXPECT_EQ(count(r.output, "\n"), 1) << what << ": " << r.output;
    }
    EXPECT_TRUE(testing::processesWithArgument(conf().string()).empty());
}

TEST_F(NdcTest, StartReportsNamedsOwnWords) {
    // A configuration named-checkconf refuses: its words, with file and line.
    writeConf("\tno-such-option yes;\n");
    Ran r = ndc({"START"});
    EXPECT_EQ(r.code, 4) << r.output;
    EXPECT_TRUE(has(r.output, conf().string() + ":13: unknown option 'no-such-option'")) << r.output;

    // A configuration named accepts but cannot serve: its port is taken.
    writeConf("");
    // named needs its port for UDP as well as TCP, so a bound UDP socket is enough to block it.
    // named-checkconf does not try the port, which takes this case past code 4 to code 5. The
    // socket has to stay open until START has returned.
    const int held = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(dnsPort));
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    r = ndc({"START"});
    ::close(held);
    EXPECT_EQ(r.code, 5) << r.output;
    // The configuration gives named one IPv4 address and no IPv6, so losing that address leaves it
    // nothing to serve on and it exits.
    EXPECT_TRUE(has(r.output, "ndc.exe: named did not start: unable to listen on any configured interfaces"))
        << r.output;
    EXPECT_TRUE(testing::processesWithArgument(conf().string()).empty());
}

TEST_F(NdcTest, SystemServiceIsStartedThroughTheServiceManager) {
    // A service manager that records its call and starts named the way the
    // system's unit would (its own configuration is ours here).
    const auto bin = t / "bin";
    const std::string named = testing::bindProgram("named")->string();
    // The script logs its arguments before looking at them, so the failing call is recorded too.
    // In "start NAME" the unit is "$2". exec turns the shell into named, which goes to the
    // background by itself, so the call returns with the server left running.
    t.write("bin/systemctl",
            "#!/bin/sh\necho \"$@\" >> '" + (t / "systemctl.log").string() + "'\n" +
                "if [ \"$2\" = broken ]; then echo 'Failed to start broken.service: Unit broken.service "
                "not found.' >&2; exit 5; fi\n"
                "exec '" +
                named + "' -c '" + conf().string() + "'\n");
    ::chmod((bin / "systemctl").c_str(), 0755);
    // The script's folder comes first so that it is found before a real systemctl; the old PATH
    // stays behind it for the other programs.
    const std::string path = bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    platform::Environment service{{"VARDOLIN_SYSTEM_SERVICE", "yes"}, {"PATH", path}};

    // A copy, so that the later START runs without a service name and shows the default, "named".
    platform::Environment broken = service;
    broken.push_back({"VARDOLIN_SERVICE_NAME", "broken"});
    Ran r = ndc({"START"}, broken);
    EXPECT_EQ(r.code, 5) << r.output;
    EXPECT_TRUE(has(r.output, "systemctl start broken failed: Failed to start broken.service")) << r.output;

    r = ndc({"start", "\\\\ns1"}, service);
    ASSERT_EQ(r.code, 0) << r.output;
    // Both calls are on record, in order, and nothing else was asked of the service manager up to
    // this point.
    EXPECT_EQ(t.read("systemctl.log"), "start broken\nstart named\n");
    EXPECT_EQ(digA(dnsPort, "www.example.com"), std::vector<std::string>{"192.0.2.10"});
    r = ndc({"STOP", "\\\\ns1"}, service);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_FALSE(testing::canConnect(dnsPort));
}

}  // namespace
}  // namespace vardolin
