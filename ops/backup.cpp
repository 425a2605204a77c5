#include "ops/backup.h"

#include <algorithm>
#include <system_error>

#include "core/dialogs.h"
#include "core/text.h"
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

// The entry of `dir` named `name`, or else the one equal to it ignoring case;
// nullopt when there is neither.
std::optional<std::string> entryOf(const Folder& dir, std::string_view name) {
    std::optional<std::string> loose;
    const std::string wanted = toLowerAscii(name);
    for (std::string& entry : dir.names()) {
        if (entry == name) return entry;
        if (!loose && toLowerAscii(entry) == wanted) loose = std::move(entry);
    }
    return loose;
}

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
std::string copyInto(const Folder& from, const std::string& file, const Folder& to) {
    const std::string target = entryOf(to, file).value_or(file);
    CopyOutcome c = platform::copyFileSafely(from, file, to, target);
    if (c) return {};
    if (c.skipped()) return (from.path() / file).string() + " " + c.reason + ", and Vardolin copies regular files only";
    return c.reason;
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
        p.ask(DialogKind::Error,
              "I/O error: the data directory " + data + " cannot be opened. No backup was made.", {Button::OK});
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
    platform::FolderCopyResult copied = platform::copyFolderFiles(*dataDir, "*", *backupDir);
    if (!copied)
        return fail("The data files could not all be copied into " + folder + " (" + copied.error +
                    "). The backup is incomplete.");
    ShowProgress(p, 60);

    auto boot = ws.locate(ws.maindata.tobeloaded);
    std::optional<Folder> bootDir;
    if (boot) bootDir = Folder::open(boot->parent_path(), false, nullptr);
    if (!bootDir)
        return fail("The boot file " + ws.maindata.tobeloaded + " could not be found. The backup is incomplete.");
    if (std::string whyNot = copyInto(*bootDir, boot->filename().string(), *backupDir); !whyNot.empty())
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
        if (platform::isUntrustedFolder(why))
            return fail(untrustedBackupFolder(folder, why, "Nothing was restored."));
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
    auto target = [](const Folder& dir, const std::string& dirText, const std::string& name) {
        const std::string shown = platform::joinPath(dirText, entryOf(dir, name).value_or(name));
        return dir.holdsRegularFile(entryOf(dir, name).value_or(name)) ? shown : shown + " (new)";
    };
    for (const std::string& name : zoneFiles) targets.push_back(target(*dataDir, data, name));
    if (savedBoot && bootDir) targets.push_back(target(*bootDir, bootDirText, bootName));
    Button b = p.ask(DialogKind::Confirmation,
                     "Restore Server replaces these files with their copies in " + folder + ":" + listed(targets) +
                         "\n\nThe files you have now are lost. Restore them?",
                     {Button::Yes, Button::No});
    if (b != Button::Yes) return false;

    for (const std::string& name : zoneFiles)
        if (std::string whyNot = copyInto(*backupDir, name, *dataDir); !whyNot.empty())
            return fail("The zone files could not all be copied back into " + data + " (" + whyNot +
                        "). The restore is incomplete.");

    if (!savedBoot) return fail("The backup holds no boot file " + bootName + ". The restore is incomplete.");
    if (!bootDir)
        return fail("The boot file's directory " + bootDirText + " cannot be opened. The restore is incomplete.");
    if (std::string whyNot = copyInto(*backupDir, *savedBoot, *bootDir); !whyNot.empty())
        return fail("The boot file could not be copied back: " + whyNot + ". The restore is incomplete.");

    p.message("Restore completed successfully.", "Attention!");
    return true;
}

}  // namespace vardolin
