// The per-user settings store and the working state it fills.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings_store.h"
#include "core/workspace.h"

namespace vardolin {

// What the settings announce (ws.notifications<SettingsNotifications>()).
struct SettingsNotifications {
    // A settings load read the registration forms' defaults and name lists
    // into ws.registration.
    Notification<> registrationLoaded;
};

// Fills the working state from the store; then registrationLoaded.
void LoadSettings(Workspace& ws);

// The start of a run, as the main window and the command line make it: the
// platform, a first guess of the server's operating system, the settings, and
// the data folder as the start directory.
void StartWorkspace(Workspace& ws);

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

// A window's place on the screen and its size (its inner area, without the
// frame), and whether it was maximised; the size is the one it returns to
// from maximised.
struct WindowPlacement {
    int x = 0, y = 0, width = 0, height = 0;
    bool maximized = false;
};

// The placement kept under `name` in the section "Window" ("Main Geometry"
// for the main window), stored as "x,y,width,height" with ",maximized" after
// it when it was. Empty when none is kept or the value is damaged (a size
// under 1).
std::optional<WindowPlacement> StoredWindowPlacement(const Workspace& ws, std::string_view name);

// Keeps the placement in the store's file at once, every other value staying.
// Returns false when the file could not be read or written; nobody is told
// (it runs while the window closes).
bool StoreWindowPlacement(const Workspace& ws, std::string_view name, const WindowPlacement& placement);

// The per-user data folder of the run: ws.datafolder, or DefaultDataFolder()
// when none is set.
std::filesystem::path DataFolder(const Workspace& ws);

// Whether the registration passwords of a section ("DomainReg", "HostReg",
// "ContactReg") are kept with its defaults: the "Save as Default" check box,
// held in the working state under this name beside the section's defaults and
// stored as a flag in the section "Registration Passwords" under the section's
// name. Off unless the user ticked it.
inline constexpr std::string_view kKeepPasswordValue = "Keep Password";
bool KeepsRegistrationPassword(const Workspace& ws, std::string_view section);

// The value names of a section's defaults that hold a password: "AuthInfo"
// (domain, host), "ContactAuthorizationInfo" and, when the authentication
// scheme `contactAuthenticationType` is "CRYPT-PW", "ContactAuthenticationInfo".
std::vector<std::string> RegistrationPasswordValues(std::string_view section,
                                                    std::string_view contactAuthenticationType = {});

// Writes a section's flag of "Registration Passwords" into `store`, and takes
// the section's password values out of it when the flag is off.
void SetKeepRegistrationPassword(SettingsStore& store, std::string_view section, bool keep);

// The value names of the registration sections "DomainReg", "HostReg" and
// "ContactReg", in their order; empty for any other section name.
const std::vector<std::string>& RegistrationValueNames(std::string_view section);

}  // namespace vardolin
