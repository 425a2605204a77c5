// Registration records, name lists, defaults and the rules of the forms.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/settings.h"
#include "core/settings_store.h"
#include "registration/inifile.h"
#include "registration/records.h"
#include "registration/templates.h"
#include "tests/registration/reg_support.h"

namespace vardolin {
namespace {

using testing::RegFixture;

// Fills form structures, calls the save, load, click or copy function under test, and compares the
// resulting file lines, settings store or form fields with exact expectations. The field tables
// pair a name with a member pointer, so whole records can be filled and compared in one loop.
// filledDomain gives each listed field "v-" plus its own name, so a value that lands in the wrong
// field shows up in the comparison. Where a test needs a later session, it makes a second
// RegFixture with fresh forms and points it at the first one's folders or settings file.
DomainReg filledDomain() {
    DomainReg r;
    for (const auto& f : DomainFields()) r.*f.member = std::string("v-") + f.name;
    return r;
}

// --- the initialisation file ---

TEST(IniFile, SettingReplacesItsLineAndLeavesEveryOtherLineInPlace) {
    // DomainReg sits between two other sections and is followed by a blank line, so the result
    // shows exactly where a new key goes.
    IniFile ini = IniFile::parse(
        "; kept "
        "comment\r\n[Other]\r\nA=1\r\n\r\n[DomainReg]\r\nCustom=keep\r\nAuthScheme=old\r\n\r\n[Tail]\r\nZ=9\r\n");
    ini.set("DomainReg", "authscheme", "new");  // names without regard to case
    ini.set("DomainReg", "Added", "x");
    ini.set("Fresh", "K", "v");
    // The replaced line keeps the spelling it had in the file, AuthScheme, although it was set as
    // "authscheme". "Added" goes after the section's last value but ahead of the blank line, so
    // the gap before [Tail] stays. The unknown section "Fresh" is appended at the end with no
    // blank line of its own.
    EXPECT_EQ(ini.serialize(),
              "; kept comment\r\n[Other]\r\nA=1\r\n\r\n[DomainReg]\r\nCustom=keep\r\nAuthScheme=new\r\nAdded=x\r\n"
              "\r\n[Tail]\r\nZ=9\r\n[Fresh]\r\nK=v\r\n");
    // Lookup ignores the case of both the section and the key, and blanks around the key are
    // trimmed.
    EXPECT_EQ(ini.value("domainreg", " AUTHSCHEME "), "new");
    EXPECT_EQ(ini.value("Other", "A"), "1");
    // The key A exists, but in [Other]. A lookup stays within its section, and a missing key gives
    // nullopt, which differs from a key stored with an empty value.
    EXPECT_EQ(ini.value("Tail", "A"), std::nullopt);
    // A value is everything after the first "=", blanks included.
    ini.set("Other", "Eq", " a=b ");
    EXPECT_EQ(ini.value("Other", "Eq"), " a=b ");
}

TEST(IniFile, AValueOfSeveralLinesReadsBackItsFirstLineAndIsReplacedWhole) {
    IniFile ini;
    // The line breaks are written as they are, so "line two" and "line four" become lines without
    // a key of their own. That is why reading the value gives only "line one".
    ini.set("DomainReg", "PurposeEdit", "line one\r\nline two\r\n\r\nline four");
    // Added after the long value, to show that a new key lands behind "line four" and not between
    // the continuation lines. It also marks where the value ends when it is replaced later.
    ini.set("DomainReg", "Next", "n");
    EXPECT_EQ(ini.lines(),
              (std::vector<std::string>{"[DomainReg]", "PurposeEdit=line one", "line two", "", "line four", "Next=n"}));
    EXPECT_EQ(ini.value("DomainReg", "PurposeEdit"), "line one");
    // Rewritten: the lines it ran on over go with it; they do not pile up.
    ini.set("DomainReg", "PurposeEdit", "short\r\nsecond");
    ini.set("DomainReg", "PurposeEdit", "only");
    // The first rewrite takes out "line two", the blank line and "line four" together, and the
    // second takes out "second". Removal stops at the next line that has a key, so Next=n survives
    // both.
    EXPECT_EQ(ini.lines(), (std::vector<std::string>{"[DomainReg]", "PurposeEdit=only", "Next=n"}));
}

// --- record files ---

TEST(Records, DomainRecordValuesInTheirOrder) {
    RegFixture f;
    DomainForm& d = f.forms.domain;
    d.reg = filledDomain();
    d.reg.DomainNameEdit = "zone.tld";
    // The invoice choice is not part of DomainFields(), so filledDomain() does not set it and it
    // has to be given here.
    d.reg.invoice = "P";
    ASSERT_TRUE(domainreg(f.ws, f.forms));
    // DomainNameEdit is absent because the name is carried by the file name alone. The order
    // matters, since the comparison below is line by line, with Invoice last.
    const std::vector<std::string> names = {
        "AuthScheme",  "AuthInfoEdit",  "PurposeEdit",  "OOrgNameEdit",  "OAddrEdit",   "OCityEdit",   "OStateEdit",
        "OZipEdit",    "OCountryEdit",  "AHandleEdit",  "ARoleEdit",     "ANameEdit",   "AOrgEdit",    "AAddrEdit",
        "ACityEdit",   "AStateEdit",    "AZipEdit",     "ACountryEdit",  "APhoneEdit",  "AFaxEdit",    "AMailEdit",
        "THandleEdit", "TRoleEdit",     "TNameEdit",    "TOrgEdit",      "TAddrEdit",   "TCityEdit",   "TStateEdit",
        "TZipEdit",    "TCountryEdit",  "TPhoneEdit",   "TFaxEdit",      "TMailEdit",   "BHandleEdit", "BRoleEdit",
        "BNameEdit",   "BOrgEdit",      "BAddrEdit",    "BCityEdit",     "BStateEdit",  "BZipEdit",    "BCountryEdit",
        "BPhoneEdit",  "BFaxEdit",      "BMailEdit",    "PriNSEdit",     "PriNSIPEdit", "SecNSEdit",   "SecNSIPEdit",
        "ThirdNSEdit", "ThirdNSIPEdit", "fourthnsedit", "fourthnsipedit"};
    std::vector<std::string> expected = {"[DomainReg]"};
    for (const auto& n : names) expected.push_back(n + "=v-" + n);
    expected.push_back("Invoice=P");
    EXPECT_EQ(f.lines("domains/zone.tld.ini"), expected);
    // The comparison by lines does not show how they end, so the raw file is searched for the line
    // ending.
    EXPECT_NE(f.file("domains/zone.tld.ini").find("\r\n"), std::string::npos);
}

TEST(Records, DomainRecordReadBackFillsEveryFieldAndTheInvoice) {
    RegFixture f;
    f.forms.domain.reg = filledDomain();
    f.forms.domain.reg.DomainNameEdit = "zone.tld";
    // A real scheme replaces the "v-" filler because loading applies the scheme rule: CRYPT-PW is
    // what enables the info field and gives it the "Password" caption checked at the end.
    f.forms.domain.reg.AuthScheme = "CRYPT-PW";
    f.forms.domain.reg.PurposeEdit = "first\r\nsecond\r\nthird";
    f.forms.domain.reg.invoice = "P";
    ASSERT_TRUE(domainreg(f.ws, f.forms));
    const std::string file = f.file("domains/zone.tld.ini");
    EXPECT_NE(file.find("PurposeEdit=first\r\nsecond\r\nthird\r\n"), std::string::npos);

    RegFixture g;
    // The second fixture shares the folders of the first, so it finds the saved record while its
    // own forms start fresh. Anything that matches afterwards must have come from the file.
    g.ws.cwd = f.ws.cwd;
    g.ws.datafolder = f.ws.datafolder;
    DomainForm& d = g.forms.domain;
    // Filled in beforehand to show that a load replaces what was typed and does not just fill the
    // empty fields.
    d.reg.AHandleEdit = "typed before";
    d.reg.DomainNameEdit = "zone.tld";
    ASSERT_TRUE(LoadDomainRecord(g.ws, d));
    DomainReg want = f.forms.domain.reg;
    want.PurposeEdit = "first";  // only the first line returns
    // The loop also covers DomainNameEdit, which is not in the file: it must still hold the name
    // that the record was looked up by.
    for (const auto& fld : DomainFields()) EXPECT_EQ(d.reg.*fld.member, want.*fld.member) << fld.name;
    EXPECT_EQ(d.reg.invoice, "P");
    EXPECT_EQ(d.recordFile, g.ws.cwd + "/domains/zone.tld.ini");
    // The loaded scheme sets the info field as choosing it would.
    EXPECT_TRUE(d.AuthInfoEditEnabled);
    EXPECT_EQ(d.AuthInfoLabel, "Password");
    EXPECT_TRUE(g.prompter.transcript.empty());
}

TEST(Records, InvoiceReadBackOnlyForEAndP) {
    // Stored E and P start from the other choice, so a change can only come from the file. The
    // remaining rows must leave the choice alone: a stored X over P stays P, and an empty stored
    // value over E stays E.
    struct Case {
        const char* stored;  // nullptr: no Invoice line
        const char* before;
        const char* after;
    } cases[] = {{"E", "P", "E"}, {"P", "E", "P"}, {nullptr, "P", "P"}, {"X", "P", "P"}, {"", "E", "E"}};
    for (const Case& c : cases) {
        RegFixture f;
        std::string ini = "[DomainReg]\r\nAuthScheme=MAIL-FROM\r\n";
        if (c.stored) ini += std::string("Invoice=") + c.stored + "\r\n";
        f.dir.write("domains/zone.tld.ini", ini);
        f.forms.domain.reg.invoice = c.before;
        f.forms.domain.reg.DomainNameEdit = "zone.tld";
        ASSERT_TRUE(LoadDomainRecord(f.ws, f.forms.domain));
        EXPECT_EQ(f.forms.domain.reg.invoice, c.after) << (c.stored ? c.stored : "(none)");
    }
}

TEST(Records, TypingTheNameLetterByLetterLoadsTheRecordOnceItMatches) {
    RegFixture f;
    f.dir.write("domains/zone.tld.ini", "[DomainReg]\r\nANameEdit=Stored Admin\r\nOCityEdit=Stored City\r\n");
    DomainForm& d = f.forms.domain;
    d.reg.OCityEdit = "typed";
    const std::string name = "zone.tld.more";
    // "zone.tld" has 8 letters, so of the 13 prefixes only the one at n == 8 names an existing
    // record. This imitates a load attempt after each keystroke.
    for (size_t n = 1; n <= name.size(); ++n) {
        d.reg.DomainNameEdit = name.substr(0, n);
        bool loaded = LoadDomainRecord(f.ws, d);
        EXPECT_EQ(loaded, n == 8) << d.reg.DomainNameEdit;
        // A failed lookup changes no field. "typed" survives the first seven attempts, and the
        // values loaded at n == 8 stay in the form while the name grows past the match.
        EXPECT_EQ(d.reg.OCityEdit, n < 8 ? "typed" : "Stored City") << d.reg.DomainNameEdit;
    }
    EXPECT_EQ(d.reg.ANameEdit, "Stored Admin");
    // The record path follows the name last tried, even though no such file was found.
    EXPECT_EQ(d.recordFile, f.ws.cwd + "/domains/zone.tld.more.ini");
    // Looked for in a kind's folder that the load made.
    EXPECT_TRUE(std::filesystem::is_directory(f.dir / "domains"));
}

TEST(Records, HostRecordKeepsItsTypeButNeverReadsItBack) {
    RegFixture f;
    f.forms.host.reg.HostName = "ns1.zone.tld";
    // Differs from the "N" a new form starts with, so the load further down can tell a type that
    // was read back from one left at its start value.
    f.forms.host.reg.operation = "M";
    f.forms.host.reg.HostNicHandle = "HN1";
    f.forms.host.reg.HostAuthScheme = "CRYPT-PW";
    f.forms.host.reg.HostIPAddress = "10.0.0.1";
    f.forms.host.reg.HCMail = "hc@zone.tld";
    ASSERT_TRUE(hostreg(f.ws, f.forms));
    const auto lines = f.lines("hosts/ns1.zone.tld.ini");
    ASSERT_GE(lines.size(), 6u);
    // The first six lines fix the order of the keys. HostAuthInfo was left empty and still gets
    // its line, so an empty field is written out and not skipped.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{"[HostReg]", "HostType=M", "HostNicHandle=HN1", "HostAuthScheme=CRYPT-PW",
                                        "HostAuthInfo=", "HostIPAddress=10.0.0.1"}));
    EXPECT_EQ(lines.back(), "HCMail=hc@zone.tld");
    // The section line plus 17 values.
    EXPECT_EQ(lines.size(), 18u);
    // The host name is used for the file name only and does not appear inside the record.
    EXPECT_EQ(f.file("hosts/ns1.zone.tld.ini").find("ns1.zone.tld"), std::string::npos);

    HostForm h;
    h.reg.HostName = "NS1.ZONE.TLD";  // found without regard to case
    ASSERT_TRUE(LoadHostRecord(f.ws, h));
    EXPECT_EQ(h.reg.operation, "N");
    EXPECT_EQ(h.reg.HostNicHandle, "HN1");
    EXPECT_EQ(h.reg.HCMail, "hc@zone.tld");
    EXPECT_EQ(h.reg.HostName, "NS1.ZONE.TLD");
    // The field is enabled because the loaded scheme is CRYPT-PW; loading applies the same rule as
    // choosing the scheme by hand.
    EXPECT_TRUE(h.HostAuthInfoEnabled);
}

TEST(Records, ContactRecordAndItsPublicChoice) {
    RegFixture f;
    ContactReg& c = f.forms.contact.reg;
    c.Contactname = "John Doe";
    c.operation = "M";
    c.ContactNotifyUpdates = "BEFORE-UPDATE";
    c.ContactNotifyUse = "free text";
    c.ContactAuthenticationType = "PGP";
    c.publicFlag = "N";
    c.ContactMail = "jd@zone.tld";
    ASSERT_TRUE(contactreg(f.ws, f.forms));
    // The contact's name becomes the file name as it stands, blank included.
    const auto lines = f.lines("contacts/John Doe.ini");
    const std::vector<std::string> head = {"[ContactReg]",
                                           "ContactType=M",
                                           "NotifyUp=BEFORE-UPDATE",
                                           "NotifyUse=free text",
                                           "ContactAuthenticationType=PGP",
                                           "Public=N"};
    ASSERT_GE(lines.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + long(head.size())), head);
    // Unlike a host record, a contact record also holds the name inside the file.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Contactname=John Doe"), lines.end());
    EXPECT_EQ(lines.back(), "ContactMail=jd@zone.tld");

    ContactForm other;
    // Set to the opposite of the stored choice, so the "N" checked below can only come from the
    // file.
    other.reg.publicFlag = "Y";
    other.reg.Contactname = "John Doe";
    ASSERT_TRUE(LoadContactRecord(f.ws, other));
    EXPECT_EQ(other.reg.publicFlag, "N");  // "Confidential" even though "Public" was checked
    EXPECT_EQ(other.reg.operation, "N");   // ContactType is not read back
    EXPECT_EQ(other.reg.ContactNotifyUpdates, "BEFORE-UPDATE");
    EXPECT_EQ(other.reg.ContactNotifyUse, "free text");
    EXPECT_EQ(other.reg.ContactMail, "jd@zone.tld");

    // A record whose Public is neither Y nor N leaves the choice as it was.
    f.dir.write("contacts/Jane.ini", "[ContactReg]\r\nPublic=maybe\r\nContactname=Jane\r\n");
    ContactForm jane;
    jane.reg.publicFlag = "Y";
    jane.reg.Contactname = "Jane";
    ASSERT_TRUE(LoadContactRecord(f.ws, jane));
    EXPECT_EQ(jane.reg.publicFlag, "Y");
}

TEST(Records, RewritingARecordKeepsForeignLinesAndDropsOldCommentLines) {
    RegFixture f;
    // The old record has a key the form does not know, a value running over two lines and a
    // foreign section. Each of them must be treated differently by the rewrite.
    f.dir.write("domains/zone.tld.ini",
                "[DomainReg]\r\nNote=by hand\r\nPurposeEdit=old one\r\nold two\r\nANameEdit=x\r\n[Extra]\r\nK=V\r\n");
    DomainForm& d = f.forms.domain;
    d.reg.DomainNameEdit = "zone.tld";
    d.reg.PurposeEdit = "new";
    d.reg.invoice = "";  // neither invoice button: Invoice is not written
    ASSERT_TRUE(domainreg(f.ws, f.forms));
    const auto lines = f.lines("domains/zone.tld.ini");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Note=by hand"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "PurposeEdit=new"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "old two"), lines.end());
    // The form's ANameEdit is empty here, and an empty field still overwrites the stored value.
    // Saving takes the form as the whole truth for the keys it knows.
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "ANameEdit=x"), lines.end());
    // Compares the start of each line, so an Invoice line with any value, even an empty one, would
    // be counted.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("Invoice", 0) == 0; }), 0);
    // The foreign section is still last: keys missing from the old record were added inside
    // [DomainReg] and not at the end of the file.
    EXPECT_EQ(lines[lines.size() - 2], "[Extra]");
    EXPECT_EQ(lines.back(), "K=V");
}

TEST(Records, NamesThatCannotBeFileNamesFindNoRecordSilently) {
    RegFixture f;
    f.dir.write("domains/x.ini", "[DomainReg]\r\nANameEdit=found\r\n");
    // Lies one level above the domains folder, exactly where "../escape" would lead if the name
    // were simply joined to the path. Without this file the lookup would fail for want of a file
    // and prove nothing about the name.
    f.dir.write("escape.ini", "[DomainReg]\r\nANameEdit=found\r\n");
    for (const char* name : {"", "../escape", "sub/x", "x?"}) {
        f.forms.domain.reg.DomainNameEdit = name;
        EXPECT_FALSE(LoadDomainRecord(f.ws, f.forms.domain)) << name;
        EXPECT_TRUE(f.forms.domain.reg.ANameEdit.empty()) << name;
    }
    // The load is tried while a name is being typed, so an unusable name must not raise a message.
    EXPECT_TRUE(f.prompter.transcript.empty());
}

// --- name lists ---

TEST(NameLists, AddingANameWritesTheListOnceAndKeepsContactsSorted) {
    RegFixture f;
    ASSERT_TRUE(AddToNameList(f.ws, RegKind::Domain, "b.tld"));
    ASSERT_TRUE(AddToNameList(f.ws, RegKind::Domain, "a.tld"));
    // Domains keep the order in which they were added, unlike contacts.
    EXPECT_EQ(f.file("domains.cbx"), "b.tld\r\na.tld\r\n");
    // Already listed: the file is not written again.
    f.dir.write("domains.cbx", "sentinel\r\n");
    // The name is found in the list held in memory, so the call succeeds without touching the
    // file. A second write would have replaced the sentinel.
    ASSERT_TRUE(AddToNameList(f.ws, RegKind::Domain, "a.tld"));
    EXPECT_EQ(f.file("domains.cbx"), "sentinel\r\n");

    f.dir.write("contacts.cbx", "old\r\n");  // an existing list in another case is the one written
    // Sets the list in memory directly. The file is written from this list and not merged with
    // what is on disk, which is why "old" is gone below.
    f.ws.registration.Contactname = {"bob", "Carol"};
    ASSERT_TRUE(AddToNameList(f.ws, RegKind::Contact, "alice"));
    ASSERT_TRUE(AddToNameList(f.ws, RegKind::Contact, "Bea"));
    // The order ignores case. Comparing plain bytes would put "Bea" and "Carol" ahead of "alice".
    EXPECT_EQ(f.ws.registration.Contactname, (std::vector<std::string>{"alice", "Bea", "bob", "Carol"}));
    EXPECT_EQ(f.file("contacts.cbx"), "alice\r\nBea\r\nbob\r\nCarol\r\n");
    // Where file names ignore case, both spellings exist but are the same file, and equivalent()
    // allows for that. Two separate files would mean a second list was made beside the existing
    // one.
    EXPECT_FALSE(f.exists("Contacts.cbx") && f.exists("contacts.cbx") &&
                 !std::filesystem::equivalent(f.dir / "Contacts.cbx", f.dir / "contacts.cbx"));

    RegFixture g;
    ASSERT_TRUE(AddToNameList(g.ws, RegKind::Contact, "x"));
    ASSERT_TRUE(AddToNameList(g.ws, RegKind::Host, "ns1"));
    // With no list on disk to follow, the contact list is made under its default spelling, with a
    // capital C.
    EXPECT_EQ(g.file("Contacts.cbx"), "x\r\n");
    EXPECT_EQ(g.file("hosts.cbx"), "ns1\r\n");
}

TEST(NameLists, ASettingsLoadReadsTheListsBackAndSortsContacts) {
    RegFixture f;
    f.dir.write("domains.cbx", "z.tld\r\na.tld\r\n");
    f.dir.write("Contacts.cbx", "zed\r\nAmy\r\n");
    LoadSettings(f.ws);
    // LoadSettings comes first and ApplyRegistrationSettings second; the other tests that load
    // defaults into forms use the same order.
    ApplyRegistrationSettings(f.ws, f.forms);
    EXPECT_EQ(f.ws.registration.DomainNameEdit, (std::vector<std::string>{"z.tld", "a.tld"}));
    EXPECT_EQ(f.ws.registration.Contactname, (std::vector<std::string>{"Amy", "zed"}));
}

// --- defaults ---

TEST(Defaults, DomainDefaultsAreWrittenUnderTheirOwnNamesAndComeBackOnLoad) {
    RegFixture f;
    DomainReg r = filledDomain();
    // The two phone values are unlike the filler and each other, so mixing up the admin and
    // technical contacts would show in the store.
    r.APhoneEdit = "admin phone";
    r.TPhoneEdit = "tech phone";
    r.PurposeEdit = "one\r\ntwo";
    // The password has to be kept here, because AuthInfo and its value are among the things
    // compared below.
    ASSERT_TRUE(SaveDomainDefaults(f.ws, r, /*keepPassword=*/true));
    EXPECT_TRUE(f.prompter.transcript.empty());
    StoreRead read = ReadSettingsStore(f.ws.settingsFile);
    const SettingsStore::Section* s = read.store.section("DomainReg");
    ASSERT_NE(s, nullptr);
    std::vector<std::string> names;
    for (const auto& v : s->values) names.push_back(v.name);
    const std::vector<std::string> expected = {
        "Name",     "AuthInfo", "AuthScheme", "Purpose",  "OrgName", "OAddr",   "OCity",     "OState",   "OZip",
        "OCountry", "AHandle",  "ARole",      "AName",    "AAOrg",   "AAddr",   "ACity",     "AState",   "AZip",
        "ACountry", "APhone",   "AFax",       "AMail",    "THandle", "TRole",   "TName",     "TAOrg",    "TAddr",
        "TCity",    "TState",   "TZip",       "TCountry", "TPhone",  "TFax",    "TMail",     "BHandle",  "BRole",
        "BName",    "BOrg",     "BAddr",      "BCity",    "BState",  "BZip",    "BCountry",  "BPhone",   "BFax",
        "BMail",    "PriNS",    "PriNSIP",    "SecNS",    "SecNSIP", "ThirdNS", "ThirdNSIP", "FourthNS", "FourthNSIP"};
    // The stored names are not simply the field names without "Edit": AOrgEdit is saved as AAOrg,
    // while BOrgEdit is saved as BOrg. Existing settings depend on these spellings and on nothing
    // else to be found again.
    EXPECT_EQ(names, expected);
    EXPECT_EQ(read.store.text("DomainReg", "TPhone"), "tech phone");
    EXPECT_EQ(read.store.text("DomainReg", "APhone"), "admin phone");
    EXPECT_EQ(read.store.text("DomainReg", "AAOrg"), "v-AOrgEdit");
    EXPECT_EQ(read.store.text("DomainReg", "BOrg"), "v-BOrgEdit");
    EXPECT_EQ(read.store.text("DomainReg", "FourthNSIP"), "v-fourthnsipedit");
    EXPECT_EQ(read.store.text("DomainReg", "Name"), "v-DomainNameEdit");
    // A line break becomes one blank, so "one\r\ntwo" is stored on a single line and comes back
    // that way.
    EXPECT_EQ(read.store.text("DomainReg", "Purpose"), "one two");

    // A later settings load puts every value but "Name" back, over what the fields hold.
    RegFixture g;
    g.ws.settingsFile = f.ws.settingsFile;
    // The typed name must survive the load, while the name typed into ANameEdit on the next line
    // must be replaced by the stored default.
    g.forms.domain.reg.DomainNameEdit = "typed.tld";
    g.forms.domain.reg.ANameEdit = "typed";
    LoadSettings(g.ws);
    ApplyRegistrationSettings(g.ws, g.forms);
    DomainReg want = r;
    want.DomainNameEdit = "typed.tld";
    want.PurposeEdit = "one two";
    for (const auto& fld : DomainFields()) EXPECT_EQ(g.forms.domain.reg.*fld.member, want.*fld.member) << fld.name;
}

TEST(Defaults, HostAndContactValuesThatTheLoadDoesNotReadBack) {
    RegFixture f;
    HostReg h;
    for (const auto& fld : HostFields()) h.*fld.member = std::string("h-") + fld.name;
    ContactReg c;
    for (const auto& fld : ContactFields()) c.*fld.member = std::string("c-") + fld.name;
    ASSERT_TRUE(SaveHostDefaults(f.ws, h, /*keepPassword=*/true));
    ASSERT_TRUE(SaveContactDefaults(f.ws, c, /*keepPassword=*/true));
    StoreRead read = ReadSettingsStore(f.ws.settingsFile);
    // The store calls this value HostHandle although the field is HostNicHandle, so a search by
    // field name would miss it.
    EXPECT_EQ(read.store.text("HostReg", "HostHandle"), "h-HostNicHandle");
    EXPECT_EQ(read.store.text("HostReg", "AuthInfo"), "h-HostAuthInfo");
    EXPECT_EQ(read.store.text("HostReg", "HostName"), "h-HostName");
    EXPECT_EQ(read.store.text("ContactReg", "ContactNicHandle"), "c-ContactNicHandle");
    EXPECT_EQ(read.store.section("ContactReg")->values.size(), 18u);
    EXPECT_EQ(read.store.section("HostReg")->values.size(), 17u);

    RegFixture g;
    g.ws.settingsFile = f.ws.settingsFile;
    LoadSettings(g.ws);
    ApplyRegistrationSettings(g.ws, g.forms);
    for (const auto& fld : HostFields()) {
        const std::string n = fld.name;
        // These fields stay empty in the fresh form. HostHandle and HostName were seen in the
        // store above, so for them it is the load that passes over the values.
        bool back = n != "HostNicHandle" && n != "HostName" && n != "HostIPAddress";
        EXPECT_EQ(g.forms.host.reg.*fld.member, back ? "h-" + n : "") << n;
    }
    for (const auto& fld : ContactFields()) {
        const std::string n = fld.name;
        bool back = n != "ContactNicHandle" && n != "ContactRole";
        EXPECT_EQ(g.forms.contact.reg.*fld.member, back ? "c-" + n : "") << n;
    }
}

TEST(Defaults, PasswordsStayOutOfTheDefaultsUnlessTheBoxIsTicked) {
    RegFixture f;
    DomainReg d = filledDomain();
    d.AuthInfoEdit = "domain-pw";
    HostReg h;
    h.HostAuthInfo = "host-pw";
    ContactReg c;
    c.ContactAuthorizationInfo = "contact-pw";
    c.ContactAuthenticationType = "CRYPT-PW";
    c.ContactAuthenticationInfo = "second-pw";
    auto storeText = [&] { return platform::readFile(f.ws.settingsFile).value_or(""); };
    // Plays a later start of the program on the same settings file and returns a copy of its
    // forms, which outlives the local fixture.
    auto loaded = [&] {
        RegFixture g;
        g.ws.settingsFile = f.ws.settingsFile;
        // Seeded so that the two outcomes differ: a load without a saved password must empty the
        // field and not leave what was typed.
        g.forms.domain.reg.AuthInfoEdit = "typed";
        LoadSettings(g.ws);
        ApplyRegistrationSettings(g.ws, g.forms);
        return g.forms;
    };

    // The box unticked (as it starts): every other value is saved, no password.
    ASSERT_TRUE(SaveDomainDefaults(f.ws, d));
    ASSERT_TRUE(SaveHostDefaults(f.ws, h));
    ASSERT_TRUE(SaveContactDefaults(f.ws, c));
    // Searches the raw text of the whole store, so a password saved under any name or section
    // would be found.
    for (const char* pw : {"domain-pw", "host-pw", "contact-pw", "second-pw"})
        EXPECT_EQ(storeText().find(pw), std::string::npos) << pw;
    // Shows that the defaults really were written; otherwise an empty or absent store would pass
    // the password search above.
    EXPECT_NE(storeText().find("AName=v-ANameEdit"), std::string::npos);
    RegistrationForms back = loaded();
    EXPECT_EQ(back.domain.reg.AuthInfoEdit, "");
    EXPECT_EQ(back.domain.reg.ANameEdit, "v-ANameEdit");
    EXPECT_FALSE(back.domain.keepPassword);

    // Ticked: the passwords go with the defaults, and the choice comes back.
    ASSERT_TRUE(SaveDomainDefaults(f.ws, d, true));
    ASSERT_TRUE(SaveContactDefaults(f.ws, c, true));
    back = loaded();
    EXPECT_EQ(back.domain.reg.AuthInfoEdit, "domain-pw");
    EXPECT_TRUE(back.domain.keepPassword);
    EXPECT_EQ(back.contact.reg.ContactAuthorizationInfo, "contact-pw");
    EXPECT_EQ(back.contact.reg.ContactAuthenticationInfo, "second-pw");
    EXPECT_TRUE(back.contact.keepPassword);
    // Only the domain and the contact were saved with the box ticked. The choice belongs to each
    // form separately, so the host stays without it.
    EXPECT_FALSE(back.host.keepPassword);
    EXPECT_EQ(back.host.reg.HostAuthInfo, "");

    // Unticked again: the saved passwords are taken out.
    ASSERT_TRUE(SaveDomainDefaults(f.ws, d, false));
    // Saving without the box is not just leaving the password alone: what the ticked save stored
    // before has to disappear from the file.
    ASSERT_TRUE(SaveContactDefaults(f.ws, c, false));
    for (const char* pw : {"domain-pw", "contact-pw", "second-pw"})
        EXPECT_EQ(storeText().find(pw), std::string::npos) << pw;
    EXPECT_EQ(loaded().domain.reg.AuthInfoEdit, "");
}

TEST(Defaults, AStoreThatCannotBeWrittenIsReported) {
    RegFixture f;
    // A plain file takes the name of the settings folder, so the folder cannot be made and the
    // save must fail.
    f.dir.write("config", "a file where the folder should be");
    EXPECT_FALSE(SaveContactDefaults(f.ws, ContactReg{}));
    ASSERT_EQ(f.prompter.transcript.size(), 1u);
    // Only the start of the message is compared, since the part after the bracket is not fixed by
    // this test.
    EXPECT_EQ(f.prompter.transcript[0].rfind("message|Error!|Vardolin could not save its settings (", 0), 0u);
}

// --- form rules ---

TEST(FormRules, AuthorizationSchemeRule) {
    // The first three rows start from the opposite state, so the rule has to change something.
    // "crypt-pw" does not count as CRYPT-PW, because the scheme is compared with regard to case.
    // An empty scheme leaves both the enabled state and the caption as they were.
    struct Case {
        const char* text;
        bool startEnabled;
        const char* startCaption;
        bool enabled;
        const char* caption;
    } cases[] = {
        {"CRYPT-PW", false, "Authorization Info", true, "Password"},
        {"MAIL-FROM", true, "Password", false, "n/a"},
        {"PGP", true, "Password", false, "n/a"},
        {"crypt-pw", false, "n/a", false, "n/a"},
        {"", true, "Password", true, "Password"},
    };
    for (const Case& c : cases) {
        DomainForm d;
        d.reg.AuthScheme = c.text;
        d.AuthInfoEditEnabled = c.startEnabled;
        d.AuthInfoLabel = c.startCaption;
        AuthSchemeChange(d);
        EXPECT_EQ(d.AuthInfoEditEnabled, c.enabled) << c.text;
        EXPECT_EQ(d.AuthInfoLabel, c.caption) << c.text;
        HostForm h;
        h.reg.HostAuthScheme = c.text;
        h.HostAuthInfoEnabled = c.startEnabled;
        HostAuthSchemeChange(h);
        EXPECT_EQ(h.HostAuthInfoEnabled, c.enabled) << c.text;
    }
}

TEST(FormRules, DeleteChoicesAskFirst) {
    const std::string domainQ =
        "ask|Warning|You just chose to DELETE a domain.  Is this what you really want to do?|Yes,No";
    for (Button answer : {Button::Yes, Button::No}) {
        RegFixture f;
        // Three answers are queued, one for each of the delete questions for domain, host and
        // contact below.
        f.prompter.button(answer).button(answer).button(answer);
        DeleteDomainRadioClick(f.ws, f.forms.domain);
        EXPECT_EQ(f.forms.domain.reg.operation, answer == Button::Yes ? "D" : "N");

        HostForm& h = f.forms.host;
        DeleteHostRadioClick(f.ws, h);
        EXPECT_EQ(h.reg.operation, answer == Button::Yes ? "D" : "N");
        EXPECT_EQ(h.HostNicHandleEnabled, answer == Button::Yes);

        ContactForm& c = f.forms.contact;
        DeleteContactRadioClick(f.ws, c);
        EXPECT_EQ(c.reg.operation, answer == Button::Yes ? "D" : "N");
        // All four flags follow the answer. After "No" the role is disabled as well, whereas
        // choosing "New" leaves the role as it was.
        for (bool e : {c.ContactAuthorizationInfoEnabled, c.ContactAuthorizationTypeEnabled, c.ContactNicHandleEnabled,
                       c.ContactRoleEnabled})
            EXPECT_EQ(e, answer == Button::Yes);
        ASSERT_EQ(f.prompter.transcript.size(), 3u);
        EXPECT_EQ(f.prompter.transcript[0], domainQ);
        EXPECT_EQ(f.prompter.transcript[1],
                  "ask|Warning|You just chose to DELETE a host.  Is this what you really want to do?|Yes,No");
        EXPECT_EQ(f.prompter.transcript[2],
                  "ask|Warning|You just chose to DELETE a contact.  Is this what you really want to do?|Yes,No");
    }
}

TEST(FormRules, NewAndModifyChoicesSetWhatAcceptsInput) {
    HostForm h;
    ModifyHostRadioClick(h);
    EXPECT_EQ(h.reg.operation, "M");
    EXPECT_TRUE(h.HostNicHandleEnabled);
    NewHostRadioClick(h);
    EXPECT_EQ(h.reg.operation, "N");
    EXPECT_FALSE(h.HostNicHandleEnabled);

    ContactForm c;
    EXPECT_FALSE(c.ContactNicHandleEnabled);
    EXPECT_TRUE(c.ContactRoleEnabled);
    // Set before the click because choosing "Modify" applies the scheme rule to the info field.
    // The second click with CRYPT-PW shows the other outcome.
    c.reg.ContactAuthorizationType = "MAIL-FROM";
    ModifyContactRadioClick(c);
    EXPECT_TRUE(c.ContactAuthorizationTypeEnabled);
    EXPECT_TRUE(c.ContactNicHandleEnabled);
    EXPECT_FALSE(c.ContactAuthorizationInfoEnabled);  // MAIL-FROM needs no info
    c.reg.ContactAuthorizationType = "CRYPT-PW";
    ModifyContactRadioClick(c);
    EXPECT_TRUE(c.ContactAuthorizationInfoEnabled);
    NewContactRadioClick(c);
    EXPECT_FALSE(c.ContactAuthorizationInfoEnabled);
    EXPECT_FALSE(c.ContactAuthorizationTypeEnabled);
    EXPECT_FALSE(c.ContactNicHandleEnabled);
    EXPECT_TRUE(c.ContactRoleEnabled);  // "New" leaves the role alone
}

// --- copy and clear ---

// Which fields each copy button sets: (source page, target page) pairs in turn.
TEST(CopyButtons, EachButtonCopiesItsBlocksAndOverwritesEmptiesToo) {
    struct Case {
        const char* button;
        std::vector<std::pair<char, char>> copies;
    } cases[] = {
        {"O1", {{'O', 'A'}}},
        {"O2", {{'O', 'T'}}},
        {"O3", {{'O', 'B'}}},
        {"O4", {{'O', 'A'}, {'O', 'T'}, {'O', 'B'}}},
        {"O5", {{'A', 'O'}}},
        {"O6", {{'T', 'O'}}},
        {"O7", {{'B', 'O'}}},
        {"A1", {{'A', 'O'}}},
        {"A2", {{'A', 'T'}}},
        {"A3", {{'A', 'B'}}},
        {"A4", {{'A', 'O'}, {'A', 'T'}, {'A', 'B'}}},
        {"A5", {{'O', 'A'}}},
        {"A6", {{'T', 'A'}}},
        {"A7", {{'B', 'A'}}},
        {"T1", {{'T', 'O'}}},
        {"T2", {{'T', 'A'}}},
        {"T3", {{'T', 'B'}}},
        {"T4", {{'T', 'O'}, {'T', 'A'}, {'T', 'B'}}},
        {"T5", {{'O', 'T'}}},
        {"T6", {{'A', 'T'}}},
        {"T7", {{'B', 'T'}}},
        {"B1", {{'B', 'O'}}},
        {"B2", {{'B', 'A'}}},
        {"B3", {{'B', 'T'}}},
        {"B4", {{'B', 'O'}, {'B', 'A'}, {'B', 'T'}}},
        {"B5", {{'O', 'B'}}},
        {"B6", {{'A', 'B'}}},
        {"BitBtn32", {{'T', 'B'}}},
    };
    // Ties the table to the code: adding or removing a copy button without changing the cases
    // fails here.
    ASSERT_EQ(DomainCopyButtons().size(), std::size(cases));
    // The fields of a page: Org has six, matching a contact's 4th to 9th.
    auto page = [](char p) -> std::vector<DomainMember> {
        if (p == 'O') return {DomainOrgFields().begin(), DomainOrgFields().end()};
        return {DomainContactFields(p).begin(), DomainContactFields(p).end()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        DomainReg r = filledDomain();
        r.AAddrEdit.clear();  // an empty source field empties its target
        r.OAddrEdit.clear();
        const DomainReg before = r;
        DomainReg want = r;
        for (auto [from, to] : c.copies) {
            auto src = page(from), dst = page(to);
            // The offsets line up an organisation's six fields with a contact's twelve. For O1,
            // from O to A, offSrc is 0, offDst is 3 and n is 6, so OOrgNameEdit goes to AOrgEdit
            // and OCountryEdit to ACountryEdit. Handle, role, name, phone, fax and mail of the
            // target stay. Between two contacts both offsets are 0 and all twelve fields are
            // copied.
            size_t offSrc = from == 'O' ? 0 : (to == 'O' ? 3 : 0);
            size_t offDst = to == 'O' ? 0 : (from == 'O' ? 3 : 0);
            size_t n = (from == 'O' || to == 'O') ? 6 : 12;
            for (size_t i = 0; i < n; ++i) want.*dst[offDst + i] = before.*src[offSrc + i];
        }
        ASSERT_TRUE(DomainCopyClick(r, c.button));
        // Compares the whole record, so a button that also touches a page outside its pairs fails
        // too.
        for (const auto& fld : DomainFields()) EXPECT_EQ(r.*fld.member, want.*fld.member) << fld.name;
    }
    DomainReg r;
    // B7 is not a button name, its copy from T to B being done by BitBtn32, and O8 clears instead
    // of copying. An unknown name is answered with false.
    EXPECT_FALSE(DomainCopyClick(r, "B7"));
    EXPECT_FALSE(DomainCopyClick(r, "O8"));
}

TEST(ClearButtons, EachEmptiesItsFieldsOnly) {
    // Clicks one button on a full record and returns the names of the fields it emptied, in table
    // order. As filledDomain() leaves no listed field empty, each name returned is the work of
    // that click.
    auto emptied = [](const char* button) {
        DomainReg r = filledDomain();
        r.operation = "M";
        r.invoice = "P";
        EXPECT_TRUE(DomainClearClick(r, button));
        // Only the button that clears the whole form starts a new item.
        EXPECT_EQ(r.operation, std::string_view(button) == "BitBtn4" ? "N" : "M") << button;
        EXPECT_EQ(r.invoice, "P");
        std::vector<std::string> out;
        for (const auto& fld : DomainFields())
            if ((r.*fld.member).empty()) out.push_back(fld.name);
        return out;
    };
    EXPECT_EQ(emptied("O8"), (std::vector<std::string>{"OOrgNameEdit", "OAddrEdit", "OCityEdit", "OStateEdit",
                                                       "OZipEdit", "OCountryEdit"}));
    // The size together with the first or last name pins down a contact page without listing its
    // twelve fields.
    EXPECT_EQ(emptied("A8").size(), 12u);
    EXPECT_EQ(emptied("A8").front(), "AHandleEdit");
    EXPECT_EQ(emptied("T8").back(), "TMailEdit");
    EXPECT_EQ(emptied("BitBtn33").front(), "BHandleEdit");
    EXPECT_EQ(emptied("BitBtn3"),
              (std::vector<std::string>{"PriNSEdit", "PriNSIPEdit", "SecNSEdit", "SecNSIPEdit", "ThirdNSEdit",
                                        "ThirdNSIPEdit", "fourthnsedit", "fourthnsipedit"}));
    EXPECT_EQ(emptied("BitBtn4").size(), DomainFields().size());

    // "Clear All" of the host and the contact: a new item on the "New"
    // operation, with the fields that choice disables disabled again.
    HostForm h;
    for (const auto& fld : HostFields()) h.reg.*fld.member = "x";
    // Enables the handle first, so that the disabled state checked after the clear is a real
    // change and not the starting value.
    ModifyHostRadioClick(h);
    h.reg.operation = "D";
    HostCancelClick(h);
    for (const auto& fld : HostFields()) EXPECT_TRUE((h.reg.*fld.member).empty()) << fld.name;
    EXPECT_EQ(h.reg.operation, "N");
    EXPECT_FALSE(h.HostNicHandleEnabled);

    ContactForm c;
    for (const auto& fld : ContactFields()) c.reg.*fld.member = "x";
    c.reg.publicFlag = "Y";
    ModifyContactRadioClick(c);
    c.reg.operation = "D";
    ContactClearClick(c);
    for (const auto& fld : ContactFields()) EXPECT_TRUE((c.reg.*fld.member).empty()) << fld.name;
    // The public choice is not in ContactFields() and is kept by the clear, as the invoice choice
    // is for a domain.
    EXPECT_EQ(c.reg.publicFlag, "Y");
    EXPECT_EQ(c.reg.operation, "N");
    EXPECT_FALSE(c.ContactNicHandleEnabled);
    EXPECT_FALSE(c.ContactAuthorizationTypeEnabled);
}

TEST(FormRules, ANewItemAfterASavedOneStartsOnNew) {
    RegFixture f;
    f.dir.write("hosts/ns1.zone.tld.ini", "[HostReg]\r\nHostType=D\r\nHostNicHandle=HN1\r\n");
    HostForm& h = f.forms.host;
    h.reg.HostName = "ns1.zone.tld";
    ASSERT_TRUE(LoadHostRecord(f.ws, h));
    ModifyHostRadioClick(h);
    h.reg.operation = "D";  // the saved item is to be deleted

    // Another name, no record: the earlier choice does not carry over.
    h.reg.HostName = "n";
    // The first failed lookup after a loaded record puts the form back on "N" and disables the
    // handle again. Without this a pending "D" would be applied to a different host.
    EXPECT_FALSE(LoadHostRecord(f.ws, h));
    EXPECT_EQ(h.reg.operation, "N");
    EXPECT_FALSE(h.HostNicHandleEnabled);

    // A choice made for the new item stays while its name is typed on.
    ModifyHostRadioClick(h);
    for (const char* typed : {"ns", "ns9", "ns9.zone.tld"}) {
        h.reg.HostName = typed;
        // No record was loaded just before these lookups, so a failure resets nothing. The reset
        // belongs to the step from a saved item to a new one, not to each failed lookup.
        EXPECT_FALSE(LoadHostRecord(f.ws, h));
        EXPECT_EQ(h.reg.operation, "M") << typed;
    }

    // The same holds for the other two forms.
    f.dir.write("domains/zone.tld.ini", "[DomainReg]\r\nOCityEdit=Town\r\n");
    DomainForm& d = f.forms.domain;
    d.reg.DomainNameEdit = "zone.tld";
    ASSERT_TRUE(LoadDomainRecord(f.ws, d));
    ModifyDomainRadioClick(d);
    d.reg.DomainNameEdit = "other.tld";
    EXPECT_FALSE(LoadDomainRecord(f.ws, d));
    EXPECT_EQ(d.reg.operation, "N");

    ContactForm& c = f.forms.contact;
    c.reg.Contactname = "Jane";
    // The record is written before the load so that the form first holds a saved item; the change
    // to "Joe" is then the step that resets it.
    f.dir.write("contacts/Jane.ini", "[ContactReg]\r\nContactname=Jane\r\n");
    ASSERT_TRUE(LoadContactRecord(f.ws, c));
    ModifyContactRadioClick(c);
    c.reg.Contactname = "Joe";
    EXPECT_FALSE(LoadContactRecord(f.ws, c));
    EXPECT_EQ(c.reg.operation, "N");
    EXPECT_FALSE(c.ContactNicHandleEnabled);
}

}  // namespace
}  // namespace vardolin
