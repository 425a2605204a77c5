// The per-user settings store and the working state it fills.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"

namespace vardolin {

// Fills the working state from the store.
void LoadSettings(Workspace& ws);

// Writes the working state to the store (other values of the store are kept).
// Returns false, after telling the user, when the file could not be written.
bool SaveSettings(Workspace& ws);

// Makes `defaultserial` begin with today's date.
void RefreshDefaultSerial(Workspace& ws);

// Asks for the administrator's address while none is set.
void EnsureAdminAddress(Workspace& ws);

// "Update Defaults".
void UpdateDefaults(Workspace& ws);

// "Reset Domain Defaults".
void ResetDomainDefaults(Workspace& ws);

// Leaving one of the five SOA default fields: checks it, shows the field's
// message and empties it when it is not a signed 32-bit whole number.
enum class SoaDefaultField { Serial, Refresh, Retry, Expire, Minimum };
bool CheckSoaDefaultField(Workspace& ws, SoaDefaultField field);

// The local drive letter recorded in the settings section "MAPPING" for a
// server's computer name; empty when none is recorded. Read from the store's
// file directly.
std::string MappingLetterFor(const Workspace& ws, std::string_view computerName);

// Records the drive letter under the computer name in "MAPPING" and writes the
// store's file at once. Returns false, after telling the user, when the file
// could not be written.
bool SetMappingLetter(Workspace& ws, std::string_view computerName, std::string_view letter);

// The value names of the registration sections "DomainReg", "HostReg" and
// "ContactReg", in their order; empty for any other section name.
const std::vector<std::string>& RegistrationValueNames(std::string_view section);

}  // namespace vardolin
