// The SOA editor's apply and save steps and the responsible-person editor,
// through the files they write and read back.
#include "zones/soa.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/checkzone.h"
#include "tests/support/server_fixture.h"
#include "zones/notifications.h"
#include "zones/zonefile.h"

namespace vardolin {
namespace {

namespace fs = std::filesystem;
using testing::crlf;
using testing::ScriptedPrompter;
using testing::TempDir;

// Builds the entry that one message box leaves in the prompter's transcript. Tests compare the
// whole transcript with a one-element vector, so a second message fails them just as a missing one
// does.
std::string attention(const std::string& text) { return "message|Attention!|" + text; }

// Each test gets its own temporary server directory holding one good zone, already loaded and
// refreshed. Tests change the workspace fields as a user would type into the editors, call save or
// apply, and then reload to judge what reached the file. Member order matters: ws is built from
// prompter, so prompter must be declared before it.
class EditorTest : public ::testing::Test {
protected:
    TempDir tmp;
    ScriptedPrompter prompter;
    Workspace ws{prompter};
    std::vector<std::string> tree;  // what the tree was asked to do
    // The callbacks capture this and push into tree. Being declared after tree and ws, the
    // subscriptions are destroyed before either of them.
    std::vector<Subscription> follow;

    // The directories and the zone file have to exist before the first reload, which reads the
    // file and fails the test if it cannot.
    void SetUp() override {
        fs::create_directories(tmp / "DNS");
        fs::create_directories(tmp / "WINNT");
        testing::selectZoneTld(ws, tmp.path());
        auto& notes = ws.notifications<ZoneNotifications>();
        follow.push_back(notes.recordAdded.subscribe([this](const std::string& c) { tree.push_back("add|" + c); }));
        follow.push_back(
            notes.clickedRecordRenamed.subscribe([this](const std::string& c) { tree.push_back("rename|" + c); }));
        follow.push_back(notes.clickedRecordRemoved.subscribe([this] { tree.push_back("remove"); }));
        writeZone(kZone);
        reload();
    }

    static inline const std::vector<std::string> kZone = {
        "zone.tld. IN     SOA     ns1.zone.tld. hostmaster.zone.tld. (",
        "96110801",
        "10800",
        "3600",
        "604800",
        "86400 )",
        "zone.tld.     IN     NS     ns1.zone.tld.",
        "ns1.zone.tld.     IN     A     10.0.0.1 ",
    };

    // Replaces the whole file on disk and leaves the workspace alone; the change is seen only
    // after the next load.
    void writeZone(const std::vector<std::string>& lines) { tmp.write("DNS/zone.tld.DNS", crlf(lines)); }
    std::string zoneText() const { return tmp.read("DNS/zone.tld.DNS"); }
    std::string zonePath() const { return (tmp / "DNS/zone.tld.DNS").string(); }
    // What every command does first.
    void reload() {
        // ASSERT_TRUE returns from this function only. When the load fails inside a test body, the
        // refresh is skipped and the test still runs on, with the failure recorded. The name asked
        // for ends in .dns while the file is written as .DNS, so the load has to reach it in spite
        // of the case.
        ASSERT_TRUE(LoadZone(ws, "zone.tld.dns", "zone.tld"));
        RefreshZoneViews(ws);
    }
    const TcreateprimaryFields& z() const { return ws.createprimary; }

    // Fills the editor's three inputs in screen order: the name, the mailbox and the contact text.
    // Call it after NewResponsible, as the tests do, so that it sets the fields of an editor
    // already opened.
    void person(const std::string& first, const std::string& second, const std::string& third) {
        ws.primperson.first = first;
        ws.primperson.second = second;
        ws.primperson.third = third;
    }
};

// --- SOA editor ---

TEST_F(EditorTest, ApplyNormalisesTheContactMailbox) {
    struct Case {
        std::string typed, stored;
    };
    for (const Case& c : std::vector<Case>{{"hostmaster@zone.tld", "hostmaster.zone.tld."},
                                           {"admin@other.tld", "admin.other.tld.zone.tld."},
                                           {"admin.other.tld.", "admin.other.tld."}}) {
        // The value goes into the loaded SOA, not the edit field. Opening with false must carry it
        // through to the list, the display line and the edit field without showing the editor.
        ws.createprimary.sourceofauth[2] = c.typed;
        EXPECT_TRUE(OpenSoaField(ws, false, {}));
        EXPECT_EQ(z().sourceofauth[2], c.stored) << c.typed;
        EXPECT_EQ(z().soadisplay[2], "User Name   : " + c.stored);
        EXPECT_EQ(ws.sourceofauthority.user, c.stored);
        EXPECT_FALSE(ws.sourceofauthority.visible);
    }
    EXPECT_TRUE(prompter.transcript.empty());
}

TEST_F(EditorTest, ApplyRefusesBarredCharactersInOrder) {
    struct Case {
        std::string field;  // "user", "refresh", ...
        std::string value;
        std::string message;  // empty: accepted
    };
    // Letters pass this test, so 3h is accepted, but a blank inside the value is barred and 3 h is
    // refused.
    const std::vector<Case> cases = {
        {"refresh", "3h", ""},
        {"refresh", "3 h", "Refresh contains invalid character(s). Re-Enter"},
        {"user", "a:b", "User name contains invalid character(s). Re-Enter"},
        {"serial", "1;", "Serial contains invalid character(s). Re-Enter"},
        {"retry", "(5", "Retry contains invalid character(s). Re-Enter"},
        {"expire", "6+", "Expire contains invalid character(s). Re-Enter"},
        {"minimum", "86400)", "Minimum contains invalid character(s). Re-Enter"},
    };
    for (const Case& c : cases) {
        prompter.transcript.clear();
        OpenSoaField(ws, true, "Serial");
        auto& f = ws.sourceofauthority;
        // Plain auto makes copies, so a refused apply can be compared with the state before it.
        // They are taken anew for each case because the accepted 3h stays in the SOA list for the
        // cases that follow.
        const auto soaBefore = z().sourceofauth;
        const auto displayBefore = z().soadisplay;
        // The last arm takes every name not listed above it, so a misspelt field in a new case
        // would silently change minimum.
        std::string* target = c.field == "user"      ? &f.user
                              : c.field == "serial"  ? &f.serial
                              : c.field == "refresh" ? &f.refresh
                              : c.field == "retry"   ? &f.retry
                              : c.field == "expire"  ? &f.expire
                                                     : &f.minimum;
        *target = c.value;
        // A barred character in a later field too: only the first is named.
        if (c.field != "minimum") f.minimum = "x)";
        const bool ok = ApplySoaFields(ws);
        if (c.message.empty()) {
            // The barred x) planted in minimum would stop the apply even though the value under
            // test is fine, so minimum is put back to the zone's own value before applying again.
            f.minimum = "86400";
            EXPECT_TRUE(ApplySoaFields(ws));
            EXPECT_EQ(z().sourceofauth[4], c.value);
            continue;
        }
        EXPECT_FALSE(ok) << c.value;
        EXPECT_EQ(prompter.transcript, (std::vector<std::string>{attention(c.message)})) << c.value;
        EXPECT_EQ(z().sourceofauth, soaBefore);
        EXPECT_EQ(z().soadisplay, displayBefore);
        SoaEditorClose(ws);
    }
}

// A bad value in the file does not stop the load. It is kept as read, and the refresh reports it
// when it applies the SOA fields.
TEST_F(EditorTest, LoadedValueWithBarredCharacterIsReportedDuringRefresh) {
    auto lines = kZone;
    lines[5] = "86400! )";
    writeZone(lines);
    ASSERT_TRUE(LoadZone(ws, "zone.tld.dns", "zone.tld"));
    RefreshZoneViews(ws);
    EXPECT_EQ(prompter.transcript,
              (std::vector<std::string>{attention("Minimum contains invalid character(s). Re-Enter")}));
    EXPECT_EQ(z().sourceofauth[7], "86400!");
    // SetUp had already loaded and refreshed the good zone, so an empty list also shows that no
    // SOA lines from that earlier load stay behind. The name server list is still filled, which
    // means the refresh carries on past the refused SOA.
    EXPECT_TRUE(z().soadisplay.empty());
    EXPECT_EQ(z().nameserversdisplay, (std::vector<std::string>{"ns1.zone.tld."}));
}

TEST_F(EditorTest, SoaSaveWritesTheCounterNotTheTypedSerial) {
    // True shows the editor, and the label passed in comes back both as the heading and as the
    // name of the edit box on show.
    ASSERT_TRUE(OpenSoaField(ws, true, "Serial"));
    auto& f = ws.sourceofauthority;
    EXPECT_TRUE(f.visible);
    EXPECT_EQ(f.textdisp, "Serial");
    EXPECT_EQ(f.shownEdit, "Serial");
    EXPECT_EQ(f.serial, "96110801");
    EXPECT_EQ(f.soa, "zone.tld.");
    EXPECT_EQ(f.source2, "ns1.zone.tld.");
    // The typed 5 must have no effect, while the refresh typed beside it must reach the file.
    f.serial = "5";
    f.refresh = "7200";
    ASSERT_TRUE(SoaEditorSave(ws));
    EXPECT_FALSE(f.visible);
    // f refers to the workspace's own fields, so it shows that a successful save empties them as
    // well as hiding the editor.
    EXPECT_TRUE(f.serial.empty() && f.soa.empty() && f.user.empty() && f.shownEdit.empty());
    EXPECT_TRUE(prompter.transcript.empty());

    reload();
    // The serial read back is neither the 5 typed nor the 96110801 loaded but the next value of
    // the workspace's counter. FailedSaveLeavesTheListsAsTheyWere shows the same step with small
    // numbers: 10 gives 11.
    EXPECT_EQ(z().sourceofauth, (std::vector<std::string>{"zone.tld.", "ns1.zone.tld.", "hostmaster.zone.tld.",
                                                          "2024010102", "7200", "3600", "604800", "86400"}));
    auto check = testing::checkZone("zone.tld", zonePath());
    EXPECT_TRUE(check.ok()) << check.output;
}

TEST_F(EditorTest, SoaSaveNamesTheFirstEmptyFieldAndWritesNothing) {
    const std::string before = zoneText();
    // The fixed order: minimum, refresh, retry, serial, user, expire.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"expire", "minimum", "user"}, "minimum"},
        {{"expire", "refresh", "retry"}, "refresh"},
        {{"serial", "retry"}, "retry"},
        {{"expire", "serial"}, "serial"},
        {{"expire", "user"}, "user"},
        {{"expire"}, "expire"},
    };
    for (const auto& [empty, named] : cases) {
        prompter.transcript.clear();
        OpenSoaField(ws, true, "Expire");
        auto& f = ws.sourceofauthority;
        for (const auto& e : empty) {
            if (e == "minimum") f.minimum.clear();
            if (e == "refresh") f.refresh.clear();
            if (e == "retry") f.retry.clear();
            if (e == "serial") f.serial.clear();
            if (e == "user") f.user.clear();
            if (e == "expire") f.expire.clear();
        }
        EXPECT_FALSE(SoaEditorSave(ws));
        EXPECT_EQ(prompter.transcript, (std::vector<std::string>{attention("You must enter something in the " + named +
                                                                           " field before saving. Re-Enter")}));
        EXPECT_TRUE(f.visible);
        SoaEditorClose(ws);
        reload();
    }
    // One comparison after the loop is enough, since a write by any of the refused saves would
    // have moved the serial or emptied a value.
    EXPECT_EQ(zoneText(), before);
}

// The barred-character test lets through values a name server refuses, and
// with them the whole zone: Save refuses them in the field being edited with
// that field's own message; values the name server reads are saved.
TEST_F(EditorTest, SoaSaveRefusesValuesTheNameServerCannotRead) {
    struct Case {
        std::string field, value, message;  // message empty: saved
    };
    // The time values are numbers with optional units. 1hour has letters after its unit, h has no
    // number, and 1h30 ends in a number without a unit. 4294967295 is the largest value 32 bits
    // hold, so 4294967296 is the first one refused. Units may be joined, as in 1w2d, or in upper
    // case.
    const std::vector<Case> cases = {
        {"Refresh", "1hour", "Refresh contains invalid character(s). Re-Enter"},
        {"Retry", "h", "Retry contains invalid character(s). Re-Enter"},
        {"Expire", "99999999999", "Expire contains invalid character(s). Re-Enter"},
        {"Minimum", "1h30", "Minimum contains invalid character(s). Re-Enter"},
        {"Refresh", "4294967296", "Refresh contains invalid character(s). Re-Enter"},
        {"User", "a..b@zone.tld", "User name contains invalid character(s). Re-Enter"},
        {"Refresh", "1w2d", ""},
        {"Minimum", "1H", ""},
        {"Expire", "4294967295", ""},
        {"User", "admin@other.tld.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + " " + c.value);
        prompter.transcript.clear();
        // Read again for each case, because an accepted save changes the file that later cases
        // start from.
        const std::string before = zoneText();
        ASSERT_TRUE(OpenSoaField(ws, true, c.field));
        auto& f = ws.sourceofauthority;
        std::string& edit = c.field == "User"      ? f.user
                            : c.field == "Refresh" ? f.refresh
                            : c.field == "Retry"   ? f.retry
                            : c.field == "Expire"  ? f.expire
                                                   : f.minimum;
        edit = c.value;
        if (!c.message.empty()) {
            EXPECT_FALSE(SoaEditorSave(ws));
            EXPECT_EQ(prompter.transcript, (std::vector<std::string>{attention(c.message)}));
            EXPECT_TRUE(f.visible);
            EXPECT_EQ(zoneText(), before);
            SoaEditorClose(ws);
        } else {
            ASSERT_TRUE(SoaEditorSave(ws));
            EXPECT_TRUE(prompter.transcript.empty());
            auto check = testing::checkZone("zone.tld", zonePath());
            EXPECT_TRUE(check.ok()) << check.output << zoneText();
        }
        reload();
    }
    // The accepted values pile up, since each save starts from the reloaded result of the one
    // before. They are stored as typed: 1w2d is not turned into seconds.
    EXPECT_EQ(z().sourceofauth[2], "admin.other.tld.");
    EXPECT_EQ(z().sourceofauth[4], "1w2d");
    EXPECT_EQ(z().sourceofauth[6], "4294967295");
    EXPECT_EQ(z().sourceofauth[7], "1H");
}

// --- responsible-person editor ---

TEST_F(EditorTest, NewPersonIsSavedAsAnRpAndTxtPairTheNameServerReads) {
    NewResponsible(ws);
    EXPECT_TRUE(ws.primperson.visible);
    // A new person is not in the lists yet, so there is nothing for the delete button to remove.
    EXPECT_FALSE(ws.primperson.delprimnsEnabled);
    person("john", "john@zone.tld", "ext1234");
    ASSERT_TRUE(ResponsibleSave(ws));
    EXPECT_FALSE(ws.primperson.visible);
    EXPECT_EQ(tree, (std::vector<std::string>{"add|john"}));
    EXPECT_TRUE(prompter.transcript.empty());

    // The first name after RP is the mailbox with its @ turned into a dot. The second is the
    // person's name joined to the mailbox's domain: john and zone.tld. give john.zone.tld. Here
    // the two happen to be equal; PairsAreReplacedAndDeletedTogether has cases where they differ.
    const std::string rp = "john     IN     RP     john.zone.tld.  john.zone.tld. ";
    const std::string txt = "john     IN     TXT     \"ext1234\" ";
    EXPECT_NE(zoneText().find(";[Text Files]\r\n" + txt + "\r\n;\r\n;[Responsible Persons]\r\n" + rp + "\r\n;\r\n"),
              std::string::npos)
        << zoneText();
    // The extra option makes the checker print the zone as it understood it, which the searches
    // below rely on.
    auto check = testing::checkZone("zone.tld", zonePath(), {"-D"});
    EXPECT_TRUE(check.ok()) << check.output;
    // Absolute names: the RP points at the TXT record of its own owner.
    EXPECT_NE(check.output.find("RP\tjohn.zone.tld. john.zone.tld."), std::string::npos) << check.output;
    EXPECT_NE(check.output.find("john.zone.tld."), std::string::npos);

    reload();
    EXPECT_EQ(z().responsible, (std::vector<std::string>{rp}));
    EXPECT_EQ(z().textfiles, (std::vector<std::string>{txt}));
    // The arguments are the pair's place in the lists and whether to delete it; false opens it for
    // editing.
    ASSERT_TRUE(OpenResponsible(ws, 0, false));
    EXPECT_EQ(z().responsibleindex, "0");
    EXPECT_TRUE(ws.primperson.delprimnsEnabled);
    EXPECT_EQ(ws.primperson.first, "john");
    EXPECT_EQ(ws.primperson.second, "john.zone.tld.");
    // The text comes back with the quotes it has in the file, so a save has to accept quotes
    // around the whole text and must not add a second pair.
    EXPECT_EQ(ws.primperson.third, "\"ext1234\"");

    // Saving unchanged keeps the same lines (the dots are not doubled).
    ASSERT_TRUE(ResponsibleSave(ws));
    // Saving an opened pair raises the rename notice even when the name is unchanged; only a new
    // pair raises the add notice.
    EXPECT_EQ(tree, (std::vector<std::string>{"add|john", "rename|john"}));
    reload();
    EXPECT_EQ(z().responsible, (std::vector<std::string>{rp}));
    EXPECT_EQ(z().textfiles, (std::vector<std::string>{txt}));
}

TEST_F(EditorTest, ContactTextWithBlanksReadsBackWhole) {
    NewResponsible(ws);
    // Outside quotes a semicolon starts a comment in a zone file and a blank ends the text, so
    // this value survives only if it is written and read as one quoted string.
    person("mary", "mary@other.tld", "Room 12, ext 1234; ask first");
    ASSERT_TRUE(ResponsibleSave(ws));
    reload();
    EXPECT_TRUE(prompter.transcript.empty());
    ASSERT_EQ(z().textfiles.size(), 1u);
    EXPECT_EQ(z().textfiles[0], "mary     IN     TXT     \"Room 12, ext 1234; ask first\" ");
    EXPECT_EQ(z().responsible[0], "mary     IN     RP     mary.other.tld.  mary.other.tld. ");
    ASSERT_TRUE(OpenResponsible(ws, 0, false));
    EXPECT_EQ(ws.primperson.third, "\"Room 12, ext 1234; ask first\"");
    auto check = testing::checkZone("zone.tld", zonePath());
    EXPECT_TRUE(check.ok()) << check.output;
}

TEST_F(EditorTest, LongestContactTextLoadsInTheNameServer) {
    NewResponsible(ws);
    // A TXT string carries its length in one byte, so 255 characters is the most a single string
    // can hold. PersonChecksRunInOrderAndChangeNothing covers 256.
    person("john", "john@zone.tld", std::string(255, 'x'));
    ASSERT_TRUE(ResponsibleSave(ws));
    reload();
    ASSERT_EQ(z().textfiles.size(), 1u);
    EXPECT_EQ(z().textfiles[0], "john     IN     TXT     \"" + std::string(255, 'x') + "\" ");
    auto check = testing::checkZone("zone.tld", zonePath());
    EXPECT_TRUE(check.ok()) << check.output;
}

const char* kReserved =
    "The name or the contact info holds a word the zone file reserves for its records (SOA, NS, MX, A, CNAME, RP, "
    "TXT), so it would not read back as entered. Re-Enter";

TEST_F(EditorTest, PersonChecksRunInOrderAndChangeNothing) {
    struct Case {
        std::string first, second, third, message;
    };
    // The order shows where several checks could fail: with all three fields empty only the name
    // is reported, then the mailbox, then the text. LISOA is refused although SOA is just its
    // ending, so reserved words are also found inside longer ones.
    const std::vector<Case> cases = {
        {"", "", "", "You must enter something in the name field before saving. Re-Enter"},
        {"john", "", "", "You must enter something in the mbox-domain field before saving. Re-Enter"},
        {"john", "j@zone.tld", "", "You must enter something in the text-domain field before saving. Re-Enter"},
        {"john smith", "j@zone.tld", "x", "You have illegal characters in field one."},
        {"john", "j@zone.tld;", "x", "You have illegal characters in field two."},
        {"john", "john", "x", "Your e-mail address is entered improperly."},
        // Names the name server cannot read (an empty label) would stop the
        // whole zone from loading.
        {"jo..hn", "j@zone.tld", "x", "You have illegal characters in field one."},
        {"john", "j@zone..tld", "x", "You have illegal characters in field two."},
        {"john.", "j@zone.tld", "x", "You have illegal characters in field one."},  // text name john..zone.tld.
        // A quote or backslash inside the text would make the zone unloadable.
        {"john", "j@zone.tld", "\"ext 1234",
         "Contact info may not contain double quotes (other than around the whole text), backslashes or line "
         "breaks. Re-Enter"},
        {"john", "j@zone.tld", "say \"hi\"",
         "Contact info may not contain double quotes (other than around the whole text), backslashes or line "
         "breaks. Re-Enter"},
        {"john", "j@zone.tld", "c:\\",
         "Contact info may not contain double quotes (other than around the whole text), backslashes or line "
         "breaks. Re-Enter"},
        // More than one TXT text holds: the name server refuses the zone.
        {"john", "j@zone.tld", std::string(256, 'x'), "Contact info may hold at most 255 characters. Re-Enter"},
        {"john", "j@zone.tld", "\"" + std::string(256, 'x') + "\"",
         "Contact info may hold at most 255 characters. Re-Enter"},
        // Words the reader takes for records: read back, the pair would
        // replace the zone's SOA or give a record message on every load.
        {"LISOA", "j@zone.tld", "x", kReserved},
        {"john", "j@zone.tld", "see SOA record", kReserved},
        {"john", "j@zone.tld", "Building A west", kReserved},
    };
    const std::string before = zoneText();
    for (const Case& c : cases) {
        prompter.transcript.clear();
        NewResponsible(ws);
        person(c.first, c.second, c.third);
        EXPECT_FALSE(ResponsibleSave(ws)) << c.message;
        EXPECT_EQ(prompter.transcript, (std::vector<std::string>{attention(c.message)}));
        EXPECT_TRUE(ws.primperson.visible);
        // A refused save must leave memory alone as well as the file; a pair left in the lists
        // would be written by a later save.
        EXPECT_TRUE(z().responsible.empty());
        EXPECT_TRUE(z().textfiles.empty());
    }
    EXPECT_EQ(zoneText(), before);
    EXPECT_TRUE(tree.empty());
}

TEST_F(EditorTest, PairsAreReplacedAndDeletedTogether) {
    // Three saves give three pairs, 0 john, 1 ann and 2 john again. A new person is appended even
    // when the name is already there.
    for (auto [first, mail] :
         {std::pair{"john", "john@zone.tld"}, std::pair{"ann", "ann@zone.tld"}, std::pair{"john", "jd@zone.tld"}}) {
        reload();
        NewResponsible(ws);
        person(first, mail, "info");
        ASSERT_TRUE(ResponsibleSave(ws));
    }
    // Two pairs of the same person: both RP lines pair with the first TXT line.
    reload();
    EXPECT_EQ(z().responsible.size(), 3u);
    // The two john TXT lines are identical, so the text alone cannot tell which of the two pairs
    // it belongs to.
    EXPECT_EQ(z().textfiles[2], z().textfiles[0]);
    EXPECT_EQ(z().responsibledisplay[2], "john      jd.zone.tld.     john.zone.tld. ");

    // Edit pair 1.
    ASSERT_TRUE(OpenResponsible(ws, 1, false));
    ws.primperson.first = "anne";
    ws.primperson.third = "\"new text\"";
    ASSERT_TRUE(ResponsibleSave(ws));
    reload();
    // Only the name and the text were edited. The mailbox stays ann.zone.tld. while the text name,
    // built from the new name, becomes anne.zone.tld.
    EXPECT_EQ(z().responsible[1], "anne     IN     RP     ann.zone.tld.  anne.zone.tld. ");
    EXPECT_EQ(z().textfiles[1], "anne     IN     TXT     \"new text\" ");

    // Delete pair 0 through the tree (not shown).
    tree.clear();
    // With true the pair is deleted at once, the tree is told, and the editor stays hidden.
    ASSERT_TRUE(OpenResponsible(ws, 0, true));
    EXPECT_EQ(tree, (std::vector<std::string>{"remove"}));
    EXPECT_FALSE(ws.primperson.visible);
    reload();
    ASSERT_EQ(z().responsible.size(), 2u);
    EXPECT_TRUE(z().responsible[0].starts_with("anne "));
    EXPECT_TRUE(z().responsible[1].starts_with("john     IN     RP     jd.zone.tld."));
    // Just one of the two equal john lines goes with the deleted pair; the other is still there
    // for the john that remains.
    EXPECT_EQ(z().textfiles.size(), 2u);
    // Two pairs are left, at 0 and 1, so index 2 is past the end and is refused.
    EXPECT_FALSE(OpenResponsible(ws, 2, true));
    auto check = testing::checkZone("zone.tld", zonePath());
    EXPECT_TRUE(check.ok()) << check.output;
}

TEST_F(EditorTest, PairsWrittenWithRelativeNamesStillLoadAndEdit) {
    auto lines = kZone;
    lines.push_back("john     IN     TXT     \"ext1234\" ");
    // Neither name has a closing dot. A name server would append the zone and read
    // john.zone.tld.zone.tld. Loading keeps the names as they stand, and the save adds the dots
    // that make them absolute.
    lines.push_back("john     IN     RP     john.zone.tld  john.zone.tld ");
    writeZone(lines);
    reload();
    ASSERT_EQ(z().responsible.size(), 1u);
    EXPECT_EQ(z().responsibledisplay[0], "john      john.zone.tld     john.zone.tld ");
    ASSERT_TRUE(OpenResponsible(ws, 0, false));
    EXPECT_EQ(ws.primperson.second, "john.zone.tld");
    ASSERT_TRUE(ResponsibleSave(ws));
    reload();
    EXPECT_EQ(z().responsible[0], "john     IN     RP     john.zone.tld.  john.zone.tld. ");
}

TEST_F(EditorTest, FailedSaveLeavesTheListsAsTheyWere) {
    NewResponsible(ws);
    person("john", "john@zone.tld", "ext1234");
    // A counter that is not a number gives no next serial, so the save fails after the person's
    // fields have passed their checks. The queued OK answers the message box this brings up.
    ws.main.defaultserial = "abc";
    prompter.button(Button::OK);
    EXPECT_FALSE(ResponsibleSave(ws));
    // All three lists are checked because a pair left in any of them would appear twice after the
    // second press.
    EXPECT_TRUE(z().responsible.empty());
    EXPECT_TRUE(z().textfiles.empty());
    EXPECT_TRUE(z().responsibledisplay.empty());
    EXPECT_TRUE(ws.primperson.visible);
    EXPECT_TRUE(tree.empty());

    // Once the counter is mended the same press saves exactly one pair.
    ws.main.defaultserial = "10";
    // The editor stayed open with its input, so the save can be repeated without calling person
    // again.
    ASSERT_TRUE(ResponsibleSave(ws));
    reload();
    EXPECT_EQ(z().responsible.size(), 1u);
    EXPECT_EQ(z().sourceofauth[3], "11");
}

}  // namespace
}  // namespace vardolin
