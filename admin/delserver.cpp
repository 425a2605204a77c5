// Deleting a managed server: its files, its settings row, and the active
// server's state.
#include "admin/delserver.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "core/dialogs.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sysinfo.h"
#include "server/bootfile.h"
#include "server/namedconf.h"
#include "server/notifications.h"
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

// A file descriptor closed when it goes out of scope.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(Fd&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            reset();
            fd = std::exchange(o.fd, -1);
        }
        return *this;
    }
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// The entry of folder `dirFd` called `name`, or, when there is none of that
// exact name, the first one equal to it but for case (zone files are found
// that way when the server loads). Empty when there is neither.
std::string entryNamed(int dirFd, const std::string& name) {
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
    int dup = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dup < 0) return {};
    DIR* d = ::fdopendir(dup);
    if (!d) {
        ::close(dup);
        return {};
    }
    std::string found;
    while (const dirent* e = ::readdir(d)) {
        if (equalsIgnoreCase(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

// One file a server's catalogue names, found inside its data folder.
struct Found {
    Fd parent;          // the folder that holds it
    std::string name;   // its entry there
    std::string shown;  // its path from the data folder
    struct stat st {};  // not following a link
    std::string kept;   // why it stays, when it does
};

// Finds `parts` (a relative path without "..") under the folder `root`,
// never following a link on the way: a link is the entry itself. A folder on
// the way that is a link is not entered.
std::optional<Found> findInside(int root, const std::vector<std::string>& parts) {
    Found f;
    f.parent = Fd(::openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (f.parent.fd < 0) return std::nullopt;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string name = entryNamed(f.parent.fd, parts[i]);
        if (name.empty()) return std::nullopt;
        f.shown += (i ? "/" : "") + name;
        if (i + 1 == parts.size()) {
            f.name = name;
            if (::fstatat(f.parent.fd, name.c_str(), &f.st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
            if (S_ISDIR(f.st.st_mode)) f.kept = "a folder";
            else if (!S_ISREG(f.st.st_mode) && !S_ISLNK(f.st.st_mode)) f.kept = "not a regular file";
            return f;
        }
        Fd next(::openat(f.parent.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0) {
            f.kept = errno == ELOOP || errno == ENOTDIR ? "reached through a link or a file, not a folder"
                                                        : std::string("cannot be reached: ") + std::strerror(errno);
            return f;
        }
        f.parent = std::move(next);
    }
    return std::nullopt;
}

// The file names a boot file gives: its primary (forward and reverse),
// secondary and cache lines, in file order.
std::vector<std::string> catalogueNames(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    for (const std::string& line : lines) {
        const std::string code = BootDirective(line);
        const std::string_view word = fieldAt(code, 1);
        std::string name;
        if (word == "primary") {
            // "primary zone file"; a reverse line may hold a master before its file.
            name = trimBlanks(afterBlankRunView(code, 2));
            if (name.find(' ') != std::string::npos) name = std::string(name.substr(name.rfind(' ') + 1));
        } else if (word == "secondary") {
            const std::string_view t = trimRightBlanksView(code);
            if (CountBlankRuns(t) >= 3) name = std::string(t.substr(t.rfind(' ') + 1));
        } else if (word == "cache") {
            name = trimBlanks(afterBlankRunView(code, 2));
        }
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

// `name` as a path below the data folder `dirText` (host folder `dirHost`):
// its parts, or empty when it leads out of the folder.
std::vector<std::string> partsInside(const Workspace& ws, std::string_view dirText, const fs::path& dirHost,
                                     std::string_view name) {
    // The path reader drops a ".." that would climb above the text's own
    // start; here any ".." leads out.
    for (size_t b = 0; b <= name.size();) {
        size_t e = name.find_first_of("/\\", b);
        if (e == std::string_view::npos) e = name.size();
        if (name.substr(b, e - b) == "..") return {};
        b = e + 1;
    }
    auto host = platform::resolve(ws.drives, dirText, name);
    if (!host) return {};
    const fs::path rel = host->lexically_normal().lexically_relative(dirHost.lexically_normal());
    std::vector<std::string> parts;
    for (const fs::path& part : rel) {
        const std::string s = part.string();
        if (s.empty() || s == ".") continue;
        if (s == "..") return {};
        parts.push_back(s);
    }
    return parts;
}

// What one server deletion removes, with the handles that keep it to the
// files that were shown.
struct Plan {
    DeletionPlan shown;
    fs::path bootFile;                              // empty when the boot file stays
    Fd folder;                                      // the data folder, when files go from it
    std::vector<std::vector<std::string>> targets;  // parallel to shown.files
    std::vector<struct stat> identities;            // what each was when shown
};

// Fills the data folder's part of `plan`: the files named by `names` (or,
// for a server whose boot file is gone, the ".DNS" files directly in it).
// False, after telling the user, when the folder is refused.
bool planFolder(Workspace& ws, Plan& plan, const std::string& dirText, const fs::path& dirHost,
                const std::optional<std::vector<std::string>>& names) {
    std::error_code ec;
    const fs::path canonical = fs::canonical(dirHost, ec);
    if (ec) return false;
    Fd dir(::open(canonical.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (dir.fd < 0 || ::fstat(dir.fd, &st) != 0) {
        ws.prompter.message("The data directory " + dirText + " cannot be opened. Its files have not been deleted.",
                            "Attention!");
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        ws.prompter.message(dirText + " belongs to another account. Its files have not been deleted.", "Attention!");
        return false;
    }

    // Each name as the boot file gives it, with its path below the folder.
    std::vector<std::pair<std::string, std::vector<std::string>>> wanted;
    std::vector<std::string> outside;
    if (names) {
        for (const std::string& n : *names) {
            auto parts = partsInside(ws, dirText, dirHost, n);
            if (parts.empty()) outside.push_back(n);
            else wanted.emplace_back(n, std::move(parts));
        }
    } else {
        for (const auto& entry : fs::directory_iterator(canonical, ec)) {
            const std::string n = entry.path().filename().string();
            if (n.size() > 4 && equalsIgnoreCase(std::string_view(n).substr(n.size() - 4), ".dns"))
                wanted.emplace_back(n, std::vector<std::string>{n});
        }
        std::sort(wanted.begin(), wanted.end());
    }

    std::vector<std::string> seen;
    for (const auto& [name, parts] : wanted) {
        auto found = findInside(dir.fd, parts);
        if (!found) continue;  // not there: nothing to delete
        const std::string& shownName = found->shown;
        if (std::find(seen.begin(), seen.end(), shownName) != seen.end()) continue;
        seen.push_back(shownName);
        auto& files = plan.shown.files;
        if (!found->kept.empty()) {
            plan.shown.kept.push_back(name + ": " + found->kept);
            continue;
        }
        files.push_back(S_ISLNK(found->st.st_mode) ? shownName + " (a link: only the link is removed)" : shownName);
        plan.targets.push_back(parts);
        plan.identities.push_back(found->st);
    }
    for (const std::string& n : outside) plan.shown.kept.push_back(n + ": outside the data directory");
    plan.shown.folder = dirText;
    plan.folder = std::move(dir);
    return true;
}

// Removes the data directory's files `plan` shows: each only when it is still
// the one that was shown. False when some stayed.
bool carryOut(const Plan& plan) {
    bool all = true;
    for (size_t i = 0; i < plan.targets.size(); ++i) {
        auto found = findInside(plan.folder.fd, plan.targets[i]);
        if (!found) continue;
        const struct stat& was = plan.identities[i];
        // The same file, unchanged since it was shown: a number of a file
        // removed meanwhile may come back on a new one, its change time not.
        const struct stat& now = found->st;
        const bool same = found->kept.empty() && now.st_dev == was.st_dev && now.st_ino == was.st_ino &&
                          (now.st_mode & S_IFMT) == (was.st_mode & S_IFMT) && now.st_size == was.st_size &&
                          now.st_ctim.tv_sec == was.st_ctim.tv_sec && now.st_ctim.tv_nsec == was.st_ctim.tv_nsec;
        if (!same || ::unlinkat(found->parent.fd, found->name.c_str(), 0) != 0) all = false;
    }
    return all;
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

void ShowDeleteServerDialog(Workspace& ws, TdeleteserverfrmFields& f) {
    f.serverlist = ws.main.serverItems;
    f.selected = -1;
    f.visible = true;
}

void cancelClick(Workspace&, TdeleteserverfrmFields& f) { f.visible = false; }

bool deleteserverClick(Workspace& ws, TdeleteserverfrmFields& f) {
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
    const bool isActive =
        name == ws.main.servercomboboxText || (!md.tobelname.empty() && before(md.tobelname, "@") == name);
    // Declined when the files to delete were shown: nothing has changed.
    if (!DeleteServer(ws, found.path, found.key, isActive, f.confirm)) return false;

    // 4.
    f.serverlist.erase(f.serverlist.begin() + f.selected);
    f.selected = -1;
    ws.prompter.message("Your server has been successfully deleted.", "Attention!");
    f.visible = false;
    return true;
}

bool DeleteServer(Workspace& ws, const std::string& bootPath, const std::string& key, bool isActive,
                  const ConfirmDeletion& confirm) {
    auto& main = ws.main;
    auto& md = ws.maindata;
    // 1.
    ws.cwd = main.exepath;
    ws.prompter.setBusy(true);

    // 2.
    ShowProgress(ws.prompter, 30);
    const bool deleted = DeleteServerFiles(ws, bootPath, key, confirm);
    if (deleted) ShowProgress(ws.prompter, 100);
    HideProgress(ws.prompter);
    if (!deleted) {
        ws.prompter.setBusy(false);
        return false;
    }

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
        for (auto* list : {&main.primlines, &main.seclines, &main.revprimlines, &main.secrevlines, &main.secrevdisplay,
                           &main.paramlines, &main.commonlist, &md.primdns, &md.primfiles, &md.secdns, &md.secfiles,
                           &md.primdnssort, &md.primfilesort, &md.secdnssort, &md.secfilesort})
            list->clear();
        auto& notes = ws.notifications<ServerNotifications>();
        notes.primaryZonesChanged.notify();
        notes.secondaryZonesChanged.notify();
        notes.bootOptionsChanged.notify();
        main.serverCommandsEnabled = false;
        main.deleteprimEnabled = false;
        main.deletesecondarybtnEnabled = false;
        main.deletereversebtnEnabled = false;
    }

    // 4.
    ws.prompter.setBusy(false);
    return true;
}

std::string DeletionPlanText(const DeletionPlan& plan) {
    std::string t = "These files of the server will be deleted:\n";
    if (!plan.bootFile.empty()) t += "\nThe boot file " + plan.bootFile + "\n";
    if (!plan.files.empty()) {
        t += "\nFrom the data directory " + plan.folder + ":\n";
        for (const std::string& f : plan.files) t += "    " + f + "\n";
    }
    if (!plan.kept.empty()) {
        t += "\nNamed in the boot file, but left as they are:\n";
        for (const std::string& k : plan.kept) t += "    " + k + "\n";
    }
    t += "\nNo other file and no folder is touched. Delete these files?";
    return t;
}

bool DeleteServerFiles(Workspace& ws, const std::string& bootPath, const std::string& key,
                       const ConfirmDeletion& confirm) {
    auto& p = ws.prompter;
    auto& md = ws.maindata;

    // 1. The data directory: the boot file's last directory line, or a folder
    // the user picks.
    ShowProgress(p, 35);
    const auto bootFile = platform::locate(ws.drives, {}, bootPath);
    std::error_code ec;
    const bool bootExists = bootFile && fs::is_regular_file(*bootFile, ec);
    std::optional<std::string> dataDir;
    // The files the boot file names; none known when it is gone.
    std::optional<std::vector<std::string>> catalogue;
    if (bootExists) {
        platform::FileRead read = platform::readRegularFile(*bootFile);
        if (!read) p.message("The boot file " + bootPath + " could not be read: " + read.error + ".", "Attention!");
        const std::vector<std::string> lines = platform::splitLines(read.bytes.value_or(""));
        catalogue = catalogueNames(lines);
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
        p.message(
            "Your named.boot has already been removed. In order for Vardolin to delete your data directory, "
            "you must locate it.",
            "Attention!");
        dataDir = pickDirectory(ws,
                                "Your data directory must be updated. Please locate the data directory of this "
                                "server on your machine.");
    }

    // 2. What goes, shown and agreed to before anything is deleted. Cancelling
    // the browser deletes nothing.
    Plan plan;
    if (dataDir) {
        // The boot file: only a file of the boot file's own name.
        if (bootExists) {
            if (equalsIgnoreCase(bootFile->filename().string(), kBootName)) {
                plan.bootFile = *bootFile;
                plan.shown.bootFile = bootPath;
            } else {
                p.message("The file " + bootPath + " is not a boot file named named.boot. It has not been deleted.",
                          "Attention!");
            }
        }
        // The files of the data directory the boot file names; its other
        // files and its folders stay.
        if (!dataDir->empty() && platform::directoryExists(ws.drives, {}, *dataDir)) {
            ws.cwd = *dataDir;
            const char sep = platform::isHostPath(*dataDir) ? '/' : '\\';
            if (ws.cwd.back() != '\\' && ws.cwd.back() != '/') ws.cwd += sep;
            ShowProgress(p, 65);
            const auto dir = platform::locate(ws.drives, {}, *dataDir);
            const fs::path bootHost =
                bootFile ? *bootFile : platform::resolve(ws.drives, {}, bootPath).value_or(fs::path());
            if (!dir || !IsServersOwnFolder(ws, *dir, bootHost)) {
                p.message(*dataDir +
                              " is not a data directory of this server alone. Its files have not been "
                              "deleted.",
                          "Attention!");
            } else {
                (void)planFolder(ws, plan, *dataDir, *dir, catalogue);
            }
        }
    }
    if (!plan.shown.bootFile.empty() || !plan.shown.files.empty()) {
        const bool agreed = confirm ? confirm(plan.shown)
                                    : p.messageButtons(DeletionPlanText(plan.shown), "Delete Server",
                                                       {Button::Yes, Button::No}) == Button::Yes;
        if (!agreed) return false;
        if (!plan.bootFile.empty()) {
            if (::unlink(plan.bootFile.c_str()) != 0 && errno != ENOENT)
                p.message("The boot file " + bootPath + " could not be deleted: " + std::strerror(errno) + ".",
                          "Attention!");
            RemoveGeneratedNamedConf(plan.bootFile);
            plan.bootFile.clear();
        }
        if (!carryOut(plan)) p.message("Some files in " + plan.shown.folder + " could not be deleted.", "Attention!");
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
        return true;
    }
    return true;
}

}  // namespace vardolin
