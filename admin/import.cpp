// Importing a server from a networked computer, or taking control of it.
#include "admin/import.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "admin/namedconfimport.h"
#include "core/busyrun.h"
#include "core/dialogs.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/safecopy.h"
#include "platform/sysinfo.h"
#include "server/bootfile.h"
#include "server/namedconf.h"
#include "server/paths.h"
#include "server/servers.h"
#include "zones/zonefile.h"

namespace vardolin {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBootName = "named.boot";
constexpr std::string_view kConfName = "named.conf";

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
std::string qualifyTail(std::string_view line, int n, std::string_view zone, const std::vector<std::string>& top) {
    size_t start = fieldStart(line, n);
    if (start == std::string_view::npos) return std::string(line);
    std::string_view tail = line.substr(start);
    std::string_view target = trimBlanksView(tail);
    size_t end = start + target.size();
    return std::string(line.substr(0, start)) + QualifyImportedName(target, zone, top) + std::string(line.substr(end));
}

// The line with its first field qualified in place.
std::string qualifyOwner(std::string_view line, std::string_view zone, const std::vector<std::string>& top) {
    size_t start = fieldStart(line, 1);
    if (start == std::string_view::npos) return std::string(line);
    std::string_view owner = fieldAt(line, 1);
    return std::string(line.substr(0, start)) + QualifyImportedName(owner, zone, top) +
           std::string(line.substr(start + owner.size()));
}

// ---------------------------------------------------------------------------
// The server's files as they were before the import first changes them.
//
// Loading the boot file writes it back in our own layout, and the qualifying
// pass rewrites zone files, long before the first backup. So before the first
// of those writes the boot file and every file it names are copied, as they
// are, into a folder beside the boot file: "vardolin-originals-" and the date
// and time. It is made once: a later take-over or import that finds such a
// folder there keeps it as it is and copies nothing, since the files beside it
// have been rewritten by then. Unlike the backup, which every load of the
// server overwrites, it is never written again.
//
// The folder is filled under a ".part" name and renamed when complete, so a
// copy cut short is never taken for the originals. Only regular files are
// copied (a name that leads to a folder, through a link or not, is passed
// over); each copy is a new plain file with the bytes read, never written
// through a link, and synced before the first rewrite happens.

constexpr std::string_view kOriginalsPrefix = "vardolin-originals-";
constexpr std::string_view kUnfinished = ".part";

// The fields of a boot file line up to its ";" comment, split at blanks and
// tabs; views into `line`.
std::vector<std::string_view> bootFields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t end = line.find(';');
    if (end == std::string_view::npos) end = line.size();
    size_t i = 0;
    while (i < end) {
        while (i < end && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t b = i;
        while (i < end && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > b) out.push_back(line.substr(b, i - b));
    }
    return out;
}

// A directory line as the boot file's load reads one: its first word, before
// any ";" comment, is "directory". A comment that merely holds the word names
// no data directory.
bool isDirectoryLine(std::string_view line) { return fieldAt(BootDirective(line), 1) == "directory"; }

// The text from field n (0-based) to the end of the last field.
std::string_view fieldsFrom(std::string_view line, const std::vector<std::string_view>& fields, size_t n) {
    if (fields.size() <= n) return {};
    size_t start = size_t(fields[n].data() - line.data());
    size_t end = size_t(fields.back().data() - line.data()) + fields.back().size();
    return line.substr(start, end - start);
}

std::string errnoText(int err) { return std::strerror(err); }

// Syncs a folder's entries to disk; empty, or why not.
std::string syncFolder(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errnoText(errno);
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    return rc == 0 ? std::string() : errnoText(err);
}

// copyFileSafely by paths, without sweeping the folder of `to` for the
// temporary files of killed saves: an import copies into folders it has just
// made, or swept once before its first copy.
platform::CopyOutcome copyUnswept(const fs::path& from, const fs::path& to) {
    using Kind = platform::CopyOutcome::Kind;
    std::string why;
    auto src = platform::Folder::open(from.parent_path(), false, &why);
    if (!src) return {Kind::Failed, "the folder of " + from.string() + " " + why};
    auto dst = platform::Folder::open(to.parent_path(), false, &why);
    if (!dst) return {Kind::Failed, "the folder of " + to.string() + " " + why};
    return platform::copyFileSafely(*src, from.filename().string(), *dst, to.filename().string());
}

// A file kept: its bytes as read from `from`, in the new file `to` (never over
// an existing entry, never through a link), synced, with the source's read and
// write bits less the umask. Empty, or why not; a failed copy leaves nothing
// behind. A source that is a link or not a regular file is not copied: empty,
// with `skipped` set to why.
std::string copyPlainFile(const fs::path& from, const fs::path& to, const std::string& shown, std::string& skipped) {
    skipped.clear();
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec)))
        return "the copy of " + shown + " could not be made: " + errnoText(EEXIST);
    platform::CopyOutcome c = copyUnswept(from, to);
    if (c.skipped()) {
        skipped = c.reason;
        return {};
    }
    if (!c) return "the copy of " + shown + " could not be made: " + c.reason;
    return {};
}

std::string canonicalKey(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return (ec ? p.lexically_normal() : c).string();
}

class Originals {
public:
    // A file to keep, and the data directory its name is relative to (empty
    // when it lies elsewhere).
    struct Source {
        fs::path file, base;
    };

    explicit Originals(const platform::DriveTable& drives) : drives_(drives) {}

    // The folder as the user reaches it; empty until keep() has succeeded.
    const std::string& where() const { return where_; }
    // True when this run made the folder, false when it found an earlier one.
    bool made() const { return made_; }

    // Finds the folder beside the boot file or makes it, with the boot file
    // and `sources`. `dirText` is the boot file's folder as the user reaches
    // it, `dir` that folder on this computer. Empty, or why not; nothing is
    // left behind then.
    std::string keep(std::string_view dirText, const fs::path& dir, const fs::path& bootFile,
                     const std::vector<Source>& sources, const std::tm& now) {
        std::error_code ec;
        std::string earlier;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!startsWith(name, kOriginalsPrefix) || endsWith(name, kUnfinished)) continue;
            std::error_code e2;
            if (!fs::is_directory(it->symlink_status(e2))) continue;  // a link is not ours
            if (earlier.empty() || name < earlier) earlier = name;
        }
        if (ec) return "the folder " + std::string(dirText) + " could not be read: " + ec.message();
        if (!earlier.empty()) {
            where_ = platform::joinPath(dirText, earlier);
            folder_ = dir / earlier;
            return {};
        }

        char stamp[32] = {};
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &now);
        const std::string name = std::string(kOriginalsPrefix) + stamp;
        const std::string shown = platform::joinPath(dirText, name);
        const fs::path part = dir / (name + std::string(kUnfinished));
        const fs::path done = dir / name;
        if (!fs::create_directory(part, ec))
            return "the folder " + shown + " could not be made: " +
                   (ec ? ec.message() : std::string("an unfinished copy of that name is in the way"));

        bool renamed = false;  // before the rename `done` may be someone else's entry
        auto fail = [&](const std::string& why) {
            std::error_code e2;
            fs::remove_all(renamed ? done : part, e2);
            kept_.clear();
            names_.clear();
            rels_.clear();
            skipped_.clear();
            return why;
        };
        const std::string bootName = bootFile.filename().string();
        names_.insert(toLowerAscii(bootName));
        std::string notCopied;
        if (std::string why = copyPlainFile(bootFile, part / bootName, drives_.toPathText(bootFile), notCopied);
            !why.empty())
            return fail(why);
        if (!notCopied.empty()) skipped_.push_back(drives_.toPathText(bootFile) + " (" + notCopied + ")");
        kept_.insert(canonicalKey(bootFile));
        std::vector<fs::path> dirs{part};
        for (const Source& s : sources)
            if (std::string why = copyOne(part, s, dirs, nullptr); !why.empty()) return fail(why);
        for (const fs::path& d : dirs)
            if (std::string why = syncFolder(d); !why.empty()) return fail("the copy in " + shown + ": " + why);
        fs::rename(part, done, ec);
        if (ec) return fail("the folder " + shown + " could not be made: " + ec.message());
        renamed = true;
        if (std::string why = syncFolder(dir); !why.empty()) return fail("the copy in " + shown + ": " + why);
        where_ = shown;
        folder_ = done;
        made_ = true;
        return {};
    }

    // Adds files to the folder this run made (none to an earlier one); a file
    // kept already is passed over. Empty, or why not; the files this call
    // added are removed again then.
    std::string add(const std::vector<Source>& sources) {
        if (!made_) return {};
        std::vector<fs::path> dirs{folder_}, created;
        std::string why;
        for (const Source& s : sources)
            if (why = copyOne(folder_, s, dirs, &created); !why.empty()) break;
        if (why.empty())
            for (const fs::path& d : dirs)
                if (std::string w = syncFolder(d); !w.empty()) {
                    why = "the copy in " + where_ + ": " + w;
                    break;
                }
        if (!why.empty()) {
            std::error_code ec;
            for (auto it = created.rbegin(); it != created.rend(); ++it) fs::remove(*it, ec);
        }
        return why;
    }

    // The files of the data directory kept so far have been copied, by the
    // same relative names, into `base`: those copies count as kept.
    void copiedInto(const fs::path& base) {
        for (const fs::path& rel : rels_) kept_.insert(canonicalKey(base / rel));
    }

private:
    // Copies one source into `into` (the folder, or its unfinished name)
    // unless it is kept already: by its name relative to the data directory
    // when it lies there, by its file name otherwise, numbered when that name
    // is taken. Folders made for it go to `dirs`; with `created`, the file and
    // those folders are listed there too.
    std::string copyOne(const fs::path& into, const Source& s, std::vector<fs::path>& dirs,
                        std::vector<fs::path>* created) {
        std::error_code ec;
        const std::string shown = drives_.toPathText(s.file);
        const fs::file_status st = fs::symlink_status(s.file, ec);
        if (fs::is_symlink(st)) {
            // Not followed: the link's target may be anything on this computer.
            if (std::find(skipped_.begin(), skipped_.end(), shown + " (is a symbolic link)") == skipped_.end())
                skipped_.push_back(shown + " (is a symbolic link)");
            return {};
        }
        if (!fs::is_regular_file(st)) return {};
        const std::string key = canonicalKey(s.file);
        if (kept_.count(key)) return {};

        fs::path rel;
        if (!s.base.empty()) {
            rel = s.file.lexically_normal().lexically_relative(s.base.lexically_normal());
            if (std::any_of(rel.begin(), rel.end(), [](const fs::path& c) { return c == ".." || c == "."; }))
                rel.clear();
        }
        const fs::path underBase = rel;
        if (rel.empty() || rel.is_absolute()) rel = s.file.filename();
        fs::path name = rel;
        for (int n = 2; names_.count(toLowerAscii(name.generic_string())); ++n)
            name = rel.parent_path() / (rel.filename().string() + "~" + std::to_string(n));

        fs::path at = into;
        for (auto it = name.begin(); std::next(it) != name.end(); ++it) {
            at /= *it;
            if (fs::is_directory(fs::symlink_status(at, ec))) continue;
            if (!fs::create_directory(at, ec))
                return "the folder for the copy of " + drives_.toPathText(s.file) +
                       " could not be made: " + (ec ? ec.message() : std::string("a file is in the way"));
            dirs.push_back(at);
            if (created) created->push_back(at);
        }
        const fs::path target = into / name;
        std::string notCopied;
        if (std::string why = copyPlainFile(s.file, target, shown, notCopied); !why.empty()) return why;
        if (!notCopied.empty()) {
            skipped_.push_back(shown + " (" + notCopied + ")");
            return {};
        }
        if (created) created->push_back(target);
        kept_.insert(key);
        names_.insert(toLowerAscii(name.generic_string()));
        if (!underBase.empty() && !underBase.is_absolute()) rels_.push_back(underBase);
        return {};
    }

    const platform::DriveTable& drives_;
    std::string where_;
    fs::path folder_;
    bool made_ = false;
    std::set<std::string> kept_;        // the files kept, canonical
    std::set<std::string> names_;       // names taken in the folder, lower case
    std::vector<fs::path> rels_;        // names of kept files relative to their data directory
    std::vector<std::string> skipped_;  // files passed over: links and what is not a regular file

public:
    // The files named that were not kept, each as "file (reason)".
    const std::vector<std::string>& skipped() const { return skipped_; }
};

// The import's run: the processing window, the cursor and the wizard fields.
struct Import {
    Workspace& ws;
    TnewservfrmFields& f;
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
    // the cursor comes back. Once the server's files have been kept, the user
    // is told where, whatever stopped the run.
    bool stop() {
        p().hideMapProcess();
        if (p().progressVisible()) HideProgress(p());
        tellOriginals();
        p().setBusy(false);
        return false;
    }
    bool stop(std::string_view text, std::string_view title) {
        p().hideMapProcess();
        if (p().progressVisible()) HideProgress(p());
        p().message(text, title);
        tellOriginals();
        p().setBusy(false);
        return false;
    }

    // The server's files as they were: see Originals.
    Originals originals{ws.drives};
    std::string sourceDir;               // W, the source's Windows directory
    std::vector<std::string> bootLines;  // the source's boot file as read

    void tellOriginals() {
        if (originals.where().empty()) return;
        if (originals.made())
            p().message("A copy of the server's boot file and zone files as they were before this import is kept in " +
                            originals.where() + "." + notCopiedNote(originals.skipped()),
                        "Attention!");
        else
            p().message(
                "A copy of the server's boot file and zone files as they were before Vardolin first took "
                "them over is kept in " +
                    originals.where() + "; it has been left as it was.",
                "Attention!");
    }

    // The sentence that names the files a copy passed over, after a message.
    static std::string notCopiedNote(const std::vector<std::string>& skipped) {
        if (skipped.empty()) return {};
        std::string out = " Vardolin copies regular files only and follows no symbolic links; not copied:";
        for (size_t i = 0; i < skipped.size(); ++i) out += (i ? ", " : " ") + skipped[i];
        return out + ".";
    }

    // The data directory of the boot file's directory line i as the boot file
    // loader reaches it: the mapping letter ("MAPPING:" on the next line,
    // otherwise the server's settings value) in place of its drive letter.
    std::string mappedDataDir(size_t i, std::string_view text) {
        std::string dir = undoubleBackslashes(text);
        std::string m;
        if (i + 1 < bootLines.size() && contains(bootLines[i + 1], "MAPPING:")) m = after(bootLines[i + 1], " ");
        else m = MappingLetterFor(ws, f.name);
        m = trimBlanks(m);
        if (!m.empty() && !dir.empty() && !platform::isHostPath(dir)) dir[0] = m[0];
        return dir;
    }

    // The files the source's boot file names (zone files of primary,
    // secondary and stub lines, the cache file, included boot files) that
    // are regular files here. With `dataDir`, every name is read against it;
    // without, against the data directory in force at its line (the boot
    // file's folder before the first) and against the last one, where the
    // zones are read from.
    std::vector<Originals::Source> namedFiles(const std::string* dataDir) {
        std::vector<std::pair<std::string, std::string>> named;  // name, folder
        std::string current = sourceDir;
        for (size_t i = 0; i < bootLines.size(); ++i) {
            const std::string& line = bootLines[i];
            const auto fields = bootFields(line);
            if (fields.empty()) continue;
            const std::string word = toLowerAscii(fields[0]);
            if (word == "directory") {
                if (fields.size() > 1) current = mappedDataDir(i, fieldsFrom(line, fields, 1));
                continue;
            }
            if (word != "primary" && word != "secondary" && word != "slave" && word != "stub" && word != "cache" &&
                word != "include")
                continue;
            if (fields.size() < 2) continue;
            named.emplace_back(std::string(fields.back()), current);
            // The loader reads a primary zone's file as the rest of the line.
            if (word == "primary" && fields.size() > 3)
                named.emplace_back(std::string(fieldsFrom(line, fields, 2)), current);
        }
        std::vector<Originals::Source> out;
        auto add = [&](const std::string& name, const std::string& dir) {
            auto file = platform::locate(ws.drives, dir, name);
            std::error_code ec;
            if (!file || !fs::is_regular_file(fs::status(*file, ec))) return;
            out.push_back({*file, platform::locate(ws.drives, {}, dir).value_or(fs::path())});
        };
        for (const auto& [name, dir] : named) {
            if (dataDir) {
                add(name, *dataDir);
                continue;
            }
            add(name, dir);
            if (dir != current) add(name, current);
        }
        return out;
    }

    // Keeps the source's boot file and the files it names in a folder beside
    // the boot file in `folderDir` (the source's own, or the copy's) before
    // anything of the server is written. False, after telling the user, when
    // they could not be kept; nothing of the server has changed then.
    bool keepOriginals(const std::string& sourceBoot, const std::string& folderDir, const std::string* dataDir) {
        auto boot = platform::locate(ws.drives, {}, sourceBoot);
        auto dir = platform::locate(ws.drives, {}, folderDir);
        std::string why;
        if (!boot || !dir) why = "the folder " + folderDir + " cannot be reached";
        else why = originals.keep(folderDir, *dir, *boot, namedFiles(dataDir), ws.today());
        if (why.empty()) return true;
        return stop("The server's files could not be kept as they are before the import changes them: " + why +
                        ". No file of the server has been changed; the server has not been imported.",
                    "Error!");
    }

    // Before the zones are qualified: the load may have been pointed at
    // another data directory than the boot file named, whose files have not
    // been kept yet. They are added to the folder this run made.
    bool keepZonesBeforeQualifying() {
        if (!originals.made()) return true;
        const auto& md = ws.maindata;
        std::vector<Originals::Source> more = namedFiles(&md.datapath);
        auto base = platform::locate(ws.drives, {}, md.datapath).value_or(fs::path());
        for (const std::string& name : md.primfiles)
            if (auto file = platform::locate(ws.drives, md.datapath, name)) more.push_back({*file, base});
        std::string why = originals.add(more);
        if (why.empty()) return true;
        return stop("The server's zone files could not be kept as they are before the import changes them: " + why +
                        ". The zone files have not been changed; the server has not been imported.",
                    "Error!");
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
        // As in the New Server Wizard: a name that is only "." is empty once
        // its final "." goes, and an "@" (the name "@" passes the character
        // test) would split the server key.
        if (f.name == "." || f.name.find('@') != std::string::npos) {
            p().message("Name of Server Input Error. Re-Enter.", "Error.");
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
                Button b = p().ask(DialogKind::Information, "Is the server you wish to import on a networked computer?",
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
    bool takeControl(const std::string& bootFile) {
        auto lines = readBootLines(ws, bootFile);
        if (!lines) return stop("Your named.boot file could not be read. Failed to import.", "Attention!");
        bootLines = std::move(*lines);
        for (const std::string& l : bootLines)
            if (isDirectoryLine(l)) return keepOriginals(bootFile, sourceDir, nullptr);
        return stop("A data directory entry could not be found in your named.boot file.", "Exiting...");
    }

    // A BIND 9 configuration read in place of a boot file: its path text,
    // and what it holds.
    std::string sourceConf;
    ConfTakeover conf;

    // The source in the folder W: its named.boot, a named.boot that is a
    // BIND 9 configuration, or else its named.conf; W may also name the
    // configuration file itself. False when there is none.
    bool findSource(const std::string& W, std::string& sourceBoot) {
        auto isConf = [&](const std::string& file) {
            auto host = platform::locate(ws.drives, {}, file);
            auto bytes = host ? platform::readFile(*host) : std::nullopt;
            return bytes && LooksLikeNamedConf(*bytes);
        };
        if (platform::fileExists(ws.drives, {}, W)) {
            if (!isConf(W)) return false;
            sourceConf = W;
            std::string dir = platform::directoryPart(W);
            if (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\') && !endsWith(dir, ":\\")) dir.pop_back();
            sourceDir = dir;
            ws.cwd = dir;
            f.dirlabel = dir;
            sourceBoot = platform::joinPath(dir, kBootName);
            return true;
        }
        if (platform::fileExists(ws.drives, {}, sourceBoot)) {
            if (isConf(sourceBoot)) sourceConf = sourceBoot;
            return true;
        }
        const std::string named = platform::joinPath(W, kConfName);
        if (platform::fileExists(ws.drives, {}, named) && isConf(named)) {
            sourceConf = named;
            return true;
        }
        return false;
    }

    // Reads the configuration through named-checkconf. Stops, having written
    // nothing, when it cannot be read, when it keeps zones inside views, or
    // when the user does not go on without what a boot file cannot express.
    bool readConf() {
        progress("Reading the BIND 9 configuration.", "named-checkconf", 20);
        auto host = platform::locate(ws.drives, {}, sourceConf);
        CheckconfRun r;
        if (host) r = RunNamedCheckconf(*host, [this] { p().pump(); });
        else r.error = "the file cannot be reached";
        if (r.ok) {
            conf = ReadCanonicalNamedConf(r.text, sourceDir);
            if (!conf.error.empty()) r = {false, {}, "its canonical form could not be read: " + conf.error};
        }
        if (!r.ok)
            return stop(
                "The BIND 9 configuration " + sourceConf + " could not be read: " + r.error + ". Failed to import.",
                "Attention!");
        if (!conf.viewZones.empty()) {
            std::string views;
            for (const std::string& v : conf.viewZones) views += (views.empty() ? "" : ", ") + v;
            return stop("The BIND 9 configuration " + sourceConf + " keeps its zones inside views (" + views +
                            "). A boot file has no views, so Vardolin cannot take this server over. Nothing has "
                            "been written.",
                        "Attention!");
        }
        // A relative data directory is read against the configuration's folder.
        if (!platform::isHostPath(conf.directory) && !platform::isDrivePath(conf.directory))
            conf.directory = platform::joinPath(sourceDir, conf.directory);
        if (!conf.notes.empty()) {
            std::string text = "Vardolin's boot file cannot express these parts of " + sourceConf +
                               "; the server Vardolin manages will not have them:\n";
            // A long list is cut short: the box must fit on the screen.
            constexpr size_t kShown = 24;
            for (size_t i = 0; i < conf.notes.size() && i < kShown; ++i) text += "\n- " + conf.notes[i];
            if (conf.notes.size() > kShown) text += "\n- and " + std::to_string(conf.notes.size() - kShown) + " more";
            text += "\n\n" + sourceConf + " itself is never changed. Go on without them?";
            if (p().messageButtons(text, "Attention!", {Button::Yes, Button::No}) != Button::Yes)
                return stop("You have cancelled the import/take control of this server.", "Exiting.");
        }
        bootLines = NamedConfBootLines(conf);
        return true;
    }

    // A named.conf in the folder `dir` that Vardolin did not write (or the
    // one being read). Vardolin writes its own named.conf beside the server's
    // boot file, so the boot file must not go there. True when none is in
    // the way; false after telling the user.
    bool confNotInTheWay(const std::string& dir) {
        const std::string named = platform::joinPath(dir, kConfName);
        if (!platform::fileExists(ws.drives, {}, named)) return true;
        auto a = platform::locate(ws.drives, {}, named);
        auto b = sourceConf.empty() ? std::nullopt : platform::locate(ws.drives, {}, sourceConf);
        std::error_code ec;
        const bool same = a && b && fs::equivalent(*a, *b, ec);
        if (!same && a && IsGeneratedNamedConf(*a)) return true;
        return stop("The folder " + dir +
                        " holds a named.conf of its own. Vardolin writes the server's BIND 9 "
                        "configuration as named.conf beside its boot file and never replaces yours; choose another "
                        "folder. Nothing has been written.",
                    "Attention!");
    }

    // Take control of a BIND 9 configuration: its zone files stay where they
    // are and are edited in place; the boot file goes into a folder of ours,
    // "vardolin" beside the configuration, so that the named.conf written
    // beside it never meets the user's.
    bool takeControlOfConf() {
        const std::string ours = platform::joinPath(sourceDir, "vardolin");
        const std::string ourBoot = platform::joinPath(ours, kBootName);
        if (platform::fileExists(ws.drives, {}, ourBoot)) {
            Button b = p().ask(DialogKind::Information,
                               "A named.boot already exists in that location. Would you like to overwrite this "
                               "server/file?",
                               {Button::Yes, Button::No});
            if (b != Button::Yes) return stop("You have cancelled the import of this server.", "Exiting.");
        }
        if (!confNotInTheWay(ours)) return false;
        if (!isExistingDirectory(ws, ours)) {
            auto host = platform::locateForWrite(ws.drives, {}, ours);
            std::error_code ec;
            if (!host || (!fs::create_directory(*host, ec) && !fs::is_directory(*host))) {
                std::string why = host ? ec.message() : std::string("the drive cannot be reached");
                return stop("The directory " + ours + " could not be created: " + why + ".", "Error!");
            }
        }
        if (!keepOriginals(sourceConf, ours, nullptr)) return false;
        auto host = platform::locateForWrite(ws.drives, {}, ourBoot);
        platform::WriteResult r;
        if (!host) r.error = "the drive cannot be reached";
        else r = platform::writeFileAtomic(*host, platform::joinLinesCrLf(bootLines));
        if (!r)
            return stop("The boot file " + ourBoot + " could not be written: " + r.error +
                            ". The server has not been imported.",
                        "Error!");
        ws.maindata.tobeloaded = ourBoot;
        f.dirlabel = ours;
        return true;
    }

    // An import of a BIND 9 configuration: zone files it names by a path
    // outside the source's data directory `S` are copied into `Z` too (unless
    // the zones become secondaries, whose files are made in Z), and every
    // zone names its file in Z. False, after telling the user, when one could
    // not be copied.
    bool copyFilesOutside(const std::string& S, const std::string& Z) {
        auto base = platform::locate(ws.drives, {}, S);
        auto to = platform::locate(ws.drives, {}, Z);
        if (!base || !to)
            return stop("The folder " + Z + " cannot be reached. The server has not been imported.", "Error!");
        // The leftovers of killed saves are swept once for all the copies.
        (void)platform::removeStaleTemporaryFiles(*to);
        std::set<std::string> taken;
        std::vector<std::string> skipped;
        for (ConfZone& z : conf.zones) {
            if (!platform::isHostPath(z.file) && !platform::isDrivePath(z.file)) continue;
            auto file = platform::locate(ws.drives, {}, z.file);
            const fs::path host = file.value_or(fs::path(z.file));
            const fs::path rel = host.lexically_normal().lexically_relative(base->lexically_normal());
            if (!rel.empty() && *rel.begin() != ".." && !rel.is_absolute()) {
                z.file = rel.generic_string();
                continue;
            }
            std::string name = host.filename().string();
            const std::string stem = name;
            for (int n = 2;
                 taken.count(toLowerAscii(name)) || (!f.secondary && fs::exists(fs::symlink_status(*to / name))); ++n)
                name = stem + "~" + std::to_string(n);
            taken.insert(toLowerAscii(name));
            if (!f.secondary && file) {
                std::string notCopied;
                if (std::string why = copyPlainFile(*file, *to / name, z.file, notCopied); !why.empty())
                    return stop("The files of the server could not all be copied to " + Z + ": " + why +
                                    ". The server has not been imported.",
                                "Error!");
                if (!notCopied.empty()) skipped.push_back(z.file + " (" + notCopied + ")");
            }
            z.file = name;
        }
        if (!skipped.empty())
            p().message("Not every file of the server was copied to " + Z + "." + notCopiedNote(skipped), "Attention!");
        return true;
    }

    // Import: the copy under the destination's "vardolin\zones" and its boot
    // file. `dirlabel` becomes the destination.
    bool fullImport(const std::string& sourceBoot) {
        auto& md = ws.maindata;
        progress("Server full import.", "Complete copy to alternate server.", 35);
        auto read = sourceConf.empty() ? readBootLines(ws, sourceBoot) : std::optional(bootLines);
        if (!read) return stop("Your named.boot file could not be read. Failed to import.", "Attention!");
        bootLines = *read;
        std::vector<std::string> lines = std::move(*read);
        size_t k = lines.size();
        for (size_t i = 0; i < lines.size(); ++i)
            if (isDirectoryLine(lines[i])) k = i;
        if (k == lines.size())
            return stop("A data directory entry could not be found in your named.boot file.", "Exiting...");

        // The source's data directory as the source names it, up to the
        // line's comment. The boot file ends the line with a blank, which is
        // no part of the name.
        std::string S = trimBlanks(undoubleBackslashes(afterBlankRun(BootDirective(lines[k]), 1)));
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
        if (!confNotInTheWay(*T)) return false;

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

        // The first write to the copy's files (the destination may hold an
        // earlier copy of this server) comes next.
        if (!keepOriginals(sourceBoot, *T, &S)) return false;

        ws.cwd = S;
        progress("Copying to new server...", "This may take a while...", 55);
        if (!endsWith(S, "\\") && !endsWith(S, "/")) S += platform::isHostPath(S) ? "/" : "\\";
        if (!f.secondary) {
            // Files only, each a new file with the source's read and write
            // bits less the umask; links and other entries that are not
            // regular files are passed over and named.
            auto from = platform::locate(ws.drives, {}, S);
            auto to = platform::locate(ws.drives, {}, Z);
            std::optional<platform::Folder> fromDir, toDir;
            if (from) fromDir = platform::Folder::open(*from, false, nullptr);
            if (to) toDir = platform::Folder::open(*to, false, nullptr);
            platform::FolderCopyResult copied;
            if (fromDir && toDir) copied = platform::copyFolderFiles(*fromDir, "*", *toDir);
            else copied.error = "a folder cannot be opened";
            if (!copied)
                return stop(
                    "The files of " + S + " could not all be copied to " + Z + ". The server has not been imported.",
                    "Error!");
            if (!copied.skipped.empty())
                p().message("Not every entry of " + S + " was copied to " + Z + "." + notCopiedNote(copied.skipped),
                            "Attention!");
            // The copies in Z are the files just kept.
            originals.copiedInto(*to);
        }
        if (!sourceConf.empty()) {
            if (!copyFilesOutside(S, Z)) return false;
            lines = NamedConfBootLines(conf);
            k = 0;
        }

        // The comment the directory line had stays on it.
        const size_t comment = lines[k].find(';');
        lines[k] = "directory     " + doubleSingleBackslashes(Z) +
                   (comment == std::string::npos ? std::string() : " " + lines[k].substr(comment));
        for (size_t i = 0; i < lines.size(); ++i)
            if (i != k && contains(lines[i], ";MAPPING")) lines[i] = ";";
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
            ip = p().inputBox("Primary Server IP", "Please enter the IP of the primary server.", "IP").value_or("IP");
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
        sourceDir = *W;
        std::string sourceBoot = platform::joinPath(*W, kBootName);
        if (!findSource(*W, sourceBoot)) {
            p().message("Your named.boot file is missing from this server. Failed to import.", "Attention!");
            return false;
        }

        p().setBusy(true);
        progress("Initializing Phase One", "Server Init", 10);
        progress(15);
        // A BIND 9 configuration is read, and what it holds agreed to, before
        // anything is written.
        if (!sourceConf.empty() && !readConf()) return false;

        md.tobeloaded = sourceBoot;
        md.tobelname = f.name;
        md.firstzone = f.firstzone;

        // The paths of a BIND 9 configuration are this computer's own: no
        // drive letter to map.
        if (sourceConf.empty()) mapping(*W);
        else clearStaleMapping();

        if (!copy) {
            if (!(sourceConf.empty() ? takeControl(sourceBoot) : takeControlOfConf())) return false;
        } else {
            if (!fullImport(sourceConf.empty() ? sourceBoot : sourceConf)) return false;
        }

        progress("Processing named.boot file.", "named.boot", 60);
        if (!LoadBootFile(ws, f.secondary))
            return stop("Due to boot file errors, server has not been imported.", "Attention!");

        progress("Loading Data Files", "All Zones", 65);
        const std::string name = f.name;
        ws.main.servercomboboxText = name;
        if (!f.secondary) {
            if (!keepZonesBeforeQualifying()) return false;
            QualifyImportedZones(ws);
        }
        progress(70);
        progress(75);

        if (copy && f.secondary && !convertToSecondary()) return false;

        // Recorded: key and boot file of the new server.
        const std::string folder = f.dirlabel;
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
        if (!sourceConf.empty())
            p().message("Vardolin keeps this server's boot file in " + folder +
                            " and writes its own BIND 9 configuration beside it, as " +
                            platform::joinPath(folder, kConfName) + ". " + sourceConf + " has not been changed.",
                        "Attention!");
        tellOriginals();
        p().hideMapProcess();
        p().setBusy(false);
        return true;
    }
};

}  // namespace

std::string QualifyImportedName(std::string_view name, std::string_view zone, const std::vector<std::string>& toplist) {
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
    const std::vector<std::string>& top = ws.tldform.toplist;
    const size_t zones = std::min(md.primfiles.size(), md.primdns.size());
    for (size_t i = 0; i < zones; ++i) {
        // Each zone is read, qualified and written as a value of its own; the
        // loaded zone is not touched.
        const std::string& file = md.primfiles[i];
        TcreateprimaryFields z;
        ReadZoneFile(ws, file, md.primdns[i], ZoneSink::dialogs(ws), z);
        if (z.sourceofauth.size() < 8) {
            ws.prompter.ask(
                DialogKind::Information,
                "A serious error was found in zone file: " + file + ". This file must be manually repaired.",
                {Button::OK});
            return false;
        }
        if (z.sourceofauth[0] == "@") continue;

        const std::string& zone = md.primdns[i];
        for (size_t k = 0; k < z.hostaddrs.size(); ++k) z.hostaddrs.set(k, qualifyOwner(z.hostaddrs[k], zone, top));
        for (size_t k = 0; k < z.nameservers.size(); ++k)
            z.nameservers.set(k, qualifyTail(z.nameservers[k], 4, zone, top));
        for (size_t k = 0; k < z.mailservers.size(); ++k)
            z.mailservers.set(k, qualifyTail(z.mailservers[k], 5, zone, top));
        for (size_t k = 0; k < z.aliases.size(); ++k) {
            const std::string_view l = z.aliases[k];
            std::string_view owner = fieldAt(l, 1);
            size_t start = fieldStart(l, 4);
            if (owner.empty() || start == std::string_view::npos) continue;
            std::string target(trimBlanksView(l.substr(start)));
            z.aliases.set(k, QualifyImportedName(owner, zone, top) + "     IN     CNAME     " +
                                 QualifyImportedName(target, zone, top));
        }
        WriteZoneFile(ws, z, file, zone);
    }
    return true;
}

bool ImportServer(Workspace& ws, TnewservfrmFields& f, bool copy) {
    // Window events run while the import waits; a second click on either
    // button must not start another import in the middle of this one.
    BusyRun busy(ws.busy);
    if (busy.refused()) return false;
    Import run{ws, f, copy};
    return run.run();
}

}  // namespace vardolin
