/*
 * Builds a server's reverse lookup files and boot lines from its zones in successive passes over
 * plain lists. The first pass notes networks, hosts and name servers; the next drops excluded
 * hosts; the third asks which name keeps a shared address; the last writes one file per network
 * plus the local one. The passes share State, while the lines of the file being written sit in the
 * workspace's createprimary lists, which are cleared before each file. A failed write or save puts
 * the earlier boot lines back.
 */
#include "tests/reverse/revmap_reference.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/files.h"
#include "reverse/revmap.h"
#include "server/bootfile.h"
#include "zones/zonefile.h"

namespace vardolin::testing {

namespace {

using List = std::vector<std::string>;

bool has(const List& l, const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); }

// Cuts bytes up to 32, so tabs and control characters go as well as blanks. The unsigned cast
// keeps bytes above 127 from turning negative and being cut too.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The fourth blank-separated field, from its first character to the end of
// the line, trimmed.
std::string fourthToEnd(const std::string& line) {
    size_t i = 0;
    for (int field = 1;; ++field) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) return "";
        if (field == 4) return trim(line.substr(i));
        while (i < line.size() && line[i] != ' ') ++i;
    }
}

// Parallel lists: reversehost[i] "1.168.192.IN-ADDR.ARPA" belongs to ipforcomparebox[i]
// "192.168.1.", and realhostip[i] to realhostaddr[i]. Entries of a pair must be added and erased
// together.
struct State {
    List reversehost, ipforcomparebox, reversename, realhostip, realhostaddr, realhostiptemp, realhostaddrtemp,
        revcheck;
};

// With local set, fileName and handled are ignored and the collected name servers are appended to
// reversens. The caller must therefore clear reversens between files, or names pile up from one
// file to the next.
bool writeReverseFile(Workspace& ws, State& st, const std::string& fileName, const std::string& handled, bool local) {
    auto& cp = ws.createprimary;
    ws.cwd = ws.maindata.datapath;
    std::string name = fileName, zone = handled;
    if (local) {
        name = ws.main.servername + ".local.DNS";
        zone = "Local";
        for (const auto& n : st.reversename) cp.reversens.push_back(trim("@     IN     NS     " + trim(n)));
    }
    List lines{";[*-Vardolin-*]",
               ";VARDOLIN REVERSE MAPPING FILE",
               ";Reverse Mapping for :" + ws.main.servername,
               ";Handles: " + zone,
               std::string(kReverseFileComment),
               ";",
               ";[SOA]"};
    for (const auto& l : cp.reversesoa) lines.push_back(l);
    lines.push_back(";");
    lines.push_back(";[Name Servers]");
    for (const auto& l : cp.reversens) lines.push_back(l);
    lines.push_back(";");
    lines.push_back(";[Addresses to Names]");
    for (const auto& l : cp.reverseaddr) lines.push_back(l);
    lines.push_back(";");
    auto target = ws.locateForWrite(name);
    if (!target || !platform::writeFileAtomic(*target, platform::joinLinesCrLf(lines))) {
        ws.prompter.message("reference: " + name + " not written", kWriteErrorTitle);
        return false;
    }
    return true;
}

}  // namespace

bool ReferenceReverseMapping(Workspace& ws) {
    auto& main = ws.main;
    auto& md = ws.maindata;
    auto& cp = ws.createprimary;
    State st;
    const List before = main.revprimlines;

    main.revprimlines.clear();
    // Has to run before the writing pass, because each file copies its SOA lines from reversesoa.
    BuildReverseSoa(ws);

    // Gathering.
    for (size_t i = 0; i < md.primdns.size(); ++i) {
        SelectPrimaryZone(ws, int(i));
        cp.sourceofauth.clear();
        cp.nameservers.clear();
        cp.hostaddrs.clear();
        LoadZone(ws, md.primfilename, md.primdnsname);

        for (const std::string& line : cp.nameservers.strings()) {
            std::string name = fourthToEnd(line);
            if (name.empty()) continue;
            // With the final dot added, "ns1.zone.com" and "ns1.zone.com." count as one name
            // server.
            if (name.back() != '.') name += ".";
            if (!has(st.reversename, name)) st.reversename.push_back(name);
        }
        for (const std::string& line : cp.hostaddrs.strings()) {
            std::string owner = StripToNameChars(line.substr(0, line.find(' ')));
            if (owner.empty()) continue;
            if (owner.find('@') != std::string::npos) owner = trim(md.primdns[i]);
            // In zone.com, "alpha" and "alpha." both become "alpha.zone.com.". If the SOA owner is
            // not "@", or the name ends in a listed TLD, only the final dot is added.
            if (!cp.sourceofauth.empty() && trim(cp.sourceofauth[0]) == "@" &&
                !EndsWithTld(owner, ws.tldform.toplist)) {
                if (!owner.empty() && owner.back() == '.') owner += trim(md.primdns[i]) + ".";
                else owner += "." + trim(md.primdns[i]) + ".";
            }
            owner = StripToNameChars(owner);
            if (owner.empty() || owner.back() != '.') owner += ".";

            const std::string addr = fourthToEnd(line);
            std::vector<std::string> parts;
            std::string cur;
            for (char c : addr) {
                if (c == '.') {
                    parts.push_back(cur);
                    cur.clear();
                } else {
                    cur += c;
                }
            }
            parts.push_back(cur);
            if (parts.size() < 4) continue;
            const std::string o1 = trim(parts[0]), o2 = trim(parts[1]), o3 = trim(parts[2]);
            if (o1.empty() || o2.empty() || o3.empty() || trim(parts.back()).empty()) continue;
            // The network becomes part of a file name, so a path character here would point
            // outside the data directory.
            if ((parts[0] + parts[1] + parts[2]).find_first_of("/\\:") != std::string::npos) continue;

            st.realhostip.push_back(addr);
            st.realhostaddr.push_back(owner);
            const std::string z = o3 + "." + o2 + "." + o1 + "." + "IN-ADDR.ARPA";
            // Networks are noted before exclusions are applied, so one whose hosts are all dropped
            // still gets a file and a boot line.
            if (!has(st.reversehost, z)) {
                st.ipforcomparebox.push_back(o1 + "." + o2 + "." + o3 + ".");
                st.reversehost.push_back(z);
            }
        }
    }

    // Exclusions.
    for (size_t i = st.realhostaddr.size(); i-- > 0;) {
        if (IsExcluded(ws, st.realhostaddr[i])) {
            st.realhostip.erase(st.realhostip.begin() + long(i));
            st.realhostaddr.erase(st.realhostaddr.begin() + long(i));
        }
    }
    // The loop below walks the original pair while answers erase rows from the copies; erasing
    // from the walked lists would skip records.
    st.realhostiptemp = st.realhostip;
    st.realhostaddrtemp = st.realhostaddr;

    // Shared addresses.
    for (size_t i = 0; i < st.realhostip.size(); ++i) {
        const std::string a = trim(st.realhostip[i]);
        const std::string h = trim(st.realhostaddr[i]);
        st.revcheck.clear();
        bool conflict = false;
        for (size_t j = 0; j < st.realhostiptemp.size(); ++j) {
            if (st.realhostiptemp[j] == a && st.realhostaddrtemp[j] != h && !IsExcluded(ws, h)) {
                if (!has(st.revcheck, st.realhostaddrtemp[j])) st.revcheck.push_back(st.realhostaddrtemp[j]);
                conflict = true;
            }
        }
        if (!conflict) continue;
        // The record being examined goes last: for alpha sharing an address with beta, the list is
        // beta, alpha.
        st.revcheck.push_back(h);
        ws.prompter.setBusy(false);
        auto chosen = ws.prompter.askReverseHostname(a, st.revcheck);
        ws.prompter.setBusy(true);
        // Without a valid choice nothing is erased, so the next record with this address raises
        // the question again.
        if (!chosen || *chosen < 0 || *chosen >= int(st.revcheck.size())) {
            ws.prompter.message(kSelectOneText, kSelectOneTitle);
            continue;
        }
        for (size_t k = 0; k < st.revcheck.size(); ++k)
            if (int(k) != *chosen) md.reverseignore.push_back(st.revcheck[k]);
        // A name that was not chosen loses its rows at every address, not only at the shared one.
        for (size_t j = st.realhostaddrtemp.size(); j-- > 0;) {
            if (has(md.reverseignore, st.realhostaddrtemp[j])) {
                st.realhostiptemp.erase(st.realhostiptemp.begin() + long(j));
                st.realhostaddrtemp.erase(st.realhostaddrtemp.begin() + long(j));
            }
        }
    }

    // Writing.
    bool localWritten = false;
    for (size_t k = 0; k < st.reversehost.size(); ++k) {
        const std::string& z = st.reversehost[k];
        const std::string p = lower(st.ipforcomparebox[k]);
        cp.reverseaddr.clear();
        cp.reversens.clear();
        for (size_t j = 0; j < st.realhostiptemp.size(); ++j) {
            const std::string ip = lower(trim(st.realhostiptemp[j]));
            if (ip.compare(0, p.size(), p) != 0) continue;
            const std::string& raw = st.realhostiptemp[j];
            const std::string line =
                trim(trim(raw.substr(raw.rfind('.') + 1)) + "     IN     PTR     " + st.realhostaddrtemp[j]);
            if (!has(cp.reverseaddr, line)) cp.reverseaddr.push_back(line);
        }
        // Independent of the network, so every network file gets the same lines. A host with two
        // addresses gives two, and a substring match is enough: "xns1.zone.com." contains
        // "ns1.zone.com.".
        for (size_t j = 0; j < st.realhostaddrtemp.size(); ++j)
            for (const auto& n : st.reversename)
                if (lower(trim(st.realhostaddrtemp[j])).find(lower(trim(n))) != std::string::npos)
                    cp.reversens.push_back(trim("@     IN     NS     " + lower(st.realhostaddrtemp[j])));
        std::string boot;
        if (z == kLocalReverseZone) {
            if (!writeReverseFile(ws, st, "", "", true)) {
                main.revprimlines = before;
                return false;
            }
            boot = "primary     " + z + "     " + main.servername + ".local.DNS";
            localWritten = true;
        } else {
            if (!writeReverseFile(ws, st, z + ".reverse.DNS", z, false)) {
                main.revprimlines = before;
                return false;
            }
            boot = "primary     " + z + "     " + z + ".reverse.DNS";
        }
        if (!has(main.revprimlines, boot)) main.revprimlines.push_back(boot);
    }
    // No host lies in 127.0.0, so the local file is written here with no address lines.
    if (!localWritten) {
        cp.reverseaddr.clear();
        cp.reversens.clear();
        if (!writeReverseFile(ws, st, "", "", true)) {
            main.revprimlines = before;
            return false;
        }
        const std::string boot = "primary     0.0.127.IN-ADDR.ARPA     " + main.servername + ".local.DNS";
        if (!has(main.revprimlines, boot)) main.revprimlines.push_back(boot);
    }

    if (!SaveBootFile(ws)) {
        main.revprimlines = before;
        return false;
    }
    LoadBootFile(ws, false);
    return true;
}

}  // namespace vardolin::testing
