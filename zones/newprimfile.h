// Creating and deleting primary zones: the "Create a new Primary Zone..."
// dialog (TcreatenewprimFields), the Delete Primary command and the deletion proper.
// The window shows the dialog's fields, copies the typed name in, and calls the
// handlers; they report every refusal through ws.prompter.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"
#include "platform/files.h"

namespace vardolin {

// The hidden maintenance name: typed into the dialog it reveals the "X" button
// instead of creating a zone.
inline constexpr std::string_view kHiddenZoneName = "LET US SEE BELOW";

// "Create a new Primary Zone..."
struct TcreatenewprimFields {
    bool visible = false;
    std::string newname;  // "Please enter a new Domain Name: (Zone)"
};

// "New Primary": shows the dialog (not modal).
void createprimwizClick(Workspace& ws, TcreatenewprimFields& form);

// "Cancel": hides the dialog.
void CancelBtnClick(Workspace& ws, TcreatenewprimFields& form);

// "Start Wizard". True when the zone was created (its file, catalogue entry and
// boot line exist, it is loaded and current, the dialog is hidden and the
// wizard was asked to show). False when the name was refused, the maintenance
// name was typed, or a file could not be written; the dialog then stays open
// with the name as typed, and nothing was changed.
bool CreatePrimaryZone(Workspace& ws, TcreatenewprimFields& form);

// "Delete Primary" (also the tree's Delete on a zone node, and the wizard's
// leave with stealth "ON"): the selection test, the question, the deletion,
// and the primary zones announced as changed unless the wizard is showing.
// True when the zone was deleted.
bool deleteprimClick(Workspace& ws);
// The same command for the zone `zone` rather than the current one.
bool deleteprimClick(Workspace& ws, std::string_view zone);

// Removes the zone: every host record through the host editor's delete (one
// zone save each), then the file, the catalogue entry and the boot line; the
// boot file is written and reloaded. True when the zone is gone.
bool DeletePrimaryZone(Workspace& ws, std::string_view zone);

// --- shared with fast add ---

// The zone a typed name stands for: lower case, one final "." dropped (a zone
// name typed as absolute names the same zone).
std::string NewZoneName(std::string_view typed);

// The checks a typed name for a new zone passes, in order, each message titled
// "Attention!": a known top-level domain and a shape a name server reads as a
// zone name, no barred characters, not already a primary or secondary zone of
// the catalogue nor one of `alsoTaken` (compared as zones, without regard to
// case). False after telling the user.
bool CheckNewZoneName(Workspace& ws, std::string_view typed, const std::vector<std::string>& alsoTaken = {});

// Appends a zone to the catalogue lists: primdns (the zone), primfiles (the
// file, lowercased) and primlines (zone, five blanks, file).
void AppendPrimaryEntry(Workspace& ws, const std::string& zone, const std::string& file);
// Takes the last entry AppendPrimaryEntry made off the three lists again.
void DropLastPrimaryEntry(Workspace& ws);

// A zone file written for a new zone, with what it replaced, so that a failed
// step after it can put the folder back as it was.
struct NewZoneFile {
    std::filesystem::path path;
    std::optional<std::string> previous;  // the bytes of the file it replaced

    // Removes the file, or writes back the one it replaced.
    void undo() const;
};

// Writes `bytes` atomically as `target`, keeping what it replaces. On failure
// tells the user (title "Error...") and returns nullopt; nothing was changed.
// A run that writes many zones sweeps their folder of leftover temporary files
// once itself and passes Sweep::No.
std::optional<NewZoneFile> WriteNewZoneFile(Workspace& ws, const std::filesystem::path& target,
                                            std::string_view fileName, std::string_view bytes,
                                            platform::Sweep sweep = platform::Sweep::Yes);

}  // namespace vardolin
