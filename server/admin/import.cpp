// Importing a server from a networked computer, or taking control of it.
#include "server/admin/import.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/dialogs.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sysinfo.h"
#include "server/bootfile.h"
#include "server/paths.h"
#include "server/servers.h"
#include "zones/zonefile.h"

namespace vardolin {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBootName = "named.boot";

// A path text that names an existing directory of this computer. Only
// absolute texts count: a relative one would name whatever the current
// directory happens to be.
bool isExistingDirectory(const Workspace& ws, std::string_view text) {
    return !text.empty() && platform::directoryExists(ws.drives, {}, text);
}

// The Windows directory question: Tdirectoryquest on Windows NT 3.x, the
// folder browser otherwise. nullopt when nothing was chosen; the text given
// is handed back through `given` either way (it becomes `dirlabel`).
std::optional<std::string> askWindowsDirectory(Workspace& ws, std::string_view text, std::string& given) {
    given.clear();
    if (OsLevel(ws) < 4 && platform::localPlatformName() == "Windows NT") {
        std::optional<std::string> typed = ws.prompter.askWindowsDirectory(text);
        if (!typed) return std::nullopt;
        given = *typed;
        if (!isExistingDirectory(ws, given)) return std::nullopt;
        return given;
    }
    std::optional<std::string> chosen = ws.prompter.browseFolder(text);
    if (!chosen) return std::nullopt;
    given = *chosen;
    return given;
}

// The lines of a boot file, nullopt when it cannot be read.
std::optional<std::vector<std::string>> readBootLines(const Workspace& ws, std::string_view file) {
    auto found = platform::locate(ws.drives, {}, file);
    if (!found) return std::nullopt;
    auto bytes = platform::readFile(*found);
    if (!bytes) return std::nullopt;
    return platform::splitLines(*bytes);
}

// Where in `line` the n-th blank-separated field begins; npos when there are
// fewer fields.
size_t fieldStart(std::string_view line, int n) {
    std::string_view f = fieldAt(line, n);
    if (f.empty()) return std::string_view::npos;
    return size_t(f.data() - line.data());
}

// The line with the text from the start of field n to the end (without
// surrounding blanks) qualified in place; the blanks around it stay.
std::string qualifyTail(const std::string& line, int n, std::string_view zone, const std::vector<std::string>& top) {
    size_t start = fieldStart(line, n);
    if (start == std::string_view::npos) return line;
    std::string_view tail = std::string_view(line).substr(start);
    std::string_view target = trimBlanksView(tail);
    size_t end = start + target.size();
    return line.substr(0, start) + QualifyImportedName(target, zone, top) + line.substr(end);
}

// The line with its first field qualified in place.
std::string qualifyOwner(const std::string& line, std::string_view zone, const std::vector<std::string>& top) {
    size_t start = fieldStart(line, 1);
    if (start == std::string_view::npos) return line;
    std::string_view owner = fieldAt(line, 1);
    return line.substr(0, start) + QualifyImportedName(owner, zone, top) + line.substr(start + owner.size());
}

// The import's run: the processing window, the cursor and the wizard fields.
struct Import {
    Workspace& ws;
    Tnewservfrm& f;
    bool copy;

    Prompter& p() { return ws.prompter; }

    void progress(std::string_view stage, std::string_view processing, int position) {
        state.stage = stage;
        state.processing = processing;
        progress(position);
    }
    void progress(int position) {
        state.position = position;
        p().showMapProcess(state);
        p().pump();
    }

    // Ends the run after the processing window has come up: the window goes,
    // the cursor comes back.
    bool stop() {
        p().hideMapProcess();
        if (p().progressVisible()) HideProgress(p());
        p().setBusy(false);
        return false;
    }
    bool stop(std::string_view text, std::string_view title) {
        p().hideMapProcess();
        if (p().progressVisible()) HideProgress(p());
        p().message(text, title);
        p().setBusy(false);
        return false;
    }

    Prompter::MapProcess state{"Importing Server...", "", "", 0};

    // Set by the mapping step.
    bool mapped = false;
    std::string letter;  // L: the local drive letter of the source

    bool checks() {
        if (f.name.empty() || HasIllegalChars(f.name)) {
            p().message(
                "You have not entered a machine name for the server you wish to import, or you have entered bad "
                "characters.",
                "Attention!");
            return false;
        }
        if (f.firstzone.empty() || HasIllegalChars(f.firstzone)) {
            p().message(
                "You have not entered a domain name for the server you wish to import, or you have entered bad "
                "characters.",
                "Attention!");
            return false;
        }
        for (const std::string& item : ws.main.serverItems) {
            if (item == f.name) {
                p().message("Server Name Already Exists.", "Error.");
                return false;
            }
        }
        if (!endsWith(f.firstzone, ".")) f.firstzone += ".";
        return true;
    }

    // The settings value "MAPPING" under the server's name: the source's
    // letter when it is mapped. A value left from an earlier server of the
    // same name is emptied when the source is not mapped: it would otherwise
    // send the new server's data directory to another drive.
    void mapping(std::string_view W) {
        progress("Drive Mapping", "Dialog display.", 25);
        // A host path is this computer's own: no drive letter to map.
        if (platform::isDrivePath(W)) {
            letter = std::string(1, W[0]);
            if (toUpperAscii(letter) != "C") {
                Button b = p().ask(DialogKind::Information,
                                   "Is the server you wish to import on a networked computer?",
                                   {Button::Yes, Button::No});
                if (b == Button::Yes) {
                    mapped = true;
                    for (;;) {
                        f.drivetransfer = p().askDriveMapping(letter).value_or(std::string());
                        const std::string& t = f.drivetransfer;
                        if (t.size() == 1 && ((t[0] >= 'A' && t[0] <= 'Z') || (t[0] >= 'a' && t[0] <= 'z')) &&
                            !HasIllegalChars(t))
                            break;
                        p().message("You must enter a SINGLE LETTER - Reenter.", "Error!");
                    }
                    SetMappingLetter(ws, f.name, letter);
                }
            }
        }
        if (!mapped) clearStaleMapping();
        progress(30);
    }

    void clearStaleMapping() {
        if (!MappingLetterFor(ws, f.name).empty()) SetMappingLetter(ws, f.name, "");
    }

    // Take control: the source's boot file must name a data directory.
    bool takeControl(std::string_view bootFile) {
        auto lines = readBootLines(ws, bootFile);
        if (!lines) return stop("Your named.boot file could not be read. Failed to import.", "Attention!");
        for (const std::string& l : *lines)
            if (contains(l, "directory ")) return true;
        return stop("A data directory entry could not be found in your named.boot file.", "Exiting...");
    }

    // Import: the copy under the destination's "vardolin\zones" and its boot
    // file. `dirlabel` becomes the destination.
    bool fullImport(std::string_view sourceBoot) {
        auto& md = ws.maindata;
        progress("Server full import.", "Complete copy to alternate server.", 35);
        auto read = readBootLines(ws, sourceBoot);
        if (!read) return stop("Your named.boot file could not be read. Failed to import.", "Attention!");
        std::vector<std::string> lines = std::move(*read);
        size_t k = lines.size();
        for (size_t i = 0; i < lines.size(); ++i)
            if (contains(lines[i], "directory ")) k = i;
        if (k == lines.size())
            return stop("A data directory entry could not be found in your named.boot file.", "Exiting...");

        // The source's data directory as the source names it. The boot file
        // ends the line with a blank, which is no part of the name.
        std::string S = trimBlanks(undoubleBackslashes(afterBlankRun(lines[k], 1)));
        progress("Server full import.", "Location of remote.", 45);

        const std::string placeText = "Please locate the Windows directory where you want to place this server.";
        std::string given;
        std::optional<std::string> T = askWindowsDirectory(ws, placeText, given);
        f.dirlabel = given;
        if (!T) return stop("You have cancelled the import of this server.", "Exiting.");

        // A boot file already at the destination belongs to another server:
        // it is replaced only when the user says so.
        const std::string targetBoot = platform::joinPath(*T, kBootName);
        if (platform::fileExists(ws.drives, {}, targetBoot)) {
            Button b = p().ask(DialogKind::Information,
                               "A named.boot already exists in that location. Would you like to overwrite this "
                               "server/file?",
                               {Button::Yes, Button::No});
            if (b != Button::Yes) return stop("You have cancelled the import of this server.", "Exiting.");
        }

        const std::string vardolinDir = platform::joinPath(*T, "vardolin");
        const std::string Z = platform::joinPath(vardolinDir, "zones");
        for (const std::string& dir : {vardolinDir, Z}) {
            if (isExistingDirectory(ws, dir)) continue;
            auto host = platform::locateForWrite(ws.drives, {}, dir);
            std::error_code ec;
            if (!host || (!fs::create_directory(*host, ec) && !fs::is_directory(*host))) {
                std::string why = host ? ec.message() : std::string("the drive cannot be reached");
                return stop("The directory " + dir + " could not be created: " + why + ".", "Error!");
            }
        }

        if (mapped && platform::isDrivePath(S)) S[0] = letter[0];

        while (!isExistingDirectory(ws, S)) {
            Button b = p().ask(DialogKind::Information,
                               "The data directory on the server you are importing: " + S +
                                   " could not be found. Press OK to find it, or ABORT.",
                               {Button::OK, Button::Abort});
            if (b != Button::OK) return stop();
            S = p().browseFolder("Please locate the data directory on the server you are importing.")
                    .value_or(std::string());
        }

        ws.cwd = S;
        progress("Copying to new server...", "This may take a while...", 55);
        if (!endsWith(S, "\\") && !endsWith(S, "/")) S += platform::isHostPath(S) ? "/" : "\\";
        if (!f.secondary) {
            auto from = platform::locate(ws.drives, {}, S);
            auto to = platform::locate(ws.drives, {}, Z);
            std::optional<int> copied;
            if (from && to) copied = platform::copyMatching(*from, "*", *to);
            if (!copied)
                return stop("The files of " + S + " could not all be copied to " + Z +
                                ". The server has not been imported.",
                            "Error!");
        }

        lines[k] = "directory     " + doubleSingleBackslashes(Z);
        for (std::string& l : lines)
            if (contains(l, ";MAPPING")) l = ";";
        auto host = platform::locateForWrite(ws.drives, {}, targetBoot);
        platform::WriteResult r;
        if (!host) r.error = "the drive cannot be reached";
        else r = platform::writeFileAtomic(*host, platform::joinLinesCrLf(lines));
        if (!r)
            return stop("The boot file " + targetBoot + " could not be written: " + r.error +
                            ". The server has not been imported.",
                        "Error!");
        md.tobeloaded = targetBoot;

        // The copy's directory line names its own directory as this computer
        // reaches it: the source's mapping must not apply to it.
        clearStaleMapping();
        return true;
    }

    // Every forward primary zone becomes a secondary zone of one master.
    bool convertToSecondary() {
        auto& main = ws.main;
        auto& md = ws.maindata;
        progress("Secondary Import Processing", "All Zones", 80);
        std::string ip;
        for (;;) {
            // Cancel hands back the initial text, as the platform's input
            // box does; it is refused like any other answer that is no
            // address. An empty answer is refused too: it would leave
            // secondary lines without a master, which the next load drops.
            ip = p().inputBox("Primary Server IP", "Please enter the IP of the primary server.", "IP")
                     .value_or("IP");
            if (!ip.empty() && !HasIllegalChars(ip) && HasThreeDots(ip)) break;
            p().message("You entered an invalid server IP. Re-Enter.", "Attention!");
        }
        main.seclines.clear();
        md.secdns.clear();
        md.secfiles.clear();
        for (const std::string& entry : main.primlines) {
            std::string_view zone = fieldAt(entry, 1);
            size_t end = fieldStart(entry, 1) + zone.size();
            std::string_view file = trimBlanksView(std::string_view(entry).substr(end));
            main.seclines.push_back(std::string(zone) + "   " + ip + "   " + std::string(file));
            md.secdns.push_back(toLowerAscii(zone));
            md.secfiles.push_back(toLowerAscii(file));
        }
        main.primlines.clear();
        md.primdns.clear();
        md.primfiles.clear();
        if (!SaveBootFile(ws) || !LoadBootFile(ws, false))
            return stop("Due to boot file errors, server has not been imported.", "Attention!");
        progress(85);
        return true;
    }

    bool run() {
        auto& md = ws.maindata;
        if (!checks()) return false;

        const std::string sourceText =
            "Please locate the Windows directory of the server you wish to import or take control of.";
        std::string given;
        std::optional<std::string> W = askWindowsDirectory(ws, sourceText, given);
        f.dirlabel = given;
        if (!W) {
            p().message("You have cancelled the import/take control of this server.", "Exiting.");
            return false;
        }

        ws.cwd = *W;
        const std::string sourceBoot = platform::joinPath(*W, kBootName);
        if (!platform::fileExists(ws.drives, {}, sourceBoot)) {
            p().message("Your named.boot file is missing from this server. Failed to import.", "Attention!");
            return false;
        }

        p().setBusy(true);
        progress("Initializing Phase One", "Server Init", 10);
        progress(15);

        md.tobeloaded = sourceBoot;
        md.tobelname = f.name;
        md.firstzone = f.firstzone;

        mapping(*W);

        if (!copy) {
            if (!takeControl(sourceBoot)) return false;
        } else {
            if (!fullImport(sourceBoot)) return false;
        }

        progress("Processing named.boot file.", "named.boot", 60);
        if (!LoadBootFile(ws, f.secondary))
            return stop("Due to boot file errors, server has not been imported.", "Attention!");

        progress("Loading Data Files", "All Zones", 65);
        const std::string name = f.name;
        ws.main.servercomboboxText = name;
        if (!f.secondary) QualifyImportedZones(ws);
        progress(70);
        progress(75);

        if (copy && f.secondary && !convertToSecondary()) return false;

        // Recorded: key and boot file of the new server.
        ServerRow row{name + "@" + md.firstzone, platform::joinPath(f.dirlabel, kBootName)};
        md.StringGrid1.push_back(row);
        progress(90);
        if (!SaveSettings(ws)) {
            // Not in the store: the table is read back without it.
            md.StringGrid1.pop_back();
            return stop();
        }
        progress(92);
        md.StringGrid1.assign(1, ServerRow{});
        LoadSettings(ws);

        ws.main.servercomboboxText = name;
        SelectServer(ws);
        FormClose(ws, f);
        if (f.hideWindow) f.hideWindow();
        progress(95);
        SaveBootFile(ws);

        progress("Import Complete", "Global Server", 100);
        p().message("Your server has been successfully imported.", "Attention!");
        p().hideMapProcess();
        p().setBusy(false);
        return true;
    }
};

}  // namespace

std::string QualifyImportedName(std::string_view name, std::string_view zone,
                                const std::vector<std::string>& toplist) {
    std::string out(name);
    if (name == "@" || endsWith(name, ".")) return out;
    if (EndsWithTld(name, toplist)) return out + ".";
    // A zone written with its final dot gets no second one.
    std::string_view z = zone;
    if (endsWith(z, ".")) z.remove_suffix(1);
    out += ".";
    out += z;
    out += ".";
    return out;
}

bool QualifyImportedZones(Workspace& ws) {
    auto& md = ws.maindata;
    auto& z = ws.createprimary;
    const std::vector<std::string>& top = ws.tldform.toplist;
    for (size_t i = 0; i < md.primfiles.size(); ++i) {
        SelectPrimaryZone(ws, int(i));
        LoadZone(ws, md.primfilename, md.primdnsname);
        if (z.sourceofauth.size() < 8) {
            ws.prompter.ask(DialogKind::Information,
                            "A serious error was found in zone file: " + md.primfilename +
                                ". This file must be manually repaired.",
                            {Button::OK});
            return false;
        }
        if (z.sourceofauth[0] == "@") continue;

        const std::string& zone = md.primdnsname;
        for (std::string& l : z.hostaddrs) l = qualifyOwner(l, zone, top);
        for (std::string& l : z.nameservers) l = qualifyTail(l, 4, zone, top);
        for (std::string& l : z.mailservers) l = qualifyTail(l, 5, zone, top);
        for (std::string& l : z.aliases) {
            std::string_view owner = fieldAt(l, 1);
            size_t start = fieldStart(l, 4);
            if (owner.empty() || start == std::string_view::npos) continue;
            std::string target(trimBlanksView(std::string_view(l).substr(start)));
            l = QualifyImportedName(owner, zone, top) + "     IN     CNAME     " +
                QualifyImportedName(target, zone, top);
        }
        WriteZoneFile(ws);
    }
    return true;
}

bool ImportServer(Workspace& ws, Tnewservfrm& f, bool copy) {
    // Window events run while the import waits; a second click on either
    // button must not start another import in the middle of this one.
    if (ws.busy) return false;
    struct Busy {
        bool& flag;
        explicit Busy(bool& b) : flag(b) { flag = true; }
        ~Busy() { flag = false; }
    } busy(ws.busy);
    Import run{ws, f, copy};
    return run.run();
}

}  // namespace vardolin
