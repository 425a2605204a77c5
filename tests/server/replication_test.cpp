// One primary and two secondaries, each a real named on 127.0.0.1 at ports
// of its own, each configured by the program as a managed server: the
// primary publishes a catalog zone and sends NOTIFY to the two secondaries'
// ports only; the secondaries follow that catalog. Zones created, changed and
// deleted on the primary reach both secondaries without any edit of theirs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/text.h"
#include "core/tld.h"
#include "platform/files.h"
#include "platform/process.h"
#include "server/bootfile.h"
#include "server/catalog.h"
#include "server/namedconf.h"
#include "server/replication.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"
#include "zones/fastsrc.h"
#include "zones/newprimfile.h"
#include "zones/records.h"
#include "zones/zonefile.h"

// Handed to posix_spawn below, so that named starts with the test's own environment.
extern char** environ;

namespace fs = std::filesystem;
using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;

namespace {

using namespace std::chrono_literals;

// Looks in the fixed system directories before the program search, because sbin is often not on an
// ordinary user's PATH. The result is empty when neither place has the program. SetUp skips the
// test in that case, so later callers dereference the result directly.
std::optional<fs::path> bindProgram(const std::string& name) {
    for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/usr/local/sbin/"})
        if (::access((std::string(dir) + name).c_str(), X_OK) == 0) return fs::path(std::string(dir) + name);
    return platform::findProgram(name);
}

// Binds a throwaway socket to the port and closes it again. The answer holds for that moment only:
// nothing keeps the port reserved until named binds it.
bool bindable(int type, int port) {
    int s = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::uint16_t(port));
    const bool ok = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (s >= 0) ::close(s);
    return ok;
}

// A port of 127.0.0.1 free for UDP and TCP alike, none of `taken`.
int freeDnsPort(const std::vector<int>& taken) {
    // Binding with sin_port left at zero lets the kernel pick a free UDP port, and getsockname
    // reads back which one. That socket is closed before bindable() runs, since the UDP check
    // would otherwise fail against our own socket.
    for (int tries = 0; tries < 100; ++tries) {
        int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = 0;
        if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        ::close(s);
        // Ports handed out earlier are not yet held by any process, so the kernel may offer one of
        // them again; `taken` rules that out. TCP has to be free as well because named listens on
        // both, and zone transfers go over TCP.
        if (port >= 1024 && std::find(taken.begin(), taken.end(), port) == taken.end() && bindable(SOCK_STREAM, port) &&
            bindable(SOCK_DGRAM, port))
            return port;
    }
    // Zero means that no try succeeded; SetUp asserts against it.
    return 0;
}

// One named started by the test, always ended by it.
class Named {
public:
    // After TearDown has already stopped the process this does nothing, because stop() returns at
    // once when pid_ is -1.
    ~Named() { stop(); }

    // Runs named with -g, which keeps it in the foreground and sends its log to stderr. So pid_ is
    // the server itself and not a parent that exits early, and running() and stop() can wait on it
    // and signal it.
    bool start(const fs::path& conf, const fs::path& log) {
        log_ = log;
        auto named = bindProgram("named");
        std::vector<std::string> args = {named->string(), "-g", "-c", conf.string()};
        // The pointers lead into the strings of `args`, so `args` must not change or go away
        // before posix_spawn returns. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // File actions run in the order they are added. Descriptor 1 must be open on the log
        // before it is duplicated to 2; then both share one file offset and do not overwrite each
        // other.
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        const int rc = ::posix_spawn(&pid_, named->c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        // A failed spawn leaves pid_ unspecified. Every other method takes a value of zero or less
        // to mean that there is no process.
        if (rc != 0) pid_ = -1;
        return pid_ > 0;
    }

    // With WNOHANG, waitpid returns 0 while the child lives and its pid once it has ended. That
    // second case also reaps the child, so pid_ is cleared: the system may reuse the number, and a
    // later kill would hit some other process.
    bool running() {
        if (pid_ <= 0) return false;
        int st = 0;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }

    // Asks with SIGTERM first, then polls 100 times at 50 ms, so named gets about 5 s to shut
    // down. After that SIGKILL ends it and a blocking wait reaps it, so no process outlives the
    // test.
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int st = 0;
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid_, &st, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(50ms);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &st, 0);
        pid_ = -1;
    }

    // May be read while named is still writing. An unreadable file gives an empty string, which
    // suits its use in failure messages.
    std::string log() const { return platform::readFile(log_).value_or(""); }

private:
    pid_t pid_ = -1;
    fs::path log_;
};

// One managed server: its folder (boot file, named.conf, key) and data folder.
struct Server {
    std::string key;
    fs::path folder;
    int port = 0;
    int rndcPort = 0;
    // Pass a Server by pointer or reference: a copy would carry the same pid, and its destructor
    // would end the running process.
    Named named;

    fs::path boot() const { return folder / "named.boot"; }
    fs::path data() const { return folder / "dns"; }
};

// One peer and one zone give a table with a single answer, hence [0][0].
SoaAnswer ask(int port, const std::string& zone) {
    CatalogPeer peer{"127.0.0.1", port};
    return QuerySoaSerials({peer}, {zone}, 1500ms)[0][0];
}

// Polls `done` for up to 20 s.
bool within20s(const std::function<bool()>& done) {
    // The steady clock keeps the limit independent of changes to the system time. The check after
    // the loop catches a condition that came true during the last sleep. Since `done` may itself
    // wait for a DNS answer, the whole can take somewhat longer than 20 s.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(200ms);
    }
    return done();
}

// Holds one workspace that serves all three servers in turn; select() decides which one it works
// on. SetUp writes the configurations, starts the processes and waits until the catalog has
// arrived, and leaves alpha selected, so the edits in a test body go to the primary.
class Replication : public ::testing::Test {
protected:
    // Declared first and therefore destroyed last, after the servers that write their logs below
    // it.
    TempDir dir;
    ScriptedPrompter p;
    Workspace ws{p};
    Server alpha, beta, gamma;

    void SetUp() override {
        // Skipping ends SetUp and leaves out the test body, but TearDown still runs; stopping
        // servers that were never started is harmless.
        for (const char* program : {"named", "rndc"})
            if (!bindProgram(program))
                GTEST_SKIP() << program << " is not installed (Debian packages bind9, bind9-utils)";

        ws.settingsFile = dir / "settings.ini";
        ws.debug.setFile(dir / "dns.log");
        ws.main.autoback = false;
        ws.main.emailaddr = "admin@zone.tld";
        ws.main.defaultns1 = "ns1.zone.tld";
        ws.main.defaultserial = "2026010101";
        ws.main.defaultrefresh = "3600";
        ws.main.defaultretry = "600";
        ws.main.defaultexpire = "604800";
        ws.main.defaultminimum = "300";
        ws.tldform.mylist = {"tld"};
        RebuildTopList(ws.tldform);

        std::vector<int> ports;
        // Records each port as it is drawn, so that the six ports of the three servers differ from
        // each other.
        auto port = [&ports] {
            ports.push_back(freeDnsPort(ports));
            return ports.back();
        };
        alpha.key = "alpha@alpha.zone.tld.";
        beta.key = "beta@beta.zone.tld.";
        gamma.key = "gamma@gamma.zone.tld.";
        for (Server* s : {&alpha, &beta, &gamma}) {
            s->folder = dir / before(s->key, "@");
            s->port = port();
            s->rndcPort = port();
            ASSERT_NE(s->port, 0);
            ASSERT_NE(s->rndcPort, 0);
            // Root hints that point at this machine only: no query of a test
            // ever leaves 127.0.0.1.
            dir.write(before(s->key, "@") + "/dns/cache.dns",
                      ".  3600000  IN  NS  a.root.test.\r\na.root.test.  3600000  IN  A  127.0.0.1\r\n");
            // Must exist before select() below, which loads it.
            dir.write(before(s->key, "@") + "/named.boot",
                      "directory " + s->data().string() + "\r\ncache . cache.dns\r\noptions no-recursion\r\n");
            select(*s);
            Bind9Settings b = LoadBind9Settings(ws, s->key);
            b.listenAddress = "127.0.0.1";
            b.listenPort = s->port;
            b.notify = false;  // only the catalog's explicit NOTIFY goes out
            b.rndcAddress = "127.0.0.1";
            b.rndcPort = s->rndcPort;
            ASSERT_TRUE(SaveBind9Settings(ws, s->key, b));
        }

        // The primary publishes to the two secondaries; they follow it. Each
        // as the catalog settings' "Apply" stores them for the active server.
        CatalogSettings publish;
        publish.publish = true;
        // The two secondaries are written in the two accepted notations, "address port N" and
        // "address#N", so both get exercised.
        publish.secondaries = {"127.0.0.1 port " + std::to_string(beta.port),
                               "127.0.0.1#" + std::to_string(gamma.port)};
        CatalogSettings follow;
        follow.follow = true;
        follow.primaryAddress = "127.0.0.1 port " + std::to_string(alpha.port);
        // `publish` sets no zone name, so the name alpha gives its catalog without one has to be
        // this one. Otherwise the wait at the end of SetUp fails.
        follow.followZoneName = "catalog.zone.tld";
        for (Server* s : {&beta, &gamma}) {
            select(*s);
            ASSERT_TRUE(StoreCatalogSettings(ws, s->key, follow)) << p.transcript.back();
        }
        // The primary is stored last so that it remains the active server for the test body.
        select(alpha);
        ASSERT_TRUE(StoreCatalogSettings(ws, alpha.key, publish)) << p.transcript.back();
        ASSERT_TRUE(p.transcript.empty()) << p.transcript.front();

        for (Server* s : {&alpha, &beta, &gamma}) {
            ASSERT_TRUE(fs::exists(NamedConfPath(s->boot()))) << s->key;
            ASSERT_TRUE(s->named.start(NamedConfPath(s->boot()), s->folder / "named.log")) << s->key;
        }
        for (Server* s : {&alpha, &beta, &gamma}) {
            // Stops waiting as soon as the process has died, so that the next assertion shows its
            // log at once and not after 20 s. Any reply will do here, even one saying that
            // zone.tld is not served: it proves that named is listening.
            ASSERT_TRUE(within20s(
                [&] { return !s->named.running() || ask(s->port, "zone.tld").kind != SoaAnswer::Kind::NoAnswer; }));
            ASSERT_TRUE(s->named.running()) << s->key << ":\n" << s->named.log();
        }
        // The (still empty) catalog reaches both secondaries.
        for (Server* s : {&beta, &gamma})
            ASSERT_TRUE(within20s([&] { return ask(s->port, "catalog.zone.tld").kind == SoaAnswer::Kind::Serial; }))
                << s->key << ":\n"
                << s->named.log();
    }

    void TearDown() override {
        for (Server* s : {&alpha, &beta, &gamma}) s->named.stop();
    }

    // Makes the server active as selecting it in the server list does.
    void select(const Server& s) {
        // An ASSERT in a helper like this one returns from the helper only. The test is marked as
        // failed, but the caller goes on.
        ws.maindata.tobelname = s.key;
        ws.maindata.tobeloaded = s.boot().string();
        ASSERT_TRUE(LoadBootFile(ws, false));
        ASSERT_TRUE(p.transcript.empty()) << p.transcript.front();
    }

    // The primary's operator reloads it after a change.
    void reloadPrimary() {
        // The running named does not notice edited files by itself. All three servers share one
        // address, so the primary's rndc port and its own key file single it out.
        auto rndc = bindProgram("rndc");
        std::string out;
        auto r = platform::runCaptured(*rndc,
                                       {"-s", "127.0.0.1", "-p", std::to_string(alpha.rndcPort), "-k",
                                        DefaultRndcKeyPath(alpha.boot()).string(), "reload"},
                                       out);
        ASSERT_TRUE(r.finished && r.exitCode == 0) << out << "\n" << alpha.named.log();
    }

    // Empty when the file is missing as well as when it has no readable serial, because a missing
    // file is parsed as empty text.
    std::optional<std::uint32_t> fileSerial(const std::string& file) {
        return ZoneFileSerial(platform::readFile(alpha.data() / file).value_or(""));
    }

    // Wants the exact serial, so an outdated copy of the zone does not pass. Each server gets its
    // own 20 s, and EXPECT lets the others be checked after one fails.
    void expectServedEverywhere(const std::string& zone, std::uint32_t serial) {
        for (Server* s : {&alpha, &beta, &gamma}) {
            EXPECT_TRUE(within20s([&] {
                const SoaAnswer a = ask(s->port, zone);
                return a.kind == SoaAnswer::Kind::Serial && a.serial == serial;
            })) << s->key
                << " does not serve " << zone << " at " << serial << ":\n"
                << s->named.log();
        }
    }
};

}  // namespace

// The three stages build on each other: the zone created first is the one changed and then
// deleted. Each stage ends with a reload of the primary and a wait for all three servers.
TEST_F(Replication, SecondariesFollowCreatedChangedAndDeletedZones) {
    // A zone created with Fast Add.
    TfastaddFields form;
    FormShow(ws, form);
    form.newname = "new.tld";
    ASSERT_TRUE(AddClick(ws, form));
    // The answer is scripted before GOClick, which asks for it while it runs.
    p.button(Button::OK);
    ASSERT_TRUE(GOClick(ws, form));
    p.transcript.clear();
    // Expected serials are read from the file the program wrote, so the test does not depend on
    // how they are chosen.
    const auto created = fileSerial("new.tld.DNS");
    ASSERT_TRUE(created);
    reloadPrimary();
    expectServedEverywhere("new.tld", *created);

    // Nothing was written into the secondaries' own folders by us: they took
    // the zone from the catalog.
    for (Server* s : {&beta, &gamma}) EXPECT_FALSE(fs::exists(s->data() / "new.tld.DNS")) << s->key;

    // A host added with the host editor.
    const int zone = findZoneEntry(ws.maindata.primdns, 0, "new.tld");
    ASSERT_GE(zone, 0);
    // Comes before LoadZone, whose arguments are read from the selection in maindata.
    SelectPrimaryZone(ws, zone);
    ASSERT_TRUE(LoadZone(ws, ws.maindata.primfilename, ws.maindata.primdnsname));
    TprimhostaddFields host;
    ws.createprimary.hostaddrindex = "-1";
    FormShow(ws, host);
    host.first = "www";
    host.second = "192.0.2.80";
    p.questionAnswer("OK");
    ASSERT_TRUE(saveitClick(ws, host)) << (p.transcript.empty() ? "" : p.transcript.back());
    const auto changed = fileSerial("new.tld.DNS");
    ASSERT_TRUE(changed);
    // With an unchanged serial the secondaries would see no reason to transfer the zone, and the
    // check below would pass on their old copy.
    ASSERT_NE(*changed, *created);
    reloadPrimary();
    expectServedEverywhere("new.tld", *changed);

    // The view of replication sees both secondaries current.
    ReplicationReport report = CheckReplication(ws, 2s);
    // The primary counts as a server here, while the summary below counts the 2 secondaries alone.
    // The single row is new.tld; the catalog zone gets no row of its own.
    ASSERT_EQ(report.servers.size(), 3u);
    ASSERT_EQ(report.rows.size(), 1u);
    EXPECT_EQ(report.rows[0].zone, "new.tld");
    for (size_t s = 0; s < 3; ++s) {
        EXPECT_TRUE(ServesCurrentSerial(report.rows[0], report.rows[0].served[s])) << report.servers[s];
    }
    EXPECT_EQ(ReplicationSummary(report), "1 of 1 zone is current on all 2 secondaries.");

    // The zone deleted: both secondaries drop it.
    ws.maindata.stealth = "ON";
    ASSERT_TRUE(DeletePrimaryZone(ws, "new.tld"));
    reloadPrimary();
    for (Server* s : {&alpha, &beta, &gamma}) {
        // NotServed is a real reply. A server that is down or slow gives NoAnswer and does not
        // count as having dropped the zone.
        EXPECT_TRUE(within20s([&] { return ask(s->port, "new.tld").kind == SoaAnswer::Kind::NotServed; }))
            << s->key << " still serves new.tld:\n"
            << s->named.log();
    }
}

// Works on text alone, so it uses no fixture and also runs where BIND is not installed.
TEST(ZoneSerial, ReadFromTheSoaAsZoneFilesWriteIt) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> serial;
    };
    // The serial is the first number after the two names, with or without a parenthesis or line
    // break before it. 4294967295 is the largest 32-bit value and would not fit a signed int. An
    // SOA inside a comment does not count, and a word in the serial's place gives no result: the 1
    // after it is not taken instead.
    const Case cases[] = {
        {"@ IN SOA ns1.zone.tld. admin.zone.tld. 7 1 2 3 4\r\n", 7},
        {"zone.tld. 300 IN SOA ns1.zone.tld. admin.zone.tld. (\r\n\t2026010101 ; serial\r\n 1 2 3 4 )\r\n",
         2026010101u},
        {";[SOA]\r\nzone.tld.\tIN\tSOA\tns1 admin (4294967295\r\n1\r\n2\r\n3\r\n4)\r\n", 4294967295u},
        {"; SOA in a comment 5\r\nwww IN A 10.0.0.1\r\n", std::nullopt},
        {"@ IN SOA ns1 admin serial 1 2 3 4\r\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ZoneFileSerial(c.text), c.serial) << c.text;
}
