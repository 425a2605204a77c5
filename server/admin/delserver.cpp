// Deleting a managed server: its files, its settings row, and the active
// server's state.
#include "server/admin/delserver.h"

#include <cstdlib>
#include <system_error>

#include "core/dialogs.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sysinfo.h"
#include "server/bootfile.h"
#include "server/paths.h"

namespace vardolin {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBootName = "named.boot";

fs::path canonicalOrSelf(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : c;
}

// True when `dir` is `other` or one of the folders above it.
bool isSameOrAbove(const fs::path& dir, const fs::path& other) {
    auto o = other.begin();
    for (const fs::path& part : dir) {
        if (part.empty()) continue;  // a trailing separator
        while (o != other.end() && o->empty()) ++o;
        if (o == other.end() || part != *o) return false;
        ++o;
    }
    return true;
}

// The folder browser, repeated until an existing directory is chosen;
// nullopt when it was cancelled.
std::optional<std::string> pickDirectory(Workspace& ws, std::string_view title) {
    for (;;) {
        auto chosen = ws.prompter.browseFolder(title);
        if (!chosen) return std::nullopt;
        if (!chosen->empty() && platform::directoryExists(ws.drives, {}, *chosen)) return chosen;
    }
}

// A directory line as the boot file's load reads one: its first word, before
// any ";" comment, is "directory". A comment that merely holds the word names
// no data directory.
bool isDirectoryLine(std::string_view line) { return fieldAt(BootDirective(line), 1) == "directory"; }

// The data directory named by the directory line `k` of `lines`, as this
// computer reaches it: the text after the directive's first run of blanks up
// to its comment, doubled backslashes made single, without surrounding blanks;
// for a server reached through a mapped drive (a "MAPPING:" line right after
// it, or the settings value under the computer name) the drive letter is the
// local one, as the boot file's load has it.
std::string dataDirectoryOf(const Workspace& ws, const std::vector<std::string>& lines, size_t k,
                            std::string_view key) {
    std::string path = trimBlanks(undoubleBackslashes(afterBlankRun(BootDirective(lines[k]), 1)));
    std::string mapping;
    if (k + 1 < lines.size() && contains(lines[k + 1], "MAPPING:")) mapping = after(lines[k + 1], " ");
    else mapping = MappingLetterFor(ws, before(key, "@"));
    mapping = trimBlanks(mapping);
    if (!mapping.empty() && platform::isDrivePath(path)) path[0] = mapping[0];
    return path;
}

std::vector<std::string> fileNamesIn(const fs::path& dir, std::error_code& ec) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::error_code e2;
        if (entry.is_regular_file(e2)) names.push_back(entry.path().filename().string());
    }
    return names;
}

// Deletes every file directly in `dir` (no folders), one name at a time so
// that a file that cannot be removed does not keep the others. False when
// some file stayed.
bool deleteFilesIn(const fs::path& dir) {
    std::error_code ec;
    const std::vector<std::string> names = fileNamesIn(dir, ec);
    if (ec) return false;
    for (const std::string& name : names) (void)platform::deleteMatching(dir, name);
    return fileNamesIn(dir, ec).empty() && !ec;
}

}  // namespace

bool IsServersOwnFolder(const Workspace& ws, const fs::path& dir, const fs::path& bootFile) {
    const fs::path d = canonicalOrSelf(dir);
    // The file system's root and the folders right under it.
    int depth = 0;
    for (const auto& part : d.relative_path())
        if (!part.empty()) ++depth;
    if (depth < 2) return false;

    std::vector<fs::path> kept;
    for (const auto& [letter, folder] : ws.drives.entries()) kept.emplace_back(folder);
    if (!bootFile.empty()) kept.push_back(bootFile.parent_path());
    if (const char* home = std::getenv("HOME"); home && *home == '/') kept.emplace_back(home);
    if (auto exe = platform::resolve(ws.drives, {}, ws.main.exepath)) kept.push_back(*exe);
    if (!ws.settingsFile.empty()) kept.push_back(ws.settingsFile.parent_path());
    kept.push_back(platform::configHome());
    kept.push_back(platform::dataHome());
    kept.push_back(platform::stateHome());
    kept.push_back(platform::executableDir());
    for (const fs::path& k : kept)
        if (!k.empty() && isSameOrAbove(d, canonicalOrSelf(k))) return false;
    return true;
}

bool DeleteServerCommand(Workspace& ws) {
    if (ws.main.serverItems.empty()) {
        ws.prompter.message("There are no servers to delete!", "Attention!");
        return false;
    }
    return true;
}

void ShowDeleteServerDialog(Workspace& ws, Tdeleteserverfrm& f) {
    f.serverlist = ws.main.serverItems;
    f.selected = -1;
    f.visible = true;
}

void cancelClick(Workspace&, Tdeleteserverfrm& f) { f.visible = false; }

bool deleteserverClick(Workspace& ws, Tdeleteserverfrm& f) {
    auto& md = ws.maindata;
    // 1.
    if (f.selected < 0 || f.selected >= int(f.serverlist.size())) {
        ws.prompter.message("You must first select a server.", "Attention!");
        return false;
    }
    const std::string name = f.serverlist[size_t(f.selected)];

    // 2. The first row for that computer name.
    const ServerRow* row = nullptr;
    for (const ServerRow& r : md.StringGrid1) {
        if (!r.key.empty() && (r.key == name || startsWith(r.key, name + "@"))) {
            row = &r;
            break;
        }
    }
    if (!row) {
        ws.prompter.message("Server record not found.", "Error");
        return false;
    }
    const ServerRow found = *row;  // the table is rebuilt on the way

    // 3. The server is the active one when the selector names it, or when it
    // is the one loaded (the selector is emptied by every settings load, so
    // its text alone can miss the server that is loaded).
    const bool isActive = name == ws.main.servercomboboxText ||
                          (!md.tobelname.empty() && before(md.tobelname, "@") == name);
    DeleteServer(ws, found.path, found.key, isActive);

    // 4.
    f.serverlist.erase(f.serverlist.begin() + f.selected);
    f.selected = -1;
    ws.prompter.message("Your server has been successfully deleted.", "Attention!");
    f.visible = false;
    return true;
}

void DeleteServer(Workspace& ws, const std::string& bootPath, const std::string& key, bool isActive) {
    auto& main = ws.main;
    auto& md = ws.maindata;
    // 1.
    ws.cwd = main.exepath;
    ws.prompter.setBusy(true);

    // 2.
    ShowProgress(ws.prompter, 30);
    DeleteServerFiles(ws, bootPath, key);
    ShowProgress(ws.prompter, 100);
    HideProgress(ws.prompter);

    // 3. No server loaded: the catalogue, its grids and selections, the
    // active server's fields, the trees and the commands. Every list of the
    // catalogue goes, parallel lists with their partners.
    if (isActive) {
        main.primarygrid.assign(1, {});
        main.secondarygrid.assign(1, {});
        main.secondarygriddisplay.assign(1, {});
        main.servercomboboxText.clear();
        md.datapath.clear();
        main.inifile.clear();
        md.tobelname.clear();
        md.tobeloaded.clear();
        md.firstzone.clear();
        md.primfilename.clear();
        md.primdnsname.clear();
        md.secdnsname.clear();
        md.secipaddr.clear();
        main.servername = "Not Loaded";
        main.path = main.exepath;
        main.realpath.clear();
        for (auto* list : {&main.primlines, &main.seclines, &main.revprimlines, &main.secrevlines,
                           &main.secrevdisplay, &main.paramlines, &main.commonlist, &md.primdns, &md.primfiles,
                           &md.secdns, &md.secfiles, &md.primdnssort, &md.primfilesort, &md.secdnssort,
                           &md.secfilesort})
            list->clear();
        if (ws.hooks.fillPrimaryTree) ws.hooks.fillPrimaryTree();
        if (ws.hooks.fillSecondaryTree) ws.hooks.fillSecondaryTree();
        if (ws.hooks.refreshBootOptions) ws.hooks.refreshBootOptions();
        main.serverCommandsEnabled = false;
        main.deleteprimEnabled = false;
        main.deletesecondarybtnEnabled = false;
        main.deletereversebtnEnabled = false;
    }

    // 4.
    ws.prompter.setBusy(false);
}

void DeleteServerFiles(Workspace& ws, const std::string& bootPath, const std::string& key) {
    auto& p = ws.prompter;
    auto& md = ws.maindata;

    // 1. The data directory: the boot file's last directory line, or a folder
    // the user picks.
    ShowProgress(p, 35);
    const auto bootFile = platform::locate(ws.drives, {}, bootPath);
    std::error_code ec;
    const bool bootExists = bootFile && fs::is_regular_file(*bootFile, ec);
    std::optional<std::string> dataDir;
    if (bootExists) {
        const std::vector<std::string> lines = platform::splitLines(platform::readFile(*bootFile).value_or(""));
        size_t k = lines.size();
        for (size_t i = 0; i < lines.size(); ++i)
            if (isDirectoryLine(lines[i])) k = i;
        ShowProgress(p, 55);
        if (k < lines.size()) {
            dataDir = dataDirectoryOf(ws, lines, k, key);
        } else {
            p.message("A data directory entry could not be found in your named.boot file. Please browse for it now.",
                      "Attention!");
            dataDir = pickDirectory(ws, "Press CANCEL to abort searching for the named.boot.");
        }
    } else {
        p.message("Your named.boot has already been removed. In order for Vardolin to delete your data directory, "
                  "you must locate it.",
                  "Attention!");
        dataDir = pickDirectory(ws, "Your data directory must be updated. Please locate the data directory of this "
                                    "server on your machine.");
    }

    // 2. The files. Cancelling the browser deletes nothing.
    if (dataDir) {
        // The boot file: only a file of the boot file's own name.
        if (bootExists) {
            if (equalsIgnoreCase(bootFile->filename().string(), kBootName)) {
                fs::remove(*bootFile, ec);
                if (ec)
                    p.message("The boot file " + bootPath + " could not be deleted: " + ec.message() + ".",
                              "Attention!");
            } else {
                p.message("The file " + bootPath + " is not a boot file named named.boot. It has not been deleted.",
                          "Attention!");
            }
        }
        // Every file directly in the data directory; its folders stay.
        if (!dataDir->empty() && platform::directoryExists(ws.drives, {}, *dataDir)) {
            ws.cwd = *dataDir;
            const char sep = platform::isHostPath(*dataDir) ? '/' : '\\';
            if (ws.cwd.back() != '\\' && ws.cwd.back() != '/') ws.cwd += sep;
            ShowProgress(p, 65);
            const auto dir = platform::locate(ws.drives, {}, *dataDir);
            const fs::path bootHost =
                bootFile ? *bootFile : platform::resolve(ws.drives, {}, bootPath).value_or(fs::path());
            if (!dir || !IsServersOwnFolder(ws, *dir, bootHost)) {
                p.message(*dataDir + " is not a data directory of this server alone. Its files have not been "
                                     "deleted.",
                          "Attention!");
            } else if (!deleteFilesIn(*dir)) {
                p.message("Some files in " + *dataDir + " could not be deleted.", "Attention!");
            }
        }
    }

    // 3. The settings row.
    for (ServerRow& row : md.StringGrid1) {
        if (row.key != key) continue;
        row = ServerRow{};
        (void)SaveSettings(ws);  // a failed write has been reported
        ShowProgress(p, 80);
        md.StringGrid1.assign(1, ServerRow{});
        LoadSettings(ws);
        ShowProgress(p, 90);
        return;
    }
}

}  // namespace vardolin
