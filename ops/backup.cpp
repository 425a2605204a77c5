#include "ops/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "core/dialogs.h"
#include "core/text.h"
#include "core/workstep.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/safecopy.h"

namespace vardolin {

namespace fs = std::filesystem;
using platform::CopyOutcome;
using platform::Folder;

namespace {

constexpr std::string_view kBackupName = "dnsbackup";

// Shown once for the whole list of entries a copy passed over, and in the
// confirmation of a restore: at most this many names, then a count.
constexpr size_t kListedNames = 20;

std::optional<fs::path> existingFolder(const Workspace& ws, const std::string& text) {
    auto p = ws.locate(text);
    std::error_code ec;
    if (p && fs::is_directory(*p, ec)) return p;
    return std::nullopt;
}

// The boot file's name alone, as "Server Info" shows it.
std::string bootFileName(const Workspace& ws) {
    const std::string& shown = ws.main.inifile;
    if (!shown.empty() && shown != "Not Loaded") return shown;
    const std::string& full = ws.maindata.tobeloaded;
    return full.substr(platform::directoryPart(full).size());
}

// The entries of a folder, read once, to find names in: the entry of a
// given name, or else the first one (in directory order) equal to it
// ignoring case.
class Entries {
public:
    explicit Entries(const Folder& dir) {
        for (std::string& entry : dir.names()) {
            loose_.emplace(toLowerAscii(entry), entry);
            exact_.insert(std::move(entry));
        }
    }
    std::optional<std::string> find(std::string_view name) const {
        if (exact_.count(std::string(name))) return std::string(name);
        auto it = loose_.find(toLowerAscii(name));
        if (it == loose_.end()) return std::nullopt;
        return it->second;
    }

private:
    std::unordered_set<std::string> exact_;
    std::unordered_map<std::string, std::string> loose_;
};

std::optional<std::string> entryOf(const Folder& dir, std::string_view name) { return Entries(dir).find(name); }

// One line per name, cut after kListedNames.
std::string listed(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size() && i < kListedNames; ++i) out += "\n" + names[i];
    if (names.size() > kListedNames) out += "\n... and " + std::to_string(names.size() - kListedNames) + " more";
    return out;
}

// The message for a backup folder that is there but not to be trusted.
std::string untrustedBackupFolder(const std::string& folder, const std::string& why, std::string_view outcome) {
    return "The backup folder " + folder + " " + why +
           ". Vardolin copies no files into or out of a backup folder that is a link, that belongs to another "
           "account or that other accounts can write. " +
           std::string(outcome);
}

// Copies `file` (an entry of `from`) into `to` under its own name, replacing
// an entry of the same name ignoring case. Empty on success, else the reason.
std::string copyInto(const Folder& from, const std::string& file, const Folder& to, const Entries& toEntries) {
    const std::string target = toEntries.find(file).value_or(file);
    CopyOutcome c = platform::copyFileSafely(from, file, to, target);
    if (c) return {};
    if (c.skipped()) return (from.path() / file).string() + " " + c.reason + ", and Vardolin copies regular files only";
    return c.reason;
}

// An open file descriptor, closed at the end of the scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

bool readFull(int fd, char* buf, size_t n) {
    while (n > 0) {
        ssize_t r = ::read(fd, buf, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        buf += r;
        n -= size_t(r);
    }
    return true;
}

// True when the entry `name` of `to` already is what a copy of the entry
// `name` of `from` would make: both regular files (no link followed), of the
// same length and bytes, the copy with the mode a copy gets. Reading both is
// far cheaper than writing and syncing a copy, and a file that differs in any
// byte is copied again.
bool alreadyCopied(const Folder& from, const std::string& name, const Folder& to) {
    struct stat src {
    }, dst{};
    if (::fstatat(from.fd(), name.c_str(), &src, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(src.st_mode)) return false;
    if (::fstatat(to.fd(), name.c_str(), &dst, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(dst.st_mode)) return false;
    if (src.st_size != dst.st_size || (dst.st_mode & 07777) != platform::copyModeFor(src.st_mode)) return false;
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Fd a(::openat(from.fd(), name.c_str(), flags));
    Fd b(::openat(to.fd(), name.c_str(), flags));
    if (a.fd < 0 || b.fd < 0) return false;
    struct stat sa {
    }, sb{};
    if (::fstat(a.fd, &sa) != 0 || ::fstat(b.fd, &sb) != 0 || !S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) ||
        sa.st_size != sb.st_size)
        return false;
    static thread_local std::vector<char> bufA(65536), bufB(65536);
    for (off_t left = sa.st_size; left > 0;) {
        const size_t n = size_t(std::min<off_t>(left, off_t(bufA.size())));
        if (!readFull(a.fd, bufA.data(), n) || !readFull(b.fd, bufB.data(), n)) return false;
        if (std::memcmp(bufA.data(), bufB.data(), n) != 0) return false;
        left -= off_t(n);
    }
    // Nothing beyond the length seen (the source grew meanwhile).
    char extra;
    return ::read(a.fd, &extra, 1) == 0;
}

// What copying the data directory's files into the backup did.
struct DataCopy {
    int copied = 0;
    int unchanged = 0;                 // already in the backup as they are
    std::vector<std::string> skipped;  // "name (reason)": links, FIFOs, devices
    std::string error;                 // the first failure; the copy stopped there
    bool stopped = false;              // the user stopped it between two files
};

// Every file of `from` into `to` under its own name, one after the other:
// folders and the temporary files of atomic writes stay out, other entries
// that are not regular files are passed over and listed. A file the backup
// already holds as it is, is not copied again. Between two files the work
// may be stopped; every file in the backup is then whole.
DataCopy copyDataFiles(const Folder& from, const Folder& to) {
    DataCopy result;
    (void)platform::removeStaleTemporaryFiles(to.path());
    std::vector<std::string> names;
    for (std::string& name : from.names()) {
        if (platform::isTemporaryFile(name)) continue;
        struct stat st {};
        if (::fstatat(from.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) continue;
        names.push_back(std::move(name));
    }
    const size_t n = names.size();
    for (size_t i = 0; i < n; ++i) {
        const std::string& name = names[i];
        if (!WorkStep(i, n, name)) {
            result.stopped = true;
            return result;
        }
        if (alreadyCopied(from, name, to)) {
            ++result.unchanged;
            continue;
        }
        CopyOutcome c = platform::copyFileSafely(from, name, to, name);
        if (c) {
            ++result.copied;
        } else if (c.skipped()) {
            result.skipped.push_back(name + " (" + c.reason + ")");
        } else {
            result.error = c.reason;
            return result;
        }
    }
    (void)WorkStep(n, n);
    return result;
}

}  // namespace

std::string BackupFolder(const Workspace& ws) { return platform::joinPath(ws.maindata.datapath, kBackupName); }

bool BackupServer(Workspace& ws) {
    Prompter& p = ws.prompter;
    p.setProgressCaption("Backing up data files...");
    ShowProgress(p, 30);

    auto finish = [&p] {
        p.setProgressCaption("Progress...");
        HideProgress(p);
    };
    auto fail = [&](const std::string& text) {
        finish();
        p.message(text, "Error!");
        return false;
    };

    const std::string& data = ws.maindata.datapath;
    auto dataPath = existingFolder(ws, data);
    std::optional<Folder> dataDir;
    if (dataPath) dataDir = Folder::open(*dataPath, false, nullptr);
    if (!dataDir) {
        finish();
        p.ask(DialogKind::Error, "I/O error: the data directory " + data + " cannot be opened. No backup was made.",
              {Button::OK});
        return false;
    }
    ws.cwd = data;

    // The backup folder is opened once, without following a link, and every
    // copy goes into the folder so opened.
    const std::string folder = BackupFolder(ws);
    std::string why;
    const std::string backupName = entryOf(*dataDir, kBackupName).value_or(std::string(kBackupName));
    std::optional<Folder> backupDir = Folder::openOrMakePrivate(*dataDir, backupName, &why);
    if (!backupDir) {
        if (platform::isUntrustedFolder(why)) return fail(untrustedBackupFolder(folder, why, "No backup was made."));
        return fail("The backup folder " + folder + " could not be created. No backup was made.");
    }

    // Every file of the data directory; its folders (dnsbackup among them) stay out.
    DataCopy copied = copyDataFiles(*dataDir, *backupDir);
    if (!copied.error.empty())
        return fail("The data files could not all be copied into " + folder + " (" + copied.error +
                    "). The backup is incomplete.");
    if (copied.stopped) {
        finish();
        p.message("The backup was stopped. The files copied into " + folder +
                      " so far are whole, but the backup is incomplete.",
                  "Attention!");
        return false;
    }
    ShowProgress(p, 60);

    auto boot = ws.locate(ws.maindata.tobeloaded);
    std::optional<Folder> bootDir;
    if (boot) bootDir = Folder::open(boot->parent_path(), false, nullptr);
    if (!bootDir)
        return fail("The boot file " + ws.maindata.tobeloaded + " could not be found. The backup is incomplete.");
    if (std::string whyNot = copyInto(*bootDir, boot->filename().string(), *backupDir, Entries(*backupDir));
        !whyNot.empty())
        return fail("The boot file could not be copied into " + folder + ": " + whyNot + ". The backup is incomplete.");

    ShowProgress(p, 85);
    ShowProgress(p, 100);
    finish();
    if (!copied.skipped.empty())
        p.message("These entries of " + data +
                      " were not copied into the backup: Vardolin copies regular files only and follows no "
                      "symbolic links." +
                      listed(copied.skipped),
                  "Attention!");
    if (!ws.main.autoback) p.message("Backup completed successfully.", "Attention!");
    return true;
}

bool RestoreServer(Workspace& ws) {
    Prompter& p = ws.prompter;
    const std::string folder = BackupFolder(ws);
    auto fail = [&](const std::string& text) {
        p.message(text, "Error!");
        return false;
    };

    // The backup folder as it is, a link not followed: a link or another
    // account's folder is no backup of ours.
    const std::string& data = ws.maindata.datapath;
    auto dataPath = existingFolder(ws, data);
    std::optional<Folder> dataDir;
    if (dataPath) dataDir = Folder::open(*dataPath, false, nullptr);
    std::optional<std::string> backupName;
    if (dataDir) backupName = entryOf(*dataDir, kBackupName);
    if (!backupName) {
        p.message("You must first execute a backup before attempting to restore.", "Error.");
        return false;
    }
    std::string why;
    std::optional<Folder> backupDir = Folder::openPrivate(*dataPath / *backupName, &why);
    if (!backupDir) {
        if (platform::isUntrustedFolder(why)) return fail(untrustedBackupFolder(folder, why, "Nothing was restored."));
        p.message("You must first execute a backup before attempting to restore.", "Error.");
        return false;
    }
    ws.cwd = folder;

    // The zone files, and the root cache when the backup holds one.
    std::vector<std::string> zoneFiles;
    for (const std::string& name : backupDir->names())
        if ((platform::wildcardMatch("*.DNS", name) || platform::wildcardMatch("cache.dns", name)) &&
            !platform::isTemporaryFile(name) && backupDir->holdsRegularFile(name))
            zoneFiles.push_back(name);
    std::sort(zoneFiles.begin(), zoneFiles.end());

    const std::string bootName = bootFileName(ws);
    const std::string bootDirText = platform::directoryPart(ws.maindata.tobeloaded);
    std::optional<std::string> savedBoot = entryOf(*backupDir, bootName);
    auto bootPath = existingFolder(ws, bootDirText);
    std::optional<Folder> bootDir;
    if (bootPath) bootDir = Folder::open(*bootPath, false, nullptr);

    // What will be replaced, asked before anything is.
    std::vector<std::string> targets;
    const Entries dataEntries(*dataDir);
    std::optional<Entries> bootEntries;
    if (bootDir) bootEntries.emplace(*bootDir);
    auto target = [](const Folder& dir, const Entries& entries, const std::string& dirText, const std::string& name) {
        const std::string entry = entries.find(name).value_or(name);
        const std::string shown = platform::joinPath(dirText, entry);
        return dir.holdsRegularFile(entry) ? shown : shown + " (new)";
    };
    targets.reserve(zoneFiles.size() + 1);
    for (const std::string& name : zoneFiles) targets.push_back(target(*dataDir, dataEntries, data, name));
    if (savedBoot && bootDir) targets.push_back(target(*bootDir, *bootEntries, bootDirText, bootName));
    Button b = p.ask(DialogKind::Confirmation,
                     "Restore Server replaces these files with their copies in " + folder + ":" + listed(targets) +
                         "\n\nThe files you have now are lost. Restore them?",
                     {Button::Yes, Button::No});
    if (b != Button::Yes) return false;

    // Between two files the user may stop the restore; every file is whole
    // then, some of them restored and the boot file not yet.
    for (size_t i = 0; i < zoneFiles.size(); ++i) {
        if (!WorkStep(i, zoneFiles.size() + 1, zoneFiles[i])) {
            p.message("The restore was stopped after " + std::to_string(i) + " of " + std::to_string(zoneFiles.size()) +
                          " zone files; the boot file was not restored. "
                          "Every file is whole. Restore again to bring back the rest.",
                      "Attention!");
            return false;
        }
        if (std::string whyNot = copyInto(*backupDir, zoneFiles[i], *dataDir, dataEntries); !whyNot.empty())
            return fail("The zone files could not all be copied back into " + data + " (" + whyNot +
                        "). The restore is incomplete.");
    }
    (void)WorkStep(zoneFiles.size(), zoneFiles.size() + 1, bootName);

    if (!savedBoot) return fail("The backup holds no boot file " + bootName + ". The restore is incomplete.");
    if (!bootDir)
        return fail("The boot file's directory " + bootDirText + " cannot be opened. The restore is incomplete.");
    if (std::string whyNot = copyInto(*backupDir, *savedBoot, *bootDir, *bootEntries); !whyNot.empty())
        return fail("The boot file could not be copied back: " + whyNot + ". The restore is incomplete.");

    p.message("Restore completed successfully.", "Attention!");
    return true;
}

}  // namespace vardolin
