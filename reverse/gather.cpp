#include "reverse/gather.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/text.h"
#include "core/workstep.h"
#include "platform/orderedwork.h"
#include "zones/zonefile.h"
#include "zones/zonelines.h"

namespace vardolin::revmap {

namespace {

using platform::FlatIndex;
using platform::hash32;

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
    // The fields are short: a plain loop, not a call per field.
    for (int field = 1;; ++field) {
        p += zonelines::nextNonBlank(p, 0, static_cast<size_t>(end - p));
        if (p >= end) return {};
        if (field == n) return trimCtl(std::string_view(p, static_cast<size_t>(end - p)));
        while (p < end && *p != ' ') ++p;
        if (p >= end) return {};
    }
}

// True when StripToNameChars leaves the text as it is.
bool onlyNameChars(std::string_view text) { return std::all_of(text.begin(), text.end(), IsNameChar); }


// Builds one zone's share line by line.
class ShareBuilder {
public:
    ShareBuilder(ZoneShare& share, const TldSet& tlds, std::string_view zone, bool soaAt)
        : s_(share), tlds_(tlds), zone_(zone), soaAt_(soaAt), zoneClean_(onlyNameChars(zone)) {
        networkIndex_.clear(0);
    }

    void host(std::string_view line);

private:
    ZoneShare& s_;
    const TldSet& tlds_;
    std::string_view zone_;
    bool soaAt_, zoneClean_;
    platform::FlatIndex networkIndex_;  // s_.networks by raw text
    std::string low_;  // the top-level domain test's scratch
};

// IsNameChar as a table: one load a character.
struct NameCharTable {
    uint8_t keep[256] = {};
    constexpr NameCharTable() {
        for (unsigned c = 0; c < 256; ++c) keep[c] = IsNameChar(char(c)) ? 1 : 0;
    }
};
constexpr NameCharTable kNameChars;

void ShareBuilder::host(std::string_view line) {
    const std::string_view ipText = fieldToEnd(line, 4);
    Network3 net;
    if (!splitAddress(ipText, net)) return;  // no network of three octets
    size_t ownerEnd = 0;
    while (ownerEnd < line.size() && line[ownerEnd] != ' ') ++ownerEnd;
    const std::string_view owner = line.substr(0, ownerEnd);

    // The address, then the qualified host name, written into room made for
    // the longest they can be: the owner (or the zone in its place), the zone
    // after it, three dots.
    platform::TextArena& text = s_.text;
    const size_t start = text.size();
    char* const base = text.extend(ipText.size() + std::max(owner.size(), zone_.size()) + zone_.size() + 3);
    const auto put = [](char* to, std::string_view t) {
        std::memcpy(to, t.data(), t.size());
        return to + t.size();
    };
    char* o = put(base, ipText);
    char* const h = o;
    bool at = false;
    for (char c : owner) {
        *o = c;
        o += kNameChars.keep[static_cast<unsigned char>(c)];
        at |= c == '@';
    }
    if (o == h) {  // no owner to qualify
        text.truncate(start);
        return;
    }
    if (at) o = put(h, zone_);
    if (soaAt_) {
        // A name without a dot ends in no top-level domain.
        const std::string_view name(h, static_cast<size_t>(o - h));
        if (std::memchr(h, '.', name.size()) == nullptr || !tlds_.endsWithTld(name, low_)) {
            if (o[-1] != '.') *o++ = '.';
            o = put(o, zone_);
            *o++ = '.';
        }
    }
    // A second pass through StripToNameChars changes nothing when the zone
    // name holds only name characters (the owner already does).
    if (!zoneClean_) {
        char* w = h;
        for (const char* q = h; q < o; ++q) {
            *w = *q;
            w += kNameChars.keep[static_cast<unsigned char>(*q)];
        }
        o = w;
    }
    if (o == h || o[-1] != '.') *o++ = '.';
    text.truncate(start + static_cast<size_t>(o - base));

    Record r;
    r.ipOff = static_cast<uint32_t>(start);
    r.ipLen = static_cast<uint32_t>(ipText.size());
    r.octetAt = static_cast<uint32_t>(net.last.data() - ipText.data());
    r.hostLen = static_cast<uint32_t>(o - h);
    const std::string_view name(h, r.hostLen);
    r.ipHash = hash32(ipText);
    r.hostHash = hash32(name);
    r.hostBits = charBits(name);

    // The network, once per distinct text before the third dot: reverse
    // zone name o3.o2.o1.IN-ADDR.ARPA, prefix o1.o2.o3.
    const std::string_view raw = ipText.substr(0, net.prefixEnd);
    bool fresh = false;
    r.rawPrefix = networkIndex_.insert(
        raw, static_cast<uint32_t>(s_.networks.size()),
        [this](uint32_t k) -> std::string_view { return s_.networks[k].raw; }, fresh);
    s_.records.push_back(r);
    if (!fresh) return;
    ZoneShare::Network& n = s_.networks.emplace_back();
    n.raw.assign(raw);
    n.reverseZone.append(net.o3).append(".").append(net.o2).append(".").append(net.o1).append(".IN-ADDR.ARPA");
    n.prefix.append(net.o1).append(".").append(net.o2).append(".").append(net.o3).append(".");
}

}  // namespace

Gatherer::Gatherer(Workspace& ws, MapProcess& progress) : ws_(ws), progress_(progress), tlds_(ws.tldform.toplist) {
    networkIndex_.clear(0);
    nameIndex_.clear(0);
    rawPrefixIndex_.clear(0);
}

ZoneShare Gatherer::readShare(size_t i, ZoneAddresses& cp) const {
    const auto& md = ws_.maindata;
    ZoneShare share;
    // Each zone is read into a value of its own, only what the run takes: the
    // zone the user has loaded stays loaded, and a read that stops early
    // leaves nothing of another zone behind.
    ReadZoneAddresses(ws_.drives, md.datapath, md.primfiles[i], md.primdns[i], share.notes, cp);

    for (std::string_view line : cp.nameservers) {
        std::string_view name = fieldToEnd(line, 4);
        if (name.empty()) continue;  // no target to name
        std::string& n = share.nameservers.emplace_back(name);
        if (n.back() != '.') n.push_back('.');
    }

    const bool soaAt = cp.soaFound && trimCtl(cp.soaOwner) == "@";
    // The zone being gathered; the zone reader sets dnsname to it whenever
    // the file has an SOA, and it stays right for a file without one.
    const std::string_view zone = trimCtl(md.primdns[i]);
    size_t bytes = 0;
    for (std::string_view line : cp.hostaddrs) bytes += line.size();
    share.text.reserve(bytes + cp.hostaddrs.size() * (zone.size() + 2) + 1);
    share.records.reserve(cp.hostaddrs.size());
    ShareBuilder b(share, tlds_, zone, soaAt);
    for (std::string_view line : cp.hostaddrs) b.host(line);
    return share;
}

void Gatherer::take(size_t i, ZoneShare& share) {
    progress_.processing(ws_.maindata.primdns[i]);
    PassOnZoneNotes(ws_, share.notes);

    const auto nameOf = [this](uint32_t k) -> std::string_view { return g_.reversename[k]; };
    for (std::string& name : share.nameservers) {
        bool fresh = false;
        nameIndex_.insert(name, static_cast<uint32_t>(g_.reversename.size()), nameOf, fresh);
        if (fresh) g_.reversename.push_back(std::move(name));
    }

    // The share's networks in the order its records first name them, which
    // is the order a zone-by-zone gathering meets them in.
    ids_.clear();
    for (ZoneShare::Network& n : share.networks) {
        bool fresh = false;
        const uint32_t id = rawPrefixIndex_.insert(
            n.raw, static_cast<uint32_t>(g_.rawPrefixes.size()),
            [this](uint32_t k) -> std::string_view { return g_.rawPrefixes[k]; }, fresh);
        ids_.push_back(id);
        if (!fresh) continue;
        g_.rawPrefixes.push_back(std::move(n.raw));
        networkIndex_.insert(
            n.reverseZone, static_cast<uint32_t>(g_.reversehost.size()),
            [this](uint32_t k) -> std::string_view { return g_.reversehost[k]; }, fresh);
        if (fresh) {
            g_.reversehost.push_back(std::move(n.reverseZone));
            g_.ipforcomparebox.push_back(std::move(n.prefix));
        }
    }

    // The texts and records go into place at once: the taking thread waits
    // for the readers most of the time anyway.
    if (g_.arena.size() + share.text.size() > UINT32_MAX)
        throw std::length_error("the host records' texts exceed 4 GiB");
    const auto base = static_cast<uint32_t>(g_.arena.size());
    if (!share.text.empty()) std::memcpy(g_.arena.extend(share.text.size()), share.text.data(), share.text.size());
    Record* out = g_.records.extend(share.records.size());
    for (Record r : share.records) {
        r.ipOff += base;
        r.rawPrefix = ids_[r.rawPrefix];
        *out++ = r;
    }
}

bool Gatherer::gatherZones() {
    auto& md = ws_.maindata;
    ws_.cwd = md.datapath;
    const size_t zones = std::min(md.primdns.size(), md.primfiles.size());
    // The zones are read ahead on worker threads, each into a value of its
    // own; taking them in catalogue order keeps every message, the progress
    // and the stop points where a zone-by-zone read has them.
    return platform::runOrdered(
        zones, platform::workThreads(), 4 * platform::workThreads(),
        [this](size_t i) {
            thread_local ZoneAddresses scratch;
            ZoneShare share = readShare(i, scratch);
            // The file's text goes back now, not when the thread ends.
            std::string().swap(scratch.text);
            scratch.made.clear();
            return share;
        },
        [&](size_t i, ZoneShare& share) {
            // Stopping while the zones are read writes nothing.
            if (!WorkStep(i, zones, md.primdns[i])) return false;
            take(i, share);
            return true;
        });
}

void Gatherer::applyExclusions() {
    const auto& ignore = ws_.maindata.reverseignore;
    if (ignore.empty()) return;
    FlatIndex ig;
    ig.clear(ignore.size());
    const auto ignoreOf = [&](uint32_t k) -> std::string_view { return ignore[k]; };
    bool fresh = false;
    for (size_t k = 0; k < ignore.size(); ++k) ig.insert(ignore[k], static_cast<uint32_t>(k), ignoreOf, fresh);
    g_.records.eraseIf([&](const Record& r) {
        return ig.find(g_.at(r.ipOff + r.ipLen, r.hostLen), r.hostHash, ignoreOf) != FlatIndex::kNone;
    });
}

}  // namespace vardolin::revmap
