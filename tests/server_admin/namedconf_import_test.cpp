/*
 * Checks how a BIND 9 named.conf becomes the lines of a boot file, and how a server configured
 * that way is taken over in place or copied elsewhere. The reading tests hand text straight to
 * ReadCanonicalNamedConf and compare boot lines, notes and views. The fixture tests copy a sample
 * server into a temporary folder, queue dialog answers in a ScriptedPrompter, run ctlimportClick
 * or copyimportClick, and then compare the transcript, the files and the stored settings. Answers
 * must be queued before the click that uses them, and a test that rewrites the configuration must
 * refresh confText or zonesText before calling expectUserFilesUnchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "admin/import.h"
#include "admin/namedconfimport.h"
#include "core/settings.h"
#include "core/tld.h"
#include "platform/files.h"
#include "platform/process.h"
#include "server/bootfile.h"
#include "server/namedconf.h"
#include "tests/ndc/named_peer.h"
#include "tests/support/checkzone.h"
#include "tests/support/peer_process.h"
#include "tests/support/ports.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"
#include "zones/zonefile.h"

namespace fs = std::filesystem;
using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;

namespace {

using Lines = std::vector<std::string>;

// Two parent_path() steps lead from tests/server_admin/ up to tests/, so this is
// tests/fixtures/namedconf. The tests therefore need the source tree at run time, and the working
// directory matters if the compiler was given a relative path.
const fs::path kFixtures = fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "namedconf";

// Transcript entries are fields joined by "|": the kind of dialog, its caption or text, and for
// questions the buttons offered. These constants must match the program's wording to the letter.
const std::string kSourceTitle =
    "browse|Please locate the Windows directory of the server you wish to import or take control of.";
const std::string kPlaceTitle = "browse|Please locate the Windows directory where you want to place this server.";
const std::string kSuccess = "message|Attention!|Your server has been successfully imported.";
const std::string kCancelled = "message|Exiting.|You have cancelled the import/take control of this server.";
// Name of the folder that holds the kept originals. The digits come from fixedClock(), so the two
// must be changed together: 5 March 2024, 14:07:09 gives 20240305-140709.
const std::string kStamp = "vardolin-originals-20240305-140709";

// A fixed time makes the name of the backup folder predictable. tm_year counts from 1900 and
// tm_mon from 0, so 124 and 2 mean March 2024.
std::tm fixedClock() {
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    return t;
}

// Looks under two full paths as well as by plain name, because /usr/sbin is often not on an
// ordinary user's PATH. Fixture tests that depend on the program skip themselves when this is
// false.
bool haveCheckconf() {
    return platform::findProgram("/usr/bin/named-checkconf") || platform::findProgram("/usr/sbin/named-checkconf") ||
           platform::findProgram("named-checkconf");
}

// named-checkconf with `args`: its exit status and what it printed.
int checkconf(const std::vector<std::string>& args, std::string& output) {
    // Falls back to /usr/sbin when the plain name is not found. The -1 returned when neither is
    // found cannot pass for success, since callers compare the result with 0.
    auto program = platform::findProgram("named-checkconf");
    if (!program) program = platform::findProgram("/usr/sbin/named-checkconf");
    if (!program) return -1;
    return platform::runCaptured(*program, args, output).exitCode;
}

// The boot lines and notes of a canonical text, the directory line left out.
struct Read {
    // Keeps views apart from lines and notes so that a test can tell zones inside views from
    // settings that merely cannot be carried over.
    Lines lines, notes, views;
};
// Passes "/default" as the fallback data directory and then drops the first boot line, which
// relies on NamedConfBootLines putting the directory line first. The error check is an EXPECT
// because gtest's ASSERT macros cannot be used in a function that returns a value.
Read readText(const std::string& text) {
    ConfTakeover c = ReadCanonicalNamedConf(text, "/default");
    EXPECT_EQ(c.error, "") << text;
    Read r;
    r.lines = NamedConfBootLines(c);
    r.lines.erase(r.lines.begin());
    r.notes = c.notes;
    r.views = c.viewZones;
    return r;
}

}  // namespace

// The canonical form named-checkconf prints, statement by statement, as the
// boot file lines it becomes and the notes of what a boot file cannot hold.
TEST(NamedConfReading, StatementsToBootLines) {
    // Leaves the options block open on purpose: each row that uses it adds further options, or
    // none, and closes the block itself with "};".
    const std::string dir = "options {\n\tdirectory \"/var/named\";\n";
    struct Case {
        // Printed when a row fails, as the rows share the same three checks.
        const char* what;
        std::string text;
        // Leaves out the directory line, which readText removes and which is checked separately
        // below the loop.
        Lines lines;
        // One entry for each thing that is dropped or altered, in the order in which the text
        // brings them up. A zone can be kept and still earn notes: dyn.test gets its primary line
        // as well as three notes.
        Lines notes;
    } cases[] = {
        {"options with boot file lines",
         dir + "\tdatasize 16777216;\n\tquerylog yes;\n\ttransfers-in 8;\n\ttransfers-per-ns 2;\n\trecursion no;\n"
               "\tallow-transfer  {\n\t\t10.1.0.0/16;\n\t\t192.0.2.7/32;\n\t\t10.2.3.0/24;\n\t};\n"
               "\tforward only;\n\tforwarders {\n\t\t192.0.2.53;\n\t\t198.51.100.53;\n\t};\n};\n"
               "server 198.51.100.66/32 {\n\tbogus yes;\n};\nserver 198.51.100.67/32 {\n\tbogus no;\n};\n",
         {"forwarders      192.0.2.53 198.51.100.53     ", "options forward-only", "options no-recursion",
          "options query-log", "limit transfers-in     8 ", "limit transfers-per-ns     2 ",
          "limit datasize     16777216 ", "xfrnets      10.1.0.0&255.255.0.0 192.0.2.7 10.2.3.0&255.255.255.0",
          "bogusns      198.51.100.66     "},
         {}},
        {"defaults write no line",
         dir + "\tforward first;\n\trecursion yes;\n\tquerylog no;\n\tdatasize unlimited;\n"
               "\tallow-transfer {\n\t\tany;\n\t};\n};\n",
         {},
         {}},
        {"zones of each kind, in the boot file's order",
         dir + "};\nzone \"." +
             "\" {\n\ttype hint;\n\tfile \"root.hints\";\n};\n"
             "zone \"sec.test\" {\n\ttype slave;\n\tfile \"sec.test.bak\";\n\tmasters {\n\t\t192.0.2.1;\n"
             "\t\t192.0.2.2;\n\t};\n};\n"
             "zone \"a.test\" IN {\n\ttype master;\n\tfile \"db.a test\";\n};\n"
             "zone \"2.0.192.in-addr.arpa\" {\n\ttype primary;\n\tfile \"/etc/bind/db.192\";\n};\n"
             "zone \"1.0.10.IN-ADDR.ARPA\" {\n\ttype secondary;\n\tfile \"10.0.1.sec\";\n"
             "\tprimaries {\n\t\t192.0.2.1;\n\t};\n};\n",
         {"primary     a.test     db.a test", "primary     2.0.192.in-addr.arpa     /etc/bind/db.192",
          "secondary     sec.test     192.0.2.1 192.0.2.2     sec.test.bak",
          "secondary     1.0.10.IN-ADDR.ARPA     192.0.2.1     10.0.1.sec ;10.0.1.0 <--> 10.0.1.255 on server: "
          "192.0.2.1",
          "cache       .     root.hints "},
         {}},
        {"a named primaries list, ports and keys",
         dir + "};\nprimaries \"upstream\" {\n\t192.0.2.8;\n\t192.0.2.9 port 5353;\n};\n"
               "key \"xfer\" {\n\talgorithm \"hmac-sha256\";\n\tsecret \"????\";\n};\n"
               "zone \"b.test\" {\n\ttype secondary;\n\tfile \"b.sec\";\n\tprimaries port 53 {\n"
               "\t\t\"upstream\";\n\t\t192.0.2.10 key \"xfer\";\n\t};\n};\n",
         {"secondary     b.test     192.0.2.8 192.0.2.9 192.0.2.10     b.sec"},
         {"key \"xfer\"", "zone b.test: primaries port 53 (the boot file lists addresses only)",
          "zone b.test: primary 192.0.2.9 port 5353 (the boot file lists addresses only)",
          "zone b.test: primary 192.0.2.10 key \"xfer\" (the boot file lists addresses only)"}},
        {"what a boot file cannot express",
         "acl \"inner\" {\n\t10.0.0.0/8;\n};\nkey \"rndc-key\" {\n\talgorithm \"hmac-sha256\";\n\tsecret \"?\";\n};\n"
         "controls {\n\tinet 127.0.0.1 port 953 allow {\n\t\t127.0.0.1/32;\n\t} keys {\n\t\t\"rndc-key\";\n\t};\n};\n" +
             dir +
             "\tdnssec-validation auto;\n\tallow-transfer {\n\t\t\"inner\";\n\t\tnone;\n\t\t!192.0.2.1/32;\n\t};\n"
             "\tforwarders {\n\t\t192.0.2.53 port 5300;\n\t};\n};\n"
             "logging {\n\tcategory default {\n\t\tdefault_syslog;\n\t};\n};\n"
             "view \"empty\" {\n\tmatch-clients {\n\t\tany;\n\t};\n};\n"
             "zone \"dyn.test\" {\n\ttype master;\n\tfile \"dyn.db\";\n\tallow-update {\n\t\t\"inner\";\n\t};\n"
             "\tdnssec-policy \"default\";\n\tnotify no;\n};\n"
             "zone \"fwd.test\" {\n\ttype forward;\n\tforwarders {\n\t\t192.0.2.1;\n\t};\n};\n"
             "zone \"stub.test\" {\n\ttype stub;\n\tfile \"stub.db\";\n\tmasters {\n\t\t192.0.2.1;\n\t};\n};\n"
             "zone \"semi.test\" {\n\ttype master;\n\tfile \"odd;name\";\n};\n"
             "zone \"nofile.test\" {\n\ttype secondary;\n\tprimaries {\n\t\t192.0.2.1;\n\t};\n};\n"
             "zone \"a;b.test\" {\n\ttype master;\n\tfile \"ab.db\";\n};\n",
         {"primary     dyn.test     dyn.db", "forwarders      192.0.2.53     "},
         {"options: dnssec-validation", "options: allow-transfer uses the ACL \"inner\"",
          "options: allow-transfer none (without it every address may transfer zones)",
          "options: allow-transfer !192.0.2.1/32",
          "options: forwarder 192.0.2.53 port 5300 (the boot file lists addresses only)", "logging", "view \"empty\"",
          "zone dyn.test: allow-update (dynamic updates) (uses the ACL \"inner\")",
          "zone dyn.test: dnssec-policy (DNSSEC signing)", "zone dyn.test: notify",
          "zone fwd.test: type forward (left out)", "zone stub.test: type stub (left out)",
          "zone semi.test: its file name \"odd;name\" cannot stand in a boot file line (left out)",
          "zone nofile.test: no file (left out)",
          "zone \"a;b.test\": its name cannot stand in a boot file line (left out)"}},
        {"root hints in the data directory by a full path",
         dir + "};\nzone \".\" {\n\ttype hint;\n\tfile \"/var/named/named.root\";\n};\n",
         {"cache       .     named.root "},
         {}},
        {"root hints outside the data directory",
         dir + "};\nzone \".\" {\n\ttype hint;\n\tfile \"/usr/share/dns/root.hints\";\n};\n",
         {"cache       .     cache.dns "},
         {"zone .: the root hints /usr/share/dns/root.hints lie outside the data directory; the boot file names "
          "cache.dns there, made from Vardolin's root cache"}},
        {"a zone of another class",
         dir + "};\nzone \"ch.test\" CH {\n\ttype master;\n\tfile \"ch.db\";\n};\n",
         {},
         {"zone ch.test: class CH (only class IN zones are taken over; left out)"}},
    };
    // EXPECT instead of ASSERT lets the remaining rows run after one has failed.
    for (const Case& c : cases) {
        const Read r = readText(c.text);
        EXPECT_EQ(r.lines, c.lines) << c.what;
        EXPECT_EQ(r.notes, c.notes) << c.what;
        // Holds for the row with view "empty" too: a view without zones is just noted, whereas
        // viewZones is for views that contain zones.
        EXPECT_TRUE(r.views.empty()) << c.what;
    }

    // The data directory: the configuration's, or the default with a note.
    ConfTakeover given = ReadCanonicalNamedConf(dir + "};\n", "/default");
    // The configuration's own directory wins over the fallback "/default", and nothing needs to be
    // noted.
    EXPECT_EQ(NamedConfBootLines(given), Lines{"directory     /var/named "});
    EXPECT_TRUE(given.notes.empty());
    // With no options block the fallback passed by the caller becomes the directory line, and a
    // note tells the user about that assumption.
    ConfTakeover none = ReadCanonicalNamedConf("zone \"a.test\" {\n\ttype master;\n\tfile \"a\";\n};\n", "/etc/x");
    EXPECT_EQ(NamedConfBootLines(none), (Lines{"directory     /etc/x ", "primary     a.test     a"}));
    EXPECT_EQ(none.notes, Lines{"no directory option: the data directory is taken to be /etc/x"});
}

TEST(NamedConfReading, ViewsAndBrokenText) {
    // The same zone name stands in both views with different files, which one flat list of zones
    // could not represent. The zones must therefore yield no boot lines at all, and each view is
    // reported by its name without its class.
    const Read r = readText(
        "view \"inside\" {\n\tzone \"a.test\" {\n\t\ttype master;\n\t\tfile \"a\";\n\t};\n};\n"
        "view \"outside\" IN {\n\tzone \"a.test\" {\n\t\ttype master;\n\t\tfile \"b\";\n\t};\n};\n");
    EXPECT_EQ(r.views, (Lines{"view \"inside\"", "view \"outside\""}));
    EXPECT_TRUE(r.lines.empty());

    // In turn: a block that is never closed, a quoted string that is never ended, a closing brace
    // with nothing open, and a statement without its semicolon. Just the presence of an error is
    // required, so its wording may change.
    for (const char* broken :
         {"options {\n\tdirectory \"/x\";\n", "options { directory \"/x; };", "};", "zone \"a\" { type master }"})
        EXPECT_NE(ReadCanonicalNamedConf(broken, "/d").error, "") << broken;
}

// The content has to decide, because a configuration in named.conf syntax may also be stored under
// the name named.boot. A leading comment, an include or a tab must not hide the syntax. The word
// "options" alone proves nothing, as boot files have "options forward-only" lines too; an empty
// text counts as no named.conf.
TEST(NamedConfReading, KnownFromItsContent) {
    struct Case {
        const char* text;
        bool conf;
    } cases[] = {
        {"options {\n directory \"/var/named\";\n};\n", true},
        {"// local zones\ninclude \"/etc/bind/named.conf.local\";\n", true},
        {"zone \"example.test\" { type master; file \"db\"; };", true},
        {"\tview \"x\" {};", true},
        {"directory C:\\\\WINNT\\\\vardolin\\\\zones\r\nprimary zone.tld zone.dns\r\ncache . cache.dns\r\n", false},
        {"; options forward-only\r\noptions forward-only\r\nforwarders 10.0.0.1\r\n", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(LooksLikeNamedConf(c.text), c.conf) << c.text;
}

namespace {

// A server configured by a BIND 9 named.conf on this computer's native paths:
// the fixture's etc/ (named.conf and the included named.conf.zones) and data/
// (the zone files) copied into a fresh folder.
class ConfTakeOver : public ::testing::Test {
protected:
    TempDir dir;
    // Must stay declared before ws, which is constructed from it: members are initialised in the
    // order of their declaration.
    ScriptedPrompter p;
    Workspace ws{p};
    // Stands for the form the user fills in before pressing the import button. SetUp gives it
    // usable values, and a test whose server has other zones changes firstzone.
    TnewservfrmFields f;
    // etc and data are the full paths that show up in messages and boot lines. confText and
    // zonesText are the reference texts for expectUserFilesUnchanged.
    std::string etc, data, confText, zonesText;

    void SetUp() override {
        // Working on a copy lets the tests edit zones and rewrite configurations without touching
        // the fixture in the source tree.
        fs::copy(kFixtures, dir.path(), fs::copy_options::recursive);
        etc = (dir / "etc").string();
        data = (dir / "data").string();
        std::string conf = dir.read("etc/named.conf");
        // The 6 is the length of "@DATA@". If the placeholder were not in the fixture, find would
        // return npos and replace would throw, so the setup fails at once instead of testing a
        // wrong path.
        conf.replace(conf.find("@DATA@"), 6, data);
        dir.write("etc/named.conf", conf);
        // Taken after the placeholder is filled in, so that later comparisons are made with the
        // file the import actually sees.
        confText = dir.read("etc/named.conf");
        zonesText = dir.read("etc/named.conf.zones");

        // This names the settings file without creating it. expectNothingWritten depends on that:
        // if the file exists, an import has stored something.
        ws.settingsFile = dir / "settings.ini";
        fs::create_directories(dir / "prog");
        // The trailing slash is added by hand because converting a path to a string does not
        // supply one.
        ws.main.exepath = (dir / "prog").string() + "/";
        ws.cwd = ws.main.exepath;
        ws.main.version = "1.50";
        ws.main.autoback = false;
        ws.main.richedit1 = ".  IN  NS  A.ROOT-SERVERS.NET.\r\n";
        ws.maindata.defaultos = "Windows NT 4.X";
        // Replaces the real clock, so that the backup folder is named kStamp.
        ws.today = fixedClock;
        RebuildTopList(ws.tldform);
        // One server is already known before the import. A new one must be added after it, which
        // is why the tests look at storedServers().back().
        ws.maindata.StringGrid1 = {{"beta@beta.zone.tld.", "/nowhere/named.boot"}};
        ws.main.serverItems = {"beta"};
        f.visible = true;
        f.name = "ns1";
        f.firstzone = "example.test";
    }

    // Where taking control in place puts the boot file and what belongs to it. An import into
    // another folder uses that folder itself for its named.boot.
    std::string ours() const { return etc + "/vardolin"; }
    // The message names two places: the folder that receives the boot file and the new named.conf,
    // and the user's own file in etc. The source name differs just when the configuration was
    // found as named.boot.
    std::string placedNote(const std::string& folder, const std::string& source = "named.conf") const {
        return "message|Attention!|Vardolin keeps this server's boot file in " + folder +
               " and writes its own BIND 9 configuration beside it, as " + folder + "/named.conf. " + etc + "/" +
               source + " has not been changed.";
    }
    // The backup lies inside the folder that holds the boot file, also when the server was copied
    // elsewhere.
    std::string keptNote(const std::string& folder) const {
        return "message|Attention!|A copy of the server's boot file and zone files as they were before this import "
               "is kept in " +
               folder + "/" + kStamp + ".";
    }
    // Skips empty lines and lines that begin with ";", so the header comments of a boot file do
    // not matter to the tests. Blanks at the end of a line are kept and must appear in the
    // expected strings.
    Lines directives(const std::string& rel) const {
        Lines out;
        for (const std::string& l : platform::splitLines(dir.read(rel)))
            if (!l.empty() && l[0] != ';') out.push_back(l);
        return out;
    }
    // Loads the settings file into a second workspace, so the result shows what reached the disk
    // and not what ws holds in memory. Each entry is the server's key, "|" and the path of its
    // boot file.
    Lines storedServers() {
        ScriptedPrompter p2;
        Workspace fresh{p2};
        fresh.settingsFile = ws.settingsFile;
        LoadSettings(fresh);
        Lines out;
        for (const auto& row : fresh.maindata.StringGrid1) out.push_back(row.key + "|" + row.path);
        return out;
    }
    // The user's files are as they were.
    void expectUserFilesUnchanged() {
        // Compares with the texts last recorded by the test, not with the fixture in the source
        // tree.
        EXPECT_EQ(dir.read("etc/named.conf"), confText);
        EXPECT_EQ(dir.read("etc/named.conf.zones"), zonesText);
    }
    // Nothing of a server was written: no folder of ours, no settings row.
    void expectNothingWritten() {
        // Fits tests in which etc/named.conf still exists and example.test.db is as the fixture
        // has it, because both are compared here.
        EXPECT_FALSE(fs::exists(dir / "etc/vardolin"));
        EXPECT_FALSE(fs::exists(ws.settingsFile));
        expectUserFilesUnchanged();
        EXPECT_EQ(dir.read("data/example.test.db"), platform::readFile(kFixtures / "data/example.test.db").value());
    }
};

}  // namespace

// Take control of the fixture server: its configuration is read through
// named-checkconf (the include resolved), its zones stay where they are, the
// boot file goes into a folder of ours; a zone is then edited and saved, and
// the server's own named still loads every zone.
TEST_F(ConfTakeOver, TakeControlThenEditAZone) {
    if (!haveCheckconf()) GTEST_SKIP() << "named-checkconf is not installed (Debian package bind9-utils)";
    // The click asks its questions while it runs, so the answer to the folder dialog has to be
    // waiting beforehand.
    p.folder(etc);
    ASSERT_TRUE(ctlimportClick(ws, f));
    // Comparing the whole transcript also proves that no question was asked, which means that
    // nothing in the fixture's configuration was beyond the boot file.
    EXPECT_EQ(p.transcript, (Lines{kSourceTitle, kSuccess, placedNote(ours()), keptNote(ours())}));
    EXPECT_TRUE(p.allAnswersUsed());

    // The boot file says what the configuration says, in our layout.
    const Lines boot = directives("etc/vardolin/named.boot");
    // The lines come in a set order, which the indexes used in other tests rely on: the directory
    // first, then the primaries, then the secondary. The secondary line lists both of its
    // primaries before the file name.
    EXPECT_EQ(boot, (Lines{"directory     " + data + " ", "primary     example.test     example.test.db",
                           "primary     other.test     other.test.db",
                           "secondary     partner.test     198.51.100.1 198.51.100.2     partner.test.sec",
                           "cache       .     cache.dns ", "forwarders      192.0.2.53 198.51.100.53     ",
                           "options forward-only", "options no-recursion", "options query-log",
                           "limit transfers-in     8 ", "limit transfers-per-ns     2 ", "limit datasize     16777216 ",
                           "xfrnets      192.0.2.0&255.255.255.0 203.0.113.7", "bogusns      198.51.100.66     "}));
    EXPECT_EQ(storedServers().back(), "ns1@example.test.|" + ours() + "/named.boot");
    // The data path is still the user's own data folder, so zones edited from here on are changed
    // where the user's named reads them.
    EXPECT_EQ(ws.maindata.datapath, data);
    EXPECT_EQ(ws.main.primlines, (Lines{"example.test     example.test.db", "other.test     other.test.db"}));

    // The user's configuration is as it was, and kept with the zone files;
    // what Vardolin writes stays in its own folder.
    expectUserFilesUnchanged();
    // A directory is listed in no particular order, hence the sort. The exact list shows that the
    // vardolin folder is the one thing added beside the user's files.
    Lines inEtc;
    for (const auto& e : fs::directory_iterator(etc)) inEtc.push_back(e.path().filename().string());
    std::sort(inEtc.begin(), inEtc.end());
    EXPECT_EQ(inEtc, (Lines{"named.conf", "named.conf.zones", "vardolin"}));
    // The kept copies must show the state before the import. The zone file is compared with the
    // source fixture, which no step of this test can alter.
    EXPECT_EQ(dir.read("etc/vardolin/" + kStamp + "/named.conf"), confText);
    EXPECT_EQ(dir.read("etc/vardolin/" + kStamp + "/example.test.db"),
              platform::readFile(kFixtures / "data/example.test.db").value());

    // A zone edited in place: a host added and the zone saved.
    SelectPrimaryZone(ws, 0);
    ASSERT_EQ(ws.maindata.primdnsname, "example.test");
    ASSERT_TRUE(LoadZone(ws, ws.maindata.primfilename, ws.maindata.primdnsname));
    ws.createprimary.hostaddrs.push_back("new.example.test.     IN     A     192.0.2.99");
    ASSERT_TRUE(WriteZoneFile(ws));
    const std::string zone = dir.read("data/example.test.db");
    EXPECT_NE(zone.find("new.example.test.     IN     A     192.0.2.99"), std::string::npos) << zone;
    auto checked = vardolin::testing::checkZone("example.test", data + "/example.test.db");
    EXPECT_TRUE(checked.ok()) << checked.output;

    // The server's own named reads its configuration with the edited zone,
    // and so does the one Vardolin wrote beside the boot file.
    for (const std::string& conf : {etc + "/named.conf", ours() + "/named.conf"}) {
        // The -z option makes named-checkconf load the primary zones as well as check the syntax.
        // Both configurations point to the same edited zone file, so each one has to accept it.
        std::string out;
        EXPECT_EQ(checkconf({"-z", conf}, out), 0) << conf << "\n" << out;
        // An exit status of 0 would also be possible for a configuration that lacks these zones;
        // the "loaded" lines show that they were really read.
        for (const char* zone : {"example.test", "other.test"})
            EXPECT_NE(out.find("zone " + std::string(zone) + "/IN: loaded"), std::string::npos) << conf << "\n" << out;
    }
    // The generated file must be recognisable as Vardolin's own, since a named.conf that is not
    // stops an import into its folder.
    EXPECT_TRUE(IsGeneratedNamedConf(ours() + "/named.conf"));
    expectUserFilesUnchanged();
}

// The server's own named keeps serving the zones Vardolin edits in place:
// taken over, a host added, named reloaded, and the new host answered. The
// configuration is the fixture's zones with a named of the test's own on
// 127.0.0.1 (no recursion, no NOTIFY, no validation, the secondary's primary
// a refusing local port), so nothing is sent to another address.
TEST_F(ConfTakeOver, EditedZoneIsServedAfterAReload) {
    if (::geteuid() != 0) GTEST_SKIP() << "named is started as root here; the test does not run as root";
    if (std::string missing = vardolin::testing::missingBindProgram(); !missing.empty())
        GTEST_SKIP() << missing << " is not installed (Debian packages bind9, bind9-utils, bind9-dnsutils)";
    vardolin::testing::RefusingPort refusing;
    const int port = vardolin::testing::freeLoopbackPort();
    ASSERT_GT(port, 0);
    std::string zones = zonesText;
    // The 27 is the length of the text being replaced: 13 characters for each address with its
    // semicolon and one blank between them. Two primaries become one, so the boot file's secondary
    // line later shows a single address.
    zones.replace(zones.find("198.51.100.1; 198.51.100.2;"), 27,
                  "127.0.0.1 port " + std::to_string(refusing.port()) + ";");
    dir.write("etc/named.conf.zones", zones);
    // Recorded anew because this rewritten file is now what the import must leave alone.
    zonesText = zones;
    // Gives named a folder for its pid file, session key and managed keys, so that its own files
    // do not land among the user's.
    const std::string run = (dir / "run").string();
    fs::create_directories(run);
    const fs::path conf = dir / "etc/named.conf";
    // The empty controls block keeps named from opening a control channel, so the reload below is
    // done by signal. The include path starts with "../etc" because named changes into the
    // directory given in options before it reads the include, and etc lies beside data.
    dir.write("etc/named.conf", "options {\n\tdirectory \"" + data + "\";\n\tlisten-on port " + std::to_string(port) +
                                    " { 127.0.0.1; };\n\tlisten-on-v6 { none; };\n\trecursion no;\n\tnotify no;\n"
                                    "\tdnssec-validation no;\n\tpid-file \"" +
                                    run + "/named.pid\";\n\tsession-keyfile \"" + run +
                                    "/session.key\";\n\tmanaged-keys-directory \"" + run +
                                    "\";\n};\ncontrols { };\n"
                                    "include \"../etc/named.conf.zones\";\n");
    confText = dir.read("etc/named.conf");

    // Ends the server from a destructor, so that it also goes away when an ASSERT leaves the test
    // early. It is created before named is started, and the path of the configuration tells the
    // two servers of this test apart.
    struct Stop {
        fs::path conf;
        ~Stop() { vardolin::testing::killNamedWith(conf); }
    } stopNamed{conf};
    // Can be dereferenced because missingBindProgram was checked at the top of the test.
    auto named = vardolin::testing::bindProgram("named");
    // The -g option keeps named in the foreground and -4 limits it to IPv4. A started process need
    // not be answering yet; the waiting is left to the queries.
    ASSERT_TRUE(platform::runProcess(*named, {"-g", "-4", "-c", conf.string()}, false).started);
    // Asks again every 100 ms, up to 100 times, until some address comes back. That is about ten
    // seconds plus the time of the queries. If none arrives the result is empty, and the caller's
    // comparison fails.
    auto answer = [](int at, const std::string& name) {
        std::vector<std::string> got;
        for (int i = 0; i < 100 && got.empty(); ++i) {
            got = vardolin::testing::digA(at, name);
            if (got.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return got;
    };
    // Waits for the start-up and shows that the server works before the import, so a later failure
    // can be put down to the steps in between.
    ASSERT_EQ(answer(port, "mail.example.test"), Lines{"192.0.2.25"});

    // What the boot file cannot hold is asked about; the take-over goes on.
    p.folder(etc).button(Button::Yes);
    ASSERT_TRUE(ctlimportClick(ws, f));
    // Guards the access to transcript[1], the question that follows the folder dialog.
    ASSERT_GE(p.transcript.size(), 2u);
    EXPECT_NE(p.transcript[1].find("- options: listen-on\n"), std::string::npos) << p.transcript[1];
    EXPECT_NE(p.transcript[1].find("- zone partner.test: primary 127.0.0.1 port "), std::string::npos);
    // Index 3 comes after the directory line and the two primaries. The port is gone from the
    // line, as the note checked above announces.
    EXPECT_EQ(directives("etc/vardolin/named.boot")[3],
              "secondary     partner.test     127.0.0.1     partner.test.sec");

    SelectPrimaryZone(ws, 0);
    ASSERT_TRUE(LoadZone(ws, ws.maindata.primfilename, ws.maindata.primdnsname));
    ws.createprimary.hostaddrs.push_back("new.example.test.     IN     A     192.0.2.99");
    ASSERT_TRUE(WriteZoneFile(ws));

    // The test insists on exactly one match, so the signal goes to the server it started. SIGHUP
    // makes named reload its configuration and zones.
    const auto pids = vardolin::testing::processesWithArgument(conf.string());
    ASSERT_EQ(pids.size(), 1u);
    ::kill(pids.front(), SIGHUP);
    // Until the reload is done the new name has no address and the loop keeps asking. The older
    // host is then queried to show that the rest of the zone survived.
    EXPECT_EQ(answer(port, "new.example.test"), Lines{"192.0.2.99"});
    EXPECT_EQ(answer(port, "mail.example.test"), Lines{"192.0.2.25"});
    expectUserFilesUnchanged();

    // Vardolin's own configuration of the server, in the form that serves
    // its zones only, on another port: the edited zone from where it lies.
    int port2 = vardolin::testing::freeLoopbackPort();
    while (port2 == port) port2 = vardolin::testing::freeLoopbackPort();
    // The first server is still running, so the second gets a port and a work folder of its own.
    NamedConfOptions form;
    form.test = true;
    form.listenAddress = "127.0.0.1";
    form.listenPort = port2;
    form.workFolder = dir / "run2";
    fs::create_directories(form.workFolder);
    const std::string server = ws.maindata.tobelname;
    // ComposeNamedConf returns the text, and the test writes it into the work folder. The
    // named.conf that the import put beside the boot file is not used here.
    const std::string text =
        ComposeNamedConf(ws, server, fs::path(ours()) / "named.boot", LoadBind9Settings(ws, server), form);
    const fs::path conf2 = form.workFolder / "named.conf";
    ASSERT_TRUE(platform::writeFileAtomic(conf2, text));
    Stop stopOurs{conf2};
    ASSERT_TRUE(platform::runProcess(*named, {"-g", "-4", "-c", conf2.string()}, false).started);
    EXPECT_EQ(answer(port2, "new.example.test"), Lines{"192.0.2.99"}) << text;
    EXPECT_EQ(answer(port2, "mail.example.test"), Lines{"192.0.2.25"});
    expectUserFilesUnchanged();
}

// A configuration without a directory option: its relative names are read
// against its own folder, which becomes the data directory.
TEST_F(ConfTakeOver, WithoutADirectoryTheConfigurationsFolderIsTheDataDirectory) {
    if (!haveCheckconf()) GTEST_SKIP() << "named-checkconf is not installed (Debian package bind9-utils)";
    // Without a directory option the relative file name is looked up in etc, so the zone file has
    // to be there.
    fs::copy_file(dir / "data/other.test.db", dir / "etc/other.test.db");
    dir.write("etc/named.conf", "include \"local.zones\";\n");
    dir.write("etc/local.zones", "zone \"other.test\" { type master; file \"other.test.db\"; };\n");
    confText = dir.read("etc/named.conf");
    f.firstzone = "other.test";
    // The assumed data directory is itself a point put to the user, so Yes is needed to go on.
    p.folder(etc).button(Button::Yes);
    ASSERT_TRUE(ctlimportClick(ws, f));
    ASSERT_GE(p.transcript.size(), 2u);
    EXPECT_NE(p.transcript[1].find("- no directory option: the data directory is taken to be " + etc + "\n"),
              std::string::npos)
        << p.transcript[1];
    EXPECT_EQ(directives("etc/vardolin/named.boot")[0], "directory     " + etc + " ");
    EXPECT_EQ(ws.maindata.datapath, etc);
    EXPECT_EQ(ws.main.primlines, Lines{"other.test     other.test.db"});
    EXPECT_EQ(dir.read("etc/named.conf"), confText);
}

// Imported into another folder: the zone files are copied, one named by a
// path outside the data directory too, and the copy's boot file names them
// in its own zones folder.
TEST_F(ConfTakeOver, ImportCopiesTheZones) {
    if (!haveCheckconf()) GTEST_SKIP() << "named-checkconf is not installed (Debian package bind9-utils)";
    const std::string outside = (dir / "elsewhere/other.test.db").string();
    fs::create_directories(dir / "elsewhere");
    // Moved, not copied, so that the full path in the configuration is the one way to reach the
    // file.
    fs::rename(dir / "data/other.test.db", outside);
    std::string zones = zonesText;
    // The 15 covers the 13 characters of the file name and its two quotation marks.
    zones.replace(zones.find("\"other.test.db\""), 15, "\"" + outside + "\"");
    dir.write("etc/named.conf.zones", zones);
    zonesText = zones;
    const std::string dst = (dir / "copy").string();
    fs::create_directories(dst);

    // Answers are used in order: first the server to import, then the place for the copy. The
    // destination is empty, so there is no question about overwriting.
    p.folder(etc).folder(dst);
    ASSERT_TRUE(copyimportClick(ws, f));
    EXPECT_EQ(p.transcript, (Lines{kSourceTitle, kPlaceTitle, kSuccess, placedNote(dst), keptNote(dst)}));

    const Lines boot = directives("copy/named.boot");
    // Makes sure that begin() + 3 in the next check stays within the list.
    ASSERT_GE(boot.size(), 3u);
    // The zone named by a full path appears under its bare file name, because its copy now lies in
    // the same zones folder as the others.
    EXPECT_EQ(Lines(boot.begin(), boot.begin() + 3),
              (Lines{"directory     " + dst + "/vardolin/zones ", "primary     example.test     example.test.db",
                     "primary     other.test     other.test.db"}));
    EXPECT_TRUE(fs::is_regular_file(dir / "copy/vardolin/zones/other.test.db"));
    EXPECT_TRUE(fs::is_regular_file(dir / "copy/vardolin/zones/example.test.db"));
    EXPECT_EQ(storedServers().back(), "ns1@example.test.|" + dst + "/named.boot");
    expectUserFilesUnchanged();
    // The original outside the data directory has been read for the copy but must stay as it was.
    EXPECT_EQ(platform::readFile(outside), platform::readFile(kFixtures / "data/other.test.db"));
}

// Zones inside views: refused, nothing written.
TEST_F(ConfTakeOver, ZonesInViewsAreRefused) {
    if (!haveCheckconf()) GTEST_SKIP() << "named-checkconf is not installed (Debian package bind9-utils)";
    // A single view with a zone inside is enough for the refusal; how many zones there are outside
    // views plays no part here.
    dir.write("etc/named.conf", "options { directory \"" + data +
                                    "\"; };\nview \"inside\" { match-clients { 10.0.0.0/8; }; zone \"example.test\" "
                                    "{ type master; file \"example.test.db\"; }; };\n");
    confText = dir.read("etc/named.conf");
    p.folder(etc);
    EXPECT_FALSE(ctlimportClick(ws, f));
    // The refusal comes right after the folder dialog. No question is put, as there is nothing the
    // user could agree to.
    EXPECT_EQ(
        p.transcript,
        (Lines{kSourceTitle, "message|Attention!|The BIND 9 configuration " + etc +
                                 "/named.conf keeps its zones inside views (view \"inside\"). A boot file has "
                                 "no views, so Vardolin cannot take this server over. Nothing has been written."}));
    expectNothingWritten();
    // A refused import must also clear the busy mark, not just a successful one.
    EXPECT_FALSE(ws.busy);
}

// What a boot file cannot express comes in one message before anything is
// written: No stops there, Yes goes on without it. The configuration may also
// stand under the name named.boot.
TEST_F(ConfTakeOver, WhatTheBootFileCannotExpressIsAskedFirst) {
    if (!haveCheckconf()) GTEST_SKIP() << "named-checkconf is not installed (Debian package bind9-utils)";
    // Brings together three kinds of loss: an option, a setting of a zone that is otherwise kept,
    // and a whole zone that is left out.
    const std::string conf = "acl \"inner\" { 10.0.0.0/8; };\noptions { directory \"" + data +
                             "\"; dnssec-validation auto; };\n"
                             "zone \"example.test\" { type master; file \"example.test.db\"; allow-update { "
                             "\"inner\"; }; };\n"
                             "zone \"fwd.test\" { type forward; forwarders { 192.0.2.1; }; };\n";
    // With named.conf gone, the import finds named.boot and has to recognise the BIND 9 syntax by
    // its content.
    fs::remove(dir / "etc/named.conf");
    dir.write("etc/named.boot", conf);
    const std::string question =
        "box|Attention!|Vardolin's boot file cannot express these parts of " + etc +
        "/named.boot; the server Vardolin manages will not have them:\n\n- options: dnssec-validation\n- zone "
        "example.test: allow-update (dynamic updates) (uses the ACL \"inner\")\n- zone fwd.test: type forward (left "
        "out)\n\n" +
        etc + "/named.boot itself is never changed. Go on without them?|Yes,No";

    p.folder(etc).button(Button::No);
    EXPECT_FALSE(ctlimportClick(ws, f));
    EXPECT_EQ(p.transcript, (Lines{kSourceTitle, question, kCancelled}));
    // Checked piece by piece because expectNothingWritten would read etc/named.conf, which this
    // test has removed.
    EXPECT_FALSE(fs::exists(dir / "etc/vardolin"));
    EXPECT_FALSE(fs::exists(ws.settingsFile));
    EXPECT_EQ(dir.read("etc/named.boot"), conf);

    // The transcript keeps growing over several clicks, so it is emptied before the second run is
    // compared as a whole.
    p.transcript.clear();
    p.folder(etc).button(Button::Yes);
    ASSERT_TRUE(ctlimportClick(ws, f));
    // Without a hint zone the boot file gets the usual cache line.
    EXPECT_EQ(p.transcript,
              (Lines{kSourceTitle, question,
                     "message|Attention!|A cache entry could not be found in your boot file. This will be updated "
                     "for you.",
                     kSuccess, placedNote(ours(), "named.boot"), keptNote(ours())}));
    EXPECT_EQ(directives("etc/vardolin/named.boot")[1], "primary     example.test     example.test.db");
    EXPECT_EQ(dir.read("etc/named.boot"), conf);
}

// A long list is cut short so that the question fits on the screen.
TEST_F(ConfTakeOver, LongListsAreCutShort) {
    if (!haveCheckconf()) GTEST_SKIP() << "named-checkconf is not installed (Debian package bind9-utils)";
    std::string conf = "options { directory \"" + data + "\"; };\n";
    // Each forward zone is left out with one note, which gives 30 notes. The question lists the
    // first 24, f0 to f23, and sums up the others as "and 6 more".
    for (int i = 0; i < 30; ++i)
        conf += "zone \"f" + std::to_string(i) + ".test\" { type forward; forwarders { 192.0.2.1; }; };\n";
    dir.write("etc/named.conf", conf);
    p.folder(etc).button(Button::No);
    EXPECT_FALSE(ctlimportClick(ws, f));
    // The folder dialog, the shortened question and the message that the import was cancelled.
    ASSERT_EQ(p.transcript.size(), 3u);
    const std::string& box = p.transcript[1];
    EXPECT_NE(box.find("- zone f23.test: type forward (left out)\n- and 6 more\n\n"), std::string::npos) << box;
    EXPECT_EQ(box.find("f24.test"), std::string::npos) << box;
}

// A configuration named-checkconf refuses, or no named-checkconf at all:
// the user is told why and nothing is written.
TEST_F(ConfTakeOver, UnreadableConfigurationWritesNothing) {
    if (!haveCheckconf()) GTEST_SKIP() << "named-checkconf is not installed (Debian package bind9-utils)";
    // A primary zone without a file is an error to named-checkconf itself, so the import stops
    // before there are any notes to ask about.
    dir.write("etc/named.conf", "options { directory \"" + data + "\"; };\nzone \"a.test\" { type master; };\n");
    confText = dir.read("etc/named.conf");
    p.folder(etc);
    EXPECT_FALSE(ctlimportClick(ws, f));
    ASSERT_EQ(p.transcript.size(), 2u);
    // Just the beginning is compared, because what follows includes named-checkconf's own output.
    const std::string said = "message|Attention!|The BIND 9 configuration " + etc +
                             "/named.conf could not be read: named-checkconf found errors in ";
    EXPECT_EQ(p.transcript[1].substr(0, said.size()), said);
    EXPECT_NE(p.transcript[1].find("missing 'file' entry"), std::string::npos) << p.transcript[1];
    expectNothingWritten();

    p.transcript.clear();
    ::setenv("VARDOLIN_NAMED_CHECKCONF", "", 1);
    // The environment variable is set for this one click and removed straight after it, so that
    // other tests in the same process are not affected.
    p.folder(etc);
    EXPECT_FALSE(ctlimportClick(ws, f));
    ::unsetenv("VARDOLIN_NAMED_CHECKCONF");
    EXPECT_EQ(p.transcript,
              (Lines{kSourceTitle, "message|Attention!|The BIND 9 configuration " + etc +
                                       "/named.conf could not be read: named-checkconf (from BIND 9's utilities) is "
                                       "not installed; it is needed to read a named.conf. Failed to import."}));
    expectNothingWritten();
}

// The folder Vardolin would write its named.conf into holds the user's own:
// an import into the configuration's folder is refused before anything is
// written there.
TEST_F(ConfTakeOver, NeverWritesBesideTheUsersNamedConf) {
    if (!haveCheckconf()) GTEST_SKIP() << "named-checkconf is not installed (Debian package bind9-utils)";
    // Builds the expected refusal for a given folder, as both halves of the test end with the same
    // message.
    auto inTheWay = [](const std::string& folder) {
        return "message|Attention!|The folder " + folder +
               " holds a named.conf of its own. Vardolin writes the server's BIND 9 configuration as named.conf "
               "beside its boot file and never replaces yours; choose another folder. Nothing has been written.";
    };
    // Source and destination are the same folder. It holds no named.boot, so the refusal comes
    // without a question about overwriting.
    p.folder(etc).folder(etc);
    EXPECT_FALSE(copyimportClick(ws, f));
    EXPECT_EQ(p.transcript, (Lines{kSourceTitle, kPlaceTitle, inTheWay(etc)}));
    EXPECT_FALSE(fs::exists(dir / "etc/named.boot"));
    EXPECT_FALSE(fs::exists(dir / "etc/vardolin"));
    expectUserFilesUnchanged();

    // Nor into a folder where a boot file stands beside a named.conf that is
    // not one Vardolin wrote.
    const std::string both = (dir / "both").string();
    const std::string theirs = "options { directory \"/var/named\"; };\n";
    dir.write("both/named.boot", "directory /var/named\r\n");
    dir.write("both/named.conf", theirs);
    p.transcript.clear();
    // Sets the form back to the state SetUp gave it before the second click.
    f.visible = true;
    // Yes allows the boot file to be overwritten, but it does not extend to the named.conf beside
    // it, so the import is still refused.
    p.folder(etc).folder(both).button(Button::Yes);
    EXPECT_FALSE(copyimportClick(ws, f));
    EXPECT_EQ(p.transcript, (Lines{kSourceTitle, kPlaceTitle,
                                   "ask|Information|A named.boot already exists in that location. Would you like to "
                                   "overwrite this server/file?|Yes,No",
                                   inTheWay(both)}));
    // Even the boot file the user agreed to replace must be intact, which shows that the refusal
    // came before the first write.
    EXPECT_EQ(dir.read("both/named.conf"), theirs);
    EXPECT_EQ(dir.read("both/named.boot"), "directory /var/named\r\n");
}
