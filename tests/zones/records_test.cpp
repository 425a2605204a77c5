/*
 * Drives the editors for name servers, mail servers, hosts and aliases as their windows would, on
 * a small zone in a temporary folder, and finally checks the name functions on their own. A
 * typical test loads the zone, sets the editor's index, calls FormShow, fills the fields, queues
 * the answers to the coming dialogs and clicks save. What follows is judged in four places: the
 * prompter's transcript, the record lists in ws.createprimary, the node changes collected in
 * `tree`, and the text of the saved file. Answers must be queued before the click that uses them.
 * Index "-1" means a new record and has to be set before FormShow, while the Open functions take
 * the position of an existing one.
 */
#include <gtest/gtest.h>
#include <cstdlib>

#include <filesystem>
#include <string>
#include <vector>

#include "core/text.h"
#include "core/tld.h"
#include "platform/files.h"
#include "tests/support/checkzone.h"
#include "tests/support/server_fixture.h"
#include "zones/notifications.h"
#include "zones/records.h"
#include "zones/zonefile.h"

namespace fs = std::filesystem;
using namespace vardolin;
using vardolin::testing::crlf;
using vardolin::testing::Lines;
using vardolin::testing::ZoneServer;

namespace {

// Zone 'zone.tld' in the written layout: one name server with its address, a
// mail server, two hosts and an alias.
std::string zoneFile(const std::string& owner = "zone.tld.") {
    // Tests refer to these records by position: host 0 is ns1, host 1 is mail, and there is one
    // name server, one mail server and one alias. The blanks matter too, because lines are
    // compared whole: MX, A and CNAME lines end in a space, NS lines do not. `owner` changes only
    // the SOA, NS and MX lines, so with "@" the hosts and the alias still have absolute names.
    return crlf({";[*-Vardolin-*]",
                 ";[SOA]",
                 owner + " IN     SOA     ns1.zone.tld. admin.zone.tld. (",
                 "1",
                 "3600",
                 "600",
                 "86400",
                 "3600 )",
                 ";",
                 ";[Name Servers]",
                 owner + "     IN     NS     ns1.zone.tld.",
                 ";",
                 ";[Mail Servers]",
                 owner + "     IN     MX     10     mail.zone.tld. ",
                 ";",
                 ";[Host Addresses]",
                 "ns1.zone.tld.     IN     A     10.0.0.1 ",
                 "mail.zone.tld.     IN     A     10.0.0.2 ",
                 ";",
                 ";[Aliases]",
                 "www.zone.tld.     IN     CNAME     ns1.zone.tld. ",
                 ";"});
}

// Common ending of both questions below, which put one space in front of it.
const std::string kQ = "Click \"OK\" to accept this, or \"Cancel\" to modify your entry.";
// The suppressible questions of the two name checks.
std::string serverQuestion(const std::string& typed, const std::string& candidate) {
    // `typed` must be given as the editor shows it, in lower case: a host typed as "Host1" is
    // asked about as "host1". The alias editor uses both questions, this one for the alias name
    // and the next one for the name it points to.
    return "question+suppress|You entered \"" + typed + "\" in the first name field. This will reference " + candidate +
           " " + kQ;
}
std::string hostQuestion(const std::string& typed, const std::string& candidate) {
    return "question+suppress|You entered \"" + typed + "\" in the name field. This will reference " + candidate + " " +
           kQ;
}
// A plain notice is recorded as kind, title and text. The "ask" entries below carry one more part,
// the list of their buttons.
std::string attention(const std::string& text) { return "message|Attention!|" + text; }
std::string reEnter(const std::string& text) { return "message|Re-Enter.|" + text; }

const std::string kNoHostForName =
    "ask|Information|You have not defined a host address record for this name. Press \"YES\" to select from the "
    "list of already defined host addresses, \"OK\" to proceed anyways, or \"CANCEL\" to re-enter.|Yes,OK,Cancel";
const std::string kNoHostForAlias =
    "ask|Information|You have not defined a host address record for this alias. Press \"YES\" to select from the "
    "list of already defined host addresses, \"OK\" to proceed anyways, or \"CANCEL\" to re-enter.|Yes,OK,Cancel";
// With no host to choose from there is no Yes button, so a test that gets this box queues only OK
// or Cancel.
const std::string kNoHostsAtAllForAlias =
    "ask|Information|You have not defined a host address record for this alias. You also have not created any "
    "host addresses to choose from. Click \"OK\" to proceed anyways, or \"CANCEL\" to re-enter.|OK,Cancel";
// Each item keeps the space that follows the owner. A picked name therefore arrives as
// "mail.zone.tld. ", yet the saved NS line ends in "mail.zone.tld." without it.
const std::string kHostPickerItems = "|ns1.zone.tld. |mail.zone.tld. ";

// Server on drive C (a temporary folder): boot file C:\WINNT\named.boot, data
// directory C:\dns\ with the zone file of 'zone.tld', loaded as the tree loads
// it before opening an editor.
class Records : public ::testing::Test, protected ZoneServer {
protected:
    Lines tree;  // node changes the editors asked for
    // Holds the subscriptions for the length of the test. It is declared after `tree`, which the
    // callbacks append to, so it is destroyed before it.
    std::vector<Subscription> follow;

    void SetUp() override {
        // These tests follow the editors through states a name server would
        // refuse (a name server without its address, a zone without name
        // servers); holding saves to BIND's checker is tested on its own.
        ::setenv("VARDOLIN_NAMED_CHECKZONE", "", 1);
        primaries({"zone.tld"});
        // A known starting serial lets a test tell whether a save happened: one successful save
        // makes it 101, and a refused one must leave 100.
        ws.main.defaultserial = "100";
        ws.maindata.primfilename = "zone.tld.dns";
        ws.maindata.primdnsname = "zone.tld";
        auto& notes = ws.notifications<ZoneNotifications>();
        follow.push_back(notes.recordAdded.subscribe([this](const std::string& c) { tree.push_back("add|" + c); }));
        follow.push_back(
            notes.clickedRecordRenamed.subscribe([this](const std::string& c) { tree.push_back("caption|" + c); }));
        follow.push_back(notes.clickedRecordRemoved.subscribe([this] { tree.push_back("remove"); }));
    }
    // The environment belongs to the whole process, so the variable would otherwise still be set
    // for tests of other fixtures that run later in the same program.
    void TearDown() override { ::unsetenv("VARDOLIN_NAMED_CHECKZONE"); }

    // The file is written with the extension in upper case while the program is told
    // "zone.tld.dns". Loading therefore has to find it whatever the case, and saves have to land
    // in this same file, since fileText() reads only this spelling.
    void load(const std::string& text = zoneFile()) {
        dir.write("c/dns/zone.tld.DNS", text);
        reload();
    }
    // Reads the zone back from disk, so a test that calls this after a save checks what was
    // written and not just what is in memory. Messages shown while loading are dropped from the
    // transcript, but `tree` and the queued answers are kept, and tests clear `tree` themselves
    // where it matters. A failed ASSERT_TRUE leaves only this helper, not the calling test.
    void reload() {
        ASSERT_TRUE(LoadZone(ws, "zone.tld.dns", "zone.tld"));
        RefreshZoneViews(ws);
        p.transcript.clear();
    }
    std::string fileText() const { return dir.read("c/dns/zone.tld.DNS"); }
    Lines fileLines() const { return platform::splitLines(fileText()); }
    // Compares whole lines, trailing blanks included, wherever they stand in the file. When
    // checking that a line is absent, copy its exact spacing, or the check passes whether the
    // record is there or not.
    static bool has(const Lines& lines, const std::string& line) {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
};

// ---------------------------------------------------------------- name servers

TEST_F(Records, NewNameServerIsQualifiedSavedAndAddedToTheTree) {
    load();
    // The address goes straight into the lists instead of through the host editor, so it causes no
    // save and no tree change: the serial below moves by one only, and `tree` holds just the name
    // server. Both lists get an entry because they run side by side, the record line in one and
    // its display text in the other.
    ws.createprimary.hostaddrs.push_back("ns2.zone.tld.     IN     A     10.0.0.3 ");  // its address is known
    ws.createprimary.hostaddrsdisplay.push_back("ns2.zone.tld.     10.0.0.3");
    TprimnameaddFields ns;
    ws.createprimary.nameserverindex = "-1";
    FormShow(ws, ns);
    EXPECT_TRUE(ns.visible);
    EXPECT_FALSE(ns.delprimnsEnabled);

    // Without a final dot the name counts as relative: "ns2" is completed to "ns2.zone.tld.", and
    // the user is asked to confirm that.
    ns.second = "ns2";
    p.questionAnswer("OK");
    ASSERT_TRUE(saveitClick(ws, ns));

    EXPECT_EQ(p.transcript, Lines{serverQuestion("ns2", "ns2.zone.tld.")});
    EXPECT_EQ(ws.createprimary.nameservers.back(), "zone.tld.     IN     NS     ns2.zone.tld.");
    EXPECT_EQ(ws.createprimary.nameserversdisplay.back(), "ns2.zone.tld.");
    EXPECT_EQ(tree, Lines{"add|ns2.zone.tld."});
    EXPECT_FALSE(ns.visible);
    EXPECT_TRUE(has(fileLines(), "zone.tld.     IN     NS     ns2.zone.tld."));
    EXPECT_EQ(ws.main.defaultserial, "101");
    EXPECT_TRUE(p.allAnswersUsed());
}

// The field after each refusal shows how far the save got. "ns 2" stays as typed because its
// characters are checked before the name is completed. "a..b.zone.tld" already ends in the zone
// name, so it gets its final dot without a question and is refused after that. "ns1" is confirmed
// first, becomes "ns1.zone.tld." and only then turns out to be a duplicate, while a question
// answered with CANCEL leaves "ns2" as it was.
TEST_F(Records, NameServerRefusalsChangeNothing) {
    load();
    const std::string before = fileText();
    struct Case {
        std::string typed;
        std::vector<std::string> answers;  // question answers, in order
        Lines transcript;
        std::string fieldAfter;
    } cases[] = {
        {"", {}, {attention("You must enter something in the name field before saving. Re-Enter")}, ""},
        {"ns 2", {}, {attention("You have illegal characters in field one.")}, "ns 2"},
        {"a=b", {}, {attention("You have illegal characters in field one.")}, "a=b"},
        // The name check's own refusal: nothing more is shown.
        {"ns2",
         {"CANCEL"},
         {serverQuestion("ns2", "ns2.zone.tld."), attention("Server has an incorrect address. Re-Enter.")},
         "ns2"},
        // The same server again; the field keeps the absolute form.
        {"ns1",
         {"OK"},
         {serverQuestion("ns1", "ns1.zone.tld."), reEnter("You already have entered this name server.")},
         "ns1.zone.tld."},
        // Empty labels would stop the zone from loading.
        {"a..b.zone.tld", {}, {attention("You have illegal characters in field one.")}, "a..b.zone.tld."},
        // So would a host name a name server's name checks refuse.
        {"-ns.zone.tld.", {}, {attention("You have illegal characters in field one.")}, "-ns.zone.tld."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        p.transcript.clear();
        tree.clear();
        for (const auto& a : c.answers) p.questionAnswer(a);
        TprimnameaddFields ns;
        ws.createprimary.nameserverindex = "-1";
        FormShow(ws, ns);
        ns.second = c.typed;
        EXPECT_FALSE(saveitClick(ws, ns));
        EXPECT_EQ(p.transcript, c.transcript);
        EXPECT_EQ(ns.second, c.fieldAfter);
        EXPECT_TRUE(ns.visible);
        EXPECT_EQ(ws.createprimary.nameservers.size(), 1u);
        EXPECT_TRUE(tree.empty());
        // Checked for each row, because an answer left in the queue would be taken by the next row
        // and blur which case failed.
        EXPECT_TRUE(p.allAnswersUsed());
    }
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(ws.main.defaultserial, "100");
}

// No address record for the name: the host picker fills the field; with
// nothing chosen it says so and the typed name is kept.
TEST_F(Records, NameServerHostPicker) {
    load();
    TprimnameaddFields ns;
    ws.createprimary.nameserverindex = "-1";
    FormShow(ws, ns);
    ns.second = "ns9";
    // Used up in this order: OK to the reference question, Yes to the box about the missing
    // address, then item 1 of the picker. Items count from 0, so that is mail.zone.tld.
    p.questionAnswer("OK").button(Button::Yes).pick(1);
    ASSERT_TRUE(saveitClick(ws, ns));
    EXPECT_EQ(p.transcript,
              (Lines{serverQuestion("ns9", "ns9.zone.tld."), kNoHostForName,
                     "pick|Select host for name server...|Select host for name server..." + kHostPickerItems}));
    EXPECT_EQ(ws.createprimary.nameservers.back(), "zone.tld.     IN     NS     mail.zone.tld.");
    EXPECT_EQ(tree, Lines{"add|mail.zone.tld."});

    p.transcript.clear();
    reload();
    ws.createprimary.nameserverindex = "-1";
    FormShow(ws, ns);
    ns.second = "ns9";
    // Here -1 stands for closing the picker with nothing chosen. The notice is the last thing
    // shown, but the save still goes through with the completed name "ns9.zone.tld.".
    p.questionAnswer("OK").button(Button::Yes).pick(-1);
    ASSERT_TRUE(saveitClick(ws, ns));
    EXPECT_EQ(p.transcript.back(), attention("You must select one item to continue."));
    EXPECT_EQ(ws.createprimary.nameservers.back(), "zone.tld.     IN     NS     ns9.zone.tld.");

    // Cancel in the reference question stops the save.
    p.transcript.clear();
    ws.createprimary.nameserverindex = "-1";
    FormShow(ws, ns);
    ns.second = "ns8";
    // The question is answered OK. The Cancel goes to the box about the missing address that
    // follows it, and that is what stops the save.
    p.questionAnswer("OK").button(Button::Cancel);
    EXPECT_FALSE(saveitClick(ws, ns));
    // ns1 from the file plus mail and ns9 from the two saves above; ns8 was not added.
    EXPECT_EQ(ws.createprimary.nameservers.size(), 3u);
}

// A zone whose SOA owner is "@": no name checks, no questions, owner "@".
TEST_F(Records, AtOwnerZoneSkipsTheNameChecks) {
    load(zoneFile("@"));
    TprimnameaddFields ns;
    ws.createprimary.nameserverindex = "-1";
    FormShow(ws, ns);
    ns.second = "ns1.zone.tld.";  // even a duplicate
    ASSERT_TRUE(saveitClick(ws, ns));
    ns.second = "backup.other.tld.";
    // The index is still "-1" after a successful save, so a second click with new text appends
    // another record without a new FormShow.
    ASSERT_TRUE(saveitClick(ws, ns));
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_EQ(ws.createprimary.nameservers.back(), "@     IN     NS     backup.other.tld.");

    TprimmailaddFields mx;
    ws.createprimary.mailserverindex = "-1";
    FormShow(ws, mx);
    // In an "@" zone the name is written as typed, without the zone name added, which is why the
    // line below ends in a bare "mx2 ".
    mx.second = "mx2";
    mx.value = "10";  // a priority already used
    ASSERT_TRUE(saveitClick(ws, mx));
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_EQ(ws.createprimary.mailservers.back(), "@     IN     MX     10     mx2 ");
}

// ---------------------------------------------------------------- mail servers

TEST_F(Records, MailServerPriorities) {
    load();
    // Gives mx2 an address in advance; without one the editor would stop to ask about it.
    ws.createprimary.hostaddrs.push_back("mx2.zone.tld.     IN     A     10.0.0.4 ");
    TprimmailaddFields mx;
    ws.createprimary.mailserverindex = "-1";
    FormShow(ws, mx);
    // No answer is queued for this first click, and the transcript holds only the priority notice.
    // The priority is thus compared before the name check asks its question, and "mx2" needs
    // confirming only once the priority is free.
    mx.second = "mx2";
    mx.value = "10";
    EXPECT_FALSE(saveitClick(ws, mx));
    EXPECT_EQ(p.transcript,
              Lines{attention("You have entered the same mail server priority for 2 servers. Please Re-Enter.")});

    p.transcript.clear();
    mx.value = "20";
    p.questionAnswer("OK");
    ASSERT_TRUE(saveitClick(ws, mx));
    EXPECT_EQ(ws.createprimary.mailservers.back(), "zone.tld.     IN     MX     20     mx2.zone.tld. ");
    EXPECT_EQ(ws.createprimary.mailserversdisplay.back(), "mx2.zone.tld.     20");
    EXPECT_EQ(tree, Lines{"add|mx2.zone.tld."});

    // Editing the first record with its own current priority is accepted and
    // replaces it in place.
    reload();
    tree.clear();
    // The last argument chooses between the two uses of the Open functions: false shows the record
    // for editing, true deletes it at once without showing it.
    ASSERT_TRUE(OpenMailServer(ws, mx, 0, false));
    EXPECT_EQ(mx.second, "mail.zone.tld.");
    EXPECT_EQ(mx.value, "10");
    EXPECT_TRUE(mx.visible);
    EXPECT_TRUE(mx.delprimnsEnabled);
    // The record's own entry must be left out of the comparison, or priority 10 would clash with
    // itself. The name is already absolute, so no question appears, and the tree gets a new
    // caption instead of a new node.
    ASSERT_TRUE(saveitClick(ws, mx));
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_EQ(ws.createprimary.mailservers, (Lines{"zone.tld.     IN     MX     10     mail.zone.tld. ",
                                                   "zone.tld.     IN     MX     20     mx2.zone.tld. "}));
    EXPECT_EQ(tree, Lines{"caption|mail.zone.tld."});

    // The same host a second time.
    p.transcript.clear();
    ws.createprimary.mailserverindex = "-1";
    FormShow(ws, mx);
    mx.second = "mail.zone.tld.";
    // Priority 30 is free, so the save gets past the priority check and is refused for the
    // repeated host name.
    mx.value = "30";
    EXPECT_FALSE(saveitClick(ws, mx));
    EXPECT_EQ(p.transcript, Lines{reEnter("You already have entered this mail server.")});
}

// The preference goes into the file as typed, so it must be one a name server
// reads (0 to 65535), in an "@" zone as well.
TEST_F(Records, MailServerPreferenceMustBeANumberTheServerReads) {
    for (const std::string owner : {"zone.tld.", "@"}) {
        load(zoneFile(owner));
        // The values try different ways to fail: letters, one above the upper limit of 65535, an
        // exponent, a sign, a blank inside, and a number far too large. One notice covers them
        // all.
        for (const std::string value : {"abc", "65536", "1e3", "-1", "1 0", "999999"}) {
            SCOPED_TRACE(owner + " " + value);
            p.transcript.clear();
            TprimmailaddFields mx;
            ws.createprimary.mailserverindex = "-1";
            FormShow(ws, mx);
            mx.second = "mail2.zone.tld.";
            mx.value = value;
            EXPECT_FALSE(saveitClick(ws, mx));
            EXPECT_EQ(p.transcript, Lines{attention("You have illegal characters in value field (MX).")});
        }
    }
    // The loop leaves the "@" zone loaded and the index at "-1". The saves below therefore ask
    // nothing, and the last one writes the owner "@" and the bare name "m2". All of them use this
    // one form, so each step changes only what the previous refusal was about.
    TprimmailaddFields mx;
    FormShow(ws, mx);
    EXPECT_FALSE(saveitClick(ws, mx));
    mx.second = "m";
    p.transcript.clear();
    EXPECT_FALSE(saveitClick(ws, mx));
    EXPECT_EQ(p.transcript, Lines{attention("You must enter a priority before saving. Re-Enter")});
    p.transcript.clear();
    // A semicolon starts a comment in a zone file, so a name holding one would cut the record
    // short when it is read.
    mx.second = "m;x";
    mx.value = "5";
    EXPECT_FALSE(saveitClick(ws, mx));
    EXPECT_EQ(p.transcript, Lines{attention("You have illegal characters in the name field.")});
    p.transcript.clear();
    mx.second = "-m2";
    EXPECT_FALSE(saveitClick(ws, mx));
    EXPECT_EQ(p.transcript, Lines{attention("You have illegal characters in the name field.")});

    mx.second = "m2";
    mx.value = "65535";
    ASSERT_TRUE(saveitClick(ws, mx));
    EXPECT_EQ(ws.createprimary.mailservers.back(), "@     IN     MX     65535     m2 ");
}

// ---------------------------------------------------------------- hosts

TEST_F(Records, NewHostDropsTheFinalDotOfItsAddress) {
    load();
    TprimhostaddFields host;
    ws.createprimary.hostaddrindex = "-1";
    FormShow(ws, host);
    // In a zone with a full owner name the host is put in lower case before it is completed:
    // "Host1" becomes "host1" in the question and "host1.zone.tld." in the record. In an "@" zone
    // the case is kept, as the \"Web\" host further down shows.
    host.first = "Host1";
    host.second = "10.0.0.1.";
    p.questionAnswer("OK");
    ASSERT_TRUE(saveitClick(ws, host));
    EXPECT_EQ(p.transcript, Lines{hostQuestion("host1", "host1.zone.tld.")});
    EXPECT_EQ(ws.createprimary.hostaddrs.back(), "host1.zone.tld.     IN     A     10.0.0.1 ");
    EXPECT_EQ(ws.createprimary.hostaddrsdisplay.back(), "host1.zone.tld.     10.0.0.1");
    EXPECT_EQ(tree, Lines{"add|host1.zone.tld."});
    EXPECT_TRUE(has(fileLines(), "host1.zone.tld.     IN     A     10.0.0.1 "));

    // Edit it: the fields come from the display item; the address changes.
    reload();
    tree.clear();
    // Position 2 is the new host, after ns1 and mail from the file.
    ASSERT_TRUE(OpenHost(ws, host, 2, false));
    EXPECT_EQ(host.first, "host1.zone.tld.");
    EXPECT_EQ(host.second, "10.0.0.1");
    host.second = "10.0.0.9";
    ASSERT_TRUE(saveitClick(ws, host));
    EXPECT_EQ(ws.createprimary.hostaddrs[2], "host1.zone.tld.     IN     A     10.0.0.9 ");
    EXPECT_EQ(ws.createprimary.hostaddrs.size(), 3u);
    EXPECT_EQ(tree, Lines{"caption|host1.zone.tld."});
}

// Addresses: the loose shape test's refusals, and the texts it lets through
// that a name server refuses, all with the same message, in any zone.
TEST_F(Records, HostAddressMustBeAWholeDottedQuad) {
    const std::string invalid = attention("You have entered an invalid IP# in the first IP# field. Re-Enter.");
    for (const std::string owner : {"zone.tld.", "@"}) {
        load(zoneFile(owner));
        for (const std::string address :
             {"10.0.1", "a.b.c.d", "1.2.345.6789", "256.1.1.1", "010.0.0.1", "1.2.3.4..", "1..3.4", "1.2.3.4.5"}) {
            SCOPED_TRACE(owner + " " + address);
            p.transcript.clear();
            TprimhostaddFields host;
            ws.createprimary.hostaddrindex = "-1";
            FormShow(ws, host);
            host.first = "host1";
            host.second = address;
            // "host1" would normally bring up the reference question in the "zone.tld." zone, but
            // none is queued or expected: a bad address is refused before the name is completed.
            // In "1.2.3.4.." one final dot could be dropped, but the second still makes the
            // address invalid.
            EXPECT_FALSE(saveitClick(ws, host));
            EXPECT_EQ(p.transcript, Lines{invalid});
            EXPECT_EQ(ws.createprimary.hostaddrs.size(), 2u);
        }
    }
    // The loose test itself stays as it is for its other callers.
    EXPECT_TRUE(IsDottedQuad("a.b.c.d"));
    EXPECT_TRUE(IsDottedQuad("1.2.345.6789"));
    // One final dot is allowed here, as in the host editor, and both ends of the range 0 to 255
    // are accepted.
    EXPECT_TRUE(IsIpv4Address("255.255.255.255."));
    EXPECT_TRUE(IsIpv4Address("0.0.0.0"));
}

// Rows with two faults fix the order of the checks. With both fields empty the address is reported
// first, but with bad characters in both ("my host" and "1 0") the host name comes first. The
// "mail" row has a new address and is still refused, so a second address for an existing name
// cannot be entered here.
TEST_F(Records, HostRefusalsInOrder) {
    load(zoneFile() +
         crlf({"FTP.zone.tld.     IN     CNAME     ns1.zone.tld. ", "files     IN     CNAME     ns1.zone.tld. "}));
    // Makes sure both added lines were read as aliases beside www; the "ftp" and "files" rows
    // below depend on them. One is in upper case and the other is relative, so they match only
    // once names are brought to the same form.
    ASSERT_EQ(ws.createprimary.aliases.size(), 3u);
    struct Case {
        std::string first, second;
        std::vector<std::string> answers;
        Lines transcript;
    } cases[] = {
        // The address is checked first.
        {"", "", {}, {attention("You must enter something in the IP field before saving. Re-Enter")}},
        {"", "10.0.0.5", {}, {attention("You must enter something in the host name field before saving. Re-Enter")}},
        {"my host", "1 0", {}, {attention("You have illegal characters in the host name field.")}},
        {"host", "10.0.0.5/24", {}, {attention("You have illegal characters in the IP field.")}},
        // A label ending in "-": the name server's name checks refuse the zone.
        {"web-.zone.tld.", "10.0.0.5", {}, {attention("You have illegal characters in the host name field.")}},
        {"www",
         "10.0.0.5",
         {"OK"},
         {hostQuestion("www", "www.zone.tld."), reEnter("You already have used the host name as an alias.")}},
        // The same name in another spelling is the same name to the server.
        {"ftp.zone.tld.", "10.0.0.5", {}, {reEnter("You already have used the host name as an alias.")}},
        {"files.zone.tld.", "10.0.0.5", {}, {reEnter("You already have used the host name as an alias.")}},
        {"mail",
         "10.0.0.5",
         {"OK"},
         {hostQuestion("mail", "mail.zone.tld."), reEnter("You already have entered this host address.")}},
        {"host",
         "10.0.0.5",
         {"CANCEL"},
         {hostQuestion("host", "host.zone.tld."), attention("Server has an incorrect address. Re-Enter.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " / " + c.second);
        p.transcript.clear();
        for (const auto& a : c.answers) p.questionAnswer(a);
        TprimhostaddFields host;
        ws.createprimary.hostaddrindex = "-1";
        FormShow(ws, host);
        host.first = c.first;
        host.second = c.second;
        EXPECT_FALSE(saveitClick(ws, host));
        EXPECT_EQ(p.transcript, c.transcript);
        EXPECT_EQ(ws.createprimary.hostaddrs.size(), 2u);
        EXPECT_TRUE(p.allAnswersUsed());
    }
    EXPECT_TRUE(tree.empty());
}

TEST_F(Records, HostDeleteDropsItFromTheReverseExclusions) {
    load();
    ws.maindata.reverseignore = {"mail.zone.tld.", "other.zone.tld.", "mail.zone.tld."};

    // From the tree: delebox asks for the node to go.
    TprimhostaddFields host;
    // Asks for the tree node to be removed along with the record. The delete uses it up, as the
    // empty value checked below shows, so the next call with the same fields does not remove a
    // node.
    host.delebox = "YES";
    ASSERT_TRUE(OpenHost(ws, host, 1, true));
    // Both entries for mail are gone, not just the first, while the other host stays excluded.
    EXPECT_EQ(ws.maindata.reverseignore, Lines{"other.zone.tld."});
    EXPECT_EQ(ws.createprimary.hostaddrs, Lines{"ns1.zone.tld.     IN     A     10.0.0.1 "});
    EXPECT_EQ(ws.createprimary.hostaddrsdisplay.size(), 1u);
    EXPECT_FALSE(has(fileLines(), "mail.zone.tld.     IN     A     10.0.0.2 "));
    EXPECT_EQ(tree, Lines{"remove"});
    EXPECT_EQ(host.delebox, "");
    EXPECT_FALSE(host.visible);

    // Neither visible nor asked (zone deletion): the tree is left alone.
    reload();
    tree.clear();
    // mail is already gone from the file, so position 0 is ns1, the last host. The form is hidden
    // and delebox was emptied by the delete above, so no node change is sent.
    ASSERT_TRUE(OpenHost(ws, host, 0, true));
    EXPECT_TRUE(ws.createprimary.hostaddrs.empty());
    EXPECT_TRUE(tree.empty());

    // Its own Delete button while shown.
    load();
    ASSERT_TRUE(OpenHost(ws, host, 0, false));
    ASSERT_TRUE(host.delprimnsEnabled);
    // No delebox is set here. That the form is visible is enough for the node to be removed.
    ASSERT_TRUE(delprimnsClick(ws, host));
    EXPECT_EQ(tree, Lines{"remove"});
    EXPECT_FALSE(host.visible);
    EXPECT_TRUE(p.transcript.empty());
}

TEST_F(Records, DeleteNameServerMailServerAndAlias) {
    load();
    TprimnameaddFields ns;
    TprimmailaddFields mx;
    TprimaliasaddformFields alias;
    ASSERT_TRUE(OpenNameServer(ws, ns, 0, true));
    ASSERT_TRUE(OpenMailServer(ws, mx, 0, true));
    ASSERT_TRUE(OpenAlias(ws, alias, 0, true));
    EXPECT_TRUE(ws.createprimary.nameservers.empty());
    EXPECT_TRUE(ws.createprimary.mailservers.empty());
    EXPECT_TRUE(ws.createprimary.aliases.empty());
    // Unlike the host editor, these three report the removal although their forms are hidden and
    // nothing was set on them beforehand.
    EXPECT_EQ(tree, (Lines{"remove", "remove", "remove"}));
    const Lines lines = fileLines();
    EXPECT_FALSE(has(lines, "www.zone.tld.     IN     CNAME     ns1.zone.tld. "));
    EXPECT_FALSE(has(lines, "zone.tld.     IN     MX     10     mail.zone.tld. "));
    // The list is empty by now, so position 0 does not exist: the call returns false, and the tree
    // gets no fourth change.
    EXPECT_FALSE(OpenAlias(ws, alias, 0, true));  // no such record any more
    EXPECT_EQ(tree.size(), 3u);
}

// ---------------------------------------------------------------- aliases

TEST_F(Records, AliasToAHostOfTheZone) {
    load();
    TprimaliasaddformFields alias;
    ws.createprimary.aliasesindex = "-1";
    FormShow(ws, alias);
    alias.first = "ftp";
    alias.second = "NS1";
    // The first OK is for the alias name, the second for its target. "NS1" is put in lower case
    // and completed, and since ns1 has an address the box about a missing host does not appear.
    p.questionAnswer("OK").questionAnswer("OK");
    ASSERT_TRUE(saveitClick(ws, alias));
    EXPECT_EQ(p.transcript, (Lines{serverQuestion("ftp", "ftp.zone.tld."), hostQuestion("ns1", "ns1.zone.tld.")}));
    EXPECT_EQ(ws.createprimary.aliases.back(), "ftp.zone.tld.     IN     CNAME     ns1.zone.tld. ");
    EXPECT_EQ(ws.createprimary.aliasesdisplay.back(), "ftp.zone.tld.     ns1.zone.tld.");
    EXPECT_EQ(tree, Lines{"add|ftp.zone.tld."});
}

TEST_F(Records, AliasTargetWithoutAddressAsksAndOffersThePicker) {
    load();
    TprimaliasaddformFields alias;
    ws.createprimary.aliasesindex = "-1";
    FormShow(ws, alias);
    alias.first = "ftp.zone.tld.";
    alias.second = "files.zone.tld.";
    // Both names are absolute, so no question comes first. Item 0 then replaces the typed target,
    // and files.zone.tld. never reaches the record.
    p.button(Button::Yes).pick(0);
    ASSERT_TRUE(saveitClick(ws, alias));
    EXPECT_EQ(p.transcript, (Lines{kNoHostForAlias,
                                   "pick|Select host...|Select the host address you would like "
                                   "to use:" +
                                       kHostPickerItems}));
    EXPECT_EQ(ws.createprimary.aliases.back(), "ftp.zone.tld.     IN     CNAME     ns1.zone.tld. ");

    // Cancel stops; OK goes on with the typed target.
    p.transcript.clear();
    ws.createprimary.aliasesindex = "-1";
    FormShow(ws, alias);
    alias.first = "news.zone.tld.";
    alias.second = "files.zone.tld.";
    p.button(Button::Cancel);
    EXPECT_FALSE(saveitClick(ws, alias));
    EXPECT_EQ(p.transcript, Lines{kNoHostForAlias});
    // The refused click left the form open with its texts, so the same save is simply tried again
    // with another answer.
    p.button(Button::OK);
    ASSERT_TRUE(saveitClick(ws, alias));
    EXPECT_EQ(ws.createprimary.aliases.back(), "news.zone.tld.     IN     CNAME     files.zone.tld. ");

    // A zone without hosts offers no picker.
    load(crlf({"zone.tld. IN     SOA     ns1.zone.tld. admin.zone.tld. (", "1", "2", "3", "4", "5 )",
               "zone.tld.     IN     NS     ns1.other.tld."}));
    ws.createprimary.aliasesindex = "-1";
    FormShow(ws, alias);
    alias.first = "ftp.zone.tld.";
    alias.second = "files.zone.tld.";
    p.button(Button::OK);
    ASSERT_TRUE(saveitClick(ws, alias));
    // load() emptied the transcript, so this single entry comes from the new zone.
    EXPECT_EQ(p.transcript, Lines{kNoHostsAtAllForAlias});
}

// An alias may share its name with no other record of the zone.
TEST_F(Records, AliasRefusals) {
    // Gives john an RP and a TXT record but no address, so that the table can try an alias name
    // that is taken without being a host.
    load(zoneFile() + crlf({"john.zone.tld.     IN     RP     john.zone.tld.  john.zone.tld. ",
                            "john.zone.tld.     IN     TXT     \"John\" "}));
    ASSERT_EQ(ws.createprimary.responsible.size(), 1u);
    // One text for several conflicts: a host in any case, the zone name itself, "@", which stands
    // for the same name, and the owner of the RP and TXT records. DNS allows a CNAME no other data
    // beside it, and the zone name always has at least its SOA.
    const std::string usedAsHost = reEnter("You already have used this alias name as a host address.");
    struct Case {
        std::string first, second;
        Lines transcript;
    } cases[] = {
        {"", "x", {attention("You must enter something in the alias field before saving. Re-Enter")}},
        {"x", "", {attention("You must enter something in the name field before saving. Re-Enter")}},
        {"a b", "x", {attention("You have illegal characters in the alias field.")}},
        {"x.zone.tld.", "y,z", {attention("You have illegal characters in the name to point to field.")}},
        {"mail.zone.tld.", "ns1.zone.tld.", {usedAsHost}},
        {"MAIL.zone.tld.", "ns1.zone.tld.", {usedAsHost}},
        {"zone.tld.", "ns1.zone.tld.", {usedAsHost}},
        {"@", "ns1.zone.tld.", {usedAsHost}},
        {"john.zone.tld.", "ns1.zone.tld.", {usedAsHost}},
        {"www.zone.tld.", "mail.zone.tld.", {reEnter("You already have entered this alias.")}},
        {"Www.Zone.Tld.", "mail.zone.tld.", {reEnter("You already have entered this alias.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " -> " + c.second);
        p.transcript.clear();
        TprimaliasaddformFields alias;
        ws.createprimary.aliasesindex = "-1";
        FormShow(ws, alias);
        alias.first = c.first;
        alias.second = c.second;
        EXPECT_FALSE(saveitClick(ws, alias));
        EXPECT_EQ(p.transcript, c.transcript);
        EXPECT_EQ(ws.createprimary.aliases.size(), 1u);
    }

    // Editing the alias itself under its own name is no duplicate.
    p.transcript.clear();
    TprimaliasaddformFields alias;
    // The same name was refused as a duplicate in the table above. Opened by its position, the
    // record is not compared with itself and is replaced in place.
    ASSERT_TRUE(OpenAlias(ws, alias, 0, false));
    EXPECT_EQ(alias.first, "www.zone.tld.");
    EXPECT_EQ(alias.second, "ns1.zone.tld.");
    alias.second = "mail.zone.tld.";
    ASSERT_TRUE(saveitClick(ws, alias));
    EXPECT_EQ(ws.createprimary.aliases, Lines{"www.zone.tld.     IN     CNAME     mail.zone.tld. "});
    EXPECT_EQ(tree, Lines{"caption|www.zone.tld."});
}

// Conflicts that would stop the zone from loading are refused in "@" zones too.
TEST_F(Records, AtOwnerZoneStillRefusesAliasConflicts) {
    load(zoneFile("@"));
    TprimaliasaddformFields alias;
    ws.createprimary.aliasesindex = "-1";
    FormShow(ws, alias);
    // The file has "mail.zone.tld.", so the relative name must be completed with the zone name
    // before the two are compared. That is done for the comparison only: the host saved at the end
    // of this test is written as plain "ftp".
    alias.first = "mail";
    alias.second = "ns1";
    EXPECT_FALSE(saveitClick(ws, alias));
    EXPECT_EQ(p.transcript, Lines{reEnter("You already have used this alias name as a host address.")});

    TprimhostaddFields host;
    ws.createprimary.hostaddrindex = "-1";
    FormShow(ws, host);
    host.first = "www";
    host.second = "10.0.0.7";
    EXPECT_FALSE(saveitClick(ws, host));
    // Only the last entry is compared, because the transcript still holds the alias refusal from
    // above.
    EXPECT_EQ(p.transcript.back(), reEnter("You already have used the host name as an alias."));

    host.first = "ftp";
    ASSERT_TRUE(saveitClick(ws, host));
    EXPECT_EQ(ws.createprimary.hostaddrs.back(), "ftp     IN     A     10.0.0.7 ");
}

// ---------------------------------------------------------------- pickers

TEST_F(Records, PickersListTheHostOwners) {
    load();
    Tselectnsform picker;
    picker.Caption = std::string(kSelectHostForMailServer);
    FormShow(ws, picker);
    EXPECT_EQ(picker.Label1, "Select host for mail server...");
    EXPECT_EQ(picker.hostaddrs, (Lines{"ns1.zone.tld. ", "mail.zone.tld. "}));

    std::string target = "typed";
    // Nothing has been selected in this new picker yet, so the click gives the notice and leaves
    // the target as it was.
    selectnsClick(ws, picker, target);
    EXPECT_EQ(target, "typed");
    EXPECT_EQ(p.transcript, Lines{attention("You must select one item to continue.")});
    picker.ItemIndex = 1;
    selectnsClick(ws, picker, target);
    // The item is handed over with its trailing space; it is the editor's save that writes the
    // name without it.
    EXPECT_EQ(target, "mail.zone.tld. ");

    Thostforalias forAlias;
    FormShow(ws, forAlias);
    EXPECT_EQ(forAlias.Label1, "Select the host address you would like to use:");
    TprimaliasaddformFields alias;
    forAlias.ItemIndex = 0;
    selectnsClick(ws, forAlias, alias);
    EXPECT_EQ(alias.second, "ns1.zone.tld. ");

    // Cancel leaves the field alone.
    p.pickCancel();
    // Runs the whole dialog, unlike the calls above, which work its parts one by one. The name
    // expected below is the one put there by the earlier selection.
    ShowHostForAlias(ws, alias);
    EXPECT_EQ(alias.second, "ns1.zone.tld. ");
}

// ---------------------------------------------------------------- a real name server

// A zone built up through the editors from its SOA alone loads in BIND's reader,
// with the zone name as SOA owner and with "@".
TEST_F(Records, ZoneBuiltThroughTheEditorsLoadsInANameServer) {
    for (const std::string owner : {"zone.tld.", "@"}) {
        SCOPED_TRACE(owner);
        const bool at = owner == "@";
        load(crlf({";[SOA]", owner + " IN     SOA     ns1.zone.tld. admin.zone.tld. (", "1", "3600", "600", "86400",
                   "3600 )"}));
        // Queues a confirmation only where one will be asked for, since an "@" zone asks nothing.
        // An answer too many would be caught by the allAnswersUsed check after the last editor.
        auto ok = [&] {
            if (!at) p.questionAnswer("OK");
        };

        TprimhostaddFields host;
        // The hosts go in first, so that the name server, mail server and alias editors find
        // addresses for ns1, mail and web and do not ask about missing ones. The final dot in
        // "10.0.0.2." and the capital in "Web" are there on purpose and are checked in the saved
        // lines below.
        for (const auto& [name, address] : {std::pair{"ns1", "10.0.0.1"}, {"mail", "10.0.0.2."}, {"Web", "10.0.0.3"}}) {
            ws.createprimary.hostaddrindex = "-1";
            FormShow(ws, host);
            host.first = name;
            host.second = address;
            ok();
            ASSERT_TRUE(saveitClick(ws, host));
        }
        TprimnameaddFields ns;
        ws.createprimary.nameserverindex = "-1";
        FormShow(ws, ns);
        ns.second = "ns1";
        ok();
        ASSERT_TRUE(saveitClick(ws, ns));
        ns.second = "ns.other.tld.";  // outside the zone: no address needed
        ASSERT_TRUE(saveitClick(ws, ns));

        TprimmailaddFields mx;
        ws.createprimary.mailserverindex = "-1";
        FormShow(ws, mx);
        mx.second = "mail";
        mx.value = "10";
        ok();
        ASSERT_TRUE(saveitClick(ws, mx));

        TprimaliasaddformFields alias;
        ws.createprimary.aliasesindex = "-1";
        FormShow(ws, alias);
        alias.first = "www";
        // In the zone with the full owner name the capital checks that the target is put in lower
        // case. In the "@" zone the target is "web" while the host stays "Web", which is the same
        // name to DNS.
        alias.second = at ? "web" : "Web";
        ok();
        ok();
        ASSERT_TRUE(saveitClick(ws, alias));
        EXPECT_TRUE(p.allAnswersUsed());

        // Edit one and delete one, as the tree would.
        reload();
        ASSERT_TRUE(OpenHost(ws, host, 2, false));
        host.second = "10.0.0.4";
        ASSERT_TRUE(saveitClick(ws, host));
        // Position 1 is ns.other.tld., the second name server added; ns1 stays, so the zone still
        // has one.
        ASSERT_TRUE(OpenNameServer(ws, ns, 1, true));

        const Lines lines = fileLines();
        const std::string apex = at ? "@" : "zone.tld.";
        // Added to the relative names in the expected lines. It is empty for "@", where names are
        // written as typed, so "mail" + q gives "mail" or "mail.zone.tld.".
        const std::string q = at ? "" : ".zone.tld.";
        EXPECT_TRUE(has(lines, apex + "     IN     NS     ns1" + q));
        EXPECT_TRUE(has(lines, apex + "     IN     MX     10     mail" + q + " "));
        EXPECT_TRUE(has(lines, "mail" + q + "     IN     A     10.0.0.2 "));
        EXPECT_TRUE(has(lines, std::string(at ? "Web" : "web.zone.tld.") + "     IN     A     10.0.0.4 "));
        EXPECT_TRUE(has(lines, "www" + q + "     IN     CNAME     " + (at ? "web" : "web.zone.tld.") + " "));
        EXPECT_FALSE(has(lines, apex + "     IN     NS     ns.other.tld."));

        // With the name checks a name server applies to a primary zone.
        const auto check =
            vardolin::testing::checkZone("zone.tld", (dir / "c/dns/zone.tld.DNS").string(), {"-k", "fail"});
        ASSERT_TRUE(check.ran) << check.output;
        EXPECT_TRUE(check.ok()) << check.output << fileText();
    }
}

// ---------------------------------------------------------------- failures

// A save that cannot write keeps the zone in memory as it was, and the editor
// open with the input, so that pressing Save again adds the record only once.
TEST_F(Records, FailedSaveChangesNothing) {
    load();
    // With the file gone the save has nothing to write to and fails after the input has passed its
    // checks. The name is absolute and new, so no question or refusal gets in the way.
    fs::remove(dir / "c/dns/zone.tld.DNS");
    TprimhostaddFields host;
    ws.createprimary.hostaddrindex = "-1";
    FormShow(ws, host);
    host.first = "ftp.zone.tld.";
    host.second = "10.0.0.8";
    EXPECT_FALSE(saveitClick(ws, host));
    EXPECT_EQ(p.transcript.back(), "message|Error...|No files are open.");
    // The record line and its display text must both be taken back. Were only one left behind, the
    // two lists would no longer match by position.
    EXPECT_EQ(ws.createprimary.hostaddrs.size(), 2u);
    EXPECT_EQ(ws.createprimary.hostaddrsdisplay.size(), 2u);
    EXPECT_TRUE(host.visible);
    EXPECT_EQ(host.first, "ftp.zone.tld.");

    TprimhostaddFields del;
    ws.maindata.reverseignore = {"mail.zone.tld."};
    del.delebox = "YES";
    // A failed delete must restore the reverse exclusions as well as the host, and must not remove
    // the node although delebox asks for it: the record is still in the file.
    EXPECT_FALSE(OpenHost(ws, del, 1, true));
    EXPECT_EQ(ws.createprimary.hostaddrs.size(), 2u);
    EXPECT_EQ(ws.maindata.reverseignore, Lines{"mail.zone.tld."});
    EXPECT_TRUE(tree.empty());

    EXPECT_FALSE(OpenHost(ws, del, 7, false));  // no such record: nothing happens
    EXPECT_FALSE(del.visible);
}

TEST_F(Records, ShowClearsANewRecordAndCancelDropsTheStagedOne) {
    load();
    TprimaliasaddformFields alias;
    ASSERT_TRUE(OpenAlias(ws, alias, 0, false));
    // Opening a record keeps a copy of its line as it stands in the list. Cancel empties that
    // copy, while the visible texts stay until the next FormShow.
    EXPECT_EQ(alias.stagedLine, "www.zone.tld.     IN     CNAME     ns1.zone.tld. ");
    cancelbtnClick(ws, alias);
    EXPECT_FALSE(alias.visible);
    EXPECT_EQ(alias.stagedLine, "");
    EXPECT_EQ(alias.first, "www.zone.tld.");  // a hidden window keeps its texts

    ws.createprimary.aliasesindex = "-1";
    FormShow(ws, alias);
    EXPECT_EQ(alias.first, "");
    EXPECT_EQ(alias.second, "");
    EXPECT_FALSE(alias.delprimnsEnabled);
}

// In host names a hyphen may stand inside a label, even twice in a row, but not at the start or
// end of any label, not just the first. IsZoneFileName also takes the zone, because a name without
// a final dot has to be measured with the zone name added.
TEST(RecordNames, WhatANameServerReadsAsAName) {
    EXPECT_TRUE(IsHostNameText("@"));
    EXPECT_TRUE(IsHostNameText("host-1.zone.tld."));
    EXPECT_TRUE(IsHostNameText("a--b"));
    EXPECT_FALSE(IsHostNameText("-web.zone.tld."));
    EXPECT_FALSE(IsHostNameText("web.-x.tld"));
    EXPECT_FALSE(IsHostNameText("web-"));
    EXPECT_TRUE(IsZoneFileName("@", "zone.tld"));
    EXPECT_TRUE(IsZoneFileName("host-1.zone.tld.", "zone.tld"));
    EXPECT_TRUE(IsZoneFileName("www", "zone.tld"));
    EXPECT_FALSE(IsZoneFileName("", "zone.tld"));
    EXPECT_FALSE(IsZoneFileName(".", "zone.tld"));
    EXPECT_FALSE(IsZoneFileName(".www.zone.tld.", "zone.tld"));
    EXPECT_FALSE(IsZoneFileName("www..zone.tld.", "zone.tld"));
    EXPECT_FALSE(IsZoneFileName("www.zone.tld..", "zone.tld"));
    // A label may have 63 characters; the next line has one more.
    EXPECT_TRUE(IsZoneFileName(std::string(63, 'a') + ".zone.tld.", "zone.tld"));
    EXPECT_FALSE(IsZoneFileName(std::string(64, 'a') + ".zone.tld.", "zone.tld"));
    std::string long253;  // 63+1+63+1+63+1+61 = 253 characters: 255 octets
    long253 =
        std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." + std::string(61, 'd');
    EXPECT_TRUE(IsZoneFileName(long253 + ".", ""));
    // The extra letter makes the last label 62 characters, still a valid label, but brings the
    // name to 254 characters or 256 octets, one over the limit of 255.
    EXPECT_FALSE(IsZoneFileName(long253 + "e.", ""));
    EXPECT_FALSE(IsZoneFileName(long253, "zone.tld"));  // too long once the origin is added

    // The result is in lower case and ends in one dot, whether or not the zone was given with its
    // own. A name that already ends in a dot is taken as complete, so "a.other." does not get the
    // zone name.
    EXPECT_EQ(CanonicalOwner("WWW", "Zone.Tld"), "www.zone.tld.");
    EXPECT_EQ(CanonicalOwner("@", "zone.tld."), "zone.tld.");
    EXPECT_EQ(CanonicalOwner("a.other.", "zone.tld"), "a.other.");
}

}  // namespace
