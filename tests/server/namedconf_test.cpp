// The BIND 9 side of a managed server: its settings, and the named.conf
// composed from its boot file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/settings_store.h"
#include "platform/files.h"
#include "platform/process.h"
#include "server/bootfile.h"
#include "server/namedconf.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;
using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;

namespace {

using Lines = std::vector<std::string>;

std::string crlf(const Lines& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// A zone file BIND loads: SOA, NS and the name server's address.
std::string zoneText(const std::string& zone) {
    return "$TTL 3600\n@ IN SOA ns1." + zone + ". hostmaster." + zone + ". 1 3600 600 86400 3600\n@ IN NS ns1." + zone +
           ".\nns1 IN A 192.0.2.1\n";
}

// named-checkconf [-z] on a file: empty when it passes, otherwise its words.
struct CheckConf {
    bool available = false;
    std::string failure;
};
CheckConf checkConf(const fs::path& conf, bool loadZones) {
    CheckConf r;
    auto program = platform::findProgram("named-checkconf");
    if (!program) return r;
    r.available = true;
    std::string out;
    Lines args;
    if (loadZones) args.push_back("-z");
    args.push_back(conf.string());
    platform::ProcessResult pr = platform::runCaptured(*program, args, out);
    if (!pr.finished || pr.exitCode != 0) r.failure = "exit " + std::to_string(pr.exitCode) + ": " + out;
    return r;
}

#define EXPECT_CHECKCONF(conf, loadZones)                                                                   \
    do {                                                                                                    \
        CheckConf c_ = checkConf(conf, loadZones);                                                          \
        if (!c_.available) GTEST_SKIP() << "named-checkconf is not installed (Debian package bind9-utils)"; \
        EXPECT_EQ(c_.failure, "") << platform::readFile(conf).value_or("<missing>");                        \
    } while (0)

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// Server "alpha" with drive C: in a temporary folder: boot file
// C:\WINNT\named.boot, data directory C:\DNS.
struct NamedConfServer : ::testing::Test {
    TempDir dir;
    ScriptedPrompter p;
    Workspace ws{p};
    const std::string server = "alpha@alpha.zone.tld.";

    void SetUp() override {
        ws.settingsFile = dir / "settings.ini";
        ws.drives.set('C', (dir / "c").string());
        fs::create_directories(dir / "c/WINNT");
        fs::create_directories(dir / "c/DNS");
    }
    fs::path boot() const { return dir / "c/WINNT/named.boot"; }
    fs::path conf() const { return dir / "c/WINNT/named.conf"; }
    void zone(const std::string& name, const std::string& file) { dir.write("c/DNS/" + file, zoneText(name)); }
    std::string compose(const Lines& lines, const Bind9Settings& s = {}, const NamedConfOptions& o = {}) {
        dir.write("c/WINNT/named.boot", crlf(lines));
        return ComposeNamedConf(ws, server, boot(), s, o);
    }
};

struct Bind9SettingsStore : ::testing::Test {
    TempDir dir;
    ScriptedPrompter p;
    Workspace ws{p};
    void SetUp() override { ws.settingsFile = dir / "settings.ini"; }
};

}  // namespace

// A server never set up has the defaults; what is saved reads back, per
// server, and leaves the other settings of the store alone.
TEST_F(Bind9SettingsStore, RoundTripPerServer) {
    dir.write("settings.ini", "[Initialization]\r\nE-Mail Address=admin@example.com\r\n");
    Bind9Settings d = LoadBind9Settings(ws, "alpha@alpha.zone.tld.");
    EXPECT_EQ(d.listenAddress, "");
    EXPECT_EQ(d.listenPort, 53);
    EXPECT_TRUE(d.notify);
    EXPECT_EQ(d.rndcAddress, "127.0.0.1");
    EXPECT_EQ(d.rndcPort, 953);
    EXPECT_EQ(d.rndcKeyFile, "");
    EXPECT_FALSE(d.systemService);

    Bind9Settings s;
    s.listenAddress = "127.0.0.1";
    s.listenPort = 5399;
    s.notify = false;
    s.rndcAddress = "192.0.2.9";
    s.rndcPort = 5398;
    s.rndcKeyFile = "/etc/bind/rndc.key";
    s.systemService = true;
    s.catalog.publish = true;
    s.catalog.zoneName = "catalog.zone.tld.";
    s.catalog.secondaries = {"192.0.2.7", "192.0.2.8 port 5301"};
    s.catalog.follow = true;
    s.catalog.primaryAddress = "192.0.2.1 port 5300";
    s.catalog.followZoneName = "catalog.other.tld.";
    ASSERT_TRUE(SaveBind9Settings(ws, "alpha@alpha.zone.tld.", s));
    EXPECT_TRUE(p.transcript.empty());

    Bind9Settings r = LoadBind9Settings(ws, "alpha@alpha.zone.tld.");
    EXPECT_EQ(r.listenAddress, s.listenAddress);
    EXPECT_EQ(r.listenPort, s.listenPort);
    EXPECT_EQ(r.notify, s.notify);
    EXPECT_EQ(r.rndcAddress, s.rndcAddress);
    EXPECT_EQ(r.rndcPort, s.rndcPort);
    EXPECT_EQ(r.rndcKeyFile, s.rndcKeyFile);
    EXPECT_EQ(r.systemService, s.systemService);
    EXPECT_EQ(r.catalog.publish, s.catalog.publish);
    EXPECT_EQ(r.catalog.zoneName, s.catalog.zoneName);
    EXPECT_EQ(r.catalog.secondaries, s.catalog.secondaries);
    EXPECT_EQ(r.catalog.follow, s.catalog.follow);
    EXPECT_EQ(r.catalog.primaryAddress, s.catalog.primaryAddress);
    EXPECT_EQ(r.catalog.followZoneName, s.catalog.followZoneName);

    // Another server keeps its defaults; the store's other values stay.
    EXPECT_EQ(LoadBind9Settings(ws, "beta@beta.zone.tld.").listenPort, 53);
    auto store = ReadSettingsStore(ws.settingsFile).store;
    EXPECT_EQ(store.text("Initialization", "E-Mail Address"), "admin@example.com");
}

// Values damaged by hand fall back to the defaults instead of giving a port
// named cannot use.
TEST_F(Bind9SettingsStore, DamagedValuesTakeTheDefaults) {
    dir.write("settings.ini",
              "[BIND 9 alpha]\r\nListen Port=70000\r\nRndc Port=abc\r\nNotify=perhaps\r\nSystem Service=\r\n");
    Bind9Settings r = LoadBind9Settings(ws, "alpha");
    EXPECT_EQ(r.listenPort, 53);
    EXPECT_EQ(r.rndcPort, 953);
    EXPECT_TRUE(r.notify);
    EXPECT_FALSE(r.systemService);
}

TEST(NamedConfPaths, BesideTheBootFile) {
    EXPECT_EQ(NamedConfPath("/srv/dns/ns1/named.boot"), fs::path("/srv/dns/ns1/named.conf"));
    EXPECT_EQ(DefaultRndcKeyPath("/srv/dns/ns1/named.boot"), fs::path("/srv/dns/ns1/rndc.key"));
}

// The boot file in the layout the system writes, with every parameter line
// the options editor makes: each directive has its statement, the zone files
// are found without regard to case, and BIND loads the result.
TEST_F(NamedConfServer, TheWrittenLayoutBecomesAConfigurationBindLoads) {
    zone("zone.tld", "zone.tld.DNS");
    zone("0.0.127.in-addr.arpa", "alpha.local.DNS");
    dir.write("c/DNS/cache.dns", ".  3600000  IN  NS  A.ROOT-SERVERS.NET.\nA.ROOT-SERVERS.NET. 3600000 A 198.41.0.4\n");
    const std::string text = compose({
        ";DNS File Name: named.boot",
        ";Generated by Vardolin - Quenfor Information Systems",
        ";[DIRECTORY]",
        "directory     C:\\\\DNS ",
        ";OS: Windows NT 4.X",
        ";[PRIMARY SERVERS]",
        "primary     zone.tld     zone.tld.dns",
        ";[SECONDARY SERVERS]",
        "secondary     other.tld     10.0.0.1 10.0.0.2     other.sec",
        ";[COMMON ENTRIES]",
        "cache       .     cache.dns ",
        "primary     0.0.127.IN-ADDR.ARPA     alpha.local.DNS ",
        "secondary 1.168.192.IN-ADDR.ARPA 10.0.0.1 r.sec ;192.168.1",
        ";[PARAMETERS]",
        "forwarders      10.0.0.1 10.0.0.2     ",
        "options forward-only",
        "options no-recursion query-log",
        "limit transfers-in     10 ",
        "limit transfers-per-ns     2 ",
        "limit datasize 64M",
        "xfrnets      10.0.0.0&255.0.0.0 192.168.1.0",
        "bogusns      10.9.9.9 10.9.9.8     ",
        "bogusns 10.9.9.9",
        ";",
    });
    const std::string data = (dir / "c/DNS").string();
    for (const std::string& piece : {
             "\tdirectory \"" + data + "\";\n",
             std::string("zone \"zone.tld\" {\n\ttype primary;\n\tfile \"zone.tld.DNS\";\n};\n"),
             std::string("zone \"0.0.127.IN-ADDR.ARPA\" {\n\ttype primary;\n\tfile \"alpha.local.DNS\";\n};\n"),
             std::string("zone \"other.tld\" {\n\ttype secondary;\n\tprimaries { 10.0.0.1; 10.0.0.2; };\n"
                         "\tfile \"other.sec\";\n};\n"),
             std::string("zone \"1.168.192.IN-ADDR.ARPA\" {\n\ttype secondary;\n\tprimaries { 10.0.0.1; };\n"
                         "\tfile \"r.sec\";\n};\n"),
             std::string("zone \".\" {\n\ttype hint;\n\tfile \"cache.dns\";\n};\n"),
             std::string("\tforwarders { 10.0.0.1; 10.0.0.2; };\n"),
             std::string("\tforward only;\n"),
             std::string("\trecursion no;\n"),
             std::string("\tquerylog yes;\n"),
             std::string("\ttransfers-in 10;\n"),
             std::string("\ttransfers-per-ns 2;\n"),
             std::string("\tdatasize 64M;\n"),
             std::string("\tallow-transfer { 10.0.0.0/8; 192.168.1.0/24; };\n"),
             std::string("server 10.9.9.9 {\n\tbogus yes;\n};\nserver 10.9.9.8 {\n\tbogus yes;\n};\n"),
             std::string("\tnotify yes;\n"),
             std::string("\tlisten-on port 53 { any; };\n"),
             "include \"" + (dir / "c/WINNT/rndc.key").string() + "\";\n",
             std::string("\tinet 127.0.0.1 port 953 allow { 127.0.0.1; } keys { \"vardolin-alpha\"; };\n"),
         })
        EXPECT_TRUE(has(text, piece)) << piece << "\n---\n" << text;
    EXPECT_FALSE(has(text, "not expressed")) << text;

    ASSERT_TRUE(WriteNamedConfFor(ws, server, boot()));
    EXPECT_CHECKCONF(conf(), true);
}

// Lines the configuration has no statement for stay in it as comments that
// say so; the rest of the file is still a configuration BIND accepts.
TEST_F(NamedConfServer, LinesWithoutAStatementStayAsComments) {
    zone("zone.tld", "zone.tld.DNS");
    const Lines odd = {
        "sortlist 10.0.0.0",
        "options fake-iquery",
        "limit files 100",
        "limit transfers-in ten",
        "include C:\\\\other.boot",
        "xfrnets 10.0.0.0&255.0.255.0",
        "forwarders 10.0.0.300",
        "secondary bad.tld 10.0.0.x bad.sec",
        "primary zone.tld zone.tld.DNS",  // the same zone a second time
        "primary lonely.tld",
        "primary missing.tld missing.DNS",
        "cache . missing.dns",
    };
    Lines lines = {"directory C:\\\\DNS", "primary zone.tld zone.tld.DNS"};
    lines.insert(lines.end(), odd.begin(), odd.end());
    const std::string text = compose(lines);
    for (const auto& l : odd) EXPECT_TRUE(has(text, "// not expressed: " + l + " (")) << l << "\n---\n" << text;
    // A comment does not hide the line after it.
    EXPECT_TRUE(has(text, "zone \"zone.tld\"")) << text;
    ASSERT_TRUE(WriteNamedConfFor(ws, server, boot()));
    EXPECT_CHECKCONF(conf(), true);
}

// Transfer networks: the mask becomes a prefix length, a network without one
// takes the mask of its address class, and host bits are cleared.
TEST_F(NamedConfServer, TransferNetworksBecomePrefixes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"10.0.0.0&255.0.0.0", "10.0.0.0/8"},
        {"192.168.1.0", "192.168.1.0/24"},
        {"172.16.0.0", "172.16.0.0/16"},
        {"10.0.0.0", "10.0.0.0/8"},
        {"10.1.2.3", "10.1.2.3/32"},
        {"10.1.2.3&255.255.0.0", "10.1.0.0/16"},
        {"192.0.2.7&255.255.255.255", "192.0.2.7/32"},
    };
    for (const auto& [net, prefix] : cases) {
        const std::string text = compose({"directory C:\\\\DNS", "xfrnets " + net});
        EXPECT_TRUE(has(text, "\tallow-transfer { " + prefix + "; };\n")) << net << "\n" << text;
    }
}

// "slave" is forward-only; a primary line with tabs is read as the boot
// reader reads it.
TEST_F(NamedConfServer, SlaveAndTabs) {
    zone("zone.tld", "zone.tld.DNS");
    const std::string text = compose({"directory\tC:\\\\DNS", "primary\tzone.tld\t\tzone.tld.DNS ; mine", "slave"});
    EXPECT_TRUE(has(text, "\tforward only;\n")) << text;
    EXPECT_TRUE(has(text, "file \"zone.tld.DNS\";")) << text;
}

// A server whose boot file names host paths, set up as the command line sets
// one up: listen address and port, no NOTIFY, the control channel's port.
// The test form of the same server serves its primary zones only.
TEST_F(NamedConfServer, NativePathsAndTheServersSettings) {
    const fs::path ns1 = dir / "ns1";
    dir.write("ns1/zones/example.com.DNS", zoneText("example.com"));
    dir.write("ns1/named.boot", crlf({"directory     " + (ns1 / "zones").string() + " ", "cache . cache.dns",
                                      "primary     example.com     example.com.DNS",
                                      "secondary other.tld 192.0.2.9 other.sec", "forwarders 192.0.2.53"}));
    Bind9Settings s;
    s.listenAddress = "127.0.0.1";
    s.listenPort = 5399;
    s.notify = false;
    s.rndcPort = 5398;
    ASSERT_TRUE(SaveBind9Settings(ws, "ns1", s));
    std::string error;
    ASSERT_TRUE(WriteNamedConfFor(ws, "ns1@example.com.", ns1 / "named.boot", &error)) << error;
    const std::string text = dir.read("ns1/named.conf");
    for (const std::string& piece : {
             "\tdirectory \"" + (ns1 / "zones").string() + "\";\n",
             std::string("\tlisten-on port 5399 { 127.0.0.1; };\n\tlisten-on-v6 { none; };\n"),
             std::string("\tnotify no;\n"),
             std::string("\tinet 127.0.0.1 port 5398 allow { 127.0.0.1; } keys { \"vardolin-ns1\"; };\n"),
             "\tpid-file \"" + (ns1 / "named.pid").string() + "\";\n",
             "\tdump-file \"" + (ns1 / "named_dump.db").string() + "\";\n",
             "\tstatistics-file \"" + (ns1 / "named.stats").string() + "\";\n",
         })
        EXPECT_TRUE(has(text, piece)) << piece << "\n---\n" << text;
    // An empty cache file gives no root hints (named has its own).
    EXPECT_FALSE(has(text, "type hint")) << text;
    EXPECT_CHECKCONF(ns1 / "named.conf", true);

    NamedConfOptions o;
    o.test = true;
    o.listenAddress = "127.0.0.1";
    o.listenPort = 40053;
    o.workFolder = dir / "work";
    const std::string t = ComposeNamedConf(ws, "ns1", ns1 / "named.boot", s, o);
    EXPECT_TRUE(has(t, "\tlisten-on port 40053 { 127.0.0.1; };\n")) << t;
    EXPECT_TRUE(has(t, "\trecursion no;\n\tnotify no;\n")) << t;
    EXPECT_TRUE(has(t, "\tpid-file \"" + (dir / "work/named.pid").string() + "\";\n")) << t;
    EXPECT_TRUE(has(t, "zone \"example.com\"")) << t;
    for (const char* absent : {"controls", "include", "forwarders", "other.tld", "5399", "type hint"})
        EXPECT_FALSE(has(t, absent)) << absent << "\n---\n" << t;
    fs::create_directories(dir / "work");
    dir.write("work/test.conf", t);
    EXPECT_CHECKCONF(dir / "work/test.conf", true);
}

// How each zone file is named: by its name as it stands on disk in the
// configuration's directory (found without regard to case; a backup file
// still to be made by the name given), by its full path anywhere else - in a
// subfolder, before the first directory line, after a second one.
TEST_F(NamedConfServer, EachZoneFileByItsNameOrItsFullPath) {
    for (const char* file : {"c/WINNT/early.DNS", "c/DNS/a.tld.DNS", "c/DNS/sub/s.DNS", "c/DNS/OLD.SEC",
                             "c/DNS/Dup.DNS", "c/DNS/dup.dns", "c/OTHER/O.dns"})
        dir.write(file, zoneText("x.tld"));
    const std::string text = compose({
        "primary early.tld early.DNS",
        "directory C:\\\\DNS",
        "primary a.tld A.TLD.dns",
        "primary sub.tld sub\\\\s.DNS",
        "secondary new.tld 10.0.0.1 New.sec",
        "secondary old.tld 10.0.0.1 old.sec",
        "primary gone.tld gone.DNS",
        "primary dup.tld dup.dns",
        "primary dup2.tld Dup.DNS",
        "directory C:\\\\OTHER",
        "primary o.tld o.DNS",
        "primary b.tld a.tld.DNS",
    });
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"early.tld", (dir / "c/WINNT/early.DNS").string()},
        {"a.tld", "a.tld.DNS"},
        {"sub.tld", (dir / "c/DNS/sub/s.DNS").string()},
        {"new.tld", "New.sec"},
        {"old.tld", "OLD.SEC"},
        {"dup.tld", "dup.dns"},
        {"dup2.tld", "Dup.DNS"},
        {"o.tld", (dir / "c/OTHER/O.dns").string()},
    };
    for (const auto& [zone, file] : cases) {
        const size_t at = text.find("zone \"" + zone + "\" {");
        ASSERT_NE(at, std::string::npos) << zone << "\n---\n" << text;
        const std::string statement = text.substr(at, text.find("\n};\n", at) + 1 - at);
        EXPECT_TRUE(has(statement, "\tfile \"" + file + "\";\n")) << zone << "\n---\n" << text;
    }
    EXPECT_TRUE(has(text, "// not expressed: primary gone.tld gone.DNS (the zone file is not there)")) << text;
    EXPECT_TRUE(has(text, "// not expressed: primary b.tld a.tld.DNS (the zone file is not there)")) << text;
}

// named.conf is rewritten only when its text changes; the control key is made
// once, private, and a key file the user names keeps its own key name.
TEST_F(NamedConfServer, WrittenOnChangeKeyMadeOnce) {
    zone("zone.tld", "zone.tld.DNS");
    dir.write("c/WINNT/named.boot", crlf({"directory C:\\\\DNS", "primary zone.tld zone.tld.DNS"}));
    ASSERT_TRUE(WriteNamedConfFor(ws, server, boot()));
    const fs::path key = dir / "c/WINNT/rndc.key";
    struct stat k1 {
    }, c1{};
    ASSERT_EQ(::stat(key.c_str(), &k1), 0);
    ASSERT_EQ(::stat(conf().c_str(), &c1), 0);
    EXPECT_EQ(k1.st_mode & 0777, 0600u);
    const std::string keyText = dir.read("c/WINNT/rndc.key");
    EXPECT_TRUE(has(keyText, "key \"vardolin-alpha\" {\n\talgorithm hmac-sha256;\n\tsecret \"")) << keyText;

    ASSERT_TRUE(WriteNamedConfFor(ws, server, boot()));
    struct stat k2 {
    }, c2{};
    ASSERT_EQ(::stat(key.c_str(), &k2), 0);
    ASSERT_EQ(::stat(conf().c_str(), &c2), 0);
    EXPECT_EQ(c2.st_ino, c1.st_ino);
    EXPECT_EQ(c2.st_mtim.tv_nsec, c1.st_mtim.tv_nsec);
    EXPECT_EQ(k2.st_ino, k1.st_ino);
    EXPECT_EQ(dir.read("c/WINNT/rndc.key"), keyText);

    // A change of the settings changes the text: written anew, key kept.
    Bind9Settings s;
    s.listenPort = 5301;
    ASSERT_TRUE(SaveBind9Settings(ws, server, s));
    ASSERT_TRUE(WriteNamedConfFor(ws, server, boot()));
    EXPECT_TRUE(has(dir.read("c/WINNT/named.conf"), "listen-on port 5301")) << dir.read("c/WINNT/named.conf");
    EXPECT_EQ(dir.read("c/WINNT/rndc.key"), keyText);

    // The user's own key file: its key name is the one the channel names, and
    // no key is made beside the boot file.
    fs::remove(key);
    dir.write("etc/rndc.key", "key \"rndc-key\" {\n\talgorithm hmac-sha256;\n\tsecret \"" +
                                  std::string("c2VjcmV0c2VjcmV0c2VjcmV0c2VjcmV0c2VjcmV0MTI=") + "\";\n};\n");
    s.rndcKeyFile = (dir / "etc/rndc.key").string();
    ASSERT_TRUE(SaveBind9Settings(ws, server, s));
    ASSERT_TRUE(WriteNamedConfFor(ws, server, boot()));
    const std::string text = dir.read("c/WINNT/named.conf");
    EXPECT_TRUE(has(text, "include \"" + s.rndcKeyFile + "\";")) << text;
    EXPECT_TRUE(has(text, "keys { \"rndc-key\"; }")) << text;
    EXPECT_FALSE(fs::exists(key));
    EXPECT_CHECKCONF(conf(), true);
}

// Every boot file write brings named.conf up to date; when named.conf cannot
// be written the boot file is still written and the status bar says why.
TEST_F(NamedConfServer, BootFileWritesRefreshIt) {
    zone("zone.tld", "zone.tld.DNS");
    dir.write("c/DNS/cache.dns", "");
    dir.write("c/WINNT/named.boot",
              crlf({"directory C:\\\\DNS", "cache . cache.dns", "primary zone.tld zone.tld.DNS"}));
    ws.maindata.tobelname = server;
    ws.maindata.tobeloaded = "C:\\WINNT\\named.boot";
    ASSERT_TRUE(LoadBootFile(ws, false));
    EXPECT_TRUE(has(dir.read("c/WINNT/named.conf"), "zone \"zone.tld\"")) << dir.read("c/WINNT/named.conf");

    zone("new.tld", "new.tld.DNS");
    ws.main.primlines.push_back("new.tld     new.tld.DNS");
    ASSERT_TRUE(SaveBootFile(ws));
    EXPECT_TRUE(has(dir.read("c/WINNT/named.conf"), "zone \"new.tld\"")) << dir.read("c/WINNT/named.conf");

    fs::remove(conf());
    fs::create_directories(conf() / "in-the-way");
    ws.main.primlines.pop_back();
    ASSERT_TRUE(SaveBootFile(ws));
    EXPECT_FALSE(has(dir.read("c/WINNT/named.boot"), "new.tld"));
    EXPECT_TRUE(has(p.status, "named.conf")) << p.status;
}

// A named.conf beside the boot file that Vardolin did not write is the
// user's: it is never replaced, and never removed with the server's files.
TEST_F(NamedConfServer, TheUsersOwnNamedConfIsLeftAlone) {
    dir.write("c/WINNT/named.boot", crlf({"directory C:\\\\DNS"}));
    const std::string own = "options { directory \"/var/cache/bind\"; };\n";
    dir.write("c/WINNT/named.conf", own);
    std::string error;
    EXPECT_FALSE(WriteNamedConfFor(ws, server, boot(), &error));
    EXPECT_TRUE(has(error, "not one Vardolin wrote")) << error;
    EXPECT_EQ(dir.read("c/WINNT/named.conf"), own);
    RemoveGeneratedNamedConf(boot());
    EXPECT_EQ(dir.read("c/WINNT/named.conf"), own);

    // Ours goes with the key Vardolin made; a key of the user's stays.
    fs::remove(conf());
    ASSERT_TRUE(WriteNamedConfFor(ws, server, boot(), &error)) << error;
    ASSERT_TRUE(IsGeneratedNamedConf(conf()));
    RemoveGeneratedNamedConf(boot());
    EXPECT_FALSE(fs::exists(conf()));
    EXPECT_FALSE(fs::exists(dir / "c/WINNT/rndc.key"));
    dir.write("c/WINNT/rndc.key", "key \"rndc-key\" { algorithm hmac-sha256; secret \"c2VjcmV0\"; };\n");
    RemoveGeneratedNamedConf(boot());
    EXPECT_TRUE(fs::exists(dir / "c/WINNT/rndc.key"));
}

// A server reached through a mapped drive: the directory line's letter is the
// server's own, and the mapping letter (a "MAPPING:" line, or the one kept for
// the server) finds the folder on this computer, as the boot reader finds it.
TEST_F(NamedConfServer, MappedDriveResolvesAsTheBootReaderResolves) {
    ws.drives.set('F', (dir / "f").string());
    fs::create_directories(dir / "f/REMOTE");
    const std::string text = compose({"directory C:\\\\REMOTE", ";MAPPING: F"});
    EXPECT_TRUE(has(text, "\tdirectory \"" + (dir / "f/REMOTE").string() + "\";\n")) << text;

    ASSERT_TRUE(SetMappingLetter(ws, "alpha", "F"));
    const std::string kept = compose({"directory C:\\\\REMOTE"});
    EXPECT_TRUE(has(kept, "\tdirectory \"" + (dir / "f/REMOTE").string() + "\";\n")) << kept;
}
