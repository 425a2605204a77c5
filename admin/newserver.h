// The New Server Wizard (TnewservfrmFields): adds a server to the managed servers.
// Given the server's computer name, its domain, its operating system and the
// Windows directory of its machine, it creates the data directory
// "vardolin\zones" under that directory, writes a first boot file "named.boot"
// there, records the server in the settings store and makes it the active
// server.
//
// The wizard is a plain set of fields named as its window's controls, plus
// the page shown. The window shows them, copies what the user typed in, and
// calls the handlers below; every message goes through ws.prompter. Nothing
// on disk changes before "Finish", apart from the two folders that choosing
// the Windows directory creates.
//
// Driving it:
//   shown:   ShowNewServerWizard (the "Add New Server" button and the menu
//            entry "Server" > "Add Server").
//   page 1:  BitBtn3Click "Next", cancelClick "Cancel", Button1Click
//            "Browse" (the server's computer).
//   page 2:  browsebtnClick "Browse", BitBtn4Click "Back", BitBtn1Click "Next".
//   page 3:  BitBtn5Click "Back", BitBtn6Click "Finish".
//   closed:  FormClose (the close box; "Cancel" closes too).
// While `visible` is true the main window takes no input; `hideWindow`, when
// set, is called at the moment the wizard hides itself in the middle of
// "Finish", so that the questions of the server's first load come out over the
// main window.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"

namespace vardolin {

enum class ServerWizardPage { ServerWizard = 1, WindowsDirectory = 2, ServerDefaults = 3 };

struct TnewservfrmFields {
    bool visible = false;
    ServerWizardPage page = ServerWizardPage::ServerWizard;

    // Page 1.
    std::string name;       // the server's computer name
    std::string firstzone;  // its domain; after "Next" the key's qualifier
    std::string defaultos;  // "Windows 95", "Windows NT 4.X", "Windows NT 3.X", "Windows NT 3.X with Shell"
    std::string filename = "named.boot";  // hidden, read-only
    bool secondary = false;               // "Convert imported server files to secondary"

    // Page 2.
    std::string dirlabel = "Not Selected";  // the chosen Windows directory
    std::string dfiles;                     // hidden: dirlabel + "\vardolin\zones"
    std::string windowsdir;                 // typed Windows directory (Windows NT 3.x)
    bool windowsdirInUse = false;           // windowsdir shown instead of the browse controls

    // Page 3.
    std::string emailaddr, serial, refresh, retry, expire, minimum;

    // Hidden: the answer of the drive-mapping dialog.
    std::string drivetransfer;

    // Called when "Finish" hides the wizard (optional).
    std::function<void()> hideWindow;
};

// The four entries of `defaultos`, in their order.
const std::vector<std::string>& ServerOperatingSystems();

// OsLevel(): 4 for "Windows NT 3.X with Shell", 3 for "Windows NT 3.X" (the
// active server's operating system), otherwise the local system's major
// version.
int OsLevel(const Workspace& ws);

// "Add New Server": the program's directory becomes current; the fields are
// emptied and filled with their initial values; page 1 is shown.
void ShowNewServerWizard(Workspace& ws, TnewservfrmFields& f);

// "Cancel" and the close box: hides the wizard and empties its fields.
void FormClose(Workspace& ws, TnewservfrmFields& f);
inline void cancelClick(Workspace& ws, TnewservfrmFields& f) { FormClose(ws, f); }

// Page 1 "Browse": the chosen computer's name into `name`. With no network
// neighbourhood on this system, a computer is chosen as a folder named after
// it (a mount point such as /net/alpha); the folder's name is taken.
void Button1Click(Workspace& ws, TnewservfrmFields& f);

// Page 1 "Next": checks the name, the boot file name and the domain; makes the
// domain the key's qualifier; shows page 2. False when a check kept page 1.
bool BitBtn3Click(Workspace& ws, TnewservfrmFields& f);

// Page 2 "Browse": the Windows directory; creates its "vardolin\zones".
void browsebtnClick(Workspace& ws, TnewservfrmFields& f);

// Page 2 "Back" and page 3 "Back".
void BitBtn4Click(Workspace& ws, TnewservfrmFields& f);
void BitBtn5Click(Workspace& ws, TnewservfrmFields& f);

// Page 2 "Next": checks the Windows directory, asks for the confirmations;
// shows page 3. False when page 2 stays.
bool BitBtn1Click(Workspace& ws, TnewservfrmFields& f);

// Page 3 "Finish": checks the fields, then creates the server, records it and
// loads it. False when a check (or the first boot file's write) kept page 3.
bool BitBtn6Click(Workspace& ws, TnewservfrmFields& f);

// Writes the first boot file of the new server into the current directory
// (the Windows directory) and loads it. False, after telling the user, when
// the file could not be written.
bool CreateBootFile(Workspace& ws, TnewservfrmFields& f);

}  // namespace vardolin
