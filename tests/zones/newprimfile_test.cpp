/*
 * Exercises the life of a primary zone, from the New Primary Zone dialog to its deletion, by
 * calling the handlers on a small server loaded in a temporary folder. Creating writes a first
 * zone file, adds the zone to boot file and catalogue, makes it current and calls the wizard.
 * Deleting loads the zone, saves it once for each host it removes, then rewrites the boot file and
 * removes the zone file. A step that fails has to leave disk, catalogue and dialog agreeing with
 * each other, so the tests compare all of them. Prompts and progress are recorded in `p`, and
 * notifications are counted by the fixture.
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
#include "tests/support/server_fixture.h"
#include "zones/newprimfile.h"
#include "zones/notifications.h"
#include "zones/toplevel.h"
#include "zones/zonefile.h"

namespace fs = std::filesystem;
using namespace vardolin;
using vardolin::testing::crlf;
using vardolin::testing::Lines;
using vardolin::testing::ZoneServer;

namespace {

// 'zone.tld' with a name server and three hosts.
std::string zoneWithHosts() {
    // The number of hosts matters: deletion saves the zone once for each of the three A records,
    // while the alias at the end adds no save.
    return crlf({";[SOA]", "zone.tld. IN     SOA     ns1.zone.tld. admin.zone.tld. (", "1", "3600", "600", "86400",
                 "3600 )", "zone.tld.     IN     NS     ns1.zone.tld.", "ns1.zone.tld.     IN     A     10.0.0.1 ",
                 "www.zone.tld.     IN     A     10.0.0.2 ", "ftp.zone.tld.     IN     A     10.0.0.3 ",
                 "alias.zone.tld.     IN     CNAME     www.zone.tld. "});
}

// Server "alpha": boot file C:\WINNT\named.boot, data directory C:\dns holding
// the primary 'zone.tld', with the secondary 'sec.tld'; loaded as selecting the
// server loads it.
class NewPrimaryZone : public ::testing::Test, protected ZoneServer {
protected:
    // Stands for the open dialog: the handlers read the typed name from it, and hide and empty it
    // on success.
    TcreatenewprimFields form;
    Lines wizard;  // zones the wizard was shown for
    int treeFills = 0;
    // Holds the subscriptions for as long as the fixture lives, since the callbacks write to its
    // members.
    std::vector<Subscription> follow;

    void SetUp() override {
        // Names the log file inside the temporary folder; the deletion test that reads it also
        // switches logging on.
        ws.debug.setFile(dir / "dns.log");
        ws.maindata.defaultos = "Windows NT 4.X";
        ws.main.emailaddr = "admin@zone.tld";
        // A short round number, so that each save shows up as a step of one in the serial.
        ws.main.defaultserial = "100";
        follow.push_back(ws.notifications<ZoneNotifications>().zoneAwaitsWizard.subscribe(
            [this](const std::string& z) { wizard.push_back(z); }));
        follow.push_back(
            ws.notifications<ServerNotifications>().primaryZonesChanged.subscribe([this] { ++treeFills; }));

        dir.write("c/dns/zone.tld.DNS", zoneWithHosts());
        ASSERT_TRUE(loadServer({"primary zone.tld zone.tld.DNS", "secondary sec.tld 10.0.0.1 sec.tld.sec"}));
        ASSERT_TRUE(p.transcript.empty());
        // Drops the events recorded while loading, so that `p.events.front()` is the first event
        // of the call under test.
        p.events.clear();
        // Set by hand, as no window is shown. Success has to turn it off and a refusal has to
        // leave it on.
        form.visible = true;
    }

    // Sorted because a directory iterator gives its entries in no fixed order, and the tests
    // compare whole lists.
    Lines dataFiles() const {
        Lines names;
        for (const auto& e : fs::directory_iterator(dir / "c/dns")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Compares whole lines, so a longer line that contains the wanted text does not count as a
    // match.
    static bool holds(const std::string& text, const std::string& line) {
        const Lines lines = platform::splitLines(text);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// ---------------------------------------------------------------- creating

TEST_F(NewPrimaryZone, StartWizardWritesTheFirstFileAddsTheZoneAndShowsTheWizard) {
    // Typed with capitals: file name, records, catalogue and boot line below are all in lower
    // case.
    form.newname = "NewZone.tld";
    ASSERT_TRUE(CreatePrimaryZone(ws, form));
    EXPECT_TRUE(p.transcript.empty());

    // The name server in the SOA is built from the server's name and the zone: "alpha" and
    // "newzone.tld" give "alpha.newzone.tld.". The serial is not taken from `defaultserial`, which
    // SetUp sets to 100. The sections for servers, hosts and aliases are still empty at this
    // point.
    EXPECT_EQ(dir.read("c/dns/newzone.tld.DNS"),
              crlf({";[*-Vardolin-*]",
                    ";Primary / Forward Mapping File",
                    ";Origin added to names not ending in a dot :newzone.tld",
                    ";",
                    ";[SOA]",
                    "newzone.tld.     IN       SOA       alpha.newzone.tld. admin@zone.tld (",
                    "96110801",
                    "1080",
                    "3600",
                    "604800",
                    "86400",
                    ")",
                    ";",
                    ";[Name Servers]",
                    ";",
                    ";[Mail Servers]",
                    ";",
                    ";[Host Addresses]",
                    ";",
                    ";[Aliases]",
                    ";",
                    ";[Text Files]",
                    ";",
                    ";[Responsible Persons]",
                    ";"}));

    // Catalogue, boot file, loaded zone, selection.
    EXPECT_EQ(ws.maindata.primdns, (Lines{"zone.tld", "newzone.tld"}));
    EXPECT_EQ(ws.maindata.primfiles, (Lines{"zone.tld.dns", "newzone.tld.dns"}));
    // `primlines` holds the zone and file without the keyword, while the line in the boot file
    // itself starts with "primary".
    EXPECT_EQ(ws.main.primlines.back(), "newzone.tld     newzone.tld.DNS");
    EXPECT_TRUE(holds(boot(), "primary     newzone.tld     newzone.tld.DNS"));
    EXPECT_EQ(ws.createprimary.sourceofauth, (Lines{"newzone.tld.", "alpha.newzone.tld.", "admin@zone.tld", "96110801",
                                                    "1080", "3600", "604800", "86400"}));
    EXPECT_EQ(ws.maindata.primdnsname, "newzone.tld");
    EXPECT_EQ(ws.maindata.primfilename, "newzone.tld.DNS");

    // The dialog is hidden and emptied, the wizard shown, the tree untouched.
    EXPECT_FALSE(form.visible);
    EXPECT_EQ(form.newname, "");
    // The wizard takes over from here, so creating the zone sends the wizard notification but not
    // the one that rebuilds the tree.
    EXPECT_EQ(wizard, (Lines{"newzone.tld"}));
    EXPECT_EQ(treeFills, 0);
    EXPECT_EQ(p.events.front(), "progress|20");
    EXPECT_FALSE(p.progressShown);
}

TEST_F(NewPrimaryZone, AnAbsoluteNameMakesTheSameZoneAsWithoutItsDot) {
    // The closing dot is cut before file and boot line are named, so the file is "other.tld.DNS"
    // and not "other.tld..DNS".
    form.newname = "other.tld.";
    ASSERT_TRUE(CreatePrimaryZone(ws, form));
    EXPECT_TRUE(fs::exists(dir / "c/dns/other.tld.DNS"));
    EXPECT_TRUE(holds(boot(), "primary     other.tld     other.tld.DNS"));

    // The successful call above hid and emptied the form, so it is set up again. With case and
    // closing dot set aside, "ZONE.TLD." is the zone.tld loaded in SetUp.
    form.visible = true;
    form.newname = "ZONE.TLD.";
    EXPECT_FALSE(CreatePrimaryZone(ws, form));
    EXPECT_EQ(p.transcript.back(), "message|Attention!|A Zone by that name already exists.");
}

// Every refusal: its message, the dialog open with the name as typed, nothing
// written, the catalogue as it was.
TEST_F(NewPrimaryZone, RefusedNamesChangeNothing) {
    struct Case {
        std::string typed, message;
    };
    // The pairs show which refusal wins. "my zone.biz" has both a space and an unknown top-level
    // domain and is called invalid, while "my zone.tld" has just the space and is told of illegal
    // characters. A tab counts as an invalid name, not as an illegal character. The run of 64
    // letters is one more than the 63 that DNS allows between two dots.
    const std::vector<Case> cases = {
        // Refused only for its top-level domain: the message says where to add it.
        {"zone.biz",
         "You have entered an invalid name for a zone.\n\n\"biz\" is not in the list of top-level domains. Utilities > "
         "\"Modify TLD/Extensions\" adds it."},
        {"zone.biz.",
         "You have entered an invalid name for a zone.\n\n\"biz\" is not in the list of top-level domains. Utilities > "
         "\"Modify TLD/Extensions\" adds it."},
        // Refused for more than that: the message alone.
        {"my zone.biz", "You have entered an invalid name for a zone."},
        {"a..biz", "You have entered an invalid name for a zone."},
        {"", "You have entered an invalid name for a zone."},
        {"tld", "You have entered an invalid name for a zone."},
        {"my zone.tld", "You have entered illegal characters. Re-Enter."},
        {"a(b).tld", "You have entered illegal characters. Re-Enter."},
        {"ZONE.TLD", "A Zone by that name already exists."},
        {"Sec.tld", "A Zone by that name already exists."},
        // Shapes a name server cannot read as a zone name.
        {"a..tld", "You have entered an invalid name for a zone."},
        {".tld", "You have entered an invalid name for a zone."},
        {"a\tb.tld", "You have entered an invalid name for a zone."},
        {std::string(64, 'x') + ".tld", "You have entered an invalid name for a zone."},
    };
    // Boot file, folder and catalogue are noted once, before the loop, so a change slipped in by
    // one case also fails the cases after it.
    const std::string bootBefore = boot();
    const Lines filesBefore = dataFiles();
    const Lines dnsBefore = ws.maindata.primdns;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        p.transcript.clear();
        form.newname = c.typed;
        EXPECT_FALSE(CreatePrimaryZone(ws, form));
        EXPECT_EQ(p.transcript, (Lines{"message|Attention!|" + c.message}));
        EXPECT_EQ(form.newname, c.typed);
        EXPECT_TRUE(form.visible);
        EXPECT_EQ(boot(), bootBefore);
        EXPECT_EQ(dataFiles(), filesBefore);
        EXPECT_EQ(ws.maindata.primdns, dnsBefore);
        EXPECT_TRUE(wizard.empty());
    }
}

TEST_F(NewPrimaryZone, ATopLevelDomainAddedToTheListIsAcceptedAtOnce) {
    // The first attempt is refused and leaves "zone.biz" in the form. The second call, made after
    // the domain is added, therefore needs neither new input nor a reload.
    form.newname = "zone.biz";
    EXPECT_FALSE(CreatePrimaryZone(ws, form));
    ws.tldform.toadd = "biz";
    ASSERT_TRUE(addClick(ws));
    ASSERT_TRUE(CreatePrimaryZone(ws, form));
    EXPECT_TRUE(fs::exists(dir / "c/dns/zone.biz.DNS"));
}

TEST_F(NewPrimaryZone, TheHiddenNameRevealsTheXButtonAndWritesNothing) {
    const Lines filesBefore = dataFiles();
    // The phrase is caught before the name is checked: its spaces bring no complaint, and the call
    // returns false because no zone is made.
    form.newname = "LET US SEE BELOW";
    EXPECT_FALSE(ws.main.Button1Visible);
    EXPECT_FALSE(CreatePrimaryZone(ws, form));
    EXPECT_TRUE(ws.main.Button1Visible);
    EXPECT_EQ(p.transcript, (Lines{"message|Attention!|Background Form Now Accessable."}));
    EXPECT_TRUE(form.visible);
    EXPECT_EQ(dataFiles(), filesBefore);
    EXPECT_TRUE(wizard.empty());

    // Only the exact text: in lower case it is an ordinary (invalid) name.
    ws.main.Button1Visible = false;
    // The button is hidden again first; otherwise the flag left by the exact phrase would hide
    // whether the lower-case text sets it.
    form.newname = "let us see below";
    EXPECT_FALSE(CreatePrimaryZone(ws, form));
    EXPECT_FALSE(ws.main.Button1Visible);
}

TEST_F(NewPrimaryZone, AZoneFileThatCannotBeWrittenLeavesEverythingAsItWas) {
    // A folder where the file would go: the write is refused (even for root).
    fs::create_directories(dir / "c/dns/newzone.tld.DNS");
    // The boot file is compared as whole text: a zone whose file was never written must not be
    // named there, or the server would be told to load a missing file.
    const std::string bootBefore = boot();
    form.newname = "newzone.tld";
    EXPECT_FALSE(CreatePrimaryZone(ws, form));
    ASSERT_EQ(p.transcript.size(), 1u);
    EXPECT_TRUE(p.transcript[0].starts_with("message|Error...|The zone file newzone.tld.DNS could not be written: "))
        << p.transcript[0];
    EXPECT_TRUE(form.visible);
    EXPECT_EQ(form.newname, "newzone.tld");
    EXPECT_EQ(boot(), bootBefore);
    EXPECT_EQ(ws.maindata.primdns, (Lines{"zone.tld"}));
    // The progress display has to be closed on the failing path too, not just after success.
    EXPECT_FALSE(p.progressShown);
    EXPECT_TRUE(wizard.empty());
}

TEST_F(NewPrimaryZone, ABootFileThatCannotBeWrittenTakesTheNewZoneBack) {
    // A folder in place of the boot file makes its write fail, while the data folder still accepts
    // the zone file.
    fs::remove(dir / "c/WINNT/named.boot");
    fs::create_directories(dir / "c/WINNT/named.boot");
    form.newname = "newzone.tld";
    EXPECT_FALSE(CreatePrimaryZone(ws, form));
    ASSERT_EQ(p.transcript.size(), 1u);
    EXPECT_TRUE(p.transcript[0].starts_with("message|Error!|The boot file ")) << p.transcript[0];
    // The new file has to go again, along with the entries in `primdns`, `primfiles` and
    // `primlines`. The dialog stays open with its name, so the user can try again.
    EXPECT_FALSE(fs::exists(dir / "c/dns/newzone.tld.DNS"));
    EXPECT_EQ(ws.maindata.primdns, (Lines{"zone.tld"}));
    EXPECT_EQ(ws.maindata.primfiles, (Lines{"zone.tld.dns"}));
    EXPECT_EQ(ws.main.primlines.size(), 1u);
    EXPECT_TRUE(form.visible);
    EXPECT_EQ(form.newname, "newzone.tld");
    EXPECT_TRUE(wizard.empty());
}

TEST_F(NewPrimaryZone, AnExistingFileOfTheNewZonesNameIsReplaced) {
    // Stands for a file from an earlier zone. Its ending is in small letters, while the program
    // writes ".DNS".
    dir.write("c/dns/newzone.tld.dns", "left over\r\n");  // not in the catalogue, other case
    form.newname = "newzone.tld";
    ASSERT_TRUE(CreatePrimaryZone(ws, form));
    // One file remains, under its old spelling. On a case-sensitive file system a plain write
    // would have left both "newzone.tld.dns" and "newzone.tld.DNS", which Windows takes for the
    // same name.
    EXPECT_EQ(dataFiles(), (Lines{"cache.dns", "newzone.tld.dns", "zone.tld.DNS"}));
    EXPECT_TRUE(dir.read("c/dns/newzone.tld.dns").starts_with(";[*-Vardolin-*]\r\n"));
}

// ---------------------------------------------------------------- deleting

TEST_F(NewPrimaryZone, DeletingAZoneSavesItOncePerHostThenRemovesFileAndBootLine) {
    ws.debug.setOn(true);
    // One host is listed twice and another once, so the cleaning has to remove repeated entries as
    // well, and must leave the name from the other zone.
    ws.maindata.reverseignore = {"www.zone.tld.", "other.tld.", "www.zone.tld.", "ftp.zone.tld."};
    // The delete button acts on the selected zone, and loading a server selects none.
    SelectPrimaryZone(ws, 0);
    // Stealth answers for one deletion only: it skips the question and is set back to "OFF" by the
    // call.
    ws.maindata.stealth = "ON";

    ASSERT_TRUE(deleteprimClick(ws));
    EXPECT_TRUE(p.transcript.empty());  // stealth: no question
    EXPECT_EQ(ws.maindata.stealth, "OFF");
    // Each host removed is followed by a save that raises the serial by one: 100 becomes 101, 102
    // and then 103.
    EXPECT_EQ(ws.main.defaultserial, "103");  // three hosts, three saves
    EXPECT_EQ(ws.maindata.reverseignore, (Lines{"other.tld."}));
    EXPECT_FALSE(fs::exists(dir / "c/dns/zone.tld.DNS"));
    EXPECT_TRUE(ws.maindata.primdns.empty());
    EXPECT_TRUE(ws.main.primlines.empty());
    // Just the primary line goes; the secondary zone's line has to survive the rewriting of the
    // boot file.
    EXPECT_FALSE(holds(boot(), "primary     zone.tld     zone.tld.DNS"));
    EXPECT_TRUE(holds(boot(), "secondary     sec.tld     10.0.0.1     sec.tld.sec"));
    // The loaded records are emptied too, so that nothing of the deleted zone is left for a later
    // save to write out.
    EXPECT_TRUE(ws.createprimary.hostaddrs.empty());
    EXPECT_TRUE(ws.createprimary.sourceofauth.empty());
    EXPECT_EQ(treeFills, 1);
    EXPECT_FALSE(p.progressShown);
    EXPECT_EQ(p.events.front(), "busy");
    EXPECT_EQ(p.events.back(), "idle");

    // The log: begin, the three saves of the zone, end.
    const Lines log = platform::splitLines(dir.read("dns.log"));
    const auto begin = std::find(log.begin(), log.end(), "--Begin Deleting Primary File: zone.tld");
    const auto end = std::find(log.begin(), log.end(), "--End Deleting Primary File: zone.tld");
    // Both marks have to be found before they can serve as the bounds of the count below.
    ASSERT_NE(begin, log.end());
    ASSERT_NE(end, log.end());
    EXPECT_LT(begin, end);
    // Each host delete saves the zone and then the boot file; the deletion's
    // own boot write and the reload's write-back come after them.
    EXPECT_EQ(std::count(begin, end, std::string("--Begin Saving Bootfile")), 5);
}

TEST_F(NewPrimaryZone, DeletePrimaryAsksFirstAndCancelKeepsTheZone) {
    SelectPrimaryZone(ws, 0);
    const std::string bootBefore = boot();
    // With stealth off the question comes before any work: after Cancel the file, the boot text,
    // the serial and the tree are all as they were.
    p.button(Button::Cancel);
    EXPECT_FALSE(deleteprimClick(ws));
    EXPECT_EQ(p.transcript, (Lines{"box|Question!|Are you sure you want to delete zone.tld?|OK,Cancel"}));
    EXPECT_EQ(boot(), bootBefore);
    EXPECT_TRUE(fs::exists(dir / "c/dns/zone.tld.DNS"));
    EXPECT_EQ(ws.main.defaultserial, "100");
    EXPECT_EQ(treeFills, 0);

    // The selection outlives the Cancel, so the second click deletes the same zone without
    // selecting it again.
    p.button(Button::OK);
    EXPECT_TRUE(deleteprimClick(ws));
    EXPECT_FALSE(fs::exists(dir / "c/dns/zone.tld.DNS"));
    EXPECT_TRUE(ws.maindata.primdns.empty());
}

TEST_F(NewPrimaryZone, DeletePrimaryWithoutASelectedZoneIsRefused) {
    // SetUp loads the server but picks no zone, so the click is refused before the question is
    // asked.
    EXPECT_FALSE(deleteprimClick(ws));
    EXPECT_EQ(p.transcript, (Lines{"message|Error|You must first select a Zone."}));
    EXPECT_EQ(ws.maindata.primdns, (Lines{"zone.tld"}));
}

TEST_F(NewPrimaryZone, DeletingAZoneOutsideTheCatalogueReportsIt) {
    const std::string bootBefore = boot();
    // Called by name and not through the button, so there is no question; the name is not found in
    // the catalogue and nothing is written.
    EXPECT_FALSE(DeletePrimaryZone(ws, "nope.tld"));
    EXPECT_EQ(p.transcript, (Lines{"message|Attention!|Primary Zone processing Error. Please restore server."}));
    EXPECT_EQ(boot(), bootBefore);
}

TEST_F(NewPrimaryZone, DeletingAZoneWhoseFileIsMissingKeepsItInTheBootFile) {
    // Removed after the server was loaded, so the catalogue still names a file that is no longer
    // there.
    fs::remove(dir / "c/dns/zone.tld.DNS");
    const std::string bootBefore = boot();
    p.button(Button::OK);  // the zone loader's box
    EXPECT_FALSE(DeletePrimaryZone(ws, "zone.tld"));
    // Two prompts in order: the loader reports the file it could not read, then the deletion gives
    // up. The boot line is kept, as the zone was not deleted.
    EXPECT_EQ(p.transcript, (Lines{"ask|Information|Primary file loading error. Name:zone.tld.dns|OK",
                                   "message|Error!|This file does not exist."}));
    EXPECT_EQ(boot(), bootBefore);
    EXPECT_EQ(ws.maindata.primdns, (Lines{"zone.tld"}));
    EXPECT_EQ(ws.main.primlines.size(), 1u);
}

TEST_F(NewPrimaryZone, AFailedBootWriteKeepsTheZoneAndItsFile) {
    fs::remove(dir / "c/WINNT/named.boot");
    fs::create_directories(dir / "c/WINNT/named.boot");
    // This zone has no hosts on purpose. With hosts, the first save would already meet the
    // unwritable boot file; without them, the deletion's own boot write is what fails.
    dir.write("c/dns/zone.tld.DNS", crlf({"zone.tld. IN     SOA     ns1.zone.tld. admin.zone.tld. (", "1", "2", "3",
                                          "4", "5 )", "zone.tld.     IN     NS     ns1.zone.tld."}));
    EXPECT_FALSE(DeletePrimaryZone(ws, "zone.tld"));
    ASSERT_EQ(p.transcript.size(), 1u);
    EXPECT_TRUE(p.transcript[0].starts_with("message|Error!|The boot file ")) << p.transcript[0];
    // The zone file may go only after the boot file has been written. In the other order, a failed
    // write would leave a boot line that names a missing file.
    EXPECT_TRUE(fs::exists(dir / "c/dns/zone.tld.DNS"));
    EXPECT_EQ(ws.maindata.primdns, (Lines{"zone.tld"}));
    EXPECT_EQ(ws.maindata.primfiles, (Lines{"zone.tld.dns"}));
    EXPECT_EQ(ws.main.primlines.size(), 1u);
}

TEST_F(NewPrimaryZone, AHostSaveThatFailsStopsTheDeletionWithTheZoneKept) {
    // Raising the serial needs a number, so the save after the first host fails in the conversion.
    ws.main.defaultserial = "not a number";
    p.button(Button::OK);  // the save's conversion error
    EXPECT_FALSE(DeletePrimaryZone(ws, "zone.tld"));
    ASSERT_EQ(p.transcript.size(), 1u);
    EXPECT_TRUE(p.transcript[0].starts_with("ask|Error|'not a number' is not a valid integer value."))
        << p.transcript[0];
    // The file is compared in full: the host was already being removed in memory, but none of that
    // may reach the disk when the save fails.
    EXPECT_EQ(dir.read("c/dns/zone.tld.DNS"), zoneWithHosts());
    EXPECT_EQ(ws.maindata.primdns, (Lines{"zone.tld"}));
    EXPECT_TRUE(holds(boot(), "primary     zone.tld     zone.tld.DNS"));
}

TEST_F(NewPrimaryZone, AZoneWithoutAReadableSoaIsDeletedWithoutSaving) {
    // Hosts but no SOA: the zone cannot be saved, yet it can go.
    dir.write("c/dns/zone.tld.DNS", crlf({"www.zone.tld.     IN     A     10.0.0.2 "}));
    ws.maindata.reverseignore = {"www.zone.tld.", "other.tld."};
    // With no SOA the saves for each host are skipped, which the unchanged serial of 100 shows.
    // The host's entry in `reverseignore` is still cleared.
    EXPECT_TRUE(DeletePrimaryZone(ws, "zone.tld"));
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_EQ(ws.main.defaultserial, "100");
    EXPECT_EQ(ws.maindata.reverseignore, (Lines{"other.tld."}));
    EXPECT_FALSE(fs::exists(dir / "c/dns/zone.tld.DNS"));
    EXPECT_TRUE(ws.maindata.primdns.empty());
}

TEST_F(NewPrimaryZone, WhileTheWizardShowsTheTreeIsNotRebuilt) {
    form.newname = "newzone.tld";
    // Taken before the zone is created, so that creating and then deleting it must give back
    // exactly the same boot text.
    const std::string bootBefore = boot();
    ASSERT_TRUE(CreatePrimaryZone(ws, form));
    // The wizard's leave: silent deletion of the zone it was shown for.
    ws.notifications<ZoneNotifications>().wizardShowing = true;
    ws.maindata.stealth = "ON";
    // No selection is needed here, because creating the zone has made it the current one.
    ASSERT_TRUE(deleteprimClick(ws));
    EXPECT_TRUE(p.transcript.empty());
    // An ordinary deletion rebuilds the tree once. With the wizard showing the count stays 0,
    // though file, boot line and catalogue entry are removed as usual.
    EXPECT_EQ(treeFills, 0);
    EXPECT_FALSE(fs::exists(dir / "c/dns/newzone.tld.DNS"));
    EXPECT_EQ(boot(), bootBefore);
    EXPECT_EQ(ws.maindata.primdns, (Lines{"zone.tld"}));

    // The next deletion asks again.
    SelectPrimaryZone(ws, 0);
    p.button(Button::Cancel);
    // The silent deletion used up the stealth setting, so this click asks about zone.tld, which is
    // why a button had to be given.
    EXPECT_FALSE(deleteprimClick(ws));
    EXPECT_EQ(p.transcript.back(), "box|Question!|Are you sure you want to delete zone.tld?|OK,Cancel");
}

}  // namespace
