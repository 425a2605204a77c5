#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "admin/import.h"
#include "core/settings.h"
#include "core/tld.h"
#include "platform/files.h"
#include "server/notifications.h"
#include "tests/support/checkzone.h"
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

const std::string kSourceTitle =
    "browse|Please locate the Windows directory of the server you wish to import or take control of.";
const std::string kPlaceTitle = "browse|Please locate the Windows directory where you want to place this server.";
const std::string kNetworked = "ask|Information|Is the server you wish to import on a networked computer?|Yes,No";
const std::string kSuccess = "message|Attention!|Your server has been successfully imported.";
const std::string kIpBox = "input|Primary Server IP|Please enter the IP of the primary server.|IP";
const std::string kBadIp = "message|Attention!|You entered an invalid server IP. Re-Enter.";
const std::string kNoDirectory =
    "message|Exiting...|A data directory entry could not be found in your named.boot file.";
const std::string kBootErrors = "message|Attention!|Due to boot file errors, server has not been imported.";

// The fixed clock of the tests gives the folder of the originals its name.
const std::string kStamp = "vardolin-originals-20240305-140709";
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

// The message naming the folder of the originals made beside the boot file
// in `dir`.
std::string keptNote(const std::string& dir, char sep = '\\') {
    return "message|Attention!|A copy of the server's boot file and zone files as they were before this import is "
           "kept in " +
           dir + sep + kStamp + ".";
}

// The zone "zone.tld" with an absolute SOA owner and relative names of every
// kind; "other.tld" with the owner "@".
const Lines kZoneTld = {
    "zone.tld. IN SOA ns1.zone.tld. hostmaster.zone.tld. (",
    "7",
    "1080",
    "3600",
    "604800",
    "86400 )",
    "zone.tld.     IN     NS     ns1",
    "zone.tld.     IN     NS     ns2.other.com",
    "zone.tld.     IN     MX     10     mail ",
    "host1     IN     A     10.0.0.2",
    "ns1     IN     A     10.0.0.3 ",
    "mail.zone.tld.     IN     A     10.0.0.4",
    "www     IN     CNAME     host1 ",
    "ftp     IN     CNAME     @",
};
const Lines kOtherTld = {
    "@ IN SOA ns1.other.tld. hostmaster.other.tld. (",
    "7",
    "1080",
    "3600",
    "604800",
    "86400 )",
    "@     IN     NS     ns1",
    "ns1     IN     A     10.0.1.1",
};

// Drive C: is this computer's own, F: is the networked computer's drive C:
// mapped here, D: holds the destination of an import. The source server
// "alpha" lives in F:\WINNT with its zones in its own C:\WINNT\vardolin\zones.
class Import : public ::testing::Test {
protected:
    TempDir dir;
    ScriptedPrompter p;
    Workspace ws{p};
    TnewservfrmFields f;
    Lines calls;
    std::vector<Subscription> follow;

    void SetUp() override {
        for (const char* d : {"c/PROG", "d/WINNT", "f/WINNT/vardolin/zones"}) fs::create_directories(dir / d);
        ws.drives.set('C', (dir / "c").string());
        ws.drives.set('D', (dir / "d").string());
        ws.drives.set('F', (dir / "f").string());
        ws.settingsFile = dir / "settings.ini";
        ws.main.exepath = "C:\\PROG\\";
        ws.cwd = ws.main.exepath;
        ws.main.version = "1.50";
        ws.main.autoback = false;
        ws.main.richedit1 = ".  IN  NS  A.ROOT-SERVERS.NET.\r\n";
        ws.maindata.defaultos = "Windows NT 4.X";
        ws.today = fixedClock;
        RebuildTopList(ws.tldform);
        auto& notes = ws.notifications<ServerNotifications>();
        follow.push_back(notes.primaryZonesChanged.subscribe([&] { calls.push_back("primary tree"); }));
        follow.push_back(notes.secondaryZonesChanged.subscribe([&] { calls.push_back("secondary tree"); }));

        // One server is managed already.
        ws.maindata.StringGrid1 = {{"beta@beta.zone.tld.", "C:\\BETA\\named.boot"}};
        ws.main.serverItems = {"beta"};

        f.visible = true;
        f.name = "alpha";
        f.firstzone = "zone.tld";

        sourceBoot({"directory C:\\\\WINNT\\\\vardolin\\\\zones ", "cache . cache.dns", "primary zone.tld zone.dns",
                    "primary other.tld other.dns", "primary 1.0.10.IN-ADDR.ARPA 10.0.1.rev",
                    "secondary sec.tld 10.9.9.9 sec.dns"});
        dir.write("f/WINNT/vardolin/zones/zone.dns", crlf(kZoneTld));
        dir.write("f/WINNT/vardolin/zones/other.dns", crlf(kOtherTld));
        dir.write("f/WINNT/vardolin/zones/cache.dns", "root hints\r\n");
    }

    void sourceBoot(const Lines& lines) { dir.write("f/WINNT/named.boot", crlf(lines)); }

    // The answers for the source F:\WINNT, confirmed as networked with the
    // server's real drive C.
    void networkedSource() { p.folder("F:\\WINNT").button(Button::Yes).driveLetter("C"); }

    Lines bootLines(const std::string& rel) const { return platform::splitLines(dir.read(rel)); }
    static Lines starting(const Lines& lines, const std::string& prefix) {
        Lines out;
        for (const auto& l : lines)
            if (l.starts_with(prefix)) out.push_back(l);
        return out;
    }
    Lines storedServers() {
        // What a fresh start would read back from the store.
        ScriptedPrompter p2;
        Workspace fresh{p2};
        fresh.settingsFile = ws.settingsFile;
        LoadSettings(fresh);
        Lines out;
        for (const auto& row : fresh.maindata.StringGrid1) out.push_back(row.key + "|" + row.path);
        return out;
    }
    std::vector<std::string> processStages() const {
        Lines out;
        for (const auto& e : p.events)
            if (e.starts_with("mapprocess|")) out.push_back(e.substr(11));
        return out;
    }
};

}  // namespace

// Take control of 'alpha' in 'zone.tld' whose Windows directory is F:\WINNT,
// networked with the real drive C: recorded as it is, reached through F:.
TEST_F(Import, TakeControlOfAMappedServer) {
    networkedSource();
    EXPECT_TRUE(ctlimportClick(ws, f));

    EXPECT_EQ(p.transcript, (Lines{kSourceTitle, kNetworked, "mapping|F", kSuccess, keptNote("F:\\WINNT")}));
    EXPECT_TRUE(p.allAnswersUsed());
    EXPECT_EQ(storedServers(),
              (Lines{"beta@beta.zone.tld.|C:\\BETA\\named.boot", "alpha@zone.tld.|F:\\WINNT\\named.boot"}));
    EXPECT_EQ(MappingLetterFor(ws, "alpha"), "F");
    EXPECT_EQ(f.drivetransfer, "C");

    // Selected and loaded through the mapping; the boot file keeps the
    // server's own drive letter.
    EXPECT_EQ(ws.main.servercomboboxText, "alpha");
    EXPECT_EQ(ws.maindata.tobelname, "alpha@zone.tld.");
    EXPECT_EQ(ws.maindata.firstzone, "zone.tld.");
    EXPECT_EQ(ws.maindata.datapath, "F:\\WINNT\\vardolin\\zones");
    EXPECT_EQ(ws.main.primlines, (Lines{"other.tld     other.dns", "zone.tld     zone.dns"}));
    EXPECT_EQ(starting(bootLines("f/WINNT/named.boot"), "directory"),
              (Lines{"directory     C:\\\\WINNT\\\\vardolin\\\\zones "}));
    EXPECT_EQ(calls, (Lines{"primary tree", "secondary tree"}));

    // The zone files were qualified where they are.
    EXPECT_EQ(starting(bootLines("f/WINNT/vardolin/zones/zone.dns"), "host1"),
              (Lines{"host1.zone.tld.     IN     A     10.0.0.2"}));

    // The wizard is closed, the processing window gone, the cursor back.
    EXPECT_FALSE(f.visible);
    EXPECT_EQ(f.name, "");
    EXPECT_EQ(processStages(), (Lines{"Importing Server...|Initializing Phase One|Server Init|10",
                                      "Importing Server...|Initializing Phase One|Server Init|15",
                                      "Importing Server...|Drive Mapping|Dialog display.|25",
                                      "Importing Server...|Drive Mapping|Dialog display.|30",
                                      "Importing Server...|Processing named.boot file.|named.boot|60",
                                      "Importing Server...|Loading Data Files|All Zones|65",
                                      "Importing Server...|Loading Data Files|All Zones|70",
                                      "Importing Server...|Loading Data Files|All Zones|75",
                                      "Importing Server...|Loading Data Files|All Zones|90",
                                      "Importing Server...|Loading Data Files|All Zones|92",
                                      "Importing Server...|Loading Data Files|All Zones|95",
                                      "Importing Server...|Import Complete|Global Server|100"}));
    EXPECT_EQ(p.events.back(), "idle");
    EXPECT_EQ(*std::prev(p.events.end(), 2), "mapprocess-hide");
    EXPECT_FALSE(ws.busy);
}

// The mapping dialog is shown again until it holds a single letter.
TEST_F(Import, MappingDialogWantsASingleLetter) {
    p.folder("F:\\WINNT").button(Button::Yes);
    for (const char* bad : {"", "CD", "1", "Drive Letter"}) p.driveLetter(std::string(bad));
    p.driveLetter(std::nullopt).driveLetter("c");
    EXPECT_TRUE(ctlimportClick(ws, f));
    const std::string again = "message|Error!|You must enter a SINGLE LETTER - Reenter.";
    Lines expected{kSourceTitle, kNetworked};
    for (int i = 0; i < 5; ++i) {
        expected.push_back("mapping|F");
        expected.push_back(again);
    }
    expected.push_back("mapping|F");
    expected.push_back(kSuccess);
    expected.push_back(keptNote("F:\\WINNT"));
    EXPECT_EQ(p.transcript, expected);
}

// Import with `secondary` checked: no zone file is copied, every forward
// primary becomes a secondary of the one master, the copy is not mapped.
TEST_F(Import, SecondaryImportOfTwoPrimaries) {
    f.secondary = true;
    networkedSource();
    p.folder("D:\\WINNT");
    p.input("IP").input("").input("10.0.0").input(std::nullopt).input("10.0.0.1");
    EXPECT_TRUE(copyimportClick(ws, f));

    EXPECT_EQ(p.transcript, (Lines{kSourceTitle, kNetworked, "mapping|F", kPlaceTitle, kIpBox, kBadIp, kIpBox, kBadIp,
                                   kIpBox, kBadIp, kIpBox, kBadIp, kIpBox, kSuccess, keptNote("D:\\WINNT")}));

    const Lines boot = bootLines("d/WINNT/named.boot");
    EXPECT_EQ(starting(boot, "directory"), (Lines{"directory     D:\\\\WINNT\\\\vardolin\\\\zones "}));
    EXPECT_EQ(starting(boot, "secondary"), (Lines{"secondary     other.tld     10.0.0.1     other.dns",
                                                  "secondary     zone.tld     10.0.0.1     zone.dns"}));
    EXPECT_EQ(starting(boot, "primary"), (Lines{"primary 1.0.10.IN-ADDR.ARPA 10.0.1.rev"}));
    EXPECT_FALSE(fs::exists(dir / "d/WINNT/vardolin/zones/zone.dns"));
    EXPECT_FALSE(fs::exists(dir / "d/WINNT/vardolin/zones/other.dns"));

    EXPECT_EQ(storedServers().back(), "alpha@zone.tld.|D:\\WINNT\\named.boot");
    EXPECT_EQ(MappingLetterFor(ws, "alpha"), "");
    EXPECT_EQ(ws.maindata.datapath, "D:\\WINNT\\vardolin\\zones");
    EXPECT_TRUE(ws.main.primlines.empty());
    // The source is untouched.
    EXPECT_EQ(dir.read("f/WINNT/vardolin/zones/zone.dns"), crlf(kZoneTld));
}

// A full import copies the data files, points the copy's directory line at
// its own zones folder, drops the source's mapping line and qualifies the
// copied zones; the source stays as it was.
TEST_F(Import, FullImportCopiesAndQualifiesTheCopy) {
    const std::string sourceText =
        crlf({"; server alpha", "directory C:\\\\WINNT\\\\vardolin\\\\zones ", ";MAPPING: F", "cache . cache.dns",
              "primary zone.tld zone.dns", "primary other.tld other.dns"});
    dir.write("f/WINNT/named.boot", sourceText);
    fs::create_directories(dir / "f/WINNT/vardolin/zones/sub");
    networkedSource();
    p.folder("D:\\WINNT");
    EXPECT_TRUE(copyimportClick(ws, f));
    EXPECT_EQ(p.transcript,
              (Lines{kSourceTitle, kNetworked, "mapping|F", kPlaceTitle, kSuccess, keptNote("D:\\WINNT")}));

    for (const char* name : {"zone.dns", "other.dns", "cache.dns"})
        EXPECT_TRUE(fs::is_regular_file(dir / "d/WINNT/vardolin/zones" / name)) << name;
    EXPECT_FALSE(fs::exists(dir / "d/WINNT/vardolin/zones/sub")) << "files only";

    const Lines copy = platform::splitLines(dir.read("d/WINNT/vardolin/zones/zone.dns"));
    EXPECT_EQ(starting(copy, "host1"), (Lines{"host1.zone.tld.     IN     A     10.0.0.2"}));
    EXPECT_EQ(dir.read("d/WINNT/vardolin/zones/other.dns"), crlf(kOtherTld)) << "owner @: left as it is";
    EXPECT_EQ(dir.read("f/WINNT/named.boot"), sourceText);
    EXPECT_EQ(dir.read("f/WINNT/vardolin/zones/zone.dns"), crlf(kZoneTld));

    const Lines boot = bootLines("d/WINNT/named.boot");
    EXPECT_EQ(starting(boot, "directory"), (Lines{"directory     D:\\\\WINNT\\\\vardolin\\\\zones "}));
    EXPECT_TRUE(
        std::none_of(boot.begin(), boot.end(), [](const std::string& l) { return l.find("MAPPING") != l.npos; }));
    EXPECT_EQ(ws.maindata.datapath, "D:\\WINNT\\vardolin\\zones");
    EXPECT_EQ(storedServers().back(), "alpha@zone.tld.|D:\\WINNT\\named.boot");
    EXPECT_EQ(MappingLetterFor(ws, "alpha"), "") << "the copy is this computer's own";

    // The source's files as they were, beside the copy's boot file.
    const fs::path kept = dir / "d/WINNT" / kStamp;
    EXPECT_EQ(platform::readFile(kept / "named.boot"), sourceText);
    EXPECT_EQ(platform::readFile(kept / "zone.dns"), crlf(kZoneTld));
    EXPECT_EQ(platform::readFile(kept / "cache.dns"), "root hints\r\n");
}

// Every relative name of a zone with an absolute SOA owner is made absolute;
// the rest of each line stays, alias lines are rebuilt.
TEST_F(Import, QualifiedZoneLines) {
    networkedSource();
    ASSERT_TRUE(ctlimportClick(ws, f));
    const Lines z = bootLines("f/WINNT/vardolin/zones/zone.dns");
    auto records = [&](const std::string& kind) {
        Lines out;
        for (const auto& l : z)
            if (l.find(" IN     " + kind + " ") != std::string::npos && l[0] != ';') out.push_back(l);
        return out;
    };
    EXPECT_EQ(records("NS"),
              (Lines{"zone.tld.     IN     NS     ns1.zone.tld.", "zone.tld.     IN     NS     ns2.other.com."}));
    EXPECT_EQ(records("MX"), (Lines{"zone.tld.     IN     MX     10     mail.zone.tld. "}));
    EXPECT_EQ(records("A"),
              (Lines{"host1.zone.tld.     IN     A     10.0.0.2", "ns1.zone.tld.     IN     A     10.0.0.3 ",
                     "mail.zone.tld.     IN     A     10.0.0.4"}));
    EXPECT_EQ(records("CNAME"),
              (Lines{"www.zone.tld.     IN     CNAME     host1.zone.tld.", "ftp.zone.tld.     IN     CNAME     @"}));
    // The SOA's primary server comes from the first name server.
    EXPECT_EQ(z[7], "zone.tld. IN     SOA     ns1.zone.tld. hostmaster.zone.tld. (");

    // A name server reads the qualified zone as it read the original (which it
    // refuses while the name under another top-level domain is relative, so
    // that line is left out of both).
    Lines original = kZoneTld;
    std::erase(original, "zone.tld.     IN     NS     ns2.other.com");
    auto canonical = [](const std::string& file) {
        auto r = vardolin::testing::checkZone("zone.tld", file, {"-D", "-o", "-"});
        EXPECT_TRUE(r.ok()) << r.output;
        Lines out;
        for (const auto& l : platform::splitLines(r.output))
            if (l.find(" IN ") != std::string::npos) out.push_back(l);  // the records, not the notes
        std::erase_if(out, [](const std::string& l) { return l.find("ns2.other.com.") != std::string::npos; });
        return out;
    };
    const Lines before = canonical(dir.write("original.dns", crlf(original)).string());
    EXPECT_EQ(before.size(), 8u);
    EXPECT_EQ(canonical((dir / "f/WINNT/vardolin/zones/zone.dns").string()), before);
}

TEST(ImportNames, QualificationRule) {
    TtldformFields tld;
    RebuildTopList(tld);
    struct Case {
        const char* name;
        const char* zone;
        const char* expected;
    } cases[] = {
        {"host1", "zone.tld", "host1.zone.tld."},
        {"host1", "zone.tld.", "host1.zone.tld."},
        {"host1.sub", "zone.tld", "host1.sub.zone.tld."},
        {"www.other.com", "zone.tld", "www.other.com."},
        {"WWW.OTHER.COM", "zone.tld", "WWW.OTHER.COM."},
        {"host1.zone.tld.", "zone.tld", "host1.zone.tld."},
        {"@", "zone.tld", "@"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QualifyImportedName(c.name, c.zone, tld.toplist), c.expected) << c.name << " in " << c.zone;
}

// A zone without a complete SOA ends the pass with its message; the zones
// after it stay as they were, the import goes on.
TEST_F(Import, ZoneWithoutCompleteSoaEndsTheQualifying) {
    sourceBoot({"directory C:\\\\WINNT\\\\vardolin\\\\zones ", "cache . cache.dns", "primary broken.tld broken.dns",
                "primary zone.tld zone.dns"});
    dir.write("f/WINNT/vardolin/zones/broken.dns", crlf({"host1     IN     A     10.0.0.9"}));
    networkedSource();
    p.button(Button::OK);
    EXPECT_TRUE(ctlimportClick(ws, f));
    EXPECT_EQ(p.transcript, (Lines{kSourceTitle, kNetworked, "mapping|F",
                                   "ask|Information|A serious error was found in zone file: broken.dns. This file "
                                   "must be manually repaired.|OK",
                                   kSuccess, keptNote("F:\\WINNT")}));
    EXPECT_EQ(dir.read("f/WINNT/vardolin/zones/zone.dns"), crlf(kZoneTld));
    EXPECT_EQ(storedServers().back(), "alpha@zone.tld.|F:\\WINNT\\named.boot");
}

// A server on this computer's native paths: no drive-letter question, the
// boot file path and the copy's directory line keep "/" as the separator.
TEST_F(Import, NativePathsTakeControlAndImport) {
    const std::string src = (dir / "srv/alpha").string();
    fs::create_directories(dir / "srv/alpha/zones");
    fs::create_directories(dir / "srv/copy");
    dir.write("srv/alpha/named.boot",
              crlf({"directory " + src + "/zones ", "cache . cache.dns", "primary zone.tld zone.dns"}));
    dir.write("srv/alpha/zones/zone.dns", crlf(kZoneTld));
    dir.write("srv/alpha/zones/cache.dns", "root\r\n");

    // A stale mapping value of an earlier server of this name must not
    // send the data directory elsewhere.
    ASSERT_TRUE(SetMappingLetter(ws, "alpha", "F"));
    p.folder(src);
    EXPECT_TRUE(ctlimportClick(ws, f));
    EXPECT_EQ(p.transcript, (Lines{kSourceTitle, kSuccess, keptNote(src, '/')}));
    EXPECT_EQ(storedServers().back(), "alpha@zone.tld.|" + src + "/named.boot");
    EXPECT_EQ(ws.maindata.datapath, src + "/zones");
    EXPECT_EQ(MappingLetterFor(ws, "alpha"), "");

    // The same server imported as "gamma" into another folder.
    p.transcript.clear();
    f.visible = true;
    f.name = "gamma";
    f.firstzone = "zone.tld.";
    const std::string dst = (dir / "srv/copy").string();
    p.folder(src).folder(dst);
    EXPECT_TRUE(copyimportClick(ws, f));
    EXPECT_EQ(p.transcript, (Lines{kSourceTitle,
                                   "browse|Please locate the Windows directory where you want to "
                                   "place this server.",
                                   kSuccess, keptNote(dst, '/')}));
    EXPECT_EQ(starting(bootLines("srv/copy/named.boot"), "directory"),
              (Lines{"directory     " + dst + "/vardolin/zones "}));
    EXPECT_TRUE(fs::is_regular_file(dir / "srv/copy/vardolin/zones/zone.dns"));
    EXPECT_EQ(storedServers().back(), "gamma@zone.tld.|" + dst + "/named.boot");
    EXPECT_EQ(ws.main.serverItems, (Lines{"beta", "alpha", "gamma"}));
}

// Checks of page 1 and the source's Windows directory: each stops before
// anything is shown or written.
TEST_F(Import, ChecksBeforeAnythingIsDone) {
    struct Case {
        std::string name, firstzone;
        std::optional<std::string> folder;  // answer to the browser, when it comes
        std::string expected;
    } cases[] = {
        {"",
         "zone.tld",
         {},
         "message|Attention!|You have not entered a machine name for the server you wish to "
         "import, or you have entered bad characters."},
        {"al pha",
         "zone.tld",
         {},
         "message|Attention!|You have not entered a machine name for the server you wish "
         "to import, or you have entered bad characters."},
        {"alpha",
         "",
         {},
         "message|Attention!|You have not entered a domain name for the server you wish to import, "
         "or you have entered bad characters."},
        {"alpha",
         "zone/tld",
         {},
         "message|Attention!|You have not entered a domain name for the server you wish to "
         "import, or you have entered bad characters."},
        // Refused as by the New Server Wizard: the server key is name@zone.
        {"@", "zone.tld", {}, "message|Error.|Name of Server Input Error. Re-Enter."},
        {".", "zone.tld", {}, "message|Error.|Name of Server Input Error. Re-Enter."},
        {"beta", "zone.tld", {}, "message|Error.|Server Name Already Exists."},
        {"alpha", "zone.tld", std::nullopt,
         "message|Exiting.|You have cancelled the import/take control of this server."},
        {"alpha", "zone.tld", "D:\\WINNT",
         "message|Attention!|Your named.boot file is missing from this server. Failed to import."},
    };
    for (bool copy : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.expected + (copy ? " (import)" : " (take control)"));
            p.transcript.clear();
            p.events.clear();
            f.name = c.name;
            f.firstzone = c.firstzone;
            const bool browses =
                c.expected.find("cancelled") != std::string::npos || c.expected.find("missing") != std::string::npos;
            if (browses) p.folder(c.folder);
            EXPECT_FALSE(ImportServer(ws, f, copy));
            Lines expected;
            if (browses) expected.push_back(kSourceTitle);
            expected.push_back(c.expected);
            EXPECT_EQ(p.transcript, expected);
            EXPECT_TRUE(p.events.empty());
            EXPECT_TRUE(p.allAnswersUsed());
        }
    }
    // A second click while an import runs starts nothing.
    p.transcript.clear();
    f.name = "alpha";
    f.firstzone = "zone.tld";
    ws.busy = true;
    EXPECT_FALSE(ImportServer(ws, f, false));
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_TRUE(ws.busy);

    EXPECT_EQ(ws.maindata.StringGrid1.size(), 1u);
    EXPECT_FALSE(fs::exists(ws.settingsFile));
    EXPECT_FALSE(fs::exists(dir / "d/WINNT/vardolin"));
}

// A source boot file without a directory line stops either operation; the
// mapping value has been written already.
TEST_F(Import, SourceWithoutDirectoryLine) {
    // A commented-out directory line is no directory line.
    sourceBoot({";directory C:\\\\WINNT\\\\vardolin\\\\zones ", "cache . cache.dns ; the directory C:\\\\WINNT",
                "primary zone.tld zone.dns"});
    for (bool copy : {false, true}) {
        p.transcript.clear();
        p.events.clear();
        networkedSource();
        f.firstzone = "zone.tld";
        EXPECT_FALSE(ImportServer(ws, f, copy));
        EXPECT_EQ(p.transcript, (Lines{kSourceTitle, kNetworked, "mapping|F", kNoDirectory}));
        EXPECT_EQ(Lines(p.events.end() - 2, p.events.end()), (Lines{"mapprocess-hide", "idle"}));
        EXPECT_EQ(MappingLetterFor(ws, "alpha"), "F");
        EXPECT_EQ(storedServers(), (Lines{"|"}));
    }
}

// The destination question cancelled, and an existing boot file there not to
// be overwritten.
TEST_F(Import, DestinationCancelledOrOccupied) {
    const std::string cancelled = "message|Exiting.|You have cancelled the import of this server.";
    networkedSource();
    p.folder(std::nullopt);
    EXPECT_FALSE(copyimportClick(ws, f));
    EXPECT_EQ(p.transcript, (Lines{kSourceTitle, kNetworked, "mapping|F", kPlaceTitle, cancelled}));
    EXPECT_EQ(f.dirlabel, "");

    const std::string existing = crlf({"directory D:\\\\other", "primary keep.tld keep.dns"});
    dir.write("d/WINNT/named.boot", existing);
    p.transcript.clear();
    f.firstzone = "zone.tld";
    networkedSource();
    p.folder("D:\\WINNT").button(Button::No);
    EXPECT_FALSE(copyimportClick(ws, f));
    EXPECT_EQ(p.transcript, (Lines{kSourceTitle, kNetworked, "mapping|F", kPlaceTitle,
                                   "ask|Information|A named.boot already exists in that location. Would you like to "
                                   "overwrite this server/file?|Yes,No",
                                   cancelled}));
    EXPECT_EQ(dir.read("d/WINNT/named.boot"), existing);
    EXPECT_FALSE(fs::exists(dir / "d/WINNT/vardolin"));
    EXPECT_EQ(storedServers(), (Lines{"|"}));
}

// The source's data directory cannot be found: OK looks for it, Abort ends
// the import without a message, leaving the destination's folders.
TEST_F(Import, SourceDataDirectoryNotFound) {
    // Not networked: the server's own C: is taken as this computer's drive C,
    // where there is no such folder.
    const std::string missing =
        "ask|Information|The data directory on the server you are importing: "
        "C:\\WINNT\\vardolin\\zones could not be found. Press OK to find it, or ABORT.|OK,Abort";
    const std::string find = "browse|Please locate the data directory on the server you are importing.";
    p.folder("F:\\WINNT").button(Button::No).folder("D:\\WINNT").button(Button::Abort);
    EXPECT_FALSE(copyimportClick(ws, f));
    EXPECT_EQ(p.transcript, (Lines{kSourceTitle, kNetworked, kPlaceTitle, missing}));
    EXPECT_EQ(Lines(p.events.end() - 2, p.events.end()), (Lines{"mapprocess-hide", "idle"}));
    EXPECT_TRUE(fs::is_directory(dir / "d/WINNT/vardolin/zones"));
    EXPECT_FALSE(fs::exists(dir / "d/WINNT/named.boot"));

    // OK, a cancelled browser, OK again and the right folder.
    p.transcript.clear();
    f.firstzone = "zone.tld";
    p.folder("F:\\WINNT").button(Button::No).folder("D:\\WINNT");
    p.button(Button::OK).folder(std::nullopt);
    p.button(Button::OK).folder("F:\\WINNT\\vardolin\\zones");
    EXPECT_TRUE(copyimportClick(ws, f));
    EXPECT_EQ(p.transcript, (Lines{kSourceTitle, kNetworked, kPlaceTitle, missing, find,
                                   "ask|Information|The data directory on the server you are importing:  could not "
                                   "be found. Press OK to find it, or ABORT.|OK,Abort",
                                   find, kSuccess, keptNote("D:\\WINNT")}));
    EXPECT_TRUE(fs::is_regular_file(dir / "d/WINNT/vardolin/zones/zone.dns"));
}

// The copy's boot file does not load (Abort on a missing zone file):
// nothing is recorded, the copied files remain.
TEST_F(Import, CopyThatFailsToLoadIsNotRecorded) {
    sourceBoot({"directory C:\\\\WINNT\\\\vardolin\\\\zones ", "cache . cache.dns", "primary zone.tld zone.dns",
                "primary gone.tld gone.dns"});
    networkedSource();
    p.folder("D:\\WINNT").button(Button::Abort);
    EXPECT_FALSE(copyimportClick(ws, f));
    EXPECT_EQ(p.transcript, (Lines{kSourceTitle, kNetworked, "mapping|F", kPlaceTitle,
                                   "ask|Information|gone.dns corresponding to gone.tld cannot be found. This entry "
                                   "will be removed from your boot file.Would you like to move to another data "
                                   "directory where this file may be located?|Yes,No,Abort",
                                   kBootErrors, keptNote("D:\\WINNT")}));
    EXPECT_EQ(p.events.back(), "idle");
    EXPECT_TRUE(fs::is_regular_file(dir / "d/WINNT/vardolin/zones/zone.dns"));
    EXPECT_EQ(storedServers(), (Lines{"|"}));
    EXPECT_EQ(ws.maindata.StringGrid1.size(), 1u);
    EXPECT_TRUE(f.visible) << "the wizard stays open";
}

// The data directory comes from the last directory directive, read up to its
// comment: directory lines in comments, before or after it, name none. The
// copy's directory line keeps its comment; the comments stay as they were.
TEST_F(Import, FullImportReadsOnlyTheDirectoryDirective) {
    fs::create_directories(dir / "f/OLD/zones");
    dir.write("f/OLD/zones/old.dns", "not this server's\r\n");
    const std::string before = ";directory C:\\\\OLD\\\\zones";
    const std::string after = "\t;directory     C:\\\\OLD\\\\zones ";
    sourceBoot({before, "directory\tC:\\\\WINNT\\\\vardolin\\\\zones ; moved from C:\\\\OLD", after,
                "cache . cache.dns", "primary zone.tld zone.dns"});
    networkedSource();
    p.folder("D:\\WINNT");
    EXPECT_TRUE(copyimportClick(ws, f));
    EXPECT_EQ(p.transcript,
              (Lines{kSourceTitle, kNetworked, "mapping|F", kPlaceTitle, kSuccess, keptNote("D:\\WINNT")}));
    EXPECT_TRUE(fs::is_regular_file(dir / "d/WINNT/vardolin/zones/zone.dns"));
    EXPECT_FALSE(fs::exists(dir / "d/WINNT/vardolin/zones/old.dns"));
    EXPECT_EQ(ws.maindata.datapath, "D:\\WINNT\\vardolin\\zones");

    const Lines boot = bootLines("d/WINNT/named.boot");
    const Lines directory = starting(boot, "directory");
    ASSERT_EQ(directory.size(), 1u);
    EXPECT_TRUE(directory[0].starts_with("directory     D:\\\\WINNT\\\\vardolin\\\\zones ")) << directory[0];
    EXPECT_TRUE(directory[0].ends_with("; moved from C:\\\\OLD")) << directory[0];
    for (const std::string& kept : {before, after})
        EXPECT_NE(std::find(boot.begin(), boot.end(), kept), boot.end()) << kept;
}

// On Windows NT 3.x the Windows directories are typed into the directory
// question; a text that names no directory counts as not chosen.
TEST_F(Import, WindowsNt3TypesTheDirectories) {
    ws.maindata.defaultos = "Windows NT 3.X";
    const std::string sourceQuestion =
        "windowsdir|Please locate the Windows directory of the server you wish to import or take control of.";
    p.windowsDir("F:\\NOWHERE");
    EXPECT_FALSE(copyimportClick(ws, f));
    EXPECT_EQ(p.transcript,
              (Lines{sourceQuestion, "message|Exiting.|You have cancelled the import/take control of this server."}));

    p.transcript.clear();
    f.firstzone = "zone.tld";
    p.windowsDir("F:\\WINNT").button(Button::Yes).driveLetter("C").windowsDir("D:\\WINNT");
    EXPECT_TRUE(copyimportClick(ws, f));
    EXPECT_EQ(p.transcript,
              (Lines{sourceQuestion, kNetworked, "mapping|F",
                     "windowsdir|Please locate the Windows directory where you want to place this server.", kSuccess,
                     keptNote("D:\\WINNT")}));
    EXPECT_EQ(storedServers().back(), "alpha@zone.tld.|D:\\WINNT\\named.boot");
}

// A source on this computer's drive C: is not asked about; No to the
// question leaves the server unmapped.
TEST_F(Import, LocalDrivesAreNotMapped) {
    fs::create_directories(dir / "c/WINNT/vardolin/zones");
    dir.write("c/WINNT/named.boot", crlf({"directory C:\\\\WINNT\\\\vardolin\\\\zones ", "cache . cache.dns"}));
    dir.write("c/WINNT/vardolin/zones/cache.dns", "root\r\n");
    p.folder("C:\\WINNT");
    EXPECT_TRUE(ctlimportClick(ws, f));
    EXPECT_EQ(p.transcript, (Lines{kSourceTitle, kSuccess, keptNote("C:\\WINNT")}));
    EXPECT_EQ(MappingLetterFor(ws, "alpha"), "");
    EXPECT_EQ(ws.maindata.datapath, "C:\\WINNT\\vardolin\\zones");
}

// ---------------------------------------------------------------------------
// The server's files as they were before the import: kept once, beside the
// boot file, before anything of the server is written.

namespace {

// Every entry under `root`, relative, with its bytes ("<dir>" for a folder,
// "<link>" for a link).
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).generic_string();
        if (e.is_symlink()) out[rel] = "<link>";
        else if (e.is_directory()) out[rel] = "<dir>";
        else out[rel] = platform::readFile(e.path()).value_or("<unreadable>");
    }
    return out;
}

// The names beside a boot file that begin like the folder of the originals.
Lines originalsFolders(const fs::path& dir) {
    Lines out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("vardolin-originals")) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// A take-over of a server whose files hold comments, tabs, bare LF line ends
// and lines no reader of ours interprets: the boot file and every file it
// names come out byte for byte in the folder the message names, while the
// boot file and the qualified zone are rewritten where they are. Files it
// does not name, folders and a link to a folder elsewhere are not copied; a
// link to a file is not followed either, and the note names it.
TEST_F(Import, TakeOverKeepsTheOriginalsAsTheyWere) {
    const std::string boot =
        "; alpha's boot file, kept by hand\r\n"
        "directory C:\\\\WINNT\\\\vardolin\\\\zones \r\n"
        "cache . cache.dns\r\n"
        "primary zone.tld zone.dns\r\n"
        "primary sub.tld pri/sub.dns\r\n"
        "secondary sec.tld 10.9.9.9 sec.dns\r\n"
        "stub\tstub.tld\t10.9.9.8\tstub.dns\n"
        "include local.boot\r\n"
        "include outside\r\n"
        "include hint\r\n"
        "sortlist 10.0.0.0\r\n"
        "primary 1.0.10.IN-ADDR.ARPA 10.0.1.rev";
    dir.write("f/WINNT/named.boot", boot);
    const std::string zone = crlf(kZoneTld) + "; edited by hand\n;\tno line break at the end";
    dir.write("f/WINNT/vardolin/zones/zone.dns", zone);
    const std::map<std::string, std::string> named = {
        {"cache.dns", "root hints\r\n"},
        {"pri/sub.dns", crlf(kOtherTld)},
        {"sec.dns", "; transferred\n$TTL 3600\nsec.tld. IN SOA a. b. 1 2 3 4 5\n"},
        {"stub.dns", "stub.tld.\tIN\tNS\tns.stub.tld.\n"},
        {"local.boot", "; more zones\r\nprimary\tlocal.tld\tlocal.dns ; later\r\n"},
        {"10.0.1.rev", "@ IN SOA ns1.zone.tld. hm.zone.tld. ( 1 2 3 4 5 )\r\n"},
    };
    for (const auto& [name, bytes] : named) dir.write("f/WINNT/vardolin/zones/" + name, bytes);
    dir.write("f/WINNT/vardolin/zones/named.run", "not named by the boot file\n");
    dir.write("elsewhere/folder/secret.dns", "a folder elsewhere\n");
    dir.write("elsewhere/hint.dns", "a file elsewhere\r\n");
    fs::create_directory_symlink(dir / "elsewhere/folder", dir / "f/WINNT/vardolin/zones/outside");
    fs::create_symlink(dir / "elsewhere/hint.dns", dir / "f/WINNT/vardolin/zones/hint");

    networkedSource();
    EXPECT_TRUE(ctlimportClick(ws, f));
    ASSERT_GE(p.transcript.size(), 2u);
    const std::string note = keptNote("F:\\WINNT");
    EXPECT_EQ(Lines(p.transcript.end() - 2, p.transcript.end()),
              (Lines{kSuccess, note + " Vardolin copies regular files only and follows no symbolic links; not copied: "
                                      "F:\\WINNT\\vardolin\\zones\\hint (is a symbolic link)."}));

    std::map<std::string, std::string> expected = named;
    expected["named.boot"] = boot;
    expected["zone.dns"] = zone;
    expected["pri"] = "<dir>";
    EXPECT_EQ(tree(dir / "f/WINNT" / kStamp), expected);
    EXPECT_EQ(originalsFolders(dir / "f/WINNT"), (Lines{kStamp})) << "no unfinished folder left";

    // Rewritten in place after they were kept.
    EXPECT_NE(dir.read("f/WINNT/named.boot"), boot);
    EXPECT_NE(dir.read("f/WINNT/vardolin/zones/zone.dns"), zone);
}

// A second take-over of the same server finds the first copy and keeps it as
// it is: the files beside it have been rewritten by then.
TEST_F(Import, SecondTakeOverKeepsTheFirstCopy) {
    const std::string boot = dir.read("f/WINNT/named.boot");
    networkedSource();
    ASSERT_TRUE(ctlimportClick(ws, f));
    const auto first = tree(dir / "f/WINNT" / kStamp);
    EXPECT_EQ(first.at("named.boot"), boot);
    EXPECT_EQ(first.at("zone.dns"), crlf(kZoneTld));
    ASSERT_NE(dir.read("f/WINNT/named.boot"), boot);

    p.transcript.clear();
    ws.today = [] {
        std::tm t = fixedClock();
        t.tm_mday = 6;
        return t;
    };
    f.visible = true;
    f.name = "alpha2";
    f.firstzone = "zone.tld";
    networkedSource();
    EXPECT_TRUE(ctlimportClick(ws, f));
    EXPECT_EQ(p.transcript.back(),
              "message|Attention!|A copy of the server's boot file and zone files as they were before Vardolin first "
              "took them over is kept in F:\\WINNT\\" +
                  kStamp + "; it has been left as it was.");
    EXPECT_EQ(originalsFolders(dir / "f/WINNT"), (Lines{kStamp}));
    EXPECT_EQ(tree(dir / "f/WINNT" / kStamp), first);
}

// When the originals cannot be kept (here an entry of the folder's name is in
// the way), the take-over or import stops before anything of the server is
// written, says why, and leaves no part of the copy behind.
TEST_F(Import, OriginalsThatCannotBeKeptStopTheImport) {
    const std::string boot = dir.read("f/WINNT/named.boot");
    for (bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "import" : "take control");
        const std::string place = copy ? "d/WINNT" : "f/WINNT";
        const std::string shown = copy ? "D:\\WINNT" : "F:\\WINNT";
        dir.write(place + "/" + kStamp, "in the way\r\n");
        p.transcript.clear();
        p.events.clear();
        f.firstzone = "zone.tld";
        networkedSource();
        if (copy) p.folder("D:\\WINNT");
        EXPECT_FALSE(ImportServer(ws, f, copy));

        ASSERT_FALSE(p.transcript.empty());
        const std::string& said = p.transcript.back();
        EXPECT_TRUE(
            said.starts_with("message|Error!|The server's files could not be kept as they are before the "
                             "import changes them: the folder " +
                             shown + "\\" + kStamp + " could not be made: "))
            << said;
        EXPECT_TRUE(said.ends_with(". No file of the server has been changed; the server has not been imported."))
            << said;
        EXPECT_EQ(Lines(p.events.end() - 2, p.events.end()), (Lines{"mapprocess-hide", "idle"}));

        EXPECT_EQ(dir.read(place + "/" + kStamp), "in the way\r\n");
        EXPECT_EQ(originalsFolders(dir / place), (Lines{kStamp})) << "no unfinished folder left";
        EXPECT_EQ(dir.read("f/WINNT/named.boot"), boot);
        EXPECT_EQ(dir.read("f/WINNT/vardolin/zones/zone.dns"), crlf(kZoneTld));
        EXPECT_EQ(storedServers(), (Lines{"|"}));
        if (copy) {
            EXPECT_FALSE(fs::exists(dir / "d/WINNT/named.boot"));
            EXPECT_FALSE(fs::exists(dir / "d/WINNT/vardolin/zones/zone.dns"));
        }
    }
}

// The boot file names a data directory that is not there and the load is
// pointed at the right one: its zone files are kept too, before the
// qualifying pass rewrites them.
TEST_F(Import, ZonesOfADataDirectoryChosenDuringTheLoadAreKept) {
    const std::string boot = crlf({"directory C:\\\\WINNT\\\\moved ", "cache . cache.dns", "primary zone.tld zone.dns",
                                   "primary other.tld other.dns"});
    dir.write("f/WINNT/named.boot", boot);
    networkedSource();
    p.button(Button::OK).folder("F:\\WINNT\\vardolin\\zones");
    EXPECT_TRUE(ctlimportClick(ws, f));
    EXPECT_EQ(p.transcript.back(), keptNote("F:\\WINNT"));
    EXPECT_EQ(tree(dir / "f/WINNT" / kStamp), (std::map<std::string, std::string>{{"named.boot", boot},
                                                                                  {"zone.dns", crlf(kZoneTld)},
                                                                                  {"other.dns", crlf(kOtherTld)},
                                                                                  {"cache.dns", "root hints\r\n"}}));
    EXPECT_NE(dir.read("f/WINNT/vardolin/zones/zone.dns"), crlf(kZoneTld));
}

// A source data directory that another account could write: a link there to
// a 0600 key is neither copied into the import nor into the originals, and
// the copies never get wider modes than their sources (a 0600 file stays
// 0600, execute and set-id bits go).
TEST_F(Import, ImportCopiesNoLinkAndWidensNoMode) {
    const mode_t oldMask = ::umask(022);
    dir.write("root/key", "secret\n");
    fs::permissions(dir / "root/key", fs::perms(0600));
    fs::create_symlink(dir / "root/key", dir / "f/WINNT/vardolin/zones/leak.dns");
    dir.write("f/WINNT/vardolin/zones/private.dns", "private\n");
    fs::permissions(dir / "f/WINNT/vardolin/zones/private.dns", fs::perms(0600));
    ASSERT_EQ(::chmod((dir / "f/WINNT/vardolin/zones/cache.dns").c_str(), 04755), 0);
    // The boot file names the link and a key outside the data directory.
    sourceBoot({"directory C:\\\\WINNT\\\\vardolin\\\\zones ", "cache . cache.dns", "primary zone.tld zone.dns",
                "primary other.tld other.dns", "include leak.dns", "include " + (dir / "root/key").string()});
    networkedSource();
    p.folder("D:\\WINNT");
    const bool imported = copyimportClick(ws, f);
    ::umask(oldMask);
    ASSERT_TRUE(imported);

    const fs::path zones = dir / "d/WINNT/vardolin/zones";
    const fs::path kept = dir / "d/WINNT" / kStamp;
    EXPECT_FALSE(fs::exists(fs::symlink_status(zones / "leak.dns")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(kept / "leak.dns")));
    const std::string notCopied =
        "Vardolin copies regular files only and follows no symbolic links; not copied: leak.dns (is a symbolic link).";
    EXPECT_NE(std::find(p.transcript.begin(), p.transcript.end(),
                        "message|Attention!|Not every entry of F:\\WINNT\\vardolin\\zones\\ was copied to "
                        "D:\\WINNT\\vardolin\\zones. " +
                            notCopied),
              p.transcript.end())
        << ::testing::PrintToString(p.transcript);
    EXPECT_EQ(p.transcript.back(), keptNote("D:\\WINNT") +
                                       " Vardolin copies regular files only and follows no symbolic links; not "
                                       "copied: F:\\WINNT\\vardolin\\zones\\leak.dns (is a symbolic link).");

    auto modeOf = [](const fs::path& file) {
        struct stat st {};
        EXPECT_EQ(::lstat(file.c_str(), &st), 0) << file;
        return st.st_mode & 07777;
    };
    EXPECT_EQ(modeOf(zones / "private.dns"), mode_t(0600));
    EXPECT_EQ(modeOf(zones / "cache.dns"), mode_t(0644));
    EXPECT_EQ(modeOf(kept / "cache.dns"), mode_t(0644));
    EXPECT_EQ(modeOf(kept / "key"), mode_t(0600)) << "kept, but no wider than the key itself";
}
