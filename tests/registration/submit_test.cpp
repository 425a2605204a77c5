// Show, Mail and Print on the "Review & Submit" pages, with mail delivered to
// a real SMTP sink on 127.0.0.1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "registration/records.h"
#include "registration/submit.h"
#include "registration/templates.h"
#include "tests/registration/reg_support.h"
#include "tests/support/ports.h"

namespace vardolin {
namespace {

using testing::RegFixture;
using testing::SmtpSink;

// The tests compare the prompter's transcript whole: the kind of box, its title, its text and its
// buttons, joined by bars. The wording must match to the letter, down to the two spaces between
// sentences.
const std::string kMailQuestion =
    "ask|Warning|You are about to mail this registration.  We strongly suggest you click SHOW FORM and review your "
    "entries before you proceed.  Click YES to mail the registration.  Click NO to cancel.|Yes,No";
// This box is recorded as "message" and not as "ask", so it takes no scripted answer: a mail that
// succeeds needs only the Yes queued for the question before it.
const std::string kSent = "message|Sent!|Your registration has been sent!";

// A printer that records what it was given.
class RecordingPrinter : public TextPrinter {
public:
    // Counts a call even when the answer is a refusal, so a count of 0 proves that the code under
    // test stopped before it got to the printer.
    bool choose() override {
        ++dialogs;
        return accept;
    }
    // Keeps only the latest job's lines and font face, while the job count goes up even when a
    // failure text is handed back.
    std::string print(const std::vector<std::string>& lines, const ViewFont& font) override {
        printed = lines;
        face = font.face;
        ++jobs;
        return failure;
    }
    bool accept = true;
    // Empty means the job succeeded. Other text is the reason, which PrintClick puts behind "The
    // registration could not be printed: ".
    std::string failure;
    int dialogs = 0, jobs = 0;
    std::vector<std::string> printed;
    std::string face;
};

// GoogleTest builds a new fixture for each test, so lists, views, transcript and folder start
// fresh. The sink is declared last and therefore destroyed first, while the folder it stores mail
// in still belongs to a living fixture.
class SubmitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // MailClick takes the recipient from here; the delivery test reads it back from both the
        // envelope and the To header.
        f.ws.main.nicmailto = "hostmaster@registry.test";
        f.ws.main.nicserver = "127.0.0.1";  // "SMTP Server:" on the Setup tab
        // Tests that call the transport directly pass these mail settings themselves, so they need
        // a server of their own beside the one on the Setup tab.
        f.ws.mail.server = "127.0.0.1";
        f.ws.mail.fromAddress = "admin@zone.tld";
        f.ws.mail.fromName = "Zone Admin";
    }

    // Starts the sink and points the transport at it.
    bool startSink() {
        // The maildir lies inside the fixture's temporary folder. The sink picks its port while it
        // is constructed, so the port can be copied to the transport only afterwards.
        sink = std::make_unique<SmtpSink>(f.dir / "maildir");
        smtp.port = sink->port();
        return sink->running();
    }

    RegFixture f;
    SmtpTransport smtp;
    std::unique_ptr<SmtpSink> sink;
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, and from a helper
// function the test itself would carry on. The sink object exists even when its server did not
// start, so its error can be read here.
#define START_SINK_OR_SKIP() \
    if (!startSink()) GTEST_SKIP() << "no SMTP sink on 127.0.0.1: " << sink->error()

// The three operations share one check for an empty name, and it comes before the mail question,
// the printer dialog and the writing of files.
TEST_F(SubmitTest, EveryOperationStopsAtAnEmptyName) {
    RecordingPrinter printer;
    for (RegKind kind : {RegKind::Domain, RegKind::Host, RegKind::Contact}) {
        f.prompter.transcript.clear();
        // One OK for each of the three operations, as each puts up its own information box.
        f.prompter.button(Button::OK).button(Button::OK).button(Button::OK);
        ShowFormClick(f.ws, f.forms, kind);
        EXPECT_FALSE(MailClick(f.ws, f.forms, kind, smtp));
        PrintClick(f.ws, f.forms, kind, printer);
        const std::string info = "ask|Information|" + std::string(EmptyNameMessage(kind)) + "|OK";
        EXPECT_EQ(f.prompter.transcript, std::vector<std::string>(3, info));
    }
    EXPECT_EQ(EmptyNameMessage(RegKind::Domain), "You did not enter a domain name on the TYPE tab.");
    EXPECT_EQ(EmptyNameMessage(RegKind::Host), "You did not enter a host name on the TYPE tab.");
    EXPECT_EQ(EmptyNameMessage(RegKind::Contact),
              "You did not enter a Contact Name on the Authorization, Notify & Authentication tab.");
    EXPECT_EQ(printer.dialogs, 0);
    // With an empty name, the pattern domains/NAME.txt would give this path, so its absence shows
    // that no template was built.
    EXPECT_FALSE(f.exists("domains/.txt"));
    EXPECT_FALSE(f.exists("domains.cbx"));
}

TEST_F(SubmitTest, ShowBuildsTheTemplateIntoTheViewAndListsANewName) {
    // Old text in the view makes sure that Show replaces the view; appended lines would make it
    // differ from the file compared below.
    f.forms.domain.Memo1 = {"old view"};
    f.forms.domain.reg.DomainNameEdit = "zone.tld";
    ShowFormClick(f.ws, f.forms, RegKind::Domain);
    EXPECT_TRUE(f.prompter.transcript.empty());
    EXPECT_EQ(f.forms.domain.Memo1, f.lines("domains/zone.tld.txt"));
    EXPECT_EQ(f.forms.domain.Memo1.front(), "Processed " + f.stamp);
    EXPECT_EQ(f.ws.registration.DomainNameEdit, std::vector<std::string>{"zone.tld"});
    EXPECT_EQ(f.file("domains.cbx"), "zone.tld\r\n");

    // Shown again while listed: list and file stay as they are.
    f.dir.write("domains.cbx", "zone.tld\r\n; untouched\r\n");
    // The extra line in the file is the probe. The list in memory holds only zone.tld, so writing
    // the file again from it would lose that line.
    ShowFormClick(f.ws, f.forms, RegKind::Domain);
    EXPECT_EQ(f.ws.registration.DomainNameEdit, std::vector<std::string>{"zone.tld"});
    EXPECT_EQ(f.file("domains.cbx"), "zone.tld\r\n; untouched\r\n");

    // A modified item leaves the list alone.
    f.forms.host.reg.HostName = "ns1.zone.tld";
    // The domain above kept the default operation and was listed. With "M" the template is still
    // built and shown, but neither the list in memory nor hosts.cbx gets the name.
    f.forms.host.reg.operation = "M";
    ShowFormClick(f.ws, f.forms, RegKind::Host);
    EXPECT_TRUE(f.ws.registration.HostName.empty());
    EXPECT_FALSE(f.exists("hosts.cbx"));
    EXPECT_EQ(f.forms.host.Memo2, f.lines("hosts/ns1.zone.tld.txt"));
}

// Show on a delete form does more than display: it takes the name out of the list, saves the list
// and leaves no template files behind. The view is then the one place where the text can still be
// read.
TEST_F(SubmitTest, ShowingADeleteFormRemovesTheChosenNameAndBothFiles) {
    f.ws.registration.DomainNameEdit = {"a.tld", "zone.tld", "z.tld"};
    DomainForm& d = f.forms.domain;
    d.reg.DomainNameEdit = "zone.tld";
    // The entry to remove is found by this index. Index 1 of a.tld, zone.tld, z.tld is the middle
    // one, so removing a wrong neighbour would show in the list compared below.
    d.nameIndex = 1;
    d.reg.operation = "D";
    ShowFormClick(f.ws, f.forms, RegKind::Domain);
    EXPECT_EQ(f.ws.registration.DomainNameEdit, (std::vector<std::string>{"a.tld", "z.tld"}));
    EXPECT_EQ(f.file("domains.cbx"), "a.tld\r\nz.tld\r\n");
    EXPECT_FALSE(f.exists("domains/zone.tld.txt"));
    EXPECT_FALSE(f.exists("domains/zone.tld.ini"));
    // Only the view still holds it.
    ASSERT_FALSE(d.Memo1.empty());
    // The operation line ends in D, so the view holds the newly built delete form and not text
    // from before.
    EXPECT_NE(std::find(d.Memo1.begin(), d.Memo1.end(), "0a. (N)ew (M)odify (D)elete....: D"), d.Memo1.end());
    // The index has to be reset with the removal: 1 would now point at z.tld, and a second Show
    // would take that entry out.
    EXPECT_EQ(d.nameIndex, -1);

    // A typed name (not chosen from the list) removes no entry; the files still go.
    f.ws.registration.DomainNameEdit = {"a.tld", "typed.tld"};
    d.reg.DomainNameEdit = "typed.tld";
    // The name is in the list here, yet -1 says that it was not picked from it. That shows the
    // removal goes by index and does not search for the text.
    d.nameIndex = -1;
    ShowFormClick(f.ws, f.forms, RegKind::Domain);
    EXPECT_EQ(f.ws.registration.DomainNameEdit, (std::vector<std::string>{"a.tld", "typed.tld"}));
    EXPECT_FALSE(f.exists("domains/typed.tld.txt"));
    EXPECT_TRUE(f.prompter.transcript.empty());
}

TEST_F(SubmitTest, ABuildThatFailsShowsNothing) {
    // A plain file named hosts stands where the folder would be, so hosts/ns1.txt cannot be
    // created and the build fails on any account, whatever its rights.
    f.dir.write("hosts", "a file where the folder should be");
    f.forms.host.reg.HostName = "ns1";
    f.forms.host.Memo2 = {"kept"};
    f.prompter.button(Button::OK);
    ShowFormClick(f.ws, f.forms, RegKind::Host);
    ASSERT_EQ(f.prompter.transcript.size(), 1u);
    // Finding the text at position 0 is a test for a prefix. Only the fixed opening is compared,
    // and the rest of the message is left open.
    EXPECT_EQ(f.prompter.transcript[0].rfind("ask|Error|The file ", 0), 0u);
    // A failed build leaves the previous view in place and does not list the name, so a failure
    // changes nothing the user sees except for the error box.
    EXPECT_EQ(f.forms.host.Memo2, std::vector<std::string>{"kept"});
    EXPECT_TRUE(f.ws.registration.HostName.empty());
}

TEST_F(SubmitTest, MailDeliversTheTemplateToTheRecipientWithItsSubject) {
    START_SINK_OR_SKIP();
    // The server the last settings load handed over was changed on the Setup
    // tab since: the message goes to the one the tab shows.
    f.ws.mail.server = "old-smtp.invalid";
    f.forms.domain.reg.DomainNameEdit = "zone.tld";
    f.forms.domain.reg.ANameEdit = "Admin Person";
    f.prompter.button(Button::Yes);
    // One call goes through the whole path: question, build of the template into view and files,
    // sending, notice, and entry of the new name in the list.
    ASSERT_TRUE(MailClick(f.ws, f.forms, RegKind::Domain, smtp));
    EXPECT_EQ(f.prompter.transcript, (std::vector<std::string>{kMailQuestion, kSent}));

    auto mails = sink->messages();
    ASSERT_EQ(mails.size(), 1u);
    const auto& m = mails[0];
    // The sink's Mailbox handler adds the two X- headers from the SMTP envelope. They show where
    // the message was really sent, while From and To below are only what the message says about
    // itself.
    EXPECT_EQ(m.headers.at("X-MailFrom"), "admin@zone.tld");
    EXPECT_EQ(m.headers.at("X-RcptTo"), "hostmaster@registry.test");
    EXPECT_EQ(m.headers.at("From"), "\"Zone Admin\" <admin@zone.tld>");
    EXPECT_EQ(m.headers.at("To"), "<hostmaster@registry.test>");
    EXPECT_EQ(m.headers.at("Subject"), "zone.tld Internic DOMAIN Registration");
    // Only the media type is compared; the charset after it depends on the text and is covered by
    // the MailText test.
    EXPECT_EQ(m.headers.at("Content-Type").rfind("text/plain", 0), 0u);
    // The body is compared with the view and with the file, so what was mailed, shown and stored
    // is the same text line by line.
    EXPECT_EQ(m.body, f.forms.domain.Memo1);
    EXPECT_EQ(m.body, f.lines("domains/zone.tld.txt"));
    EXPECT_EQ(f.ws.registration.DomainNameEdit, std::vector<std::string>{"zone.tld"});
}

TEST_F(SubmitTest, HostSubjectRunsIntoTheTextAndContactsAreMailedToo) {
    START_SINK_OR_SKIP();
    f.forms.host.reg.HostName = "HOST1";
    f.forms.contact.reg.Contactname = "John Doe";
    // With "M" the contact is mailed like a new one but not listed, while the host with its
    // default operation is. Both rules are checked from the same run.
    f.forms.contact.reg.operation = "M";
    f.ws.registration.Contactname = {"Amy"};
    f.prompter.button(Button::Yes).button(Button::Yes);
    ASSERT_TRUE(MailClick(f.ws, f.forms, RegKind::Host, smtp));
    ASSERT_TRUE(MailClick(f.ws, f.forms, RegKind::Contact, smtp));
    auto mails = sink->messages();
    ASSERT_EQ(mails.size(), 2u);
    // Indexing the map gives an empty string when the header is missing, so the comparison below
    // reports the difference instead of an exception ending the test.
    std::vector<std::string> subjects = {mails[0].headers["Subject"], mails[1].headers["Subject"]};
    // A directory is listed in no fixed order, so the two messages may come back either way round.
    // Sorting puts HOST1 before John.
    std::sort(subjects.begin(), subjects.end());
    EXPECT_EQ(subjects,
              (std::vector<std::string>{"HOST1Internic HOST Registration", "John Doe Internic CONTACT Registration"}));
    EXPECT_EQ(f.ws.registration.HostName, std::vector<std::string>{"HOST1"});
    // A modified contact leaves the contact list as it was.
    EXPECT_EQ(f.ws.registration.Contactname, std::vector<std::string>{"Amy"});
    EXPECT_FALSE(f.exists("Contacts.cbx"));
}

// The question comes before the build: after No the old view is still there and no template file
// was written, besides nothing having been sent.
TEST_F(SubmitTest, MailAnsweredNoChangesNothing) {
    START_SINK_OR_SKIP();
    f.forms.domain.reg.DomainNameEdit = "zone.tld";
    f.forms.domain.Memo1 = {"as before"};
    f.prompter.button(Button::No);
    EXPECT_FALSE(MailClick(f.ws, f.forms, RegKind::Domain, smtp));
    EXPECT_EQ(f.prompter.transcript, std::vector<std::string>{kMailQuestion});
    EXPECT_EQ(f.forms.domain.Memo1, std::vector<std::string>{"as before"});
    EXPECT_FALSE(f.exists("domains/zone.tld.txt"));
    EXPECT_TRUE(sink->messages().empty());
}

TEST_F(SubmitTest, PgpShowsTheTemplateAndSendsNothing) {
    START_SINK_OR_SKIP();
    f.forms.contact.reg.Contactname = "John";
    f.forms.contact.reg.ContactAuthorizationType = "PGP";
    // Yes answers the mail question and OK the PGP notice. The authorization type is therefore
    // looked at only after the user has agreed to mail.
    f.prompter.button(Button::Yes).button(Button::OK);
    // The result tells whether a message was sent, so it is false here although the template was
    // built and shown as intended.
    EXPECT_FALSE(MailClick(f.ws, f.forms, RegKind::Contact, smtp));
    EXPECT_EQ(f.prompter.transcript,
              (std::vector<std::string>{
                  kMailQuestion,
                  "ask|Information|You have selected PGP as your Authorization type. If you wish to use PGP "
                  "Encryption, cut and paste the form out of the window and use PGP software to mail it.|OK"}));
    EXPECT_EQ(f.forms.contact.Memo3, f.lines("contacts/John.txt"));
    EXPECT_TRUE(sink->messages().empty());
    // A new name enters the list only once its mail has gone out. PGP mail is left to the user, so
    // the name stays unlisted although its file exists.
    EXPECT_TRUE(f.ws.registration.Contactname.empty());
    EXPECT_FALSE(f.exists("Contacts.cbx"));
}

TEST_F(SubmitTest, ARefusedConnectionIsReportedAndNothingCountsAsSent) {
    // The port stays bound while this object lives, so no other process can start listening on it.
    // As nothing listens, the connection is refused instead of being accepted by a stranger.
    testing::RefusingPort refusing;  // bound, never listened on
    smtp.port = refusing.port();
    // Keeps the test short should the connection hang instead of being refused.
    smtp.connectTimeoutSeconds = 5;
    f.forms.domain.reg.DomainNameEdit = "zone.tld";
    f.prompter.button(Button::Yes).button(Button::OK);
    EXPECT_FALSE(MailClick(f.ws, f.forms, RegKind::Domain, smtp));
    ASSERT_EQ(f.prompter.transcript.size(), 2u);
    EXPECT_EQ(f.prompter.transcript[0], kMailQuestion);
    EXPECT_EQ(f.prompter.transcript[1].rfind("ask|Error|The registration could not be mailed: ", 0), 0u)
        << f.prompter.transcript[1];
    // The reason names the server that was tried, which lets the user check it against the Setup
    // tab.
    EXPECT_NE(f.prompter.transcript[1].find("127.0.0.1"), std::string::npos) << f.prompter.transcript[1];
    // Listing follows a successful send, so neither the list in memory nor domains.cbx may know
    // the name after a failure.
    EXPECT_TRUE(f.ws.registration.DomainNameEdit.empty());
    EXPECT_FALSE(f.exists("domains.cbx"));
    // The files built for the mail stay.
    EXPECT_TRUE(f.exists("domains/zone.tld.txt"));
    EXPECT_TRUE(f.exists("domains/zone.tld.ini"));
}

TEST_F(SubmitTest, MailSettingsThatCannotBeUsedAreRefusedBeforeConnecting) {
    // In each row one field is unusable and the others are well formed, so the expected text can
    // come only from the check of that field. A line break inside an address would end the SMTP
    // command and begin another one, as with the RCPT TO and DATA rows.
    struct Case {
        const char* server;
        const char* recipient;
        const char* from;
        const char* says;
    } cases[] = {
        {"", "a@b.tld", "c@d.tld", "no SMTP server is set"},
        {"mail.tld/evil", "a@b.tld", "c@d.tld", "is not a host name or address"},
        {"127.0.0.1", "", "c@d.tld", "no recipient address is set"},
        {"127.0.0.1", "a@b.tld>\r\nRCPT TO:<x@y.tld", "c@d.tld", "recipient address"},
        {"127.0.0.1", "a@b.tld", "c@d.tld\r\nDATA", "sender address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        MailSender sender{c.server, c.from, "n"};
        MailMessage m{c.recipient, "s", {"body"}};
        // The transport returns its error as text, and an empty string means sent. No sink is
        // running here, so only the wording tells a refused setting from a failed connection.
        std::string e = smtp.send(sender, m);
        EXPECT_NE(e.find(c.says), std::string::npos) << e;
    }
}

TEST(MailText, HeadersAreSingleLinesAndNonAsciiTextIsEncoded) {
    MailSender s{"x", "a@zone.tld", "Jos\xc3\xa9 \"Admin\""};
    // The subject carries a line break followed by what looks like a Bcc header, and the body has
    // a line with a leading dot. Both have to come out as plain content.
    MailMessage m{"r@reg.tld", "caf\xc3\xa9.tld Internic\r\nBcc: x@y.tld", {"line \xc3\xa9", ".starts with a dot"}};
    const std::string text = ComposeMail(s, m, "Tue, 04 Mar 2025 14:05:09 +0000");
    const auto headerEnd = text.find("\r\n\r\n");
    ASSERT_NE(headerEnd, std::string::npos);
    // The two extra characters keep the CR LF of the last header line, so that searches for a
    // whole line also match when that line is the last.
    const std::string headers = text.substr(0, headerEnd + 2);
    EXPECT_EQ(headers.find("\r\nBcc:"), std::string::npos);
    // The type has to be unsigned: where char is signed, a byte such as 0xC3 is negative and would
    // pass as less than 0x80.
    for (unsigned char c : headers) EXPECT_LT(c, 0x80);
    EXPECT_NE(headers.find("From: =?UTF-8?B?"), std::string::npos);
    EXPECT_NE(headers.find(" <a@zone.tld>\r\n"), std::string::npos);
    EXPECT_NE(headers.find("Subject: =?UTF-8?B?"), std::string::npos);
    EXPECT_NE(headers.find("Content-Type: text/plain; charset=UTF-8\r\n"), std::string::npos);
    // The composed text keeps the leading dot single and the UTF-8 bytes as they are. Doubling
    // dots belongs to the SMTP transfer and not to the message.
    EXPECT_EQ(text.substr(headerEnd + 4), "line \xc3\xa9\r\n.starts with a dot\r\n");

    MailSender plain{"x", "a@zone.tld", "Zone \"Admin\""};
    const std::string ascii = ComposeMail(plain, MailMessage{"r@reg.tld", "s", {"b"}}, "d");
    // An ASCII name is sent as a quoted string, with a backslash before each quote mark inside it,
    // and not as an encoded word. The charset below likewise stays US-ASCII when nothing needs
    // more.
    EXPECT_NE(ascii.find("From: \"Zone \\\"Admin\\\"\" <a@zone.tld>\r\n"), std::string::npos);
    EXPECT_NE(ascii.find("Content-Type: text/plain; charset=US-ASCII\r\n"), std::string::npos);
}

TEST_F(SubmitTest, BodyLinesStartingWithADotArriveWhole) {
    START_SINK_OR_SKIP();
    // In SMTP a line with a single dot ends the message, so a line that begins with a dot travels
    // with one more and the server takes it off again. "." goes out as ".." and "..two" as
    // "...two"; a missed or repeated doubling would show in the body.
    MailMessage m{"r@reg.tld", "dots", {".", "..two", "end"}};
    ASSERT_EQ(smtp.send(f.ws.mail, m), "");
    auto mails = sink->messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].body, (std::vector<std::string>{".", "..two", "end"}));
}

// An SMTP sink that keeps each message's data exactly as the server took it
// in (after the dots that begin lines are undone), so that line breaks are
// seen as they went over the wire.
class RawSmtpSink {
public:
    // The order matters: the Python module and the mail folder must exist, and PYTHONPATH must be
    // set, before the server starts, because it inherits the environment and imports the handler
    // by name.
    explicit RawSmtpSink(const std::filesystem::path& folder) : folder_(folder) {
        std::filesystem::create_directories(folder / "py");
        std::filesystem::create_directories(folder / "mail");
        // The server creates the handler through from_cli with the folder given on its command
        // line. Each message is named after the number of files already there, so the first is
        // 0.eml, the one that first() reads.
        platform::writeFileAtomic(folder / "py" / "vardolin_rawsink.py",
                                  "import os\n"
                                  "class RawStore:\n"
                                  "    def __init__(self, folder):\n"
                                  "        self.folder = folder\n"
                                  "    @classmethod\n"
                                  "    def from_cli(cls, parser, *args):\n"
                                  "        return cls(args[0])\n"
                                  "    async def handle_DATA(self, server, session, envelope):\n"
                                  "        n = len(os.listdir(self.folder))\n"
                                  "        with open(os.path.join(self.folder, '%d.eml' % n), 'wb') as f:\n"
                                  "            f.write(envelope.original_content)\n"
                                  "        return '250 OK'\n");
        const char* old = std::getenv("PYTHONPATH");
        // An earlier value is kept behind the new folder: "/old" becomes "FOLDER/py:/old". It is
        // copied into a string before setenv is called, since that call may invalidate the pointer
        // from getenv.
        const std::string path = (folder / "py").string() + (old && *old ? ":" + std::string(old) : "");
        ::setenv("PYTHONPATH", path.c_str(), 1);
        port_ = testing::freeLoopbackPort();
        peer_.startPython("aiosmtpd",
                          {"-n", "-l", "127.0.0.1:" + std::to_string(port_), "-c", "vardolin_rawsink.RawStore",
                           (folder / "mail").string()},
                          folder / "sink.log", port_);
    }
    bool running() const { return peer_.running(); }
    const std::string& error() const { return peer_.error(); }
    int port() const { return port_; }
    // The data of the first message; empty when none came.
    std::string first() const { return platform::readFile(folder_ / "mail" / "0.eml").value_or(""); }

private:
    std::filesystem::path folder_;
    int port_ = 0;
    testing::PeerProcess peer_;
};

// A lone CR or LF inside a body line goes out as a line break of its own,
// CR LF: a server that ends lines at a lone CR or LF sees no "." line where
// the view has none, and the lines after it still arrive.
TEST_F(SubmitTest, LoneCrAndLfInBodyLinesGoOutAsCrLfAndADotLineStaysInTheMessage) {
    RawSmtpSink raw(f.dir / "raw");
    // START_SINK_OR_SKIP starts the fixture's own sink, whose maildir is read back line by line.
    // This test needs the raw bytes, so it does the same check on its own sink.
    if (!raw.running()) GTEST_SKIP() << "no SMTP sink on 127.0.0.1: " << raw.error();
    smtp.port = raw.port();
    MailMessage m{"r@reg.tld", "breaks", {"first", "cr\r.", "lf\n.", "crlf\r\nnext", "mixed\r\n\rend", ".", "last"}};
    ASSERT_EQ(smtp.send(f.ws.mail, m), "");
    const std::string data = raw.first();
    const size_t body = data.find("\r\n\r\n");
    // Also stops the test when nothing was stored, as the data is then empty and has no end of
    // headers.
    ASSERT_NE(body, std::string::npos) << data;
    // In "mixed\r\n\rend" the CR LF pair is one break and the lone CR after it a second, which
    // leaves an empty line between "mixed" and "end". "cr\r." becomes the two lines "cr" and ".",
    // and that dot arrives as text instead of ending the message.
    EXPECT_EQ(data.substr(body + 4),
              "first\r\ncr\r\n.\r\nlf\r\n.\r\ncrlf\r\nnext\r\nmixed\r\n\r\nend\r\n.\r\nlast\r\n");
    // Not one CR or LF without its partner in the whole message.
    for (size_t i = 0; i < data.size(); ++i) {
        // The position is compared with the size first, so a CR as the very last byte counts as
        // lone and nothing is read past the end.
        if (data[i] == '\r') {
            EXPECT_TRUE(i + 1 < data.size() && data[i + 1] == '\n') << "lone CR at " << i;
        }
        if (data[i] == '\n') {
            EXPECT_TRUE(i > 0 && data[i - 1] == '\r') << "lone LF at " << i;
        }
    }
}

// An SMTP sink that offers STARTTLS with a certificate made for 127.0.0.1 by
// the test (openssl), and takes a message only after STARTTLS. Each message
// is stored with a first line saying whether its dialog was under TLS.
class TlsSmtpSink {
public:
    // Every early return leaves a reason in error_ and the server unstarted, so a test can skip
    // with that reason on a machine without openssl.
    explicit TlsSmtpSink(const std::filesystem::path& folder) : folder_(folder) {
        std::filesystem::create_directories(folder / "py");
        std::filesystem::create_directories(folder / "mail");
        if (::access("/usr/bin/openssl", X_OK) != 0) {
            error_ = "/usr/bin/openssl is missing";
            return;
        }
        const std::string make =
            "/usr/bin/openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
            " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
            (folder / "key.pem").string() + "' -out '" + cert().string() + "' >/dev/null 2>&1";
        // And one more, of nobody the server knows.
        const std::string other =
            "/usr/bin/openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
            " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
            (folder / "otherkey.pem").string() + "' -out '" + otherCert().string() + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0 || std::system(other.c_str()) != 0) {
            error_ = "openssl could not make a certificate";
            return;
        }
        // The handler writes a line of its own before the message, taken from the session's TLS
        // state, so the stored file shows how the message came in.
        platform::writeFileAtomic(folder / "py" / "vardolin_tlssink.py",
                                  "import os\n"
                                  "class TlsStore:\n"
                                  "    def __init__(self, folder):\n"
                                  "        self.folder = folder\n"
                                  "    @classmethod\n"
                                  "    def from_cli(cls, parser, *args):\n"
                                  "        return cls(args[0])\n"
                                  "    async def handle_DATA(self, server, session, envelope):\n"
                                  "        n = len(os.listdir(self.folder))\n"
                                  "        with open(os.path.join(self.folder, '%d.eml' % n), 'wb') as f:\n"
                                  "            f.write(b'tls=yes\\n' if session.ssl else b'tls=no\\n')\n"
                                  "            f.write(envelope.original_content)\n"
                                  "        return '250 OK'\n");
        const char* old = std::getenv("PYTHONPATH");
        const std::string path = (folder / "py").string() + (old && *old ? ":" + std::string(old) : "");
        ::setenv("PYTHONPATH", path.c_str(), 1);
        port_ = testing::freeLoopbackPort();
        // The certificate and key options make the server offer STARTTLS: the dialog begins in the
        // clear and is then upgraded on the same port.
        peer_.startPython(
            "aiosmtpd",
            {"-n", "-l", "127.0.0.1:" + std::to_string(port_), "--tlscert", cert().string(), "--tlskey",
             (folder / "key.pem").string(), "-c", "vardolin_tlssink.TlsStore", (folder / "mail").string()},
            folder / "sink.log", port_);
        // Takes over the reason of a failed server start, so that error() covers the certificate
        // steps and the server alike.
        error_ = peer_.error();
    }
    bool running() const { return error_.empty() && peer_.running(); }
    const std::string& error() const { return error_; }
    int port() const { return port_; }
    std::filesystem::path cert() const { return folder_ / "cert.pem"; }
    std::filesystem::path otherCert() const { return folder_ / "other.pem"; }
    // A folder that cannot be opened counts as 0 messages: with an error code the constructor
    // returns the end iterator instead of throwing.
    size_t count() const {
        std::error_code ec;
        size_t n = 0;
        for (auto it = std::filesystem::directory_iterator(folder_ / "mail", ec); !ec && it != decltype(it)(); ++it)
            ++n;
        return n;
    }
    std::string first() const { return platform::readFile(folder_ / "mail" / "0.eml").value_or(""); }

private:
    std::filesystem::path folder_;
    std::string error_;
    int port_ = 0;
    testing::PeerProcess peer_;
};

// A server that offers STARTTLS gets the message under TLS, its certificate
// checked: one the trusted authorities did not sign gets nothing, not even
// without TLS.
TEST_F(SubmitTest, MailGoesUnderStartTlsWhenTheServerOffersIt) {
    TlsSmtpSink tls(f.dir / "tls");
    if (!tls.running()) GTEST_SKIP() << "no STARTTLS sink on 127.0.0.1: " << tls.error();
    const MailMessage m{"r@reg.tld", "under tls", {"body"}};
    f.ws.mail.port = tls.port();  // the port of the mail settings
    // A port of 0 in the transport lets the port from the mail settings apply; the other tests set
    // the transport's port instead.
    smtp.port = 0;

    smtp.caFile = tls.otherCert().string();  // nobody we trust signed the server's
    // Any text returned is a failure. The count below then shows that the message was not sent
    // again in the clear after the certificate was turned down.
    EXPECT_NE(smtp.send(f.ws.mail, m), "");
    EXPECT_EQ(tls.count(), 0u);

    // A self-signed certificate is its own authority, so naming it as the CA file is enough for
    // the server to be accepted.
    smtp.caFile = tls.cert().string();
    // TLS is used when it is merely offered as well as when it is required, so both settings must
    // deliver through this server.
    for (bool required : {false, true}) {
        f.ws.mail.requireTls = required;
        ASSERT_EQ(smtp.send(f.ws.mail, m), "") << required;
    }
    // Two messages, one for each round of the loop; the attempt with the other certificate left
    // none.
    EXPECT_EQ(tls.count(), 2u);
    const std::string data = tls.first();
    EXPECT_TRUE(data.starts_with("tls=yes\n")) << data;
    EXPECT_NE(data.find("Subject: under tls"), std::string::npos);
}

// A server without STARTTLS: the message goes in the clear, unless the
// settings require TLS; then it is not sent and the reason says so.
TEST_F(SubmitTest, RequiredTlsRefusesAServerThatDoesNotOfferIt) {
    START_SINK_OR_SKIP();
    f.ws.mail.port = sink->port();
    smtp.port = 0;
    const MailMessage m{"r@reg.tld", "plain", {"body"}};
    f.ws.mail.requireTls = true;
    const std::string error = smtp.send(f.ws.mail, m);
    EXPECT_TRUE(error.starts_with("the SMTP server does not offer STARTTLS, which the mail settings require")) << error;
    EXPECT_TRUE(sink->messages().empty());
    // The same message to the same server now goes through, which shows that the refusal above
    // came from the setting and not from the connection.
    f.ws.mail.requireTls = false;
    EXPECT_EQ(smtp.send(f.ws.mail, m), "");
    EXPECT_EQ(sink->messages().size(), 1u);
}

// The registration itself goes to the registry with its password; the screen
// shows the password masked.
TEST_F(SubmitTest, TheViewOnScreenMasksPasswordsWhileMailAndPrintCarryThem) {
    // The password is followed to three places: the mailed body and the printed lines, which must
    // carry it, and the lines meant for the screen, which must not.
    START_SINK_OR_SKIP();
    f.forms.domain.reg.DomainNameEdit = "zone.tld";
    f.forms.domain.reg.AuthScheme = "CRYPT-PW";
    f.forms.domain.reg.AuthInfoEdit = "s3cret";
    f.prompter.button(Button::Yes);
    ASSERT_TRUE(MailClick(f.ws, f.forms, RegKind::Domain, smtp));
    const std::string line = "0c. Auth Info..................: ";
    auto mails = sink->messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(std::find(mails[0].body.begin(), mails[0].body.end(), line + "s3cret"), mails[0].body.end());
    RecordingPrinter printer;
    PrintClick(f.ws, f.forms, RegKind::Domain, printer);
    EXPECT_NE(std::find(printer.printed.begin(), printer.printed.end(), line + "s3cret"), printer.printed.end());

    // The view itself keeps the real password, as printing has just shown. Masking makes a
    // separate list for display, so text shown on screen must come from this function and not from
    // Memo1.
    const auto shown = ShownTemplateView(RegKind::Domain, f.forms.domain.Memo1);
    // Masking replaces text within a line and neither adds nor drops lines, so positions in the
    // two lists agree.
    ASSERT_EQ(shown.size(), f.forms.domain.Memo1.size());
    EXPECT_NE(std::find(shown.begin(), shown.end(), line + "********"), shown.end());
    for (const auto& l : shown) EXPECT_EQ(l.find("s3cret"), std::string::npos) << l;
}

TEST(MaskedView, EachKindsAuthorizationInfoIsMasked) {
    // The mask has eight stars whatever the length, so "a" and "pw" look alike and the length is
    // not given away. The labels have different runs of dots for each kind, so a label has to
    // match its own kind's template.
    struct Case {
        RegKind kind;
        std::vector<std::string> view, shown;
    } cases[] = {
        {RegKind::Host,
         {"0b. Auth Scheme.................: CRYPT-PW", "0c. Auth Info...................: pw",
          "1b. Host Name..................: h"},
         {"0b. Auth Scheme.................: CRYPT-PW", "0c. Auth Info...................: ********",
          "1b. Host Name..................: h"}},
        // An empty value stays empty: nothing to hide.
        {RegKind::Domain, {"0c. Auth Info..................: ", "x"}, {"0c. Auth Info..................: ", "x"}},
        // Only the first line of that label is the field; the comments may
        // say anything.
        {RegKind::Domain,
         {"0c. Auth Info..................: a",
          "1.  Comments...................: ", "0c. Auth Info..................: b"},
         {"0c. Auth Info..................: ********",
          "1.  Comments...................: ", "0c. Auth Info..................: b"}},
        // The contact's authentication info is a password under CRYPT-PW ...
        {RegKind::Contact,
         {"0c. Auth Info...............: pw", "3a. Auth Scheme.............: CRYPT-PW",
          "3b. Auth Info...............: pw2"},
         {"0c. Auth Info...............: ********", "3a. Auth Scheme.............: CRYPT-PW",
          "3b. Auth Info...............: ********"}},
        // ... and a mail address under MAIL-FROM.
        {RegKind::Contact,
         {"0c. Auth Info...............: ", "3a. Auth Scheme.............: MAIL-FROM",
          "3b. Auth Info...............: jo@zone.tld"},
         {"0c. Auth Info...............: ", "3a. Auth Scheme.............: MAIL-FROM",
          "3b. Auth Info...............: jo@zone.tld"}},
    };
    // The first line of the view is printed to tell the cases apart when one fails.
    for (const Case& c : cases) EXPECT_EQ(ShownTemplateView(c.kind, c.view), c.shown) << c.view[0];
}

TEST(MailText, SubjectIsCutTo255Characters) {
    const std::string longName(300, 'n');
    EXPECT_EQ(MailSubject(RegKind::Domain, longName), std::string(255, 'n'));
    // The text after a domain name is 29 characters long, so 240 + 29 = 269 is cut to 255 and the
    // first 15 of them remain. With 300 characters the name alone fills the subject.
    EXPECT_EQ(MailSubject(RegKind::Domain, std::string(240, 'd')).size(), 255u);
    EXPECT_EQ(MailSubject(RegKind::Domain, "zone.tld"), "zone.tld Internic DOMAIN Registration");
    EXPECT_EQ(MailSubject(RegKind::Host, "HOST1"), "HOST1Internic HOST Registration");
    EXPECT_EQ(MailSubject(RegKind::Contact, "Jo"), "Jo Internic CONTACT Registration");
}

// Print works on the view as it is and does not look at the files, so what gets printed is
// whatever was last shown or edited there.
TEST_F(SubmitTest, PrintPrintsTheViewAsItStandsInTheViewsFont) {
    RecordingPrinter printer;
    // An empty domain name stops the domain's print even when the contact has one.
    f.forms.contact.reg.Contactname = "John";
    f.prompter.button(Button::OK);
    PrintClick(f.ws, f.forms, RegKind::Domain, printer);
    EXPECT_EQ(f.prompter.transcript,
              std::vector<std::string>{"ask|Information|You did not enter a domain name on the TYPE tab.|OK"});
    EXPECT_EQ(printer.dialogs, 0);

    f.prompter.transcript.clear();
    f.forms.domain.reg.DomainNameEdit = "zone.tld";
    f.forms.domain.Memo1 = {"line 1", "", "line 3"};
    PrintClick(f.ws, f.forms, RegKind::Domain, printer);
    EXPECT_EQ(printer.printed, f.forms.domain.Memo1);
    EXPECT_EQ(printer.face, "Courier New");
    EXPECT_FALSE(f.exists("domains/zone.tld.txt"));  // printing builds nothing

    // The contact has a name, so the check passes and an empty view still goes to the printer as a
    // job of its own.
    PrintClick(f.ws, f.forms, RegKind::Contact, printer);
    EXPECT_EQ(printer.face, "Courier");
    EXPECT_TRUE(printer.printed.empty());  // the contact view was never filled

    // Cancelled: nothing printed. Failed: reported.
    printer.accept = false;
    PrintClick(f.ws, f.forms, RegKind::Domain, printer);
    // Two jobs are the domain's and the contact's. The cancelled call reached the dialog but not
    // print, so it added none, and it raised no message either.
    EXPECT_EQ(printer.jobs, 2);
    printer.accept = true;
    printer.failure = "the printer is offline";
    f.prompter.button(Button::OK);
    PrintClick(f.ws, f.forms, RegKind::Domain, printer);
    // The transcript was cleared before the first successful print, so this single entry also
    // shows that successful and cancelled prints say nothing.
    EXPECT_EQ(f.prompter.transcript,
              std::vector<std::string>{"ask|Error|The registration could not be printed: the printer is offline|OK"});
}

// Seven lines at three to a page make pages of 3, 3 and 1; the last page stays short and is not
// filled up.
TEST(Printing, LinesArePagedWhereThePageIsFull) {
    std::vector<std::string> lines;
    for (int i = 0; i < 7; ++i) lines.push_back("l" + std::to_string(i));
    auto pages = PaginateLines(lines, 3);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0], (std::vector<std::string>{"l0", "l1", "l2"}));
    EXPECT_EQ(pages[2], std::vector<std::string>{"l6"});
    // A page that would hold no lines is treated as holding one, so the seven lines make seven
    // pages and paging still comes to an end.
    EXPECT_EQ(PaginateLines(lines, 0).size(), 7u);
    // No lines give no pages at all, not a single blank one.
    EXPECT_TRUE(PaginateLines({}, 10).empty());
}

}  // namespace
}  // namespace vardolin
