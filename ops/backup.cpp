#include "ops/backup.h"

#include <system_error>

#include "core/dialogs.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace vardolin {

namespace fs = std::filesystem;

namespace {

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

// Copies one file into `toDir` under its own name (an entry of the same name
// ignoring case is replaced). Empty on success, else the reason.
std::string copyInto(const fs::path& file, const fs::path& toDir) {
    auto bytes = platform::readFile(file);
    if (!bytes) return file.string() + " could not be read";
    fs::path target = toDir / file.filename();
    if (auto same = platform::findInFolder(toDir, file.filename().string())) target = *same;
    auto r = platform::writeFileAtomic(target, *bytes);
    if (!r) return target.string() + " could not be written (" + r.error + ")";
    return {};
}

}  // namespace

std::string BackupFolder(const Workspace& ws) { return platform::joinPath(ws.maindata.datapath, "dnsbackup"); }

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
    auto dataDir = existingFolder(ws, data);
    if (!dataDir) {
        finish();
        p.ask(DialogKind::Error,
              "I/O error: the data directory " + data + " cannot be opened. No backup was made.", {Button::OK});
        return false;
    }
    ws.cwd = data;

    const std::string folder = BackupFolder(ws);
    auto backupDir = existingFolder(ws, folder);
    if (!backupDir) {
        auto made = ws.locateForWrite(folder);
        std::error_code ec;
        if (!made || !(fs::create_directory(*made, ec), fs::is_directory(*made, ec)))
            return fail("The backup folder " + folder + " could not be created. No backup was made.");
        backupDir = made;
    }

    // Every file of the data directory; its folders (dnsbackup among them) stay out.
    if (!platform::copyMatching(*dataDir, "*", *backupDir))
        return fail("The data files could not all be copied into " + folder + ". The backup is incomplete.");
    ShowProgress(p, 60);

    auto boot = ws.locate(ws.maindata.tobeloaded);
    if (!boot) return fail("The boot file " + ws.maindata.tobeloaded + " could not be found. The backup is incomplete.");
    if (std::string why = copyInto(*boot, *backupDir); !why.empty())
        return fail("The boot file could not be copied into " + folder + ": " + why + ". The backup is incomplete.");

    ShowProgress(p, 85);
    ShowProgress(p, 100);
    finish();
    if (!ws.main.autoback) p.message("Backup completed successfully.", "Attention!");
    return true;
}

bool RestoreServer(Workspace& ws) {
    Prompter& p = ws.prompter;
    const std::string folder = BackupFolder(ws);
    auto backupDir = existingFolder(ws, folder);
    if (!backupDir) {
        p.message("You must first execute a backup before attempting to restore.", "Error.");
        return false;
    }
    ws.cwd = folder;

    auto fail = [&](const std::string& text) {
        p.message(text, "Error!");
        return false;
    };

    const std::string& data = ws.maindata.datapath;
    auto dataDir = existingFolder(ws, data);
    if (!dataDir) return fail("The data directory " + data + " cannot be opened. Nothing was restored.");

    // The zone files, and the root cache when the backup holds one.
    std::string sources = "*.DNS";
    if (platform::findInFolder(*backupDir, "cache.dns")) sources += ";cache.dns";
    for (std::string_view rest = sources; !rest.empty();) {
        size_t semi = rest.find(';');
        std::string_view pattern = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
        if (!platform::copyMatching(*backupDir, pattern, *dataDir))
            return fail("The zone files could not all be copied back into " + data + ". The restore is incomplete.");
    }

    const std::string bootName = bootFileName(ws);
    const std::string bootDirText = platform::directoryPart(ws.maindata.tobeloaded);
    auto saved = platform::findInFolder(*backupDir, bootName);
    if (!saved) return fail("The backup holds no boot file " + bootName + ". The restore is incomplete.");
    auto bootDir = existingFolder(ws, bootDirText);
    if (!bootDir)
        return fail("The boot file's directory " + bootDirText + " cannot be opened. The restore is incomplete.");
    if (std::string why = copyInto(*saved, *bootDir); !why.empty())
        return fail("The boot file could not be copied back: " + why + ". The restore is incomplete.");

    p.message("Restore completed successfully.", "Attention!");
    return true;
}

}  // namespace vardolin
