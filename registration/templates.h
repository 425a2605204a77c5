// The registry's plain-text templates: the domain template (version 4.0, with
// the registration agreement inside it), the host template (1.0) and the
// contact template (1.0), produced from the fields of the registration tabs
// and written as text files in the per-user data folder, each followed by the
// item's record file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"
#include "registration/regitems.h"

namespace vardolin {

// The registration agreement: 145 lines, 20 of them empty.
const std::vector<std::string>& RegistrationAgreement();

// The template texts, every line ended by CR LF. `processed` is the text after
// "Processed ". No field is checked; a value with line breaks (the comments)
// runs on over lines of its own.
std::string DomainTemplateText(const DomainReg& r, std::string_view processed);
std::string HostTemplateText(const HostReg& r, std::string_view processed);
std::string ContactTemplateText(const ContactReg& r);

// The kind's folder in the data folder: "domains", "hosts", "contacts".
std::string_view KindFolderName(RegKind kind);

// The path text of the kind's folder in the per-user data folder
// (DataFolder(ws)), whatever the current directory is.
std::string KindFolderText(const Workspace& ws, RegKind kind);

// Creates the data folder and the kind's folder when they are missing, both
// private to the user (mode 0700; a folder of the same name in another case is
// used as it is). Returns its host path, nullopt when it cannot be resolved. A
// folder that cannot be created is not reported here: the files in it then
// cannot be opened.
std::optional<std::filesystem::path> EnsureKindFolder(const Workspace& ws, RegKind kind);

// True when the item's name can stand as a file name inside the kind's folder:
// not empty, not "." or "..", and free of control characters and of the
// characters that separate or are barred in path names (\ / : * ? " < > |).
bool IsUsableItemName(std::string_view name);

// The builders: write the template file of the item currently on its tab
// ("domains/" + name + ".txt" and so on in the data folder), then its record
// file (same name, ".ini"), both with mode 0600, and remember both path texts
// in the form. A file that cannot be created or written is reported in an error box
// and ends the build (false); the template view is not touched.
bool domainreg(Workspace& ws, RegistrationForms& forms);
bool hostreg(Workspace& ws, RegistrationForms& forms);
bool contactreg(Workspace& ws, RegistrationForms& forms);
bool BuildTemplate(Workspace& ws, RegistrationForms& forms, RegKind kind);

// The error box of a file that could not be created or written.
void ReportFileError(Workspace& ws, std::string_view pathText, std::string_view reason);

}  // namespace vardolin
