// The BIND 9 configuration of a managed server: its settings in the store, and
// the named.conf composed from its boot file.
#include "server/namedconf.h"

#include <string>

#include "core/settings_store.h"

namespace vardolin {

namespace fs = std::filesystem;

namespace {

fs::path settingsFileOf(const Workspace& ws) {
    return ws.settingsFile.empty() ? DefaultSettingsFile() : ws.settingsFile;
}

// The store section of one server's BIND 9 settings.
std::string sectionOf(std::string_view serverName) { return "BIND 9 " + std::string(serverName); }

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
        ws.prompter.message("Vardolin could not save the BIND 9 settings of " + std::string(serverName) + " (" +
                                error + "). The settings file was left as it was.",
                            "Error!");
        return false;
    }
    return true;
}

fs::path NamedConfPath(const fs::path& bootPath) { return bootPath.parent_path() / "named.conf"; }

fs::path DefaultRndcKeyPath(const fs::path& bootPath) { return bootPath.parent_path() / "rndc.key"; }

}  // namespace vardolin
