// Deleting a managed server for good: its boot file and every file directly in
// its data directory are removed from disk, its row leaves the settings store,
// and, when it was the active server, the working state returns to no server
// loaded.
//
// Driving it:
//   "Delete Server" / "Server" > "Delete Selected": DeleteServerCommand; when
//   it returns true the dialog Tdeleteserverfrm is shown (ShowDeleteServerDialog
//   fills its list). Its "Delete" is deleteserverClick; "Cancel" only closes it.
//
// Only files are deleted, never folders, and only in folders that are the
// server's own: a data directory that is a drive's or the file system's root,
// the boot file's own folder or one above it, or a folder holding the home,
// the program's or the settings folder, is refused with a message and left
// whole.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"

namespace vardolin {

struct Tdeleteserverfrm {
    bool visible = false;
    std::vector<std::string> serverlist;  // the selector's entries, in its order
    int selected = -1;                    // ItemIndex of serverlist, -1 for none
};

// "Delete Server" and "Delete Selected": false, after "There are no servers to
// delete!", when the selector lists none; true when the dialog is to be shown.
bool DeleteServerCommand(Workspace& ws);

// Showing the dialog: serverlist := the selector's entries, nothing selected.
void ShowDeleteServerDialog(Workspace& ws, Tdeleteserverfrm& f);

// "Delete": deletes the selected server. True when it closed the dialog.
bool deleteserverClick(Workspace& ws, Tdeleteserverfrm& f);

// "Cancel".
void cancelClick(Workspace& ws, Tdeleteserverfrm& f);

// Deletes one server: its files and settings row, and the active server's
// state when `isActive`.
void DeleteServer(Workspace& ws, const std::string& bootPath, const std::string& key, bool isActive);

// The files and the settings row of one server.
void DeleteServerFiles(Workspace& ws, const std::string& bootPath, const std::string& key);

// Whether the files directly in the host folder `dir` may be deleted as the
// data directory of the server whose boot file is `bootFile` (a host path;
// empty when unknown).
bool IsServersOwnFolder(const Workspace& ws, const std::filesystem::path& dir, const std::filesystem::path& bootFile);

}  // namespace vardolin
