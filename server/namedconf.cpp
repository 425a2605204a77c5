// The BIND 9 configuration of a managed server: its settings in the store, and
// the named.conf composed from its boot file.
#include "server/namedconf.h"

#include <arpa/inet.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "core/settings_store.h"
#include "core/text.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/safecopy.h"
#include "server/bootfile.h"
#include "server/paths.h"

namespace vardolin {

namespace fs = std::filesystem;

namespace {

fs::path settingsFileOf(const Workspace& ws) {
    return ws.settingsFile.empty() ? DefaultSettingsFile() : ws.settingsFile;
}

// The store section of one server's BIND 9 settings: under its computer name
// (the key's part before "@"), as the drive mappings are kept, so that the key
// and the plain name find the same settings.
std::string sectionOf(std::string_view serverName) { return "BIND 9 " + before(serverName, "@"); }

constexpr std::string_view kListenAddress = "Listen Address";
constexpr std::string_view kListenPort = "Listen Port";
constexpr std::string_view kNotify = "Notify";
constexpr std::string_view kRndcAddress = "Rndc Address";
constexpr std::string_view kRndcPort = "Rndc Port";
constexpr std::string_view kRndcKeyFile = "Rndc Key File";
constexpr std::string_view kSystemService = "System Service";
constexpr std::string_view kCatalogPublish = "Catalog Publish";
constexpr std::string_view kCatalogZone = "Catalog Zone";
constexpr std::string_view kCatalogSecondaries = "Catalog Secondaries";
constexpr std::string_view kCatalogFollow = "Catalog Follow";
constexpr std::string_view kCatalogPrimary = "Catalog Primary";
constexpr std::string_view kCatalogFollowZone = "Catalog Follow Zone";

int portOr(const SettingsStore& store, const std::string& section, std::string_view name, int fallback) {
    if (!store.value(section, name)) return fallback;
    int n = store.number(section, name);
    return n >= 1 && n <= 65535 ? n : fallback;
}

bool flagOr(const SettingsStore& store, const std::string& section, std::string_view name, bool fallback) {
    auto v = store.value(section, name);
    if (!v) return fallback;
    if (*v == "true") return true;
    if (*v == "false") return false;
    return fallback;
}

std::vector<std::string> splitList(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        std::string_view item = text.substr(start, comma - start);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (!item.empty()) out.emplace_back(item);
        start = comma + 1;
    }
    return out;
}

}  // namespace

Bind9Settings LoadBind9Settings(const Workspace& ws, std::string_view serverName) {
    Bind9Settings s;
    StoreRead read = ReadSettingsStore(settingsFileOf(ws));
    const SettingsStore& store = read.store;
    const std::string section = sectionOf(serverName);
    s.listenAddress = store.text(section, kListenAddress, s.listenAddress);
    s.listenPort = portOr(store, section, kListenPort, s.listenPort);
    s.notify = flagOr(store, section, kNotify, s.notify);
    s.rndcAddress = store.text(section, kRndcAddress, s.rndcAddress);
    s.rndcPort = portOr(store, section, kRndcPort, s.rndcPort);
    s.rndcKeyFile = store.text(section, kRndcKeyFile, s.rndcKeyFile);
    s.systemService = flagOr(store, section, kSystemService, s.systemService);
    CatalogSettings& c = s.catalog;
    c.publish = flagOr(store, section, kCatalogPublish, c.publish);
    c.zoneName = store.text(section, kCatalogZone, c.zoneName);
    c.secondaries = splitList(store.text(section, kCatalogSecondaries));
    c.follow = flagOr(store, section, kCatalogFollow, c.follow);
    c.primaryAddress = store.text(section, kCatalogPrimary, c.primaryAddress);
    c.followZoneName = store.text(section, kCatalogFollowZone, c.followZoneName);
    return s;
}

bool SaveBind9Settings(Workspace& ws, std::string_view serverName, const Bind9Settings& s) {
    const fs::path file = settingsFileOf(ws);
    StoreRead read = ReadSettingsStore(file);
    std::string error = read.error;
    if (error.empty()) {
        SettingsStore& store = read.store;
        const std::string section = sectionOf(serverName);
        store.set(section, kListenAddress, s.listenAddress);
        store.setNumber(section, kListenPort, s.listenPort);
        store.setFlag(section, kNotify, s.notify);
        store.set(section, kRndcAddress, s.rndcAddress);
        store.setNumber(section, kRndcPort, s.rndcPort);
        store.set(section, kRndcKeyFile, s.rndcKeyFile);
        store.setFlag(section, kSystemService, s.systemService);
        const CatalogSettings& c = s.catalog;
        store.setFlag(section, kCatalogPublish, c.publish);
        store.set(section, kCatalogZone, c.zoneName);
        std::string list;
        for (const auto& a : c.secondaries) {
            if (!list.empty()) list += ",";
            list += a;
        }
        store.set(section, kCatalogSecondaries, list);
        store.setFlag(section, kCatalogFollow, c.follow);
        store.set(section, kCatalogPrimary, c.primaryAddress);
        store.set(section, kCatalogFollowZone, c.followZoneName);
        error = WriteSettingsStore(file, store);
    }
    if (!error.empty()) {
        ws.prompter.message("Vardolin could not save the BIND 9 settings of " + std::string(serverName) + " (" + error +
                                "). The settings file was left as it was.",
                            "Error!");
        return false;
    }
    return true;
}

namespace {

// The first words of every configuration Vardolin writes: a named.conf that
// does not begin with them is the user's own and is never replaced.
constexpr std::string_view kGeneratedMark = "// named.conf of the server ";

// Appends `text` to `out` as a quoted string of the configuration.
void appendConfString(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

// A quoted string of the configuration.
std::string confString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    appendConfString(out, text);
    return out;
}

bool isIPv4(const std::string& text) {
    in_addr a{};
    return inet_pton(AF_INET, text.c_str(), &a) == 1;
}

bool isIPv6(const std::string& text) {
    in6_addr a{};
    return inet_pton(AF_INET6, text.c_str(), &a) == 1;
}

bool isAddress(const std::string& text) { return isIPv4(text) || isIPv6(text); }

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A transfer network of the boot file ("10.0.0.0&255.0.0.0", "192.168.1.0")
// as an address prefix; nullopt when it is no network. Without a mask the
// network takes the mask of its address class, and an address with bits set
// beyond that mask stands for itself alone.
std::optional<std::string> networkPrefix(const std::string& net) {
    const size_t amp = net.find('&');
    const std::string addrText = net.substr(0, amp);
    in_addr a{};
    if (inet_pton(AF_INET, addrText.c_str(), &a) != 1) return std::nullopt;
    const uint32_t addr = ntohl(a.s_addr);
    uint32_t mask = 0;
    if (amp != std::string::npos) {
        in_addr m{};
        if (inet_pton(AF_INET, net.substr(amp + 1).c_str(), &m) != 1) return std::nullopt;
        mask = ntohl(m.s_addr);
        // Only a mask of leading ones is a prefix.
        if ((mask | (mask - 1)) != 0xFFFFFFFFu && mask != 0) return std::nullopt;
    } else {
        mask = addr < 0x80000000u ? 0xFF000000u : addr < 0xC0000000u ? 0xFFFF0000u : 0xFFFFFF00u;
        if (addr & ~mask) mask = 0xFFFFFFFFu;
    }
    int bits = 0;
    for (uint32_t m = mask; m & 0x80000000u; m <<= 1) ++bits;
    in_addr n{};
    n.s_addr = htonl(addr & mask);
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &n, buf, sizeof buf);
    return std::string(buf) + "/" + std::to_string(bits);
}

// The name of the key in a key file ("key "name" { ... };"), empty when the
// file cannot be read or holds none.
std::string keyNameIn(const fs::path& file) {
    auto bytes = platform::readFile(file, 1 << 20);
    if (!bytes) return {};
    const std::string& t = *bytes;
    size_t p = 0;
    while ((p = t.find("key", p)) != std::string::npos) {
        const bool wordStart = p == 0 || !(std::isalnum((unsigned char)t[p - 1]) || t[p - 1] == '-');
        size_t q = p + 3;
        p = q;
        if (!wordStart || q >= t.size() || !std::isspace((unsigned char)t[q])) continue;
        while (q < t.size() && std::isspace((unsigned char)t[q])) ++q;
        if (q < t.size() && t[q] == '"') {
            size_t end = t.find('"', q + 1);
            if (end == std::string::npos) return {};
            return t.substr(q + 1, end - q - 1);
        }
        size_t end = q;
        while (end < t.size() && !std::isspace((unsigned char)t[end]) && t[end] != '{' && t[end] != ';') ++end;
        if (end > q) return t.substr(q, end - q);
    }
    return {};
}

// A set of names kept in one block of text and found by their hash, without a
// node per name: the names of a boot file of a hundred thousand zones cost a
// few blocks, made and let go at once. Each name has its number, from 0 in
// the order added.
class NameSet {
public:
    static constexpr size_t npos = size_t(-1);

    // The number of `name` and whether it was added now.
    std::pair<size_t, bool> insert(std::string_view name) {
        if ((spans_.size() + 1) * 2 > slots_.size()) grow();
        const uint32_t h = hashOf(name);
        const size_t at = slotOf(name, h);
        if (slots_[at].number) return {slots_[at].number - 1, false};
        spans_.emplace_back(uint32_t(text_.size()), uint32_t(name.size()));
        text_.append(name);
        slots_[at] = {h, uint32_t(spans_.size())};
        return {spans_.size() - 1, true};
    }

    size_t find(std::string_view name) const {
        if (slots_.empty()) return npos;
        const uint32_t n = slots_[slotOf(name, hashOf(name))].number;
        return n ? n - 1 : npos;
    }

    std::string_view operator[](size_t i) const {
        return std::string_view(text_).substr(spans_[i].first, spans_[i].second);
    }

    // Room for about `n` names before the first is added.
    void reserve(size_t n) {
        if (!slots_.empty()) return;
        size_t size = 64;
        while (size < n * 2) size *= 2;
        slots_.resize(size);
        spans_.reserve(n);
    }

private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t number = 0;  // the name's number + 1; 0 for a free slot
    };
    std::string text_;
    std::vector<std::pair<uint32_t, uint32_t>> spans_;  // offset and length in text_
    std::vector<Slot> slots_;

    static uint32_t hashOf(std::string_view name) { return uint32_t(std::hash<std::string_view>{}(name)); }

    // The slot that holds `name`, or the free one it would take.
    size_t slotOf(std::string_view name, uint32_t h) const {
        const size_t mask = slots_.size() - 1;
        size_t at = h & mask;
        while (slots_[at].number && (slots_[at].hash != h || (*this)[slots_[at].number - 1] != name))
            at = (at + 1) & mask;
        return at;
    }

    void grow() {
        std::vector<Slot> old(std::max<size_t>(64, slots_.size() * 2));
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (!s.number) continue;
            size_t at = s.hash & mask;
            while (slots_[at].number) at = (at + 1) & mask;
            slots_[at] = s;
        }
    }
};

// The lines of a text as platform::splitLines cuts them (at LF, a CR before
// it dropped, a last line without a break counted), as views into it.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) nl = text.size();
        size_t end = nl;
        if (end > start && text[end - 1] == '\r') --end;
        lines.push_back(text.substr(start, end - start));
        start = nl + 1;
    }
    return lines;
}

// Composes one configuration from the lines of a boot file.
class Composer {
public:
    Composer(const Workspace& ws, std::string_view serverName, const fs::path& bootPath, const Bind9Settings& settings,
             const NamedConfOptions& options)
        : ws_(ws),
          server_(serverName),
          bootPath_(bootPath),
          settings_(settings),
          test_(options.test),
          options_(options),
          catalog_(options.test ? CatalogConf{} : CatalogConfText(settings.catalog, serverName, "\t")) {}

    std::optional<std::string> compose() {
        platform::FileRead read = platform::readRegularFile(bootPath_);
        if (!read || !read.bytes) return std::nullopt;
        const std::vector<std::string_view> lines = linesOf(*read.bytes);
        lineCount_ = lines.size();
        zoneNames_.reserve(lineCount_);
        bootDir_ = bootPath_.parent_path();
        currentDir_ = bootDir_;
        for (size_t i = 0; i < lines.size(); ++i) readLine(lines, i);
        if (!directory_) {
            directory_ = bootDir_;
            note("the boot file has no directory line: zone files are read from the boot file's folder");
        }
        return text();
    }

private:
    const Workspace& ws_;
    std::string server_;
    fs::path bootPath_;
    const Bind9Settings& settings_;
    bool test_;
    const NamedConfOptions& options_;
    const CatalogConf catalog_;  // what publishing or following a catalog zone adds

    fs::path bootDir_;
    fs::path currentDir_;                // where the lines read so far find their files
    std::optional<fs::path> directory_;  // the first directory line's folder
    std::vector<std::string> forwarders_, allowTransfer_, bogus_;
    bool forwardOnly_ = false, noRecursion_ = false, queryLog_ = false;
    std::string transfersIn_, transfersPerNs_, datasize_;
    std::string zones_;
    NameSet zoneNames_;  // lowercased, without the final dot
    bool cacheDone_ = false;
    std::vector<std::string> notes_;       // comments: what the configuration does not say
    std::vector<std::string_view> views_;  // the fields of the line being read
    size_t lineCount_ = 0;                 // the lines of the boot file

    void note(const std::string& text) { notes_.push_back(text); }
    void notExpressed(const std::string& line, const std::string& why) {
        note("not expressed: " + line + " (" + why + ")");
    }

    // The drive letter a mapped server's directory line is read with: a
    // "MAPPING:" line right after it, otherwise the one kept for the server.
    std::string mappingFor(const std::vector<std::string_view>& lines, size_t i) const {
        std::string text;
        if (i + 1 < lines.size() && contains(lines[i + 1], "MAPPING:")) text = after(lines[i + 1], " ");
        else text = MappingLetterFor(ws_, before(server_, "@"));
        return trimBlanks(text);
    }

    void readLine(const std::vector<std::string_view>& lines, size_t i) {
        const std::string code = BootDirective(lines[i]);
        if (code.empty()) return;
        // The many zone lines of a large server are read without copies.
        splitFieldsInto(code, views_);
        if (!views_.empty() && platform::equalsIgnoreCase(views_[0], "primary")) return primaryLine(code, views_);
        const std::vector<std::string> f = splitFields(code);
        const std::string word = toLowerAscii(f[0]);
        if (word == "directory") directoryLine(lines, i, code, f);
        else if (word == "secondary") secondaryLine(code, f);
        else if (word == "cache") cacheLine(code, f);
        else if (word == "forwarders") forwardersLine(code, f);
        else if (word == "options") optionsLine(code, f);
        else if (word == "slave") forwardOnly_ = true;
        else if (word == "limit") limitLine(code, f);
        else if (word == "xfrnets" || word == "tcplist") xfrnetsLine(code, f);
        else if (word == "bogusns") bogusLine(code, f);
        else if (startsWith(code, "MAPPING:")) return;
        else notExpressed(code, "no BIND 9 statement is made for this directive");
    }

    void directoryLine(const std::vector<std::string_view>& lines, size_t i, const std::string& code,
                       const std::vector<std::string>& f) {
        if (f.size() < 2) return notExpressed(code, "no folder named");
        std::string p = trimBlanks(undoubleBackslashes(afterBlankRun(code, 1)));
        const std::string mapping = mappingFor(lines, i);
        if (!mapping.empty() && platform::isDrivePath(p)) p[0] = mapping[0];
        auto dir = platform::locate(ws_.drives, bootDir_.string(), p);
        if (!dir) dir = platform::resolve(ws_.drives, bootDir_.string(), p);
        if (!dir) return notExpressed(code, "the folder cannot be reached through the drive table");
        currentDir_ = dir->lexically_normal();
        if (!directory_) directory_ = currentDir_;
        else if (*directory_ != currentDir_) note(code + ": the zones after it name their files with the full path");
    }

    // A folder the zone files of a boot file lie in, listed once for the
    // whole composition: a boot file of many zones is not looked up on disk
    // once per zone. A plain file name is found among the entries as
    // platform::locate finds it (the exact name, else the first entry equal
    // to it without regard to case).
    struct Folder {
        std::optional<fs::path> base;  // the folder as resolved; nullopt: it cannot be
        fs::path normal;               // the folder of its files' normalized paths
        std::string normalText;        // normal as text, with a separator after it
        int inDirectory = -1;          // normal is the configuration's directory (-1: not yet known)
        bool listed = false;
        NameSet lower;                    // the entries' names lowercased
        std::string firsts;               // for each of those the first entry of that name as listed
        std::vector<uint32_t> firstEnds;  // where each of them ends in firsts
        std::vector<bool> shared;         // another entry has the same lowercased name

        std::string_view first(size_t l) const {
            const size_t b = l ? firstEnds[l - 1] : 0;
            return std::string_view(firsts).substr(b, firstEnds[l] - b);
        }
    };
    std::map<std::string, Folder> folders_;  // by the current folder's text

    Folder& folderOf(const fs::path& dir) {
        auto [it, added] = folders_.try_emplace(dir.string());
        Folder& f = it->second;
        if (!added) return f;
        f.base = platform::resolve(ws_.drives, {}, it->first);
        if (!f.base) return f;
        f.normal = (*f.base / "x").lexically_normal().parent_path();
        f.normalText = (f.normal / "x").string();
        f.normalText.pop_back();
        DIR* d = ::opendir(f.base->c_str());
        if (!d) return f;
        f.lower.reserve(lineCount_);
        while (const dirent* e = ::readdir(d)) {
            const std::string_view n = e->d_name;
            if (n == "." || n == "..") continue;
            lowerInto(n);
            const auto [l, added] = f.lower.insert(key_);
            if (added) {
                f.firsts.append(n);
                f.firstEnds.push_back(uint32_t(f.firsts.size()));
                f.shared.push_back(false);
            } else {
                f.shared[l] = true;
            }
        }
        f.listed = ::closedir(d) == 0;
        return f;
    }

    // A zone file as found: its text in the configuration, and its path
    // (asked for with `wantPath`).
    struct Found {
        std::string text;
        fs::path path;
    };

    // Where a zone file of the current folder is: found without regard to
    // case; for a file still to be made, the name it will get.
    std::optional<Found> findFile(std::string_view name, bool mustExist, bool wantPath = false) {
        const std::string text = undoubleBackslashes(name);
        if (platform::isPlainFileName(text)) {
            Folder& f = folderOf(currentDir_);
            if (!f.base) return std::nullopt;
            if (f.listed) {
                std::string_view real = text;
                lowerInto(text);
                if (const size_t l = f.lower.find(key_); l != NameSet::npos) {
                    // The entry of the exact name, else the first one listed.
                    real = f.first(l);
                    struct stat st {};
                    if (real != text && f.shared[l] && ::lstat((*f.base / text).c_str(), &st) == 0) real = text;
                } else if (mustExist) {
                    return std::nullopt;
                }
                if (f.inDirectory < 0 && directory_) f.inDirectory = f.normal == *directory_ ? 1 : 0;
                Found found;
                // The file of a plain name lies in the folder itself.
                if (f.inDirectory == 1) found.text = real;
                else found.text.append(f.normalText).append(real);
                if (wantPath) found.path = *f.base / std::string(real);
                return found;
            }
        }
        std::optional<fs::path> p = platform::locate(ws_.drives, currentDir_.string(), text);
        if (!p && !mustExist) p = platform::locateForWrite(ws_.drives, currentDir_.string(), text);
        if (!p) return std::nullopt;
        return Found{fileText(*p), *p};
    }

    // A zone file as the configuration names it: by its name alone in the
    // configuration's directory, otherwise by its full path.
    std::string fileText(const fs::path& found) const {
        const fs::path file = found.lexically_normal();
        if (directory_ && file.parent_path() == *directory_) return file.filename().string();
        return file.string();
    }
    std::string fileText(const std::optional<Found>& found, const std::string& name) const {
        return found ? found->text : undoubleBackslashes(name);
    }

    // Whether a zone of this name is new to the configuration; false (after
    // a note) when a zone of that name is already there.
    bool isNewZone(const std::string& code, std::string_view zone) {
        lowerInto(zone);
        if (key_.size() > 1 && key_.back() == '.') key_.pop_back();
        if (!zoneNames_.insert(key_).second) {
            notExpressed(code, "a zone of this name is defined above");
            return false;
        }
        return true;
    }
    std::string key_;  // a name lowercased

    void lowerInto(std::string_view name) {
        key_.assign(name);
        for (char& c : key_) c = platform::lowerAscii(c);
    }

    // The zone's name as the configuration holds it; empty (after a note)
    // when a zone of that name is already there.
    std::string newZone(const std::string& code, const std::string& zone) {
        return isNewZone(code, zone) ? zone : std::string();
    }

    void primaryLine(const std::string& code, const std::vector<std::string_view>& f) {
        if (f.size() < 3) return notExpressed(code, "a primary line needs a zone and a file");
        const std::string_view file = trimBlanksView(afterBlankRunView(code, 2));
        // A zone whose file is not there would keep named from loading it.
        const auto found = findFile(file, true);
        if (!found) return notExpressed(code, "the zone file is not there");
        const std::string_view zone = f[1];
        if (zone.empty() || !isNewZone(code, zone)) return;
        zones_ += "zone ";
        appendConfString(zones_, zone);
        zones_ += " {\n\ttype primary;\n\tfile ";
        appendConfString(zones_, found->text);
        zones_ += ";\n";
        zones_ += catalog_.memberZone;
        zones_ += "};\n";
    }

    void secondaryLine(const std::string& code, const std::vector<std::string>& f) {
        if (test_) return;
        if (f.size() < 3) return notExpressed(code, "a secondary line needs a zone and its primaries");
        // The last field is the backup file unless it is an address.
        size_t end = f.size();
        std::string file;
        if (!isAddress(f.back())) {
            file = f.back();
            --end;
        }
        std::vector<std::string> masters(f.begin() + 2, f.begin() + long(end));
        if (masters.empty()) return notExpressed(code, "no primary address");
        for (const auto& m : masters)
            if (!isAddress(m)) return notExpressed(code, "'" + m + "' is not an address");
        const std::string zone = newZone(code, f[1]);
        if (zone.empty()) return;
        zones_ += "zone " + confString(zone) + " {\n\ttype secondary;\n\tprimaries {";
        for (const auto& m : masters) zones_ += " " + m + ";";
        zones_ += " };\n";
        if (!file.empty()) zones_ += "\tfile " + confString(fileText(findFile(file, false), file)) + ";\n";
        zones_ += "};\n";
    }

    // Root hints from the cache file. An empty or missing file is left out:
    // named then uses the root servers it knows itself.
    void cacheLine(const std::string& code, const std::vector<std::string>& f) {
        if (test_) return;
        if (f.size() < 3) return notExpressed(code, "no cache file named");
        if (f[1] != ".") return notExpressed(code, "hints are given for the root only");
        if (cacheDone_) return notExpressed(code, "the root hints are given above");
        const std::string file = trimBlanks(afterBlankRun(code, 2));
        const auto p = findFile(file, true, true);
        std::error_code ec;
        if (!p || fs::file_size(p->path, ec) == 0 || ec)
            return notExpressed(code, "the cache file is missing or empty; named uses its own root hints");
        if (!newZone(code, ".").empty()) {
            cacheDone_ = true;
            zones_ += "zone \".\" {\n\ttype hint;\n\tfile " + confString(fileText(p, file)) + ";\n};\n";
        }
    }

    void addresses(const std::string& code, const std::vector<std::string>& f, std::vector<std::string>& to) {
        for (size_t i = 1; i < f.size(); ++i) {
            if (isAddress(f[i])) to.push_back(f[i]);
            else notExpressed(code, "'" + f[i] + "' is not an address");
        }
    }

    void forwardersLine(const std::string& code, const std::vector<std::string>& f) { addresses(code, f, forwarders_); }

    // One server statement per address: BIND refuses a second one.
    void bogusLine(const std::string& code, const std::vector<std::string>& f) {
        std::vector<std::string> found;
        addresses(code, f, found);
        for (auto& a : found)
            if (std::find(bogus_.begin(), bogus_.end(), a) == bogus_.end()) bogus_.push_back(std::move(a));
    }

    void optionsLine(const std::string& code, const std::vector<std::string>& f) {
        for (size_t i = 1; i < f.size(); ++i) {
            const std::string w = toLowerAscii(f[i]);
            if (w == "forward-only") forwardOnly_ = true;
            else if (w == "no-recursion") noRecursion_ = true;
            else if (w == "query-log") queryLog_ = true;
            else notExpressed(code, "the option " + f[i] + " has no BIND 9 form");
        }
    }

    void limitLine(const std::string& code, const std::vector<std::string>& f) {
        if (f.size() != 3) return notExpressed(code, "a limit line names one limit and its value");
        const std::string what = toLowerAscii(f[1]);
        const std::string& value = f[2];
        if (what == "transfers-in" || what == "transfers-per-ns") {
            if (!allDigits(value) || value.size() > 9) return notExpressed(code, "the value is not a whole number");
            (what == "transfers-in" ? transfersIn_ : transfersPerNs_) = value;
        } else if (what == "datasize") {
            // A number with an optional unit (k, m, g), or "default"/"unlimited".
            std::string digits = value;
            if (!digits.empty() && std::string("kKmMgG").find(digits.back()) != std::string::npos) digits.pop_back();
            const std::string lower = toLowerAscii(value);
            if (lower != "default" && lower != "unlimited" && (!allDigits(digits) || digits.size() > 12))
                return notExpressed(code, "the value is not a size");
            datasize_ = value;
        } else {
            notExpressed(code, "the limit " + f[1] + " has no BIND 9 form");
        }
    }

    void xfrnetsLine(const std::string& code, const std::vector<std::string>& f) {
        for (size_t i = 1; i < f.size(); ++i) {
            if (auto prefix = networkPrefix(f[i])) allowTransfer_.push_back(*prefix);
            else notExpressed(code, "'" + f[i] + "' is not a network");
        }
    }

    // --- the text ---

    std::string listenText(const std::string& address, int port) {
        const std::string p = std::to_string(port);
        if (!address.empty() && isIPv4(address))
            return "\tlisten-on port " + p + " { " + address + "; };\n\tlisten-on-v6 { none; };\n";
        if (!address.empty() && isIPv6(address))
            return "\tlisten-on { none; };\n\tlisten-on-v6 port " + p + " { " + address + "; };\n";
        if (!address.empty()) note("the listen address " + address + " is not an address: named listens on all");
        return "\tlisten-on port " + p + " { any; };\n\tlisten-on-v6 port " + p + " { any; };\n";
    }

    std::string list(const std::vector<std::string>& items) {
        std::string out = "{";
        for (const auto& i : items) out += " " + i + ";";
        return out + " }";
    }

    std::string text() {
        // Files named keeps of its own: beside the boot file, or in the
        // throwaway folder of a test run.
        const fs::path own = test_ ? options_.workFolder : bootDir_;
        std::string options;
        options += "\tdirectory " + confString(directory_->string()) + ";\n";
        options += "\tpid-file " + confString((own / "named.pid").string()) + ";\n";
        options += "\tsession-keyfile " + confString((own / "session.key").string()) + ";\n";
        options += "\tmanaged-keys-directory " + confString(own.string()) + ";\n";
        options += "\tdump-file " + confString((own / "named_dump.db").string()) + ";\n";
        options += "\tstatistics-file " + confString((own / "named.stats").string()) + ";\n";
        std::string zones = std::move(zones_);  // the text is made once
        std::string head, servers;
        if (test_) {
            options += listenText(options_.listenAddress, options_.listenPort);
            options += "\trecursion no;\n\tnotify no;\n\tdnssec-validation no;\n";
        } else {
            options += listenText(settings_.listenAddress, settings_.listenPort);
            options += std::string("\tnotify ") + (settings_.notify ? "yes" : "no") + ";\n";
            if (!forwarders_.empty()) options += "\tforwarders " + list(forwarders_) + ";\n";
            if (forwardOnly_) options += "\tforward only;\n";
            if (noRecursion_) options += "\trecursion no;\n";
            if (queryLog_) options += "\tquerylog yes;\n";
            if (!transfersIn_.empty()) options += "\ttransfers-in " + transfersIn_ + ";\n";
            if (!transfersPerNs_.empty()) options += "\ttransfers-per-ns " + transfersPerNs_ + ";\n";
            if (!datasize_.empty()) options += "\tdatasize " + datasize_ + ";\n";
            if (!allowTransfer_.empty()) options += "\tallow-transfer " + list(allowTransfer_) + ";\n";
            for (const auto& b : bogus_) servers += "server " + b + " {\n\tbogus yes;\n};\n";
            head = controlsText();
            options += catalog_.options;
            zones += catalog_.zones;
        }

        std::string out = std::string(kGeneratedMark) + before(server_, "@") + ", written by Vardolin from " +
                          bootPath_.string() +
                          "\n// whenever that boot file is written: edit the boot file, not this file.\n";
        out += head;
        out += "options {\n" + options + "};\n";
        out += servers;
        out += zones;
        for (const auto& n : notes_) out += "// " + n + "\n";
        return out;
    }

    std::string controlsText() {
        const fs::path keyFile =
            settings_.rndcKeyFile.empty() ? DefaultRndcKeyPath(bootPath_) : fs::path(settings_.rndcKeyFile);
        std::string name = keyNameIn(keyFile);
        if (name.empty()) {
            name = RndcKeyName(server_);
            if (!settings_.rndcKeyFile.empty())
                note("no key name could be read from " + keyFile.string() + ": the control channel names " + name);
        }
        std::string address = settings_.rndcAddress;
        if (!isAddress(address)) {
            if (!address.empty()) note("the control address " + address + " is not an address: 127.0.0.1 is used");
            address = "127.0.0.1";
        }
        return "include " + confString(keyFile.string()) + ";\ncontrols {\n\tinet " + address + " port " +
               std::to_string(settings_.rndcPort) + " allow { " + address + "; } keys { " + confString(name) +
               "; };\n};\n";
    }
};

// Base64 of bytes.
std::string base64(const unsigned char* data, size_t n) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < n; i += 3) {
        uint32_t v = uint32_t(data[i]) << 16;
        if (i + 1 < n) v |= uint32_t(data[i + 1]) << 8;
        if (i + 2 < n) v |= data[i + 2];
        out += k[(v >> 18) & 63];
        out += k[(v >> 12) & 63];
        out += i + 1 < n ? k[(v >> 6) & 63] : '=';
        out += i + 2 < n ? k[v & 63] : '=';
    }
    return out;
}

}  // namespace

std::string RndcKeyName(std::string_view serverName) {
    std::string name = "vardolin-";
    for (char c : before(serverName, "@")) name += std::isalnum((unsigned char)c) || c == '-' || c == '_' ? c : '-';
    return name;
}

std::string ComposeNamedConf(const Workspace& ws, std::string_view serverName, const fs::path& bootPath,
                             const Bind9Settings& settings, const NamedConfOptions& options) {
    return Composer(ws, serverName, bootPath, settings, options).compose().value_or(std::string());
}

bool EnsureRndcKey(const fs::path& keyFile, std::string_view serverName, std::string* error) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(keyFile, ec))) return true;
    unsigned char secret[32];
    std::ifstream random("/dev/urandom", std::ios::binary);
    if (!random.read(reinterpret_cast<char*>(secret), sizeof secret)) {
        if (error) *error = "no random bytes could be read for the control key";
        return false;
    }
    const std::string text = "key " + confString(RndcKeyName(serverName)) +
                             " {\n\talgorithm hmac-sha256;\n\tsecret \"" + base64(secret, sizeof secret) + "\";\n};\n";
    std::string why = WritePrivateFile(keyFile, text);
    if (!why.empty()) {
        if (error) *error = "the control key " + keyFile.string() + " could not be written: " + why;
        return false;
    }
    return true;
}

bool WriteNamedConfFor(const Workspace& ws, std::string_view serverName, const fs::path& bootPath, std::string* error) {
    const Bind9Settings settings = LoadBind9Settings(ws, serverName);
    if (!WriteCatalogFiles(ws, serverName, bootPath, settings.catalog, error)) return false;
    if (settings.rndcKeyFile.empty() && !EnsureRndcKey(DefaultRndcKeyPath(bootPath), serverName, error)) return false;
    const std::string text = ComposeNamedConf(ws, serverName, bootPath, settings);
    if (text.empty()) {
        if (error) *error = "the boot file " + bootPath.string() + " cannot be read";
        return false;
    }
    const fs::path conf = NamedConfPath(bootPath);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(conf, ec)) && !IsGeneratedNamedConf(conf)) {
        if (error)
            *error = conf.string() + " is a configuration of its own, not one Vardolin wrote; it is left as it is";
        return false;
    }
    if (auto old = platform::readFile(conf); old && *old == text) return true;
    platform::WriteResult r = platform::writeFileAtomic(conf, text);
    if (!r) {
        if (error) *error = conf.string() + " could not be written: " + r.error;
        return false;
    }
    return true;
}

bool IsGeneratedNamedConf(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(file, ec))) return false;
    auto bytes = platform::readFile(file, 1 << 20);
    return bytes && bytes->starts_with(kGeneratedMark);
}

void RemoveGeneratedNamedConf(const fs::path& bootPath) {
    std::error_code ec;
    const fs::path conf = NamedConfPath(bootPath), key = DefaultRndcKeyPath(bootPath);
    if (IsGeneratedNamedConf(conf)) fs::remove(conf, ec);
    if (fs::is_regular_file(fs::symlink_status(key, ec)) && keyNameIn(key).starts_with("vardolin-"))
        fs::remove(key, ec);
}

bool WriteNamedConf(Workspace& ws, std::string* error) {
    auto boot = platform::locate(ws.drives, ws.main.path, ws.main.inifile);
    if (!boot) {
        if (error) *error = "the boot file " + platform::joinPath(ws.main.path, ws.main.inifile) + " cannot be found";
        return false;
    }
    const std::string server = ws.maindata.tobelname.empty() ? ws.main.servername : ws.maindata.tobelname;
    return WriteNamedConfFor(ws, server, *boot, error);
}

const std::vector<std::string>& Bind9FieldNames() {
    static const std::vector<std::string> k = {"listen-address", "listen-port", "notify",        "rndc-address",
                                               "rndc-port",      "rndc-key",    "system-service"};
    return k;
}

std::string Bind9FieldText(const Bind9Settings& s, std::string_view field) {
    auto yesNo = [](bool b) { return std::string(b ? "yes" : "no"); };
    if (field == "listen-address") return s.listenAddress;
    if (field == "listen-port") return std::to_string(s.listenPort);
    if (field == "notify") return yesNo(s.notify);
    if (field == "rndc-address") return s.rndcAddress;
    if (field == "rndc-port") return std::to_string(s.rndcPort);
    if (field == "rndc-key") return s.rndcKeyFile;
    if (field == "system-service") return yesNo(s.systemService);
    return {};
}

std::string SetBind9Field(Bind9Settings& s, std::string_view field, std::string_view valueText) {
    const std::string value = trimBlanks(valueText);
    auto port = [&](int& to) -> std::string {
        if (!allDigits(value) || value.size() > 5 || std::stoi(value) < 1 || std::stoi(value) > 65535)
            return "The port '" + value + "' is not a number from 1 to 65535.";
        to = std::stoi(value);
        return {};
    };
    auto yesNo = [&](bool& to) -> std::string {
        const std::string v = toLowerAscii(value);
        if (v != "yes" && v != "no") return "The value '" + value + "' is neither yes nor no.";
        to = v == "yes";
        return {};
    };
    if (field == "listen-address") {
        if (value.empty() || toLowerAscii(value) == "any") {
            s.listenAddress.clear();
            return {};
        }
        if (!isAddress(value)) return "The listen address '" + value + "' is not an IPv4 or IPv6 address.";
        s.listenAddress = value;
        return {};
    }
    if (field == "listen-port") return port(s.listenPort);
    if (field == "notify") return yesNo(s.notify);
    if (field == "rndc-address") {
        if (!isAddress(value)) return "The rndc address '" + value + "' is not an IPv4 or IPv6 address.";
        s.rndcAddress = value;
        return {};
    }
    if (field == "rndc-port") return port(s.rndcPort);
    if (field == "rndc-key") {
        if (value.empty() || toLowerAscii(value) == "default") {
            s.rndcKeyFile.clear();
            return {};
        }
        std::error_code ec;
        const fs::path file = fs::absolute(value, ec).lexically_normal();
        if (ec || !fs::is_regular_file(file, ec)) return "The key file '" + value + "' does not exist.";
        s.rndcKeyFile = file.string();
        return {};
    }
    if (field == "system-service") return yesNo(s.systemService);
    return "There is no BIND 9 setting '" + std::string(field) + "'.";
}

fs::path NamedConfPath(const fs::path& bootPath) { return bootPath.parent_path() / "named.conf"; }

fs::path DefaultRndcKeyPath(const fs::path& bootPath) { return bootPath.parent_path() / "rndc.key"; }

}  // namespace vardolin
