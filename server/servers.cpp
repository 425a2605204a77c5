// Picking a managed server and making it the active one.
#include "server/servers.h"

#include "core/dialogs.h"
#include "core/text.h"
#include "server/bootfile.h"
#include "server/notifications.h"

namespace vardolin {

void SelectServer(Workspace& ws) {
    auto& md = ws.maindata;
    const std::string text = ws.main.servercomboboxText;
    if (text.empty() || text == " ") {
        ws.prompter.message("You must first select a server.", "Attention.");
        return;
    }
    const std::string withAt = text + "@";
    const ServerRow* found = nullptr;
    for (const auto& row : md.StringGrid1) {
        if (row.key == text || startsWith(row.key, withAt)) {
            found = &row;
            break;
        }
    }
    if (!found) {
        ws.prompter.message("Server record not found.", "Error");
        return;
    }
    // Copies first: the row lives in the table the load may see rebuilt.
    const ServerRow row = *found;
    md.firstzone = after(row.key, "@");
    md.tobeloaded = row.path;
    md.tobelname = row.key;
    LoadServer(ws);
}

namespace {

// The active server's boot file read into the catalogue and the trees filled
// from it; then the automatic backup when `backup` and it is on.
void loadActiveServer(Workspace& ws, bool backup) {
    auto& md = ws.maindata;
    ws.prompter.setBusy(true);
    ws.cwd = ws.main.exepath;

    ws.prompter.setProgressCaption("Loading Data Files...");
    ShowProgress(ws.prompter, 20);

    // A failed load has told the user already; the trees show what was read.
    (void)LoadBootFile(ws, false);

    ShowProgress(ws.prompter, 40);
    ShowProgress(ws.prompter, 60);
    auto& notes = ws.notifications<ServerNotifications>();
    notes.primaryZonesChanged.notify();
    ShowProgress(ws.prompter, 80);
    notes.secondaryZonesChanged.notify();
    ShowProgress(ws.prompter, 90);

    if (backup && ws.main.autoback) {
        ws.prompter.setStatus("Data files have been saved.");
        notes.backupDue.notify();
    }

    ShowProgress(ws.prompter, 100);
    ws.prompter.setProgressCaption("Progress...");
    HideProgress(ws.prompter);

    ws.main.servercomboboxText = before(md.tobelname, "@");

    ws.prompter.setBusy(false);
}

}  // namespace

void LoadServer(Workspace& ws) {
    auto& md = ws.maindata;
    ws.debug.line("--Begin LoadServer Main");
    if (md.tobelname.empty() || md.tobelname == " ") {
        ws.prompter.setBusy(true);
        ws.cwd = ws.main.exepath;
        ws.prompter.message("You must first select a server.", "Error");
        ws.prompter.setBusy(false);
        return;
    }
    loadActiveServer(ws, true);
    ws.debug.line("--End LoadServer Main");
}

void ReloadServer(Workspace& ws) {
    const auto& md = ws.maindata;
    if (md.tobelname.empty() || md.tobelname == " " || md.tobeloaded.empty()) return;
    ws.debug.line("--Begin ReloadServer");
    loadActiveServer(ws, false);
    ws.debug.line("--End ReloadServer");
}

}  // namespace vardolin
