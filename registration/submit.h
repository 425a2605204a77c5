// The "Review & Submit" pages: showing the finished template in the kind's
// template view, mailing it to the registry, printing the view; and the name
// list upkeep that follows showing and mailing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"
#include "registration/regitems.h"
#include "registration/smtp.h"

namespace vardolin {

// The platform's printing: the print dialog, then a text stream to the
// printer chosen.
class TextPrinter {
public:
    virtual ~TextPrinter() = default;
    // Shows the print dialog; false when it was cancelled.
    virtual bool choose() = 0;
    // Prints the lines, one printed line each, in the font given, breaking
    // pages where the page is full. Empty on success, otherwise the reason.
    virtual std::string print(const std::vector<std::string>& lines, const ViewFont& font) = 0;
};

// The lines split into pages of `linesPerPage` lines (at least one line a
// page); no lines give no pages.
std::vector<std::vector<std::string>> PaginateLines(const std::vector<std::string>& lines, int linesPerPage);

// The kind's name field and template view.
const std::string& ItemName(const RegistrationForms& forms, RegKind kind);
std::vector<std::string>& TemplateView(RegistrationForms& forms, RegKind kind);

// The template view as the screen shows it: the value of each authorization
// info line ("0c. Auth Info...", and the contact's "3b. Auth Info..." when its
// scheme line 3a reads "CRYPT-PW") replaced by "********" when it is not
// empty. The view itself keeps the values: it is what is mailed and printed,
// the registration the registry needs.
inline constexpr std::string_view kMaskedValue = "********";
std::vector<std::string> ShownTemplateView(RegKind kind, const std::vector<std::string>& view);

// The message shown when the kind's name field is empty.
std::string_view EmptyNameMessage(RegKind kind);

// The mail subject of an item: the name and the kind's text, cut to 255
// characters.
std::string MailSubject(RegKind kind, std::string_view name);

// Show Form (ShowForm, HostShowForm, ContactShowForm).
void ShowFormClick(Workspace& ws, RegistrationForms& forms, RegKind kind);
// Mail (BitBtn2, HostMailtoNic, ContactMailtoNic). Returns true when sent.
bool MailClick(Workspace& ws, RegistrationForms& forms, RegKind kind, MailTransport& transport);
// Print (DomainPrintBttn, HostPrintBttn, BitBtn5): prints the view as it stands.
void PrintClick(Workspace& ws, RegistrationForms& forms, RegKind kind, TextPrinter& printer);

// Name list upkeep after Show and after a successful Mail: a new item's name
// joins the list; a deleted item's chosen entry leaves it, and the item's
// record and template files are deleted.
void NameListUpkeep(Workspace& ws, RegistrationForms& forms, RegKind kind);

}  // namespace vardolin
