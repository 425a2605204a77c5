// What keeps and fills the registration forms: the record file of each item
// ("domains/" + name + ".ini" and so on in the per-user data folder, mode
// 0600), the lists of known names ("domains.cbx", "hosts.cbx", "Contacts.cbx"
// in the data folder), the defaults kept in the settings store ("Save as
// Default"), and the rules of the forms: the authorization scheme, the
// new/modify/delete choice, the copy buttons and the clear buttons. The data
// folder does not move with the current directory, so a record saved once is
// found again by its name whichever server is active.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"
#include "registration/regitems.h"

namespace vardolin {

// --- record files ---

// Write the item's record into `file` (mode 0600: it holds the password):
// each value replaces its line, the file's other lines stay. Returns an empty text on success, otherwise why the
// file could not be written (the old file then stays whole).
std::string WriteDomainRecord(const DomainReg& r, const std::filesystem::path& file);
std::string WriteHostRecord(const HostReg& r, const std::filesystem::path& file);
std::string WriteContactRecord(const ContactReg& r, const std::filesystem::path& file);

// Load record, run on every change of the item's name field: creates the
// kind's folder when missing, remembers the record file's path text in the
// form and, when the file exists, sets every field it keeps (a value missing
// from it empties its field) and the radio choices it holds. Returns whether a
// record was read. A name that cannot be a file name finds no record. A name
// without a record that follows one with a record is a new item: the form
// goes back to the "New" operation.
bool LoadDomainRecord(Workspace& ws, DomainForm& form);
bool LoadHostRecord(Workspace& ws, HostForm& form);
bool LoadContactRecord(Workspace& ws, ContactForm& form);
bool LoadRecord(Workspace& ws, RegistrationForms& forms, RegKind kind);

// --- name lists ---

// The list file of the kind ("domains.cbx", "hosts.cbx", "Contacts.cbx") and
// the list it holds in the working state.
std::string_view NameListFile(RegKind kind);
std::vector<std::string>& NameList(Workspace& ws, RegKind kind);

// Writes the kind's list file (one name a line). False, after an error box,
// when it cannot be written.
bool SaveNameList(Workspace& ws, RegKind kind);

// Adds the name to the kind's list when it is not there yet (the contact list
// stays sorted) and saves the list. True when the list is unchanged or saved.
bool AddToNameList(Workspace& ws, RegKind kind, const std::string& name);

// Sorts a contact list as its combo box does (without regard to case).
void SortContactList(std::vector<std::string>& list);

// --- defaults ---

// "Save as Default" (DomainDefultButton, HostDefaultButton,
// ContactDefaultButton): writes the kind's defaults into the settings store,
// and the values a settings load reads back into the working state. The
// kind's passwords (RegistrationPasswordValues) go with them only when
// `keepPassword` (the check box beside the button) is set; otherwise they are
// left out and the ones the store held are removed. The choice itself is kept
// too. False, after an error box, when the store cannot be read or written.
bool SaveDomainDefaults(Workspace& ws, const DomainReg& r, bool keepPassword = false);
bool SaveHostDefaults(Workspace& ws, const HostReg& r, bool keepPassword = false);
bool SaveContactDefaults(Workspace& ws, const ContactReg& r, bool keepPassword = false);

// After a settings load: puts the defaults of the three sections into the
// fields (overwriting them), sets the forms' keep-password boxes and sorts the
// contact list. The lists themselves
// are ws.registration's.
void ApplyRegistrationSettings(Workspace& ws, RegistrationForms& forms);

// --- form rules ---

// The domain's authorization scheme rule, run when the text of AuthScheme
// changes: "CRYPT-PW" enables AuthInfoEdit and captions it "Password";
// "MAIL-FROM" and "PGP" disable it and caption it "n/a"; other texts change
// nothing. The host's scheme follows the same rule for HostAuthInfo.
void AuthSchemeChange(DomainForm& form);
void HostAuthSchemeChange(HostForm& form);

// The operation radio buttons.
void NewDomainRadioClick(DomainForm& form);
void ModifyDomainRadioClick(DomainForm& form);
void DeleteDomainRadioClick(Workspace& ws, DomainForm& form);
void NewHostRadioClick(HostForm& form);
void ModifyHostRadioClick(HostForm& form);
void DeleteHostRadioClick(Workspace& ws, HostForm& form);
void NewContactRadioClick(ContactForm& form);
void ModifyContactRadioClick(ContactForm& form);
void DeleteContactRadioClick(Workspace& ws, ContactForm& form);

// The copy buttons of the domain's "Org", "Admin", "Technical" and "Billing"
// pages, by control name ("O1" ... "O7", "A1" ... "A7", "T1" ... "T7", "B1"
// ... "B7", "BitBtn32"). False for any other name.
bool DomainCopyClick(DomainReg& r, std::string_view button);
const std::vector<std::string>& DomainCopyButtons();

// The clear buttons by control name: "O8", "A8", "T8", "BitBtn33", "BitBtn3",
// "BitBtn4" (domain), "HostCancel" (host), "ContactClear" (contact). They
// empty texts; the buttons that clear a whole form ("BitBtn4", "HostCancel",
// "ContactClear") also put it back on the "New" operation. False for any
// other name.
bool DomainClearClick(DomainReg& r, std::string_view button);
void HostCancelClick(HostForm& form);
void ContactClearClick(ContactForm& form);

}  // namespace vardolin
