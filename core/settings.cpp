// Loading and saving the working state through the per-user settings store.

#include "core/settings.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>

#include "core/dialogs.h"
#include "core/settings_store.h"
#include "core/text.h"
#include "core/tld.h"
#include "platform/files.h"
#include "platform/sysinfo.h"

namespace vardolin {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kInitialization = "Initialization";
constexpr std::string_view kDefaultChoices = "Default Choices";
constexpr std::string_view kServers = "Servers";
constexpr std::string_view kReverseMapping = "Reverse Mapping";
constexpr std::string_view kMapping = "MAPPING";
constexpr std::string_view kDrives = "Drives";

// LoadSettings puts this into the workspace once its upgrade check is done, and SaveSettings
// writes it out. It must differ from "1.0", or each later load that finds servers would empty the
// server table again.
constexpr std::string_view kCurrentVersion = "1.50";
// The FTP server the root cache is fetched from ("Addl Properties"), and the
// one used while none is stored.
constexpr std::string_view kCacheServerName = "Root Cache FTP Server";
constexpr std::string_view kDefaultCacheServer = "ftp.internic.net";

// Settings of ours beside the mail settings, and where the "Utilities" pages
// connect.
constexpr std::string_view kSmtpPort = "SMTP Port";
constexpr std::string_view kSmtpRequireTls = "SMTP Require STARTTLS";
constexpr std::string_view kUtilities = "Utilities";
constexpr std::string_view kWhoisServer = "WHOIS Server";
constexpr std::string_view kWhoisPort = "WHOIS Port";
constexpr std::string_view kFingerPort = "Finger Port";
constexpr std::string_view kNsLookupServer = "NS LookUp Server";
constexpr std::string_view kNsLookupPort = "NS LookUp Port";

// A stored port: a whole number from 1 to 65535, `fallback` otherwise.
int portOr(const SettingsStore& store, std::string_view section, std::string_view name, int fallback) {
    const std::string text = trimBlanks(store.text(section, name));
    // These checks come before the conversion so that std::stoi cannot throw: at most five digits
    // give at most 99999. "+25" and "80a" take the fallback here, while "70000" passes and is
    // turned away by the range check below.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return fallback;
    const int n = std::stoi(text);
    return n >= 1 && n <= 65535 ? n : fallback;
}

// The sender's address and name are kept to this many characters.
constexpr size_t kMailFieldLimit = 255;

// Ties a stored value to a string member through a pointer to member. Loading and saving walk the
// same table, so a new default needs one new row and cannot be read under one name and written
// under another.
struct MainField {
    std::string_view section;
    std::string_view name;
    std::string TdnsmainFields::*field;
};

// The wizard defaults and the SOA defaults, in the order they are read and written.
const MainField kWizardDefaults[] = {
    {"Default Name Servers", "Name Server 1", &TdnsmainFields::defaultns1},
    {"Default Name Servers", "Name Server 2", &TdnsmainFields::defaultns2},
    {"Default Name Servers", "Name Server 3", &TdnsmainFields::defaultns3},
    {"Default Name Servers", "Name Server 4", &TdnsmainFields::defaultns4},
    {"Default Name Servers", "Name Server 5", &TdnsmainFields::defaultns5},
    {"Default Mail Servers", "Mail Server 1", &TdnsmainFields::defaultmail1},
    {"Default Mail Servers", "Mail Server 2", &TdnsmainFields::defaultmail2},
    {"Default Mail Servers", "Mail Server 3", &TdnsmainFields::defaultmail3},
    {"Default Mail Servers", "Mail Server 4", &TdnsmainFields::defaultmail4},
    {"Default Mail Servers", "Mail Server 5", &TdnsmainFields::defaultmail5},
    {"Default Host Addresses", "Host Address 1", &TdnsmainFields::defaulthost1},
    {"Default Host Addresses", "Host Address 2", &TdnsmainFields::defaulthost2},
    {"Default Host Addresses", "Host Address 3", &TdnsmainFields::defaulthost3},
    {"Default Host Addresses", "Host Address 4", &TdnsmainFields::defaulthost4},
    {"Default Host Addresses", "Host Address 5", &TdnsmainFields::defaulthost5},
    {"Default Aliases", "Alias 1", &TdnsmainFields::defaultalias1},
    {"Default Aliases", "Alias 2", &TdnsmainFields::defaultalias2},
    {"Default Aliases", "Alias 3", &TdnsmainFields::defaultalias3},
    {"Default Aliases", "Alias 4", &TdnsmainFields::defaultalias4},
    {"Default Aliases", "Alias 5", &TdnsmainFields::defaultalias5},
    {"Default Start of Authority", "Serial", &TdnsmainFields::defaultserial},
    {"Default Start of Authority", "Refresh", &TdnsmainFields::defaultrefresh},
    {"Default Start of Authority", "Retry", &TdnsmainFields::defaultretry},
    {"Default Start of Authority", "Expire", &TdnsmainFields::defaultexpire},
    {"Default Start of Authority", "Minimum", &TdnsmainFields::defaultminimum},
};

// The same idea as MainField, without a section because these values all live under "Default
// Choices". ResetDomainDefaults walks this table as well, so a row added here is loaded, saved and
// reset.
struct FlagField {
    std::string_view name;
    std::string TcreateprimaryFields::*field;
};

const FlagField kSuppressionFlags[] = {
    {"Host Addresses", &TcreateprimaryFields::hostall}, {"Name Servers", &TcreateprimaryFields::nameall},
    {"Mail Servers", &TcreateprimaryFields::mailall},   {"Alias Names", &TcreateprimaryFields::aliasnamall},
    {"Alias Point", &TcreateprimaryFields::aliasptall},
};

// Each function here that opens the store gets its path from this one, so a path set in the
// workspace moves reading and writing together.
fs::path storeFile(const Workspace& ws) { return ws.settingsFile.empty() ? DefaultSettingsFile() : ws.settingsFile; }

// Used when the store could not be read before a save and when writing it failed. The text
// promises an untouched file, so call it only where nothing has been replaced.
void tellSaveFailed(Workspace& ws, const std::string& reason) {
    ws.prompter.message("Vardolin could not save its settings (" + reason + "). The settings file was left as it was.",
                        "Error!");
}

// How many of the numbered values "<prefix>0" .. "<prefix>(n-1)" can exist:
// `n`, but never past the highest number present in the section, so that a
// damaged count does not run a loop over values that are not there.
int numberedLimit(const SettingsStore& store, std::string_view section, std::string_view prefix, int n) {
    // A zero or negative count reads nothing, even when numbered values are present.
    if (n <= 0) return 0;
    const SettingsStore::Section* s = store.section(section);
    if (!s) return 0;
    long long highest = -1;
    for (const auto& v : s->values) {
        // A name needs at least one character after the prefix, and at most ten. The upper limit
        // keeps `k` far inside the range of long long, so the sum below cannot overflow on a
        // damaged name.
        if (v.name.size() <= prefix.size() || v.name.size() > prefix.size() + 10) continue;
        if (!equalsIgnoreCase(std::string_view(v.name).substr(0, prefix.size()), prefix)) continue;
        long long k = 0;
        bool digits = true;
        for (char c : std::string_view(v.name).substr(prefix.size())) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            k = k * 10 + (c - '0');
        }
        if (digits && k > highest) highest = k;
    }
    // With a count of 1000000 and only "Server 0" and "Server 4" stored, `highest` is 4 and the
    // result is 5. The gaps at 1 to 3 are left to the callers, which skip missing values. With no
    // match `highest` stays -1 and the result is 0.
    return int(std::min<long long>(n, highest + 1));
}

// A whole decimal number with an optional sign that fits a signed 32-bit integer.
bool fitsInt32(std::string_view t) {
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    // Catches the empty text and a lone sign, which would otherwise pass as the number 0.
    if (t.empty()) return false;
    long long n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
        // Stopping at the first value above 2147483648 keeps `n` from overflowing, however many
        // digits follow. That one value is let through because it is valid after a minus sign.
        if (n > (long long)INT_MAX + 1) return false;
    }
    // The negative side reaches one further: "-2147483648" passes and "2147483648" does not.
    // Callers rely on this result before they use std::stoi.
    return negative ? n <= (long long)INT_MAX + 1 : n <= INT_MAX;
}

// The one-time question for a server key without "@": asked until a valid
// domain name is saved.
std::string askServerDomain(Workspace& ws, const std::string& computerName) {
    // The only way out is a valid name. The prompter hands back an empty string when the dialog
    // gave no text, and that counts as invalid, so the question returns after the notice. A
    // scripted prompter has to supply a valid answer in the end.
    for (;;) {
        std::string answer = ws.prompter.askServerDomain(computerName);
        if (answer.empty() || HasIllegalChars(answer)) {
            ws.prompter.message("You have entered an invalid server name.", "Attention!");
            continue;
        }
        return answer;
    }
}

// Each early return leaves `list` as it was, so a missing or unreadable file keeps the names
// already in memory. A file that can be read replaces the whole list. The error_code form of
// is_regular_file reports a failure as false instead of throwing.
void readListFile(const Workspace& ws, std::string_view name, std::vector<std::string>& list) {
    auto file = ws.locate(platform::joinPath(DataFolder(ws).string(), name));
    if (!file) return;
    std::error_code ec;
    if (!fs::is_regular_file(*file, ec)) return;
    auto bytes = platform::readFile(*file);
    if (!bytes) return;
    list = platform::splitLines(*bytes);
}

// Any name other than the first two lands in ContactReg, so callers should pass only names from
// kRegistrationSections.
std::map<std::string, std::string>& registrationMap(Registration& r, std::string_view section) {
    if (section == "DomainReg") return r.DomainReg;
    if (section == "HostReg") return r.HostReg;
    return r.ContactReg;
}

constexpr std::string_view kRegistrationPasswords = "Registration Passwords";
constexpr std::string_view kRegistrationSections[] = {"DomainReg", "HostReg", "ContactReg"};

// Only the exact text "true" keeps a password; a missing or different value means it is not kept.
bool storeKeepsPassword(const SettingsStore& store, std::string_view section) {
    return store.text(kRegistrationPasswords, section) == "true";
}

// The password values of a section as the store holds them.
std::vector<std::string> storedPasswordValues(const SettingsStore& store, std::string_view section) {
    // The contact section's password values depend on its authentication type, which is read from
    // the same store that the caller is about to filter. For the other sections the type has no
    // effect.
    return RegistrationPasswordValues(section, store.text(section, "ContactAuthenticationType"));
}

}  // namespace

fs::path DataFolder(const Workspace& ws) { return ws.datafolder.empty() ? DefaultDataFolder() : ws.datafolder; }

// Answers from the registration fields in memory, where LoadSettings puts the choice under
// kKeepPasswordValue, and not from the settings file. Before a load the entry may be absent, which
// counts as "not kept".
bool KeepsRegistrationPassword(const Workspace& ws, std::string_view section) {
    const Registration& r = ws.registration;
    const auto& fields = section == "DomainReg" ? r.DomainReg : section == "HostReg" ? r.HostReg : r.ContactReg;
    auto it = fields.find(std::string(kKeepPasswordValue));
    return it != fields.end() && it->second == "true";
}

// ContactAuthenticationInfo counts as a password only when the type is exactly "CRYPT-PW"; with
// another type it is loaded and left in the store like an ordinary field. An unknown section gives
// an empty list, so loops that clear or remove passwords do nothing for it.
std::vector<std::string> RegistrationPasswordValues(std::string_view section,
                                                    std::string_view contactAuthenticationType) {
    if (section == "DomainReg" || section == "HostReg") return {"AuthInfo"};
    if (section != "ContactReg") return {};
    std::vector<std::string> names = {"ContactAuthorizationInfo"};
    if (contactAuthenticationType == "CRYPT-PW") names.push_back("ContactAuthenticationInfo");
    return names;
}

// Changes only the store object passed in, which the caller then has to write to disk. Turning the
// choice off also removes the section's password values at once, so the flag and the stored
// passwords cannot disagree.
void SetKeepRegistrationPassword(SettingsStore& store, std::string_view section, bool keep) {
    store.setFlag(kRegistrationPasswords, section, keep);
    if (!keep)
        for (const std::string& name : storedPasswordValues(store, section)) store.remove(section, name);
}

// The lists are built once and live until the program ends, so the returned reference stays valid.
// LoadSettings creates a map entry for each name listed here, stored or not, and an unknown
// section yields an empty list.
const std::vector<std::string>& RegistrationValueNames(std::string_view section) {
    static const std::vector<std::string> domain = {
        "AuthScheme", "AuthInfo", "Purpose",  "OrgName", "OAddr",   "OCity",     "OState",   "OZip",      "OCountry",
        "AHandle",    "ARole",    "AName",    "AAOrg",   "AAddr",   "ACity",     "AState",   "AZip",      "ACountry",
        "APhone",     "AFax",     "AMail",    "THandle", "TRole",   "TName",     "TAOrg",    "TAddr",     "TCity",
        "TState",     "TZip",     "TCountry", "TPhone",  "TFax",    "TMail",     "BHandle",  "BRole",     "BName",
        "BOrg",       "BAddr",    "BCity",    "BState",  "BZip",    "BCountry",  "BPhone",   "BFax",      "BMail",
        "PriNS",      "PriNSIP",  "SecNS",    "SecNSIP", "ThirdNS", "ThirdNSIP", "FourthNS", "FourthNSIP"};
    static const std::vector<std::string> host = {"HostAuthScheme", "AuthInfo", "HCNicHandle", "HCRole",  "HCName",
                                                  "HCOrg",          "HCAddr",   "HCCity",      "HCState", "HCZip",
                                                  "HCCountry",      "HCPhone",  "HCFax",       "HCMail"};
    static const std::vector<std::string> contact = {"ContactAuthorizationType",
                                                     "ContactAuthorizationInfo",
                                                     "ContactNotifyUpdates",
                                                     "ContactNotifyUse",
                                                     "ContactAuthenticationType",
                                                     "ContactAuthenticationInfo",
                                                     "Contactname",
                                                     "ContactOrgName",
                                                     "ContactAddr",
                                                     "ContactCity",
                                                     "ContactState",
                                                     "ContactZip",
                                                     "ContactCountry",
                                                     "ContactPhone",
                                                     "ContactFax",
                                                     "ContactMail"};
    static const std::vector<std::string> none;
    if (section == "DomainReg") return domain;
    if (section == "HostReg") return host;
    if (section == "ContactReg") return contact;
    return none;
}

// Fills the workspace from the store and can run again, since the server, exclusion and
// registration data are cleared before they are refilled. The drive table is merged instead. After
// a read error loading goes on with the store that came back; SaveSettings reads the file again
// itself and refuses to write while that still fails.
void LoadSettings(Workspace& ws) {
    StoreRead read = ReadSettingsStore(storeFile(ws));
    if (!read.error.empty()) {
        ws.prompter.message("Vardolin could not read its settings (" + read.error +
                                "). The default settings are used, and they will not be saved over that file.",
                            "Error!");
    }
    const SettingsStore& store = read.store;
    TdnsmainFields& m = ws.main;

    // 1. Address, layout version, automatic backup.
    m.emailaddr = store.text(kInitialization, "E-Mail Address");
    // A store without a version counts as the first layout. That does no harm to a new user,
    // because the upgrade step below acts only when servers were found.
    m.version = store.text(kInitialization, "Version", "1.0");
    // Automatic backup is on unless the store says exactly "false", the opposite of the flags that
    // need an exact "true".
    m.autoback = store.text(kInitialization, "AutoBackup", "true") != "false";
    m.cacheserver = store.text(kInitialization, kCacheServerName);
    if (trimBlanks(m.cacheserver).empty()) m.cacheserver = std::string(kDefaultCacheServer);

    // 2. Top-level domains: the built-in list plus the user's, split at every ":".
    TtldformFields& tld = ws.tldform;
    // The combined list and the user's list are rebuilt on each load, while the built-in list is
    // filled only when still empty. RebuildTopList has to come after both parts are ready.
    tld.toplist.clear();
    tld.mylist.clear();
    if (tld.bglist.empty()) tld.bglist = BuiltinTlds();
    std::string tlds = store.text(kInitialization, "TLD");
    // Without this test an empty text would add one empty domain. For "lan:corp" the first colon
    // is at 3, so "lan" is added and `start` becomes 4; no further colon is found and "corp" ends
    // the loop. "a::b" gives an empty middle entry.
    if (!tlds.empty()) {
        size_t start = 0;
        for (;;) {
            size_t colon = tlds.find(':', start);
            tld.mylist.push_back(tlds.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
    }
    RebuildTopList(tld);

    // 3. Suppression flags and the two unshown fields.
    for (const FlagField& f : kSuppressionFlags) ws.createprimary.*f.field = store.text(kDefaultChoices, f.name);
    m.firsttime = store.text(kInitialization, "First Time?");
    m.defaultsecondary = store.text(kInitialization, "Default Secondary");

    // 4. Wizard defaults, then the SOA defaults.
    for (const MainField& f : kWizardDefaults) m.*f.field = store.text(f.section, f.name);

    // 5. The serial counter starts from today.
    RefreshDefaultSerial(ws);

    // 6. Host names excluded from reverse mapping.
    ws.maindata.reverseignore.clear();
    {
        // Missing numbers close up in memory. With a count of 3 and only "Ignore 0" and "Ignore 2"
        // stored, the list gets two entries, which the next save writes as 0 and 1 with a count of
        // 2.
        int n = numberedLimit(store, kReverseMapping, "Ignore ", store.number(kReverseMapping, "Number of Ignores"));
        for (int i = 0; i < n; ++i)
            if (auto v = store.value(kReverseMapping, "Ignore " + std::to_string(i)))
                ws.maindata.reverseignore.push_back(*v);
    }

    // 7. The server table and the selector, in store order. A value that is
    // missing or holds no key is skipped; a value without a path keeps an empty
    // path (the load of that server then reports the missing boot file).
    ws.maindata.StringGrid1.assign(1, ServerRow{});
    // The selector is rebuilt along with the grid, and both get one entry per accepted value, so
    // with servers present an item's position is also its row number.
    m.serverItems.clear();
    m.servercomboboxText.clear();
    {
        int n = numberedLimit(store, kServers, "Server ", store.number(kServers, "Number of Servers"));
        bool first = true;
        for (int i = 0; i < n; ++i) {
            auto v = store.value(kServers, "Server " + std::to_string(i));
            if (!v) continue;
            std::string_view entry = *v;
            size_t keyStart = entry.find_first_not_of(' ');
            if (keyStart == std::string_view::npos) continue;
            entry.remove_prefix(keyStart);
            size_t blank = entry.find(' ');
            std::string key(entry.substr(0, blank));
            std::string path;
            if (blank != std::string_view::npos) {
                size_t pathStart = entry.find_first_not_of(' ', blank);
                if (pathStart != std::string_view::npos) path = std::string(entry.substr(pathStart));
            }
            if (key.find('@') == std::string::npos) {
                // The key is the computer name alone: complete it once.
                std::string answer = askServerDomain(ws, key);
                key = key + "@" + key + "." + answer;
            }
            // The grid already holds one blank row, so the first server fills it. Appending
            // instead would leave a blank row in front and shift the rows against the selector's
            // items.
            if (first) {
                ws.maindata.StringGrid1[0] = ServerRow{key, path};
                first = false;
            } else {
                ws.maindata.StringGrid1.push_back(ServerRow{key, path});
            }
            m.serverItems.push_back(before(key, "@"));
        }
    }

    // 8. Layout upgrade from the first store layout.
    if (m.version == "1.0" && !m.serverItems.empty()) {
        ws.prompter.message(
            "Due to changes in Vardolin, you will need to re-import your servers via the ADD SERVER option. "
            "None of your server data has been modified, however, Vardolin will not be able to access your "
            "servers until you re-import them.",
            "Attention!");
        for (ServerRow& row : ws.maindata.StringGrid1) row = ServerRow{};
        ws.maindata.reverseignore.clear();
        m.serverItems.clear();
        m.servercomboboxText.clear();
    }
    m.version = std::string(kCurrentVersion);

    // 9. Mail settings, handed to the mail sender and message too.
    m.nicmailto = store.text(kInitialization, "NIC-Mailto");
    m.nicserver = store.text(kInitialization, "NIC-Server");
    ws.mail.server = m.nicserver;
    m.nicaddr = store.text(kInitialization, "NIC-EMail").substr(0, kMailFieldLimit);
    ws.mail.fromAddress = m.nicaddr;
    m.nicname = store.text(kInitialization, "NIC-Name").substr(0, kMailFieldLimit);
    ws.mail.fromName = m.nicname;
    // A freshly built sender supplies the fallback port, so the default is kept in one place.
    // NetworkSettings is used the same way below.
    const MailSender mailDefaults;
    ws.mail.port = portOr(store, kInitialization, kSmtpPort, mailDefaults.port);
    ws.mail.requireTls = store.text(kInitialization, kSmtpRequireTls) == "true";

    // Where the "Utilities" pages connect.
    const NetworkSettings netDefaults;
    NetworkSettings& net = ws.network;
    net.whoisServer = trimBlanks(store.text(kUtilities, kWhoisServer));
    if (net.whoisServer.empty()) net.whoisServer = netDefaults.whoisServer;
    net.whoisPort = portOr(store, kUtilities, kWhoisPort, netDefaults.whoisPort);
    net.fingerPort = portOr(store, kUtilities, kFingerPort, netDefaults.fingerPort);
    // Unlike the WHOIS server, a blank lookup server gets no replacement and stays empty.
    net.nsLookupServer = trimBlanks(store.text(kUtilities, kNsLookupServer));
    net.nsLookupPort = portOr(store, kUtilities, kNsLookupPort, netDefaults.nsLookupPort);

    // 10. Registration form defaults. A password comes back only when the
    // user chose to keep it with the defaults.
    for (std::string_view section : kRegistrationSections) {
        auto& fields = registrationMap(ws.registration, section);
        fields.clear();
        for (const std::string& name : RegistrationValueNames(section)) fields[name] = store.text(section, name);
        const bool keep = storeKeepsPassword(store, section);
        // The choice is kept as text in the same map as the form fields, where
        // KeepsRegistrationPassword looks for it. It has to be set after the map is cleared.
        fields[std::string(kKeepPasswordValue)] = keep ? "true" : "false";
        // Blanks the copies in memory only; the stored values are removed by the next
        // SaveSettings.
        if (!keep)
            for (const std::string& name : storedPasswordValues(store, section)) fields[name].clear();
    }

    // 11. The registration name lists, each only when its file exists.
    readListFile(ws, "domains.cbx", ws.registration.DomainNameEdit);
    readListFile(ws, "hosts.cbx", ws.registration.HostName);
    readListFile(ws, "contacts.cbx", ws.registration.Contactname);
    // Sent once the form defaults and the name lists are both in place, so listeners see them
    // complete. Stored drive letters have not joined the drive table yet at this point.
    ws.notifications<SettingsNotifications>().registrationLoaded.notify();

    // The drive table: letters recorded in the store join (and replace) the
    // letters already known.
    if (const SettingsStore::Section* drives = store.section(kDrives)) {
        for (const auto& v : drives->values) {
            // Only a name of exactly one letter counts, so "C:" is skipped, as is a letter with no
            // folder. The table is not cleared first, which is why letters known from elsewhere
            // survive a load.
            char c = v.name.size() == 1 ? v.name[0] : 0;
            bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            if (letter && !v.text.empty()) ws.drives.set(c, v.text);
        }
    }
}

// Reads the file, changes the values it owns and writes the whole store back. It writes whatever
// the workspace holds, so LoadSettings should have run first; otherwise unloaded fields would
// replace the stored ones. Failures are shown to the user here, and the result only tells the
// caller whether the save worked.
bool SaveSettings(Workspace& ws) {
    fs::path file = storeFile(ws);
    // Start from the file as it is, so that everything this save does not
    // write (registration defaults, drive mappings, stale server values) stays.
    StoreRead read = ReadSettingsStore(file);
    if (!read.error.empty()) {
        tellSaveFailed(ws, read.error);
        return false;
    }
    SettingsStore store = std::move(read.store);
    const TdnsmainFields& m = ws.main;

    // 1. "Initialization".
    store.set(kInitialization, "E-Mail Address", m.emailaddr);
    store.set(kInitialization, "Version", m.version);
    store.set(kInitialization, "Default Secondary", m.defaultsecondary);
    store.set(kInitialization, "First Time?", m.firsttime);
    store.set(kInitialization, "NIC-EMail", m.nicaddr);
    store.set(kInitialization, "NIC-Name", m.nicname);
    store.set(kInitialization, "NIC-Server", m.nicserver);
    store.set(kInitialization, "NIC-Mailto", m.nicmailto);
    store.setFlag(kInitialization, "AutoBackup", m.autoback);
    store.set(kInitialization, kCacheServerName, m.cacheserver);
    store.setNumber(kInitialization, kSmtpPort, ws.mail.port);
    store.setFlag(kInitialization, kSmtpRequireTls, ws.mail.requireTls);
    store.set(kUtilities, kWhoisServer, ws.network.whoisServer);
    store.setNumber(kUtilities, kWhoisPort, ws.network.whoisPort);
    store.setNumber(kUtilities, kFingerPort, ws.network.fingerPort);
    store.set(kUtilities, kNsLookupServer, ws.network.nsLookupServer);
    store.setNumber(kUtilities, kNsLookupPort, ws.network.nsLookupPort);
    // The reverse of the split in LoadSettings. An entry must not contain ":" itself, or it would
    // come back as two. An empty list gives an empty text, which loads as no entries.
    std::string tlds;
    for (size_t i = 0; i < ws.tldform.mylist.size(); ++i) {
        if (i) tlds += ':';
        tlds += ws.tldform.mylist[i];
    }
    store.set(kInitialization, "TLD", tlds);

    // 2. Suppression flags.
    for (const FlagField& f : kSuppressionFlags) store.set(kDefaultChoices, f.name, ws.createprimary.*f.field);

    // 3. Wizard and SOA defaults.
    for (const MainField& f : kWizardDefaults) store.set(f.section, f.name, m.*f.field);

    // 4. Servers: rows with a key, renumbered from 0. Higher numbers left by an
    // earlier save stay unread behind the new count.
    int written = 0;
    for (const ServerRow& row : ws.maindata.StringGrid1) {
        if (row.key.empty()) continue;
        // The reader ends the key at the first blank and skips the rest of the run, so the key may
        // hold no blank but the path may. A blank row followed by two servers gives "Server 0",
        // "Server 1" and a count of 2.
        store.set(kServers, "Server " + std::to_string(written), row.key + "     " + row.path);
        ++written;
    }
    store.setNumber(kServers, "Number of Servers", written);

    // 5. Reverse mapping exclusions.
    const auto& ignores = ws.maindata.reverseignore;
    // The count limits what a load reads, so after the list shrinks, higher numbers left in the
    // section are ignored.
    store.setNumber(kReverseMapping, "Number of Ignores", (long long)ignores.size());
    for (size_t i = 0; i < ignores.size(); ++i) store.set(kReverseMapping, "Ignore " + std::to_string(i), ignores[i]);

    // Registration passwords left in the store without the user's choice
    // (by earlier versions, which kept them with every "Save as Default") go.
    for (std::string_view section : kRegistrationSections)
        if (!storeKeepsPassword(store, section))
            for (const std::string& name : storedPasswordValues(store, section)) store.remove(section, name);

    // The drive table, as it stands now.
    store.clearSection(kDrives);
    // The section was emptied just before, so letters that have left the table do not return at
    // the next load.
    for (const auto& [letter, folder] : ws.drives.entries()) store.set(kDrives, std::string(1, letter), folder);

    // Until this call the changes exist only in the local store object; nothing has been written
    // yet.
    std::string error = WriteSettingsStore(file, store);
    if (!error.empty()) {
        tellSaveFailed(ws, error);
        return false;
    }
    return true;
}

void RefreshDefaultSerial(Workspace& ws) {
    std::tm t = ws.today();
    // Adding 100 before the second remainder keeps the result from 0 to 99 even for a negative
    // tm_year. A tm_year of 126 gives 26.
    int yy = ((t.tm_year % 100) + 100) % 100;
    // Two-digit years from 51 to 99 belong to the 1900s and 0 to 50 to the 2000s, so 26 becomes
    // 2026 and the result lies between 1951 and 2050.
    int year = (yy >= 51 ? 1900 : 2000) + yy;
    char today[32];
    std::snprintf(today, sizeof today, "%04d%02d%02d", year, t.tm_mon + 1, t.tm_mday);
    std::string& serial = ws.main.defaultserial;
    // The first eight characters equal today's number only when they are
    // today's eight digits; anything else (empty, an earlier day, not a
    // number) starts today's count.
    if (serial.size() >= 8 && serial.compare(0, 8, today) == 0) return;
    // The date is followed by the two-digit count 01. With year 2026, tm_mon 2 and tm_mday 5 the
    // serial is "2026030501". A serial already raised to "2026030507" on that day was kept by the
    // test above.
    serial = std::string(today) + "01";
}

// Does nothing when an address is already set. Otherwise it asks until the address is accepted or
// the dialog is closed, so callers must still expect an empty address afterwards.
void EnsureAdminAddress(Workspace& ws) {
    std::string& addr = ws.main.emailaddr;
    if (!addr.empty()) return;
    for (;;) {
        auto entered = ws.prompter.askAdminEmail();
        if (!entered) {
            // Closed without OK: no address is set. An address refused before
            // is not kept.
            addr.clear();
            return;
        }
        // The answer is stored before it is checked, so a refused one stays in place while the
        // question is repeated; closing the dialog then clears it.
        addr = *entered;
        std::string test = addr;
        for (char& c : test)
            if (c == '@') c = '.';
        if (!HasIllegalChars(test)) return;
        ws.prompter.message("You have entered an invalid character in your e-mail address.", "Error!");
    }
}

// The result of SaveSettings is not passed on, because that function has already told the user
// about a failure. The bar and the busy cursor are put back in either case.
void UpdateDefaults(Workspace& ws) {
    ws.prompter.setBusy(true);
    ShowProgress(ws.prompter, 50);
    SaveSettings(ws);
    ShowProgress(ws.prompter, 100);
    HideProgress(ws.prompter);
    ws.prompter.setBusy(false);
}

// Clears the flags in memory only. The stored ones change with the next SaveSettings, which writes
// the empty texts over them.
void ResetDomainDefaults(Workspace& ws) {
    for (const FlagField& f : kSuppressionFlags) (ws.createprimary.*f.field).clear();
    ws.prompter.message("Your domain edit defaults have been reset.", "Attention!");
}

// Checks one field and, when it is refused, tells the user and empties it in the workspace, so a
// bad value cannot be saved later. Callers need only the result to decide whether to go on.
bool CheckSoaDefaultField(Workspace& ws, SoaDefaultField field) {
    std::string* text = nullptr;
    std::string_view message;
    switch (field) {
        case SoaDefaultField::Serial:
            text = &ws.main.defaultserial;
            message = "You have entered an invalid character in your starting S/N on the setup page.";
            break;
        case SoaDefaultField::Refresh:
            text = &ws.main.defaultrefresh;
            message = "You have entered an invalid character in your refresh value on the setup page.";
            break;
        case SoaDefaultField::Retry:
            text = &ws.main.defaultretry;
            message = "You have entered an invalid character in your retry value on the setup page.";
            break;
        case SoaDefaultField::Expire:
            text = &ws.main.defaultexpire;
            message = "You have entered an invalid character in your expire value on the setup page.";
            break;
        case SoaDefaultField::Minimum:
            text = &ws.main.defaultminimum;
            message = "You have entered an invalid character in your time to live value on the setup page.";
            break;
    }
    // The pointer stays null only for a value outside the handled cases; it must not be
    // dereferenced below.
    if (!text) return false;
    // Signs are accepted, so "-5" passes, while "1h" and an empty text are refused. Serials made
    // by RefreshDefaultSerial fit too, as the largest starts with 2050 and stays below 2147483647.
    if (fitsInt32(*text)) return true;
    ws.prompter.message(message, "Attention!");
    text->clear();
    return false;
}

// Reads the settings file on each call instead of the workspace, so a letter stored by
// SetMappingLetter is seen without a new load. A read error is not reported here.
std::string MappingLetterFor(const Workspace& ws, std::string_view computerName) {
    if (computerName.empty()) return {};
    return ReadSettingsStore(storeFile(ws)).store.text(kMapping, computerName);
}

// Changes this one value and writes the store back at once, without waiting for SaveSettings,
// which leaves this section as it finds it. After a read error it must stop, since writing then
// could replace an unreadable file with little more than this letter.
bool SetMappingLetter(Workspace& ws, std::string_view computerName, std::string_view letter) {
    fs::path file = storeFile(ws);
    StoreRead read = ReadSettingsStore(file);
    if (!read.error.empty()) {
        tellSaveFailed(ws, read.error);
        return false;
    }
    read.store.set(kMapping, computerName, letter);
    std::string error = WriteSettingsStore(file, read.store);
    if (!error.empty()) {
        tellSaveFailed(ws, error);
        return false;
    }
    return true;
}

namespace {

constexpr std::string_view kWindow = "Window";

}  // namespace

// Reads the text made by StoreWindowPlacement: x, y, width and height, with an optional
// "maximized". For example, "-8,0,800,600,maximized" gives the position -8,0, the size 800 by 600
// and the flag set.
std::optional<WindowPlacement> StoredWindowPlacement(const Workspace& ws, std::string_view name) {
    const std::string text = ReadSettingsStore(storeFile(ws)).store.text(kWindow, name);
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        parts.push_back(trimBlanks(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // An empty text still yields one empty part, so it ends here as "nothing stored". A fifth part
    // is accepted only when it is exactly "maximized".
    if (parts.size() != 4 && !(parts.size() == 5 && parts[4] == "maximized")) return std::nullopt;
    int n[4];
    for (int i = 0; i < 4; ++i) {
        // Needed before std::stoi, which would throw on text that is no number or does not fit.
        // Negative positions pass; the size is checked separately below.
        if (!fitsInt32(parts[i])) return std::nullopt;
        n[i] = std::stoi(parts[i]);
    }
    if (n[2] < 1 || n[3] < 1) return std::nullopt;
    return WindowPlacement{n[0], n[1], n[2], n[3], parts.size() == 5};
}

// Saves one window's placement on its own by reading and rewriting the store. A failure is only
// returned, with no message box. The order of the parts and the word "maximized" must match what
// StoredWindowPlacement expects.
bool StoreWindowPlacement(const Workspace& ws, std::string_view name, const WindowPlacement& w) {
    const fs::path file = storeFile(ws);
    StoreRead read = ReadSettingsStore(file);
    if (!read.error.empty()) return false;
    std::string text = std::to_string(w.x) + "," + std::to_string(w.y) + "," + std::to_string(w.width) + "," +
                       std::to_string(w.height);
    if (w.maximized) text += ",maximized";
    read.store.set(kWindow, name, text);
    return WriteSettingsStore(file, read.store).empty();
}

// Prepares a workspace for use: it guesses the server's operating system, loads the settings, and
// then sets the three folder fields to the data folder.
void StartWorkspace(Workspace& ws) {
    ws.main.vertext = platform::localPlatformName();

    // First guess of the server's operating system.
    const std::string& os = ws.maindata.defaultos;
    // The level is taken before `defaultos` changes, and `os` is a reference to that same string,
    // so the tests below use the level instead of reading the name again. On "Windows NT", the 3.X
    // name with Shell counts as 4 and becomes "Windows NT 4.X". A platform with neither tested
    // name leaves the default as it was.
    const int level = os == "Windows NT 3.X with Shell" ? 4
                      : os == "Windows NT 3.X"          ? 3
                                                        : platform::localMajorVersion();
    if (level < 4 && ws.main.vertext == "Windows NT") ws.maindata.defaultos = "Windows NT 3.X";
    if (level > 3 && ws.main.vertext == "Windows NT") ws.maindata.defaultos = "Windows NT 4.X";
    if (level > 3 && ws.main.vertext == "Windows 95") ws.maindata.defaultos = "Windows 95";

    LoadSettings(ws);
    // The start directory is the data folder, whatever the current
    // directory was made meanwhile.
    ws.main.exepath = DataFolder(ws).string();
    ws.main.path = ws.main.exepath;
    ws.cwd = ws.main.exepath;
}

}  // namespace vardolin
