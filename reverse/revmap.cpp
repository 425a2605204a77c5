#include "reverse/revmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/text.h"
#include "core/workstep.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "server/bootfile.h"
#include "zones/zonefile.h"

namespace vardolin {

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- texts

constexpr std::string_view kNsPrefix = "@     IN     NS     ";
constexpr std::string_view kPtrInfix = "     IN     PTR     ";
constexpr std::string_view kCrLf = "\r\n";

constexpr std::string_view kStagePrepare = "Preparing Reverse Mapping Defaults";
constexpr std::string_view kStageGlobal = "Generating Global Reverse Mapping";
constexpr std::string_view kStageCheck = "Global Reverse Mapping Error Checking Phase";
constexpr std::string_view kStageResolve = "Global Reverse Mapping Error Processing Phase";
constexpr std::string_view kStageSave = "Saving Reverse Mapping Files...";
constexpr std::string_view kStageBoot = "Updating named.boot...";

// Trimmed in the generator's sense: characters with codes 0-32 removed at both ends.
inline bool isCtl(char c) { return static_cast<unsigned char>(c) <= 32; }

inline std::string_view trimCtl(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isCtl(s[b])) ++b;
    while (e > b && isCtl(s[e - 1])) --e;
    return s.substr(b, e - b);
}

inline char lowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline void lowerInto(std::string_view s, std::string& out) {
    out.resize(s.size());
    char* o = out.data();
    for (char c : s) *o++ = lowerChar(c);
}

// A quick hash for the short texts of a run (names, addresses, lines): eight
// bytes at a time, mixed by multiplication.
inline uint64_t load64(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}
inline uint64_t mix(uint64_t h) {
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}
inline uint64_t quickHash(std::string_view s) {
    const char* p = s.data();
    const size_t n = s.size();
    uint64_t h = 0xC2B2AE3D27D4EB4Full ^ n;
    if (n >= 8) {
        const char* last = p + n - 8;
        for (; p < last; p += 8) h = mix(h ^ load64(p));
        h = mix(h ^ load64(last));  // the last eight bytes, overlapping
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        h = mix(h ^ ((uint64_t(a) << 32) | b));
    } else if (n > 0) {
        const auto u = [](char c) { return uint64_t(static_cast<unsigned char>(c)); };
        h = mix(h ^ (u(p[0]) | (u(p[n / 2]) << 8) | (u(p[n - 1]) << 16)));
    }
    h ^= h >> 32;
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 29);
}
inline uint32_t hash32(std::string_view s) { return static_cast<uint32_t>(quickHash(s)); }

// Hash for heterogeneous lookup of std::string keys by string_view.
struct SvHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return quickHash(s); }
};
using StringSet = std::unordered_set<std::string, SvHash, std::equal_to<>>;

// ------------------------------------------------------------ progress

// The Tmapprocess window. Labels are pushed to the window where the user can
// see them: at the refresh points of the phases, and before anything that
// lets the window repaint (a box of the zone reader, Treversequest, a write
// error).
class MapProcess {
public:
    explicit MapProcess(Prompter& p) : p_(p) { st_.label1 = "Dialog"; }

    void set(int position, std::string_view stage) {
        st_.position = position;
        st_.stage = stage;
        show();
    }
    void set(int position, std::string_view stage, std::string_view processing) {
        st_.position = position;
        st_.stage = stage;
        st_.processing = processing;
        show();
    }
    void processing(std::string_view text) {
        st_.processing = text;
        show();
    }
    // Label changes that nothing repaints before the next one are only noted.
    void noteProcessing(std::string_view text) { st_.processing = text; }
    // Shows the labels as they stand (before a box that lets the window repaint).
    void flush() { show(); }
    void refresh() { p_.pump(); }
    void hide() { p_.hideMapProcess(); }

private:
    void show() { p_.showMapProcess(st_); }
    Prompter& p_;
    Prompter::MapProcess st_;
};

// --------------------------------------------------------- top-level domains

// EndsWithTld over a hash set of the lower-cased list: the name ends in
// "." + t or "." + t + "." exactly when one of its suffixes after a dot (of the
// name, or of the name without its final dot) is an entry.
class TldIndex {
public:
    explicit TldIndex(const std::vector<std::string>& toplist) {
        std::string low;
        for (const std::string& t : toplist) {
            lowerInto(t, low);
            set_.insert(low);
        }
    }
    bool endsWithTld(std::string_view name) {
        // Every match ends in "." + an entry: a name without a dot has none.
        if (name.find('.') == std::string_view::npos) return false;
        lowerInto(name, low_);
        std::string_view n = low_;
        if (suffixListed(n)) return true;
        if (n.size() > 1 && n.back() == '.') return suffixListed(n.substr(0, n.size() - 1));
        return false;
    }

private:
    bool suffixListed(std::string_view n) const {
        for (size_t i = n.size(); i-- > 0;)
            if (n[i] == '.' && set_.find(n.substr(i + 1)) != set_.end()) return true;
        return false;
    }
    StringSet set_;
    std::string low_;
};

// ------------------------------------------------------------ indexes

// An open-addressing hash table of positions into a list the caller keeps;
// keys are compared through `keyOf(position)`, so the table holds no texts of
// its own and stays valid while the list grows.
class FlatIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    void clear(size_t expected) {
        size_t cap = 16;
        while (cap < expected * 2) cap <<= 1;
        slots_.assign(cap, Slot{0, kNone});
        count_ = 0;
    }

    // The position stored under hash `h` whose key `isKey(position)` accepts, or kNone.
    template <class Eq>
    uint32_t findHashed(uint32_t h, const Eq& isKey) const {
        if (slots_.empty()) return kNone;
        const size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.pos == kNone) return kNone;
            if (s.hash == h && isKey(s.pos)) return s.pos;
        }
    }

    // The position stored under `h` that `isKey` accepts; when there is
    // none, stores `pos` and returns it with `inserted` set.
    template <class Eq>
    uint32_t insertHashed(uint32_t h, uint32_t pos, const Eq& isKey, bool& inserted) {
        if (slots_.empty() || (count_ + 1) * 2 > slots_.size()) grow();
        const size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.pos == kNone) {
                s = Slot{h, pos};
                ++count_;
                inserted = true;
                return pos;
            }
            if (s.hash == h && isKey(s.pos)) {
                inserted = false;
                return s.pos;
            }
        }
    }

    // The same by key text, keys compared through `keyOf(position)`.
    template <class KeyOf>
    uint32_t find(std::string_view key, const KeyOf& keyOf) const {
        return find(key, hash32(key), keyOf);
    }
    template <class KeyOf>
    uint32_t find(std::string_view key, uint32_t h, const KeyOf& keyOf) const {
        return findHashed(h, [&](uint32_t p) { return keyOf(p) == key; });
    }
    template <class KeyOf>
    uint32_t insert(std::string_view key, uint32_t pos, const KeyOf& keyOf, bool& inserted) {
        return insert(key, hash32(key), pos, keyOf, inserted);
    }
    template <class KeyOf>
    uint32_t insert(std::string_view key, uint32_t h, uint32_t pos, const KeyOf& keyOf, bool& inserted) {
        return insertHashed(h, pos, [&](uint32_t p) { return keyOf(p) == key; }, inserted);
    }

private:
    struct Slot {
        uint32_t hash;
        uint32_t pos;
    };
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{0, kNone});
        const size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.pos == kNone) continue;
            size_t i = s.hash & mask;
            while (slots_[i].pos != kNone) i = (i + 1) & mask;
            slots_[i] = s;
        }
    }
    std::vector<Slot> slots_;
    size_t count_ = 0;
};

// ------------------------------------------------------------ records

// The address's network: the first three dot-separated parts, each trimmed,
// and the text after the last dot. Addresses that cannot make a valid reverse
// entry are not used: fewer than three dots, an empty network part, nothing
// after the last dot, or a network part holding "/", "\" or ":" (it would
// name the reverse file outside the data directory).
struct Network3 {
    std::string_view o1, o2, o3, last;
    size_t prefixEnd;  // just after the third dot
};
bool splitAddress(std::string_view ip, Network3& n) {
    // One pass: the first three dots, the last one, and whether any part
    // needs trimming at all.
    size_t dot[3] = {0, 0, 0};
    int dots = 0;
    size_t last = 0;
    bool ctl = false;
    for (size_t i = 0; i < ip.size(); ++i) {
        const char c = ip[i];
        if (c == '.') {
            if (dots < 3) dot[dots] = i;
            ++dots;
            last = i;
        } else if (isCtl(c)) {
            ctl = true;
        } else if ((c == '/' || c == '\\' || c == ':') && dots < 3) {
            return false;
        }
    }
    if (dots < 3) return false;
    n.o1 = ip.substr(0, dot[0]);
    n.o2 = ip.substr(dot[0] + 1, dot[1] - dot[0] - 1);
    n.o3 = ip.substr(dot[1] + 1, dot[2] - dot[1] - 1);
    n.last = ip.substr(last + 1);
    n.prefixEnd = dot[2] + 1;
    if (ctl) {
        n.o1 = trimCtl(n.o1);
        n.o2 = trimCtl(n.o2);
        n.o3 = trimCtl(n.o3);
        n.last = trimCtl(n.last);
    }
    return !n.o1.empty() && !n.o2.empty() && !n.o3.empty() && !n.last.empty();
}

// The text of a line from the start of its n-th blank-separated field to the
// end, trimmed; empty when the line has fewer fields.
std::string_view fieldToEnd(std::string_view line, int n) {
    const char* p = line.data();
    const char* end = p + line.size();
    for (int field = 1;; ++field) {
        while (p < end && *p == ' ') ++p;
        if (p >= end) return {};
        if (field == n) return trimCtl(std::string_view(p, static_cast<size_t>(end - p)));
        p = static_cast<const char*>(std::memchr(p, ' ', static_cast<size_t>(end - p)));
        if (!p) return {};
    }
}

// The characters StripToNameChars keeps.
inline bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '@' ||
           c == '-';
}

// True when StripToNameChars leaves the text as it is.
bool onlyNameChars(std::string_view text) {
    return std::all_of(text.begin(), text.end(), isNameChar);
}

// The texts of the gathered records, one after another. Grows only by
// doubling, so appending is a plain copy; positions stay valid.
class Arena {
public:
    size_t size() const { return size_; }
    std::string_view view(size_t off, size_t len) const { return std::string_view(buf_.data() + off, len); }
    std::string_view from(size_t off) const { return std::string_view(buf_.data() + off, size_ - off); }
    char back() const { return buf_[size_ - 1]; }
    void reserve(size_t n) {
        if (n > buf_.size()) buf_.resize(std::max(n, 2 * buf_.size()));
    }
    void append(std::string_view s) {
        reserve(size_ + s.size());
        std::memcpy(buf_.data() + size_, s.data(), s.size());
        size_ += s.size();
    }
    void push(char c) {
        reserve(size_ + 1);
        buf_[size_++] = c;
    }
    // Appends the name characters of `s` (StripToNameChars).
    void appendNameChars(std::string_view s) {
        reserve(size_ + s.size());
        char* o = buf_.data() + size_;
        for (char c : s) {
            *o = c;
            o += isNameChar(c);
        }
        size_ = static_cast<size_t>(o - buf_.data());
    }
    void truncate(size_t n) { size_ = n; }

private:
    std::vector<char> buf_;
    size_t size_ = 0;
};

// One gathered host-address record (realhostip / realhostaddr): its texts
// live in the run's arena.
struct Record {
    uint32_t ipOff, ipLen;        // the address, trimmed
    uint32_t hostOff, hostLen;    // the qualified host name, ending in "."
    uint32_t octetOff, octetLen;  // the text after the address's last dot, trimmed
    uint32_t rawPrefix;           // id of the address's text up to and including its third dot
    uint32_t ipHash, hostHash;    // hash32 of the address and of the host name
    uint64_t hostBits;            // charBits of the host name
};

// Bits of the (lower-cased) characters a text holds, folded into 64: a text
// can hold another only when it has all of the other's bits.
uint64_t charBits(std::string_view s) {
    uint64_t m = 0;
    for (char c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        m |= uint64_t(1) << (static_cast<unsigned char>(c) & 63);
    }
    return m;
}

// The entries of the data directory, listed once per run, so that each file
// written finds an existing entry of its name without regard to case exactly
// as platform::locateForWrite does, without a lookup on disk per file.
class DataFolder {
public:
    explicit DataFolder(Workspace& ws) : ws_(ws) {
        ws.cwd = ws.maindata.datapath;
        auto dir = ws.locate(ws.maindata.datapath);
        std::error_code ec;
        if (!dir || !fs::is_directory(*dir, ec)) return;
        dir_ = *dir;
        // The leftovers of killed saves are swept once for the whole run.
        (void)platform::removeStaleTemporaryFiles(dir_);
        for (const auto& e : fs::directory_iterator(dir_, ec)) add(e.path().filename().string());
        listed_ = !ec;
    }

    // Whether `file` lies in the folder swept at the start of the run.
    bool swept(const fs::path& file) const { return listed_ && file.parent_path() == dir_; }

    std::optional<fs::path> target(const std::string& name) {
        if (!listed_ || name.find_first_of("/\\") != std::string::npos || name.empty() || name == "." ||
            name == "..") {
            ws_.cwd = ws_.maindata.datapath;
            return ws_.locateForWrite(name);
        }
        if (exact_.find(std::string_view(name)) != exact_.end()) return dir_ / name;
        lowerInto(name, low_);
        auto it = byLower_.find(std::string_view(low_));
        if (it != byLower_.end()) return dir_ / it->second;
        add(name);  // created by the write that follows
        return dir_ / name;
    }

private:
    void add(const std::string& name) {
        exact_.insert(name);
        lowerInto(name, low_);
        byLower_.emplace(low_, name);  // the first one found wins
    }
    Workspace& ws_;
    fs::path dir_;
    bool listed_ = false;
    StringSet exact_;
    std::unordered_map<std::string, std::string, SvHash, std::equal_to<>> byLower_;
    std::string low_;
};

// Everything one run works on.
struct Run {
    Workspace& ws;
    MapProcess progress;
    TldIndex tlds;

    std::vector<std::string> reversehost;      // reverse zone names, discovery order
    std::vector<std::string> ipforcomparebox;  // their network prefixes
    FlatIndex networkIndex;
    std::vector<std::string> rawPrefixes;      // address texts up to the third dot, as found
    FlatIndex rawPrefixIndex;
    std::vector<std::string> reversename;      // name-server names, each ending in "."
    FlatIndex nameIndex;

    Arena arena;
    std::vector<Record> records;

    std::string scratch, scratch2;
    bool zoneClean = false;
    size_t filesWritten = 0;  // reverse zone files, the local one included
    size_t ptrsWritten = 0;   // PTR records in them

    explicit Run(Workspace& w) : ws(w), progress(w.prompter), tlds(w.tldform.toplist) {
        networkIndex.clear(0);
        nameIndex.clear(0);
        rawPrefixIndex.clear(0);
    }

    std::string_view at(uint32_t off, uint32_t len) const { return arena.view(off, len); }
    std::string_view ip(size_t i) const { return at(records[i].ipOff, records[i].ipLen); }
    std::string_view host(size_t i) const { return at(records[i].hostOff, records[i].hostLen); }
    std::string_view octet(size_t i) const { return at(records[i].octetOff, records[i].octetLen); }

    uint32_t put(std::string_view s) {
        const uint32_t off = static_cast<uint32_t>(arena.size());
        arena.append(s);
        return off;
    }

    // --- gathering -----------------------------------------------------

    void gatherZone(size_t i) {
        auto& md = ws.maindata;
        progress.processing(md.primdns[i]);
        // Each zone is read into a value of its own: the zone the user has
        // loaded stays loaded, and a read that stops early leaves nothing of
        // another zone behind.
        Tcreateprimary cp;
        ReadZoneFile(ws, md.primfiles[i], md.primdns[i], ZoneSink::dialogs(ws), cp);

        const auto nameOf = [this](uint32_t k) -> std::string_view { return reversename[k]; };
        for (const std::string& line : cp.nameservers) {
            std::string_view name = fieldToEnd(line, 4);
            if (name.empty()) continue;  // no target to name
            scratch.assign(name);
            if (scratch.back() != '.') scratch.push_back('.');
            bool fresh = false;
            nameIndex.insert(scratch, static_cast<uint32_t>(reversename.size()), nameOf, fresh);
            if (fresh) reversename.push_back(scratch);
        }

        const bool soaAt = !cp.sourceofauth.empty() && trimCtl(cp.sourceofauth[0]) == "@";
        // The zone being gathered; the zone reader sets dnsname to it whenever
        // the file has an SOA, and it stays right for a file without one.
        const std::string_view zone = trimCtl(md.primdns[i]);
        zoneClean = onlyNameChars(zone);
        size_t bytes = 0;
        for (const std::string& line : cp.hostaddrs) bytes += line.size();
        arena.reserve(arena.size() + bytes);
        const size_t need = records.size() + cp.hostaddrs.size();
        if (records.capacity() < need) records.reserve(std::max(need, 2 * records.capacity()));
        for (const std::string& line : cp.hostaddrs) gatherHost(line, zone, soaAt);
    }

    void gatherHost(std::string_view line, std::string_view zone, bool soaAt) {
        const std::string_view ipText = fieldToEnd(line, 4);
        Network3 net;
        if (!splitAddress(ipText, net)) return;  // no network of three octets

        // The qualified host name is built in the arena, after the address.
        Record r;
        r.ipOff = put(ipText);
        r.ipLen = static_cast<uint32_t>(ipText.size());
        r.octetOff = r.ipOff + static_cast<uint32_t>(net.last.data() - ipText.data());
        r.octetLen = static_cast<uint32_t>(net.last.size());
        r.hostOff = static_cast<uint32_t>(arena.size());
        arena.appendNameChars(line.substr(0, std::min(line.find(' '), line.size())));
        if (arena.size() == r.hostOff) {  // no owner to qualify
            arena.truncate(r.ipOff);
            return;
        }
        const auto name = [&] { return arena.from(r.hostOff); };
        if (name().find('@') != std::string_view::npos) {
            arena.truncate(r.hostOff);
            arena.append(zone);
        }
        if (soaAt && !tlds.endsWithTld(name())) {
            if (arena.size() == r.hostOff || arena.back() != '.') arena.push('.');
            arena.append(zone);
            arena.push('.');
        }
        // A second pass through StripToNameChars changes nothing when the
        // zone name holds only name characters (the owner already does).
        if (!zoneClean) {
            scratch.assign(name());
            arena.truncate(r.hostOff);
            arena.appendNameChars(scratch);
        }
        if (arena.size() == r.hostOff || arena.back() != '.') arena.push('.');
        r.hostLen = static_cast<uint32_t>(arena.size() - r.hostOff);
        r.ipHash = hash32(ipText);
        r.hostHash = hash32(name());
        r.hostBits = charBits(name());

        // The network, once per distinct text before the third dot: reverse
        // zone name o3.o2.o1.IN-ADDR.ARPA, prefix o1.o2.o3.
        const std::string_view raw = ipText.substr(0, net.prefixEnd);
        bool fresh = false;
        r.rawPrefix = rawPrefixIndex.insert(raw, static_cast<uint32_t>(rawPrefixes.size()),
                                            [this](uint32_t k) -> std::string_view { return rawPrefixes[k]; }, fresh);
        records.push_back(r);
        if (!fresh) return;
        rawPrefixes.emplace_back(raw);
        scratch.clear();
        scratch.append(net.o3).push_back('.');
        scratch.append(net.o2).push_back('.');
        scratch.append(net.o1).append(".IN-ADDR.ARPA");
        networkIndex.insert(scratch, static_cast<uint32_t>(reversehost.size()),
                            [this](uint32_t k) -> std::string_view { return reversehost[k]; }, fresh);
        if (fresh) {
            reversehost.push_back(scratch);
            scratch2.clear();
            scratch2.append(net.o1).push_back('.');
            scratch2.append(net.o2).push_back('.');
            scratch2.append(net.o3).push_back('.');
            ipforcomparebox.push_back(scratch2);
        }
    }

    // --- exclusions and shared addresses -----------------------------------

    // Per record: still in the working copies (realhostiptemp / realhostaddrtemp).
    std::vector<char> keep;

    // Phase 3: drops the records of excluded names from the gathered lists.
    void applyExclusions() {
        const auto& ignore = ws.maindata.reverseignore;
        if (!ignore.empty()) {
            FlatIndex ig;
            ig.clear(ignore.size());
            const auto ignoreOf = [&](uint32_t k) -> std::string_view { return ignore[k]; };
            bool fresh = false;
            for (size_t k = 0; k < ignore.size(); ++k) ig.insert(ignore[k], static_cast<uint32_t>(k), ignoreOf, fresh);
            std::erase_if(records, [&](const Record& r) {
                return ig.find(at(r.hostOff, r.hostLen), r.hostHash, ignoreOf) != FlatIndex::kNone;
            });
        }
        keep.assign(records.size(), 1);
    }

    // Phase 4. Only an address that records of two host names share can bring
    // up Treversequest. Records with the same address have the same text up to
    // the third dot, so addresses are grouped within each such prefix, where
    // the tables stay small. Host names are told apart only inside the shared
    // groups; a name excluded there is then taken out of every record.
    void resolveShared() {
        const size_t n = records.size();
        if (n == 0) return;
        progress.noteProcessing(ip(n - 1));

        // Records ordered by prefix, in record order within each prefix, with
        // their address hashes beside them.
        const size_t prefixes = rawPrefixes.size();
        std::vector<uint32_t> start(prefixes + 1, 0);
        for (size_t i = 0; i < n; ++i) ++start[records[i].rawPrefix + 1];
        for (size_t r = 0; r < prefixes; ++r) start[r + 1] += start[r];
        std::vector<uint32_t> order(n), orderHash(n);
        {
            std::vector<uint32_t> fill(start.begin(), start.end() - 1);
            for (size_t i = 0; i < n; ++i) {
                const uint32_t k = fill[records[i].rawPrefix]++;
                order[k] = static_cast<uint32_t>(i);
                orderHash[k] = records[i].ipHash;
            }
        }

        // Address groups: recGroup per record; a group is shared when a later
        // record of it names another host than its first record.
        std::vector<uint32_t> recGroup(n);
        std::vector<uint32_t> groupFirst;
        std::vector<uint32_t> sharedGroups;
        FlatIndex local;
        for (size_t r = 0; r < prefixes; ++r) {
            const uint32_t base = static_cast<uint32_t>(groupFirst.size());
            local.clear(start[r + 1] - start[r]);
            const auto ipOf = [&](uint32_t g) { return ip(groupFirst[base + g]); };
            for (uint32_t k = start[r]; k < start[r + 1]; ++k) {
                const uint32_t i = order[k];
                bool fresh = false;
                const uint32_t next = static_cast<uint32_t>(groupFirst.size()) - base;
                // The key text is read only when another address has the same hash.
                const uint32_t g =
                    base + local.insertHashed(orderHash[k], next, [&](uint32_t other) { return ipOf(other) == ip(i); },
                                              fresh);
                if (fresh) groupFirst.push_back(i);
                recGroup[i] = g;
            }
        }
        std::vector<char> shared(groupFirst.size(), 0);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t g = recGroup[i];
            const uint32_t f = groupFirst[g];
            if (shared[g] || f == i) continue;
            if (records[f].hostHash != records[i].hostHash || host(f) != host(i)) {
                shared[g] = 1;
                sharedGroups.push_back(g);
            }
        }
        if (sharedGroups.empty()) return;  // no address carries two names

        // The host names of the shared groups: ids, and per group its distinct
        // names in first-occurrence order.
        std::vector<uint32_t> nameFirst;  // per name id: a record holding it
        FlatIndex names;
        names.clear(64);
        const auto nameOf = [&](uint32_t h) { return host(nameFirst[h]); };
        std::vector<std::vector<uint32_t>> members(groupFirst.size());
        std::vector<uint32_t> recName(n, FlatIndex::kNone);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t g = recGroup[i];
            if (!shared[g]) continue;
            bool fresh = false;
            const uint32_t h =
                names.insert(host(i), records[i].hostHash, static_cast<uint32_t>(nameFirst.size()), nameOf, fresh);
            if (fresh) nameFirst.push_back(static_cast<uint32_t>(i));
            recName[i] = h;
            auto& m = members[g];
            if (std::find(m.begin(), m.end(), h) == m.end()) m.push_back(h);
        }
        // live[g]: names of group g still kept; groupsOf: the shared groups of each name.
        std::vector<int> live(groupFirst.size(), 1);
        std::vector<std::vector<uint32_t>> groupsOf(nameFirst.size());
        for (uint32_t g : sharedGroups) {
            live[g] = static_cast<int>(members[g].size());
            for (uint32_t h : members[g]) groupsOf[h].push_back(g);
        }
        std::vector<char> excluded(nameFirst.size(), 0);
        std::vector<uint32_t> excludedNames;
        auto exclude = [&](uint32_t h) {
            if (excluded[h]) return;
            excluded[h] = 1;
            excludedNames.push_back(h);
            for (uint32_t g : groupsOf[h]) --live[g];
        };

        auto& ignore = ws.maindata.reverseignore;
        std::vector<std::string> revcheck;
        std::vector<uint32_t> revcheckIds;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t g = recGroup[i];
            if (!shared[g]) continue;
            const uint32_t h = recName[i];
            if (excluded[h] || live[g] <= 1) continue;

            revcheck.clear();
            revcheckIds.clear();
            for (uint32_t other : members[g]) {
                if (other == h || excluded[other]) continue;
                revcheck.emplace_back(nameOf(other));
                revcheckIds.push_back(other);
            }
            revcheck.emplace_back(host(i));
            revcheckIds.push_back(h);

            const std::string address(ip(i));
            progress.processing(address);
            ws.prompter.setBusy(false);
            const std::optional<int> chosen = ws.prompter.askReverseHostname(address, revcheck);
            ws.prompter.setBusy(true);
            if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(revcheck.size())) {
                ws.prompter.message(kSelectOneText, kSelectOneTitle);
                continue;
            }
            for (size_t k = 0; k < revcheck.size(); ++k) {
                if (static_cast<int>(k) == *chosen) continue;
                ignore.push_back(revcheck[k]);
                exclude(revcheckIds[k]);
            }
        }
        progress.noteProcessing(ip(n - 1));
        if (excludedNames.empty()) return;

        // Remove the excluded names from the working copies, everywhere.
        FlatIndex gone;
        gone.clear(excludedNames.size());
        const auto goneOf = [&](uint32_t k) { return nameOf(excludedNames[k]); };
        bool fresh = false;
        for (size_t k = 0; k < excludedNames.size(); ++k)
            gone.insert(goneOf(static_cast<uint32_t>(k)), static_cast<uint32_t>(k), goneOf, fresh);
        for (size_t i = 0; i < n; ++i)
            if (gone.find(host(i), records[i].hostHash, goneOf) != FlatIndex::kNone) keep[i] = 0;
    }

    bool kept(size_t i) const { return keep[i] != 0; }

    // --- writing --------------------------------------------------------

    static void appendLine(std::string& out, std::string_view line) {
        out.append(line);
        out.append(kCrLf);
    }

    // Lines 1-10 of a file; the rest follows the name-server heading.
    void appendHead(std::string& out, std::string_view handled, std::string_view soaBlock) const {
        appendLine(out, ";[*-Vardolin-*]");
        appendLine(out, ";VARDOLIN REVERSE MAPPING FILE");
        out.append(";Reverse Mapping for :").append(ws.main.servername).append(kCrLf);
        out.append(";Handles: ").append(handled).append(kCrLf);
        appendLine(out, kReverseFileComment);
        appendLine(out, ";");
        appendLine(out, ";[SOA]");
        out.append(soaBlock);
        appendLine(out, ";");
        appendLine(out, ";[Name Servers]");
    }

    std::optional<DataFolder> folder;

    bool writeFile(const std::string& fileName, std::string_view bytes) {
        if (!folder) folder.emplace(ws);
        platform::WriteResult r;
        auto target = folder->target(fileName);
        if (!target) r.error = "the data directory cannot be reached";
        else r = platform::writeFileAtomic(*target, bytes, folder->swept(*target) ? platform::Sweep::No : platform::Sweep::Yes);
        if (r) return true;
        progress.flush();
        ws.prompter.message("The reverse mapping file " + platform::joinPath(ws.maindata.datapath, fileName) +
                                " could not be written: " + r.error +
                                ". Reverse mapping has stopped; the files written before it are complete and "
                                "named.boot was not changed.",
                            kWriteErrorTitle);
        return false;
    }

    static std::vector<std::string> splitBlock(std::string_view block) {
        std::vector<std::string> lines;
        for (size_t b = 0; b < block.size();) {
            const size_t e = block.find(kCrLf, b);
            lines.emplace_back(block.substr(b, e - b));
            b = e + kCrLf.size();
        }
        return lines;
    }

    // Phase 5.
    bool writeFiles() {
        auto& cp = ws.createprimary;
        auto& revprim = ws.main.revprimlines;
        const std::string& server = ws.main.servername;
        FlatIndex bootIndex;
        bootIndex.clear(reversehost.size() + 1);
        const auto bootOf = [&](uint32_t k) -> std::string_view { return revprim[k]; };
        auto addBoot = [&](std::string line) {
            bool fresh = false;
            bootIndex.insert(line, static_cast<uint32_t>(revprim.size()), bootOf, fresh);
            if (fresh) revprim.push_back(std::move(line));
        };

        std::string soaBlock;
        for (const auto& l : cp.reversesoa) appendLine(soaBlock, l);

        // Name-server lines: every kept record whose host name holds a
        // name-server name, once per such name; the same for every file.
        std::vector<std::string> nsLower;
        nsLower.reserve(reversename.size());
        for (const auto& nm : reversename) {
            lowerInto(trimCtl(nm), scratch);
            nsLower.push_back(scratch);
        }
        std::vector<uint64_t> nsBits;
        for (const auto& nm : nsLower) nsBits.push_back(charBits(nm));
        std::string nsBlock;
        for (size_t i = 0; i < records.size(); ++i) {
            if (!kept(i)) continue;
            const std::string_view h = trimCtl(host(i));
            const uint64_t bits = records[i].hostBits;
            bool lowered = false;
            for (size_t n = 0; n < nsLower.size(); ++n) {
                if (nsBits[n] & ~bits) continue;  // a character of the name is missing
                if (!lowered) {
                    lowerInto(h, scratch);
                    lowered = true;
                }
                if (scratch.find(nsLower[n]) == std::string::npos) continue;
                nsBlock.append(kNsPrefix).append(scratch).append(kCrLf);
            }
        }
        // Lines the local zone file adds: every name-server name, case kept.
        std::string localNsBlock;
        for (const auto& nm : reversename) localNsBlock.append(kNsPrefix).append(trimCtl(nm)).append(kCrLf);

        // Each network's records: those whose address, lower-cased, begins
        // with the network prefix, lower-cased. Networks whose prefixes differ
        // only in case share their records (chained through sameLower).
        const size_t nets = reversehost.size();
        std::vector<std::string> lowerPrefix(nets);
        std::vector<uint32_t> sameLower(nets, FlatIndex::kNone);
        FlatIndex prefixIndex;
        prefixIndex.clear(nets);
        const auto prefixOf = [&](uint32_t k) -> std::string_view { return lowerPrefix[k]; };
        for (size_t k = 0; k < nets; ++k) {
            lowerInto(ipforcomparebox[k], lowerPrefix[k]);
            bool fresh = false;
            const uint32_t first = prefixIndex.insert(lowerPrefix[k], static_cast<uint32_t>(k), prefixOf, fresh);
            if (!fresh) {  // append k to the chain that starts at `first`
                uint32_t last = first;
                while (sameLower[last] != FlatIndex::kNone) last = sameLower[last];
                sameLower[last] = static_cast<uint32_t>(k);
            }
        }
        // The first network of each distinct address text before the third dot.
        std::vector<uint32_t> rawNet(rawPrefixes.size());
        for (size_t r = 0; r < rawPrefixes.size(); ++r) {
            lowerInto(rawPrefixes[r], scratch);
            rawNet[r] = prefixIndex.find(scratch, prefixOf);
        }
        std::vector<uint32_t> recNet(records.size(), FlatIndex::kNone);
        std::vector<uint32_t> bucketStart(nets + 1, 0);
        for (size_t i = 0; i < records.size(); ++i) {
            if (!kept(i)) continue;
            const uint32_t k = rawNet[records[i].rawPrefix];
            recNet[i] = k;
            for (uint32_t m = k; m != FlatIndex::kNone; m = sameLower[m]) ++bucketStart[m + 1];
        }
        for (size_t k = 0; k < nets; ++k) bucketStart[k + 1] += bucketStart[k];
        std::vector<uint32_t> bucket(bucketStart.back());
        {
            std::vector<uint32_t> fill(bucketStart.begin(), bucketStart.end() - 1);
            for (size_t i = 0; i < records.size(); ++i)
                for (uint32_t m = recNet[i]; m != FlatIndex::kNone; m = sameLower[m])
                    bucket[fill[m]++] = static_cast<uint32_t>(i);
        }

        std::string file;
        std::vector<std::pair<size_t, size_t>> ptrSpan;  // the PTR lines of `file`
        FlatIndex ptrIndex;
        const auto ptrOf = [&](uint32_t j) {
            return std::string_view(file).substr(ptrSpan[j].first, ptrSpan[j].second);
        };
        auto keepLastFile = [&](std::string_view nsLines) {
            cp.reversens = splitBlock(nsLines);
            cp.reverseaddr.clear();
            for (size_t j = 0; j < ptrSpan.size(); ++j) cp.reverseaddr.emplace_back(ptrOf(static_cast<uint32_t>(j)));
        };

        bool localWritten = false;
        for (size_t k = 0; k < nets; ++k) {
            const std::string& z = reversehost[k];
            const bool local = (z == kLocalReverseZone);
            const std::string_view handled = local ? std::string_view("Local") : std::string_view(z);

            // The file is built in place; its size is known first so that the
            // PTR lines the duplicate test looks at never move.
            size_t size = 300 + server.size() + z.size() + soaBlock.size() + nsBlock.size() +
                          (local ? localNsBlock.size() : 0);
            for (uint32_t b = bucketStart[k]; b < bucketStart[k + 1]; ++b)
                size += records[bucket[b]].octetLen + kPtrInfix.size() + records[bucket[b]].hostLen + 2;
            file.clear();
            file.reserve(size);
            appendHead(file, handled, soaBlock);
            file.append(nsBlock);
            if (local) file.append(localNsBlock);
            appendLine(file, ";");
            appendLine(file, ";[Addresses to Names]");
            ptrSpan.clear();
            ptrIndex.clear(bucketStart[k + 1] - bucketStart[k]);
            for (uint32_t b = bucketStart[k]; b < bucketStart[k + 1]; ++b) {
                const uint32_t i = bucket[b];
                const size_t from = file.size();
                file.append(octet(i)).append(kPtrInfix).append(host(i));
                const std::string_view line = std::string_view(file).substr(from);
                // Lines whose octet holds no blank are equal exactly when octet
                // and host name are: their hash comes from the two parts.
                const std::string_view o = octet(i);
                const uint32_t h = o.find(' ') == std::string_view::npos
                                       ? static_cast<uint32_t>(mix(records[i].hostHash ^ (uint64_t(hash32(o)) << 32)))
                                       : hash32(line);
                bool fresh = false;
                ptrIndex.insert(line, h, static_cast<uint32_t>(ptrSpan.size()), ptrOf, fresh);
                if (!fresh) {
                    file.resize(from);
                    continue;
                }
                ptrSpan.emplace_back(from, line.size());
                file.append(kCrLf);
            }
            appendLine(file, ";");

            const std::string fileName = local ? server + ".local.DNS" : z + ".reverse.DNS";
            const bool ok = writeFile(fileName, file);
            if (!ok || k + 1 == nets) keepLastFile(local ? nsBlock + localNsBlock : nsBlock);
            if (!ok) return false;
            ++filesWritten;
            ptrsWritten += ptrSpan.size();
            if (local) localWritten = true;
            progress.noteProcessing(z);
            addBoot("primary     " + z + "     " + fileName);
        }

        if (!localWritten) {
            const std::string fileName = server + ".local.DNS";
            file.clear();
            appendHead(file, "Local", soaBlock);
            file.append(localNsBlock);
            appendLine(file, ";");
            appendLine(file, ";[Addresses to Names]");
            appendLine(file, ";");
            ptrSpan.clear();
            keepLastFile(localNsBlock);
            if (!writeFile(fileName, file)) return false;
            ++filesWritten;
            addBoot("primary     " + std::string(kLocalReverseZone) + "     " + fileName);
        }
        return true;
    }
};

// Sets ws.busy for the length of a run.
struct BusyGuard {
    bool& flag;
    explicit BusyGuard(bool& f) : flag(f) { flag = true; }
    ~BusyGuard() { flag = false; }
};

}  // namespace

// ----------------------------------------------------------------- public

std::string ReverseSoaServer(const Workspace& ws) {
    const std::string& q = ws.maindata.firstzone;
    if (!trimCtl(q).empty()) return q;
    std::string s = std::string(trimCtl(ws.main.servername));
    if (s.empty() || s.back() != '.') s.push_back('.');
    return s;
}

std::string ReverseSoaMailbox(std::string_view emailaddr, std::string_view soaServer) {
    std::string m;
    if (trimCtl(emailaddr).empty()) {
        m = "root.";
        m.append(trimCtl(soaServer));
        if (m.back() != '.') m.push_back('.');
        return m;
    }
    m.assign(emailaddr);
    if (m.back() != '.') m.push_back('.');
    std::replace(m.begin(), m.end(), '@', '.');
    return m;
}

bool IsExcluded(const Workspace& ws, std::string_view host) {
    const auto& ig = ws.maindata.reverseignore;
    return std::find(ig.begin(), ig.end(), host) != ig.end();
}

void BuildReverseSoa(Workspace& ws) {
    auto& m = ws.main;
    auto& soa = ws.createprimary.reversesoa;
    const std::string server = ReverseSoaServer(ws);
    soa.clear();
    soa.push_back("@     IN       SOA       " + server + " " + ReverseSoaMailbox(m.emailaddr, server) + " (");
    auto check = [](std::string& field, const char* fallback) {
        if (field.empty() || field[0] < '0' || field[0] > '9') field = fallback;
    };
    check(m.defaultrefresh, "1080");
    check(m.defaultretry, "3600");
    check(m.defaultexpire, "604800");
    check(m.defaultminimum, "86400");
    soa.push_back(m.defaultserial);
    soa.push_back(m.defaultrefresh);
    soa.push_back(m.defaultretry);
    soa.push_back(m.defaultexpire);
    soa.push_back(m.defaultminimum + " )");
}

// The status-bar line that ends a successful run.
static std::string ReverseMappingSummary(size_t zones, size_t records) {
    auto count = [](size_t n, std::string_view one, std::string_view many) {
        return std::to_string(n) + " " + std::string(n == 1 ? one : many);
    };
    return "Reverse mapping written: " + count(zones, "reverse zone", "reverse zones") + ", " +
           count(records, "address record", "address records") + ".";
}

bool GenerateReverseMapping(Workspace& ws) {
    if (ws.busy) return false;
    BusyGuard guard(ws.busy);
    Run run(ws);
    auto& p = run.progress;
    auto& md = ws.maindata;

    // Start. A run that stops leaves the catalogue's reverse lines as they were.
    std::vector<std::string> previousRevprim = std::move(ws.main.revprimlines);
    ws.main.revprimlines.clear();
    auto stop = [&] {
        ws.main.revprimlines = std::move(previousRevprim);
        p.hide();
        ws.prompter.setBusy(false);
        return false;
    };
    ws.prompter.setBusy(true);

    // Phase 1.
    p.set(5, kStagePrepare, "Reverse Mapping");
    BuildReverseSoa(ws);

    // Phase 2.
    p.set(15, kStageGlobal, "Default Preparation Complete");
    p.refresh();
    p.set(25, kStageGlobal);
    p.refresh();
    const size_t zones = std::min(md.primdns.size(), md.primfiles.size());
    // Stopping while the zones are read writes nothing.
    for (size_t i = 0; i < zones; ++i) {
        if (!WorkStep(i, zones, md.primdns[i])) return stop();
        run.gatherZone(i);
    }

    // Phase 3.
    p.set(40, kStageCheck, "Initializing...");
    p.refresh();
    run.applyExclusions();

    // Phase 4.
    p.set(65, kStageResolve);
    p.refresh();
    run.resolveShared();

    // Phase 5.
    p.set(80, kStageSave);
    p.refresh();
    if (!run.writeFiles()) return stop();

    // Phase 6.
    p.set(95, kStageBoot, "named.boot");
    p.refresh();
    if (!SaveBootFile(ws)) return stop();
    LoadBootFile(ws, false, false);
    p.set(100, kStageBoot);
    p.hide();
    ws.prompter.setStatus(ReverseMappingSummary(run.filesWritten, run.ptrsWritten));
    ws.prompter.setBusy(false);
    return true;
}

}  // namespace vardolin
