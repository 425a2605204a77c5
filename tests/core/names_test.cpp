/*
 * Runs the name checks and the small dialog helpers against a scripted prompter, which hands out
 * queued answers and records what was asked as text. Most tests go through a table: set the
 * workspace, queue the row's answers, call the check, then compare result, transcript and flag.
 * The workspace and prompter are shared by the rows of a table, so each row sets its own input and
 * the fixture's reset must run between them. Results are strings: a completed name or "TRUE" for
 * acceptance, "FALSE" for refusal.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/dialogs.h"
#include "core/names.h"
#include "core/tld.h"
#include "tests/support/scripted_prompter.h"

using namespace vardolin;
using vardolin::testing::ScriptedPrompter;

namespace {

// Transcript entries are fields joined by a bar: the kind, the title, then the text. In the tables
// this one is the last entry of each refused name, whether it was cancelled, closed or not
// acceptable at all.
const std::string kRefused = "message|Attention!|Server has an incorrect address. Re-Enter.";

// Builds the entry expected when a short name is completed with the zone, for example ns1 to
// ns1.zone.tld. The "+suppress" part records that the box for skipping later questions was
// offered, so a question without that box fails the comparison.
std::string serverQuestion(const std::string& name, const std::string& candidate) {
    return "question+suppress|You entered \"" + name + "\" in the first name field. This will reference " + candidate +
           " Click \"OK\" to accept this, or \"Cancel\" to modify your entry.";
}

// Differs from the server question in a single phrase, "in the name field", so the comparison also
// shows that the host check doesn't use the server check's wording.
std::string hostQuestion(const std::string& name, const std::string& candidate) {
    return "question+suppress|You entered \"" + name + "\" in the name field. This will reference " + candidate +
           " Click \"OK\" to accept this, or \"Cancel\" to modify your entry.";
}

// Has no "+suppress", because this question doesn't offer the box. That fits the rule that it is
// asked even when nameall is "YES".
std::string moveIntoZoneQuestion(const std::string& name, const std::string& candidate) {
    return "question|The name you have entered in the name field appears to be invalid because it does not "
           "include the domain name you are working with, and we have detected a period in the name. Click "
           "\"OK\" if you would like " +
           name + " to be changed to " + candidate + " or cancel to re-enter the information.";
}

// A queued Question answer: result text and whether the suppress box was ticked.
struct Reply {
    // Holds "OK" or "CANCEL"; an empty string stands for a dialog closed without a button, which
    // the name checks treat as a refusal.
    std::string result;
    bool suppress = false;
};

// One row for the server or host check. The transcript lists the expected messages in order, and
// an empty one demands that nothing was asked. nameallAfter is compared even where the flag
// shouldn't change, so a check that sets or clears it by accident is noticed.
struct NameCase {
    std::string label;
    std::string name;
    std::string nameall;  // flag before the check
    std::vector<Reply> replies;
    std::string expected;
    std::vector<std::string> transcript;
    std::string nameallAfter;
};

class NameChecks : public ::testing::Test {
protected:
    NameChecks() : ws(prompter) {
        // Makes "tld" a known top-level domain, so that names such as ns.other.tld count as
        // complete. Changing mylist isn't enough: the lookup list must be rebuilt from it.
        ws.tldform.mylist = {"tld"};
        RebuildTopList(ws.tldform);
        ws.createprimary.dnsname = "zone.tld";
    }

    // Must run before the check, as the questions are answered during the call. Rows that expect
    // no question queue nothing.
    void queue(const std::vector<Reply>& replies) {
        for (const auto& r : replies) prompter.questionAnswer(r.result, r.suppress);
    }

    void reset() {
        prompter.transcript.clear();
        // An answer left in the queue would go to the next row's question and make the wrong row
        // fail, so it is caught here under the label of the row that caused it.
        ASSERT_TRUE(prompter.allAnswersUsed());
    }

    // Declared before ws because members are built in this order and ws is constructed with a
    // reference to the prompter. It is also destroyed after ws.
    ScriptedPrompter prompter;
    Workspace ws;
};

}  // namespace

TEST_F(NameChecks, CheckServerName) {
    // The ending decides. "ns.other.tld" ends in a known domain and just gains a final dot,
    // without a question. "ns.other.xyz" doesn't, so it is treated as relative and offered as
    // ns.other.xyz.zone.tld. despite its periods. "ns1." is marked as absolute but has no known
    // domain, so it is refused at once.
    const std::vector<NameCase> cases = {
        {"at sign", "@", "", {}, "@", {}, ""},
        {"relative, OK", "ns1", "", {{"OK"}}, "ns1.zone.tld.", {serverQuestion("ns1", "ns1.zone.tld.")}, ""},
        {"relative, Cancel", "ns1", "", {{"CANCEL"}}, "FALSE", {serverQuestion("ns1", "ns1.zone.tld."), kRefused}, ""},
        {"relative, closed", "ns1", "", {{""}}, "FALSE", {serverQuestion("ns1", "ns1.zone.tld."), kRefused}, ""},
        {"relative, OK with box ticked",
         "ns1",
         "",
         {{"OK", true}},
         "ns1.zone.tld.",
         {serverQuestion("ns1", "ns1.zone.tld.")},
         "YES"},
        {"suppressed", "ns1", "YES", {}, "ns1.zone.tld.", {}, "YES"},
        {"other domain taken as absolute", "ns.other.tld", "", {}, "ns.other.tld.", {}, ""},
        {"absolute in another domain", "ns.other.tld.", "", {}, "ns.other.tld.", {}, ""},
        {"in the zone", "ns1.zone.tld", "", {}, "ns1.zone.tld.", {}, ""},
        {"known domain in capitals", "NS.OTHER.COM", "", {}, "NS.OTHER.COM.", {}, ""},
        {"unknown domain, OK",
         "ns.other.xyz",
         "",
         {{"OK"}},
         "ns.other.xyz.zone.tld.",
         {serverQuestion("ns.other.xyz", "ns.other.xyz.zone.tld.")},
         ""},
        // Absolute but in no known domain: nothing to ask, nothing to accept.
        {"absolute, unknown domain", "ns1.", "", {}, "FALSE", {kRefused}, ""},
        // Part of the zone name, but still not ending in a known domain after Cancel.
        {"part of zone, Cancel",
         "zone",
         "",
         {{"CANCEL"}},
         "FALSE",
         {serverQuestion("zone", "zone.zone.tld."), kRefused},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Set anew for each row, since a row with the box ticked leaves "YES" behind and would
        // silence the questions of the rows after it.
        ws.createprimary.nameall = c.nameall;
        queue(c.replies);
        EXPECT_EQ(CheckServerName(ws, c.name, "zone.tld"), c.expected);
        EXPECT_EQ(prompter.transcript, c.transcript);
        EXPECT_EQ(ws.createprimary.nameall, c.nameallAfter);
        reset();
    }
}

TEST_F(NameChecks, CheckHostName) {
    const std::string moved = "host1.other.tld.zone.tld.";
    // Host names must lie in the zone, unlike server names: "host1.other.tld" ends in a known
    // domain, so the server check would accept that form, but here it brings up the move question.
    // "a.b.xyz" has no known ending and gets the ordinary question about completing it.
    const std::vector<NameCase> cases = {
        {"at sign", "@", "", {}, "@", {}, ""},
        {"outside the zone, OK moves it in",
         "host1.other.tld",
         "",
         {{"OK"}},
         moved,
         {moveIntoZoneQuestion("host1.other.tld", moved)},
         ""},
        {"outside the zone, Cancel",
         "host1.other.tld",
         "",
         {{"CANCEL"}},
         "FALSE",
         {moveIntoZoneQuestion("host1.other.tld", moved), kRefused},
         ""},
        {"outside the zone, closed",
         "host1.other.tld",
         "",
         {{""}},
         "FALSE",
         {moveIntoZoneQuestion("host1.other.tld", moved), kRefused},
         ""},
        // The move question cannot be suppressed: the flag does not skip it.
        {"outside the zone, flag set",
         "host1.other.tld",
         "YES",
         {{"OK"}},
         moved,
         {moveIntoZoneQuestion("host1.other.tld", moved)},
         "YES"},
        {"relative, OK", "host1", "", {{"OK"}}, "host1.zone.tld.", {hostQuestion("host1", "host1.zone.tld.")}, ""},
        {"relative, OK with box ticked",
         "host1",
         "",
         {{"OK", true}},
         "host1.zone.tld.",
         {hostQuestion("host1", "host1.zone.tld.")},
         "YES"},
        {"relative, Cancel",
         "host1",
         "",
         {{"CANCEL"}},
         "FALSE",
         {hostQuestion("host1", "host1.zone.tld."), kRefused},
         ""},
        {"suppressed", "host1", "YES", {}, "host1.zone.tld.", {}, "YES"},
        {"in the zone", "host1.zone.tld", "", {}, "host1.zone.tld.", {}, ""},
        {"in the zone, absolute", "host1.zone.tld.", "", {}, "host1.zone.tld.", {}, ""},
        // Absolute outside the zone: the offered form is the name itself.
        {"absolute outside the zone, OK",
         "www.other.tld.",
         "",
         {{"OK"}},
         "www.other.tld.",
         {moveIntoZoneQuestion("www.other.tld.", "www.other.tld.")},
         ""},
        {"unknown domain, OK",
         "a.b.xyz",
         "",
         {{"OK"}},
         "a.b.xyz.zone.tld.",
         {hostQuestion("a.b.xyz", "a.b.xyz.zone.tld.")},
         ""},
        {"absolute, unknown domain", "host1.", "", {}, "FALSE", {kRefused}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ws.createprimary.nameall = c.nameall;
        queue(c.replies);
        EXPECT_EQ(CheckHostName(ws, c.name, "zone.tld"), c.expected);
        EXPECT_EQ(prompter.transcript, c.transcript);
        EXPECT_EQ(ws.createprimary.nameall, c.nameallAfter);
        reset();
    }
}

TEST_F(NameChecks, ZoneNameComesFromTheArgument) {
    // The checks qualify against the zone they are given, not the loaded one.
    ws.createprimary.dnsname = "unrelated.tld";
    prompter.questionAnswer("OK");
    EXPECT_EQ(CheckHostName(ws, "www", "other.com"), "www.other.com.");
    EXPECT_EQ(prompter.transcript, (std::vector<std::string>{hostQuestion("www", "www.other.com.")}));
}

TEST_F(NameChecks, SuppressionFlagHoldsAcrossChecks) {
    // This is the only answer queued for three checks. Ticking the box sets nameall to "YES", and
    // the next two names are completed without asking, so the transcript ends with a single entry.
    prompter.questionAnswer("OK", true);
    EXPECT_EQ(CheckHostName(ws, "host1", "zone.tld"), "host1.zone.tld.");
    // The server check reads the same flag.
    EXPECT_EQ(CheckServerName(ws, "ns1", "zone.tld"), "ns1.zone.tld.");
    EXPECT_EQ(CheckHostName(ws, "host2", "zone.tld"), "host2.zone.tld.");
    EXPECT_EQ(prompter.transcript.size(), 1u);
    EXPECT_EQ(ws.createprimary.nameall, "YES");
}

TEST_F(NameChecks, WithoutTheTldEntryZoneNamesAreUnknown) {
    ws.tldform.mylist.clear();
    // Without the rebuild the old lookup list would still contain "tld", and the name below would
    // pass as it does in the table for server names.
    RebuildTopList(ws.tldform);
    prompter.questionAnswer("OK");
    // 'ns.other.tld' no longer ends in a known domain: it is qualified and asked about.
    EXPECT_EQ(CheckServerName(ws, "ns.other.tld", "zone.tld"), "ns.other.tld.zone.tld.");
    EXPECT_EQ(prompter.transcript,
              (std::vector<std::string>{serverQuestion("ns.other.tld", "ns.other.tld.zone.tld.")}));
}

namespace {

// The last field lists the buttons offered. "Yes" opens the list of existing hosts, so it appears
// only in this text and not in the one for a zone without hosts.
const std::string kPickText =
    "ask|Information|You have not defined a host address record for this name. Press \"YES\" to select from "
    "the list of already defined host addresses, \"OK\" to proceed anyways, or \"CANCEL\" to re-enter.|"
    "Yes,OK,Cancel";
const std::string kNoHostsText =
    "ask|Information|You have not defined a host address record for this name. You have not created any "
    "host addresses to choose from. Click \"OK\" to proceed anyways, or \"CANCEL\" to re-enter.|OK,Cancel";

}  // namespace

// Covers names that point at a host. No box appears if the host has an address record or the name
// lies outside zone.tld, the zone set by the fixture. Closing the box counts as going ahead, the
// reverse of the name questions above, where closing refuses.
TEST_F(NameChecks, CheckHostReference) {
    struct Case {
        std::string label;
        std::vector<std::string> hosts;
        std::string name, kind;
        std::optional<Button> press;  // nullopt: no box expected
        std::string expected;
        std::string box;
        std::string pickerCaption;  // empty: picker not shown
    };
    // The owner is the text before the first run of spaces and is compared as a whole:
    // "mail.zone.tld." matches the second record, while "MAIL.zone.tld." and "mail.zone.tld"
    // don't.
    const std::vector<std::string> hosts = {"host1.zone.tld.     IN     A     10.0.0.1 ",
                                            "mail.zone.tld.     IN     A     10.0.0.2 "};
    const std::vector<Case> cases = {
        {"host record exists", hosts, "mail.zone.tld.", "MX", std::nullopt, "TRUE", "", ""},
        {"outside the zone", {}, "mail.other.tld.", "MX", std::nullopt, "TRUE", "", ""},
        {"Yes picks a name server", hosts, "ns1.zone.tld.", "NS", Button::Yes, "TRUE", kPickText,
         "Select host for name server..."},
        {"Yes picks a mail server", hosts, "mx.zone.tld.", "MX", Button::Yes, "TRUE", kPickText,
         "Select host for mail server..."},
        {"OK proceeds", hosts, "ns1.zone.tld.", "NS", Button::OK, "TRUE", kPickText, ""},
        {"Cancel refuses", hosts, "ns1.zone.tld.", "NS", Button::Cancel, "FALSE", kPickText, ""},
        {"closed proceeds", hosts, "ns1.zone.tld.", "NS", Button::None, "TRUE", kPickText, ""},
        {"no hosts, OK", {}, "ns1.zone.tld.", "NS", Button::OK, "TRUE", kNoHostsText, ""},
        {"no hosts, Cancel", {}, "ns1.zone.tld.", "MX", Button::Cancel, "FALSE", kNoHostsText, ""},
        // The owner must match exactly: case and prefixes do not count.
        {"owner differs in case", hosts, "MAIL.zone.tld.", "MX", Button::Cancel, "FALSE", kPickText, ""},
        {"owner without final dot", hosts, "mail.zone.tld", "MX", Button::Cancel, "FALSE", kPickText, ""},
        {"owner is a longer name",
         {"mail.zone.tld.x     IN     A     10.0.0.3 "},
         "mail.zone.tld.",
         "MX",
         Button::Cancel,
         "FALSE",
         kPickText,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ws.createprimary.hostaddrs = c.hosts;
        // A button is queued only for rows that expect a box. If a box is wrongly left out, the
        // unused button is caught by reset.
        if (c.press) prompter.button(*c.press);
        std::vector<std::string> captions;
        // The callback stands in for the host picker and just notes its caption, which depends on
        // the kind: "NS" gives name server, "MX" mail server. Choosing "Yes" returns "TRUE" even
        // though this picker selects nothing.
        EXPECT_EQ(
            CheckHostReference(ws, c.name, c.kind, [&](std::string_view caption) { captions.emplace_back(caption); }),
            c.expected);
        EXPECT_EQ(prompter.transcript, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        EXPECT_EQ(captions,
                  c.pickerCaption.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.pickerCaption});
        reset();
    }
}

TEST(AskQuestion, ResultsAndSuppressBox) {
    struct Case {
        std::string result;
        bool suppress, offer;
        std::string expected;
    };
    // "ALL" needs three things together: the answer OK, the box ticked and the box offered. A
    // ticked box with CANCEL, or with a closed dialog, doesn't change the result.
    const std::vector<Case> cases = {
        {"OK", false, true, "OK"},
        {"OK", true, true, "ALL"},
        {"OK", true, false, "OK"},  // a box that was not offered cannot be ticked
        {"CANCEL", true, true, "CANCEL"},
        {"", false, true, ""},
        {"", true, false, ""},
    };
    for (const auto& c : cases) {
        ScriptedPrompter p;
        p.questionAnswer(c.result, c.suppress);
        EXPECT_EQ(AskQuestion(p, "Proceed?", c.offer), c.expected) << c.result << " " << c.suppress << c.offer;
        // The prefix shows what the prompter was told to offer, so the offer flag is checked
        // separately from the result.
        EXPECT_EQ(p.transcript,
                  (std::vector<std::string>{std::string(c.offer ? "question+suppress|" : "question|") + "Proceed?"}));
    }
}

TEST(ProgressWindow, ShowSetsBarAndHideTwiceIsHarmless) {
    ScriptedPrompter p;
    ShowProgress(p, 40);
    EXPECT_TRUE(p.progressVisible());
    ShowProgress(p, 150);
    ShowProgress(p, -5);
    HideProgress(p);
    HideProgress(p);
    EXPECT_FALSE(p.progressVisible());
    // Positions are limited to the range 0 to 100, so 150 is recorded as 100 and -5 as 0. The
    // second hide is still passed on as an event. Progress goes to events and not to transcript,
    // which therefore stays empty.
    EXPECT_EQ(p.events, (std::vector<std::string>{"progress|40", "progress|100", "progress|0", "hide", "hide"}));
    EXPECT_TRUE(p.transcript.empty());
}
