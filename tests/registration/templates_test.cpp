// The three registration templates: their exact text, the agreement inside
// the domain template, and the files the builders write.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "core/settings.h"
#include "registration/records.h"
#include "registration/templates.h"
#include "tests/registration/reg_support.h"

namespace vardolin {
namespace {

using testing::RegFixture;

// Splits on the CR LF pair and drops it, so "a\r\n\r\nb\r\n" gives a, an empty string and b: blank
// template lines keep their index, which the tests below rely on when they pick lines by position.
// ASSERT needs a function returning void, hence EXPECT here.
std::vector<std::string> linesOf(const std::string& text) {
    // Every line ends in CR LF, the last one included.
    EXPECT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    std::vector<std::string> out;
    size_t start = 0;
    // Each step moves start past the pair just found. In the eight-character text "a\r\n\r\nb\r\n"
    // start goes 0, 3, 5, 8 and ends equal to the size; any remainder without its own CR LF would
    // leave start short of that.
    for (size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
        out.push_back(text.substr(start, pos - start));
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    // The split looks only for the pair, so a lone LF stays inside a piece and has to be searched
    // for separately.
    for (const auto& l : out) EXPECT_EQ(l.find('\n'), std::string::npos) << "bare LF in: " << l;
    return out;
}

// A domain with every field holding its own control name (lower-cased) as value.
DomainReg namedDomain() {
    DomainReg r;
    // Walks the field table through its member pointers, so a field added to the table gets a
    // value here without a change to this helper.
    for (const auto& f : DomainFields()) {
        std::string v = f.name;
        // The unsigned char parameter matters: tolower is undefined for negative values other than
        // EOF, which a plain char can hold.
        std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        r.*f.member = v;
    }
    // Set after the loop so that these two values hold whatever the table walk stored.
    r.operation = "M";
    r.invoice = "P";
    return r;
}

// Checks the text in three slices: 4 head lines, the agreement, 75 tail lines. With the 145
// agreement lines required by the next test that makes 224 lines, the agreement at indexes 4 to
// 148 and the tail from 149.
TEST(DomainTemplate, EveryLineAroundTheAgreementInOrder) {
    DomainReg r = namedDomain();
    // A comment of several lines goes out as it is: the first line follows the label, the others
    // start at the left margin without one. That is two more lines than a one-line comment, so the
    // tail has 75 lines and not 73.
    r.PurposeEdit = "first line\r\nsecond line\r\nthird line";
    const auto lines = linesOf(DomainTemplateText(r, "1/2/25 3:04:05 PM"));
    const auto& agreement = RegistrationAgreement();
    // Must be an ASSERT: the slices below do iterator arithmetic that would run outside the vector
    // if lines were missing.
    ASSERT_EQ(lines.size(), 4 + agreement.size() + 75);

    const std::vector<std::string> head = {"Processed 1/2/25 3:04:05 PM", "", "Domain Version Number: 4.0", ""};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), head);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 4 + long(agreement.size())), agreement);

    const std::vector<std::string> tail = {
        "",
        "Authorization",
        "0a. (N)ew (M)odify (D)elete....: M",
        "0b. Auth Scheme................: authscheme",
        "0c. Auth Info..................: authinfoedit",
        "",
        "1.  Comments...................: first line",
        "second line",
        "third line",
        "",
        "2.  Complete Domain Name.......: domainnameedit",
        "",
        "Organization Using Domain Name",
        "3a. Organization Name..........: oorgnameedit",
        "3b. Street Address.............: oaddredit",
        "3c. City.......................: ocityedit",
        "3d. State......................: ostateedit",
        "3e. Postal Code................: ozipedit",
        "3f. Country Code...............: ocountryedit",
        "",
        "Administrative Contact",
        "4a. NIC Handle (if known)......: ahandleedit",
        "4b. (I)ndividual (R)ole........: aroleedit",
        "4c. Name.......................: anameedit",
        "4d. Organization Name..........: aorgedit",
        "4e. Street Address.............: aaddredit",
        "4f. City.......................: acityedit",
        "4g. State......................: astateedit",
        "4h. Postal Code................: azipedit",
        "4i. Country Code...............: acountryedit",
        "4j. Phone Number...............: aphoneedit",
        "4k. Fax Number.................: afaxedit",
        "4l. E-Mailbox..................: amailedit",
        "",
        "Technical Contact",
        "5a. NIC Handle (if known)......: thandleedit",
        "5b. (I)ndividual (R)ole........: troleedit",
        "5c. Name.......................: tnameedit",
        "5d. Organization Name..........: torgedit",
        "5e. Street Address.............: taddredit",
        "5f. City.......................: tcityedit",
        "5g. State......................: tstateedit",
        "5h. Postal Code................: tzipedit",
        "5i. Country Code...............: tcountryedit",
        "5j. Phone Number...............: tphoneedit",
        "5k. Fax Number.................: tfaxedit",
        "5l. E-Mailbox..................: tmailedit",
        "",
        "Billing Contact",
        "6a. NIC Handle (if known)......: bhandleedit",
        "6b. (I)ndividual (R)ole........: broleedit",
        "6c. Name.......................: bnameedit",
        "6d. Organization Name..........: borgedit",
        "6e. Street Address.............: baddredit",
        "6f. City.......................: bcityedit",
        "6g. State......................: bstateedit",
        "6h. Postal Code................: bzipedit",
        "6i. Country Code...............: bcountryedit",
        "6j. Phone Number...............: bphoneedit",
        "6k. Fax Number.................: bfaxedit",
        "6l. E-Mailbox..................: bmailedit",
        "",
        "Primary Name Server",
        "7a. Primary Server Hostname....: prinsedit",
        "7b. Primary Server Netaddress..: prinsipedit",
        "",
        "Secondary Name Server(s)",
        "8a. Secondary Server Hostname..: secnsedit",
        "8b. Secondary Server Netaddress: secnsipedit",
        "8a. Secondary Server Hostname..: thirdnsedit",
        "8b. Secondary Server Netaddress: thirdnsipedit",
        "8a. Secondary Server Hostname..: fourthnsedit",
        "8b. Secondary Server Netaddress: fourthnsipedit",
        "",
        "END OF AGREEMENT",
    };
    // Counted back from the end, which is the line right after the agreement once the total above
    // has matched.
    EXPECT_EQ(std::vector<std::string>(lines.end() - long(tail.size()), lines.end()), tail);
}

// Pins the shape of the agreement (line count, blank lines, widths, section letters) and a few
// lines word for word, so an accidental edit, a lost line or an editor that turns tabs into blanks
// is likely to fail here.
TEST(DomainTemplate, AgreementIsTheRegistrysVersionFourText) {
    const auto& a = RegistrationAgreement();
    // An ASSERT because the checks after it index the first lines directly and call back().
    ASSERT_EQ(a.size(), 145u);
    EXPECT_EQ(std::count(a.begin(), a.end(), std::string()), 20);
    EXPECT_EQ(a[0], "\tNETWORK SOLUTIONS, INC.");
    EXPECT_EQ(a[1], "");
    EXPECT_EQ(a[2], "\tDOMAIN NAME REGISTRATION AGREEMENT");
    EXPECT_EQ(a[3], "");
    EXPECT_EQ(a[4], "");
    EXPECT_EQ(a.back(), "agrees to be bound by A through P above.");
    for (const auto& l : a) {
        // The size counts characters, so a tab counts as one here however wide it is shown.
        EXPECT_LE(l.size(), 73u) << l;
        // The empty test comes first because back() on an empty string is undefined.
        EXPECT_TRUE(l.empty() || l.back() != ' ') << "trailing blank: " << l;
    }
    // Sections A. to Q., each after one empty line; B. with a blank, the others with a tab.
    std::string letters;
    // Starts after the five heading lines checked above, which also keeps a[i - 1] valid from the
    // first round on; a[4] is the empty line before section A.
    for (size_t i = 5; i < a.size(); ++i) {
        const std::string& l = a[i];
        // The size test guards l[2]. Requiring a dot and then a tab or blank keeps ordinary text
        // lines that merely begin with a capital letter from being taken for section headings.
        if (l.size() > 2 && l[0] >= 'A' && l[0] <= 'Q' && l[1] == '.' && (l[2] == '\t' || l[2] == ' ')) {
            EXPECT_TRUE(a[i - 1].empty()) << l;
            EXPECT_EQ(l[2], l[0] == 'B' ? ' ' : '\t') << l;
            letters += l[0];
        }
    }
    // One comparison covers missing, repeated and misplaced sections, since each of these changes
    // the collected string.
    EXPECT_EQ(letters, "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(a[5], "A.\tIntroduction. This domain name registration agreement");
    EXPECT_NE(std::find(a.begin(), a.end(), "B. Fees and Payments."), a.end());
    EXPECT_NE(std::find(a.begin(), a.end(), "Q.\tThis is Domain Name Registration Agreement Version"), a.end());
}

// Builds the template with no values, which leaves the labels standing alone and makes their width
// and number countable.
TEST(DomainTemplate, EmptyFieldsLeaveBareLabelsAndTheInvoiceNeverShows) {
    DomainReg r;
    r.operation = "";
    // A non-empty invoice is needed here: with an empty one, the searches for it at the end of the
    // test would prove nothing.
    r.invoice = "E";
    const std::string text = DomainTemplateText(r, "x");
    const auto lines = linesOf(text);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0a. (N)ew (M)odify (D)elete....: "), lines.end());
    // Every field line of the domain: a 33-character label with nothing after it.
    int fields = 0;
    for (const auto& l : lines) {
        // A field line without a value ends in the colon and blank of its label. Headings,
        // agreement text and empty lines do not, so this picks out the fields without a list of
        // their labels.
        if (l.size() >= 2 && l.compare(l.size() - 2, 2, ": ") == 0 && l.find("Version") == std::string::npos) {
            // For example "0a. (N)ew (M)odify (D)elete" has 27 characters, four dots make 31, and
            // the colon and blank make 33, so values start in the same column on each of these
            // lines.
            EXPECT_EQ(l.size(), 33u) << l;
            ++fields;
        }
    }
    // In template order: 0a to 0c, the comments, the domain name, 3a to 3f, three contacts of 12
    // lines each, 7a and 7b, and three secondary servers of 2 lines each, 55 in all. A new field
    // line in the template needs a change here.
    EXPECT_EQ(fields, 3 + 1 + 1 + 6 + 36 + 2 + 6);
    // The three secondary servers repeat the same 8a and 8b labels instead of being numbered on,
    // so only their order tells them apart.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "8a. Secondary Server Hostname..: "), 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "8b. Secondary Server Netaddress: "), 3);
    EXPECT_EQ(text.find("Invoice"), std::string::npos);
    EXPECT_EQ(text.find("Via "), std::string::npos);
    // Looks for the invoice code as a line of its own, which the two searches for words above
    // would miss.
    EXPECT_EQ(DomainTemplateText(r, "x").find("\r\nE\r\n"), std::string::npos);
}

// Compares the complete text, so the empty line before the date counts too: this template starts
// with one, while the domain template starts with the date itself.
TEST(HostTemplate, WholeTextAndTheWiderAuthorizationColumn) {
    HostReg r;
    r.operation = "N";
    r.HostAuthScheme = "CRYPT-PW";
    r.HostAuthInfo = "secret";
    r.HostNicHandle = "HN1";
    r.HostName = "ns1.zone.tld";
    r.HostIPAddress = "10.0.0.1";
    r.HCNicHandle = "h";
    r.HCRole = "I";
    r.HCName = "n";
    r.HCOrg = "o";
    r.HCAddr = "a";
    r.HCCity = "c";
    r.HCState = "s";
    r.HCZip = "z";
    r.HCCountry = "US";
    r.HCPhone = "p";
    r.HCFax = "f";
    r.HCMail = "m@zone.tld";
    const std::vector<std::string> expected = {
        "",
        "Processed 1/2/25 3:04:05 PM",
        "",
        "Host Version Number: 1.0",
        "",
        "Authorization",
        "0a. (N)ew (M)odify (D)elete.....: N",
        "0b. Auth Scheme.................: CRYPT-PW",
        "0c. Auth Info...................: secret",
        "",
        "Host",
        "1a. NIC Handle (if known)......: HN1",
        "1b. Host Name..................: ns1.zone.tld",
        "1c. IP Address.................: 10.0.0.1",
        "",
        "Contact",
        "2a. NIC Handle (if known)......: h",
        "2b. (I)ndividual (R)ole........: I",
        "2c. Name.......................: n",
        "2d. Organization Name..........: o",
        "2e. Street Address.............: a",
        "2f. City.......................: c",
        "2g. State......................: s",
        "2h. Postal Code................: z",
        "2i. Country Code...............: US",
        "2j. Phone Number...............: p",
        "2k. Fax Number.................: f",
        "2l. E-Mailbox..................: m@zone.tld",
    };
    const auto lines = linesOf(HostTemplateText(r, "1/2/25 3:04:05 PM"));
    EXPECT_EQ(lines, expected);
    // The value column of 0a-0c is one further right than that of the others.
    EXPECT_EQ(lines[6].find(": ") + 2, 34u);
    // Index 11 is the 1a line. Its label fills 33 characters, whereas the 0a label at index 6 has
    // five dots after its 27 characters and fills 34.
    EXPECT_EQ(lines[11].find(": ") + 2, 33u);
}

// The builder function takes no time argument, so equal fields give equal text whenever it is
// called. The test at the end of this group depends on that.
TEST(ContactTemplate, WholeTextWithoutDateOrClosingLine) {
    ContactReg r;
    r.operation = "D";
    r.ContactAuthorizationType = "MAIL-FROM";
    r.ContactAuthorizationInfo = "ai";
    r.ContactNicHandle = "JD1";
    r.ContactRole = "R";
    r.Contactname = "John Doe";
    r.ContactOrgName = "Org";
    r.ContactAddr = "1 Road";
    r.ContactCity = "Town";
    r.ContactState = "ST";
    r.ContactZip = "12345";
    r.ContactCountry = "US";
    r.ContactPhone = "555";
    r.ContactFax = "556";
    r.ContactMail = "jd@zone.tld";
    r.ContactNotifyUpdates = "AFTER-UPDATE";
    r.ContactNotifyUse = "NOT-CARE";
    r.ContactAuthenticationType = "PGP";
    r.ContactAuthenticationInfo = "jd@zone.tld";
    r.publicFlag = "Y";
    const std::vector<std::string> expected = {
        "Contact Version Number: 1.0",
        "",
        "Authorization",
        "0a. (N)ew (M)odify (D)elete.: D",
        "0b. Auth Scheme.............: MAIL-FROM",
        "0c. Auth Info...............: ai",
        "",
        "Contact Information",
        "1a. NIC Handle..............: JD1",
        "1b. (I)ndividual (R)ole.....: R",
        "1c. Name....................: John Doe",
        "1d. Organization Name.......: Org",
        "1e. Street Address..........: 1 Road",
        "1f. City....................: Town",
        "1g. State...................: ST",
        "1h. Postal Code.............: 12345",
        "1i. Country Code............: US",
        "1j. Phone Number............: 555",
        "1k. Fax Number..............: 556",
        "1l. E-Mailbox...............: jd@zone.tld",
        "",
        "Notify Information",
        "2a. Notify Updates..........: AFTER-UPDATE",
        "2b. Notify Use..............: NOT-CARE",
        "",
        "Authentication",
        "3a. Auth Scheme.............: PGP",
        "3b. Auth Info...............: jd@zone.tld",
        "3c. Public (Y/N)............: Y",
    };
    EXPECT_EQ(linesOf(ContactTemplateText(r)), expected);
    // Repeats the column check on a default-constructed record, so the column cannot depend on the
    // values filled in above.
    for (const auto& l : linesOf(ContactTemplateText(ContactReg{}))) {
        // Two dots before the colon mark a field line and leave out the version line. The 0a label
        // has just one dot and is passed over here; the full comparison above covers it.
        if (l.find("..: ") != std::string::npos) {
            EXPECT_EQ(l.find(": ") + 2, 30u) << l;
        }
    }
}

// --- the builders and their files ---

TEST(TemplateBuild, DomainFileAndRecordUnderTheCurrentDirectory) {
    // Follows one build from form to disk: the builder writes the template and the record, named
    // after the domain, and puts both paths back into the form.
    RegFixture f;
    f.forms.domain.reg.DomainNameEdit = "zone.tld";
    f.forms.domain.reg.ANameEdit = "Admin Person";
    ASSERT_TRUE(domainreg(f.ws, f.forms));
    // An empty transcript means that a successful build puts no question or message to the user.
    EXPECT_TRUE(f.prompter.transcript.empty());
    const std::string text = f.file("domains/zone.tld.txt");
    // Comparing with the text function keeps the layout out of this test; only the choice of file,
    // fields and time stamp is checked here.
    EXPECT_EQ(text, DomainTemplateText(f.forms.domain.reg, f.stamp));
    EXPECT_TRUE(f.exists("domains/zone.tld.ini"));
    EXPECT_EQ(f.forms.domain.templateFile, f.ws.cwd + "/domains/zone.tld.txt");
    EXPECT_EQ(f.forms.domain.recordFile, f.ws.cwd + "/domains/zone.tld.ini");

    // Built again later: overwritten, stamped with the later time.
    f.stamp = "3/4/25 2:06:00 PM";
    f.forms.domain.reg.ANameEdit = "Other";
    ASSERT_TRUE(domainreg(f.ws, f.forms));
    const auto lines = f.lines("domains/zone.tld.txt");
    EXPECT_EQ(lines.front(), "Processed 3/4/25 2:06:00 PM");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "4c. Name.......................: Other"), lines.end());
    // The old name must be gone as well, which shows that the file was replaced and not appended
    // to.
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "4c. Name.......................: Admin Person"), lines.end());
}

// The file names come from HostName and Contactname; a blank inside a name is kept, as in "John
// Doe.txt".
TEST(TemplateBuild, HostAndContactGoToTheirOwnFolders) {
    RegFixture f;
    f.forms.host.reg.HostName = "ns1.zone.tld";
    f.forms.contact.reg.Contactname = "John Doe";
    ASSERT_TRUE(hostreg(f.ws, f.forms));
    ASSERT_TRUE(contactreg(f.ws, f.forms));
    EXPECT_EQ(f.file("hosts/ns1.zone.tld.txt"), HostTemplateText(f.forms.host.reg, f.stamp));
    EXPECT_EQ(f.file("contacts/John Doe.txt"), ContactTemplateText(f.forms.contact.reg));
    EXPECT_TRUE(f.exists("hosts/ns1.zone.tld.ini"));
    EXPECT_TRUE(f.exists("contacts/John Doe.ini"));
}

TEST(TemplateBuild, FilesGoToTheDataFolderWhateverTheCurrentDirectoryAndUseAFolderInAnotherCase) {
    RegFixture f;
    f.ws.datafolder = f.dir / "data";
    // The folder exists beforehand with a capital D, while the builder asks for "domains". The
    // existing folder has to be used, because on a case-sensitive file system a second one would
    // split the records between the two.
    std::filesystem::create_directories(f.dir / "data" / "Domains");
    std::filesystem::create_directories(f.dir / "c" / "DNS");
    // Maps drive C to a folder of the fixture, so the current directory below is a valid DOS path
    // and its folder can be checked for stray files.
    f.ws.drives.set('C', (f.dir / "c").string());
    f.ws.cwd = "C:\\DNS";
    f.forms.domain.reg.DomainNameEdit = "zone.tld";
    ASSERT_TRUE(domainreg(f.ws, f.forms));
    EXPECT_TRUE(f.exists("data/Domains/zone.tld.txt"));
    EXPECT_FALSE(f.exists("data/domains"));
    // The form keeps the path as it was asked for, in lower case, although the file lies in
    // "Domains". Code that opens this path directly would miss the file on a case-sensitive
    // system; the lookup has to ignore case.
    EXPECT_EQ(f.forms.domain.templateFile, (f.dir / "data" / "domains" / "zone.tld.txt").string());
    EXPECT_TRUE(std::filesystem::is_empty(f.dir / "c" / "DNS"));
}

// The template and the record carry the registration password: both are
// files of the user alone, in folders of the user alone, whatever the umask
// and whatever mode a file left by an earlier version had.
TEST(TemplateBuild, TemplatesRecordsAndNameListsArePrivateEvenUnderAnOpenUmask) {
    // With a mask of 0 nothing is taken off the modes passed at creation, so the private modes
    // checked below must come from the code itself. The mask can only be read by setting it, hence
    // the value kept here.
    const mode_t old = ::umask(0);
    // The mask belongs to the whole process and would leak into later tests. A destructor puts it
    // back even when an ASSERT returns early.
    struct Restore {
        mode_t m;
        ~Restore() { ::umask(m); }
    } restore{old};
    auto mode = [](const std::filesystem::path& p) {
        // Zeroed so that a failed stat gives mode 0, which matches none of the expected modes,
        // instead of leftover memory.
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        // Drops the file type bits and keeps the permissions with the setuid, setgid and sticky
        // bits: 0100600 becomes 0600.
        return st.st_mode & 07777;
    };
    RegFixture f;
    f.ws.datafolder = f.dir / "data";
    // Leaves an older record in place, with the file and its folders then opened up. Passing a
    // strict mode at creation does nothing for what already exists, so this covers the tightening
    // of old files and folders.
    f.dir.write("data/hosts/ns1.zone.tld.ini", "[HostReg]\r\nHostAuthInfo=old\r\n");
    ::chmod((f.dir / "data").c_str(), 0755);
    ::chmod((f.dir / "data/hosts").c_str(), 0777);
    ::chmod((f.dir / "data/hosts/ns1.zone.tld.ini").c_str(), 0644);

    f.forms.domain.reg.DomainNameEdit = "zone.tld";
    f.forms.domain.reg.AuthScheme = "CRYPT-PW";
    f.forms.domain.reg.AuthInfoEdit = "s3cret";
    f.forms.host.reg.HostName = "ns1.zone.tld";
    f.forms.host.reg.HostAuthInfo = "new";
    f.forms.contact.reg.Contactname = "Jo";
    ASSERT_TRUE(domainreg(f.ws, f.forms));
    ASSERT_TRUE(hostreg(f.ws, f.forms));
    ASSERT_TRUE(contactreg(f.ws, f.forms));
    // Adds the seventh file of the check below: the name list lies directly in the data folder,
    // outside the three record folders.
    ASSERT_TRUE(AddToNameList(f.ws, RegKind::Domain, "zone.tld"));

    EXPECT_EQ(mode(f.dir / "data"), 0700u);
    for (const char* folder : {"data/domains", "data/hosts", "data/contacts"})
        EXPECT_EQ(mode(f.dir / folder), 0700u) << folder;
    for (const char* file :
         {"data/domains/zone.tld.txt", "data/domains/zone.tld.ini", "data/hosts/ns1.zone.tld.txt",
          "data/hosts/ns1.zone.tld.ini", "data/contacts/Jo.txt", "data/contacts/Jo.ini", "data/domains.cbx"})
        EXPECT_EQ(mode(f.dir / file), 0600u) << file;
    // The files still say what the registry needs.
    EXPECT_NE(f.file("data/domains/zone.tld.txt").find("0c. Auth Info..................: s3cret\r\n"),
              std::string::npos);
    // The record held "old" before the build, so this also shows that its content was replaced
    // along with its mode.
    EXPECT_NE(f.file("data/hosts/ns1.zone.tld.ini").find("HostAuthInfo=new\r\n"), std::string::npos);
}

// Servers change the current directory (to the boot file's folder, to the
// data directory); the records stay in the data folder, so each is found
// again by its name whichever server was active when it was saved.
TEST(TemplateBuild, ARecordSavedUnderOneServerIsFoundByNameUnderAnother) {
    // Saves a record from one current directory, adds its name to the list from another, then
    // reads both back from three more settings of the current directory.
    RegFixture f;
    f.ws.datafolder = f.dir / "data";
    for (const char* d : {"prog", "alpha/zones", "beta"}) std::filesystem::create_directories(f.dir / d);
    f.ws.main.exepath = (f.dir / "prog").string();

    f.ws.cwd = (f.dir / "alpha").string();  // the server's boot file folder
    f.forms.domain.reg.DomainNameEdit = "zone.tld";
    f.forms.domain.reg.OCityEdit = "Springfield";
    ASSERT_TRUE(domainreg(f.ws, f.forms));
    f.ws.cwd = (f.dir / "alpha/zones").string();  // its data directory
    ASSERT_TRUE(AddToNameList(f.ws, RegKind::Domain, "zone.tld"));

    for (const std::string& cwd : {(f.dir / "beta").string(), f.ws.main.exepath, (f.dir / "alpha/zones").string()}) {
        SCOPED_TRACE(cwd);
        // A new fixture stands for a new session: it shares only the data folder and the settings
        // file with the first, so whatever it finds must have come from disk.
        RegFixture g;
        g.ws.datafolder = f.ws.datafolder;
        g.ws.settingsFile = f.ws.settingsFile;
        g.ws.cwd = cwd;
        LoadSettings(g.ws);
        // Comparing the whole vector also rules out a duplicate entry.
        EXPECT_EQ(g.ws.registration.DomainNameEdit, std::vector<std::string>{"zone.tld"});
        // Only the name is filled in before loading; the city checked below can therefore come
        // only from the stored record.
        g.forms.domain.reg.DomainNameEdit = "zone.tld";
        ASSERT_TRUE(LoadDomainRecord(g.ws, g.forms.domain));
        EXPECT_EQ(g.forms.domain.reg.OCityEdit, "Springfield");
        EXPECT_EQ(g.forms.domain.recordFile, (f.dir / "data/domains/zone.tld.ini").string());
    }
    EXPECT_TRUE(f.exists("data/domains/zone.tld.ini"));
    EXPECT_TRUE(f.exists("data/domains.cbx"));
    // Nothing of it in the program's folder or a server's folders.
    for (const char* d : {"prog", "alpha/zones", "beta"}) EXPECT_TRUE(std::filesystem::is_empty(f.dir / d)) << d;
    // This folder holds "zones" from the setup, so it cannot be tested for emptiness; one entry
    // means that nothing was added beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.dir / "alpha"), {}), 1);
}

TEST(TemplateBuild, NamesThatCannotBeFileNamesStopWithAnErrorAndWriteNothing) {
    // Covers path separators of both kinds, the parent folder, characters DOS does not allow in
    // names, and a line break. Several of these are legal file names on Unix and must still be
    // refused.
    for (const std::string& name : std::vector<std::string>{"../escape", "a/b", "a\\b", "..", "x:y", "what?", "a\nb"}) {
        SCOPED_TRACE(name);
        // A fresh fixture for each name, so that the transcript and the folder listing belong to
        // that name alone.
        RegFixture f;
        // Queues the answer to the one error box expected; the build has to return false after it.
        f.prompter.button(Button::OK);
        f.forms.domain.reg.DomainNameEdit = name;
        EXPECT_FALSE(domainreg(f.ws, f.forms));
        ASSERT_EQ(f.prompter.transcript.size(), 1u);
        // rfind with position 0 can match only at the start, so this is a prefix test; the wording
        // after the prefix is left open.
        EXPECT_EQ(f.prompter.transcript[0].rfind("ask|Error|The file ", 0), 0u) << f.prompter.transcript[0];
        EXPECT_TRUE(f.forms.domain.templateFile.empty());
        // Only the (empty) folder exists; nothing escaped it.
        std::vector<std::string> entries;
        // Recursive, so a file written into the new folder would show up as a second entry.
        for (const auto& e : std::filesystem::recursive_directory_iterator(f.dir.path()))
            entries.push_back(std::filesystem::relative(e.path(), f.dir.path()).string());
        EXPECT_EQ(entries, std::vector<std::string>{"domains"});
    }
}

TEST(TemplateBuild, AFolderThatCannotBeWrittenIsReportedAndTheOldFileStays) {
    // Root is not held back by permission bits, so the read-only folder used further down would
    // not make the build fail for it.
    if (::geteuid() == 0) {
        // Root writes into read-only folders; a file in the folder's place stands in.
        RegFixture f;
        // A plain file with the name of the folder makes it impossible to create or enter the
        // folder, for root as well.
        f.dir.write("contacts", "not a folder");
        f.prompter.button(Button::OK);
        f.forms.contact.reg.Contactname = "John";
        EXPECT_FALSE(contactreg(f.ws, f.forms));
        ASSERT_EQ(f.prompter.transcript.size(), 1u);
        EXPECT_EQ(f.prompter.transcript[0].rfind("ask|Error|The file " + f.ws.cwd + "/contacts/John.txt", 0), 0u)
            << f.prompter.transcript[0];
        // The obstacle must survive: the build may not remove or overwrite it to make room.
        EXPECT_EQ(f.file("contacts"), "not a folder");
        return;
    }
    RegFixture f;
    f.forms.contact.reg.Contactname = "John";
    ASSERT_TRUE(contactreg(f.ws, f.forms));
    const std::string before = f.file("contacts/John.txt");
    ::chmod((f.dir / "contacts").c_str(), 0555);
    f.prompter.button(Button::OK);
    // This change is what makes the later comparison meaningful. The contact template has no date,
    // so building it twice with the same fields would give the same text even if the file had been
    // overwritten.
    f.forms.contact.reg.ContactCity = "Elsewhere";
    // An EXPECT, so that an unexpected success still goes on to the line that restores the
    // folder's mode.
    EXPECT_FALSE(contactreg(f.ws, f.forms));
    ::chmod((f.dir / "contacts").c_str(), 0755);
    EXPECT_EQ(f.file("contacts/John.txt"), before);
    ASSERT_EQ(f.prompter.transcript.size(), 1u);
}

}  // namespace
}  // namespace vardolin
