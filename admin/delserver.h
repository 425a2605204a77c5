// Deleting a managed server for good: its boot file and the files of its
// data directory that the boot file names (zone, reverse, secondary and cache
// files) are removed from disk, its row leaves the settings store, and, when
// it was the active server, the working state returns to no server loaded.
//
// Driving it:
//   "Delete Server" / "Server" > "Delete Selected": DeleteServerCommand; when
//   it returns true the dialog TdeleteserverfrmFields is shown (ShowDeleteServerDialog
//   fills its list). Its "Delete" is deleteserverClick; "Cancel" only closes it.
//
// Only files are deleted, never folders, and only inside folders that are the
// server's own: a data directory that is a drive's or the file system's root,
// the boot file's own folder or one above it, or a folder holding the home,
// the program's or the settings folder, is refused with a message and left
// whole, and so is one that belongs to another account. A name that leads
// out of the data directory is left alone; a link is removed itself, never
// what it points to. Before anything goes, the boot file, the data directory
// and the list of its files are shown and the user is asked; declining leaves
// the server as it was.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"

namespace vardolin {

// What deleting one server removes, as shown to the user before it goes.
struct DeletionPlan {
    std::string bootFile;            // the boot file's path text; empty when it stays
    std::string folder;              // the data directory's path text
    std::vector<std::string> files;  // the files that go, as paths from `folder`
    std::vector<std::string> kept;   // names the boot file gives that stay: "name: why"
};

// The question that shows a plan: the boot file, the data directory and its
// files, and what stays.
std::string DeletionPlanText(const DeletionPlan& plan);

// Asks whether the plan's files are to go; true to go on. Unset: the question
// DeletionPlanText words, in a box titled "Delete Server" with Yes and No.
using ConfirmDeletion = std::function<bool(const DeletionPlan&)>;

struct TdeleteserverfrmFields {
    bool visible = false;
    std::vector<std::string> serverlist;  // the selector's entries, in its order
    int selected = -1;                    // ItemIndex of serverlist, -1 for none
    ConfirmDeletion confirm;              // how the files to delete are shown
};

// "Delete Server" and "Delete Selected": false, after "There are no servers to
// delete!", when the selector lists none; true when the dialog is to be shown.
bool DeleteServerCommand(Workspace& ws);

// Showing the dialog: serverlist := the selector's entries, nothing selected.
void ShowDeleteServerDialog(Workspace& ws, TdeleteserverfrmFields& f);

// "Delete": deletes the selected server. True when it closed the dialog.
bool deleteserverClick(Workspace& ws, TdeleteserverfrmFields& f);

// "Cancel".
void cancelClick(Workspace& ws, TdeleteserverfrmFields& f);

// Deletes one server: its files and settings row, and the active server's
// state when `isActive`. False when the user declined the files shown; then
// nothing has changed.
bool DeleteServer(Workspace& ws, const std::string& bootPath, const std::string& key, bool isActive,
                  const ConfirmDeletion& confirm = {});

// The files and the settings row of one server. Without a boot file to name
// them, the files of the data directory are those the program names its own
// (".DNS" files directly in it). False when the user declined.
bool DeleteServerFiles(Workspace& ws, const std::string& bootPath, const std::string& key,
                       const ConfirmDeletion& confirm = {});

// Whether the files directly in the host folder `dir` may be deleted as the
// data directory of the server whose boot file is `bootFile` (a host path;
// empty when unknown).
bool IsServersOwnFolder(const Workspace& ws, const std::filesystem::path& dir, const std::filesystem::path& bootFile);

}  // namespace vardolin
