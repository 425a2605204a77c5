/*
 * Renders the registration fields as registry template text and stores that text, with the item's
 * record, in the folder of its kind. BuildTemplate picks the builder for a kind; each builder
 * renders the whole text first and passes it to build together with a callback that writes the
 * record. build gets its names and paths from prepare, writes the template, notes both path texts
 * in the form and then writes the record. A step that fails shows the file error box and ends the
 * build with false.
 */
#include "registration/templates.h"

#include <system_error>

#include "core/settings.h"
#include "core/settings_store.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "registration/records.h"

namespace vardolin {

namespace fs = std::filesystem;

namespace {

// Collects a template in one string. Both appenders finish with CR LF, so callers pass text
// without line ends, and line() without an argument gives a blank line.
class Text {
public:
    void line(std::string_view s = {}) {
        out_ += s;
        out_ += "\r\n";
    }
    void field(std::string_view label, std::string_view value) {
        out_ += label;
        out_ += value;
        out_ += "\r\n";
    }
    // Moves the buffer out, so it has to be the last call on the object.
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// The twelve labels of a domain contact block, after its number.
constexpr std::string_view kContactLabels[12] = {
    "a. NIC Handle (if known)......: ", "b. (I)ndividual (R)ole........: ", "c. Name.......................: ",
    "d. Organization Name..........: ", "e. Street Address.............: ", "f. City.......................: ",
    "g. State......................: ", "h. Postal Code................: ", "i. Country Code...............: ",
    "j. Phone Number...............: ", "k. Fax Number.................: ", "l. E-Mailbox..................: ",
};

// Writes one contact section of the domain template. The section digit is put before each label,
// so '4' and "a. NIC Handle (if known)......: " become "4a. NIC Handle (if known)......: ", while
// party selects which contact's fields supply the values.
void contactBlock(Text& t, char number, const DomainReg& r, char party) {
    const auto& fields = DomainContactFields(party);
    // Labels and fields are matched by position alone. The loop runs to the number of fields, so
    // that list must keep the order of kContactLabels and have no more than its twelve entries.
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string label(1, number);
        label += kContactLabels[i];
        t.field(label, r.*fields[i]);
    }
}

}  // namespace

// Lays out the domain template in its fixed order of sections. Empty fields still get their label
// line, so the set of labels is the same for each operation; the values go in as they are, the
// authorization info included.
std::string DomainTemplateText(const DomainReg& r, std::string_view processed) {
    Text t;
    t.field("Processed ", processed);
    t.line();
    t.line("Domain Version Number: 4.0");
    t.line();
    for (const std::string& l : RegistrationAgreement()) t.line(l);
    t.line();
    t.line("Authorization");
    t.field("0a. (N)ew (M)odify (D)elete....: ", r.operation);
    t.field("0b. Auth Scheme................: ", r.AuthScheme);
    t.field("0c. Auth Info..................: ", r.AuthInfoEdit);
    t.line();
    t.field("1.  Comments...................: ", r.PurposeEdit);
    t.line();
    t.field("2.  Complete Domain Name.......: ", r.DomainNameEdit);
    t.line();
    t.line("Organization Using Domain Name");
    t.field("3a. Organization Name..........: ", r.OOrgNameEdit);
    t.field("3b. Street Address.............: ", r.OAddrEdit);
    t.field("3c. City.......................: ", r.OCityEdit);
    t.field("3d. State......................: ", r.OStateEdit);
    t.field("3e. Postal Code................: ", r.OZipEdit);
    t.field("3f. Country Code...............: ", r.OCountryEdit);
    t.line();
    t.line("Administrative Contact");
    contactBlock(t, '4', r, 'A');
    t.line();
    t.line("Technical Contact");
    contactBlock(t, '5', r, 'T');
    t.line();
    t.line("Billing Contact");
    contactBlock(t, '6', r, 'B');
    t.line();
    t.line("Primary Name Server");
    t.field("7a. Primary Server Hostname....: ", r.PriNSEdit);
    t.field("7b. Primary Server Netaddress..: ", r.PriNSIPEdit);
    t.line();
    t.line("Secondary Name Server(s)");
    // The three further name servers repeat the labels 8a and 8b. A pair is recognised by its
    // order alone, so each hostname must stay directly before its own address.
    t.field("8a. Secondary Server Hostname..: ", r.SecNSEdit);
    t.field("8b. Secondary Server Netaddress: ", r.SecNSIPEdit);
    t.field("8a. Secondary Server Hostname..: ", r.ThirdNSEdit);
    t.field("8b. Secondary Server Netaddress: ", r.ThirdNSIPEdit);
    t.field("8a. Secondary Server Hostname..: ", r.fourthnsedit);
    t.field("8b. Secondary Server Netaddress: ", r.fourthnsipedit);
    t.line();
    t.line("END OF AGREEMENT");
    return t.take();
}

// Unlike the domain text, this one opens with a blank line before the "Processed " line.
std::string HostTemplateText(const HostReg& r, std::string_view processed) {
    Text t;
    t.line();
    t.field("Processed ", processed);
    t.line();
    t.line("Host Version Number: 1.0");
    t.line();
    t.line("Authorization");
    t.field("0a. (N)ew (M)odify (D)elete.....: ", r.operation);
    t.field("0b. Auth Scheme.................: ", r.HostAuthScheme);
    t.field("0c. Auth Info...................: ", r.HostAuthInfo);
    t.line();
    t.line("Host");
    t.field("1a. NIC Handle (if known)......: ", r.HostNicHandle);
    t.field("1b. Host Name..................: ", r.HostName);
    t.field("1c. IP Address.................: ", r.HostIPAddress);
    t.line();
    t.line("Contact");
    t.field("2a. NIC Handle (if known)......: ", r.HCNicHandle);
    t.field("2b. (I)ndividual (R)ole........: ", r.HCRole);
    t.field("2c. Name.......................: ", r.HCName);
    t.field("2d. Organization Name..........: ", r.HCOrg);
    t.field("2e. Street Address.............: ", r.HCAddr);
    t.field("2f. City.......................: ", r.HCCity);
    t.field("2g. State......................: ", r.HCState);
    t.field("2h. Postal Code................: ", r.HCZip);
    t.field("2i. Country Code...............: ", r.HCCountry);
    t.field("2j. Phone Number...............: ", r.HCPhone);
    t.field("2k. Fax Number.................: ", r.HCFax);
    t.field("2l. E-Mailbox..................: ", r.HCMail);
    return t.take();
}

// Takes no processed text, since this template has no such line. It holds two info lines: 0c
// carries the authorization value and 3b the authentication value, whose meaning depends on the
// scheme in 3a.
std::string ContactTemplateText(const ContactReg& r) {
    Text t;
    t.line("Contact Version Number: 1.0");
    t.line();
    t.line("Authorization");
    t.field("0a. (N)ew (M)odify (D)elete.: ", r.operation);
    t.field("0b. Auth Scheme.............: ", r.ContactAuthorizationType);
    t.field("0c. Auth Info...............: ", r.ContactAuthorizationInfo);
    t.line();
    t.line("Contact Information");
    t.field("1a. NIC Handle..............: ", r.ContactNicHandle);
    t.field("1b. (I)ndividual (R)ole.....: ", r.ContactRole);
    t.field("1c. Name....................: ", r.Contactname);
    t.field("1d. Organization Name.......: ", r.ContactOrgName);
    t.field("1e. Street Address..........: ", r.ContactAddr);
    t.field("1f. City....................: ", r.ContactCity);
    t.field("1g. State...................: ", r.ContactState);
    t.field("1h. Postal Code.............: ", r.ContactZip);
    t.field("1i. Country Code............: ", r.ContactCountry);
    t.field("1j. Phone Number............: ", r.ContactPhone);
    t.field("1k. Fax Number..............: ", r.ContactFax);
    t.field("1l. E-Mailbox...............: ", r.ContactMail);
    t.line();
    t.line("Notify Information");
    t.field("2a. Notify Updates..........: ", r.ContactNotifyUpdates);
    t.field("2b. Notify Use..............: ", r.ContactNotifyUse);
    t.line();
    t.line("Authentication");
    t.field("3a. Auth Scheme.............: ", r.ContactAuthenticationType);
    t.field("3b. Auth Info...............: ", r.ContactAuthenticationInfo);
    t.field("3c. Public (Y/N)............: ", r.publicFlag);
    return t.take();
}

std::string_view KindFolderName(RegKind kind) {
    switch (kind) {
        case RegKind::Domain: return "domains";
        case RegKind::Host: return "hosts";
        case RegKind::Contact: return "contacts";
    }
    // Reached only for a value outside the three enumerators; the switch has no default case.
    return "domains";
}

// Gives a path text, not a host path: locateForWrite has to resolve it before a file is opened.
std::string KindFolderText(const Workspace& ws, RegKind kind) {
    return platform::joinPath(DataFolder(ws).string(), KindFolderName(kind));
}

// The data folder comes first because the kind's folder lies inside it. Results of both folder
// calls are dropped, so a returned path does not prove that the folder exists; prepare tests that
// itself.
std::optional<fs::path> EnsureKindFolder(const Workspace& ws, RegKind kind) {
    // The records hold the registration passwords: the data folder and the
    // kind's folder are the user's alone.
    (void)MakePrivateFolder(DataFolder(ws));
    auto dir = ws.locateForWrite(KindFolderText(ws, kind));
    if (!dir) return std::nullopt;
    (void)MakePrivateFolder(*dir);
    return dir;
}

bool IsUsableItemName(std::string_view name) {
    if (name.empty()) return false;
    // Finding no character other than a dot refuses "." and "..", and also longer runs such as
    // "...".
    if (name.find_first_not_of('.') == std::string_view::npos) return false;
    // Read as unsigned char so that bytes from 0x80 up, as in UTF-8 names, are not negative where
    // char is signed and then refused as control characters.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return false;
        switch (c) {
            case '\\':
            case '/':
            case ':':
            case '*':
            case '?':
            case '"':
            case '<':
            case '>':
            case '|': return false;
            default: break;
        }
    }
    return true;
}

// Builds one sentence, for example "The file X could not be written: its folder could not be
// created." An empty reason drops the colon, and the full stop is added here, so reasons are
// passed without one.
void ReportFileError(Workspace& ws, std::string_view pathText, std::string_view reason) {
    std::string text = "The file ";
    text += pathText;
    text += " could not be written";
    if (!reason.empty()) {
        text += ": ";
        text += reason;
    }
    text += ".";
    ws.prompter.ask(DialogKind::Error, text, {Button::OK});
}

namespace {

// The path texts serve the messages and the form, the resolved paths serve file access. In a
// target that prepare returns, both optional paths hold a value, which lets build dereference them
// unchecked.
struct BuildTarget {
    std::string templateText, recordText;  // path texts
    std::optional<fs::path> templatePath, recordPath;
};

// Steps 2 and 3 of a build: the folder, and the two file names. Reports and
// returns nullopt when the template file cannot be created.
std::optional<BuildTarget> prepare(Workspace& ws, RegKind kind, const std::string& name) {
    // The folder is made before the name is looked at, so a refused name can still leave a new,
    // empty folder behind.
    auto folder = EnsureKindFolder(ws, kind);
    BuildTarget t;
    // Both texts are put together before the checks so that each error box can name the file. The
    // ending is appended, not exchanged: "example.com" gives "example.com.txt" and
    // "example.com.ini".
    const std::string folderText = KindFolderText(ws, kind);
    t.templateText = platform::joinPath(folderText, name + ".txt");
    t.recordText = platform::joinPath(folderText, name + ".ini");
    // Checked before a path containing the name is resolved, because a separator in the name would
    // point to another folder.
    if (!IsUsableItemName(name)) {
        ReportFileError(ws, t.templateText, "the name cannot be used as a file name");
        return std::nullopt;
    }
    std::error_code ec;
    // The error_code form reports a failed test as false instead of throwing. It also catches an
    // ordinary file that stands where the folder should be.
    if (!folder || !fs::is_directory(*folder, ec)) {
        ReportFileError(ws, t.templateText, "its folder could not be created");
        return std::nullopt;
    }
    t.templatePath = ws.locateForWrite(t.templateText);
    t.recordPath = ws.locateForWrite(t.recordText);
    if (!t.templatePath || !t.recordPath) {
        ReportFileError(ws, t.templateText, "the current directory cannot be resolved");
        return std::nullopt;
    }
    return t;
}

// Shared by the three kinds. Form needs templateFile and recordFile; writeRecord takes the
// resolved record path and returns an error text, empty on success. Nothing is rolled back: when
// the record fails, the template just written stays on disk.
template <class Form, class WriteRecord>
bool build(Workspace& ws, Form& form, RegKind kind, const std::string& name, const std::string& text,
           WriteRecord writeRecord) {
    auto target = prepare(ws, kind, name);
    if (!target) return false;
    // The template carries the password as the registry needs it: a private file.
    if (std::string error = WritePrivateFile(*target->templatePath, text); !error.empty()) {
        ReportFileError(ws, target->templateText, error);
        return false;
    }
    // Set between the two writes. A failed template leaves the form's earlier paths alone, while a
    // failed record leaves the form naming the new template.
    form.templateFile = target->templateText;
    form.recordFile = target->recordText;
    if (std::string error = writeRecord(*target->recordPath); !error.empty()) {
        ReportFileError(ws, target->recordText, error);
        return false;
    }
    return true;
}

}  // namespace

// The text is rendered from the fields before build checks the name. The callback holds r by
// reference, which is sound because build calls it before returning.
bool domainreg(Workspace& ws, RegistrationForms& forms) {
    const DomainReg& r = forms.domain.reg;
    return build(ws, forms.domain, RegKind::Domain, r.DomainNameEdit, DomainTemplateText(r, forms.stamp()),
                 [&](const fs::path& file) { return WriteDomainRecord(r, file); });
}

bool hostreg(Workspace& ws, RegistrationForms& forms) {
    const HostReg& r = forms.host.reg;
    return build(ws, forms.host, RegKind::Host, r.HostName, HostTemplateText(r, forms.stamp()),
                 [&](const fs::path& file) { return WriteHostRecord(r, file); });
}

bool contactreg(Workspace& ws, RegistrationForms& forms) {
    const ContactReg& r = forms.contact.reg;
    return build(ws, forms.contact, RegKind::Contact, r.Contactname, ContactTemplateText(r),
                 [&](const fs::path& file) { return WriteContactRecord(r, file); });
}

bool BuildTemplate(Workspace& ws, RegistrationForms& forms, RegKind kind) {
    switch (kind) {
        case RegKind::Domain: return domainreg(ws, forms);
        case RegKind::Host: return hostreg(ws, forms);
        case RegKind::Contact: return contactreg(ws, forms);
    }
    // Reached only for a value outside the three enumerators, and counts as a failed build.
    return false;
}

}  // namespace vardolin
