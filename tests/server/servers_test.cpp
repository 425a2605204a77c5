/*
 * Checks how a server is picked from the selector text and then loaded. SelectServer looks the
 * text up in the grid of keys and boot files, stores the match in maindata and goes on to the load
 * that LoadServer performs. The fixture maps drive C to a temporary folder and records every
 * notification in `calls`, while the scripted prompter records messages and progress events. The
 * tests compare these records in full, so the order of steps is part of what they fix.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "server/notifications.h"
#include "server/servers.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;
using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;

namespace {

using Lines = std::vector<std::string>;

// Two servers whose keys share a beginning, each with a working boot file.
class Servers : public ::testing::Test {
protected:
    TempDir dir;
    ScriptedPrompter p;
    Workspace ws{p};
    Lines calls;
    // Declared after `calls`, so the subscriptions are destroyed before the list their callbacks
    // write to.
    std::vector<Subscription> follow;

    void SetUp() override {
        // Makes a path such as C:\ALPHA\named.boot lead to c/ALPHA/named.boot in the temporary
        // folder.
        ws.drives.set('C', (dir / "c").string());
        ws.settingsFile = dir / "settings.ini";
        ws.debug.setFile(dir / "dns.log");
        ws.main.exepath = "C:\\PROG\\";
        ws.main.autoback = false;
        for (const std::string name : {"ALPHA", "ALPHABET"}) {
            dir.write("c/" + name + "/zones/cache.dns", "x");
            // The boot file holds doubled backslashes, C:\\ALPHA\\zones, while the tests expect
            // datapath with single ones, C:\ALPHA\zones.
            dir.write("c/" + name + "/named.boot", "directory C:\\\\" + name + "\\\\zones\r\ncache . cache.dns\r\n");
        }
        // The blank row sits before "alphabet", so the search has to get past it. "beta" has
        // neither an "@" nor a folder on the mapped drive.
        ws.maindata.StringGrid1 = {{"alpha@alpha.zone.tld.", "C:\\ALPHA\\named.boot"},
                                   {"", ""},
                                   {"alphabet@alphabet.zone.tld.", "C:\\ALPHABET\\named.boot"},
                                   {"beta", "C:\\BETA\\named.boot"}};
        auto& notes = ws.notifications<ServerNotifications>();
        follow.push_back(notes.primaryZonesChanged.subscribe([&] { calls.push_back("primary tree"); }));
        follow.push_back(notes.secondaryZonesChanged.subscribe([&] { calls.push_back("secondary tree"); }));
        follow.push_back(notes.backupDue.subscribe([&] { calls.push_back("backup"); }));
    }

    void select(const std::string& text) {
        ws.main.servercomboboxText = text;
        SelectServer(ws);
    }
};

}  // namespace

// "alpha" is the beginning of "alphabet" and stands earlier in the grid, so a match on beginnings
// could pick the wrong row. The part after "@" becomes firstzone.
TEST_F(Servers, SelectorTextPicksTheServerByComputerName) {
    select("alphabet");
    EXPECT_TRUE(p.transcript.empty()) << p.transcript.front();
    EXPECT_EQ(ws.maindata.tobelname, "alphabet@alphabet.zone.tld.");
    EXPECT_EQ(ws.maindata.tobeloaded, "C:\\ALPHABET\\named.boot");
    EXPECT_EQ(ws.maindata.firstzone, "alphabet.zone.tld.");
    EXPECT_EQ(ws.main.servername, "alphabet");
    EXPECT_EQ(ws.maindata.datapath, "C:\\ALPHABET\\zones");
    EXPECT_EQ(ws.main.servercomboboxText, "alphabet");

    select("alpha");
    EXPECT_EQ(ws.maindata.tobelname, "alpha@alpha.zone.tld.");
    EXPECT_EQ(ws.maindata.datapath, "C:\\ALPHA\\zones");

    // The whole key matches too.
    select("alphabet@alphabet.zone.tld.");
    EXPECT_EQ(ws.maindata.tobeloaded, "C:\\ALPHABET\\named.boot");
    // After a choice by whole key the selector still shows the short name.
    EXPECT_EQ(ws.main.servercomboboxText, "alphabet");
}

TEST_F(Servers, SelectorTextThatNamesNoServerLoadsNothing) {
    // Selecting a server first gives the refused attempts below something they could wrongly
    // change.
    select("alpha");
    p.events.clear();
    calls.clear();
    // A mere beginning, the part after "@" and a different letter case: none of them matches.
    for (const std::string text : {"alp", "alpha.zone.tld.", "ALPHA"}) {
        SCOPED_TRACE(text);
        p.transcript.clear();
        select(text);
        EXPECT_EQ(p.transcript, (Lines{"message|Error|Server record not found."}));
    }
    for (const std::string text : {"", " "}) {
        p.transcript.clear();
        select(text);
        EXPECT_EQ(p.transcript, (Lines{"message|Attention.|You must first select a server."}));
    }
    EXPECT_EQ(ws.maindata.tobelname, "alpha@alpha.zone.tld.");
    EXPECT_EQ(ws.maindata.firstzone, "alpha.zone.tld.");
    // LoadServer reports "busy" even when it stops early, so an empty list shows that the refusal
    // came before any load.
    EXPECT_TRUE(p.events.empty());
    EXPECT_TRUE(calls.empty());
}

// A key without "@" is matched whole and has no qualifier. Its boot file is
// missing: the load fails, yet the server is selected and the trees are built.
TEST_F(Servers, KeyWithoutQualifierAndAFailedLoad) {
    select("beta");
    EXPECT_EQ(ws.maindata.tobelname, "beta");
    EXPECT_EQ(ws.maindata.firstzone, "");
    EXPECT_EQ(p.transcript, (Lines{"message|Attention!|Fatal Error! Your boot file could not be found."}));
    EXPECT_EQ(calls, (Lines{"primary tree", "secondary tree"}));
    EXPECT_EQ(ws.main.servercomboboxText, "beta");
    // The busy state is ended even though the load failed.
    EXPECT_EQ(p.events.back(), "idle");
}

TEST_F(Servers, LoadServerShowsProgressAndBacksUpWhenAsked) {
    ws.main.autoback = true;
    ws.debug.setOn(true);
    // LoadServer is called directly here, so the test fills in the two fields that SelectServer
    // would have set.
    ws.maindata.tobelname = "alpha@alpha.zone.tld.";
    ws.maindata.tobeloaded = "C:\\ALPHA\\named.boot";
    LoadServer(ws);
    EXPECT_TRUE(p.transcript.empty());
    // The boot file save in between hides the window at 100 as it always does.
    EXPECT_EQ(p.events,
              (Lines{"busy", "caption|Loading Data Files...", "progress|20", "progress|100", "hide", "progress|40",
                     "progress|60", "progress|80", "progress|90", "status|Data files have been saved.", "progress|100",
                     "caption|Progress...", "hide", "idle"}));
    // The backup is announced last, after both trees.
    EXPECT_EQ(calls, (Lines{"primary tree", "secondary tree", "backup"}));
    EXPECT_FALSE(p.progressShown);
    Lines log = platform::splitLines(dir.read("dns.log"));
    // Two lines at least, so that the begin and end entries cannot be one and the same.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.front(), "--Begin LoadServer Main");
    EXPECT_EQ(log.back(), "--End LoadServer Main");
}

TEST_F(Servers, WithoutAutomaticBackupNothingIsSavedOrReported) {
    select("alpha");
    EXPECT_EQ(p.status, "");
    // The save is what reports a status, as the test above shows, so no such event may appear
    // here.
    for (const auto& e : p.events) EXPECT_FALSE(e.starts_with("status|")) << e;
    EXPECT_EQ(calls, (Lines{"primary tree", "secondary tree"}));
}

TEST_F(Servers, LoadServerWithoutAServerStopsAtOnce) {
    for (const std::string name : {"", " "}) {
        p.transcript.clear();
        p.events.clear();
        // Some other folder, so that the change made by LoadServer can be seen.
        ws.cwd = "C:\\ELSEWHERE\\";
        ws.maindata.tobelname = name;
        LoadServer(ws);
        // The title is "Error" here, whereas SelectServer refuses blank text under "Attention.";
        // the two checks are separate.
        EXPECT_EQ(p.transcript, (Lines{"message|Error|You must first select a server."}));
        EXPECT_EQ(ws.cwd, "C:\\PROG\\");  // the program's folder was made current first
        EXPECT_EQ(p.events, (Lines{"busy", "idle"}));
        EXPECT_TRUE(calls.empty());
    }
}
