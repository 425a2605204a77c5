#include "reverse/revmap.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "server/bootfile.h"
#include "zones/zonefile.h"

namespace vardolin {

namespace {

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
bool isCtl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view trimCtl(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isCtl(s[b])) ++b;
    while (e > b && isCtl(s[e - 1])) --e;
    return s.substr(b, e - b);
}

void lowerInto(std::string_view s, std::string& out) {
    out.assign(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// Hash for heterogeneous lookup of std::string keys by string_view.
struct SvHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using StringSet = std::unordered_set<std::string, SvHash, std::equal_to<>>;
template <class V>
using StringMap = std::unordered_map<std::string, V, SvHash, std::equal_to<>>;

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

// ------------------------------------------------------------ records

// One gathered host-address record.
struct Record {
    std::string ip;    // the address, trimmed
    std::string host;  // the qualified host name, ending in "."
};

// The address's network: the first three dot-separated parts, each trimmed,
// and the text after the last dot. Addresses that cannot make a valid reverse
// entry are not used: fewer than three dots, an empty network part, or nothing
// after the last dot.
struct Network3 {
    std::string_view o1, o2, o3, last;
};
std::optional<Network3> splitAddress(std::string_view ip) {
    const size_t d1 = ip.find('.');
    if (d1 == std::string_view::npos) return std::nullopt;
    const size_t d2 = ip.find('.', d1 + 1);
    if (d2 == std::string_view::npos) return std::nullopt;
    const size_t d3 = ip.find('.', d2 + 1);
    if (d3 == std::string_view::npos) return std::nullopt;
    Network3 n{trimCtl(ip.substr(0, d1)), trimCtl(ip.substr(d1 + 1, d2 - d1 - 1)),
               trimCtl(ip.substr(d2 + 1, d3 - d2 - 1)), trimCtl(ip.substr(ip.rfind('.') + 1))};
    if (n.o1.empty() || n.o2.empty() || n.o3.empty() || n.last.empty()) return std::nullopt;
    return n;
}

// The text of a line from the start of its n-th blank-separated field to the
// end, trimmed; empty when the line has fewer fields.
std::string_view fieldToEnd(std::string_view line, int n) {
    std::string_view f = fieldAt(line, n);
    if (f.empty()) return {};
    return trimCtl(line.substr(static_cast<size_t>(f.data() - line.data())));
}

// Everything one run works on.
struct Run {
    Workspace& ws;
    MapProcess progress;
    TldIndex tlds;

    std::vector<std::string> reversehost;      // reverse zone names, discovery order
    std::vector<std::string> ipforcomparebox;  // their network prefixes
    StringSet networkSeen;
    std::vector<std::string> reversename;      // name-server names, each ending in "."
    StringSet nameSeen;
    std::vector<Record> records;               // realhostip / realhostaddr

    std::string scratch, scratch2;

    explicit Run(Workspace& w) : ws(w), progress(w.prompter), tlds(w.tldform.toplist) {}

    // --- gathering -----------------------------------------------------

    void gatherZone(size_t i) {
        auto& md = ws.maindata;
        auto& cp = ws.createprimary;
        progress.processing(md.primdns[i]);
        SelectPrimaryZone(ws, static_cast<int>(i));
        // A load that stops before reading anything must not leave the
        // previous zone's records behind to be gathered twice.
        cp.sourceofauth.clear();
        cp.nameservers.clear();
        cp.hostaddrs.clear();
        LoadZone(ws, md.primfiles[i], md.primdns[i]);

        for (const std::string& line : cp.nameservers) {
            std::string_view name = fieldToEnd(line, 4);
            if (name.empty()) continue;  // no target to name
            scratch.assign(name);
            if (scratch.back() != '.') scratch.push_back('.');
            if (nameSeen.insert(scratch).second) reversename.push_back(scratch);
        }

        const bool soaAt = !cp.sourceofauth.empty() && trimCtl(cp.sourceofauth[0]) == "@";
        // The zone being gathered; the zone reader sets dnsname to it whenever
        // the file has an SOA, and it stays right for a file without one.
        const std::string_view zone = trimCtl(md.primdns[i]);
        for (const std::string& line : cp.hostaddrs) gatherHost(line, zone, soaAt);
    }

    void gatherHost(std::string_view line, std::string_view zone, bool soaAt) {
        const size_t blank = line.find(' ');
        std::string owner = StripToNameChars(line.substr(0, blank));
        if (owner.empty()) return;  // no owner to qualify

        const std::string_view ipText = fieldToEnd(line, 4);
        const auto net = splitAddress(ipText);
        if (!net) return;  // no network of three octets

        if (owner.find('@') != std::string::npos) owner.assign(zone);
        if (soaAt && !tlds.endsWithTld(owner)) {
            if (!owner.empty() && owner.back() == '.') {
                owner.append(zone);
                owner.push_back('.');
            } else {
                owner.push_back('.');
                owner.append(zone);
                owner.push_back('.');
            }
        }
        owner = StripToNameChars(owner);
        if (owner.empty() || owner.back() != '.') owner.push_back('.');

        // Reverse zone name o3.o2.o1.IN-ADDR.ARPA, prefix o1.o2.o3.
        scratch.clear();
        scratch.append(net->o3).push_back('.');
        scratch.append(net->o2).push_back('.');
        scratch.append(net->o1).append(".IN-ADDR.ARPA");
        if (networkSeen.find(std::string_view(scratch)) == networkSeen.end()) {
            networkSeen.insert(scratch);
            reversehost.push_back(scratch);
            scratch2.clear();
            scratch2.append(net->o1).push_back('.');
            scratch2.append(net->o2).push_back('.');
            scratch2.append(net->o3).push_back('.');
            ipforcomparebox.push_back(scratch2);
        }
        records.push_back(Record{std::string(ipText), std::move(owner)});
    }

    // --- exclusions and shared addresses -----------------------------------

    std::vector<int> hostId;      // per record: id of its host name
    std::vector<char> excluded;   // per host id
    std::vector<std::string_view> hostName;  // per host id

    // Phase 3: drops the records of excluded names; every later step works on
    // the filtered records only, with `excluded` standing for the removals
    // that Treversequest makes from the working copies.
    void applyExclusions() {
        const auto& ignore = ws.maindata.reverseignore;
        if (!ignore.empty()) {
            StringSet ig(ignore.begin(), ignore.end());
            std::erase_if(records, [&](const Record& r) { return ig.count(r.host) != 0; });
        }
        StringMap<int> ids;
        ids.reserve(records.size());
        hostId.resize(records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            auto [it, fresh] = ids.try_emplace(records[i].host, static_cast<int>(hostName.size()));
            if (fresh) hostName.push_back(records[i].host);
            hostId[i] = it->second;
        }
        excluded.assign(hostName.size(), 0);
    }

    void exclude(int h, std::vector<int>& live, const std::vector<int>& groupsOfHostStart,
                 const std::vector<int>& groupsOfHost) {
        if (excluded[h]) return;
        excluded[h] = 1;
        for (int k = groupsOfHostStart[h]; k < groupsOfHostStart[h + 1]; ++k) --live[groupsOfHost[k]];
    }

    // Phase 4. A record can bring up Treversequest only when its address is
    // shared by records of more than one host name that are still kept; each
    // address group keeps a count of such names.
    void resolveShared() {
        const size_t n = records.size();
        if (n == 0) return;

        // Address groups: distinct host names per address, in first-occurrence order.
        std::unordered_map<std::string_view, int> groupOf;
        groupOf.reserve(n);
        std::vector<int> recGroup(n);
        std::vector<int> firstHost;        // per group: first host id (fast path)
        std::vector<char> multi;           // per group: more than one host name
        for (size_t i = 0; i < n; ++i) {
            auto [it, fresh] = groupOf.try_emplace(records[i].ip, static_cast<int>(firstHost.size()));
            if (fresh) {
                firstHost.push_back(hostId[i]);
                multi.push_back(0);
            } else if (firstHost[it->second] != hostId[i]) {
                multi[it->second] = 1;
            }
            recGroup[i] = it->second;
        }
        if (std::find(multi.begin(), multi.end(), 1) == multi.end()) {
            progress.noteProcessing(records.back().ip);
            return;  // no address carries two names
        }

        // Distinct (group, host) pairs of the shared groups, in record order.
        const size_t groups = firstHost.size();
        std::vector<std::vector<int>> members(groups);
        std::unordered_set<uint64_t> pairSeen;
        for (size_t i = 0; i < n; ++i) {
            const int g = recGroup[i];
            if (!multi[g]) continue;
            const uint64_t key = (uint64_t(uint32_t(g)) << 32) | uint32_t(hostId[i]);
            if (pairSeen.insert(key).second) members[g].push_back(hostId[i]);
        }
        std::vector<int> live(groups, 1);
        std::vector<int> groupsOfHostStart(hostName.size() + 1, 0);
        for (size_t g = 0; g < groups; ++g) {
            if (!multi[g]) continue;
            live[g] = static_cast<int>(members[g].size());
            for (int h : members[g]) ++groupsOfHostStart[h + 1];
        }
        for (size_t h = 0; h < hostName.size(); ++h) groupsOfHostStart[h + 1] += groupsOfHostStart[h];
        std::vector<int> groupsOfHost(groupsOfHostStart.back());
        {
            std::vector<int> fill(groupsOfHostStart.begin(), groupsOfHostStart.end() - 1);
            for (size_t g = 0; g < groups; ++g)
                if (multi[g])
                    for (int h : members[g]) groupsOfHost[fill[h]++] = static_cast<int>(g);
        }

        auto& ignore = ws.maindata.reverseignore;
        std::vector<std::string> revcheck;
        std::vector<int> revcheckIds;
        for (size_t i = 0; i < n; ++i) {
            const int h = hostId[i];
            const int g = recGroup[i];
            if (excluded[h] || live[g] <= 1) continue;

            revcheck.clear();
            revcheckIds.clear();
            for (int other : members[g]) {
                if (other == h || excluded[other]) continue;
                revcheck.emplace_back(hostName[other]);
                revcheckIds.push_back(other);
            }
            revcheck.emplace_back(hostName[h]);
            revcheckIds.push_back(h);

            progress.processing(records[i].ip);
            ws.prompter.setBusy(false);
            const std::optional<int> chosen = ws.prompter.askReverseHostname(records[i].ip, revcheck);
            ws.prompter.setBusy(true);
            if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(revcheck.size())) {
                ws.prompter.message(kSelectOneText, kSelectOneTitle);
                continue;
            }
            for (size_t k = 0; k < revcheck.size(); ++k) {
                if (static_cast<int>(k) == *chosen) continue;
                ignore.push_back(revcheck[k]);
                exclude(revcheckIds[k], live, groupsOfHostStart, groupsOfHost);
            }
        }
        progress.noteProcessing(records.back().ip);
    }

    // --- writing --------------------------------------------------------

    std::string header;     // lines 1-3 and the SOA block are the same in every file

    void appendLine(std::string& out, std::string_view line) {
        out.append(line);
        out.append(kCrLf);
    }

    std::string compose(std::string_view handled, const std::vector<std::string>& soa,
                        std::string_view nsBlock, const std::vector<std::string>& nsExtra,
                        const std::vector<std::string>& ptr) {
        size_t size = 256 + nsBlock.size();
        for (const auto& l : soa) size += l.size() + 2;
        for (const auto& l : nsExtra) size += l.size() + 2;
        for (const auto& l : ptr) size += l.size() + 2;
        std::string out;
        out.reserve(size);
        appendLine(out, ";[*-Vardolin-*]");
        appendLine(out, ";VARDOLIN REVERSE MAPPING FILE");
        out.append(";Reverse Mapping for :").append(ws.main.servername).append(kCrLf);
        out.append(";Handles: ").append(handled).append(kCrLf);
        appendLine(out, kReverseFileComment);
        appendLine(out, ";");
        appendLine(out, ";[SOA]");
        for (const auto& l : soa) appendLine(out, l);
        appendLine(out, ";");
        appendLine(out, ";[Name Servers]");
        out.append(nsBlock);
        for (const auto& l : nsExtra) appendLine(out, l);
        appendLine(out, ";");
        appendLine(out, ";[Addresses to Names]");
        for (const auto& l : ptr) appendLine(out, l);
        appendLine(out, ";");
        return out;
    }

    bool writeFile(const std::string& fileName, std::string_view bytes) {
        ws.cwd = ws.maindata.datapath;
        platform::WriteResult r;
        auto target = ws.locateForWrite(fileName);
        if (!target) r.error = "the data directory cannot be reached";
        else r = platform::writeFileAtomic(*target, bytes);
        if (r) return true;
        progress.flush();
        ws.prompter.message("The reverse mapping file " + platform::joinPath(ws.maindata.datapath, fileName) +
                                " could not be written: " + r.error +
                                ". Reverse mapping has stopped; the files written before it are complete and "
                                "named.boot was not changed.",
                            kWriteErrorTitle);
        return false;
    }

    // Phase 5.
    bool writeFiles() {
        auto& cp = ws.createprimary;
        auto& revprim = ws.main.revprimlines;
        const std::string& server = ws.main.servername;
        StringSet bootSeen(revprim.begin(), revprim.end());
        auto addBoot = [&](std::string line) {
            if (bootSeen.insert(line).second) revprim.push_back(std::move(line));
        };

        // Name-server lines: every kept record whose host name holds a
        // name-server name, once per such name; the same for every file.
        std::vector<std::string> nsLower;
        nsLower.reserve(reversename.size());
        for (const auto& nm : reversename) {
            lowerInto(trimCtl(nm), scratch);
            nsLower.push_back(scratch);
        }
        std::vector<std::string> nsLines;
        std::string nsBlock;
        std::string hl;
        for (size_t i = 0; i < records.size(); ++i) {
            if (excluded[hostId[i]]) continue;
            lowerInto(trimCtl(records[i].host), hl);
            for (const auto& nm : nsLower) {
                if (hl.find(nm) == std::string::npos) continue;
                std::string line(kNsPrefix);
                line.append(hl);
                nsBlock.append(line).append(kCrLf);
                nsLines.push_back(std::move(line));
            }
        }
        // Lines the local zone file adds: every name-server name, case kept.
        std::vector<std::string> localNs;
        localNs.reserve(reversename.size());
        for (const auto& nm : reversename) localNs.push_back(std::string(kNsPrefix) + std::string(trimCtl(nm)));

        // Each network's records: those whose address, lower-cased, begins
        // with the network prefix, lower-cased (case variants of a prefix
        // share their records).
        StringMap<std::vector<int>> netsOfPrefix;
        for (size_t k = 0; k < ipforcomparebox.size(); ++k) {
            lowerInto(ipforcomparebox[k], scratch);
            netsOfPrefix[scratch].push_back(static_cast<int>(k));
        }
        std::vector<std::vector<int>> bucket(reversehost.size());
        for (size_t i = 0; i < records.size(); ++i) {
            if (excluded[hostId[i]]) continue;
            const std::string& ip = records[i].ip;
            const size_t d1 = ip.find('.'), d2 = ip.find('.', d1 + 1), d3 = ip.find('.', d2 + 1);
            lowerInto(std::string_view(ip).substr(0, d3 + 1), scratch);
            auto it = netsOfPrefix.find(std::string_view(scratch));
            if (it == netsOfPrefix.end()) continue;
            for (int k : it->second) bucket[k].push_back(static_cast<int>(i));
        }

        const std::vector<std::string> none;
        std::vector<std::string> ptr;
        std::unordered_set<std::string_view> ptrSeen;
        bool localWritten = false;
        for (size_t k = 0; k < reversehost.size(); ++k) {
            const std::string& z = reversehost[k];
            ptr.clear();
            ptr.reserve(bucket[k].size());  // no reallocation: ptrSeen views into it
            ptrSeen.clear();
            for (int i : bucket[k]) {
                const std::string& ip = records[i].ip;
                std::string line(trimCtl(std::string_view(ip).substr(ip.rfind('.') + 1)));
                line.append(kPtrInfix).append(records[i].host);
                std::string_view t = trimCtl(line);
                if (t.size() != line.size()) line = std::string(t);
                if (ptrSeen.find(std::string_view(line)) != ptrSeen.end()) continue;
                ptr.push_back(std::move(line));
                ptrSeen.insert(ptr.back());
            }

            const bool local = (z == kLocalReverseZone);
            const std::string fileName = local ? server + ".local.DNS" : z + ".reverse.DNS";
            const std::string bytes =
                compose(local ? std::string_view("Local") : std::string_view(z), cp.reversesoa, nsBlock,
                        local ? localNs : none, ptr);
            const bool ok = writeFile(fileName, bytes);
            cp.reverseaddr = ptr;
            cp.reversens = nsLines;
            if (local) cp.reversens.insert(cp.reversens.end(), localNs.begin(), localNs.end());
            if (!ok) return false;
            if (local) localWritten = true;
            progress.noteProcessing(z);
            addBoot("primary     " + z + "     " + fileName);
        }

        if (!localWritten) {
            const std::string fileName = server + ".local.DNS";
            cp.reverseaddr.clear();
            cp.reversens = localNs;
            if (!writeFile(fileName, compose("Local", cp.reversesoa, {}, localNs, none))) return false;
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
    for (size_t i = 0; i < zones; ++i) run.gatherZone(i);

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
    LoadBootFile(ws, false);
    p.set(100, kStageBoot);
    p.hide();
    ws.prompter.setBusy(false);
    return true;
}

}  // namespace vardolin
