// Reading "named.boot" into the zone catalogue and writing it back in our own
// layout.
#include "server/bootfile.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/dialogs.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "server/paths.h"

namespace vardolin {

namespace {

constexpr std::string_view kFive = "     ";
constexpr std::string_view kBootName = "named.boot";

const char* const kOperatingSystems[] = {"Windows 95", "Windows NT 4.X", "Windows NT 3.X",
                                         "Windows NT 3.X with Shell"};

// The directory part of a boot file path, with its final separator: "\" for a
// drive path, "/" for a host path.
std::string directoryWithSeparator(std::string_view file) {
    const char sep = platform::isHostPath(file) ? '/' : '\\';
    size_t pos = file.rfind(sep);
    if (pos == std::string_view::npos) return platform::directoryPart(file);
    return std::string(file.substr(0, pos + 1));
}

}  // namespace

std::string undoubleBackslashes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        out.push_back(s[i]);
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') ++i;
    }
    return out;
}

std::string doubleSingleBackslashes(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size();) {
        if (s[i] != '\\') {
            out.push_back(s[i++]);
            continue;
        }
        size_t j = i;
        while (j < s.size() && s[j] == '\\') ++j;
        if (j - i == 1) out += "\\\\";
        else out.append(s.substr(i, j - i));
        i = j;
    }
    return out;
}

namespace {

// The entries in alphabetical order without regard to case, as
// sortIgnoreCase orders them (stable; with `unique`, entries equal without
// regard to case after the first are dropped), as pointers into `items`.
// The lists are nearly always sorted already (read from a written file, new
// entries appended), so the sorted prefix is kept and only the tail is sorted
// and merged in.
using Ordered = std::vector<const std::string*>;

Ordered sortedIgnoreCase(const std::vector<std::string>& items, bool unique) {
    auto less = [](const std::string* a, const std::string* b) { return lessIgnoreCase(*a, *b); };
    Ordered order;
    order.reserve(items.size());
    for (const auto& s : items) order.push_back(&s);
    size_t prefix = order.empty() ? 0 : 1;
    while (prefix < order.size() && !less(order[prefix], order[prefix - 1])) ++prefix;
    if (prefix < order.size()) {
        // Sort the unsorted tail on lower-cased keys made once (ties keep
        // their order), then merge it into the sorted prefix.
        const size_t tail = order.size() - prefix;
        std::vector<std::pair<std::string, const std::string*>> keyed;
        keyed.reserve(tail);
        for (size_t i = prefix; i < order.size(); ++i) keyed.emplace_back(toLowerAscii(*order[i]), order[i]);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < tail; ++i) order[prefix + i] = keyed[i].second;
        std::inplace_merge(order.begin(), order.begin() + long(prefix), order.end(), less);
    }
    if (unique) {
        auto last = std::unique(order.begin(), order.end(),
                                [](const std::string* a, const std::string* b) { return equalsIgnoreCase(*a, *b); });
        order.erase(last, order.end());
    }
    return order;
}

std::string incorrectLineText(std::string_view line) {
    std::string t = "An error has been found in your boot file :";
    t += line;
    t += " is entered incorrectly.";
    return t;
}

// A catalogue entry "zone     file" split into its zone (first field) and the
// rest without surrounding blanks.
struct PrimaryEntry {
    std::string_view zone, file;
};
PrimaryEntry splitPrimaryEntry(std::string_view entry) {
    std::string_view zone = fieldAt(entry, 1);
    size_t end = zone.empty() ? entry.size() : size_t(zone.data() - entry.data()) + zone.size();
    return {zone, trimBlanksView(entry.substr(end))};
}

// A secondary entry "zone     masters     file": first field, the text between
// it and the last field, and the last field.
struct SecondaryEntry {
    std::string_view zone, masters, file;
};
SecondaryEntry splitSecondaryEntry(std::string_view line, size_t firstField) {
    std::string_view t = trimRightBlanksView(line);
    SecondaryEntry e;
    size_t b = line.find_first_not_of(' ');
    if (b == std::string_view::npos) return e;
    // Skip `firstField` leading fields (the directive word for a boot line).
    for (size_t k = 0; k < firstField; ++k) {
        size_t ee = t.find(' ', b);
        if (ee == std::string_view::npos) return e;
        b = t.find_first_not_of(' ', ee);
        if (b == std::string_view::npos) return e;
    }
    size_t zoneEnd = t.find(' ', b);
    e.zone = t.substr(b, zoneEnd == std::string_view::npos ? std::string_view::npos : zoneEnd - b);
    if (zoneEnd == std::string_view::npos) return e;
    size_t lastStart = t.rfind(' ') + 1;
    if (lastStart <= zoneEnd) return e;
    e.file = t.substr(lastStart);
    e.masters = trimBlanksView(t.substr(zoneEnd, lastStart - zoneEnd));
    return e;
}

// The state of one load.
struct Loader {
    Workspace& ws;
    bool acceptMissingFiles;
    const std::vector<std::string>& lines;

    bool firstDirectory = true;  // realpath not yet taken from a directory line
    bool directoryFound = false;
    bool cacheFound = false;
    bool writeBack = false;
    bool aborted = false;

    // Mapping of the last directory line (or the settings value before any).
    bool mapped = false;
    std::string mapping;

    // The mapping for the directory line at `dirIndex`: a "MAPPING:" line right
    // after it, otherwise the settings value under the server's name (also the
    // mapping in force before any directory line has been read).
    void decideMapping(size_t dirIndex) {
        mapped = false;
        mapping.clear();
        std::string text;
        if (dirIndex < lines.size() && dirIndex + 1 < lines.size() && contains(lines[dirIndex + 1], "MAPPING:")) {
            text = after(lines[dirIndex + 1], " ");
        } else {
            text = MappingLetterFor(ws, ws.main.servername);
        }
        text = trimBlanks(text);
        // A mapping without a letter maps nothing.
        if (!text.empty()) {
            mapped = true;
            mapping = text;
        }
    }

    // The data directory step for one directory line.
    void processDataDir(std::string_view dirLine, bool fromFile) {
        auto& main = ws.main;
        auto& md = ws.maindata;
        ws.debug.line("--Begin Process Data Dir");
        std::string text = afterBlankRun(dirLine, 1);
        if (fromFile && firstDirectory) {
            main.realpath = text;
            firstDirectory = false;
        }
        std::string p = undoubleBackslashes(text);
        // A host path is this computer's own: no drive letter to map.
        const bool mapHere = mapped && !platform::isHostPath(trimBlanksView(p));
        if (mapHere && !p.empty()) p[0] = mapping[0];
        md.datapath = trimBlanks(p);

        // A data directory is an absolute path text: an empty or relative one
        // would otherwise resolve to whatever the current directory is.
        while (md.datapath.empty() || !platform::directoryExists(ws.drives, {}, md.datapath)) {
            ws.prompter.ask(DialogKind::Information,
                            md.datapath + " could not be found. Please press OK to update your data directory.",
                            {Button::OK});
            md.datapath = ws.prompter.browseFolder("The data directory of the active server must be updated.")
                              .value_or(std::string());
        }

        std::string d = doubleSingleBackslashes(md.datapath);
        if (mapHere && !platform::isHostPath(md.datapath) && !main.realpath.empty() && !d.empty())
            d[0] = main.realpath[0];
        main.realpath = d;

        writeBack = true;
        ws.cwd = md.datapath;
        ws.debug.line("--End Process Data Dir");
    }

    void cacheLine(std::string_view line) {
        std::string_view name = trimBlanksView(afterBlankRunView(line, 2));
        // A cache line naming no file is no cache entry; the missing-entry path
        // below then supplies one.
        if (name.empty()) return;
        cacheFound = true;
        ws.main.commonlist.emplace_back(name);
    }

    void osLine(std::string_view line) {
        std::string_view os = afterBlankRunView(line, 1);
        for (const char* known : kOperatingSystems)
            if (os == known) ws.maindata.defaultos = known;
    }

    void primaryLine(const std::string& line) {
        auto& main = ws.main;
        auto& md = ws.maindata;
        std::string_view zone = fieldAt(line, 2);
        std::string_view file;
        if (!zone.empty()) {
            size_t end = size_t(zone.data() - line.data()) + zone.size();
            file = trimBlanksView(std::string_view(line).substr(end));
        }
        if (CountBlankRuns(line) < 2 || file.empty()) {
            ws.prompter.ask(DialogKind::Information, incorrectLineText(line), {Button::OK});
            return;
        }
        if (contains(toUpperAscii(line), "IN-ADDR.ARPA")) {
            main.revprimlines.push_back(line);
            return;
        }
        for (;;) {
            if (acceptMissingFiles || ws.fileExists(file)) {
                std::string entry;
                entry.reserve(zone.size() + kFive.size() + file.size());
                entry.append(zone).append(kFive).append(file);
                main.primlines.push_back(std::move(entry));
                md.primdns.push_back(toLowerAscii(zone));
                md.primfiles.push_back(toLowerAscii(file));
                return;
            }
            std::string q(file);
            q += " corresponding to ";
            q += zone;
            q += " cannot be found. This entry will be removed from your boot file.";
            q += "Would you like to move to another data directory where this file may be located?";
            Button b = ws.prompter.ask(DialogKind::Information, q, {Button::Yes, Button::No, Button::Abort});
            if (b == Button::No) return;
            if (b != Button::Yes) {  // Abort, or the box closed without an answer
                aborted = true;
                return;
            }
            processDataDir("directory NOTTHERE", false);
        }
    }

    void secondaryLine(const std::string& line) {
        auto& main = ws.main;
        auto& md = ws.maindata;
        if (contains(toUpperAscii(line), "IN-ADDR.ARPA")) {
            size_t semi = line.find(';');
            if (semi != std::string::npos) {
                main.secrevlines.push_back(trimRightBlanks(std::string_view(line).substr(0, semi)));
                main.secrevdisplay.push_back(line.substr(semi + 1));
            } else {
                ws.prompter.message(
                    "You have removed commenting for a secondary reverse mapping file. Some dialogs may not "
                    "display correctly.",
                    "Error!");
                main.secrevlines.push_back(line);
                main.secrevdisplay.push_back(line);
            }
            return;
        }
        SecondaryEntry e = splitSecondaryEntry(line, 1);
        if (CountBlankRuns(line) < 3 || e.file.empty() || e.masters.empty()) {
            ws.prompter.ask(DialogKind::Information, incorrectLineText(line), {Button::OK});
            return;
        }
        std::string entry;
        entry.reserve(e.zone.size() + e.masters.size() + e.file.size() + 2 * kFive.size());
        entry.append(e.zone).append(kFive).append(e.masters).append(kFive).append(e.file);
        main.seclines.push_back(std::move(entry));
        md.secdns.push_back(toLowerAscii(e.zone));
        md.secfiles.push_back(toLowerAscii(e.file));
    }

    void readLines() {
        for (size_t i = 0; i < lines.size() && !aborted; ++i) {
            const std::string& line = lines[i];
            const bool comment = !line.empty() && line[0] == ';';
            if (contains(line, "directory ")) {
                directoryFound = true;
                decideMapping(i);
                processDataDir(line, true);
            }
            if (contains(line, "cache ")) cacheLine(line);
            if (contains(line, "OS:")) osLine(line);
            if (!comment && contains(line, "primary ")) {
                primaryLine(line);
                if (aborted) return;
            }
            if (!comment && contains(line, "secondary ")) secondaryLine(line);
            // A parameter line is kept once, whichever of the words it holds:
            // keeping it once per word would multiply it at every load.
            if (contains(line, "options ") || contains(line, "limit ") || contains(line, "xfrnets ") ||
                contains(line, "bogusns ") || contains(line, "forwarders "))
                ws.main.paramlines.push_back(line);
        }
    }

    // Sorted copies of primlines and seclines, kept for the write-back.
    Ordered primSorted, secSorted;

    void fillGrids() {
        auto& main = ws.main;
        primSorted = sortedIgnoreCase(main.primlines, true);
        const auto& prim = primSorted;
        main.primarygrid.reserve(prim.size());
        for (const std::string* entry : prim) {
            PrimaryEntry e = splitPrimaryEntry(*entry);
            main.primarygrid.push_back({toLowerAscii(e.zone), toLowerAscii(e.file)});
        }
        if (main.primarygrid.empty()) main.primarygrid.push_back({});

        secSorted = sortedIgnoreCase(main.seclines, false);
        const auto& sec = secSorted;
        main.secondarygrid.reserve(sec.size());
        main.secondarygriddisplay.reserve(sec.size());
        for (const std::string* entry : sec) {
            SecondaryEntry e = splitSecondaryEntry(*entry, 0);
            std::string zone = toLowerAscii(e.zone), masters = toLowerAscii(e.masters),
                        file = toLowerAscii(e.file);
            main.secondarygriddisplay.push_back({zone, std::string(fieldAt(masters, 1)), file});
            main.secondarygrid.push_back({std::move(zone), std::move(masters), std::move(file)});
        }
        if (main.secondarygrid.empty()) main.secondarygrid.push_back({});
        if (main.secondarygriddisplay.empty()) main.secondarygriddisplay.push_back({});
    }

    // Writes the root-cache text as `name` into the data directory.
    void writeCacheFile(std::string_view name, std::string_view bytes) {
        const std::string& dir = ws.maindata.datapath;
        auto target = platform::locateForWrite(ws.drives, dir, name);
        platform::WriteResult r;
        if (!target) r.error = "the data directory cannot be reached";
        else r = platform::writeFileAtomic(*target, bytes);
        if (!r)
            ws.prompter.message("The root cache file " + std::string(name) + " could not be written into " + dir +
                                    ": " + r.error + ".",
                                "Error!");
    }

    void ensureCache() {
        auto& main = ws.main;
        const std::string& dir = ws.maindata.datapath;
        if (!cacheFound) {
            ws.prompter.message("A cache entry could not be found in your boot file. This will be updated for you.",
                                "Attention!");
            main.commonlist.push_back("cache.dns");
            writeCacheFile("cache.dns", main.richedit1);
            return;
        }
        std::string existing;  // first named cache file that is there
        for (const auto& name : main.commonlist) {
            if (platform::fileExists(ws.drives, dir, name)) {
                if (existing.empty()) existing = name;
            } else {
                writeCacheFile(name, main.richedit1);
            }
        }
        // The written boot file always names "cache.dns": when the server's own
        // cache file has another name, give it that name too, so the rewritten
        // file never points the server at a cache file that is not there.
        if (writeBack && !platform::fileExists(ws.drives, dir, "cache.dns")) {
            std::optional<std::string> bytes;
            if (!existing.empty())
                if (auto src = platform::locate(ws.drives, dir, existing)) bytes = platform::readFile(*src);
            writeCacheFile("cache.dns", bytes ? *bytes : main.richedit1);
        }
    }
};

bool writeBootFile(Workspace& ws, const Ordered& prim, const Ordered& sec);

}  // namespace

bool LoadBootFile(Workspace& ws, bool acceptMissingFiles) {
    auto& main = ws.main;
    auto& md = ws.maindata;

    ws.debug.line("--Entered Bootfile Loading");
    main.serverCommandsEnabled = true;
    main.deletereversebtnEnabled = false;

    main.primlines.clear();
    main.seclines.clear();
    main.revprimlines.clear();
    main.secrevlines.clear();
    main.secrevdisplay.clear();
    main.paramlines.clear();
    main.commonlist.clear();
    md.primdns.clear();
    md.primfiles.clear();
    md.secdns.clear();
    md.secfiles.clear();
    md.primdnssort.clear();
    md.secdnssort.clear();
    md.primfilename.clear();
    md.primdnsname.clear();
    md.secdnsname.clear();
    md.secipaddr.clear();
    main.primarygrid.clear();
    main.secondarygrid.clear();
    main.secondarygriddisplay.clear();

    main.path = directoryWithSeparator(md.tobeloaded);
    main.servername = before(md.tobelname, "@");
    ws.cwd = main.path;
    main.inifile = std::string(kBootName);

    std::optional<std::string> bytes;
    if (auto file = ws.locate(kBootName)) bytes = platform::readFile(*file);
    if (!bytes) {
        ws.prompter.message("Fatal Error! Your boot file could not be found.", "Attention!");
        return false;
    }
    const std::vector<std::string> lines = platform::splitLines(*bytes);
    bytes.reset();

    Loader ld{ws, acceptMissingFiles, lines};
    ld.decideMapping(lines.size());
    ws.debug.line("--Bootfile Loading: Processing named.boot");
    ld.readLines();
    if (ld.aborted) return false;
    ws.debug.line("--Bootfile Loading: Completed Processing named.boot");

    ld.fillGrids();

    if (!ld.directoryFound) {
        ws.prompter.message(
            "A directory entry could not be found in your boot file. Please repair or restore your server.",
            "Attention!");
        return false;
    }

    ld.ensureCache();

    if (ws.hooks.refreshBootOptions) ws.hooks.refreshBootOptions();

    // The catalogue has not changed since the grids were filled: write the
    // lists sorted there.
    if (ld.writeBack && !writeBootFile(ws, ld.primSorted, ld.secSorted)) return false;

    ws.debug.line("--Bootfile Procedure Complete");
    return true;
}

bool SaveBootFile(Workspace& ws) {
    return writeBootFile(ws, sortedIgnoreCase(ws.main.primlines, true), sortedIgnoreCase(ws.main.seclines, false));
}

namespace {

// SaveBootFile with primlines and seclines already sorted.
bool writeBootFile(Workspace& ws, const Ordered& prim, const Ordered& sec) {
    auto& main = ws.main;
    auto& md = ws.maindata;
    ws.debug.line("--Begin Saving Bootfile");
    ws.cwd = main.path;

    platform::WriteResult r;
    auto target = ws.locateForWrite(main.inifile);
    if (!target) {
        r.error = "the folder cannot be reached";
    } else {
        platform::AtomicFile file(*target);
        auto put = [&](std::initializer_list<std::string_view> pieces) {
            for (std::string_view p : pieces) file.write(p);
            file.write("\r\n");
        };
        put({";DNS File Name: ", main.inifile});
        put({";This file holds info on primary servers, secondary, etc."});
        put({";Generated by Vardolin - Quenfor Information Systems"});
        put({";"});
        put({";[DIRECTORY]"});
        put({"directory     ", main.realpath, " "});
        put({";OS: ", md.defaultos});
        put({";"});
        put({";[PRIMARY SERVERS]"});
        for (const std::string* e : prim) put({"primary     ", *e});
        put({";"});
        put({";[SECONDARY SERVERS]"});
        for (const std::string* e : sec) put({"secondary     ", *e});
        put({";"});
        put({";[COMMON ENTRIES]"});
        put({"cache       .     cache.dns "});
        for (const auto& l : main.revprimlines) put({l});
        for (size_t i = 0; i < main.secrevlines.size(); ++i)
            put({main.secrevlines[i], " ;",
                 i < main.secrevdisplay.size() ? std::string_view(main.secrevdisplay[i]) : std::string_view()});
        put({";"});
        put({";[PARAMETERS]"});
        for (const auto& l : main.paramlines) put({l});
        put({";"});
        r = file.commit();
    }

    if (ws.prompter.progressVisible()) {
        ShowProgress(ws.prompter, 100);
        HideProgress(ws.prompter);
    }
    if (!r) {
        ws.prompter.message("The boot file " + platform::joinPath(main.path, main.inifile) +
                                " could not be written: " + r.error +
                                ". The previous file has been left as it was; your changes were not saved.",
                            "Error!");
        ws.debug.line("--End Saving Bootfile");
        return false;
    }
    ws.debug.line("--End Saving Bootfile");
    return true;
}

}  // namespace

void SelectPrimaryZone(Workspace& ws, int i) {
    auto& md = ws.maindata;
    if (i < 0 || size_t(i) >= md.primfiles.size() || size_t(i) >= md.primdns.size()) return;
    md.primfilename = md.primfiles[size_t(i)];
    md.primdnsname = md.primdns[size_t(i)];
    ws.main.deleteprimEnabled = true;
}

void SelectSecondaryZone(Workspace& ws, int i) {
    auto& md = ws.maindata;
    if (i < 0 || size_t(i) >= md.secfiles.size()) return;
    const std::string& file = md.secfiles[size_t(i)];
    // The row of exactly this file: a file name that merely contains it
    // ("a.sec" in "ba.sec") belongs to another zone.
    for (const auto& row : ws.main.secondarygrid) {
        if (row[2] == file) {
            md.secdnsname = row[0];
            md.secipaddr = row[1];
        }
    }
    ws.main.deletesecondarybtnEnabled = true;
}

}  // namespace vardolin
