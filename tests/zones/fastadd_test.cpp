/*
 * Drives the Fast Add dialog through its handler functions, with no window: names go into a list
 * one at a time, and GO turns the list into zone files, boot file lines and catalogue entries. The
 * fixture loads a small server in a temporary folder and shares the workspace `ws`, the form and
 * the recorded prompts `p` with the tests. Questions are answered by a button given before the
 * call, and what the user would have seen is compared as text in `p.transcript`. Tests of a
 * stopped run also check what is left on disk and in memory, because list, boot file and catalogue
 * have to stay in step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/tld.h"
#include "platform/files.h"
#include "server/bootfile.h"
#include "server/notifications.h"
#include "tests/support/checkzone.h"
#include "tests/support/server_fixture.h"
#include "zones/fastsrc.h"
#include "zones/notifications.h"
#include "zones/zonefile.h"

namespace fs = std::filesystem;
using namespace vardolin;
using vardolin::testing::crlf;
using vardolin::testing::Lines;
using vardolin::testing::ZoneServer;

namespace {

// Recorded prompts are text fields joined by '|': the kind of prompt, its title, its text and, for
// a question, the buttons offered.
const std::string kNeedNameServer =
    "message|Vardolin|You must at least have a default name server entered in the Setup area of Vardolin in order "
    "to use the Fast Add feature.";

// Server "alpha" (C:\WINNT\named.boot, data in C:\dns) with the primary
// 'zone.tld' and the secondary 'sec.tld', and the Setup page's defaults.
class FastAdd : public ::testing::Test, protected ZoneServer {
protected:
    TfastaddFields form;
    Lines nodes;  // zone nodes added to the tree
    int treeFills = 0;
    Subscription zoneCreated, primaryZonesChanged;

    // Each default differs from the others, so a value that lands in the wrong SOA field shows up
    // in the expected zone text.
    void SetUp() override {
        ws.main.emailaddr = "admin@zone.tld";
        ws.main.defaultns1 = "ns1.isp.tld";
        ws.main.defaultserial = "1997010101";
        ws.main.defaultrefresh = "10800";
        ws.main.defaultretry = "3600";
        ws.main.defaultexpire = "604800";
        ws.main.defaultminimum = "86400";
        zoneCreated = ws.notifications<ZoneNotifications>().zoneCreated.subscribe(
            [this](const std::string& z) { nodes.push_back(z); });
        primaryZonesChanged =
            ws.notifications<ServerNotifications>().primaryZonesChanged.subscribe([this] { ++treeFills; });

        // The zone's file is on disk before the boot file naming it is loaded. The empty
        // transcript then proves that loading raised no prompt, so later tests can compare the
        // whole transcript.
        dir.write("c/dns/zone.tld.DNS",
                  crlf({"zone.tld. IN     SOA     ns1.zone.tld. admin.zone.tld. (", "1", "2", "3", "4", "5 )"}));
        ASSERT_TRUE(loadServer({"primary zone.tld zone.tld.DNS", "secondary sec.tld 10.0.0.1 sec.tld.sec"}));
        ASSERT_TRUE(p.transcript.empty());
        FormShow(ws, form);
    }

    // A failed ASSERT leaves this helper but not the calling test, which runs on; the name is
    // printed so that the failing call can be told from the others.
    void add(const std::string& name) {
        form.newname = name;
        ASSERT_TRUE(AddClick(ws, form)) << name;
    }
};

// ---------------------------------------------------------------- the button

TEST_F(FastAdd, WithoutADefaultNameServerTheDialogDoesNotOpen) {
    int shown = 0;
    ws.main.defaultns1 = "";
    // The callback takes the place of showing the dialog. A count of zero proves that the refusal
    // comes before it, and no tree rebuild follows a refusal.
    EXPECT_FALSE(fastaddbtnClick(ws, [&](TfastaddFields&) { ++shown; }));
    EXPECT_EQ(p.transcript, (Lines{kNeedNameServer}));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(treeFills, 0);
}

TEST_F(FastAdd, TheDialogStartsEmptyAndTheTreeIsRebuiltAfterIt) {
    int shown = 0;
    // The checks inside the callback run while the dialog would be open. The tree count is still 0
    // there and 1 after the call, which fixes the order: dialog first, then one rebuild.
    EXPECT_TRUE(fastaddbtnClick(ws, [&](TfastaddFields& f) {
        ++shown;
        EXPECT_TRUE(f.addthem.empty());
        EXPECT_EQ(f.newname, "");
        EXPECT_EQ(f.Label1, "Adding Server ");
        EXPECT_EQ(treeFills, 0);
    }));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(treeFills, 1);
    EXPECT_TRUE(p.transcript.empty());
}

// ---------------------------------------------------------------- Add

TEST_F(FastAdd, AddKeepsTheNameAsTypedAndRefusesTakenOrBadNames) {
    // The list keeps the capital Z as typed, and the input field is emptied, ready for the next
    // name.
    add("Zone2.tld");
    EXPECT_EQ(form.addthem, (Lines{"Zone2.tld"}));
    EXPECT_EQ(form.newname, "");

    struct Case {
        std::string typed, message;
    };
    // Names are compared without regard to case or a closing dot: with "Zone2.tld" listed,
    // "ZONE2.TLD." is taken. The check covers three places: the dialog's own list, the primary
    // zones and the secondary zones. A name refused just for its unknown top-level domain gets the
    // longer message that says where to add it.
    const std::vector<Case> cases = {
        {"zone2.tld", "A Zone by that name already exists."},   // already listed
        {"ZONE2.TLD.", "A Zone by that name already exists."},  // listed, typed absolute
        {"ZONE.TLD", "A Zone by that name already exists."},    // a primary zone
        {"sec.tld", "A Zone by that name already exists."},     // a secondary zone
        {"zone.biz",
         "You have entered an invalid name for a zone.\n\n\"biz\" is not in the list of top-level domains. Utilities > "
         "\"Modify TLD/Extensions\" adds it."},
        {"", "You have entered an invalid name for a zone."},
        {"a..tld", "You have entered an invalid name for a zone."},
        {"my zone.tld", "You have entered illegal characters. Re-Enter."},
    };
    // A refusal leaves the typed text in the field for correction and the list as it was, so each
    // case starts from the same state as the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        p.transcript.clear();
        form.newname = c.typed;
        EXPECT_FALSE(AddClick(ws, form));
        EXPECT_EQ(p.transcript, (Lines{"message|Attention!|" + c.message}));
        EXPECT_EQ(form.newname, c.typed);
        EXPECT_EQ(form.addthem, (Lines{"Zone2.tld"}));
    }
}

// ---------------------------------------------------------------- GO

TEST_F(FastAdd, GoWithAnEmptyListIsRefused) {
    // FormShow left the list empty, so GO stops with a message and the dialog stays open.
    EXPECT_FALSE(GOClick(ws, form));
    EXPECT_EQ(p.transcript, (Lines{"message|Attention!|You must add at least one zone to continue."}));
    EXPECT_FALSE(form.closed);
}

TEST_F(FastAdd, GoMakesEveryListedZoneCountsThemAndCloses) {
    // The names are neither in alphabetical order nor all in lower case. That tells the order of
    // creation (b, a, c) from the sorted boot file (a, b, c), and shows where capitals are
    // dropped.
    add("b.tld");
    add("A.tld");
    add("c.tld");
    Lines labels;
    // Collects the label each time the run reports it, which gives the running count of the zone
    // being made.
    form.onLabel1 = [&](const TfastaddFields& f) { labels.push_back(f.Label1); };
    p.button(Button::OK);

    ASSERT_TRUE(GOClick(ws, form));
    EXPECT_EQ(p.transcript, (Lines{"ask|Information|3 zones have been added to your server.|OK"}));
    EXPECT_TRUE(form.closed);
    EXPECT_EQ(labels, (Lines{"Adding Server 1", "Adding Server 2", "Adding Server 3"}));
    // Zones are announced in list order and in lower case: the entry typed as "A.tld" is
    // announced, stored and filed as "a.tld".
    EXPECT_EQ(nodes, (Lines{"b.tld", "a.tld", "c.tld"}));

    EXPECT_EQ(dir.read("c/dns/a.tld.DNS"), crlf({";[*-Vardolin-*]",
                                                 ";Primary / Forward Mapping File",
                                                 ";Origin added to names not ending in a dot :a.tld",
                                                 ";",
                                                 ";[SOA]",
                                                 "a.tld.     IN       SOA       ns1.isp.tld. admin.zone.tld. (",
                                                 "1997010101",
                                                 "10800",
                                                 "3600",
                                                 "604800",
                                                 "86400",
                                                 ")",
                                                 ";",
                                                 ";[Name Servers]",
                                                 "a.tld.     IN     NS     ns1.isp.tld.",
                                                 ";",
                                                 ";[Mail Servers]",
                                                 ";",
                                                 ";[Host Addresses]",
                                                 ";",
                                                 ";[Aliases]",
                                                 ";"}));
    EXPECT_TRUE(fs::exists(dir / "c/dns/b.tld.DNS"));
    EXPECT_TRUE(fs::exists(dir / "c/dns/c.tld.DNS"));

    // The boot file is sorted by zone name, so the existing zone.tld moves behind the three new
    // ones.
    EXPECT_EQ(primaryBootLines(), (Lines{"primary     a.tld     a.tld.DNS", "primary     b.tld     b.tld.DNS",
                                         "primary     c.tld     c.tld.DNS", "primary     zone.tld     zone.tld.DNS"}));
    // `primdns` and `primfiles` run in parallel: the same index gives a zone and its file. New
    // zones are appended to both, and the file names are held in lower case although the files on
    // disk end in ".DNS".
    EXPECT_EQ(ws.maindata.primdns, (Lines{"zone.tld", "b.tld", "a.tld", "c.tld"}));
    EXPECT_EQ(ws.maindata.primfiles, (Lines{"zone.tld.dns", "b.tld.dns", "a.tld.dns", "c.tld.dns"}));

    // The last zone is loaded and current; the serial counter was not used up.
    EXPECT_EQ(ws.maindata.primdnsname, "c.tld");
    EXPECT_EQ(ws.maindata.primfilename, "c.tld.DNS");
    EXPECT_EQ(ws.createprimary.sourceofauth,
              (Lines{"c.tld.", "ns1.isp.tld.", "admin.zone.tld.", "1997010101", "10800", "3600", "604800", "86400"}));
    EXPECT_EQ(ws.createprimary.nameservers, (Lines{"c.tld.     IN     NS     ns1.isp.tld."}));
    // All three zones carry the same serial, because GO reads the default without raising it.
    EXPECT_EQ(ws.main.defaultserial, "1997010101");
    EXPECT_FALSE(p.progressShown);
}

// The temporary file a killed save left in the data folder is swept away by
// the run, and the run leaves none of its own.
TEST_F(FastAdd, GoSweepsTheLeftoversOfKilledSaves) {
    // The stale file belongs to old.tld, a zone this run does not make, so the sweep has to cover
    // the folder and not just the files being written.
    const std::string stale = "c/dns/.old.tld.DNS.vardolin-0123456789abcdef.tmp";
    dir.write(stale, "half a zone");
    add("a.tld");
    add("b.tld");
    p.button(Button::OK);
    ASSERT_TRUE(GOClick(ws, form));
    EXPECT_TRUE(fs::exists(dir / "c/dns/b.tld.DNS"));
    // One pass over the folder covers both promises: the old temporary file is gone, and the two
    // saves left none behind.
    for (const auto& e : fs::directory_iterator(dir / "c/dns"))
        EXPECT_FALSE(platform::isTemporaryFile(e.path().filename().string())) << e.path();
}

// A boot file written by another tool lists its zones in any order; every boot
// file GO writes lists the old and the new zones sorted without regard to case,
// while the catalogue keeps the zones in the order they came.
TEST_F(FastAdd, EveryBootFileOfGoListsAllZonesSorted) {
    // The copies still hold the records of zone.tld. That is enough here, as the checks look at
    // zone names, file names and their order.
    for (const char* z : {"Mid.tld", "alpha.tld", "ZED.tld", "beta.tld"})
        dir.write(std::string("c/dns/") + z + ".DNS", dir.read("c/dns/zone.tld.DNS"));
    // This second load puts a five-zone server in place of the one from SetUp.
    ASSERT_TRUE(
        loadServer({"primary Mid.tld Mid.tld.DNS", "primary zone.tld zone.tld.DNS", "primary alpha.tld alpha.tld.DNS",
                    "primary ZED.tld ZED.tld.DNS", "primary beta.tld beta.tld.DNS"}));
    add("Beta2.tld");
    add("aa.tld");
    add("zz.tld");
    Lines afterFirst;
    // Reads the boot file at the moment the first zone is announced. By then the file must already
    // list beta2.tld, which shows that it is written for each zone and not once at the end.
    zoneCreated = ws.notifications<ZoneNotifications>().zoneCreated.subscribe([&](const std::string& z) {
        if (z == "beta2.tld") afterFirst = primaryBootLines();
    });
    p.button(Button::OK);
    ASSERT_TRUE(GOClick(ws, form));

    // Sorting by bytes would put "Mid.tld" and "ZED.tld" ahead of "alpha.tld", since capitals come
    // before small letters. Here M falls between b and z, and "ZED" comes before "zone" because e
    // comes before o. Zones already in the boot file keep their capitals.
    EXPECT_EQ(afterFirst, (Lines{"primary     alpha.tld     alpha.tld.DNS", "primary     beta.tld     beta.tld.DNS",
                                 "primary     beta2.tld     beta2.tld.DNS", "primary     Mid.tld     Mid.tld.DNS",
                                 "primary     ZED.tld     ZED.tld.DNS", "primary     zone.tld     zone.tld.DNS"}));
    EXPECT_EQ(primaryBootLines(),
              (Lines{"primary     aa.tld     aa.tld.DNS", "primary     alpha.tld     alpha.tld.DNS",
                     "primary     beta.tld     beta.tld.DNS", "primary     beta2.tld     beta2.tld.DNS",
                     "primary     Mid.tld     Mid.tld.DNS", "primary     ZED.tld     ZED.tld.DNS",
                     "primary     zone.tld     zone.tld.DNS", "primary     zz.tld     zz.tld.DNS"}));
    // The first five names keep the order of the loaded boot file and the three new ones follow in
    // the order they were added. The catalogue is in lower case throughout.
    EXPECT_EQ(ws.maindata.primdns,
              (Lines{"mid.tld", "zone.tld", "alpha.tld", "zed.tld", "beta.tld", "beta2.tld", "aa.tld", "zz.tld"}));
    EXPECT_EQ(ws.maindata.primfiles, (Lines{"mid.tld.dns", "zone.tld.dns", "alpha.tld.dns", "zed.tld.dns",
                                            "beta.tld.dns", "beta2.tld.dns", "aa.tld.dns", "zz.tld.dns"}));
}

// A closing dot marks a name as complete. Here both defaults already have one, and the contact has
// no '@' to replace, so both must appear unchanged.
TEST_F(FastAdd, NamesAlreadyAbsoluteGetNoSecondDot) {
    ws.main.defaultns1 = "ns1.isp.tld.";
    ws.main.emailaddr = "hostmaster.isp.tld.";
    // Builds the text alone, so no prompt, file or boot line is involved. The line ends in the
    // searched strings tie each match to a whole line.
    const std::string text = FastZoneText(ws, "new.tld");
    EXPECT_NE(text.find("\r\nnew.tld.     IN       SOA       ns1.isp.tld. hostmaster.isp.tld. (\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\nnew.tld.     IN     NS     ns1.isp.tld.\r\n"), std::string::npos) << text;
}

// Hands the written file to an outside zone checker, which judges the syntax independently of the
// program's own reader.
TEST_F(FastAdd, AZoneMadeByFastAddLoadsInARealNameServer) {
    add("New.tld");
    p.button(Button::OK);
    ASSERT_TRUE(GOClick(ws, form));
    const auto r = vardolin::testing::checkZone("new.tld", (dir / "c/dns/new.tld.DNS").string());
    // Whether the checker ran is asserted first, because its verdict and output mean nothing
    // otherwise. Where it cannot run, the test fails and is not skipped.
    ASSERT_TRUE(r.ran) << r.output;
    EXPECT_TRUE(r.ok()) << r.output;
    EXPECT_NE(r.output.find("loaded serial 1997010101"), std::string::npos) << r.output;
}

TEST_F(FastAdd, AFileThatCannotBeWrittenStopsGoWithTheEarlierZonesMade) {
    add("a.tld");
    add("b.tld");
    add("c.tld");
    // The obstacle sits at the second of three zones, so one run shows a zone made before the
    // failure, the one that fails and one never reached.
    fs::create_directories(dir / "c/dns/b.tld.DNS");  // refuses the write, even for root

    EXPECT_FALSE(GOClick(ws, form));
    ASSERT_EQ(p.transcript.size(), 1u);
    EXPECT_TRUE(p.transcript[0].starts_with("message|Error...|The zone file b.tld.DNS could not be written: "))
        << p.transcript[0];
    EXPECT_FALSE(form.closed);
    // The list holds the work still to do. A finished zone is taken off it, so pressing GO again
    // does not meet a.tld as a zone that already exists.
    EXPECT_EQ(form.addthem, (Lines{"b.tld", "c.tld"}));  // the made zone left the list
    EXPECT_EQ(primaryBootLines(), (Lines{"primary     a.tld     a.tld.DNS", "primary     zone.tld     zone.tld.DNS"}));
    EXPECT_EQ(ws.maindata.primdns, (Lines{"zone.tld", "a.tld"}));
    EXPECT_TRUE(fs::is_regular_file(dir / "c/dns/a.tld.DNS"));
    EXPECT_FALSE(fs::exists(dir / "c/dns/c.tld.DNS"));
    EXPECT_EQ(nodes, (Lines{"a.tld"}));
    EXPECT_FALSE(p.progressShown);

    // Once the obstacle is gone, GO makes the rest.
    fs::remove(dir / "c/dns/b.tld.DNS");
    p.transcript.clear();
    p.button(Button::OK);
    ASSERT_TRUE(GOClick(ws, form));
    // The count is of this run: two zones, although three of the four now in the boot file came
    // from Fast Add.
    EXPECT_EQ(p.transcript, (Lines{"ask|Information|2 zones have been added to your server.|OK"}));
    EXPECT_EQ(primaryBootLines().size(), 4u);
}

// A run that stops leaves the last zone it made current and loaded, so that a
// save writes that zone into its own file, not into the file that failed.
TEST_F(FastAdd, AStoppedRunLeavesTheLastZoneMadeCurrent) {
    add("a.tld");
    add("b.tld");
    fs::create_directories(dir / "c/dns/b.tld.DNS");
    EXPECT_FALSE(GOClick(ws, form));
    // File name, zone name and loaded records must all speak of a.tld. If the file name had moved
    // on to b.tld while the records stayed, a save would write one zone's records into the other's
    // file.
    EXPECT_EQ(ws.maindata.primfilename, "a.tld.DNS");
    EXPECT_EQ(ws.maindata.primdnsname, "a.tld");
    // Asserted because the next line indexes the first element, which an empty list does not have.
    ASSERT_FALSE(ws.createprimary.sourceofauth.empty());
    EXPECT_EQ(ws.createprimary.sourceofauth[0], "a.tld.");

    // Nothing made: the current zone stays what it was.
    TfastaddFields again;
    FormShow(ws, again);
    again.newname = "c.tld";
    ASSERT_TRUE(AddClick(ws, again));
    fs::create_directories(dir / "c/dns/c.tld.DNS");
    // The first run left a.tld current. Setting zone.tld by hand makes sure that the checks below
    // see an untouched value and not one that happens to match.
    ws.maindata.primfilename = "zone.tld.DNS";
    ws.maindata.primdnsname = "zone.tld";
    EXPECT_FALSE(GOClick(ws, again));
    EXPECT_EQ(ws.maindata.primfilename, "zone.tld.DNS");
    EXPECT_EQ(ws.maindata.primdnsname, "zone.tld");
}

// The boot file is replaced by a folder of the same name; the file has to go first, as a folder
// cannot be created over it.
TEST_F(FastAdd, ABootFileThatCannotBeWrittenTakesTheZoneBack) {
    add("a.tld");
    fs::remove(dir / "c/WINNT/named.boot");
    fs::create_directories(dir / "c/WINNT/named.boot");
    EXPECT_FALSE(GOClick(ws, form));
    ASSERT_EQ(p.transcript.size(), 1u);
    EXPECT_TRUE(p.transcript[0].starts_with("message|Error!|The boot file ")) << p.transcript[0];
    // Zone file, catalogue entry and boot line must all be gone, leaving the one primary zone from
    // SetUp. The name stays in the list so that GO can be tried again, and no listener hears of a
    // zone that was taken back.
    EXPECT_FALSE(fs::exists(dir / "c/dns/a.tld.DNS"));
    EXPECT_EQ(ws.maindata.primdns, (Lines{"zone.tld"}));
    EXPECT_EQ(ws.main.primlines.size(), 1u);
    EXPECT_EQ(form.addthem, (Lines{"a.tld"}));
    EXPECT_TRUE(nodes.empty());
}

TEST_F(FastAdd, UnusableSetupDefaultsWriteNothing) {
    // With an empty list GO would stop at another message, before the defaults matter.
    add("a.tld");
    const std::string bootBefore = boot();
    // Pointers let one loop spoil each field in turn, and the good value is put back before the
    // next case so that one field at a time is bad.
    for (std::string* v : {&ws.main.defaultrefresh, &ws.main.defaultserial}) {
        // Three ways to be unusable: nothing at all, a letter after digits, and a number above
        // 4294967295, the largest that a 32-bit SOA field can hold.
        for (const char* bad : {"", "12a", "99999999999"}) {
            SCOPED_TRACE(bad);
            const std::string keep = *v;
            *v = bad;
            p.transcript.clear();
            EXPECT_FALSE(GOClick(ws, form));
            ASSERT_EQ(p.transcript.size(), 1u);
            EXPECT_TRUE(p.transcript[0].starts_with("message|Attention!|The SOA defaults on the Setup page"));
            *v = keep;
        }
    }
    // Checked after all six attempts: none wrote a zone file, touched the boot file or took the
    // name off the list.
    EXPECT_FALSE(fs::exists(dir / "c/dns/a.tld.DNS"));
    EXPECT_EQ(boot(), bootBefore);
    EXPECT_EQ(form.addthem, (Lines{"a.tld"}));
}

}  // namespace
