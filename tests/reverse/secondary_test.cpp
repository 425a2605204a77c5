/*
 * Drives the secondary-zone screens (tree, search, new, modify, delete) against a real boot file
 * in a temporary directory, with a scripted prompter in place of the user. Each test calls load,
 * which writes named.boot, loads it into the workspace and builds the tree, and then calls the
 * click handlers directly. Results are checked in the places that have to agree: the secondary
 * section on disk, the workspace's catalogue, the tree's captions and the prompter's transcript.
 * Handlers pass the chosen zone along through ws.maindata.secdnsname, so a selection has to come
 * before a modify or delete.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/text.h"
#include "platform/files.h"
#include "reverse/secondary.h"
#include "server/bootfile.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;

namespace {

// A server on drive C: boot file C:\WINNT\named.boot, data directory C:\DNS.
class SecondaryFixture : public ::testing::Test {
protected:
    // Members are built in declaration order, and ws is constructed from p, so p must stay above
    // it.
    TempDir dir;
    ScriptedPrompter p;
    Workspace ws{p};
    SecondaryTree tree;

    void SetUp() override {
        // Maps drive C to the temporary directory, so C:\WINNT\named.boot is the file that dir
        // sees as WINNT/named.boot. Tests that remove the drive make writes fail without touching
        // the files.
        ws.drives.set('C', dir.path().string());
        ws.settingsFile = dir / "settings.ini";
        ws.debug.setFile(dir / "dns.log");
        // These two empty files are the ones named by the cache and primary lines that load puts
        // in the boot file.
        dir.write("DNS/cache.dns", "");
        dir.write("DNS/zone.tld.DNS", "");
    }

    // Writes the boot file with these zone lines, loads it and builds the tree.
    void load(const std::vector<std::string>& zoneLines) {
        // The four backslashes in the literal put two into the boot file, whereas the path given
        // to tobeloaded below has single ones. The primary zone.tld is present in every test,
        // which the duplicate name check relies on.
        std::vector<std::string> lines = {"directory C:\\\\DNS", "cache . cache.dns", "primary zone.tld zone.tld.DNS"};
        lines.insert(lines.end(), zoneLines.begin(), zoneLines.end());
        dir.write("WINNT/named.boot", platform::joinLinesCrLf(lines));
        ws.maindata.tobeloaded = "C:\\WINNT\\named.boot";
        ws.maindata.tobelname = "alpha@alpha.zone.tld.";
        ASSERT_TRUE(LoadBootFile(ws, false));
        FillSecondaryTree(ws, tree);
        // Drops whatever loading recorded, so a test's exact comparisons of transcript and events
        // cover only its own actions.
        p.transcript.clear();
        p.events.clear();
    }

    std::string bootText() { return dir.read("WINNT/named.boot"); }

    // The lines of the written boot file's secondary section.
    std::vector<std::string> secondarySection() {
        // Collects the lines after the section header up to a line that is just ";" or the end of
        // the file. A missing header gives a marker entry instead of an empty list, so an empty
        // result proves that the section is there and holds no zones.
        auto lines = platform::splitLines(bootText());
        auto from = std::find(lines.begin(), lines.end(), ";[SECONDARY SERVERS]");
        std::vector<std::string> out;
        if (from == lines.end()) return {"<no section>"};
        for (auto it = from + 1; it != lines.end() && *it != ";"; ++it) out.push_back(*it);
        return out;
    }

    // Reads the tree in memory, not the file, so comparing it with secondarySection shows whether
    // the two still agree.
    std::vector<std::string> captions() const {
        std::vector<std::string> out;
        for (const auto& n : tree.TreeView2) out.push_back(n.text);
        return out;
    }

    // The absolute index of the "Secondary Record" node of the zone captioned `zone`.
    int recordNodeOf(const std::string& zone) const {
        // Absolute indexes count a zone and then its single child, so zone n sits at 2n and its
        // record at 2n + 1. For example, the second zone (n = 1) has node 2 and its record is node
        // 3.
        for (size_t n = 0; n < tree.TreeView2.size(); ++n)
            if (tree.TreeView2[n].text == zone) return int(2 * n + 1);
        return -1;
    }
};

// --- the tree ---

TEST_F(SecondaryFixture, TreeListsZonesSortedWithOneRecordChildEach) {
    // The input is out of order, has a capital in one name and includes a reverse zone. The tree
    // sorts and lowercases the names and leaves out the IN-ADDR.ARPA zone, so four lines give
    // three nodes at the top level.
    load({"secondary gamma.tld 10.0.0.3 gamma.dns", "secondary Alpha.tld 10.0.0.1 alpha.dns",
          "secondary beta.tld 10.0.0.2 10.0.0.4 beta.dns",
          "secondary 1.168.192.IN-ADDR.ARPA 10.0.0.1 r.sec ;192.168.1"});
    EXPECT_EQ(captions(), (std::vector<std::string>{"alpha.tld", "beta.tld", "gamma.tld"}));
    EXPECT_EQ(tree.numsec, 3);
    // An entry is the caption, a blank and the zone's position in the sorted tree; the search
    // tests depend on that position not being matched as text.
    EXPECT_EQ(tree.secfindlist, (std::vector<std::string>{"alpha.tld 0", "beta.tld 1", "gamma.tld 2"}));
    for (const auto& zone : tree.TreeView2) {
        ASSERT_EQ(zone.children.size(), 1u);
        EXPECT_EQ(zone.children[0].text, "Secondary Record");
        EXPECT_EQ(zone.children[0].imageIndex, 3);
        EXPECT_FALSE(zone.expanded);
    }
    // Three zones with one child each take indexes 0 to 5, so 4 is the third zone, 5 its record,
    // and 6 is past the end and gives a null pointer.
    EXPECT_EQ(tree.nodeAt(4)->text, "gamma.tld");
    EXPECT_EQ(tree.nodeAt(5)->text, "Secondary Record");
    EXPECT_EQ(tree.nodeAt(6), nullptr);
    // The last zone of the tree is current afterwards.
    EXPECT_EQ(ws.maindata.secdnsname, "gamma.tld");
    EXPECT_EQ(ws.maindata.secipaddr, "10.0.0.3");
}

TEST_F(SecondaryFixture, MouseDownSelectsZoneNodesAndSetsThePopUpMenu) {
    load({"secondary alpha.tld 10.0.0.1 alpha.dns", "secondary beta.tld 10.0.0.2 10.0.0.4 beta.dns"});
    // The arguments after the button are x, y and the absolute node index. Index 2 is the second
    // zone, because alpha.tld and its record take 0 and 1.
    TreeView2MouseDown(ws, tree, MouseButton::Right, 12, 34, 2);  // beta.tld
    EXPECT_EQ(ws.maindata.xcoordsec, 12);
    EXPECT_EQ(ws.maindata.ycoordsec, 34);
    EXPECT_EQ(ws.maindata.secdnsname, "beta.tld");
    EXPECT_EQ(ws.maindata.secipaddr, "10.0.0.2 10.0.0.4");
    EXPECT_TRUE(ws.main.deletesecondarybtnEnabled);
    EXPECT_TRUE(tree.popup.New1 && tree.popup.Delete2 && tree.popup.Edit3);

    // A record node neither selects nor allows New / Delete; Edit stays.
    TreeView2MouseDown(ws, tree, MouseButton::Right, 0, 0, 1);
    EXPECT_EQ(ws.maindata.secdnsname, "beta.tld");
    EXPECT_FALSE(tree.popup.New1);
    EXPECT_FALSE(tree.popup.Delete2);
    EXPECT_TRUE(tree.popup.Edit3);

    // A left press on a zone selects it and leaves the menu alone.
    TreeView2MouseDown(ws, tree, MouseButton::Left, 0, 0, 0);
    EXPECT_EQ(ws.maindata.secdnsname, "alpha.tld");
    // New1 is still false from the right press on the record node; a right press on this zone
    // would have set it.
    EXPECT_FALSE(tree.popup.New1);

    // Nowhere near a node.
    TreeView2MouseDown(ws, tree, MouseButton::Right, 500, 500, -1);
    EXPECT_FALSE(tree.popup.Delete2);
    EXPECT_TRUE(tree.popup.Edit3);
    EXPECT_TRUE(p.transcript.empty());
}

TEST_F(SecondaryFixture, FindWalksMatchesInTreeOrderThenStartsOver) {
    // Sorted, the zones are alpha, banana, cat and dog at positions 0 to 3, so the expected hits
    // follow the tree and not the boot file.
    load({"secondary cat.tld 10.0.0.3 cat.dns", "secondary alpha.tld 10.0.0.1 alpha.dns",
          "secondary dog.tld 10.0.0.4 dog.dns", "secondary banana.tld 10.0.0.2 banana.dns"});
    gotosecfieldChange(tree, "a");

    FindSecondary(ws, tree);
    EXPECT_TRUE(tree.TreeView2[0].expanded);  // alpha.tld
    EXPECT_EQ(tree.gotosecCaption, "Again");
    FindSecondary(ws, tree);
    EXPECT_FALSE(tree.TreeView2[0].expanded);  // the tree was rebuilt
    EXPECT_TRUE(tree.TreeView2[1].expanded);   // banana.tld
    FindSecondary(ws, tree);
    EXPECT_TRUE(tree.TreeView2[2].expanded);  // cat.tld; dog.tld has no "a"
    // The position is where the next search starts, one past the last hit: cat.tld is at 2, so 3.
    // Only dog.tld remains there, and the fourth search therefore runs off the end and resets.
    EXPECT_EQ(tree.searchPosition, 3);
    EXPECT_TRUE(p.transcript.empty());

    FindSecondary(ws, tree);
    EXPECT_EQ(p.transcript, (std::vector<std::string>{"message|Attention!|No further entries could be found."}));
    EXPECT_EQ(tree.gotosecCaption, "Find");
    EXPECT_EQ(tree.searchPosition, 0);
    for (const auto& z : tree.TreeView2) EXPECT_FALSE(z.expanded);
    // One busy entry per FindSecondary call, including the one that finds nothing, and the last
    // event shows that the busy state was ended on that path too.
    EXPECT_EQ(std::count(p.events.begin(), p.events.end(), "busy"), 4);
    EXPECT_EQ(p.events.back(), "idle");
}

TEST_F(SecondaryFixture, FindSearchesNamesOnlyAndTextChangesRestart) {
    load({"secondary alpha.tld 10.0.0.1 alpha.dns", "secondary beta.tld 10.0.0.2 beta.dns"});
    // "1" occurs only in the positions of secfindlist.
    gotosecfieldChange(tree, "1");
    // The list entry "beta.tld 1" contains the digit, so searching whole entries instead of the
    // name part would wrongly expand beta.tld.
    FindSecondary(ws, tree);
    EXPECT_EQ(p.transcript, (std::vector<std::string>{"message|Attention!|No further entries could be found."}));

    // Both names contain "tld", so two searches move on to the second zone. That makes the restart
    // at the first zone visible after the next text change.
    gotosecfieldChange(tree, "tld");
    FindSecondary(ws, tree);
    FindSecondary(ws, tree);
    EXPECT_TRUE(tree.TreeView2[1].expanded);
    // Editing the text starts over from the first zone.
    gotosecfieldChange(tree, "t");
    EXPECT_EQ(tree.gotosecCaption, "Find");
    FindSecondary(ws, tree);
    EXPECT_TRUE(tree.TreeView2[0].expanded);
    // Case matters.
    gotosecfieldChange(tree, "ALPHA");
    p.transcript.clear();
    FindSecondary(ws, tree);
    // The single entry is the message that nothing was found, since the captions are lowercase and
    // "ALPHA" matches none of them.
    EXPECT_EQ(p.transcript.size(), 1u);
}

// --- New secondary ---

TEST_F(SecondaryFixture, NewSecondaryIsWrittenLowercasedWithOneMaster) {
    load({"secondary beta.tld 10.0.0.2 beta.dns"});
    ws.main.defaultsecondary = "10.9.9.9";
    TcreatenewsecFields dlg;
    // Stale text from an earlier use; opening the wizard must clear it and fill the address from
    // the default secondary.
    dlg.newname = "left over";
    createsecwizClick(ws, dlg);
    EXPECT_TRUE(dlg.visible);
    EXPECT_EQ(dlg.page, TcreatenewsecFields::Page::One);
    EXPECT_EQ(dlg.newname, "");
    EXPECT_EQ(dlg.ipone, "10.9.9.9");

    dlg.newname = "NewZone.TLD";
    // Leaving page One validates the name and lowercases it, so page Two and the saved line work
    // with the lowercase form.
    dlg.Button1Click(ws);
    EXPECT_EQ(dlg.page, TcreatenewsecFields::Page::Two);
    EXPECT_EQ(dlg.newname, "newzone.tld");

    dlg.ipone = "10.0.0.1";
    // Accepting writes the boot file, reloads the catalogue from it and rebuilds the tree; the
    // dialog is cleared and hidden only after that has worked.
    dlg.OKBtnClick(ws, tree);
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_FALSE(dlg.visible);
    EXPECT_EQ(dlg.newname, "");
    // The data file name is the zone name plus ".DNS", and five blanks separate the fields.
    // Reloading lowercases file names, which is why secfiles below holds newzone.tld.dns while the
    // line on disk keeps the capitals.
    EXPECT_EQ(secondarySection(),
              (std::vector<std::string>{"secondary     beta.tld     10.0.0.2     beta.dns",
                                        "secondary     newzone.tld     10.0.0.1     newzone.tld.DNS"}));
    EXPECT_EQ(captions(), (std::vector<std::string>{"beta.tld", "newzone.tld"}));
    EXPECT_EQ(tree.TreeView2[1].children.at(0).text, "Secondary Record");
    EXPECT_EQ(tree.numsec, 2);
    // The catalogue was reloaded from the file.
    EXPECT_EQ(ws.maindata.secdns, (std::vector<std::string>{"beta.tld", "newzone.tld"}));
    EXPECT_EQ(ws.maindata.secfiles, (std::vector<std::string>{"beta.dns", "newzone.tld.dns"}));
}

TEST_F(SecondaryFixture, NewSecondaryNameChecks) {
    load({"secondary beta.tld 10.0.0.2 beta.dns"});
    const std::string before = bootText();
    struct Case {
        std::string name, expected;
    };
    // The first case is the primary zone that load always writes, so the check has to look at
    // primary zones as well as secondary ones.
    const Case cases[] = {
        {"zone.tld", "message|Attention!|A Zone by that name already exists."},
        {"beta.tld", "message|Attention!|A Zone by that name already exists."},
        // The name is lowercased once accepted, so capitals would make a twin.
        {"BETA.tld", "message|Attention!|A Zone by that name already exists."},
        {"my zone.tld", "message|Error.|You have entered bad characters in the name field. Re-Enter."},
        {"a@b.tld", "message|Error.|You have entered bad characters in the name field. Re-Enter."},
        {"", "message|Error.|You must first enter a Zone Name."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TcreatenewsecFields dlg;
        createsecwizClick(ws, dlg);
        dlg.newname = c.name;
        p.transcript.clear();
        dlg.Button1Click(ws);
        EXPECT_EQ(p.transcript, (std::vector<std::string>{c.expected}));
        EXPECT_EQ(dlg.page, TcreatenewsecFields::Page::One);
        // A refused name stays as typed: "BETA.tld" keeps its capitals because lowercasing happens
        // only once the name is accepted.
        EXPECT_EQ(dlg.newname, c.name);
    }
    EXPECT_EQ(bootText(), before);
}

TEST_F(SecondaryFixture, NewSecondaryAddressChecksAndCancels) {
    load({});
    const std::string before = bootText();
    TcreatenewsecFields dlg;
    createsecwizClick(ws, dlg);
    dlg.newname = "new.tld";
    dlg.Button1Click(ws);
    ASSERT_EQ(dlg.page, TcreatenewsecFields::Page::Two);

    struct Case {
        std::string ip, expected;
    };
    const Case cases[] = {
        {"10.0.0.1 ", "message|Error.|You have entered bad characters in the name field. Re-Enter."},
        {"10.0.0;1", "message|Error.|You have entered bad characters in the name field. Re-Enter."},
        {"10.0.1", "message|Error.|You have entered an invalid IP address. Re-Enter."},
        {"", "message|Error.|You have entered an invalid IP address. Re-Enter."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip);
        dlg.ipone = c.ip;
        p.transcript.clear();
        // The same dialog serves all the cases, so a refusal has to leave it open and usable for
        // the next attempt.
        dlg.OKBtnClick(ws, tree);
        EXPECT_EQ(p.transcript, (std::vector<std::string>{c.expected}));
        EXPECT_TRUE(dlg.visible);
        EXPECT_TRUE(ws.main.seclines.empty());
    }
    EXPECT_EQ(bootText(), before);

    dlg.Button2Click();  // "Cancel" on page Two
    EXPECT_EQ(dlg.page, TcreatenewsecFields::Page::One);
    EXPECT_TRUE(dlg.visible);
    dlg.Button3Click();  // "Cancel" on page One
    EXPECT_FALSE(dlg.visible);
    EXPECT_EQ(bootText(), before);
}

TEST_F(SecondaryFixture, NewSecondaryKeepsTheCatalogueWhenTheBootFileCannotBeWritten) {
    load({});
    TcreatenewsecFields dlg;
    createsecwizClick(ws, dlg);
    dlg.newname = "new.tld";
    dlg.Button1Click(ws);
    dlg.ipone = "10.0.0.1";
    // Removed only after page One has been accepted, so that the write is the step that fails.
    ws.drives.remove('C');  // the boot file's folder cannot be reached any more
    dlg.OKBtnClick(ws, tree);
    ASSERT_EQ(p.transcript.size(), 1u);
    EXPECT_TRUE(startsWith(p.transcript[0], "message|"));
    // A zone that did not reach the file must not stay in memory either, or the catalogue and the
    // disk would disagree. The dialog keeps its input so that the user can try again.
    EXPECT_TRUE(ws.main.seclines.empty());
    EXPECT_TRUE(dlg.visible);
    EXPECT_EQ(dlg.newname, "new.tld");
}

// --- Modify secondary ---

TEST_F(SecondaryFixture, ModifyShowsEachMasterAndSavesWithTrailingBlanks) {
    // Four blanks lie between the masters here. The form must still show two entries, with no
    // empty ones from the extra blanks.
    load({"secondary beta.tld 10.0.0.1    10.0.0.2 beta.tld.DNS", "secondary alpha.tld 10.0.0.9 alpha.dns"});
    TcreasecformFields form;
    // beta.tld is second after sorting, so this opens node 3.
    TreeView2DblClick(ws, tree, form, recordNodeOf("beta.tld"));
    ASSERT_TRUE(form.visible);
    EXPECT_EQ(ws.maindata.fileclicksec, "Secondary Record");
    EXPECT_EQ(ws.maindata.zoneclicksec, "beta.tld");
    EXPECT_EQ(form.name, "beta.tld");
    EXPECT_EQ(form.secondaryips, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));

    EXPECT_TRUE(form.BitBtn1Click(ws, tree));
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_FALSE(form.visible);
    EXPECT_EQ(form.name, "");
    // Saving puts a blank after each master, including the last, and then the usual five before
    // the file name. That makes six blanks before beta.tld.DNS, while the untouched alpha.tld line
    // keeps five.
    const std::string line = "beta.tld     10.0.0.1 10.0.0.2      beta.tld.DNS";
    // Entries in seclines lack the "secondary" keyword, which appears only in the boot file.
    EXPECT_NE(std::find(ws.main.seclines.begin(), ws.main.seclines.end(), line), ws.main.seclines.end());
    EXPECT_EQ(secondarySection(), (std::vector<std::string>{"secondary     alpha.tld     10.0.0.9     alpha.dns",
                                                            "secondary     " + line}));
}

TEST_F(SecondaryFixture, ModifyRenamesTheZoneAndItsFile) {
    load({"secondary beta.tld 10.0.0.1 beta.dns", "secondary alpha.tld 10.0.0.9 alpha.dns"});
    TcreasecformFields form;
    // The pop-up menu's Edit opens the same form as a double click on the record node.
    Edit3Click(ws, tree, form, recordNodeOf("beta.tld"));
    ASSERT_TRUE(form.visible);
    form.name = "gamma.tld";
    form.ipaddress = "10.0.0.5";
    // Appends the typed address to the list and empties the field for the next one.
    form.addsecClick(ws);
    EXPECT_EQ(form.ipaddress, "");
    ASSERT_TRUE(form.BitBtn1Click(ws, tree));

    // The rename replaces the old line instead of adding a second one, and the file changes from
    // beta.dns to a name derived from the new zone name.
    EXPECT_EQ(secondarySection(),
              (std::vector<std::string>{"secondary     alpha.tld     10.0.0.9     alpha.dns",
                                        "secondary     gamma.tld     10.0.0.1 10.0.0.5      gamma.tld.DNS"}));
    EXPECT_EQ(captions(), (std::vector<std::string>{"alpha.tld", "gamma.tld"}));
    // The grid row keeps the blank after the last master and holds the file name in lowercase.
    EXPECT_EQ(ws.main.secondarygrid[1], (Grid3::value_type{"gamma.tld", "10.0.0.1 10.0.0.5 ", "gamma.tld.dns"}));

    // The catalogue follows the new name: a rebuild shows it, and the zone can
    // be selected and opened again.
    sectreesortClick(ws, tree);
    EXPECT_EQ(captions(), (std::vector<std::string>{"alpha.tld", "gamma.tld"}));
    TreeView2MouseDown(ws, tree, MouseButton::Left, 0, 0, 2);
    EXPECT_EQ(ws.maindata.secdnsname, "gamma.tld");
    TreeView2DblClick(ws, tree, form, 3);
    // The blank after the last master must not come back as an empty third entry when the line is
    // split again.
    EXPECT_EQ(form.secondaryips, (std::vector<std::string>{"10.0.0.1", "10.0.0.5"}));
    // A second save of the renamed zone still finds its line.
    form.selected = 0;
    form.deletesecClick(ws);
    ASSERT_TRUE(form.BitBtn1Click(ws, tree));
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_EQ(secondarySection(),
              (std::vector<std::string>{"secondary     alpha.tld     10.0.0.9     alpha.dns",
                                        "secondary     gamma.tld     10.0.0.5      gamma.tld.DNS"}));
}

TEST_F(SecondaryFixture, ModifyMasterListChecks) {
    load({"secondary beta.tld 10.0.0.1 beta.dns"});
    const std::string before = bootText();
    TcreasecformFields form;
    TreeView2DblClick(ws, tree, form, 1);
    ASSERT_TRUE(form.visible);

    // The last value has four parts separated by dots, like an address, and is refused all the
    // same: its first part, "a b", contains a blank and is no number.
    for (const std::string bad : {"10.0.1", "10.0.0.1;", "", "a b.c.d.e"}) {
        SCOPED_TRACE(bad);
        form.ipaddress = bad;
        p.transcript.clear();
        form.addsecClick(ws);
        EXPECT_EQ(p.transcript,
                  (std::vector<std::string>{"message|Error.|Your IP address is entered incorrectly. Re-Enter."}));
        EXPECT_EQ(form.secondaryips.size(), 1u);
    }
    // Duplicates are allowed.
    form.ipaddress = "10.0.0.1";
    form.addsecClick(ws);
    EXPECT_EQ(form.secondaryips, (std::vector<std::string>{"10.0.0.1", "10.0.0.1"}));

    p.transcript.clear();
    // Nothing is selected yet, so the handler reports that and removes nothing.
    form.deletesecClick(ws);
    EXPECT_EQ(p.transcript, (std::vector<std::string>{"message|Attention!|You must first select an IP."}));
    // Removes the second entry before the first, so both indexes are valid when used.
    form.selected = 1;
    form.deletesecClick(ws);
    form.selected = 0;
    form.deletesecClick(ws);
    EXPECT_TRUE(form.secondaryips.empty());

    p.transcript.clear();
    EXPECT_FALSE(form.BitBtn1Click(ws, tree));
    EXPECT_EQ(p.transcript,
              (std::vector<std::string>{"message|Attention!|You must have at least one corresponding IP."}));
    EXPECT_TRUE(form.visible);
    EXPECT_EQ(bootText(), before);

    // A name that cannot be one field of the boot line is refused too.
    form.secondaryips = {"10.0.0.7"};
    form.name = "two words";
    p.transcript.clear();
    EXPECT_FALSE(form.BitBtn1Click(ws, tree));
    EXPECT_EQ(
        p.transcript,
        (std::vector<std::string>{"message|Error.|You have entered bad characters in the name field. Re-Enter."}));
    form.name = "";
    p.transcript.clear();
    EXPECT_FALSE(form.BitBtn1Click(ws, tree));
    EXPECT_EQ(p.transcript, (std::vector<std::string>{"message|Error.|You must first enter a Zone Name."}));
    EXPECT_EQ(bootText(), before);

    form.Button1Click();  // Cancel
    EXPECT_FALSE(form.visible);
    EXPECT_EQ(bootText(), before);
}

TEST_F(SecondaryFixture, ModifyNeedsASelectedZoneAndARecordNode) {
    load({"secondary beta.tld 10.0.0.1 beta.dns"});
    TcreasecformFields form;
    // Only a record node opens the form. A zone node or -1 is ignored without a message.
    TreeView2DblClick(ws, tree, form, 0);  // the zone node itself
    TreeView2DblClick(ws, tree, form, -1);
    EXPECT_FALSE(form.visible);
    EXPECT_TRUE(p.transcript.empty());

    // Loading left beta.tld selected; without a selection, even a valid record node gives only the
    // message.
    ws.maindata.secdnsname.clear();
    TreeView2DblClick(ws, tree, form, 1);
    EXPECT_FALSE(form.visible);
    EXPECT_EQ(p.transcript, (std::vector<std::string>{"message|Error|You must first select a Zone."}));
}

// --- Delete secondary ---

TEST_F(SecondaryFixture, DeleteAsksThenRemovesTheLineAndKeepsTheFile) {
    load({"secondary alpha.tld 10.0.0.1 alpha.dns", "secondary beta.tld 10.0.0.2 beta.dns"});
    // Stands for zone data already received. Deleting the zone removes its boot line, and this
    // content must survive.
    dir.write("DNS/beta.dns", "transferred");
    // Turns on logging to the dns.log file chosen in SetUp, which is read back below.
    ws.debug.setOn(true);
    TreeView2MouseDown(ws, tree, MouseButton::Left, 0, 0, 2);  // beta.tld

    // The answer is queued before the call, since the handler asks its question while it runs.
    p.button(Button::OK);
    deletesecondarybtnClick(ws, tree);
    EXPECT_EQ(p.transcript,
              (std::vector<std::string>{"box|Question!|Are you sure you want to delete beta.tld?|OK,Cancel"}));
    EXPECT_EQ(secondarySection(), (std::vector<std::string>{"secondary     alpha.tld     10.0.0.1     alpha.dns"}));
    EXPECT_EQ(captions(), (std::vector<std::string>{"alpha.tld"}));
    EXPECT_EQ(tree.numsec, 1);
    EXPECT_EQ(dir.read("DNS/beta.dns"), "transferred");

    auto log = platform::splitLines(dir.read("dns.log"));
    auto begin = std::find(log.begin(), log.end(), "--Begin Deleting Secondary: beta.tld");
    auto end = std::find(log.begin(), log.end(), "--End Deleting Secondary: beta.tld");
    ASSERT_NE(begin, log.end());
    ASSERT_NE(end, log.end());
    EXPECT_LT(begin, end);
    // Searching only between the two markers proves that the boot file is saved as part of the
    // deletion, not before or after it.
    EXPECT_NE(std::find(begin, end, "--Begin Saving Bootfile"), end);

    // Progress 50; the boot file's write completes and hides it (100); 75, 100, hidden.
    std::vector<std::string> progress;
    for (const auto& e : p.events)
        if (startsWith(e, "progress|")) progress.push_back(e);
    EXPECT_EQ(progress, (std::vector<std::string>{"progress|50", "progress|100", "progress|75", "progress|100"}));
    EXPECT_FALSE(p.progressShown);
}

TEST_F(SecondaryFixture, DeleteCancelledOrWithoutSelectionChangesNothing) {
    load({"secondary beta.tld 10.0.0.2 beta.dns"});
    const std::string before = bootText();
    p.button(Button::Cancel);
    // No mouse press is needed, because loading leaves the last zone of the tree selected, here
    // the only one.
    deletesecondarybtnClick(ws, tree);
    EXPECT_EQ(p.transcript,
              (std::vector<std::string>{"box|Question!|Are you sure you want to delete beta.tld?|OK,Cancel"}));
    EXPECT_EQ(ws.main.seclines.size(), 1u);

    ws.maindata.secdnsname.clear();
    p.transcript.clear();
    deletesecondarybtnClick(ws, tree);
    EXPECT_EQ(p.transcript, (std::vector<std::string>{"message|Error|You must first select a Zone."}));
    EXPECT_EQ(bootText(), before);
}

TEST_F(SecondaryFixture, DeleteWithStealthAsksNothingAndTurnsItOff) {
    load({"secondary beta.tld 10.0.0.2 beta.dns"});
    // Stealth suppresses the question, so no button is queued. It works for one deletion: the
    // handler sets it back to OFF, and the next one asks again.
    ws.maindata.stealth = "ON";
    deletesecondarybtnClick(ws, tree);
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_EQ(ws.maindata.stealth, "OFF");
    // An empty list means the section header is still written with no zones under it; a missing
    // header would give the marker entry.
    EXPECT_TRUE(secondarySection().empty());
    EXPECT_TRUE(tree.TreeView2.empty());
    EXPECT_EQ(tree.numsec, 0);
}

TEST_F(SecondaryFixture, DeleteFindsAZoneWrittenWithCapitals) {
    load({"secondary Beta.TLD 10.0.0.2 beta.dns", "secondary alpha.tld 10.0.0.1 alpha.dns"});
    TreeView2MouseDown(ws, tree, MouseButton::Left, 0, 0, 2);
    // The selected name is lowercase while the boot line says Beta.TLD, so finding the line to
    // delete has to ignore case.
    ASSERT_EQ(ws.maindata.secdnsname, "beta.tld");
    p.button(Button::OK);
    deletesecondarybtnClick(ws, tree);
    EXPECT_EQ(secondarySection(), (std::vector<std::string>{"secondary     alpha.tld     10.0.0.1     alpha.dns"}));
}

TEST_F(SecondaryFixture, DeleteKeepsTheZoneWhenTheBootFileCannotBeWritten) {
    load({"secondary beta.tld 10.0.0.2 beta.dns"});
    const std::string before = bootText();
    ws.drives.remove('C');
    // With the question suppressed, the one transcript entry expected below is the report of the
    // failed write.
    ws.maindata.stealth = "ON";
    EXPECT_FALSE(DeleteSecondary(ws));
    EXPECT_EQ(p.transcript.size(), 1u);
    // The line is kept in its normalized form with five blanks, although the boot file was written
    // with single ones.
    EXPECT_EQ(ws.main.seclines, (std::vector<std::string>{"beta.tld     10.0.0.2     beta.dns"}));
    EXPECT_EQ(ws.maindata.secdnsname, "beta.tld");
    // bootText reads through the temporary directory and not through drive C, so it still works
    // after the drive is removed.
    EXPECT_EQ(bootText(), before);
}

}  // namespace
