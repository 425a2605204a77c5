// Reading "named.boot" into the zone catalogue and writing it back in our own
// layout.
#include "server/bootfile.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

#include "core/dialogs.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/safecopy.h"
#include "server/namedconf.h"
#include "server/notifications.h"
#include "server/paths.h"

namespace vardolin {

namespace {

constexpr std::string_view kFive = "     ";
constexpr std::string_view kBootName = "named.boot";

const char* const kOperatingSystems[] = {"Windows 95", "Windows NT 4.X", "Windows NT 3.X", "Windows NT 3.X with Shell"};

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
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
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

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

std::string_view trimRightBlanksTabs(std::string_view s) {
    while (!s.empty() && isBlankOrTab(s.back())) s.remove_suffix(1);
    return s;
}

// One line of the file split as the server reads it: `code` is the directive
// (leading blanks removed, the comment and the blanks before it cut off, and
// in a line with tabs every run of blanks and tabs made one blank); `comment`
// is what was cut off, from those blanks to the end of the line ("" when the
// line holds no ";"). A comment line has an empty `code`.
struct SplitLine {
    std::string_view code;
    std::string_view comment;
    std::string buffer;  // holds `code` when tabs had to be replaced
};

void splitLine(std::string_view raw, SplitLine& out) {
    std::string_view code = raw;
    out.comment = {};
    if (size_t semi = raw.find(';'); semi != std::string_view::npos) {
        size_t cut = semi;
        while (cut > 0 && isBlankOrTab(raw[cut - 1])) --cut;
        code = raw.substr(0, cut);
        out.comment = raw.substr(cut);
    }
    size_t b = 0;
    while (b < code.size() && isBlankOrTab(code[b])) ++b;
    code.remove_prefix(b);
    if (code.find('\t') == std::string_view::npos) {
        out.code = code;
        return;
    }
    // A run of blanks and tabs separates two fields as one blank does.
    out.buffer.clear();
    for (size_t i = 0; i < code.size();) {
        if (!isBlankOrTab(code[i])) {
            out.buffer.push_back(code[i++]);
            continue;
        }
        while (i < code.size() && isBlankOrTab(code[i])) ++i;
        out.buffer.push_back(' ');
    }
    out.code = out.buffer;
}

std::string_view firstWord(std::string_view code) { return code.substr(0, code.find(' ')); }

// What a line of the file is. Directives are known by their first word.
enum class LineKind {
    Directory,
    Mapping,  // a ";MAPPING:" comment right after a directory line
    Cache,
    OperatingSystem,  // ";OS: ..."
    Primary,
    Secondary,
    Parameter,  // options, limit, xfrnets, bogusns, forwarders
    Layout,     // a comment line our own layout writes (headers, section lines)
    Other,      // everything else: kept and written back as it stands
};

constexpr std::string_view kGeneratedLine = ";Generated by Vardolin - Quenfor Information Systems";
constexpr std::string_view kHoldsInfoLine = ";This file holds info on primary servers, secondary, etc.";
// The new server wizard's first boot file names itself in this line.
constexpr std::string_view kWizardLine = ";First boot file of a new server, written by the Vardolin New Server Wizard";
constexpr std::string_view kFileNamePrefix = ";DNS File Name: ";
// The section of lines we do not interpret, after the parameters.
constexpr std::string_view kOtherHeader = ";[OTHER ENTRIES]";

bool isLayoutComment(std::string_view line) {
    return line == ";" || startsWith(line, kFileNamePrefix) || line == kHoldsInfoLine || line == kWizardLine ||
           line == kGeneratedLine || line == ";[DIRECTORY]" || line == ";[PRIMARY SERVERS]" ||
           line == ";[SECONDARY SERVERS]" || line == ";[COMMON ENTRIES]" || line == ";[PARAMETERS]";
}

// The line names a reverse zone: it holds "IN-ADDR.ARPA" in any case.
bool isReverseZoneLine(std::string_view code) {
    constexpr std::string_view kReverse = "IN-ADDR.ARPA";
    constexpr size_t kDash = 2;  // the text is looked for around each "-"
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    for (size_t d = code.find('-', kDash); d != std::string_view::npos; d = code.find('-', d + 1)) {
        const size_t i = d - kDash;
        if (i + kReverse.size() > code.size()) return false;
        size_t k = 0;
        while (k < kReverse.size() && upper(code[i + k]) == kReverse[k]) ++k;
        if (k == kReverse.size()) return true;
    }
    return false;
}

// Classifies the lines of one file, in order. In a file of our own layout
// (it holds our "Generated by" line) the comment lines the writer makes are
// recognised and not kept, except within the section of other lines, where
// every line stands as the user left it; its last line ";" closes the file.
// In any other file every comment is the user's.
class LineClassifier {
public:
    template <class Lines>
    explicit LineClassifier(const Lines& lines) : count_(lines.size()) {
        for (const auto& l : lines)
            if (std::string_view(l) == kGeneratedLine) ownLayout_ = true;
    }

    LineKind next(size_t i, std::string_view raw, SplitLine& s) {
        splitLine(raw, s);
        const LineKind k = kindOf(i, raw, s);
        previous_ = k;
        return k;
    }

private:
    LineKind kindOf(size_t i, std::string_view raw, const SplitLine& s) {
        if (inOther_ && i + 1 == count_ && raw == ";") return LineKind::Layout;
        if (ownLayout_ && !inOther_) {
            if (raw == kOtherHeader) {
                inOther_ = true;
                return LineKind::Layout;
            }
            if (isLayoutComment(raw)) return LineKind::Layout;
        }
        if (s.code.empty()) {
            if (previous_ == LineKind::Directory && contains(raw, "MAPPING:")) return LineKind::Mapping;
            if (startsWith(raw, ";OS:")) return LineKind::OperatingSystem;
            return LineKind::Other;
        }
        const std::string_view word = firstWord(s.code);
        if (word == "directory") return LineKind::Directory;
        if (word == "cache") return LineKind::Cache;
        if (word == "primary") return LineKind::Primary;
        if (word == "secondary") return LineKind::Secondary;
        if (word == "options" || word == "limit" || word == "xfrnets" || word == "bogusns" || word == "forwarders")
            return LineKind::Parameter;
        return LineKind::Other;
    }

    size_t count_;
    bool ownLayout_ = false;
    bool inOther_ = false;
    LineKind previous_ = LineKind::Other;
};

// The key under which the comment of a directive is kept, so that the
// comment is written back on the line that the writer makes for the same
// thing: one per zone (whatever kind of zone line names it), per parameter
// (with its option or limit word), and the directory and cache lines.
std::string zoneKey(std::string_view zone) { return "zone " + toLowerAscii(zone); }
std::string parameterKey(std::string_view code) {
    std::string key(firstWord(code));
    if (key == "options" || key == "limit") key.append(" ").append(fieldAt(code, 2));
    return key;
}
std::string commentKey(LineKind kind, std::string_view code) {
    switch (kind) {
        case LineKind::Directory: return "directory";
        case LineKind::Cache: return "cache";
        case LineKind::Primary: return zoneKey(fieldAt(code, 2));
        // A secondary reverse line's ";" is its display text, not a comment.
        case LineKind::Secondary: return isReverseZoneLine(code) ? std::string() : zoneKey(fieldAt(code, 2));
        case LineKind::Parameter: return parameterKey(code);
        default: return {};
    }
}

// What a file holds beyond the catalogue: the lines we do not interpret, in
// file order, and the comments of the directives we rewrite.
struct Extras {
    std::vector<std::string> other;
    std::unordered_map<std::string, std::vector<std::string>> comments;

    void note(LineKind kind, std::string_view raw, const SplitLine& s) {
        if (kind == LineKind::Other) {
            other.emplace_back(raw);
            return;
        }
        if (s.comment.empty()) return;
        std::string key = commentKey(kind, s.code);
        if (key.empty()) return;
        auto& list = comments[std::move(key)];
        if (std::find(list.begin(), list.end(), s.comment) == list.end()) list.emplace_back(s.comment);
    }

    // The comments of `key` joined, each after a blank, for the first line
    // written under that key; "" after that or when there are none.
    std::string take(const std::string& key) {
        auto it = comments.find(key);
        if (it == comments.end()) return {};
        std::string out;
        for (const auto& c : it->second) {
            if (!isBlankOrTab(c.front())) out += ' ';
            out += c;
        }
        comments.erase(it);
        return out;
    }

    // `line` with the comment of `key` after it.
    std::string withComment(std::string_view line, const std::string& key) {
        std::string c = take(key);
        if (c.empty()) return std::string(line);
        return std::string(trimRightBlanksTabs(line)) + c;
    }
};

// The lines of a file as views into its text (CR LF or LF).
std::vector<std::string_view> lineViews(std::string_view text) {
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size();) {
        size_t nl = text.find('\n', start);
        size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view l = text.substr(start, end - start);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        lines.push_back(l);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

// The extras of a file's text.
Extras extrasOf(std::string_view text) {
    Extras x;
    const std::vector<std::string_view> lines = lineViews(text);
    LineClassifier classify(lines);
    SplitLine s;
    for (size_t i = 0; i < lines.size(); ++i) {
        const LineKind k = classify.next(i, lines[i], s);
        x.note(k, lines[i], s);
    }
    return x;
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
    const std::vector<std::string_view>& lines;

    bool firstDirectory = true;  // realpath not yet taken from a directory line
    bool directoryFound = false;
    bool cacheFound = false;
    bool writeBack = false;
    bool aborted = false;
    // The catalogue differs from what the file names: a line was dropped, a
    // data directory or cache entry replaced.
    bool changed = false;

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
            changed = true;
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

    // The data directory as a folder of this computer, made once for each
    // directory the load works in, and the path of a zone file in it.
    bool baseMade = false;
    std::string baseFor;
    std::optional<std::string> base;
    std::string probe;

    // As ws.fileExists(file), without making the data directory's path anew
    // for each zone: a plain file name is looked for in it at once, any other
    // name (and one not there as written) the long way.
    bool zoneFileExists(std::string_view file) {
        if (platform::isPlainFileName(file)) {
            if (!baseMade || baseFor != ws.cwd) {
                baseMade = true;
                baseFor = ws.cwd;
                auto b = platform::resolve(ws.drives, {}, ws.cwd);
                base = b ? std::optional<std::string>(b->string()) : std::nullopt;
            }
            if (base) {
                probe.assign(*base).append("/").append(file);
                struct stat st {};
                if (::stat(probe.c_str(), &st) == 0) return S_ISREG(st.st_mode);
            }
        }
        return ws.fileExists(file);
    }

    // `line` as it stands in the file (for the message), `code` its directive.
    void primaryLine(std::string_view line, std::string_view code) {
        auto& main = ws.main;
        auto& md = ws.maindata;
        std::string_view zone = fieldAt(code, 2);
        std::string_view file;
        if (!zone.empty()) {
            size_t end = size_t(zone.data() - code.data()) + zone.size();
            file = trimBlanksView(code.substr(end));
        }
        // Fewer than three fields, also when blanks pad the line to two runs.
        if (CountBlankRuns(code) < 2 || file.empty()) {
            ws.prompter.ask(DialogKind::Information, incorrectLineText(line), {Button::OK});
            changed = true;
            return;
        }
        if (isReverseZoneLine(code)) {
            main.revprimlines.emplace_back(line);
            return;
        }
        for (;;) {
            if (acceptMissingFiles || zoneFileExists(file)) {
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
            changed = true;
            if (b == Button::No) return;
            if (b != Button::Yes) {  // Abort, or the box closed without an answer
                aborted = true;
                return;
            }
            processDataDir("directory NOTTHERE", false);
        }
    }

    void secondaryLine(std::string_view line, std::string_view code) {
        auto& main = ws.main;
        auto& md = ws.maindata;
        if (isReverseZoneLine(code)) {
            size_t semi = line.find(';');
            if (semi != std::string::npos) {
                main.secrevlines.emplace_back(trimRightBlanksTabs(line.substr(0, semi)));
                main.secrevdisplay.emplace_back(line.substr(semi + 1));
            } else {
                ws.prompter.message(
                    "You have removed commenting for a secondary reverse mapping file. Some dialogs may not "
                    "display correctly.",
                    "Error!");
                main.secrevlines.emplace_back(line);
                main.secrevdisplay.emplace_back(line);
            }
            return;
        }
        SecondaryEntry e = splitSecondaryEntry(code, 1);
        // Fewer than four fields, also when blanks pad the line to three runs.
        if (CountBlankRuns(code) < 3 || e.file.empty() || e.masters.empty()) {
            ws.prompter.ask(DialogKind::Information, incorrectLineText(line), {Button::OK});
            changed = true;
            return;
        }
        std::string entry;
        entry.reserve(e.zone.size() + e.masters.size() + e.file.size() + 2 * kFive.size());
        entry.append(e.zone).append(kFive).append(e.masters).append(kFive).append(e.file);
        main.seclines.push_back(std::move(entry));
        md.secdns.push_back(toLowerAscii(e.zone));
        md.secfiles.push_back(toLowerAscii(e.file));
    }

    // What the file holds beyond the catalogue, for the write-back.
    Extras extras;

    void readLines() {
        LineClassifier classify(lines);
        SplitLine s;
        for (size_t i = 0; i < lines.size() && !aborted; ++i) {
            const std::string_view line = lines[i];
            const LineKind kind = classify.next(i, line, s);
            extras.note(kind, line, s);
            switch (kind) {
                case LineKind::Directory:
                    directoryFound = true;
                    decideMapping(i);
                    processDataDir(s.code, true);
                    break;
                case LineKind::Cache: cacheLine(s.code); break;
                case LineKind::OperatingSystem: osLine(line); break;
                case LineKind::Primary: primaryLine(line, s.code); break;
                case LineKind::Secondary: secondaryLine(line, s.code); break;
                case LineKind::Parameter: ws.main.paramlines.emplace_back(s.code); break;
                case LineKind::Mapping:
                case LineKind::Layout:
                case LineKind::Other: break;
            }
        }
    }

    // Sorted copies of primlines and seclines, kept for the write-back.
    Ordered primSorted, secSorted;

    void fillGrids() {
        auto& main = ws.main;
        primSorted = sortedIgnoreCase(main.primlines, true);
        const auto& prim = primSorted;
        // Each line of primlines stands beside its zone and file, lower-cased
        // already, in primdns and primfiles.
        const auto& md = ws.maindata;
        main.primarygrid.reserve(prim.size());
        for (const std::string* entry : prim) {
            const size_t at = size_t(entry - main.primlines.data());
            main.primarygrid.push_back({md.primdns[at], md.primfiles[at]});
        }
        if (main.primarygrid.empty()) main.primarygrid.push_back({});

        secSorted = sortedIgnoreCase(main.seclines, false);
        const auto& sec = secSorted;
        main.secondarygrid.reserve(sec.size());
        main.secondarygriddisplay.reserve(sec.size());
        for (const std::string* entry : sec) {
            SecondaryEntry e = splitSecondaryEntry(*entry, 0);
            std::string zone = toLowerAscii(e.zone), masters = toLowerAscii(e.masters), file = toLowerAscii(e.file);
            main.secondarygriddisplay.push_back({zone, std::string(fieldAt(masters, 1)), file});
            main.secondarygrid.push_back({std::move(zone), std::move(masters), std::move(file)});
        }
        if (main.secondarygrid.empty()) main.secondarygrid.push_back({});
        if (main.secondarygriddisplay.empty()) main.secondarygriddisplay.push_back({});
    }

    // A cache file is made only under a plain name inside the data directory:
    // a boot file that others can write must not make the load create or read
    // a file anywhere else. False, after telling the user, for any other name.
    bool plainCacheName(std::string_view name) {
        if (platform::isPlainFileName(name)) return true;
        changed = true;
        ws.prompter.message("The cache file " + std::string(name) +
                                " named in the boot file is not a plain file name "
                                "inside the data directory " +
                                ws.maindata.datapath +
                                ". Vardolin neither creates nor reads a cache file elsewhere; the boot file will "
                                "name cache.dns instead.",
                            "Error!");
        return false;
    }

    // The data directory opened, and the name `name` takes in it (an entry of
    // the same name ignoring case is the one replaced).
    std::optional<platform::Folder> dataFolder(std::string_view name, std::string& entry, std::string& why) {
        auto target = platform::locateForWrite(ws.drives, ws.maindata.datapath, name);
        if (!target) {
            why = "the data directory cannot be reached";
            return std::nullopt;
        }
        entry = target->filename().string();
        auto folder = platform::Folder::open(target->parent_path(), false, &why);
        if (!folder) why = "the data directory " + why;
        return folder;
    }

    void cacheWriteFailed(std::string_view name, const std::string& why) {
        ws.prompter.message("The root cache file " + std::string(name) + " could not be written into " +
                                ws.maindata.datapath + ": " + why + ".",
                            "Error!");
    }

    // Writes the root-cache text as `name` into the data directory. Never
    // through a link: a link of that name is left as it is, and said so.
    void writeCacheFile(std::string_view name, std::string_view bytes) {
        if (!plainCacheName(name)) return;
        std::string entry, why;
        auto folder = dataFolder(name, entry, why);
        platform::WriteResult r{why};
        if (folder) r = platform::writeFileSafely(*folder, entry, bytes);
        if (!r) cacheWriteFailed(name, r.error);
    }

    // "cache.dns" as a copy of the server's own cache file `from` (a plain
    // name). True when that is done or has failed (the user has been told);
    // false when `from` is not a regular file (a link is not followed): the
    // caller then writes the root-cache text.
    bool copyCacheFile(const std::string& from) {
        std::string entry, fromEntry, why;
        auto folder = dataFolder("cache.dns", entry, why);
        auto source = dataFolder(from, fromEntry, why);
        if (!folder || !source) return false;
        platform::CopyOutcome c = platform::copyFileSafely(*source, fromEntry, *folder, entry);
        if (c) return true;
        if (!c.skipped()) {
            cacheWriteFailed("cache.dns", c.reason);
            return true;
        }
        ws.prompter.message("The cache file " + from + " " + c.reason +
                                "; Vardolin copies regular files only, so cache.dns is made from the current root "
                                "cache text.",
                            "Attention!");
        return false;
    }

    void ensureCache() {
        auto& main = ws.main;
        const std::string& dir = ws.maindata.datapath;
        if (!cacheFound) {
            changed = true;
            ws.prompter.message("A cache entry could not be found in your boot file. This will be updated for you.",
                                "Attention!");
            main.commonlist.push_back("cache.dns");
            writeCacheFile("cache.dns", main.richedit1);
            return;
        }
        std::string existing;  // first named cache file that is there
        for (const auto& name : main.commonlist) {
            if (!plainCacheName(name)) continue;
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
            if (existing.empty() || !copyCacheFile(existing)) writeCacheFile("cache.dns", main.richedit1);
        }
    }
};

bool writeBootFile(Workspace& ws, const Ordered& prim, const Ordered& sec, Extras extras);

}  // namespace

bool LoadBootFile(Workspace& ws, bool acceptMissingFiles, bool rewrite) {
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
    if (auto file = ws.locate(kBootName)) {
        // A boot file that is there but is no file to read (a FIFO, a device,
        // a folder, or one too large) says why before the load gives up.
        platform::FileRead read = platform::readRegularFile(*file);
        if (!read)
            ws.prompter.message("The boot file " + md.tobeloaded + " cannot be read: " + read.error + ".",
                                "Attention!");
        bytes = std::move(read.bytes);
    }
    if (!bytes) {
        ws.prompter.message("Fatal Error! Your boot file could not be found.", "Attention!");
        return false;
    }
    const std::vector<std::string_view> lines = lineViews(*bytes);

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

    ws.notifications<ServerNotifications>().bootOptionsChanged.notify();

    // The catalogue has not changed since the grids were filled: write the
    // lists sorted there.
    if (ld.writeBack && (rewrite || ld.changed) &&
        !writeBootFile(ws, ld.primSorted, ld.secSorted, std::move(ld.extras)))
        return false;

    ws.debug.line("--Bootfile Procedure Complete");
    return true;
}

bool SaveBootFile(Workspace& ws) {
    // The lines the catalogue does not describe live in the file itself: take
    // them from the file this save replaces.
    Extras extras;
    if (auto file = platform::locate(ws.drives, ws.main.path, ws.main.inifile))
        if (auto bytes = platform::readFile(*file)) extras = extrasOf(*bytes);
    return writeBootFile(ws, sortedIgnoreCase(ws.main.primlines, true), sortedIgnoreCase(ws.main.seclines, false),
                         std::move(extras));
}

std::string BootDirective(std::string_view line) {
    SplitLine s;
    splitLine(line, s);
    return std::string(s.code);
}

namespace {

// SaveBootFile with primlines and seclines already sorted, and what the file
// holds beyond the catalogue.
bool writeBootFile(Workspace& ws, const Ordered& prim, const Ordered& sec, Extras extras) {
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
        // A line the writer makes, with the comment the file had on it.
        const bool commented = !extras.comments.empty();
        auto putWith = [&](std::initializer_list<std::string_view> pieces, const std::string& key) {
            if (!commented) return put(pieces);
            std::string line;
            for (std::string_view p : pieces) line += p;
            put({extras.withComment(line, key)});
        };
        auto firstField = [](const std::string& entry) { return fieldAt(entry, 1); };

        put({";DNS File Name: ", main.inifile});
        put({kHoldsInfoLine});
        put({kGeneratedLine});
        put({";"});
        put({";[DIRECTORY]"});
        putWith({"directory     ", main.realpath, " "}, "directory");
        put({";OS: ", md.defaultos});
        put({";"});
        put({";[PRIMARY SERVERS]"});
        for (const std::string* e : prim) putWith({"primary     ", *e}, commented ? zoneKey(firstField(*e)) : "");
        put({";"});
        put({";[SECONDARY SERVERS]"});
        for (const std::string* e : sec) putWith({"secondary     ", *e}, commented ? zoneKey(firstField(*e)) : "");
        put({";"});
        put({";[COMMON ENTRIES]"});
        putWith({"cache       .     cache.dns "}, "cache");
        for (const auto& l : main.revprimlines) {
            // A line that carries its own comment keeps it as it stands.
            if (commented && l.find(';') == std::string::npos) putWith({l}, zoneKey(fieldAt(BootDirective(l), 2)));
            else put({l});
        }
        for (size_t i = 0; i < main.secrevlines.size(); ++i)
            put({main.secrevlines[i], " ;",
                 i < main.secrevdisplay.size() ? std::string_view(main.secrevdisplay[i]) : std::string_view()});
        put({";"});
        put({";[PARAMETERS]"});
        for (const auto& l : main.paramlines) putWith({l}, commented ? parameterKey(BootDirective(l)) : "");
        put({";"});
        // The lines we do not interpret, as they stood, in their order.
        if (!extras.other.empty()) {
            put({kOtherHeader});
            for (const auto& l : extras.other) put({l});
            put({";"});
        }
        r = file.commit();
    }

    if (ws.prompter.progressVisible()) {
        ShowProgress(ws.prompter, 100);
        HideProgress(ws.prompter);
    }
    if (!r) {
        ws.prompter.message("The boot file " + platform::joinPath(main.path, main.inifile) + " could not be written: " +
                                r.error + ". The previous file has been left as it was; your changes were not saved.",
                            "Error!");
        ws.debug.line("--End Saving Bootfile");
        return false;
    }
    // The BIND 9 configuration follows the boot file; the boot file stands
    // even when it cannot be written.
    std::string confError;
    if (!WriteNamedConf(ws, &confError))
        ws.prompter.setStatus("named.conf was not brought up to date: " + confError + ".");
    ws.debug.line("--End Saving Bootfile");
    return true;
}

}  // namespace

bool SelectPrimaryZone(Workspace& ws, int i) {
    auto& md = ws.maindata;
    if (i < 0 || size_t(i) >= md.primfiles.size() || size_t(i) >= md.primdns.size()) return false;
    md.primfilename = md.primfiles[size_t(i)];
    md.primdnsname = md.primdns[size_t(i)];
    ws.main.deleteprimEnabled = true;
    return true;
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
