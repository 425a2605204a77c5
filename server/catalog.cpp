#include "server/catalog.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>

#include "core/settings.h"
#include "core/text.h"
#include "core/workspace.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "server/bootfile.h"
#include "server/namedconf.h"
#include "server/paths.h"

namespace vardolin {

namespace fs = std::filesystem;

namespace {

std::string absoluteLower(std::string_view name) {
    std::string n = toLowerAscii(trimBlanksView(name));
    if (n.empty() || n.back() != '.') n += '.';
    return n;
}

bool isAddress(const std::string& text) {
    unsigned char buf[16];
    return inet_pton(AF_INET, text.c_str(), buf) == 1 || inet_pton(AF_INET6, text.c_str(), buf) == 1;
}

std::optional<int> parsePort(std::string_view text) {
    int port = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) return std::nullopt;
    return port;
}

// "addr port N;" as also-notify and primaries lists take it.
std::string withPort(const CatalogPeer& p) {
    return p.port ? p.address + " port " + std::to_string(p.port) : p.address;
}

std::vector<CatalogPeer> peersOf(const std::vector<std::string>& texts) {
    std::vector<CatalogPeer> out;
    for (const auto& t : texts)
        if (auto p = ParseCatalogPeer(t)) out.push_back(*p);
    return out;
}

}  // namespace

std::optional<CatalogPeer> ParseCatalogPeer(std::string_view text) {
    std::vector<std::string> f = splitFields(trimBlanksView(text));
    CatalogPeer p;
    if (f.size() == 1) {
        std::string a = f[0];
        size_t hash = a.find('#');
        if (hash != std::string::npos) {
            auto port = parsePort(std::string_view(a).substr(hash + 1));
            if (!port) return std::nullopt;
            p.port = *port;
            a.resize(hash);
        }
        p.address = a;
    } else if (f.size() == 3 && equalsIgnoreCase(f[1], "port")) {
        auto port = parsePort(f[2]);
        if (!port) return std::nullopt;
        p.address = f[0];
        p.port = *port;
    } else {
        return std::nullopt;
    }
    if (!isAddress(p.address)) return std::nullopt;
    return p;
}

std::string CatalogPeerText(const CatalogPeer& peer) { return withPort(peer); }

std::string ServerDomain(std::string_view serverKey) {
    std::string_view key = trimBlanksView(serverKey);
    size_t at = key.find('@');
    std::string_view computer = at == std::string_view::npos ? std::string_view() : key.substr(0, at);
    std::string_view q = at == std::string_view::npos ? key : key.substr(at + 1);
    if (!computer.empty() && q.size() > computer.size() + 1 &&
        equalsIgnoreCase(q.substr(0, computer.size()), computer) && q[computer.size()] == '.')
        q.remove_prefix(computer.size() + 1);
    return absoluteLower(q);
}

std::string PublishedCatalogName(const CatalogSettings& settings, std::string_view serverKey) {
    if (!trimBlanksView(settings.zoneName).empty()) return absoluteLower(settings.zoneName);
    return "catalog." + ServerDomain(serverKey);
}

std::string FollowedCatalogName(const CatalogSettings& settings, std::string_view serverKey) {
    if (!trimBlanksView(settings.followZoneName).empty()) return absoluteLower(settings.followZoneName);
    return "catalog." + ServerDomain(serverKey);
}

namespace {

bool isZoneName(std::string_view name) {
    name = trimBlanksView(name);
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    if (name.empty() || name.size() > 253) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t dot = name.find('.', start);
        if (dot == std::string_view::npos) dot = name.size();
        const size_t len = dot - start;
        if (len == 0 || len > 63) return false;
        for (char c : name.substr(start, len))
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
        start = dot + 1;
    }
    return true;
}

constexpr std::string_view kAddressForms = " (write it as 192.0.2.7, or 192.0.2.7 port 5301 for another port).";

}  // namespace

std::string CheckCatalogSettings(const CatalogSettings& settings) {
    if (settings.publish) {
        if (!trimBlanksView(settings.zoneName).empty() && !isZoneName(settings.zoneName))
            return "\"" + settings.zoneName + "\" is not a valid name for the catalog zone.";
        for (const auto& a : settings.secondaries)
            if (!ParseCatalogPeer(a))
                return "The secondary \"" + a + "\" is not an address" + std::string(kAddressForms);
    }
    if (settings.follow) {
        if (trimBlanksView(settings.primaryAddress).empty())
            return "Enter the address of the primary whose catalog zone this server follows.";
        if (!ParseCatalogPeer(settings.primaryAddress))
            return "The primary \"" + settings.primaryAddress + "\" is not an address" + std::string(kAddressForms);
        if (!trimBlanksView(settings.followZoneName).empty() && !isZoneName(settings.followZoneName))
            return "\"" + settings.followZoneName + "\" is not a valid name for the catalog zone.";
    }
    return {};
}

std::string CatalogFileName(std::string_view catalogName) {
    std::string n = absoluteLower(catalogName);
    n.pop_back();
    return n + ".cat";
}

std::string CatalogMemberId(std::string_view zone) {
    // FNV-1a over the name in wire form: each label's length, then its bytes,
    // then the root's zero length.
    std::string name = absoluteLower(zone);
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](unsigned char c) {
        h ^= c;
        h *= 1099511628211ull;
    };
    size_t start = 0;
    while (start < name.size()) {
        size_t dot = name.find('.', start);
        if (dot == std::string::npos) dot = name.size();
        if (dot > start) {
            mix(static_cast<unsigned char>(dot - start));
            for (size_t i = start; i < dot; ++i) mix(static_cast<unsigned char>(name[i]));
        }
        start = dot + 1;
    }
    mix(0);
    static const char* hex = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) out[size_t(i)] = hex[h & 15];
    return out;
}

std::string CatalogZoneText(std::string_view catalogName, const std::vector<std::string>& zones, std::uint32_t serial) {
    std::vector<std::string> members;
    members.reserve(zones.size());
    for (const auto& z : zones)
        if (!trimBlanksView(z).empty()) members.push_back(absoluteLower(z));
    std::sort(members.begin(), members.end());
    members.erase(std::unique(members.begin(), members.end()), members.end());

    std::string t;
    t += "; Catalog zone: the primary zones of this server, for its secondaries.\n";
    t += "$ORIGIN " + absoluteLower(catalogName) + "\n";
    t += "$TTL 0\n";
    t += "@\tIN\tSOA\tinvalid. invalid. " + std::to_string(serial) + " 3600 600 2419200 0\n";
    t += "@\tIN\tNS\tinvalid.\n";
    t += "version\tIN\tTXT\t\"2\"\n";
    std::vector<std::string> used;
    for (const auto& m : members) {
        std::string id = CatalogMemberId(m);
        // Two names with one hash (never seen, but possible) still get labels
        // of their own.
        for (int n = 2; std::find(used.begin(), used.end(), id) != used.end(); ++n)
            id = CatalogMemberId(m + std::to_string(n) + ".");
        used.push_back(id);
        t += id + ".zones\tIN\tPTR\t" + m + "\n";
    }
    return t;
}

std::optional<std::uint32_t> CatalogSerialOf(std::string_view text) {
    for (std::string line : platform::splitLines(text)) {
        std::replace(line.begin(), line.end(), '\t', ' ');
        std::vector<std::string> f = splitFields(line);
        for (size_t i = 0; i + 3 < f.size(); ++i) {
            if (!equalsIgnoreCase(f[i], "SOA")) continue;
            const std::string& s = f[i + 3];
            std::uint32_t v = 0;
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
            if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
            return v;
        }
    }
    return std::nullopt;
}

std::uint32_t NextCatalogSerial(std::optional<std::uint32_t> last, std::time_t now) {
    const auto clock = static_cast<std::uint32_t>(now);
    if (!last) return clock;
    const std::uint32_t ahead = clock - *last;  // modulo 2^32
    if (ahead != 0 && ahead < 0x80000000u) return clock;
    return *last + 1;
}

CatalogConf CatalogConfText(const CatalogSettings& settings, std::string_view serverKey, std::string_view indent) {
    CatalogConf c;
    const std::string in(indent);
    if (settings.publish) {
        std::vector<CatalogPeer> peers = peersOf(settings.secondaries);
        std::string transfer = "allow-transfer {";
        std::string notifyTo = "also-notify {";
        std::vector<std::string> addrs;
        for (const auto& p : peers) {
            if (std::find(addrs.begin(), addrs.end(), p.address) == addrs.end()) addrs.push_back(p.address);
            notifyTo += " " + withPort(p) + ";";
        }
        for (const auto& a : addrs) transfer += " " + a + ";";
        if (addrs.empty()) transfer += " none;";
        transfer += " };";
        notifyTo += " };";
        // NOTIFY goes to the listed secondaries and to no one else (not to the
        // zones' own NS hosts).
        const std::string clauses = peers.empty() ? transfer + "\n" + in + "notify no;\n"
                                                  : transfer + "\n" + in + notifyTo + "\n" + in + "notify explicit;\n";
        c.memberZone = in + clauses;
        const std::string name = PublishedCatalogName(settings, serverKey);
        c.zones = "zone \"" + name + "\" {\n" + in + "type primary;\n" + in + "file \"" + CatalogFileName(name) +
                  "\";\n" + c.memberZone + "};\n";
    }
    auto primary = ParseCatalogPeer(settings.primaryAddress);
    const std::string followed = FollowedCatalogName(settings, serverKey);
    if (settings.follow && primary) {
        const std::string from = withPort(*primary);
        c.options = in + "catalog-zones {\n" + in + in + "zone \"" + followed + "\" default-primaries { " + from +
                    "; } zone-directory \"" + std::string(kCatalogZoneDirectory) + "\" in-memory no;\n" + in + "};\n";
        c.zones += "zone \"" + followed + "\" {\n" + in + "type secondary;\n" + in + "primaries { " + from + "; };\n" +
                   in + "file \"" + CatalogFileName(followed) + "\";\n};\n";
    }
    return c;
}

bool WriteCatalogZoneFile(const fs::path& dataFolder, std::string_view catalogName,
                          const std::vector<std::string>& zones, std::time_t now, std::string* error) {
    const fs::path file = dataFolder / CatalogFileName(catalogName);
    std::optional<std::uint32_t> last;
    if (auto old = platform::readFile(file)) {
        last = CatalogSerialOf(*old);
        // Unchanged members keep the file, and its serial, as they are.
        if (last && *old == CatalogZoneText(catalogName, zones, *last)) return true;
    }
    auto r = platform::writeFileAtomic(file, CatalogZoneText(catalogName, zones, NextCatalogSerial(last, now)));
    if (!r && error) *error = file.string() + ": " + r.error;
    return bool(r);
}

BootPrimaries ReadBootPrimaries(const Workspace& ws, std::string_view serverKey, const fs::path& bootPath) {
    BootPrimaries out;
    auto bytes = platform::readFile(bootPath);
    if (!bytes) return out;
    const std::vector<std::string> lines = platform::splitLines(*bytes);
    const std::string bootDir = bootPath.parent_path().string();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string code = BootDirective(lines[i]);
        const std::string word = toLowerAscii(fieldAt(code, 1));
        if (word == "primary" && !fieldAt(code, 2).empty()) {
            out.zones.emplace_back(fieldAt(code, 2));
        } else if (word == "directory" && !out.dataFolder) {
            std::string p = trimBlanks(undoubleBackslashes(afterBlankRun(code, 1)));
            std::string letter;
            if (i + 1 < lines.size() && contains(lines[i + 1], "MAPPING:")) letter = after(lines[i + 1], " ");
            else letter = MappingLetterFor(ws, before(serverKey, "@"));
            letter = trimBlanks(letter);
            if (!letter.empty() && platform::isDrivePath(p)) p[0] = letter[0];
            out.dataFolder = platform::locate(ws.drives, bootDir, p);
            if (!out.dataFolder) out.dataFolder = platform::resolve(ws.drives, bootDir, p);
        }
    }
    if (!out.dataFolder) out.dataFolder = bootPath.parent_path();
    return out;
}

bool WriteCatalogFiles(const Workspace& ws, std::string_view serverKey, const fs::path& bootPath,
                       const CatalogSettings& settings, std::string* error) {
    if (!settings.publish && !settings.follow) return true;
    const BootPrimaries boot = ReadBootPrimaries(ws, serverKey, bootPath);
    const fs::path dir = *boot.dataFolder;
    if (settings.follow) {
        std::error_code ec;
        fs::create_directories(dir / kCatalogZoneDirectory, ec);
        if (ec) {
            if (error) *error = (dir / kCatalogZoneDirectory).string() + ": " + ec.message();
            return false;
        }
    }
    if (!settings.publish) return true;
    return WriteCatalogZoneFile(dir, PublishedCatalogName(settings, serverKey), boot.zones, std::time(nullptr), error);
}

bool StoreCatalogSettings(Workspace& ws, std::string_view serverKey, const CatalogSettings& settings) {
    const std::string problem = CheckCatalogSettings(settings);
    if (!problem.empty()) {
        ws.prompter.message(problem, "Attention!");
        return false;
    }
    CatalogSettings clean = settings;
    clean.zoneName = trimBlanks(clean.zoneName);
    clean.followZoneName = trimBlanks(clean.followZoneName);
    if (auto p = ParseCatalogPeer(clean.primaryAddress)) clean.primaryAddress = CatalogPeerText(*p);
    else clean.primaryAddress = trimBlanks(clean.primaryAddress);
    clean.secondaries.clear();
    for (const auto& a : settings.secondaries) {
        auto p = ParseCatalogPeer(a);
        const std::string t = p ? CatalogPeerText(*p) : trimBlanks(a);
        if (!t.empty() && std::find(clean.secondaries.begin(), clean.secondaries.end(), t) == clean.secondaries.end())
            clean.secondaries.push_back(t);
    }
    Bind9Settings all = LoadBind9Settings(ws, serverKey);
    all.catalog = clean;
    if (!SaveBind9Settings(ws, serverKey, all)) return false;
    // named.conf (and the catalog zone file) follow at once.
    const auto sameServer = [&](std::string_view key) {
        return !key.empty() && equalsIgnoreCase(before(key, "@"), before(serverKey, "@"));
    };
    std::string error;
    bool written = true;
    const ServerRow* row = nullptr;
    for (const ServerRow& r : ws.maindata.StringGrid1)
        if (sameServer(r.key)) row = &r;
    if (row) {
        auto boot = platform::locate(ws.drives, {}, row->path);
        error = "its boot file " + row->path + " cannot be found";
        written = boot && WriteNamedConfFor(ws, row->key, *boot, &error);
    } else if (sameServer(ws.maindata.tobelname)) {
        written = WriteNamedConf(ws, &error);
    }
    if (!written)
        ws.prompter.message("The settings were stored, but named.conf could not be written: " + error + ".", "Error!");
    return true;
}

const std::vector<std::string>& CatalogFieldNames() {
    static const std::vector<std::string> k = {"catalog-publish", "catalog-zone", "catalog-secondaries",
                                               "catalog-follow", "catalog-follow-zone"};
    return k;
}

std::string CatalogFieldText(const CatalogSettings& c, std::string_view field) {
    if (field == "catalog-publish") return c.publish ? "yes" : "no";
    if (field == "catalog-zone") return c.zoneName.empty() ? "default" : c.zoneName;
    if (field == "catalog-secondaries") {
        std::string list;
        for (const auto& a : c.secondaries) list += (list.empty() ? "" : ",") + a;
        return list.empty() ? "none" : list;
    }
    if (field == "catalog-follow") return c.follow ? c.primaryAddress : "no";
    if (field == "catalog-follow-zone") return c.followZoneName.empty() ? "default" : c.followZoneName;
    return {};
}

std::string SetCatalogField(CatalogSettings& settings, std::string_view field, std::string_view valueText) {
    CatalogSettings c = settings;
    const std::string value = trimBlanks(valueText);
    const std::string lower = toLowerAscii(value);
    if (field == "catalog-publish") {
        if (lower != "yes" && lower != "no") return "catalog-publish takes yes or no.";
        c.publish = lower == "yes";
    } else if (field == "catalog-zone" || field == "catalog-follow-zone") {
        if (value.empty()) return std::string(field) + " takes a zone name, or default.";
        std::string& name = field == "catalog-zone" ? c.zoneName : c.followZoneName;
        name = lower == "default" ? std::string() : value;
        if (!name.empty() && !isZoneName(name)) return "\"" + value + "\" is not a valid name for the catalog zone.";
    } else if (field == "catalog-secondaries") {
        c.secondaries.clear();
        if (lower != "none") {
            size_t start = 0;
            while (start <= value.size()) {
                size_t comma = value.find(',', start);
                if (comma == std::string::npos) comma = value.size();
                const std::string item = trimBlanks(std::string_view(value).substr(start, comma - start));
                start = comma + 1;
                if (item.empty()) continue;
                auto p = ParseCatalogPeer(item);
                if (!p) return "The secondary \"" + item + "\" is not an address" + std::string(kAddressForms);
                c.secondaries.push_back(CatalogPeerText(*p));
            }
        }
    } else if (field == "catalog-follow") {
        if (lower == "no") {
            c.follow = false;
        } else {
            auto p = ParseCatalogPeer(value);
            if (!p) return "The primary \"" + value + "\" is not an address" + std::string(kAddressForms);
            c.follow = true;
            c.primaryAddress = CatalogPeerText(*p);
        }
    } else {
        return "unknown catalog field '" + std::string(field) + "'";
    }
    settings = c;
    return {};
}

}  // namespace vardolin
