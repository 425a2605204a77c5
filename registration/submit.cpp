/*
 * Carries out the Show Form, Mail and Print clicks for a domain, host or contact registration.
 * Showing and mailing share one path: the name is checked, the template is built and written, the
 * file is read back into the view, and the name list is brought up to date at the end. Mailing
 * adds a confirmation and the transport in between, and a failure there leaves the name list
 * alone. Printing takes the view as it stands. The forms in RegistrationForms are the state that
 * these steps share.
 */
#include "registration/submit.h"

#include <algorithm>
#include <system_error>

#include "platform/files.h"
#include "registration/records.h"
#include "registration/templates.h"

namespace vardolin {

namespace fs = std::filesystem;

namespace {

constexpr size_t kSubjectLimit = 255;

// Lets the code below treat the three kinds alike. The members refer into the forms, so later
// changes to a form show through, and a write to `view` or `nameIndex` changes the form; the
// struct must not outlive the forms. refs fills it by position, and swapping two of the strings
// there would still compile.
struct ItemRefs {
    const std::string& name;
    const std::string& operation;
    const std::string& scheme;  // the field tested for "PGP"
    int& nameIndex;
    std::vector<std::string>& view;
    const std::string& templateFile;
    const std::string& recordFile;
};

ItemRefs refs(RegistrationForms& f, RegKind kind) {
    switch (kind) {
        case RegKind::Host:
            return {f.host.reg.HostName, f.host.reg.operation, f.host.reg.HostAuthScheme, f.host.nameIndex,
                    f.host.Memo2,        f.host.templateFile,  f.host.recordFile};
        case RegKind::Contact:
            return {f.contact.reg.Contactname, f.contact.reg.operation, f.contact.reg.ContactAuthorizationType,
                    f.contact.nameIndex,       f.contact.Memo3,         f.contact.templateFile,
                    f.contact.recordFile};
        case RegKind::Domain:
        default:
            return {f.domain.reg.DomainNameEdit, f.domain.reg.operation, f.domain.reg.AuthScheme,
                    f.domain.nameIndex,          f.domain.Memo1,         f.domain.templateFile,
                    f.domain.recordFile};
    }
}

void information(Workspace& ws, std::string_view text) { ws.prompter.ask(DialogKind::Information, text, {Button::OK}); }

void error(Workspace& ws, std::string_view text) { ws.prompter.ask(DialogKind::Error, text, {Button::OK}); }

// Builds the template and puts the file just written into the view.
bool buildAndShow(Workspace& ws, RegistrationForms& forms, RegKind kind) {
    // The build has to come first, because the view is filled from the file it writes and so shows
    // what is really on disk. On a failure this function leaves the old lines in the view.
    if (!BuildTemplate(ws, forms, kind)) return false;
    ItemRefs r = refs(forms, kind);
    auto file = ws.locate(r.templateFile);
    // A path that cannot be located and a file that cannot be read end in the same message.
    std::optional<std::string> bytes = file ? platform::readFile(*file) : std::nullopt;
    if (!bytes) {
        error(ws, "The file " + r.templateFile + " could not be read.");
        return false;
    }
    r.view = platform::splitLines(*bytes);
    return true;
}

void removeFile(Workspace& ws, const std::string& pathText) {
    // An empty path means that no file was recorded for the item, so there is nothing to delete.
    if (pathText.empty()) return;
    auto file = ws.locate(pathText);
    if (!file) return;
    std::error_code ec;
    // fs::remove also returns false when the file is not there, but leaves `ec` clear; only a real
    // failure is reported.
    if (!fs::remove(*file, ec) && ec)
        error(ws, "The file " + pathText + " could not be deleted: " + ec.message() + ".");
}

}  // namespace

std::vector<std::vector<std::string>> PaginateLines(const std::vector<std::string>& lines, int linesPerPage) {
    // At least one line per page: a step of 0 would never end the loop, and a negative count would
    // turn into a huge size_t. 130 lines at 60 per page give pages of 60, 60 and 10; no lines give
    // no pages.
    const size_t per = size_t(std::max(1, linesPerPage));
    std::vector<std::vector<std::string>> pages;
    for (size_t i = 0; i < lines.size(); i += per)
        pages.emplace_back(lines.begin() + long(i), lines.begin() + long(std::min(lines.size(), i + per)));
    return pages;
}

const std::string& ItemName(const RegistrationForms& forms, RegKind kind) {
    switch (kind) {
        case RegKind::Host: return forms.host.reg.HostName;
        case RegKind::Contact: return forms.contact.reg.Contactname;
        case RegKind::Domain:
        default: return forms.domain.reg.DomainNameEdit;
    }
}

std::vector<std::string>& TemplateView(RegistrationForms& forms, RegKind kind) { return refs(forms, kind).view; }

std::vector<std::string> ShownTemplateView(RegKind kind, const std::vector<std::string>& view) {
    // The labels as the templates write them; the first line of each is the
    // field's (comments come after the authorization block).
    std::string_view info, scheme, authInfo;
    switch (kind) {
        case RegKind::Domain: info = "0c. Auth Info..................: "; break;
        case RegKind::Host: info = "0c. Auth Info...................: "; break;
        case RegKind::Contact:
            info = "0c. Auth Info...............: ";
            scheme = "3a. Auth Scheme.............: ";
            authInfo = "3b. Auth Info...............: ";
            break;
    }
    // The masking works on a copy, as the view itself holds the lines that MailClick sends.
    std::vector<std::string> shown = view;
    // Masks the first line that begins with the label and stops there. A line with nothing after
    // its label stays as it is, so an empty field still looks empty.
    auto mask = [&](std::string_view label) {
        for (std::string& line : shown) {
            if (line.compare(0, label.size(), label) != 0) continue;
            if (line.size() > label.size()) line = std::string(label) + std::string(kMaskedValue);
            return;
        }
    };
    mask(info);
    if (!scheme.empty()) {
        // In a contact template the 3b value is hidden only if the 3a line says exactly
        // "CRYPT-PW"; for another scheme it is shown as written.
        for (const std::string& line : shown) {
            if (line.compare(0, scheme.size(), scheme) != 0) continue;
            if (std::string_view(line).substr(scheme.size()) == "CRYPT-PW") mask(authInfo);
            break;
        }
    }
    return shown;
}

std::string_view EmptyNameMessage(RegKind kind) {
    switch (kind) {
        case RegKind::Host: return "You did not enter a host name on the TYPE tab.";
        case RegKind::Contact:
            return "You did not enter a Contact Name on the Authorization, Notify & Authentication tab.";
        case RegKind::Domain:
        default: return "You did not enter a domain name on the TYPE tab.";
    }
}

std::string MailSubject(RegKind kind, std::string_view name) {
    std::string s(name);
    switch (kind) {
        case RegKind::Host: s += "Internic HOST Registration"; break;
        case RegKind::Contact: s += " Internic CONTACT Registration"; break;
        case RegKind::Domain: s += " Internic DOMAIN Registration"; break;
    }
    // The limit counts bytes, not characters. s[n] is the first byte to be cut off: with a
    // two-byte character at 254 and 255, s[255] is its second byte, n steps back to 254 and the
    // character is dropped whole. The cut takes from the end, so a very long name costs the
    // wording after it first.
    if (s.size() > kSubjectLimit) {
        size_t n = kSubjectLimit;
        // Never cut through a UTF-8 character.
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
        s.resize(n);
    }
    return s;
}

void ShowFormClick(Workspace& ws, RegistrationForms& forms, RegKind kind) {
    if (ItemName(forms, kind).empty()) {
        information(ws, EmptyNameMessage(kind));
        return;
    }
    // The view must be filled before the upkeep runs: with operation "D" the upkeep deletes the
    // template file just written, while the view keeps its lines.
    if (!buildAndShow(ws, forms, kind)) return;
    NameListUpkeep(ws, forms, kind);
}

bool MailClick(Workspace& ws, RegistrationForms& forms, RegKind kind, MailTransport& transport) {
    if (ItemName(forms, kind).empty()) {
        information(ws, EmptyNameMessage(kind));
        return false;
    }
    if (ws.prompter.ask(DialogKind::Warning,
                        "You are about to mail this registration.  We strongly suggest you click SHOW FORM and "
                        "review your entries before you proceed.  Click YES to mail the registration.  Click NO "
                        "to cancel.",
                        {Button::Yes, Button::No}) != Button::Yes)
        return false;
    // Building again here brings in whatever was changed in the form since it was last shown.
    if (!buildAndShow(ws, forms, kind)) return false;
    ItemRefs r = refs(forms, kind);
    // Tested after the build, so that the form is already in the window for the user to copy.
    if (r.scheme == "PGP") {
        information(ws,
                    "You have selected PGP as your Authorization type. If you wish to use PGP Encryption, cut and "
                    "paste the form out of the window and use PGP software to mail it.");
        return false;
    }
    MailMessage message;
    message.recipient = ws.main.nicmailto;
    message.subject = MailSubject(kind, r.name);
    message.body = r.view;
    // The server named on the Setup tab now, not the one of the last
    // settings load: a change there counts from the next message on.
    ws.mail.server = ws.main.nicserver;
    // send blocks until the dialog with the server is over; the busy state is taken back before
    // either result is shown.
    ws.prompter.setBusy(true);
    const std::string failure = transport.send(ws.mail, message);
    ws.prompter.setBusy(false);
    if (!failure.empty()) {
        error(ws, "The registration could not be mailed: " + failure);
        return false;
    }
    ws.prompter.message("Your registration has been sent!", "Sent!");
    NameListUpkeep(ws, forms, kind);
    return true;
}

void PrintClick(Workspace& ws, RegistrationForms& forms, RegKind kind, TextPrinter& printer) {
    if (ItemName(forms, kind).empty()) {
        information(ws, EmptyNameMessage(kind));
        return;
    }
    // Backing out of the printer choice ends the click without a message.
    if (!printer.choose()) return;
    if (std::string failure = printer.print(TemplateView(forms, kind), TemplateViewFont(kind)); !failure.empty())
        error(ws, "The registration could not be printed: " + failure);
}

void NameListUpkeep(Workspace& ws, RegistrationForms& forms, RegKind kind) {
    ItemRefs r = refs(forms, kind);
    // Any operation other than "N" or "D", such as "M", leaves the list and the files as they are.
    if (r.operation == "N") {
        AddToNameList(ws, kind, r.name);
    } else if (r.operation == "D") {
        auto& list = NameList(ws, kind);
        // Only an entry chosen from the list (and still standing in the field)
        // leaves it; a typed name removes nothing.
        if (r.nameIndex >= 0 && size_t(r.nameIndex) < list.size() && list[size_t(r.nameIndex)] == r.name)
            list.erase(list.begin() + r.nameIndex);
        // Once an entry is gone, the positions after it shift, so the old index could point at
        // another name.
        r.nameIndex = -1;
        // The files go only after the shortened list has been saved; otherwise a failed save could
        // leave a name in the stored list whose files are already deleted.
        if (!SaveNameList(ws, kind)) return;
        removeFile(ws, r.recordFile);
        removeFile(ws, r.templateFile);
    }
}

}  // namespace vardolin
