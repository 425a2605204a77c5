#include "reverse/gather.h"

#include <algorithm>

#include "core/text.h"
#include "zones/zonefile.h"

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
        while (p < end && *p == ' ') ++p;
        if (p >= end) return {};
        if (field == n) return trimCtl(std::string_view(p, static_cast<size_t>(end - p)));
        while (p < end && *p != ' ') ++p;
        if (p >= end) return {};
    }
}

// True when StripToNameChars leaves the text as it is.
bool onlyNameChars(std::string_view text) { return std::all_of(text.begin(), text.end(), IsNameChar); }

}  // namespace

Gatherer::Gatherer(Workspace& ws, MapProcess& progress) : ws_(ws), progress_(progress), tlds_(ws.tldform.toplist) {
    networkIndex_.clear(0);
    nameIndex_.clear(0);
    rawPrefixIndex_.clear(0);
}

uint32_t Gatherer::put(std::string_view s) {
    const uint32_t off = static_cast<uint32_t>(g_.arena.size());
    g_.arena.append(s);
    return off;
}

void Gatherer::gatherZone(size_t i) {
    auto& md = ws_.maindata;
    progress_.processing(md.primdns[i]);
    // Each zone is read into a value of its own, only what the run takes: the
    // zone the user has loaded stays loaded, and a read that stops early
    // leaves nothing of another zone behind.
    ZoneAddresses& cp = zone_;
    ReadZoneAddresses(ws_, md.primfiles[i], md.primdns[i], ZoneSink::dialogs(ws_), cp);

    const auto nameOf = [this](uint32_t k) -> std::string_view { return g_.reversename[k]; };
    for (std::string_view line : cp.nameservers) {
        std::string_view name = fieldToEnd(line, 4);
        if (name.empty()) continue;  // no target to name
        scratch_.assign(name);
        if (scratch_.back() != '.') scratch_.push_back('.');
        bool fresh = false;
        nameIndex_.insert(scratch_, static_cast<uint32_t>(g_.reversename.size()), nameOf, fresh);
        if (fresh) g_.reversename.push_back(scratch_);
    }

    const bool soaAt = cp.soaFound && trimCtl(cp.soaOwner) == "@";
    // The zone being gathered; the zone reader sets dnsname to it whenever
    // the file has an SOA, and it stays right for a file without one.
    const std::string_view zone = trimCtl(md.primdns[i]);
    zoneClean_ = onlyNameChars(zone);
    size_t bytes = 0;
    for (std::string_view line : cp.hostaddrs) bytes += line.size();
    g_.arena.reserve(g_.arena.size() + bytes);
    auto& records = g_.records;
    const size_t need = records.size() + cp.hostaddrs.size();
    if (records.capacity() < need) records.reserve(std::max(need, 2 * records.capacity()));
    for (std::string_view line : cp.hostaddrs) gatherHost(line, zone, soaAt);
}

void Gatherer::gatherHost(std::string_view line, std::string_view zone, bool soaAt) {
    const std::string_view ipText = fieldToEnd(line, 4);
    Network3 net;
    if (!splitAddress(ipText, net)) return;  // no network of three octets

    // The qualified host name is built in the arena, after the address.
    platform::TextArena& arena = g_.arena;
    Record r;
    r.ipOff = put(ipText);
    r.ipLen = static_cast<uint32_t>(ipText.size());
    r.octetOff = r.ipOff + static_cast<uint32_t>(net.last.data() - ipText.data());
    r.octetLen = static_cast<uint32_t>(net.last.size());
    r.hostOff = static_cast<uint32_t>(arena.size());
    arena.appendIf(line.substr(0, std::min(line.find(' '), line.size())), IsNameChar);
    if (arena.size() == r.hostOff) {  // no owner to qualify
        arena.truncate(r.ipOff);
        return;
    }
    const auto name = [&] { return arena.from(r.hostOff); };
    if (name().find('@') != std::string_view::npos) {
        arena.truncate(r.hostOff);
        arena.append(zone);
    }
    if (soaAt && !tlds_.endsWithTld(name())) {
        if (arena.size() == r.hostOff || arena.back() != '.') arena.push('.');
        arena.append(zone);
        arena.push('.');
    }
    // A second pass through StripToNameChars changes nothing when the
    // zone name holds only name characters (the owner already does).
    if (!zoneClean_) {
        scratch_.assign(name());
        arena.truncate(r.hostOff);
        arena.appendIf(scratch_, IsNameChar);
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
    r.rawPrefix = rawPrefixIndex_.insert(
        raw, static_cast<uint32_t>(g_.rawPrefixes.size()),
        [this](uint32_t k) -> std::string_view { return g_.rawPrefixes[k]; }, fresh);
    g_.records.push_back(r);
    if (!fresh) return;
    g_.rawPrefixes.emplace_back(raw);
    scratch_.clear();
    scratch_.append(net.o3).push_back('.');
    scratch_.append(net.o2).push_back('.');
    scratch_.append(net.o1).append(".IN-ADDR.ARPA");
    networkIndex_.insert(
        scratch_, static_cast<uint32_t>(g_.reversehost.size()),
        [this](uint32_t k) -> std::string_view { return g_.reversehost[k]; }, fresh);
    if (fresh) {
        g_.reversehost.push_back(scratch_);
        scratch2_.clear();
        scratch2_.append(net.o1).push_back('.');
        scratch2_.append(net.o2).push_back('.');
        scratch2_.append(net.o3).push_back('.');
        g_.ipforcomparebox.push_back(scratch2_);
    }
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
        return ig.find(g_.at(r.hostOff, r.hostLen), r.hostHash, ignoreOf) != FlatIndex::kNone;
    });
}

}  // namespace vardolin::revmap
