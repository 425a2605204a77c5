/*
 * Checks how a block of IP addresses becomes a reverse zone, and how such zones are declared as
 * "secondary" lines in a name server's boot file. Entries are collected in a dialog object, where
 * adding and deleting touch its own two lists; saving writes the boot file and updates the lists
 * in ws.main. Further tests delete declarations that were loaded from the file and reset the list
 * of ignored reverse mappings. The fixture maps drive C to a temporary folder, and its load step
 * has to run before a dialog or tab test, since they work on the loaded boot file.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/settings.h"
#include "core/settings_store.h"
#include "core/text.h"
#include "platform/files.h"
#include "reverse/ipmask.h"
#include "server/bootfile.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;

namespace {

TEST(ReverseZoneOfBlock, TakesTheLeadingOctetsBothAddressesShare) {
    struct Case {
        const char *from, *to, *zone;
    };
    const Case cases[] = {
        {"192.168.1.0", "192.168.1.255", "1.168.192.IN-ADDR.ARPA"},
        {"10.0.0.0", "10.0.255.255", "0.10.IN-ADDR.ARPA"},
        {"10.0.0.0", "10.255.255.255", "10.IN-ADDR.ARPA"},
        {"10.1.2.3", "10.1.2.3", "3.2.1.10.IN-ADDR.ARPA"},
        // Octets compare as text.
        {"10.01.0.0", "10.1.0.255", "10.IN-ADDR.ARPA"},
        // An empty octet ends the block.
        {"1.2.33.", "1.2.33.", "33.2.1.IN-ADDR.ARPA"},
        // No shared first octet: no zone.
        {"10.0.0.0", "11.0.0.0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " - " + c.to);
        EXPECT_EQ(ReverseZoneOfBlock(c.from, c.to), c.zone);
    }
}

// A server on drive C: boot file C:\WINNT\named.boot, data directory C:\DNS.
class ReverseIpFixture : public ::testing::Test {
protected:
    TempDir dir;
    ScriptedPrompter p;
    // The workspace is built on the prompter, so p has to be declared before it.
    Workspace ws{p};

    void SetUp() override {
        // Paths such as C:\WINNT\named.boot now resolve into the temporary folder, where the tests
        // read them as WINNT/named.boot.
        ws.drives.set('C', dir.path().string());
        ws.settingsFile = dir / "settings.ini";
        ws.debug.setFile(dir / "dns.log");
        dir.write("DNS/cache.dns", "");
    }

    // Writes a boot file with the two fixed lines plus those given, and loads it. The ASSERT
    // leaves only this helper, so a test goes on after a failed load, but it is marked as failed.
    void load(const std::vector<std::string>& extra) {
        // After C++ escaping the file holds "directory C:\\DNS", with two backslashes.
        std::vector<std::string> lines = {"directory C:\\\\DNS", "cache . cache.dns"};
        lines.insert(lines.end(), extra.begin(), extra.end());
        dir.write("WINNT/named.boot", platform::joinLinesCrLf(lines));
        ws.maindata.tobeloaded = "C:\\WINNT\\named.boot";
        ws.maindata.tobelname = "alpha@alpha.zone.tld.";
        ASSERT_TRUE(LoadBootFile(ws, false));
        // Drops whatever loading recorded, so a test can compare the whole transcript with its own
        // messages.
        p.transcript.clear();
        p.events.clear();
    }

    std::string bootText() { return dir.read("WINNT/named.boot"); }

    // The written lines of the common section after the cache line.
    std::vector<std::string> reverseLines() {
        auto lines = platform::splitLines(bootText());
        auto from = std::find(lines.begin(), lines.end(), ";[COMMON ENTRIES]");
        std::vector<std::string> out;
        // Keeps a missing section apart from a section without reverse zones, which gives an empty
        // list.
        if (from == lines.end()) return {"<no section>"};
        // The section ends at a line holding a single semicolon.
        for (auto it = from + 1; it != lines.end() && *it != ";"; ++it)
            if (startsWith(*it, "secondary")) out.push_back(*it);
        return out;
    }

    // Fills the three fields as a user would and presses the add button, which checks them and
    // either appends an entry or shows a message.
    void add(TreverseipFields& dlg, std::string from, std::string to, std::string prim) {
        dlg.fromip = std::move(from);
        dlg.toip = std::move(to);
        dlg.primip = std::move(prim);
        dlg.Button1Click(ws);
    }
};

TEST_F(ReverseIpFixture, AddedBlocksAreDeclaredInOrderOnSave) {
    load({});
    TreverseipFields dlg;
    addreversebtnClick(ws, dlg);
    ASSERT_TRUE(dlg.visible);
    add(dlg, "192.168.1.0", "192.168.1.255", "10.0.0.53");
    EXPECT_EQ(dlg.display, (std::vector<std::string>{"192.168.1.0 <--> 192.168.1.255 on server: 10.0.0.53"}));
    // The dialog keeps two lists in step: display has the text for the user, and reversebox the
    // zone and its primary server at the same index.
    EXPECT_EQ(dlg.reversebox, (std::vector<std::string>{"1.168.192.IN-ADDR.ARPA     10.0.0.53"}));
    EXPECT_EQ(dlg.fromip, "");
    EXPECT_EQ(dlg.toip, "");
    EXPECT_EQ(dlg.primip, "");
    add(dlg, "10.0.0.0", "10.0.255.255", "10.0.0.54");
    EXPECT_TRUE(p.transcript.empty());

    // Saving writes one line per entry: zone, primary server, a file name derived from the zone,
    // and the display text behind a semicolon. On reloading, that trailing text is what fills
    // secrevdisplay.
    ASSERT_TRUE(dlg.Button2Click(ws));
    EXPECT_FALSE(dlg.visible);
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_EQ(reverseLines(),
              (std::vector<std::string>{
                  "secondary     1.168.192.IN-ADDR.ARPA     10.0.0.53     1.168.192.IN-ADDR.ARPA.secondary.reverse.DNS "
                  ";192.168.1.0 <--> 192.168.1.255 on server: 10.0.0.53",
                  "secondary     0.10.IN-ADDR.ARPA     10.0.0.54     0.10.IN-ADDR.ARPA.secondary.reverse.DNS "
                  ";10.0.0.0 <--> 10.0.255.255 on server: 10.0.0.54"}));
    // Reloaded: the tab's list shows both, and the forward secondaries are untouched.
    EXPECT_EQ(ws.main.secrevdisplay, (std::vector<std::string>{"192.168.1.0 <--> 192.168.1.255 on server: 10.0.0.53",
                                                               "10.0.0.0 <--> 10.0.255.255 on server: 10.0.0.54"}));
    EXPECT_TRUE(ws.main.seclines.empty());

    // Shown again, the dialog starts empty.
    addreversebtnClick(ws, dlg);
    EXPECT_TRUE(dlg.display.empty());
    EXPECT_TRUE(dlg.reversebox.empty());
}

// The checks run in the order first address, second address, primary server, shared first number,
// and stop at the first failure. The fourth row shows it: the second address is bad and the server
// is empty, yet one message appears.
TEST_F(ReverseIpFixture, AddChecksEachAddressInTurn) {
    load({});
    struct Case {
        std::string from, to, prim, expected;
    };
    const Case cases[] = {
        {"", "192.168.1.255", "10.0.0.53", "message|Re-Enter|Your first IP is entered incorrectly."},
        {"192.168.1", "192.168.1.255", "10.0.0.53", "message|Re-Enter|Your first IP is entered incorrectly."},
        {"192.168.1.0 ", "192.168.1.255", "10.0.0.53", "message|Re-Enter|Your first IP is entered incorrectly."},
        {"192.168.1.0", "192.168.1.", "", "message|Re-Enter|Your second IP is entered incorrectly."},
        {"192.168.1.0", "192.168.1.255", "10.0.0.53#",
         "message|Re-Enter|Your primary server IP is entered incorrectly."},
        {"192.168.1.0", "192.168.1.255", "", "message|Re-Enter|Your primary server IP is entered incorrectly."},
        {"10.0.0.0", "11.255.255.255", "10.0.0.53",
         "message|Re-Enter|Your first and second IP must begin with the same number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from + " " + c.to + " " + c.prim);
        TreverseipFields dlg;
        addreversebtnClick(ws, dlg);
        // Opening the dialog is not part of the check, so the comparison below covers the add step
        // alone and demands exactly one message.
        p.transcript.clear();
        add(dlg, c.from, c.to, c.prim);
        EXPECT_EQ(p.transcript, (std::vector<std::string>{c.expected}));
        // A refused entry leaves the fields and the lists as they were.
        EXPECT_EQ(dlg.fromip, c.from);
        EXPECT_EQ(dlg.toip, c.to);
        EXPECT_EQ(dlg.primip, c.prim);
        EXPECT_TRUE(dlg.display.empty());
        EXPECT_TRUE(dlg.reversebox.empty());
    }
}

TEST_F(ReverseIpFixture, DeleteInTheDialogAsksAndKeepsTheListsParallel) {
    load({});
    // Kept for the comparison at the end: adding and deleting in the dialog must not touch the
    // file.
    const std::string before = bootText();
    TreverseipFields dlg;
    addreversebtnClick(ws, dlg);
    add(dlg, "192.168.1.0", "192.168.1.255", "10.0.0.53");
    add(dlg, "192.168.2.0", "192.168.2.255", "10.0.0.53");

    EXPECT_FALSE(dlg.deleteEnabled);
    dlg.deleteClick(ws);
    EXPECT_EQ(p.transcript, (std::vector<std::string>{"message|Error|You must first make a selection."}));

    dlg.displayClick(0);
    EXPECT_TRUE(dlg.deleteEnabled);
    // Leftover text in a field, to show that a delete click empties the fields even when the
    // answer is No.
    dlg.fromip = "1.2.3.4";
    p.transcript.clear();
    p.button(Button::No);
    dlg.deleteClick(ws);
    EXPECT_EQ(p.transcript, (std::vector<std::string>{"ask|Confirmation|Are you sure you want to delete 192.168.1.0 "
                                                      "<--> 192.168.1.255 on server: 10.0.0.53 ?|Yes,No"}));
    EXPECT_EQ(dlg.display.size(), 2u);
    // After either answer the selection is gone, which is why the entry is chosen again before the
    // second attempt.
    EXPECT_FALSE(dlg.deleteEnabled);
    EXPECT_EQ(dlg.fromip, "");

    dlg.displayClick(0);
    p.button(Button::Yes);
    dlg.deleteClick(ws);
    EXPECT_EQ(dlg.display, (std::vector<std::string>{"192.168.2.0 <--> 192.168.2.255 on server: 10.0.0.53"}));
    // The same index must go from both lists, or a later save would pair a zone with the wrong
    // description.
    EXPECT_EQ(dlg.reversebox, (std::vector<std::string>{"2.168.192.IN-ADDR.ARPA     10.0.0.53"}));

    // Closing without "Save" changes nothing.
    dlg.FormHide();
    EXPECT_FALSE(dlg.visible);
    EXPECT_TRUE(dlg.display.empty());
    EXPECT_TRUE(ws.main.secrevlines.empty());
    EXPECT_EQ(bootText(), before);
}

TEST_F(ReverseIpFixture, SaveThatCannotWriteLeavesTheCatalogueAndStaysOpen) {
    load({});
    TreverseipFields dlg;
    addreversebtnClick(ws, dlg);
    add(dlg, "192.168.1.0", "192.168.1.255", "10.0.0.53");
    // Without the mapping the boot file's path leads nowhere, so the save fails.
    ws.drives.remove('C');
    EXPECT_FALSE(dlg.Button2Click(ws));
    EXPECT_EQ(p.transcript.size(), 1u);
    EXPECT_TRUE(dlg.visible);
    // The entry stays in the open dialog, so the user can try again without retyping, and the
    // lists in ws.main show nothing that is not in the file.
    EXPECT_EQ(dlg.display.size(), 1u);
    EXPECT_TRUE(ws.main.secrevlines.empty());
    EXPECT_TRUE(ws.main.secrevdisplay.empty());
}

TEST_F(ReverseIpFixture, DeleteOnTheTabRemovesTheChosenDeclaration) {
    // The text behind the semicolon is what the tab lists, so the question further down names
    // "first block".
    load({"secondary 1.168.192.IN-ADDR.ARPA 10.0.0.1 r1.sec ;first block",
          "secondary 2.168.192.IN-ADDR.ARPA 10.0.0.2 r2.sec ;second block"});
    // The zone's data file; deleting the declaration must leave it on disk.
    dir.write("DNS/r1.sec", "kept");

    // An index of -1 means that nothing is selected.
    deletereversebtnClick(ws, -1);
    EXPECT_EQ(p.transcript, (std::vector<std::string>{"message|Error|You must first make a selection."}));

    secrevdisplayClick(ws, 0);
    EXPECT_TRUE(ws.main.deletereversebtnEnabled);
    p.transcript.clear();
    p.button(Button::No);
    deletereversebtnClick(ws, 0);
    EXPECT_EQ(p.transcript,
              (std::vector<std::string>{"ask|Confirmation|Are you sure you want to delete first block ?|Yes,No"}));
    EXPECT_EQ(ws.main.secrevlines.size(), 2u);
    // Refusing switches the button off too, so the line is selected again before the Yes.
    EXPECT_FALSE(ws.main.deletereversebtnEnabled);

    secrevdisplayClick(ws, 0);
    p.button(Button::Yes);
    deletereversebtnClick(ws, 0);
    EXPECT_EQ(reverseLines(),
              (std::vector<std::string>{"secondary 2.168.192.IN-ADDR.ARPA 10.0.0.2 r2.sec ;second block"}));
    EXPECT_EQ(ws.main.secrevdisplay, (std::vector<std::string>{"second block"}));
    EXPECT_FALSE(ws.main.deletereversebtnEnabled);
    EXPECT_EQ(dir.read("DNS/r1.sec"), "kept");
}

TEST_F(ReverseIpFixture, ResetReverseMappingStoresAnEmptyList) {
    ws.maindata.reverseignore = {"host1.zone.tld.", "host2.zone.tld."};
    // Stores the two names first and reads them back through a second workspace; without that, the
    // empty list at the end could just as well mean that nothing was ever saved.
    ASSERT_TRUE(SaveSettings(ws));
    {
        ScriptedPrompter p2;
        Workspace again(p2);
        again.settingsFile = ws.settingsFile;
        LoadSettings(again);
        ASSERT_EQ(again.maindata.reverseignore.size(), 2u);
    }

    // The click reports true and does not end the process itself, so acting on the announced exit
    // is left to the caller.
    EXPECT_TRUE(resetrevmapClick(ws));
    EXPECT_EQ(p.transcript,
              (std::vector<std::string>{"message|Attention!|Vardolin must now be restarted. Exiting..."}));
    EXPECT_TRUE(ws.maindata.reverseignore.empty());

    // The next run finds the list empty.
    ScriptedPrompter p2;
    Workspace next(p2);
    next.settingsFile = ws.settingsFile;
    LoadSettings(next);
    EXPECT_TRUE(next.maindata.reverseignore.empty());
    auto store = SettingsStore::parse(platform::readFile(ws.settingsFile).value_or(""));
    // A missing count could also load as an empty list; this shows that the zero is really
    // written.
    EXPECT_EQ(store.value("Reverse Mapping", "Number of Ignores"), std::optional<std::string>("0"));
}

}  // namespace
