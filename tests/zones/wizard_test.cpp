/*
 * Drives the five-page wizard that fills in a newly created primary zone, through Next, Back,
 * Cancel, window close and Finish. The zone's file already exists when the wizard opens, so
 * leaving early has to delete it and finishing has to replace its contents. A page's Next handler
 * checks the rows, turns names into absolute form in place and moves on when it returns true; name
 * servers, aliases and mail servers are then matched against the host names from page 2. Tests
 * queue the answers before a click and afterwards compare the transcript, the fields, the current
 * page and the file on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/tld.h"
#include "platform/files.h"
#include "server/bootfile.h"
#include "server/notifications.h"
#include "tests/support/checkzone.h"
#include "tests/support/server_fixture.h"
#include "zones/newprimfile.h"
#include "zones/notifications.h"
#include "zones/wizhost.h"
#include "zones/wizprimzone.h"
#include "zones/zonefile.h"

namespace fs = std::filesystem;
using namespace vardolin;
using vardolin::testing::crlf;
using vardolin::testing::Lines;
using vardolin::testing::ZoneServer;

namespace {

// Transcript lines join the kind of dialog, its title and its text with bars. A plain message
// takes no answer from the queue.
std::string attention(const std::string& text) { return "message|Attention!|" + text; }
// Unlike attention(), this is a question whose one button is OK, so it uses up a queued answer and
// a test that expects it must queue Button::OK.
std::string info(const std::string& text) { return "ask|Information|" + text + "|OK"; }

// The form used when page 2 holds at least one host. kind is "name" or "alias", and word is the
// row number spelled out, such as "two".
std::string promptWithHosts(const std::string& kind, const std::string& word) {
    return "ask|Information|You have not defined a host address record for " + kind + " " + word +
           ". Press \"YES\" to select from the list of already defined host addresses, \"OK\" to proceed anyways, "
           "or \"CANCEL\" to re-enter.|Yes,OK,Cancel";
}
// With no host rows filled there is nothing to pick from, so the Yes button is absent and the
// wording changes.
std::string promptWithoutHosts(const std::string& kind, const std::string& word) {
    return "ask|Information|You have not defined a host address record for " + kind + " " + word +
           ". You have not created any host addresses to choose from. Click \"OK\" to proceed anyways, or "
           "\"CANCEL\" to re-enter.|OK,Cancel";
}
std::string picker(const std::string& title, const Lines& items) {
    std::string line = "pick|" + title + "|Select a host address for your alias.";
    for (const auto& i : items) line += "|" + i;
    return line;
}

const std::string kZone = "newzone.tld";
const std::string kZoneFile = "c/dns/newzone.tld.DNS";

// Server "alpha" on drive C (a temporary folder): boot file C:\WINNT\named.boot,
// data directory C:\dns with one primary zone 'other.tld'. start() runs "Start
// Wizard" for 'newzone.tld', which shows the wizard for the zone that awaits it.
class Wizard : public ::testing::Test, protected ZoneServer {
protected:
    TprimarywizFields wiz;
    TcreatenewprimFields create;
    // Counts the announcements that the set of primary zones has changed, which is when a zone
    // tree would be filled again.
    int treeFills = 0;
    // The zone file as creation left it. Comparing against it later shows that a refused page
    // wrote nothing.
    std::string initialFile;
    // Declared last and therefore destroyed first, before the fields and the counter that the
    // callbacks reach through this.
    std::vector<Subscription> follow;

    void SetUp() override {
        // The zone file has to be on disk before loadServer() below, whose boot file names it.
        dir.write("c/dns/other.tld.DNS", crlf({";[SOA]", "other.tld. IN     SOA     ns.other.tld. a.other.tld. (", "1",
                                               "2", "3", "4", "5 )", "other.tld.     IN     NS     ns.other.tld."}));
        ws.main.emailaddr = "admin@newzone.tld";
        ws.main.defaultserial = "2026010105";
        ws.createprimary.nameall = "YES";  // the suppressible name questions are answered OK
        // Plays the part of the window: creating a zone announces its name, and the callback shows
        // the wizard for it. That is why wiz.visible is already true when CreatePrimaryZone()
        // returns in start().
        follow.push_back(
            ws.notifications<ZoneNotifications>().zoneAwaitsWizard.subscribe([this](const std::string& zone) {
                wiz.name = zone;
                FormShow(ws, wiz);
            }));
        follow.push_back(
            ws.notifications<ServerNotifications>().primaryZonesChanged.subscribe([this] { ++treeFills; }));
        ASSERT_TRUE(loadServer({"primary other.tld other.tld.DNS"}, "; root hints\r\n"));
        p.transcript.clear();
    }

    void start() {
        create.newname = kZone;
        ASSERT_TRUE(CreatePrimaryZone(ws, create));
        ASSERT_TRUE(wiz.visible);
        initialFile = dir.read(kZoneFile);
        // Two reads of an absent file would compare equal, so later comparisons with initialFile
        // mean something only if the file was there at the start.
        ASSERT_NE(initialFile, "<missing>");
        p.transcript.clear();
        p.events.clear();
    }

    // Through the first page with its defaults, onto `page`.
    void reach(WizPage page) {
        start();
        // The number is arbitrary, because Finish takes the serial from the counter in the setup
        // values and not from this field.
        wiz.serial = "1";
        ASSERT_TRUE(BitBtn10Click(ws, wiz));
        if (page == WizPage::HostAddresses) return;
        ASSERT_TRUE(BitBtn5Click(ws, wiz));
        if (page == WizPage::NameServers) return;
        // Page 3 insists on one name server. This one lies outside the zone and matches no host
        // row, so the page asks once and the OK queued below answers it.
        if (wiz.nameserver1.empty()) wiz.nameserver1 = "ns.other.tld";
        p.button(Button::OK);  // not one of the (no) host names: proceed anyway
        ASSERT_TRUE(BitBtn3Click(ws, wiz));
        if (page == WizPage::Aliases) return clearLog();
        // An alias page with nothing filled in passes without a question.
        ASSERT_TRUE(BitBtn7Click(ws, wiz));
        ASSERT_EQ(wiz.page, WizPage::MailServers);
        clearLog();
    }
    void clearLog() {
        p.transcript.clear();
        p.events.clear();
    }

    bool zoneFileExists() const { return fs::exists(dir / kZoneFile); }
    Lines zoneLines() const { return platform::splitLines(dir.read(kZoneFile)); }
    // Compares whole lines, so the blank that ends a record line in the zone file counts as part
    // of the match.
    static bool has(const Lines& lines, const std::string& line) {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    bool inCatalogue(const std::string& zone) const {
        for (const auto& z : ws.maindata.primdns)
            if (z == zone) return true;
        return false;
    }
};

// ------------------------------------------------------------ showing, page 1

TEST_F(Wizard, ShowFillsTheSetupDefaultsAndAnEmptySerialIsRefused) {
    // SetUp() provides a serial counter; without it the serial field has nothing to show.
    ws.main.defaultserial.clear();
    ws.main.defaultns1 = "ns1";
    ws.main.defaulthost2 = "www";
    ws.main.defaultalias3 = "ftp";
    ws.main.defaultmail5 = "mail";
    start();

    EXPECT_EQ(wiz.finished, "FALSE");
    EXPECT_EQ(wiz.page, WizPage::ZoneInformation);
    EXPECT_EQ(wiz.user, "admin@newzone.tld");
    EXPECT_EQ(wiz.serial, "");
    // The timers show fallback values although this test sets none, while the serial has no
    // fallback and stays empty.
    EXPECT_EQ(wiz.refresh, "1080");
    EXPECT_EQ(wiz.retry, "3600");
    EXPECT_EQ(wiz.expire, "604800");
    EXPECT_EQ(wiz.minimum, "86400");
    // The four defaults sit in different rows, so a value that landed in the wrong column or row
    // would show up here.
    EXPECT_EQ(wiz.nameserver1, "ns1");
    EXPECT_EQ(wiz.name2, "www");
    EXPECT_EQ(wiz.alias3, "ftp");
    EXPECT_EQ(wiz.mailserver5, "mail");
    // A default host or alias fills the name half of its row alone. The other half must be typed
    // before that page can be passed.
    EXPECT_EQ(wiz.iptwo, "");
    EXPECT_EQ(wiz.actual3, "");

    // The empty serial stops the page before the administrator address is converted, so user still
    // holds the form with "@".
    EXPECT_FALSE(BitBtn10Click(ws, wiz));
    EXPECT_EQ(p.transcript, Lines{attention("You must enter all values before proceeding.")});
    EXPECT_EQ(wiz.page, WizPage::ZoneInformation);
    EXPECT_EQ(wiz.user, "admin@newzone.tld");
}

TEST_F(Wizard, ShowKeepsSetTimerDefaults) {
    // Two timers are set and two are not: the fallback is applied to each timer by itself, not to
    // the group.
    ws.main.defaultrefresh = "7200";
    ws.main.defaultminimum = "300";
    start();
    EXPECT_EQ(wiz.serial, "2026010105");
    EXPECT_EQ(wiz.refresh, "7200");
    EXPECT_EQ(wiz.retry, "3600");
    EXPECT_EQ(wiz.minimum, "300");
}

TEST_F(Wizard, ZoneInformationRefusalsLeaveThePageAsTyped) {
    struct Case {
        // A pointer to member picks the field that a case spoils, so one loop can serve all five
        // fields.
        std::string TprimarywizFields::*field;
        std::string value;
        std::string expected;
    };
    const std::string all = attention("You must enter all values before proceeding.");
    // A single blank counts as empty. The other values must be plain digits, so "10 80" and "-5"
    // are refused. "99999999999" consists of digits but is still refused, as it is larger than
    // even an unsigned 32-bit number can hold.
    const std::vector<Case> cases = {
        {&TprimarywizFields::serial, " ", all},
        {&TprimarywizFields::minimum, "", all},
        {&TprimarywizFields::serial, "1#", "message|Error.|Serial Input Error. Re-Enter."},
        {&TprimarywizFields::refresh, "10 80", "message|Error.|Refresh Input Error. Re-Enter."},
        {&TprimarywizFields::retry, "36x0", "message|Error.|Retry Input Error. Re-Enter."},
        {&TprimarywizFields::expire, "-5", "message|Error.|Expire Input Error. Re-Enter."},
        {&TprimarywizFields::minimum, "99999999999", "message|Error.|Time To Live Input Error. Re-Enter."},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Showing the wizard again restores the defaults, so the value spoiled in the previous
        // round is gone and one bad field remains.
        FormShow(ws, wiz);
        wiz.serial = "1";
        wiz.*c.field = c.value;
        clearLog();
        EXPECT_FALSE(BitBtn10Click(ws, wiz));
        EXPECT_EQ(p.transcript, Lines{c.expected});
        EXPECT_EQ(wiz.*c.field, c.value);
        EXPECT_EQ(wiz.page, WizPage::ZoneInformation);
        EXPECT_EQ(wiz.user, "admin@newzone.tld");
    }
    // An empty field is reported before a barred character in an earlier one.
    FormShow(ws, wiz);
    wiz.serial = "1#";
    wiz.expire = "";
    clearLog();
    // "1#" alone would bring the serial message. The empty expire field wins because all the
    // fields are tested for being empty before the characters of any are looked at.
    EXPECT_FALSE(BitBtn10Click(ws, wiz));
    EXPECT_EQ(p.transcript, Lines{all});
    EXPECT_EQ(dir.read(kZoneFile), initialFile);
}

TEST_F(Wizard, MailboxComesFromTheAdministratorAddress) {
    struct Case {
        std::string address;
        std::string mailbox;  // "" when refused
    };
    // The "@" becomes a dot and a closing dot is added. An empty address falls back to hostmaster
    // in the new zone, and a name that already ends in a dot is taken as it is. A blank or an
    // empty label, as in "other..tld", is refused.
    const std::vector<Case> cases = {
        {"admin@newzone.tld", "admin.newzone.tld."},
        {"", "hostmaster.newzone.tld."},
        {"root.other.tld.", "root.other.tld."},
        {"john doe@other.tld", ""},
        {"john@other..tld", ""},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Returns to the first page and replaces the mailbox converted in the previous round
        // before the next address is typed.
        FormShow(ws, wiz);
        wiz.serial = "1";
        wiz.user = c.address;
        clearLog();
        if (c.mailbox.empty()) {
            EXPECT_FALSE(BitBtn10Click(ws, wiz));
            EXPECT_EQ(p.transcript, Lines{"message|Error.|The administrator e-mail address \"" + c.address +
                                          "\" has illegal characters for the zone's contact mailbox. Cancel the "
                                          "wizard, correct the E-Mail address on the Setup page and create the zone "
                                          "again."});
            EXPECT_EQ(wiz.user, c.address);
            EXPECT_EQ(wiz.page, WizPage::ZoneInformation);
        } else {
            EXPECT_TRUE(BitBtn10Click(ws, wiz));
            EXPECT_TRUE(p.transcript.empty());
            EXPECT_EQ(wiz.user, c.mailbox);
            EXPECT_EQ(wiz.page, WizPage::HostAddresses);
            // Back and Next again leave the converted mailbox as it is.
            BitBtn2Click(ws, wiz);
            // The second pass sees "admin.newzone.tld.", which has no "@" and already ends in a
            // dot, so converting it again must not append the zone or another dot.
            EXPECT_TRUE(BitBtn10Click(ws, wiz));
            EXPECT_EQ(wiz.user, c.mailbox);
        }
    }
}

// ------------------------------------------------------------ page 2

TEST_F(Wizard, HostRowsMustBeFilledInPairsNamesFirst) {
    reach(WizPage::HostAddresses);
    wiz.iptwo = "10.0.0.2";
    wiz.name4 = "mail";
    // Row 2 lacks its name and row 4 its address, yet row 4 is reported first: names without an
    // address are looked for in all rows before addresses without a name.
    EXPECT_FALSE(BitBtn5Click(ws, wiz));
    wiz.name4.clear();
    // With row 4 empty again, the address without a name in row 2 is what remains to report.
    EXPECT_FALSE(BitBtn5Click(ws, wiz));
    EXPECT_EQ(p.transcript,
              (Lines{"message|Error!|If you fill in a name field, you must fill in a corresponding IP field.",
                     "message|Error!|If you fill in an IP field, you must fill in a corresponding name field."}));
    EXPECT_EQ(wiz.page, WizPage::HostAddresses);
}

TEST_F(Wizard, HostRowMessagesNameTheRow) {
    const Lines ordinals = {"first", "second", "third", "fourth", "fifth"};
    reach(WizPage::HostAddresses);
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const std::string nth = ordinals[size_t(k - 1)];
        // The two messages about characters leave out the ordinal for row 1, while the message
        // about an invalid address does say "first".
        const std::string nameMsg = k == 1 ? "You have illegal characters in the host name field."
                                           : "You have illegal characters in the " + nth + " host name field.";
        const std::string ipMsg = k == 1 ? "You have illegal characters in the IP field."
                                         : "You have illegal characters in the " + nth + " IP field.";
        const std::string badMsg = "You have entered an invalid IP# in the " + nth + " IP# field. Re-Enter.";
        // The name's characters are tested first, then the address's characters, then its form.
        // "a.b.c.d" has permitted characters and four parts but no numbers, "10.0.0" is one part
        // short, and 256 is one above the largest value of a part.
        const std::vector<std::pair<std::pair<std::string, std::string>, std::string>> rows = {
            {{"w$w", "10.0.0.1"}, nameMsg},  {{"www", "10.0.0.1;"}, ipMsg}, {{"www", "10.0.0"}, badMsg},
            {{"www", "1234.0.0.1"}, badMsg}, {{"www", "a.b.c.d"}, badMsg},  {{"www", "10.0.0.256"}, badMsg},
        };
        for (const auto& [row, expected] : rows) {
            // Leaves row k as the one filled row, so the ordinal in the message must come from it.
            for (int j = 1; j <= 5; ++j) wiz.hostName(j).clear(), wiz.hostAddress(j).clear();
            wiz.hostName(k) = row.first;
            wiz.hostAddress(k) = row.second;
            clearLog();
            EXPECT_FALSE(BitBtn5Click(ws, wiz));
            EXPECT_EQ(p.transcript, Lines{attention(expected)}) << row.first << " " << row.second;
            EXPECT_EQ(wiz.hostName(k), row.first);
        }
    }
    EXPECT_EQ(dir.read(kZoneFile), initialFile);
}

TEST_F(Wizard, HostNamesBecomeAbsoluteAndRepeatsAreRefused) {
    reach(WizPage::HostAddresses);
    // SetUp() turned the name questions off; clearing the value brings them back for this part.
    ws.createprimary.nameall.clear();
    wiz.name1 = "WWW";
    wiz.ipone = "10.0.0.1";
    wiz.name2 = "mail.newzone.tld";
    wiz.iptwo = "10.0.0.2";
    wiz.name3 = "bad";
    wiz.ipthree = "10.0.0";
    // One answer is enough. Row 2 is already a full name and needs no question, and row 3 is
    // refused for its address before its short name would be asked about.
    p.questionAnswer("OK");
    EXPECT_FALSE(BitBtn5Click(ws, wiz));
    // The name check asked about the short name only; rows accepted before the
    // refusal keep their absolute forms, the refused row stays as typed.
    EXPECT_EQ(p.transcript,
              (Lines{"question+suppress|You entered \"www\" in the name field. This will reference www.newzone.tld. "
                     "Click \"OK\" to accept this, or \"Cancel\" to modify your entry.",
                     attention("You have entered an invalid IP# in the third IP# field. Re-Enter.")}));
    // Rows are converted one after another as they pass. The typed "WWW" also comes back in lower
    // case.
    EXPECT_EQ(wiz.name1, "www.newzone.tld.");
    EXPECT_EQ(wiz.name2, "mail.newzone.tld.");
    EXPECT_EQ(wiz.name3, "bad");

    // The same host in rows 2 and 4, once both are absolute.
    ws.createprimary.nameall = "YES";
    wiz.name3.clear();
    wiz.ipthree.clear();
    wiz.name4 = "mail";
    wiz.ipfour = "10.0.0.4";
    clearLog();
    // This OK closes the box about the repeated host. With the questions off, "mail" in row 4
    // silently becomes mail.newzone.tld., which row 2 already holds.
    p.button(Button::OK);
    EXPECT_FALSE(BitBtn5Click(ws, wiz));
    EXPECT_EQ(p.transcript,
              Lines{info("Host address mail.newzone.tld. has been entered more than once. Please Re-Enter.")});
    EXPECT_EQ(wiz.page, WizPage::HostAddresses);

    // A name check answered Cancel stops with its own message only.
    ws.createprimary.nameall.clear();
    wiz.name4 = "ftp";
    p.questionAnswer("CANCEL");
    clearLog();
    EXPECT_FALSE(BitBtn5Click(ws, wiz));
    // The first entry is the name question itself, whose wording was compared above, so just the
    // message after it is checked.
    ASSERT_EQ(p.transcript.size(), 2u);
    EXPECT_EQ(p.transcript[1], attention("Server has an incorrect address. Re-Enter."));
    EXPECT_EQ(wiz.name4, "ftp");

    wiz.name4 = "ftp.newzone.tld";
    clearLog();
    // No question comes up even though questions are on: row 4 now holds a full name, and rows 1
    // and 2 kept their absolute forms from the earlier clicks.
    EXPECT_TRUE(BitBtn5Click(ws, wiz));
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_EQ(wiz.page, WizPage::NameServers);
}

// ------------------------------------------------------------ page 3

TEST_F(Wizard, NameServerPageNeedsOneNameServerAndNamesItsRows) {
    reach(WizPage::NameServers);
    EXPECT_FALSE(BitBtn3Click(ws, wiz));
    EXPECT_EQ(p.transcript, Lines{attention("You must enter at least one name server before proceeding.")});

    // The message for row 5 says "field five" where the other four say "name field", so the texts
    // are spelled out instead of being built from the row number.
    const Lines expected = {
        "You have illegal characters in name field one.", "You have illegal characters in name field two.",
        "You have illegal characters in name field three.", "You have illegal characters in name field four.",
        "You have illegal characters in field five."};
    for (int k = 1; k <= 5; ++k) {
        for (int j = 1; j <= 5; ++j) wiz.nameServer(j).clear();
        wiz.nameServer(k) = "ns#1";
        clearLog();
        EXPECT_FALSE(BitBtn3Click(ws, wiz));
        EXPECT_EQ(p.transcript, Lines{attention(expected[size_t(k - 1)])});
        EXPECT_EQ(wiz.page, WizPage::NameServers);
    }
}

TEST_F(Wizard, HostRecordPromptOffersTheHostNames) {
    start();
    wiz.serial = "1";
    ASSERT_TRUE(BitBtn10Click(ws, wiz));
    wiz.name1 = "ns1";
    wiz.ipone = "10.0.0.1";
    wiz.name3 = "www";
    wiz.ipthree = "10.0.0.3";
    ASSERT_TRUE(BitBtn5Click(ws, wiz));
    // Rows 2, 4 and 5 were left empty but keep their places, so index 2 is the host typed into row
    // 3.
    const Lines hosts = {"ns1.newzone.tld.", "", "www.newzone.tld.", "", ""};
    const std::string pick = picker("Name Server Selection...", hosts);

    // A name server that is a host asks nothing; one that is not asks.
    // Cancel: the page stays, the row keeps its absolute form.
    wiz.nameserver1 = "ns1";
    wiz.nameserver2 = "ns2";
    clearLog();
    // The one answer is for row 2. Row 1 matches host row 1 after "ns1" has been made absolute, so
    // it does not reach the queue.
    p.button(Button::Cancel);
    EXPECT_FALSE(BitBtn3Click(ws, wiz));
    EXPECT_EQ(p.transcript, Lines{promptWithHosts("name", "two")});
    EXPECT_EQ(wiz.nameserver1, "ns1.newzone.tld.");
    EXPECT_EQ(wiz.nameserver2, "ns2.newzone.tld.");
    EXPECT_EQ(wiz.page, WizPage::NameServers);

    // Yes: the picker with the five host names; Select with nothing chosen or
    // with an empty entry keeps it open; a chosen name goes into the row.
    clearLog();
    p.button(Button::Yes).pick(-1).pick(1).pick(2);
    EXPECT_TRUE(BitBtn3Click(ws, wiz));
    EXPECT_EQ(p.transcript,
              (Lines{promptWithHosts("name", "two"), pick, attention("You must select one item to continue."), pick,
                     attention("You must select one item to continue."), pick}));
    EXPECT_EQ(wiz.nameserver2, "www.newzone.tld.");
    EXPECT_EQ(wiz.page, WizPage::Aliases);

    // A picker closed with Cancel changes nothing; OK keeps the name, even one
    // outside the zone.
    BitBtn6Click(ws, wiz);
    wiz.nameserver2 = "ns2";
    wiz.nameserver3 = "ns.other.tld";
    clearLog();
    // Cancel in the picker is not Cancel in the question: the check goes on to row 3, whose
    // question takes the OK queued last.
    p.button(Button::Yes).pickCancel().button(Button::OK);
    EXPECT_TRUE(BitBtn3Click(ws, wiz));
    EXPECT_EQ(p.transcript, (Lines{promptWithHosts("name", "two"), pick, promptWithHosts("name", "three")}));
    EXPECT_EQ(wiz.nameserver2, "ns2.newzone.tld.");
    EXPECT_EQ(wiz.nameserver3, "ns.other.tld.");
    // A leftover answer would mean that an expected question was never asked.
    EXPECT_TRUE(p.allAnswersUsed());
}

TEST_F(Wizard, HostRecordPromptWithoutHostsAndRepeatedNameServers) {
    reach(WizPage::NameServers);
    wiz.nameserver2 = "ns1";
    wiz.nameserver4 = "ns1.newzone.tld";
    // Two answers are for the host questions of rows 2 and 4, the third for the box about the
    // repeat. Both rows become ns1.newzone.tld., but repeats are looked for after the questions of
    // all rows.
    p.button(Button::OK).button(Button::OK).button(Button::OK);
    EXPECT_FALSE(BitBtn3Click(ws, wiz));
    EXPECT_EQ(p.transcript,
              (Lines{promptWithoutHosts("name", "two"), promptWithoutHosts("name", "four"),
                     info("Name Server ns1.newzone.tld. has been entered more than once. Please Re-Enter.")}));
    EXPECT_EQ(wiz.page, WizPage::NameServers);
}

// ------------------------------------------------------------ page 4

TEST_F(Wizard, AliasRowsAndTheirMessages) {
    reach(WizPage::Aliases);
    wiz.actual2 = "www";
    wiz.alias3 = "ftp";
    // As on the host page, the half that names the record goes first: the alias without a target
    // in row 3 is reported before the target without an alias in row 2.
    EXPECT_FALSE(BitBtn7Click(ws, wiz));
    wiz.alias3.clear();
    EXPECT_FALSE(BitBtn7Click(ws, wiz));
    EXPECT_EQ(p.transcript,
              (Lines{"message|Error!|If you fill in an alias field, you must fill in a corresponding real field.",
                     "message|Error!|If you fill in a real field, you must fill in a corresponding alias field."}));

    const Lines words = {"one", "two", "three", "four", "five"};
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const std::string w = words[size_t(k - 1)];
        for (int j = 1; j <= 5; ++j) wiz.aliasName(j).clear(), wiz.aliasTarget(j).clear();
        wiz.aliasName(k) = "f(p";
        wiz.aliasTarget(k) = "www";
        clearLog();
        // The bad alias is found before its target is looked at. The second click, with the alias
        // put right, reaches the target "w:w".
        EXPECT_FALSE(BitBtn7Click(ws, wiz));
        wiz.aliasName(k) = "ftp";
        wiz.aliasTarget(k) = "w:w";
        EXPECT_FALSE(BitBtn7Click(ws, wiz));
        EXPECT_EQ(p.transcript,
                  (Lines{attention("You have illegal characters in alias name field " + w + "."),
                         attention("You have illegal characters in alias name-to-point-to field " + w + ".")}));
        // A refused row keeps what was typed.
        EXPECT_EQ(wiz.aliasName(k), "ftp");
        EXPECT_EQ(wiz.aliasTarget(k), "w:w");
    }
}

TEST_F(Wizard, AnAliasSharesItsNameWithNoHostNameServerOrTheZone) {
    start();
    wiz.serial = "1";
    ASSERT_TRUE(BitBtn10Click(ws, wiz));
    wiz.name1 = "www";
    wiz.ipone = "10.0.0.1";
    wiz.name2 = "ns1";
    wiz.iptwo = "10.0.0.2";
    ASSERT_TRUE(BitBtn5Click(ws, wiz));
    wiz.nameserver1 = "ns1";
    ASSERT_TRUE(BitBtn3Click(ws, wiz));
    clearLog();

    struct Case {
        std::string alias;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"www", "Alias 1 is already referenced as a host address."},
        {"WWW.newzone.tld.", "Alias 1 is already referenced as a host address."},
        {"@", "Alias 1 is the name of the zone itself."},
        {"newzone.tld", "Alias 1 is the name of the zone itself."},
        {"ns1", "Alias 1 is already referenced as a host address."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alias);
        // Both halves are typed again in each round, so no case starts from a value converted by
        // the one before.
        wiz.alias1 = c.alias;
        wiz.actual1 = "www";
        clearLog();
        EXPECT_FALSE(BitBtn7Click(ws, wiz));
        EXPECT_EQ(p.transcript, Lines{"message|Please re-enter.|" + c.message});
        EXPECT_EQ(wiz.page, WizPage::Aliases);
    }

    // A name server outside the host rows cannot become an alias either.
    BitBtn6Click(ws, wiz);
    wiz.nameserver2 = "ns2";
    // "ns2" has no host row, so the name server page asks about it once, and OK keeps it.
    p.button(Button::OK);
    ASSERT_TRUE(BitBtn3Click(ws, wiz));
    wiz.alias1 = "ns2";
    wiz.actual1 = "www";
    clearLog();
    // "ns2.newzone.tld." passes the comparison with the hosts, so this time the test against the
    // name servers is the one that refuses it.
    EXPECT_FALSE(BitBtn7Click(ws, wiz));
    EXPECT_EQ(p.transcript, Lines{"message|Please re-enter.|Alias 1 is already referenced as a name server."});
}

TEST_F(Wizard, AliasTargetPromptAndRepeatedAliases) {
    start();
    wiz.serial = "1";
    ASSERT_TRUE(BitBtn10Click(ws, wiz));
    wiz.name1 = "www";
    wiz.ipone = "10.0.0.1";
    ASSERT_TRUE(BitBtn5Click(ws, wiz));
    wiz.nameserver1 = "www";
    ASSERT_TRUE(BitBtn3Click(ws, wiz));

    wiz.alias1 = "ftp";
    wiz.actual1 = "www";
    wiz.alias2 = "gopher";
    wiz.actual2 = "web";
    wiz.alias4 = "FTP";
    wiz.actual4 = "www.newzone.tld.";
    clearLog();
    p.button(Button::Yes).pick(0).button(Button::OK);
    EXPECT_FALSE(BitBtn7Click(ws, wiz));
    EXPECT_EQ(p.transcript, (Lines{promptWithHosts("alias", "two"),
                                   picker("Alias Host Address Selection...", {"www.newzone.tld.", "", "", "", ""}),
                                   info("Alias ftp.newzone.tld. has been entered more than once. Please Re-Enter.")}));
    // The picked host stays in the row although the page was refused, so the next click does not
    // ask about it again.
    EXPECT_EQ(wiz.actual2, "www.newzone.tld.");

    wiz.alias4 = "mirror";
    clearLog();
    EXPECT_TRUE(BitBtn7Click(ws, wiz));
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_EQ(wiz.page, WizPage::MailServers);
}

TEST_F(Wizard, BackShowsThePreviousPageWithoutChecks) {
    reach(WizPage::MailServers);
    // Finish would refuse this name. Back does not look at it, and it is still there when the test
    // ends.
    wiz.mailserver1 = "m#il";
    BitBtn8Click(ws, wiz);
    EXPECT_EQ(wiz.page, WizPage::Aliases);
    // An alias without a target would stop Next, but it does not stop Back.
    wiz.alias1 = "only-an-alias";
    BitBtn6Click(ws, wiz);
    EXPECT_EQ(wiz.page, WizPage::NameServers);
    BitBtn4Click(ws, wiz);
    EXPECT_EQ(wiz.page, WizPage::HostAddresses);
    // From page 2 this handler merely steps back. Called on page 1 it deletes the zone and opens
    // the create dialog again, which is why it takes the create fields and why the zone file is
    // checked below.
    BackClick(ws, wiz, create);
    EXPECT_EQ(wiz.page, WizPage::ZoneInformation);
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_TRUE(zoneFileExists());
    EXPECT_EQ(wiz.mailserver1, "m#il");
}

// ------------------------------------------------------------ page 5, Finish

TEST_F(Wizard, MailServerMessagesAndRepeats) {
    reach(WizPage::MailServers);
    wiz.mailserver5 = "m&il";
    EXPECT_FALSE(BitBtn9Click(ws, wiz));
    wiz.mailserver5 = "mail.other.tld";
    wiz.mailserver2 = "mail.other.tld.";
    // Rows 2 and 5 each ask about a missing host record, and the last OK closes the box about the
    // repeat. The two spellings differ by the closing dot, which is added before they are
    // compared.
    p.button(Button::OK).button(Button::OK).button(Button::OK);
    EXPECT_FALSE(BitBtn9Click(ws, wiz));
    EXPECT_EQ(p.transcript,
              (Lines{attention("You have illegal characters in field five."), promptWithoutHosts("name", "two"),
                     promptWithoutHosts("name", "five"),
                     info("Mail Server mail.other.tld. has been entered more than once. Please Re-Enter.")}));
    EXPECT_EQ(wiz.page, WizPage::MailServers);
    EXPECT_EQ(wiz.finished, "FALSE");
    EXPECT_EQ(dir.read(kZoneFile), initialFile);
}

TEST_F(Wizard, FinishWritesAZoneThatTheNameServerLoads) {
    // Fills name server row 2 when the wizard is shown, so page 3 has a second server that this
    // test never types.
    ws.main.defaultns2 = "ns.other.tld";
    start();
    // Chosen to differ from the setup counter, so the serial in the written file shows which of
    // the two was used.
    wiz.serial = "7";
    ASSERT_TRUE(BitBtn10Click(ws, wiz));
    wiz.name1 = "ns1";
    wiz.ipone = "10.0.0.1";
    wiz.name2 = "www";
    // Shares its address with row 1 on purpose: host names must be unique, addresses need not be.
    wiz.iptwo = "10.0.0.1";
    wiz.name4 = "mail";
    wiz.ipfour = "10.0.0.4";
    ASSERT_TRUE(BitBtn5Click(ws, wiz));
    wiz.nameserver1 = "ns1";
    p.button(Button::OK);  // ns.other.tld. is none of the hosts
    ASSERT_TRUE(BitBtn3Click(ws, wiz));
    wiz.alias1 = "ftp";
    wiz.actual1 = "www";
    wiz.alias3 = "mirror.newzone.tld";
    wiz.actual3 = "www.newzone.tld";
    ASSERT_TRUE(BitBtn7Click(ws, wiz));
    // Rows 2 and 4 are written below with preferences 20 and 40. The preference is ten times the
    // row number, so the empty rows 1 and 3 do not move the others up.
    wiz.mailserver2 = "mail";
    wiz.mailserver4 = "mail.other.tld";
    clearLog();
    p.button(Button::OK);
    ASSERT_TRUE(BitBtn9Click(ws, wiz));
    EXPECT_EQ(p.transcript, Lines{promptWithHosts("name", "four")});
    EXPECT_TRUE(p.allAnswersUsed());
    EXPECT_FALSE(p.progressShown);

    // The serial is the counter's next number, whatever the first page held.
    EXPECT_EQ(ws.main.defaultserial, "2026010106");
    const Lines lines = zoneLines();
    // Looks for the lines without regard to their order. The SOA line names the first name server
    // row and the mailbox converted on page 1.
    for (const std::string& line : {
             std::string("newzone.tld. IN     SOA     ns1.newzone.tld. admin.newzone.tld. ("),
             std::string("2026010106"),
             std::string("1080"),
             std::string("3600"),
             std::string("604800"),
             std::string("86400 )"),
             std::string("newzone.tld.     IN     NS     ns1.newzone.tld. "),
             std::string("newzone.tld.     IN     NS     ns.other.tld. "),
             std::string("newzone.tld.     IN     MX 20     mail.newzone.tld. "),
             std::string("newzone.tld.     IN     MX 40     mail.other.tld. "),
             std::string("ns1.newzone.tld.     IN     A     10.0.0.1 "),
             std::string("www.newzone.tld.     IN     A     10.0.0.1 "),
             std::string("mail.newzone.tld.     IN     A     10.0.0.4 "),
             std::string("ftp.newzone.tld.     IN     CNAME     www.newzone.tld. "),
             std::string("mirror.newzone.tld.     IN     CNAME     www.newzone.tld. "),
         })
        EXPECT_TRUE(has(lines, line)) << line;

    // Catalogue, boot file and tree; the wizard is hidden with only the serial left.
    EXPECT_TRUE(inCatalogue(kZone));
    EXPECT_NE(boot().find("newzone.tld.DNS"), std::string::npos);
    // The one announcement comes from Finish; creating the zone made none, as the Cancel test
    // shows with a count of zero.
    EXPECT_EQ(treeFills, 1);
    EXPECT_FALSE(wiz.visible);
    EXPECT_EQ(wiz.finished, "TRUE");
    EXPECT_EQ(wiz.serial, "7");
    EXPECT_EQ(wiz.refresh, "");
    EXPECT_EQ(wiz.name1, "");
    EXPECT_EQ(wiz.nameserver2, "");
    EXPECT_EQ(wiz.alias3, "");
    EXPECT_EQ(wiz.mailserver4, "");

    const auto check = vardolin::testing::checkZone(kZone, (dir / kZoneFile).string());
    EXPECT_TRUE(check.ok()) << check.output;

    // The written file loads back into the same records; a later close of the
    // window deletes nothing.
    ASSERT_TRUE(LoadZone(ws, "newzone.tld.DNS", kZone));
    // Two name servers, two mail servers, three hosts and two aliases were entered, so the empty
    // rows have produced no records.
    EXPECT_EQ(ws.createprimary.nameservers.size(), 2u);
    EXPECT_EQ(ws.createprimary.mailservers.size(), 2u);
    EXPECT_EQ(ws.createprimary.hostaddrs.size(), 3u);
    EXPECT_EQ(ws.createprimary.aliases.size(), 2u);
    clearLog();
    FormClose(ws, wiz);
    EXPECT_TRUE(zoneFileExists());
    EXPECT_TRUE(p.transcript.empty());
}

TEST_F(Wizard, FinishThatCannotSaveKeepsTheWizardOpen) {
    reach(WizPage::MailServers);
    // The page's own checks all pass; the save fails because this counter cannot be turned into a
    // number and raised. The OK queued below closes the error box.
    ws.main.defaultserial = "x";
    clearLog();
    p.button(Button::OK);
    EXPECT_FALSE(BitBtn9Click(ws, wiz));
    ASSERT_EQ(p.transcript.size(), 1u);
    // rfind() with position 0 tests for a prefix, so the rest of the error text is left open.
    EXPECT_EQ(p.transcript[0].rfind("ask|Error|'x' is not a valid integer value.", 0), 0u) << p.transcript[0];
    EXPECT_TRUE(wiz.visible);
    EXPECT_EQ(wiz.page, WizPage::MailServers);
    EXPECT_EQ(wiz.finished, "FALSE");
    EXPECT_EQ(dir.read(kZoneFile), initialFile);
    // The records gathered for the save must not stay behind in the shared workspace after it
    // failed.
    EXPECT_TRUE(ws.createprimary.nameservers.empty());
    EXPECT_FALSE(p.progressShown);

    ws.main.defaultserial = "5";
    // The same click works once the counter is a number. The fields were kept, so the name server
    // typed earlier reaches the file.
    EXPECT_TRUE(BitBtn9Click(ws, wiz));
    EXPECT_EQ(wiz.finished, "TRUE");
    EXPECT_TRUE(has(zoneLines(), "newzone.tld.     IN     NS     ns.other.tld. "));
}

// ------------------------------------------------------------ leaving

TEST_F(Wizard, CancelOnTheFirstPageDeletesTheZoneSilentlyOnce) {
    start();
    // No answer is queued and the transcript stays empty, so the zone is deleted without the usual
    // question.
    BitBtn1Click(ws, wiz);
    EXPECT_FALSE(zoneFileExists());
    EXPECT_FALSE(inCatalogue(kZone));
    EXPECT_EQ(boot().find("newzone"), std::string::npos);
    EXPECT_TRUE(p.transcript.empty());
    // The switch that silences the deletion question has to be off again afterwards, or the next
    // deletion by the user would go through without asking.
    EXPECT_EQ(ws.maindata.stealth, "OFF");
    EXPECT_FALSE(wiz.visible);
    EXPECT_EQ(treeFills, 0);  // the tree never showed the zone

    // The window's close event that follows deletes nothing more.
    FormClose(ws, wiz);
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_TRUE(inCatalogue("other.tld"));

    // The next deletion asks again.
    ws.maindata.primdnsname = "other.tld";
    p.button(Button::Cancel);
    EXPECT_FALSE(deleteprimClick(ws));
    EXPECT_EQ(p.transcript, Lines{"box|Question!|Are you sure you want to delete other.tld?|OK,Cancel"});
    EXPECT_TRUE(fs::exists(dir / "c/dns/other.tld.DNS"));
}

TEST_F(Wizard, BackOnTheFirstPageDeletesTheZoneAndReopensTheCreateDialog) {
    start();
    // Creating the zone closed the dialog, so finding it visible further down is the work of
    // BackClick().
    ASSERT_FALSE(create.visible);
    BackClick(ws, wiz, create);
    EXPECT_FALSE(zoneFileExists());
    EXPECT_FALSE(inCatalogue(kZone));
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_EQ(ws.maindata.stealth, "OFF");
    EXPECT_FALSE(wiz.visible);
    EXPECT_TRUE(create.visible);

    // The same name can be created again at once.
    create.newname = kZone;
    // Creation announces the zone again, and the same subscription shows the wizard for a second
    // time.
    EXPECT_TRUE(CreatePrimaryZone(ws, create));
    EXPECT_TRUE(wiz.visible);
    EXPECT_TRUE(zoneFileExists());
}

TEST_F(Wizard, ClosingTheWindowBeforeFinishDeletesTheZone) {
    reach(WizPage::Aliases);
    // Whatever became current meanwhile, the wizard's own zone is the one that goes.
    ws.maindata.primdnsname = "other.tld";
    clearLog();
    FormClose(ws, wiz);
    EXPECT_FALSE(zoneFileExists());
    EXPECT_FALSE(inCatalogue(kZone));
    EXPECT_TRUE(inCatalogue("other.tld"));
    EXPECT_TRUE(fs::exists(dir / "c/dns/other.tld.DNS"));
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_EQ(ws.maindata.stealth, "OFF");
    EXPECT_FALSE(wiz.visible);
    // A repeated close finds the wizard's zone gone and must not turn to other.tld instead.
    FormClose(ws, wiz);
    EXPECT_TRUE(inCatalogue("other.tld"));
    EXPECT_TRUE(p.transcript.empty());
}

}  // namespace
