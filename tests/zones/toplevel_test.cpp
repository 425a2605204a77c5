/*
 * Exercises adding, deleting and saving the user's own top-level extensions through the form's
 * click handlers. A test puts text or a selection into the form's fields, calls a handler, and
 * then compares the scripted prompter's transcript with the state of the lists. The visible list
 * is derived from the built-in and the added entries, so the fixture can rebuild it separately and
 * compare. Answers to questions must be queued before the click that asks them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/text.h"
#include "core/tld.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"
#include "zones/toplevel.h"

using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;

namespace {

using Lines = std::vector<std::string>;

const std::string kIncorrect =
    "message|Attention!|You have entered the TLD/Country Extension incorrectly. Enter ONLY the extension. (i.e., "
    "\"com\" or \"edu\")";
const std::string kAlready = "message|Attention!|This TLD / Country Extension has already been entered.";
const std::string kLimit =
    "message|Attention!|Vardolin can support a maximum of 40 new TLDs/Extensions. You have reached the limit.";

class TldForm : public ::testing::Test {
protected:
    TempDir dir;
    ScriptedPrompter p;
    // Members are built in declaration order, so p has to stand above the workspace that is
    // constructed from it.
    Workspace ws{p};

    void SetUp() override {
        ws.settingsFile = dir / "settings.ini";
        RebuildTopList(ws.tldform);
        ShowTldForm(ws);
    }

    // Returns the handler's verdict: true when the entry was taken and the field emptied, false
    // when a message was shown and the typed text stayed.
    bool add(const std::string& text) {
        ws.tldform.toadd = text;
        return addClick(ws);
    }
    // Selects the entry in the visible list.
    void select(const std::string& entry) {
        const auto& top = ws.tldform.toplist;
        const auto it = std::find(top.begin(), top.end(), entry);
        // A failed ASSERT leaves this helper but not the test, which would then go on with the
        // previous selection.
        ASSERT_NE(it, top.end()) << entry;
        ws.tldform.toplistItemIndex = int(it - top.begin());
    }
    // The invariant: toplist is bglist and mylist together, sorted.
    void expectInvariant() const {
        // The rebuild runs on a scratch copy, so the check cannot repair the list it is checking.
        TtldformFields expected;
        expected.bglist = ws.tldform.bglist;
        expected.mylist = ws.tldform.mylist;
        RebuildTopList(expected);
        EXPECT_EQ(ws.tldform.toplist, expected.toplist);
    }
};

TEST_F(TldForm, AnAddedDomainCountsAtOnceAndKeepsTheListSorted) {
    // Shows that "biz" is not built in; otherwise the same test after the addition would prove
    // nothing.
    EXPECT_FALSE(EndsWithTld("host.biz", ws.tldform.toplist));
    ASSERT_TRUE(add("biz"));
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_EQ(ws.tldform.toadd, "");
    EXPECT_EQ(ws.tldform.mylist, (Lines{"biz"}));
    EXPECT_TRUE(EndsWithTld("host.biz", ws.tldform.toplist));
    // The order ignores case. A plain string comparison would put "COM" ahead of "ac", because
    // capitals sort first.
    EXPECT_TRUE(std::is_sorted(ws.tldform.toplist.begin(), ws.tldform.toplist.end(),
                               [](const std::string& a, const std::string& b) { return lessIgnoreCase(a, b); }));
    expectInvariant();
}

TEST_F(TldForm, AddIsCaseSensitiveWhileTheNameTestIsNot) {
    EXPECT_FALSE(add("com"));
    EXPECT_EQ(p.transcript, (Lines{kAlready}));
    EXPECT_EQ(ws.tldform.toadd, "com");

    // Differs from the built-in "com" in case alone, so the duplicate test lets it through and the
    // list then holds both spellings.
    ASSERT_TRUE(add("COM"));
    EXPECT_EQ(ws.tldform.mylist, (Lines{"COM"}));
    EXPECT_EQ(std::count(ws.tldform.toplist.begin(), ws.tldform.toplist.end(), "COM"), 1);
    EXPECT_TRUE(EndsWithTld("host.com", ws.tldform.toplist));
    expectInvariant();
}

TEST_F(TldForm, IncorrectEntriesAreRefusedAndChangeNothing) {
    const Lines before = ws.tldform.toplist;
    for (const std::string bad : {"", " ", "my tld", "b:z", "biz;"}) {
        SCOPED_TRACE(bad);
        p.transcript.clear();
        EXPECT_FALSE(add(bad));
        EXPECT_EQ(p.transcript, (Lines{kIncorrect}));
        EXPECT_EQ(ws.tldform.toadd, bad);
        EXPECT_EQ(ws.tldform.toplist, before);
        EXPECT_TRUE(ws.tldform.mylist.empty());
    }
    // A dot passes the character test and is kept as typed.
    ASSERT_TRUE(add(".biz"));
    EXPECT_EQ(ws.tldform.mylist, (Lines{".biz"}));
}

TEST_F(TldForm, FortyAddedDomainsAreTheLimit) {
    // Takes "x0" to "x39", which is forty entries; "x40" below is the forty-first.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(add("x" + std::to_string(i)));
    const Lines before = ws.tldform.toplist;
    EXPECT_FALSE(add("x40"));
    EXPECT_EQ(p.transcript, (Lines{kLimit}));
    EXPECT_EQ(ws.tldform.toadd, "x40");
    EXPECT_EQ(ws.tldform.mylist.size(), 40u);
    EXPECT_EQ(ws.tldform.toplist, before);

    // Deleting one makes room again.
    select("x7");
    p.button(Button::OK);
    ASSERT_TRUE(BitBtn1Click(ws));
    EXPECT_TRUE(add("x40"));
    expectInvariant();
}

TEST_F(TldForm, OnlyAddedDomainsCanBeDeletedAfterTheQuestion) {
    // Nothing selected.
    EXPECT_FALSE(BitBtn1Click(ws));
    EXPECT_EQ(p.transcript, (Lines{"message|Attention!|You must first select a TLD or country extension to delete."}));

    // Built in.
    p.transcript.clear();
    // "com" is in the visible list but not in mylist, so it can be selected and still not deleted.
    select("com");
    EXPECT_FALSE(BitBtn1Click(ws));
    EXPECT_EQ(p.transcript,
              (Lines{"message|Attention!|You can only delete TLDs and country extensions which you have created."}));
    EXPECT_TRUE(EndsWithTld("a.com", ws.tldform.toplist));

    ASSERT_TRUE(add("biz"));
    ASSERT_TRUE(add("xyz"));
    const Lines before = ws.tldform.toplist;

    // Cancel keeps it.
    p.transcript.clear();
    select("biz");
    p.button(Button::Cancel);
    EXPECT_FALSE(BitBtn1Click(ws));
    EXPECT_EQ(p.transcript,
              (Lines{"ask|Information|Are you sure you want to delete extension/country biz? |OK,Cancel"}));
    EXPECT_EQ(ws.tldform.toplist, before);

    // OK removes it from both lists at once.
    p.button(Button::OK);
    ASSERT_TRUE(BitBtn1Click(ws));
    EXPECT_EQ(ws.tldform.mylist, (Lines{"xyz"}));
    EXPECT_EQ(std::count(ws.tldform.toplist.begin(), ws.tldform.toplist.end(), "biz"), 0);
    EXPECT_FALSE(EndsWithTld("host.biz", ws.tldform.toplist));
    // The selection is dropped, since the old index would now point at the entry that moved up.
    EXPECT_EQ(ws.tldform.toplistItemIndex, -1);
    expectInvariant();
}

TEST_F(TldForm, ChangesReachTheSettingsStoreAtItsNextSave) {
    ASSERT_TRUE(add("biz"));
    ASSERT_TRUE(add("info"));
    // Closing the form only hides it; the settings file is written by the separate save below.
    BitBtn2Click(ws);
    EXPECT_FALSE(ws.tldform.visible);
    ASSERT_TRUE(SaveSettings(ws));

    ScriptedPrompter p2;
    // A second workspace shares nothing with the first but the file path, so its entries must come
    // from the file. Its visible list has to be rebuilt by the load itself.
    Workspace again{p2};
    again.settingsFile = ws.settingsFile;
    LoadSettings(again);
    EXPECT_EQ(again.tldform.mylist, (Lines{"biz", "info"}));
    EXPECT_TRUE(EndsWithTld("host.info", again.tldform.toplist));
}

}  // namespace
