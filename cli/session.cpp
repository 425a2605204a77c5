/*
 * Builds the workspace a command runs on without windows, and works out which folders such a
 * command may write. The constructor starts the workspace and subscribes the trees and the wizard
 * to its notifications; useServer or selectServer then loads a server, openZone finds a zone in
 * the primary tree, and finish stores the settings. GuardedFolders stands apart: it reads the
 * settings store directly and needs no Session.
 */
#include "cli/session.h"

#include "core/settings.h"
#include "core/settings_store.h"
#include "core/text.h"
#include "ops/backup.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sysinfo.h"
#include "server/bootfile.h"
#include "server/notifications.h"
#include "server/paths.h"
#include "server/servers.h"
#include "zones/notifications.h"

namespace vardolin::cli {

namespace fs = std::filesystem;

Session::Session(const Answers& a) {
    p.answers = a;
    // As the main window starts: the settings file, the per-user data folder
    // as the fixed working folder, the platform, the settings.
    ws.settingsFile = DefaultSettingsFile();
    ws.datafolder = DefaultDataFolder();
    (void)MakePrivateFolder(ws.datafolder);
    ws.main.exepath = ws.datafolder.string();
    ws.main.path = ws.main.exepath;
    ws.cwd = ws.main.exepath;
    StartWorkspace(ws);

    // The lambdas hold `this`, so a Session must stay where it was made. `follow` is declared
    // after the workspace, trees and wizard, so its subscriptions end before those are destroyed.
    follow = FollowPrimaryTree(ws, tree);
    follow.push_back(ws.notifications<ServerNotifications>().secondaryZonesChanged.subscribe(
        [this] { FillSecondaryTree(ws, sectree); }));
    follow.push_back(ws.notifications<ZoneNotifications>().zoneAwaitsWizard.subscribe([this](const std::string& zone) {
        wiz.name = zone;
        FormShow(ws, wiz);
    }));
}

bool Session::selectServer(const std::string& name) {
    ws.main.servercomboboxText = name;
    SelectServer(ws);
    // Success is read from the workspace: the selection worked if the current server's name is now
    // exactly the one asked for.
    return ws.main.servername == name;
}

bool Session::useServer(const std::string& wanted) {
    std::string name = wanted;
    if (name.empty()) {
        StoreRead read = ReadSettingsStore(ws.settingsFile);
        std::string kept = read.store.text(kCliSection, kActiveServerValue);
        // A kept name counts only while it is still in the list. With "ns1" kept and only "ns2"
        // listed, the next rule picks "ns2"; with "ns2" and "ns3" listed, the user is told to
        // choose.
        for (const std::string& item : ws.main.serverItems)
            if (item == kept) name = kept;
        if (name.empty() && ws.main.serverItems.size() == 1) name = ws.main.serverItems.front();
    }
    if (name.empty()) {
        p.message("No server is selected. Name one with --server NAME or 'vardolin-cli server select NAME'.",
                  "Attention.");
        return false;
    }
    return selectServer(name);
}

int Session::openZone(const std::string& typed) {
    // Case and one final dot do not matter: "Example.COM." is looked up as "example.com". Row
    // texts are only lower-cased, so they are expected without the dot.
    std::string zone = toLowerAscii(typed);
    if (!zone.empty() && zone.back() == '.') zone.pop_back();
    for (size_t i = 0; i < tree.TreeView1.size(); ++i) {
        if (toLowerAscii(tree.TreeView1[i].text) != zone) continue;
        const NodeRef ref{int(i)};
        TreeView1MouseDown(ws, tree, false, 0, 0, ref);
        TreeView1Expanding(ws, tree, ref);
        return int(i);
    }
    p.message("The zone " + typed + " is not a primary zone of the server " + ws.main.servername + ".", "Error");
    return -1;
}

bool Session::finish() {
    bool ok = SaveSettings(ws);
    if (!activeServer.empty()) {
        // Read again after SaveSettings, so that adding the active server keeps what was just
        // saved.
        StoreRead read = ReadSettingsStore(ws.settingsFile);
        // A store that could not be read is not written back, which would replace the file with
        // incomplete contents.
        if (read.error.empty()) {
            read.store.set(kCliSection, kActiveServerValue, activeServer);
            if (std::string why = WriteSettingsStore(ws.settingsFile, read.store); !why.empty()) {
                p.message("The settings " + ws.settingsFile.string() + " could not be written: " + why + ".", "Error!");
                ok = false;
            }
        }
    }
    return ok;
}

namespace {

// The data directory a boot file names, as a host folder (best effort: the
// first "directory" line, resolved through the drive table).
std::optional<fs::path> bootDirectory(const platform::DriveTable& drives, const fs::path& boot) {
    auto text = platform::readFile(boot);
    if (!text) return std::nullopt;
    for (const std::string& line : platform::splitLines(*text)) {
        const std::string d = BootDirective(line);
        if (!startsWith(d, "directory ")) continue;
        // 10 is the length of "directory " with its blank; further blanks on either side are
        // trimmed, so "directory   data " gives "data".
        std::string dir = d.substr(10);
        while (!dir.empty() && dir.front() == ' ') dir.erase(0, 1);
        while (!dir.empty() && dir.back() == ' ') dir.pop_back();
        return platform::resolve(drives, boot.parent_path().string(), undoubleBackslashes(dir));
    }
    return std::nullopt;
}

}  // namespace

// The list may hold duplicates, nested folders and folders that do not exist yet; RunInScratch
// sorts these out. Making a Session instead would already write, since its constructor prepares
// the data folder.
std::vector<fs::path> GuardedFolders() {
    std::vector<fs::path> out;
    const fs::path settings = DefaultSettingsFile();
    out.push_back(settings.parent_path());
    out.push_back(DefaultDataFolder());
    StoreRead read = ReadSettingsStore(settings);
    platform::DriveTable drives;
    // The drives come before the servers because the boot files' paths are resolved through this
    // table. Only one-character names with a non-empty folder count.
    if (const SettingsStore::Section* s = read.store.section("Drives"))
        for (const auto& v : s->values)
            if (v.name.size() == 1 && !v.text.empty()) {
                drives.set(v.name[0], v.text);
                out.push_back(v.text);
            }
    if (const SettingsStore::Section* s = read.store.section("Servers"))
        for (const auto& v : s->values) {
            // "Server N" holds the key, blanks, the boot file's path.
            if (!startsWith(v.name, "Server ")) continue;
            // In " 1  C:\dns\boot" the key starts at 1, the blank after it is at 2 and the path
            // starts at 4. The path runs to the end, so it may contain blanks; an entry lacking
            // either part is skipped.
            std::string_view entry = v.text;
            const size_t key = entry.find_first_not_of(' ');
            if (key == std::string_view::npos) continue;
            const size_t blank = entry.find(' ', key);
            if (blank == std::string_view::npos) continue;
            const size_t at = entry.find_first_not_of(' ', blank);
            if (at == std::string_view::npos) continue;
            auto boot = platform::resolve(drives, {}, entry.substr(at));
            if (!boot) continue;
            // The boot file's folder is added even when the file cannot be read; the data
            // directory needs a readable file with a "directory" line.
            out.push_back(boot->parent_path());
            if (auto dir = bootDirectory(drives, *boot)) out.push_back(*dir);
        }
    return out;
}

}  // namespace vardolin::cli
