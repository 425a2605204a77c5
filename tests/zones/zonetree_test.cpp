/*
 * Drives the tree of primary zones through its mouse handlers, menu commands, search and editors,
 * against a small server whose zone files lie in a temporary folder. A press stores the node under
 * the pointer in the tree and makes a pressed zone current. The expansion then reads the zone's
 * file into the shared workspace and lists its records, and the later commands act on the stored
 * node. So a test opens a zone, presses a node, and then calls the command. Results are read back
 * from the tree's captions, the workspace, the files on disk and the transcript of scripted
 * dialogs, whose answers must be queued before the call that asks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/tld.h"
#include "platform/files.h"
#include "server/bootfile.h"
#include "tests/support/server_fixture.h"
#include "zones/notifications.h"
#include "zones/records.h"
#include "zones/zonefile.h"
#include "zones/zonetree.h"

namespace fs = std::filesystem;
using namespace vardolin;
using vardolin::testing::crlf;
using vardolin::testing::Lines;
using vardolin::testing::ZoneServer;

namespace {

// The five numbers stand in the order serial, refresh, retry, expire, minimum. The serial is "1",
// which the test of the SOA editor expects to see again. Both names end with a dot, so they are
// absolute and get no zone name added.
std::string soa(const std::string& zone) {
    return crlf({";[SOA]", zone + ". IN     SOA     ns1." + zone + ". admin." + zone + ". (", "1", "3600", "600",
                 "86400", "3600 )"});
}

// 'zone.tld': two name servers (one written "@"), a mail server, three hosts
// (one written "@"), an alias and two responsible-person records of the same
// person, both paired with its one text record.
std::string zoneTld() {
    // The second "john" RP record must stay last: the fixture for other records cuts this text
    // from that record to its end, and a record added after it would be lost there.
    return soa("zone.tld") +
           crlf({"zone.tld.     IN     NS     ns1.zone.tld.", "zone.tld.     IN     NS     @",
                 "zone.tld.     IN     MX     10     mail.zone.tld. ", "ns1.zone.tld.     IN     A     10.0.0.1 ",
                 "mail.zone.tld.     IN     A     10.0.0.2 ", "@     IN     A     10.0.0.3 ",
                 "www.zone.tld.     IN     CNAME     ns1.zone.tld. ",
                 "john     IN     RP     john.zone.tld.  john.zone.tld. ", "john     IN     TXT     \"ext1234\" ",
                 "john     IN     RP     jd.zone.tld.  john.zone.tld. "});
}

// One name server and one host, so an index of "1" in the host list cannot come from this zone.
// That is how a test tells it from 'zone.tld', which has three hosts.
std::string subZoneTld() {
    return soa("sub.zone.tld") +
           crlf({"sub.zone.tld.     IN     NS     ns1.sub.zone.tld.", "ns1.sub.zone.tld.     IN     A     10.1.0.1 "});
}

// Gives the transcript entry of the question asked for a host name typed without its zone. For
// "host9" the candidate is "host9.zone.tld.", whose own final dot also ends the sentence in front
// of "Click".
std::string hostQuestion(const std::string& typed, const std::string& candidate) {
    return "question+suppress|You entered \"" + typed + "\" in the name field. This will reference " + candidate +
           " Click \"OK\" to accept this, or \"Cancel\" to modify your entry.";
}

// Positions of the category nodes under a zone, used as the second number of a NodeRef. They must
// follow the order in which the tree builds the categories, which the first test checks by
// caption.
constexpr int kUpdateTimingRow = 0, kNameServersRow = 1, kMailServersRow = 2, kHostsRow = 3, kAliasesRow = 4,
              kPersonsRow = 5;

// A server on drive C (a temporary folder) serving 'zone.tld', 'sub.zone.tld'
// and 'azone.tld'; the tree is built from the catalogue. Sorted, the zones are
// azone.tld (row 0), sub.zone.tld (1), zone.tld (2).
class ZoneTree : public ::testing::Test, protected ZoneServer {
protected:
    // The subscriptions below are declared after the tree, so they are destroyed before it, and
    // the tree outlives everything that was set up to follow it.
    PrimaryTree tree;
    std::vector<Subscription> follow;
    RecordEditors editors;

    // These are rows of the sorted tree, not places in the catalogue. The catalogue keeps the
    // order of the boot file, so 'zone.tld' is row 2 here but primdns[1], and 'azone.tld' is row 0
    // but primdns[2].
    [[maybe_unused]] static constexpr int kAzone = 0;
    static constexpr int kSub = 1, kZone = 2;

    // The zone files are written before the server is loaded, and the tree is filled last because
    // it is built from the loaded catalogue. The default serial starts at "100" so that a deletion
    // shows as "101" and a cancelled one as no change.
    void SetUp() override {
        ws.main.defaultserial = "100";
        dir.write("c/dns/zone.tld.DNS", zoneTld());
        dir.write("c/dns/sub.zone.tld.DNS", subZoneTld());
        dir.write("c/dns/azone.tld.DNS", soa("azone.tld"));
        // 'sub.zone.tld' first: a lookup that only compares the ends of the
        // names would take it for 'zone.tld'.
        ASSERT_TRUE(loadServer({"primary sub.zone.tld sub.zone.tld.DNS", "primary zone.tld zone.tld.DNS",
                                "primary azone.tld azone.tld.DNS"}));
        // The catalogue is still unsorted at this point; tests that break an entry by its index
        // rely on this order.
        ASSERT_EQ(ws.maindata.primdns, (Lines{"sub.zone.tld", "zone.tld", "azone.tld"}));
        ASSERT_TRUE(p.transcript.empty());
        // Events of the load are dropped, so the first event a test finds is its own. The search
        // test needs this to see "busy" at the front.
        p.events.clear();
        follow = FollowPrimaryTree(ws, tree);
        FillPrimaryTree(ws, tree);
    }

    // Reads the file from disk each time it is called, so a test can compare the text before and
    // after a command.
    std::string fileText(const std::string& zone = "zone.tld") const { return dir.read("c/dns/" + zone + ".DNS"); }

    // Opens a zone as the user does: a press on its node, then the expansion.
    void open(int zone) {
        // The press comes first because it makes the zone current, as it would for a user; the
        // expansion then loads the file and builds the record nodes.
        TreeView1MouseDown(ws, tree, false, 10, 20, NodeRef{zone});
        TreeView1Expanding(ws, tree, NodeRef{zone});
        // Whatever the load said is dropped here. A test that wants to check messages of an
        // expansion has to call the handler itself.
        p.transcript.clear();
    }
    // The right button is the default because it is the one that sets the menu states. Tests of
    // the double click pass false, since a left press is enough to store the node.
    void press(NodeRef ref, bool right = true) { TreeView1MouseDown(ws, tree, right, 5, 7, ref); }

    // An empty NodeRef gives the zones themselves. The result of childrenOf is used without a test
    // for null, so the parent must be a node that exists in the tree.
    Lines captions(NodeRef parent) const {
        Lines out;
        for (const auto& n : *tree.childrenOf(parent)) out.push_back(n.text);
        return out;
    }
    // The row counts from 0 within its category. It is the place of the node, which for a repeated
    // caption need not be the index of the record that a command works on.
    static NodeRef record(int zone, int category, int row) { return NodeRef{zone, category, row}; }
};

// ------------------------------------------------------------------ building

TEST_F(ZoneTree, FillBuildsSortedCollapsedZonesWithTheirCategories) {
    // The boot file named 'sub.zone.tld' first, so this order shows that the tree sorts and does
    // not follow the catalogue.
    EXPECT_EQ(captions(NodeRef{}), (Lines{"azone.tld", "sub.zone.tld", "zone.tld"}));
    for (const auto& zone : tree.TreeView1) {
        EXPECT_EQ(zone.imageIndex, kZoneNodeImage);
        EXPECT_FALSE(zone.expanded);
        ASSERT_EQ(zone.children.size(), 6u);
        Lines cats;
        for (const auto& c : zone.children) {
            cats.push_back(c.text);
            EXPECT_EQ(c.imageIndex, kCategoryNodeImage);
            EXPECT_TRUE(c.children.empty());
        }
        EXPECT_EQ(cats, (Lines{"Update Timing", "Name Servers", "Mail Servers", "Host Addresses", "Aliases",
                               "Responsible Persons"}));
    }
    // Each entry is a zone name, a blank and the row of its node. The list must agree with the
    // sorted tree, or a row taken from it would lead to another zone.
    EXPECT_EQ(tree.primfindlist, (Lines{"azone.tld 0", "sub.zone.tld 1", "zone.tld 2"}));
    EXPECT_EQ(tree.numprim, 3);
    EXPECT_EQ(ws.maindata.primdnssort, (Lines{"azone.tld", "sub.zone.tld", "zone.tld"}));
    // The sorted file list runs parallel to the sorted zone list: entry 1 is the file of
    // 'sub.zone.tld' in both. The names are in lower case although the boot file spells the ending
    // ".DNS".
    EXPECT_EQ(ws.maindata.primfilesort, (Lines{"azone.tld.dns", "sub.zone.tld.dns", "zone.tld.dns"}));
}

// The underscore is taken out of "sub_zone.tld" and the result is written back to the catalogue,
// so node and catalogue keep the same name and later lookups by name still match. The current file
// name is emptied as well.
TEST_F(ZoneTree, FillCleansZoneNamesAndLeavesNoZoneCurrent) {
    ws.maindata.primdns[0] = "sub_zone.tld";
    ws.maindata.primfilename = "zone.tld.dns";
    FillPrimaryTree(ws, tree);
    EXPECT_EQ(ws.maindata.primdns[0], "subzone.tld");
    EXPECT_EQ(captions(NodeRef{}), (Lines{"azone.tld", "subzone.tld", "zone.tld"}));
    EXPECT_EQ(ws.maindata.primfilename, "");
}

// ------------------------------------------------------- mouse press and menu

// A catalogue whose file list ends before its zone list (a zone whose file
// the boot file lost): opening that zone's node loads nothing under it, not
// the zone that was current before.
TEST_F(ZoneTree, AZoneWithoutItsFileInTheCatalogueOpensNothing) {
    // Another zone is loaded first, so that records left over from it would show up under the
    // wrong node if the expansion went on without a file.
    open(kZone);
    ASSERT_EQ(ws.createprimary.dnsname, "zone.tld");
    // The file list is in catalogue order, so one remaining entry belongs to 'sub.zone.tld', while
    // 'azone.tld' at index 2 lies past the end of the list.
    ws.maindata.primfiles.resize(1);  // only sub.zone.tld keeps its file
    // The expansion is called without a press before it. A press would change the current zone
    // itself and hide what the expansion does.
    TreeView1Expanding(ws, tree, NodeRef{kAzone});
    EXPECT_EQ(ws.maindata.primdnsname, "zone.tld");
    EXPECT_EQ(ws.createprimary.dnsname, "zone.tld");
    for (const auto& category : *tree.childrenOf(NodeRef{kAzone}))
        EXPECT_TRUE(category.children.empty()) << category.text;
}

// Modify1 opens an empty editor, so it is enabled on categories that take new records, and not on
// Update Timing, whose six values are fixed. Those values can be edited but not deleted. A zone
// node can be deleted, and a record can be both edited and deleted.
TEST_F(ZoneTree, MenuStatesFollowTheNodeUnderThePointer) {
    open(kZone);
    struct Case {
        const char* what;
        NodeRef node;
        PopupMenu1 menu;
    } cases[] = {
        {"zone", NodeRef{kZone}, {false, true, false}},
        {"Update Timing", NodeRef{kZone, kUpdateTimingRow}, {false, false, false}},
        {"Serial", record(kZone, kUpdateTimingRow, 1), {false, false, true}},
        {"Name Servers", NodeRef{kZone, kNameServersRow}, {true, false, false}},
        {"Responsible Persons", NodeRef{kZone, kPersonsRow}, {true, false, false}},
        {"host record", record(kZone, kHostsRow, 0), {false, true, true}},
        {"alias record", record(kZone, kAliasesRow, 0), {false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The menu is reset for each case, so a state that the press failed to set cannot pass as
        // the state left by the case before.
        tree.popup = PopupMenu1{};
        press(c.node);
        EXPECT_EQ(tree.popup.Modify1, c.menu.Modify1);
        EXPECT_EQ(tree.popup.Delete1, c.menu.Delete1);
        EXPECT_EQ(tree.popup.Edit2, c.menu.Edit2);
    }
}

// The point is kept as text, so 12 becomes "12". A left press is enough to make the zone current
// and to enable its deletion; no expansion is needed.
TEST_F(ZoneTree, PressRemembersThePointAndMakesAZoneCurrent) {
    TreeView1MouseDown(ws, tree, false, 12, 34, NodeRef{kSub});
    EXPECT_EQ(ws.maindata.xcoord, "12");
    EXPECT_EQ(ws.maindata.ycoord, "34");
    EXPECT_EQ(ws.maindata.primfilename, "sub.zone.tld.dns");
    EXPECT_EQ(ws.maindata.primdnsname, "sub.zone.tld");
    EXPECT_TRUE(ws.main.deleteprimEnabled);

    // A left press does not touch the menu; a press beside the nodes forgets
    // the node, so the commands then do nothing.
    tree.popup = PopupMenu1{};
    // No node stands for a press on the empty part of the tree. It still records the point, but
    // the stored node is emptied, which is what the three commands below test before they do
    // anything.
    TreeView1MouseDown(ws, tree, false, 1, 900, std::nullopt);
    EXPECT_EQ(ws.maindata.ycoord, "900");
    EXPECT_FALSE(tree.clicked);
    EXPECT_EQ(TreeView1DblClick(ws, tree, editors), OpenedEditor::None);
    EXPECT_EQ(Modify1Click(ws, tree, editors), OpenedEditor::None);
    Delete1Click(ws, tree, editors);
    EXPECT_TRUE(p.transcript.empty());
}

// ----------------------------------------------------------------- expansion

TEST_F(ZoneTree, OpeningAZoneLoadsItAndListsItsRecords) {
    // Each record becomes one node, in the order of the file. The six nodes of Update Timing come
    // from the single SOA record, and the two responsible-person records give two nodes with the
    // same caption "john".
    open(kZone);
    EXPECT_EQ(ws.maindata.primfilename, "zone.tld.dns");
    EXPECT_EQ(ws.createprimary.dnsname, "zone.tld");
    const TreeNode& zone = tree.TreeView1[kZone];
    EXPECT_TRUE(zone.expanded);
    EXPECT_EQ(captions({kZone, kUpdateTimingRow}), (Lines{"User", "Serial", "Refresh", "Retry", "Expire", "Minimum"}));
    // "@" as a name server or host shows the zone name.
    EXPECT_EQ(captions({kZone, kNameServersRow}), (Lines{"ns1.zone.tld.", "zone.tld"}));
    EXPECT_EQ(captions({kZone, kMailServersRow}), (Lines{"mail.zone.tld."}));
    EXPECT_EQ(captions({kZone, kHostsRow}), (Lines{"ns1.zone.tld.", "mail.zone.tld.", "zone.tld"}));
    EXPECT_EQ(captions({kZone, kAliasesRow}), (Lines{"www.zone.tld."}));
    EXPECT_EQ(captions({kZone, kPersonsRow}), (Lines{"john", "john"}));
    for (const auto& cat : zone.children)
        for (const auto& r : cat.children) EXPECT_EQ(r.imageIndex, kRecordNodeImage);
    // Other zones stay as built.
    EXPECT_TRUE(tree.TreeView1[kSub].children[kHostsRow].children.empty());

    // Opening again builds the children anew from the file.
    dir.write("c/dns/zone.tld.DNS", soa("zone.tld") + crlf({"a.zone.tld.     IN     A     10.0.0.9 "}));
    open(kZone);
    EXPECT_EQ(captions({kZone, kHostsRow}), (Lines{"a.zone.tld."}));
    // The new file has no name server, so an empty list here shows that the old nodes were removed
    // and not merely added to.
    EXPECT_TRUE(captions({kZone, kNameServersRow}).empty());
}

TEST_F(ZoneTree, OpeningACategoryDoesNothing) {
    open(kZone);
    // The category belongs to 'sub.zone.tld' while 'zone.tld' is loaded, so a handler that went up
    // to the parent zone and loaded it would change dnsname.
    TreeView1Expanding(ws, tree, NodeRef{kSub, kHostsRow});
    EXPECT_EQ(ws.createprimary.dnsname, "zone.tld");
    EXPECT_TRUE(p.transcript.empty());
}

// --------------------------------------------------------------------- Edit

TEST_F(ZoneTree, DoubleClickOnSerialOpensTheSoaEditorOnThatField) {
    // Row 1 of Update Timing is "Serial", and its caption selects the field that the SOA editor
    // shows. The captions of the node, its category and its zone are kept in fileclick, typeclick
    // and zoneclick.
    open(kZone);
    press(record(kZone, kUpdateTimingRow, 1), false);
    EXPECT_EQ(TreeView1DblClick(ws, tree, editors), OpenedEditor::Soa);
    EXPECT_TRUE(ws.sourceofauthority.visible);
    EXPECT_EQ(ws.sourceofauthority.textdisp, "Serial");
    EXPECT_EQ(ws.sourceofauthority.shownEdit, "Serial");
    EXPECT_EQ(ws.sourceofauthority.serial, "1");
    EXPECT_EQ(ws.maindata.fileclick, "Serial");
    EXPECT_EQ(ws.maindata.typeclick, "Update Timing");
    EXPECT_EQ(ws.maindata.zoneclick, "zone.tld");
}

TEST_F(ZoneTree, EditOpensTheKindsEditorOnTheRecord) {
    open(kZone);
    // The editor gets the parts of the stored record, not the caption: for the mail server the
    // host goes into second and the preference "10" into value.
    press(record(kZone, kMailServersRow, 0));
    EXPECT_EQ(Edit2Click(ws, tree, editors), OpenedEditor::MailServer);
    EXPECT_TRUE(editors.primmailadd.visible);
    EXPECT_EQ(editors.primmailadd.second, "mail.zone.tld.");
    EXPECT_EQ(editors.primmailadd.value, "10");

    press(record(kZone, kAliasesRow, 0));
    EXPECT_EQ(Edit2Click(ws, tree, editors), OpenedEditor::Alias);
    EXPECT_EQ(editors.primaliasaddform.first, "www.zone.tld.");
    EXPECT_EQ(ws.createprimary.aliasesindex, "0");

    press(record(kZone, kNameServersRow, 1));
    EXPECT_EQ(Edit2Click(ws, tree, editors), OpenedEditor::NameServer);
    // The node for this record is captioned "zone.tld", but the editor must receive the "@" that
    // the file holds. Otherwise a save without changes would rewrite the record.
    EXPECT_EQ(editors.primnameadd.second, "@");
    EXPECT_EQ(ws.createprimary.nameserverindex, "1");

    // Zone and category nodes open nothing.
    for (NodeRef n : {NodeRef{kZone}, NodeRef{kZone, kHostsRow}}) {
        press(n, false);
        EXPECT_EQ(TreeView1DblClick(ws, tree, editors), OpenedEditor::None);
    }
}

// The zone is looked up by its whole name: a record of 'zone.tld' is edited in
// 'zone.tld', although 'sub.zone.tld' ends with that name.
TEST_F(ZoneTree, EditLoadsTheRecordsOwnZone) {
    // The zone is opened so that its record nodes exist, then the other one is opened again. Nodes
    // of both zones are now in the tree while the workspace holds the records of 'sub.zone.tld'.
    open(kSub);
    open(kZone);
    open(kSub);  // the other zone is the loaded one now
    press(record(kZone, kHostsRow, 1), false);
    ASSERT_EQ(TreeView1DblClick(ws, tree, editors), OpenedEditor::Host);
    EXPECT_EQ(ws.maindata.primfilename, "zone.tld.dns");
    EXPECT_EQ(ws.createprimary.dnsname, "zone.tld");
    EXPECT_EQ(editors.primhostadd.first, "mail.zone.tld.");
    EXPECT_EQ(editors.primhostadd.second, "10.0.0.2");
    // Host 1 exists in 'zone.tld' alone, so this index and the address above show that the record
    // was looked up after the right zone had been loaded.
    EXPECT_EQ(ws.createprimary.hostaddrindex, "1");
}

// Two records of one person: the second node opens the first pair.
TEST_F(ZoneTree, EditOfARepeatedCaptionOpensTheFirstSibling) {
    open(kZone);
    // Row 1 is pressed, yet the index below is "0": the record is found by its caption, and the
    // search for "john" stops at the first match.
    press(record(kZone, kPersonsRow, 1), false);
    ASSERT_EQ(TreeView1DblClick(ws, tree, editors), OpenedEditor::Responsible);
    EXPECT_EQ(ws.createprimary.responsibleindex, "0");
    EXPECT_EQ(ws.primperson.second, "john.zone.tld.");
    EXPECT_TRUE(ws.primperson.visible);
}

TEST_F(ZoneTree, EditOfAZoneMissingFromTheCatalogueReportsTheCorrelationError) {
    open(kZone);
    // Index 1 is 'zone.tld' in catalogue order. The tree is not rebuilt, so its node is still
    // there to be pressed although the lookup by name must fail.
    ws.maindata.primdns[1] = "other.tld";  // the catalogue no longer names the zone
    press(record(kZone, kHostsRow, 0), false);
    // This error is a dialog that asks for OK, so an answer is queued. The system error that New
    // and Delete give for the same state is a plain message and needs none.
    p.button(Button::OK);
    EXPECT_EQ(TreeView1DblClick(ws, tree, editors), OpenedEditor::None);
    EXPECT_EQ(p.transcript, Lines{"ask|Information|There was a file/domain correlation error while trying to load "
                                  "zone.tld data files. Please restore your server.|OK"});
    EXPECT_FALSE(editors.primhostadd.visible);
}

// A zone file that cannot be read in full is not worked on: a save would
// drop what was not read.
TEST_F(ZoneTree, CommandsStopWhenTheZoneDoesNotLoad) {
    open(kZone);
    // One host stands before the bad SOA line and one after it. The load stops at that line, so a
    // save at that point would write the first host and lose the second.
    const std::string broken = soa("zone.tld") + crlf({"ns1.zone.tld.     IN     A     10.0.0.1 ", "x IN SOA y",
                                                       "mail.zone.tld.     IN     A     10.0.0.2 "});
    dir.write("c/dns/zone.tld.DNS", broken);
    const std::string soaMessage =
        "ask|Information|Start of authority in zone.tld.dns is entered incorrectly. Please re-enter.|OK";

    // Each of the three commands reads the file again and therefore meets the error anew, which is
    // why an OK is queued before each one. Delete stops before its own question, as the transcript
    // shows.
    press(record(kZone, kHostsRow, 0), false);
    p.button(Button::OK);
    EXPECT_EQ(TreeView1DblClick(ws, tree, editors), OpenedEditor::None);
    press(NodeRef{kZone, kHostsRow});
    p.button(Button::OK);
    EXPECT_EQ(Modify1Click(ws, tree, editors), OpenedEditor::None);
    press(record(kZone, kHostsRow, 0));
    p.button(Button::OK);
    Delete1Click(ws, tree, editors);
    EXPECT_EQ(p.transcript, (Lines{soaMessage, soaMessage, soaMessage}));
    EXPECT_FALSE(editors.primhostadd.visible);
    // The whole text is compared, since even a changed serial would mean that a command had saved
    // the half-read zone.
    EXPECT_EQ(fileText(), broken);
}

// ---------------------------------------------------------------------- New

TEST_F(ZoneTree, NewHostIsAddedAsTheLastChildAndCanBeEditedThere) {
    open(kZone);
    // An index left over from an earlier edit. New has to replace it with "-1", or the save would
    // overwrite host 0 instead of adding a record.
    ws.createprimary.hostaddrindex = "0";
    press(NodeRef{kZone, kHostsRow});
    ASSERT_EQ(Modify1Click(ws, tree, editors), OpenedEditor::Host);
    EXPECT_EQ(ws.maindata.zoneclick, "zone.tld");
    EXPECT_EQ(ws.createprimary.hostaddrindex, "-1");
    EXPECT_TRUE(editors.primhostadd.visible);
    // A record that is not saved yet cannot be deleted from its editor; once the same host is
    // opened for editing, the button is enabled.
    EXPECT_FALSE(editors.primhostadd.delprimnsEnabled);
    EXPECT_EQ(editors.primhostadd.first, "");

    editors.primhostadd.first = "host9";
    editors.primhostadd.second = "10.0.0.9";
    // "host9" has neither the zone nor a final dot, so the save asks whether "host9.zone.tld." is
    // meant. With OK that full name goes into the file and the caption.
    p.questionAnswer("OK");
    ASSERT_TRUE(saveitClick(ws, editors.primhostadd));
    EXPECT_EQ(p.transcript, Lines{hostQuestion("host9", "host9.zone.tld.")});
    EXPECT_EQ(captions({kZone, kHostsRow}), (Lines{"ns1.zone.tld.", "mail.zone.tld.", "zone.tld", "host9.zone.tld."}));
    EXPECT_NE(fileText().find("host9.zone.tld.     IN     A     10.0.0.9 \r\n"), std::string::npos);

    // Three hosts were there before, so the new one is row 3. Opening it directly, without opening
    // the zone again, shows that the node and the record were added at the same place.
    press(record(kZone, kHostsRow, 3), false);
    ASSERT_EQ(TreeView1DblClick(ws, tree, editors), OpenedEditor::Host);
    EXPECT_EQ(ws.createprimary.hostaddrindex, "3");
    EXPECT_EQ(editors.primhostadd.first, "host9.zone.tld.");
    EXPECT_EQ(editors.primhostadd.second, "10.0.0.9");
    EXPECT_TRUE(editors.primhostadd.delprimnsEnabled);

    // Saved under a new address: the node keeps its place and caption.
    editors.primhostadd.second = "10.0.0.10";
    // The index is "3" since the double click, so this save replaces that record. The name is
    // already complete, and no answer is queued for a question about it.
    ASSERT_TRUE(saveitClick(ws, editors.primhostadd));
    EXPECT_EQ(captions({kZone, kHostsRow}).back(), "host9.zone.tld.");
    EXPECT_NE(fileText().find("host9.zone.tld.     IN     A     10.0.0.10 \r\n"), std::string::npos);
}

TEST_F(ZoneTree, NewOpensTheEmptyEditorOfEachKind) {
    open(kZone);
    struct Case {
        int row;
        OpenedEditor editor;
        // Points into the workspace, so the value is read after the click and not when the table
        // is built.
        const std::string* index;
    } cases[] = {
        {kNameServersRow, OpenedEditor::NameServer, &ws.createprimary.nameserverindex},
        {kMailServersRow, OpenedEditor::MailServer, &ws.createprimary.mailserverindex},
        {kAliasesRow, OpenedEditor::Alias, &ws.createprimary.aliasesindex},
        {kPersonsRow, OpenedEditor::Responsible, &ws.createprimary.responsibleindex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        press(NodeRef{kZone, c.row});
        EXPECT_EQ(Modify1Click(ws, tree, editors), c.editor);
        EXPECT_EQ(*c.index, "-1");
    }
    // The zone has one SOA record, whose values are changed and not added to, so New opens no
    // editor here.
    press(NodeRef{kZone, kUpdateTimingRow});
    EXPECT_EQ(Modify1Click(ws, tree, editors), OpenedEditor::None);
    // New on a record or a zone node does nothing.
    for (NodeRef n : {record(kZone, kHostsRow, 0), NodeRef{kZone}}) {
        press(n);
        EXPECT_EQ(Modify1Click(ws, tree, editors), OpenedEditor::None);
    }
    EXPECT_TRUE(p.transcript.empty());
}

TEST_F(ZoneTree, NewInAZoneMissingFromTheCatalogueReportsASystemError) {
    open(kZone);
    // The node stays in the tree while its zone is gone from the catalogue. No editor may open,
    // because there is no file for the new record to be saved to.
    ws.maindata.primdns[1] = "other.tld";
    press(NodeRef{kZone, kHostsRow});
    EXPECT_EQ(Modify1Click(ws, tree, editors), OpenedEditor::None);
    EXPECT_EQ(p.transcript,
              Lines{"message|Attention!|System error while in zone processing. Please restore from backup."});
    EXPECT_FALSE(editors.primhostadd.visible);
}

// ------------------------------------------------------------------- Delete

TEST_F(ZoneTree, DeleteOnAZoneNodeRunsDeletePrimary) {
    // A press is enough here: it makes the zone current, and the deletion does not need the zone
    // to be opened first.
    press(NodeRef{kSub});
    p.button(Button::Cancel);
    Delete1Click(ws, tree, editors);
    EXPECT_EQ(p.transcript, Lines{"box|Question!|Are you sure you want to delete sub.zone.tld?|OK,Cancel"});
    EXPECT_EQ(tree.TreeView1.size(), 3u);

    // Category nodes and SOA values are not deleted.
    p.transcript.clear();
    open(kZone);
    for (NodeRef n : {NodeRef{kZone, kHostsRow}, record(kZone, kUpdateTimingRow, 2)}) {
        press(n);
        Delete1Click(ws, tree, editors);
    }
    EXPECT_TRUE(p.transcript.empty());

    // OK: the zone is gone from the catalogue and the tree is built anew.
    press(NodeRef{kSub});
    // After this deletion the tree has two rows and 'zone.tld' moves from row 2 to row 1, so kZone
    // no longer names it and must not be used in the rest of this test.
    p.button(Button::OK);
    Delete1Click(ws, tree, editors);
    EXPECT_EQ(captions(NodeRef{}), (Lines{"azone.tld", "zone.tld"}));
    EXPECT_FALSE(fs::exists(dir / "c/dns/sub.zone.tld.DNS"));
}

TEST_F(ZoneTree, DeleteAsksTheKindsQuestionAndCancelChangesNothing) {
    open(kZone);
    // Taken after the opening, so the comparison at the end covers the five cancelled questions
    // and nothing else.
    const std::string before = fileText();
    const std::pair<int, std::string> cases[] = {
        {kNameServersRow, "Are you sure you want to delete this Name Server?"},
        {kMailServersRow, "Are you sure you want to delete this Mail Server?"},
        {kHostsRow, "Are you sure you want to delete this Host Address?"},
        {kAliasesRow, "Are you sure you want to delete this Alias?"},
        {kPersonsRow, "Are you sure you want to delete this Responsible Person entry?"},
    };
    for (const auto& [row, question] : cases) {
        SCOPED_TRACE(question);
        p.transcript.clear();
        // Row 0 exists in each of the five categories of the test zone, so one loop can press a
        // record of every kind that can be deleted.
        press(record(kZone, row, 0));
        p.button(Button::Cancel);
        Delete1Click(ws, tree, editors);
        EXPECT_EQ(p.transcript, Lines{"box|Question!|" + question + "|OK,Cancel"});
        EXPECT_FALSE(tree.node(record(kZone, row, 0)) == nullptr);
    }
    EXPECT_EQ(fileText(), before);
    // A deletion raises this to "101", so the old value shows that Cancel stopped before any save
    // began.
    EXPECT_EQ(ws.main.defaultserial, "100");
    EXPECT_TRUE(editors.primhostadd.delebox.empty());
}

TEST_F(ZoneTree, DeleteOfAHostRemovesRecordNodeAndExclusions) {
    open(kZone);
    // The host is listed twice, on both sides of another name. Both entries must go and "other."
    // must stay, so removing just the first match would fail.
    ws.maindata.reverseignore = {"mail.zone.tld.", "other.", "mail.zone.tld."};
    press(record(kZone, kHostsRow, 1));
    p.button(Button::OK);
    Delete1Click(ws, tree, editors);
    EXPECT_EQ(captions({kZone, kHostsRow}), (Lines{"ns1.zone.tld.", "zone.tld"}));
    EXPECT_EQ(fileText().find("mail.zone.tld.     IN     A"), std::string::npos);
    EXPECT_EQ(ws.maindata.reverseignore, Lines{"other."});
    EXPECT_EQ(ws.main.defaultserial, "101");
    EXPECT_TRUE(editors.primhostadd.delebox.empty());
    // The stored node is forgotten because it no longer exists; another command does nothing until
    // the next press.
    EXPECT_FALSE(tree.clicked);

    // A person: the record pair goes with its node.
    press(record(kZone, kPersonsRow, 1));
    p.button(Button::OK);
    Delete1Click(ws, tree, editors);
    EXPECT_EQ(captions({kZone, kPersonsRow}), Lines{"john"});
    // Both nodes are captioned "john", so the test counts what is left: one pair in the list and
    // one node in the tree.
    EXPECT_EQ(ws.createprimary.responsible.size(), 1u);
}

TEST_F(ZoneTree, DeleteInAZoneMissingFromTheCatalogueReportsASystemError) {
    open(kZone);
    ws.maindata.primdns[1] = "other.tld";
    press(record(kZone, kAliasesRow, 0));
    // The missing zone is noticed before the question is asked, so no button is queued and the
    // message is the whole transcript.
    Delete1Click(ws, tree, editors);
    EXPECT_EQ(p.transcript,
              Lines{"message|Attention!|System error while in zone processing. Please restore from backup."});
    EXPECT_EQ(captions({kZone, kAliasesRow}).size(), 1u);
}

// ------------------------------------------------------------ Find and Sort

TEST_F(ZoneTree, FindOpensEachMatchingZoneInTurnThenStartsOver) {
    // All three names contain "zone", so each search finds the next row. The position is the row
    // where the next search starts: after the match in row 0 it is 1, and after the one in row 2
    // it is 3, past the end.
    gotofieldChange(tree, "zone");
    const char* expected[] = {"azone.tld", "sub.zone.tld", "zone.tld"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(expected[k]);
        FindPrimary(ws, tree);
        EXPECT_EQ(tree.gotoprimCaption, "Again");
        EXPECT_EQ(tree.searchPosition, k + 1);
        // A find also closes the zone found before, so exactly the row of the match is open. The
        // zone is loaded as well, as the name and the six Update Timing nodes below show.
        for (int z = 0; z < 3; ++z) EXPECT_EQ(tree.TreeView1[size_t(z)].expanded, z == k);
        EXPECT_EQ(ws.createprimary.dnsname, expected[k]);
        EXPECT_EQ(captions({k, kUpdateTimingRow}).size(), 6u);
    }
    FindPrimary(ws, tree);
    // The transcript was not cleared in the loop, so this single entry also shows that the three
    // matches gave no message.
    EXPECT_EQ(p.transcript, Lines{"message|Attention!|No further entries could be found."});
    EXPECT_EQ(tree.gotoprimCaption, "Find");
    EXPECT_EQ(tree.searchPosition, 0);
    EXPECT_EQ(p.events.front(), "busy");
    EXPECT_EQ(p.events.back(), "idle");
}

TEST_F(ZoneTree, FindIsCaseSensitiveAndATextChangeStartsOver) {
    gotofieldChange(tree, "sub");
    FindPrimary(ws, tree);
    // "sub" is found in row 1, so the next search would start at row 2. Sorting builds the tree
    // anew, which closes the zone, but leaves this number alone.
    EXPECT_EQ(tree.searchPosition, 2);
    // Sort keeps the search position; a change of the text resets it.
    primtreesortClick(ws, tree);
    EXPECT_EQ(tree.searchPosition, 2);
    EXPECT_FALSE(tree.TreeView1[kSub].expanded);
    gotofieldChange(tree, "ZONE");
    EXPECT_EQ(tree.searchPosition, 0);
    EXPECT_EQ(tree.gotoprimCaption, "Find");
    FindPrimary(ws, tree);
    EXPECT_EQ(p.transcript, Lines{"message|Attention!|No further entries could be found."});
}

// ------------------------------------------------------------ Other Records

TEST(OtherLineCaption, ShowsTheFirstLineWithTabsAsBlanks) {
    // Each tab turns into one blank, and blanks, tabs and carriage returns at the end are dropped.
    // If text follows on a further line, " (...)" is added: "( \"one\"  " is cut to "( \"one\""
    // and becomes "( \"one\" (...)".
    const std::pair<std::string, std::string> cases[] = {
        {"$TTL 3600", "$TTL 3600"},
        {"www\tIN\tAAAA\t2001:db8::1\t ", "www IN AAAA 2001:db8::1"},
        {"\tIN\tAAAA\t::1\r", " IN AAAA ::1"},  // an inherited owner keeps its blank
        {"t IN TXT ( \"one\"  \n\t\"two\" )", "t IN TXT ( \"one\" (...)"},
        {"; a comment\n", "; a comment"},  // nothing on the further line
    };
    for (const auto& [entry, caption] : cases) EXPECT_EQ(OtherLineCaption(entry), caption) << entry;
}

// 'zone.tld' with lines the editors do not manage: a default time to live
// before the SOA, an address of the other family and a text record over two
// lines after it. One responsible person, with its own text record.
class ZoneTreeOtherRecords : public ZoneTree {
protected:
    // This row comes after the six categories, so their numbers stay the same whether or not a
    // zone has such lines.
    static constexpr int kOther = kOtherRecordsRow;
    // The two lines are joined by a plain line feed although the file has CRLF, while the tabs of
    // the second line are kept. The node's detail must hold the text in this form, unlike its
    // shortened caption.
    const std::string multiLineTxt = "info.zone.tld. IN TXT ( \"part one\"\n\t\t\"part two\" )";

    void SetUp() override {
        // The base fixture builds the server and the tree from the plain zone first. The file is
        // then replaced, and opening the zone reads the new contents.
        ZoneTree::SetUp();
        std::string records = zoneTld();
        // Erases from the second responsible-person record to the end of the text, which works
        // because that record is the last one.
        records.erase(records.find("john     IN     RP     jd."));
        dir.write("c/dns/zone.tld.DNS", crlf({"$TTL 3600"}) + records +
                                            crlf({"ns1.zone.tld.\tIN\tAAAA\t2001:db8::1",
                                                  "info.zone.tld. IN TXT ( \"part one\"", "\t\t\"part two\" )"}));
        open(kZone);
    }
};

TEST_F(ZoneTreeOtherRecords, OpenedZoneShowsTheKeptLinesAfterTheSixCategories) {
    // The text record over two lines counts as one entry, so four added lines of the file give
    // three entries.
    ASSERT_EQ(ws.createprimary.otherlines.size(), 3u);
    const TreeNode& zone = tree.TreeView1[kZone];
    ASSERT_EQ(zone.children.size(), 7u);
    const TreeNode& other = zone.children[kOther];
    EXPECT_EQ(other.text, "Other Records");
    EXPECT_EQ(other.imageIndex, kCategoryNodeImage);
    // The entries keep the order of the file, with the line from before the SOA first. Tabs show
    // as blanks, and the two-line record ends in the mark for further text.
    EXPECT_EQ(captions({kZone, kOther}),
              (Lines{"$TTL 3600", "ns1.zone.tld. IN AAAA 2001:db8::1", "info.zone.tld. IN TXT ( \"part one\" (...)"}));
    for (const auto& n : other.children) EXPECT_EQ(n.imageIndex, kOtherLineNodeImage);
    EXPECT_EQ(other.children[2].detail, multiLineTxt);

    // The six categories are as before, and record k is still record k of its list.
    for (size_t c = 0; c < kZoneCategories.size(); ++c) EXPECT_EQ(zone.children[c].text, kZoneCategories[c]);
    // The kept lines must not shift the hosts. The row of a host node has to match its place in
    // the host list, as the edit of row 1 below confirms.
    EXPECT_EQ(captions({kZone, kHostsRow}), (Lines{"ns1.zone.tld.", "mail.zone.tld.", "zone.tld"}));
    press(record(kZone, kHostsRow, 1), false);
    ASSERT_EQ(TreeView1DblClick(ws, tree, editors), OpenedEditor::Host);
    EXPECT_EQ(editors.primhostadd.first, "mail.zone.tld.");
    EXPECT_EQ(ws.createprimary.hostaddrindex, "1");
    // Zones not opened keep their six categories.
    EXPECT_EQ(tree.TreeView1[kSub].children.size(), 6u);
}

TEST_F(ZoneTreeOtherRecords, NothingIsCreatedEditedOrDeletedThere) {
    const std::string before = fileText();
    // A marker value: a command that accepted the node would write the category's caption over it,
    // so finding it unchanged shows that the handlers returned early.
    ws.maindata.typeclick = "untouched";
    for (NodeRef n :
         {NodeRef{kZone, kOther}, record(kZone, kOther, 0), record(kZone, kOther, 1), record(kZone, kOther, 2)}) {
        SCOPED_TRACE(n.record);
        tree.popup = PopupMenu1{};
        press(n);
        EXPECT_FALSE(tree.popup.Modify1);
        EXPECT_FALSE(tree.popup.Delete1);
        EXPECT_FALSE(tree.popup.Edit2);
        // The handlers refuse even when called regardless of the menu.
        EXPECT_EQ(Modify1Click(ws, tree, editors), OpenedEditor::None);
        EXPECT_EQ(Edit2Click(ws, tree, editors), OpenedEditor::None);
        Delete1Click(ws, tree, editors);
        press(n, false);
        EXPECT_EQ(TreeView1DblClick(ws, tree, editors), OpenedEditor::None);
        // Nor do an editor's node changes land there.
        auto& notes = ws.notifications<ZoneNotifications>();
        // These notices act on the category or record that was clicked, which at this point is a
        // node of the other records. The tree must ignore them there, or "stray.zone.tld." would
        // appear among the captions checked at the end.
        notes.recordAdded.notify("stray.zone.tld.");
        notes.clickedRecordRenamed.notify("stray.zone.tld.");
        notes.clickedRecordRemoved.notify();
    }
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_EQ(ws.maindata.typeclick, "untouched");
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(ws.main.defaultserial, "100");
    EXPECT_FALSE(editors.primhostadd.visible);
    EXPECT_FALSE(editors.primnameadd.visible);
    EXPECT_FALSE(ws.primperson.visible);
    EXPECT_FALSE(ws.sourceofauthority.visible);
    EXPECT_EQ(captions({kZone, kOther}),
              (Lines{"$TTL 3600", "ns1.zone.tld. IN AAAA 2001:db8::1", "info.zone.tld. IN TXT ( \"part one\" (...)"}));
}

TEST_F(ZoneTreeOtherRecords, ANewHostGoesUnderHostAddressesAndTheKeptLinesStay) {
    press(NodeRef{kZone, kHostsRow});
    ASSERT_EQ(Modify1Click(ws, tree, editors), OpenedEditor::Host);
    // Typed with its zone and the final dot, so the save has nothing to complete and no answer is
    // queued.
    editors.primhostadd.first = "host9.zone.tld.";
    editors.primhostadd.second = "10.0.0.9";
    ASSERT_TRUE(saveitClick(ws, editors.primhostadd));
    EXPECT_EQ(captions({kZone, kHostsRow}).back(), "host9.zone.tld.");
    EXPECT_EQ(captions({kZone, kOther}).size(), 3u);

    // Opened again from the saved file: the same kept lines.
    open(kZone);
    EXPECT_EQ(captions({kZone, kHostsRow}).back(), "host9.zone.tld.");
    // The save wrote the whole zone again, so finding the same three lines after a fresh read
    // shows that the writer kept them, including both lines of the text record.
    EXPECT_EQ(captions({kZone, kOther}),
              (Lines{"$TTL 3600", "ns1.zone.tld. IN AAAA 2001:db8::1", "info.zone.tld. IN TXT ( \"part one\" (...)"}));
}

// A zone with nothing beyond the editors' records has no such node, and a
// zone whose kept lines went away loses it when opened again.
TEST_F(ZoneTreeOtherRecords, AZoneWithoutKeptLinesHasNoOtherRecords) {
    open(kSub);
    EXPECT_EQ(tree.TreeView1[kSub].children.size(), 6u);
    // The plain zone text has no line outside the six categories, so the next opening must remove
    // the seventh node and not just empty it.
    dir.write("c/dns/zone.tld.DNS", zoneTld());
    open(kZone);
    EXPECT_EQ(tree.TreeView1[kZone].children.size(), 6u);
    EXPECT_EQ(tree.node(NodeRef{kZone, kOther}), nullptr);
}

// ---------------------------------------------------------- other commands

TEST_F(ZoneTree, FastAddNodesAndTheBackgroundFormsClose) {
    // The notice reaches the tree through the subscriptions made in SetUp. The node is added at
    // the end and not sorted in: "new.tld" would otherwise stand before "sub.zone.tld". So rows 0
    // to 2 stay where they are and kZone can still be opened below.
    ws.notifications<ZoneNotifications>().zoneCreated.notify("new.tld");
    ASSERT_EQ(tree.TreeView1.size(), 4u);
    EXPECT_EQ(tree.TreeView1.back().text, "new.tld");
    EXPECT_EQ(tree.TreeView1.back().children.size(), 6u);

    open(kZone);
    // Opening a zone file does not fill the reverse lists, so they are given a value by hand.
    // Without that, the checks that closing empties them would prove nothing.
    ws.createprimary.reversens = {"x"};
    ws.createprimary.reverseaddr = {"y"};
    CloseBackgroundDataForm(ws);
    EXPECT_TRUE(ws.createprimary.hostaddrs.empty());
    EXPECT_TRUE(ws.createprimary.responsibledisplay.empty());
    EXPECT_TRUE(ws.createprimary.sourceofauth.empty());
    EXPECT_TRUE(ws.createprimary.reversens.empty());
    EXPECT_TRUE(ws.createprimary.reverseaddr.empty());
}

}  // namespace
