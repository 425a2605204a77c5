// The commands of vardolin-cli. Each drives the logic the windows drive, in
// the order the windows call it; every message and question goes through the
// command line's dialog port.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "admin/delserver.h"
#include "admin/newserver.h"
#include "cli/cli.h"
#include "cli/cliprompter.h"
#include "cli/sandbox.h"
#include "cli/session.h"
#include "core/settings.h"
#include "core/text.h"
#include "ops/backup.h"
#include "ops/datamod.h"
#include "ops/servercontrol.h"
#include "ops/testserver.h"
#include "platform/paths.h"
#include "reverse/ipmask.h"
#include "reverse/revmap.h"
#include "server/namedconf.h"
#include "server/notifications.h"
#include "zones/fastsrc.h"
#include "zones/newprimfile.h"
#include "zones/soa.h"

namespace vardolin::cli {

namespace fs = std::filesystem;

namespace {

// ------------------------------------------------------------ arguments

// Options that take a value; every other "--name" is a flag.
const std::set<std::string> kValueOptions = {"server", "shared", "domain",  "boot-dir", "data-dir", "os",
                                             "email",  "serial", "refresh", "retry",    "expire",   "minimum",
                                             "ns",     "host",   "alias",   "mail",     "priority"};

// The parsed command line. Words keep their order and include the command itself, so in "record
// add ZONE TYPE" the zone is words[2]. Options may repeat: all() returns their values in the order
// given, which the rows of cmdZoneCreate rely on, while option() suits options meant to be given
// once.
struct Args {
    std::vector<std::string> words;                   // command words and operands
    std::multimap<std::string, std::string> options;  // --name value
    std::set<std::string> flags;                      // --name
    bool flag(const std::string& f) const { return flags.count(f) > 0; }
    std::string option(const std::string& o, const std::string& fallback = {}) const {
        auto it = options.find(o);
        return it == options.end() ? fallback : it->second;
    }
    bool hasOption(const std::string& o) const { return options.count(o) > 0; }
    std::vector<std::string> all(const std::string& o) const {
        std::vector<std::string> out;
        for (auto [a, b] = options.equal_range(o); a != b; ++a) out.push_back(a->second);
        return out;
    }
};

// Thrown for a wrongly written command. runHere() prints it with the command's usage line and ends
// with 1; Run() catches the ones parse() throws, before a command is known.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Splits the arguments into words, valued options and flags in one pass. Flag names are not
// checked here; Run() compares them with its own list once the command is found, so a misspelt
// option is reported there.
Args parse(const std::vector<std::string>& in) {
    Args a;
    bool operandsOnly = false;
    for (size_t i = 0; i < in.size(); ++i) {
        const std::string& s = in[i];
        // A lone "-" and whatever follows "--" are plain words, even when they begin with a dash.
        if (operandsOnly || s.size() < 2 || s[0] != '-' || s == "-") {
            a.words.push_back(s);
            continue;
        }
        if (s == "--") {
            operandsOnly = true;
            continue;
        }
        if (s == "-h") {
            a.flags.insert("help");
            continue;
        }
        if (s.rfind("--", 0) != 0) {
            a.words.push_back(s);  // a negative number or the like
            continue;
        }
        std::string name = s.substr(2), value;
        const size_t eq = name.find('=');
        const bool inlineValue = eq != std::string::npos;
        if (inlineValue) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (kValueOptions.count(name)) {
            if (!inlineValue) {
                if (i + 1 >= in.size()) throw UsageError("--" + name + " needs a value");
                // The next argument is taken as it stands, even when it begins with a dash, and
                // the index moves on so that it is not parsed a second time.
                value = in[++i];
            }
            a.options.emplace(name, value);
        } else {
            // Without this check "--yes=no" would count as --yes.
            if (inlineValue) throw UsageError("--" + name + " takes no value");
            a.flags.insert(name);
        }
    }
    return a;
}

// ------------------------------------------------------------ results

// How a command that did not complete ends: 3 when a file operation failed,
// otherwise 1 (a check refused it; its message has been shown).
int failed(Session& s) {
    // A message already shown explains the failure; the general line is for commands that stopped
    // silently, such as a deletion declined with --no.
    if (s.p.shown.empty()) std::cerr << "Error: the command did not complete.\n";
    return s.p.ioFailure ? 3 : 1;
}

// Shows a refusal of the command line's own through the same prompter as the logic's messages, and
// hands back the exit code, so callers can write "return refuse(...)". The code is 1 whatever the
// text says.
int refuse(Session& s, const std::string& text, const std::string& title = "Attention!") {
    s.p.message(text, title);
    return 1;
}

// Splits at runs of white space, so the padding of zone and boot lines does not matter. A blank
// line gives an empty list, and callers must check the size before indexing.
std::vector<std::string> fields(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string f; in >> f;) out.push_back(f);
    return out;
}

// Joins the words from index "from" to the end, which puts a value typed as several arguments
// together again. A start at or past the end gives an empty string.
std::string joined(const std::vector<std::string>& v, size_t from, const char* sep = " ") {
    std::string out;
    for (size_t i = from; i < v.size(); ++i) out += (i > from ? sep : "") + v[i];
    return out;
}

std::string jsonString(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // The cast is needed because char may be signed: a byte of 0x80 or more would then
                // be negative and be escaped as a control character. Such bytes go out unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// The record type's category row in the zone tree.
std::optional<int> categoryOf(const std::string& type) {
    // The numbers are the second index of a NodeRef, and cmdRecordDelete picks its list by them,
    // so both must change together. Row 0 is the SOA, which cmdSoaSet uses. Types without an
    // editor here, such as TXT, give no value and are refused by the callers.
    const std::string t = toUpperAscii(type);
    if (t == "NS") return 1;
    if (t == "MX") return 2;
    if (t == "A") return 3;
    if (t == "CNAME") return 4;
    if (t == "RP") return 5;
    return std::nullopt;
}

// ------------------------------------------------------------ setup

struct SetupField {
    const char* name;
    // A pointer to member, so one table serves both reading and writing: w.*f.text is the field in
    // the workspace.
    std::string TdnsmainFields::*text;
    // Set for the five SOA defaults alone; its presence makes cmdSetup check the new value before
    // saving.
    std::optional<SoaDefaultField> soa;
};

// The table is built once and kept for the whole run, so cmdSetup can hold a pointer to one of its
// rows.
const std::vector<SetupField>& setupFields() {
    static const std::vector<SetupField> k = {
        {"email", &TdnsmainFields::emailaddr, {}},
        {"default-secondary", &TdnsmainFields::defaultsecondary, {}},
        {"nic-mailto", &TdnsmainFields::nicmailto, {}},
        {"nic-server", &TdnsmainFields::nicserver, {}},
        {"nic-addr", &TdnsmainFields::nicaddr, {}},
        {"nic-name", &TdnsmainFields::nicname, {}},
        {"ns1", &TdnsmainFields::defaultns1, {}},
        {"ns2", &TdnsmainFields::defaultns2, {}},
        {"ns3", &TdnsmainFields::defaultns3, {}},
        {"ns4", &TdnsmainFields::defaultns4, {}},
        {"ns5", &TdnsmainFields::defaultns5, {}},
        {"mail1", &TdnsmainFields::defaultmail1, {}},
        {"mail2", &TdnsmainFields::defaultmail2, {}},
        {"mail3", &TdnsmainFields::defaultmail3, {}},
        {"mail4", &TdnsmainFields::defaultmail4, {}},
        {"mail5", &TdnsmainFields::defaultmail5, {}},
        {"host1", &TdnsmainFields::defaulthost1, {}},
        {"host2", &TdnsmainFields::defaulthost2, {}},
        {"host3", &TdnsmainFields::defaulthost3, {}},
        {"host4", &TdnsmainFields::defaulthost4, {}},
        {"host5", &TdnsmainFields::defaulthost5, {}},
        {"alias1", &TdnsmainFields::defaultalias1, {}},
        {"alias2", &TdnsmainFields::defaultalias2, {}},
        {"alias3", &TdnsmainFields::defaultalias3, {}},
        {"alias4", &TdnsmainFields::defaultalias4, {}},
        {"alias5", &TdnsmainFields::defaultalias5, {}},
        {"serial", &TdnsmainFields::defaultserial, SoaDefaultField::Serial},
        {"refresh", &TdnsmainFields::defaultrefresh, SoaDefaultField::Refresh},
        {"retry", &TdnsmainFields::defaultretry, SoaDefaultField::Retry},
        {"expire", &TdnsmainFields::defaultexpire, SoaDefaultField::Expire},
        {"minimum", &TdnsmainFields::defaultminimum, SoaDefaultField::Minimum},
    };
    return k;
}

// The number of words selects the action: "setup" lists everything, "setup FIELD" prints one value
// and "setup FIELD VALUE" stores it. The drive table and autoback are not text fields of the main
// window, so they are handled before the table lookup.
int cmdSetup(Session& s, const Args& a) {
    auto& w = s.ws.main;
    const size_t n = a.words.size();  // "setup" FIELD VALUE
    if (n == 1) {
        for (const SetupField& f : setupFields()) std::cout << f.name << "=" << w.*f.text << "\n";
        std::cout << "autoback=" << (w.autoback ? "on" : "off") << "\n";
        for (const auto& [letter, folder] : s.ws.drives.entries())
            std::cout << "drive " << letter << "=" << folder << "\n";
        return 0;
    }
    const std::string field = toLowerAscii(a.words[1]);
    if (field == "drive") {
        // setup drive LETTER [FOLDER | --remove]
        if (n < 3 || a.words[2].size() != 1 || !std::isalpha(static_cast<unsigned char>(a.words[2][0])))
            throw UsageError("setup drive LETTER [FOLDER] (or --remove)");
        // Letters are stored in upper case, so "setup drive c" and "setup drive C" mean the same
        // entry.
        const char letter = char(std::toupper(static_cast<unsigned char>(a.words[2][0])));
        if (n == 3 && !a.flag("remove")) {
            auto f = s.ws.drives.folder(letter);
            if (!f) return refuse(s, std::string("The drive ") + letter + ": has no folder in the drive table.");
            std::cout << *f << "\n";
            return 0;
        }
        // --remove wins over a folder given in the same command. Without it a fourth word is
        // certain here, because the three-word form has already printed and returned; that makes
        // words[3] below valid.
        if (a.flag("remove")) {
            s.ws.drives.remove(letter);
        } else {
            // As the "Setup" tab's Set button takes it.
            const std::string folder = a.words[3];
            if (folder.empty() || folder.front() != '/')
                return refuse(
                    s, "Enter the full path of a folder of this computer (beginning with \"/\") for the drive letter.");
            s.ws.drives.set(letter, folder);
        }
        // The change so far is in memory; UpdateDefaults() stores it. It reports trouble through
        // the prompter, which is why the exit code comes from ioFailure and not from a return
        // value.
        UpdateDefaults(s.ws);
        return s.p.ioFailure ? 3 : 0;
    }
    if (field == "autoback") {
        if (n == 2) {
            std::cout << (w.autoback ? "on" : "off") << "\n";
            return 0;
        }
        // Anything but on and off is a usage error, so a slip such as "yes" does not silently
        // switch the backup off.
        const std::string v = toLowerAscii(a.words[2]);
        if (v != "on" && v != "off") throw UsageError("setup autoback on|off");
        w.autoback = v == "on";
        UpdateDefaults(s.ws);
        return s.p.ioFailure ? 3 : 0;
    }
    const SetupField* f = nullptr;
    for (const SetupField& c : setupFields())
        if (field == c.name) f = &c;
    if (!f) throw UsageError("unknown setup field '" + a.words[1] + "' (see 'vardolin-cli setup')");
    if (n == 2) {
        std::cout << w.*f->text << "\n";
        return 0;
    }
    // The value goes into the workspace first, because the check below is given the workspace and
    // the field's id, not the text. When the check refuses it, the return comes before
    // UpdateDefaults(). Several words become one value joined with blanks.
    w.*f->text = joined(a.words, 2);
    // Leaving an SOA default field checks it, as on the "Setup" tab.
    if (f->soa && !CheckSoaDefaultField(s.ws, *f->soa)) return 1;
    UpdateDefaults(s.ws);
    return s.p.ioFailure ? 3 : 0;
}

// ------------------------------------------------------------ servers

int cmdServers(Session& s, const Args&) {
    // The selected server is read from the settings store and not from the session, since listing
    // the servers loads none of them.
    StoreRead read = ReadSettingsStore(s.ws.settingsFile);
    const std::string active = read.store.text(kCliSection, kActiveServerValue);
    for (const ServerRow& row : s.ws.maindata.StringGrid1) {
        // Rows with an empty key hold no server and are skipped.
        if (row.key.empty()) continue;
        const std::string name = before(row.key, "@");
        std::cout << (name == active ? "* " : "  ") << name << "  " << row.key << "  " << row.path << "\n";
    }
    return 0;
}

int cmdServerShow(Session& s, const Args& a) {
    if (a.words.size() < 3) throw UsageError("server show NAME");
    // The facts below come from the workspace, which selectServer() fills, so they are valid only
    // after it has succeeded.
    if (!s.selectServer(a.words[2])) return failed(s);
    const auto& md = s.ws.maindata;
    std::cout << "name: " << s.ws.main.servername << "\n"
              << "key: " << md.tobelname << "\n"
              << "boot file: " << md.tobeloaded << "\n"
              << "data directory: " << md.datapath << "\n"
              << "directory line: " << s.ws.main.realpath << "\n"
              << "operating system: " << md.defaultos << "\n"
              << "primary zones: " << md.primdns.size() << "\n"
              << "secondary zones: " << md.secdns.size() << "\n";
    return 0;
}

int cmdServerSelect(Session& s, const Args& a) {
    if (a.words.size() < 3) throw UsageError("server select NAME");
    // The selector's load, with the automatic backup the window runs after it
    // (the other commands load the server without it).
    const Subscription backup =
        s.ws.notifications<ServerNotifications>().backupDue.subscribe([&s] { BackupServer(s.ws); });
    if (!s.selectServer(a.words[2])) return failed(s);
    // Set after the load has succeeded, so a server that cannot be loaded does not become the
    // selected one.
    s.activeServer = a.words[2];
    return 0;
}

// Walks through the wizard page by page: fill the fields, then press the page's button, whose
// checks decide whether the next page is reached. BitBtn3Click ends page 1, BitBtn1Click page 2
// and BitBtn6Click page 3; a refusal ends the command there.
int cmdServerCreate(Session& s, const Args& a) {
    if (a.words.size() < 3) throw UsageError("server create NAME --domain DOMAIN --boot-dir DIR [--data-dir DIR]");
    if (!a.hasOption("domain") || !a.hasOption("boot-dir"))
        throw UsageError("server create needs --domain and --boot-dir");
    std::error_code ec;
    // Made absolute at once, so the path handed to the wizard does not depend on the directory the
    // command was started in.
    const fs::path bootDir = fs::absolute(a.option("boot-dir"), ec).lexically_normal();
    TnewservfrmFields f;
    ShowNewServerWizard(s.ws, f);
    // Page 1.
    f.name = a.words[2];
    f.firstzone = a.option("domain");
    // The order of choice is --os, then what the wizard has preset, then the fixed default.
    f.defaultos = a.option("os", f.defaultos.empty() ? "Windows NT 4.X" : f.defaultos);
    if (!BitBtn3Click(s.ws, f)) return failed(s);
    // Page 2: the folder the browser would give, made when it is missing.
    fs::create_directories(bootDir, ec);
    if (ec)
        return refuse(s, "The folder " + bootDir.string() + " could not be created: " + ec.message() + ".", "Error.");
    // Normalising keeps a final slash, so "/srv/dns/" would reach the wizard with it; it is cut to
    // "/srv/dns". The length check leaves the root folder "/" whole.
    std::string bootText = bootDir.string();
    while (bootText.size() > 1 && bootText.back() == '/') bootText.pop_back();
    // With --data-dir both folders are known and go straight into the page's fields. Otherwise the
    // boot folder is queued for the prompter's browseFolder() and the Browse button is pressed, so
    // the wizard works out the data folder itself. The queueing must come before the click, or the
    // browse would go unanswered.
    if (a.hasOption("data-dir")) {
        const fs::path dataDir = fs::absolute(a.option("data-dir"), ec).lexically_normal();
        fs::create_directories(dataDir, ec);
        if (ec)
            return refuse(s, "The folder " + dataDir.string() + " could not be created: " + ec.message() + ".",
                          "Error.");
        std::string dataText = dataDir.string();
        while (dataText.size() > 1 && dataText.back() == '/') dataText.pop_back();
        f.dirlabel = bootText;
        f.dfiles = dataText;
    } else {
        s.p.answers.folders.push_back(bootText);
        browsebtnClick(s.ws, f);
    }
    if (!BitBtn1Click(s.ws, f)) return failed(s);
    // Page 3.
    if (a.hasOption("email")) f.emailaddr = a.option("email");
    // Options not given leave the values the wizard has put into the fields.
    for (auto [opt, field] : {std::pair{"serial", &TnewservfrmFields::serial},
                              {"refresh", &TnewservfrmFields::refresh},
                              {"retry", &TnewservfrmFields::retry},
                              {"expire", &TnewservfrmFields::expire},
                              {"minimum", &TnewservfrmFields::minimum}})
        if (a.hasOption(opt)) f.*field = a.option(opt);
    if (!BitBtn6Click(s.ws, f)) return failed(s);
    // The name is read back from the workspace after the wizard has finished, not from the
    // argument.
    s.activeServer = s.ws.main.servername;
    return 0;
}

int cmdServerDelete(Session& s, const Args& a) {
    if (a.words.size() < 3) throw UsageError("server delete NAME");
    const std::string name = a.words[2];
    // The name is compared with the part of the key before the "@", exactly and with case.
    const ServerRow* row = nullptr;
    for (const ServerRow& r : s.ws.maindata.StringGrid1)
        if (!r.key.empty() && before(r.key, "@") == name) row = &r;
    if (!row) return refuse(s, "Server record not found.", "Error");
    // The row is copied because DeleteServer() works on the workspace that owns the grid; a
    // reference into the grid might not outlive the removal of its row.
    const ServerRow copy = *row;
    StoreRead read = ReadSettingsStore(s.ws.settingsFile);
    const bool isActive = read.store.text(kCliSection, kActiveServerValue) == name;
    // DeleteServer() calls this with the plan. The list of files is printed before the question,
    // so it is seen even when no flag answers and ask() throws, which ends the command with code
    // 2.
    ConfirmDeletion confirm = [&s](const DeletionPlan& plan) {
        std::cerr << DeletionPlanText(plan) << "\n";
        return s.p.ask(DialogKind::Confirmation, "Delete these files?", {Button::Yes, Button::No}) == Button::Yes;
    };
    if (!DeleteServer(s.ws, copy.path, copy.key, isActive, confirm)) return failed(s);
    if (isActive) s.activeServer = " ";
    return 0;
}

// The BIND 9 settings of a server, by field; without a value the field's
// value is shown. A saved change writes the server's named.conf again.
int cmdServerSet(Session& s, const Args& a) {
    if (a.words.size() < 4) throw UsageError("server set NAME FIELD [VALUE]");
    const std::string& name = a.words[2];
    const std::string& field = a.words[3];
    const auto& fieldNames = Bind9FieldNames();
    const auto& catalogFields = CatalogFieldNames();
    // Ordinary and catalog fields have separate tables, readers and setters; this one flag chooses
    // between them in the rest of the function.
    const bool catalog = std::find(catalogFields.begin(), catalogFields.end(), field) != catalogFields.end();
    if (!catalog && std::find(fieldNames.begin(), fieldNames.end(), field) == fieldNames.end())
        throw UsageError("unknown server field '" + field + "' (fields: " + joined(fieldNames, 0, ", ") + ", " +
                         joined(catalogFields, 0, ", ") + ")");
    const ServerRow* row = nullptr;
    for (const ServerRow& r : s.ws.maindata.StringGrid1)
        if (!r.key.empty() && before(r.key, "@") == name) row = &r;
    if (!row) return refuse(s, "Server record not found.", "Error");
    Bind9Settings b = LoadBind9Settings(s.ws, row->key);
    if (a.words.size() == 4) {
        std::cout << (catalog ? CatalogFieldText(b.catalog, field) : Bind9FieldText(b, field)) << "\n";
        return 0;
    }
    // The setters return the reason for a refusal, or an empty string when the value was taken.
    // They change the local copy b, so a refused value is dropped with it.
    std::string why =
        catalog ? SetCatalogField(b.catalog, field, joined(a.words, 4)) : SetBind9Field(b, field, joined(a.words, 4));
    // A catalog value may be fine alone and still clash with the other catalog settings, so the
    // whole group is checked before it is saved.
    if (why.empty() && catalog) why = CheckCatalogSettings(b.catalog);
    if (!why.empty()) return refuse(s, why);
    if (!SaveBind9Settings(s.ws, row->key, b)) return failed(s);
    // This text is for the case that the boot file is not located: the condition below then stops
    // before WriteNamedConfFor(), which would otherwise get the string to put its own reason into.
    std::string error = "its boot file " + row->path + " cannot be found";
    auto boot = platform::locate(s.ws.drives, {}, row->path);
    // The settings are already stored at this point, which is why the message says so; the failure
    // concerns named.conf alone.
    if (!boot || !WriteNamedConfFor(s.ws, row->key, *boot, &error))
        return refuse(s, "The setting is saved, but named.conf was not written: " + error + ".", "Error!");
    return 0;
}

// ------------------------------------------------------------ zones

int cmdZones(Session& s, const Args& a) {
    if (a.flag("secondary")) {
        // The grid keeps one blank row when it holds no zone.
        for (const auto& row : s.ws.main.secondarygrid)
            if (!trimBlanksView(row[0]).empty()) std::cout << row[0] << "  " << row[1] << "  " << row[2] << "\n";
    } else {
        // Zone names and file names are two parallel lists matched by index. Should the file list
        // be shorter, the zone is still listed, with an empty file name.
        for (size_t i = 0; i < s.ws.maindata.primdns.size(); ++i)
            std::cout << s.ws.maindata.primdns[i] << "  "
                      << (i < s.ws.maindata.primfiles.size() ? s.ws.maindata.primfiles[i] : std::string()) << "\n";
    }
    return 0;
}

// One record ready for display: the type in upper case, the owner as an absolute name and the rest
// of the line as the value.
struct ShownRecord {
    std::string type, owner, value;
};

// Turns the lines of the opened zone into records, grouped by kind in the order of the lists. It
// reads ws.createprimary, so a zone must have been opened first.
std::vector<ShownRecord> zoneRecords(const Workspace& ws) {
    const auto& z = ws.createprimary;
    std::vector<ShownRecord> out;
    for (const auto* list : {&z.nameservers, &z.mailservers, &z.hostaddrs, &z.aliases, &z.responsible, &z.textfiles})
        for (std::string_view line : *list) {
            std::vector<std::string> f = fields(line);
            if (f.size() < 3) continue;
            size_t t = 1;
            if (toUpperAscii(f[t]) == "IN") ++t;
            if (t >= f.size()) continue;
            // Owners as absolute names, whichever form the file holds.
            out.push_back({toUpperAscii(f[t]), CanonicalOwner(f[0], z.dnsname), joined(f, t + 1)});
        }
    return out;
}

int cmdZoneShow(Session& s, const Args& a) {
    if (a.words.size() < 3) throw UsageError("zone show ZONE [--json]");
    // A negative result means the zone was not opened; otherwise ws.createprimary now holds it,
    // and both forms of output read from there.
    if (s.openZone(a.words[2]) < 0) return failed(s);
    const auto& z = s.ws.createprimary;
    static const char* kSoaNames[] = {"owner", "primary", "contact", "serial", "refresh", "retry", "expire", "minimum"};
    const std::vector<ShownRecord> records = zoneRecords(s.ws);
    if (a.flag("json")) {
        std::cout << "{\"zone\": " << jsonString(z.dnsname) << ", \"soa\": {";
        // Bounded by the eight names and by the entries present, so an incomplete SOA gives fewer
        // members instead of reading past the end. The plain form below leaves the SOA line out
        // unless all eight are there.
        for (size_t i = 0; i < 8 && i < z.sourceofauth.size(); ++i)
            std::cout << (i ? ", " : "") << jsonString(kSoaNames[i]) << ": " << jsonString(z.sourceofauth[i]);
        std::cout << "}, \"records\": [";
        for (size_t i = 0; i < records.size(); ++i)
            std::cout << (i ? ", " : "") << "{\"type\": " << jsonString(records[i].type)
                      << ", \"owner\": " << jsonString(records[i].owner)
                      << ", \"value\": " << jsonString(records[i].value) << "}";
        std::cout << "], \"other\": [";
        for (size_t i = 0; i < z.otherlines.size(); ++i) std::cout << (i ? ", " : "") << jsonString(z.otherlines[i]);
        std::cout << "]}\n";
        return 0;
    }
    std::cout << "zone " << z.dnsname << "\n";
    if (z.sourceofauth.size() >= 8) std::cout << z.sourceofauth[0] << " SOA " << joined(z.sourceofauth, 1) << "\n";
    for (const ShownRecord& r : records) std::cout << r.owner << " " << r.type << " " << r.value << "\n";
    for (std::string_view line : z.otherlines) {
        std::string shown(line);
        // A kept entry may span several lines; its line breaks become blanks, so each entry stays
        // one line of output.
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        std::cout << "; other: " << shown << "\n";
    }
    return 0;
}

// Runs the wizard without a window: the zone is made first, then the pages are filled and Next is
// pressed until the wizard closes. The row limit is checked before CreatePrimaryZone(), so too
// many rows are refused with nothing to take back.
int cmdZoneCreate(Session& s, const Args& a) {
    if (a.words.size() < 3) throw UsageError("zone create ZONE [options]");
    // Five rows on each page of the wizard.
    const std::vector<std::string> hosts = a.all("host"), ns = a.all("ns"), aliases = a.all("alias"),
                                   mail = a.all("mail");
    for (auto [what, v] : {std::pair{"--host", &hosts}, {"--ns", &ns}, {"--alias", &aliases}, {"--mail", &mail}})
        if (v->size() > 5)
            return refuse(s, std::string("At most five ") + what +
                                 " options: the wizard has five rows. Add the others with 'record add'.");
    TcreatenewprimFields create;
    createprimwizClick(s.ws, create);
    create.newname = a.words[2];
    if (!CreatePrimaryZone(s.ws, create)) return failed(s);
    // The wizard's fields live in the session and are set up while the zone is created, so the
    // options must be written into them after that call, or they would be lost.
    TprimarywizFields& wiz = s.wiz;
    // Page "Zone Information".
    for (auto [opt, field] : {std::pair{"serial", &TprimarywizFields::serial},
                              {"refresh", &TprimarywizFields::refresh},
                              {"retry", &TprimarywizFields::retry},
                              {"expire", &TprimarywizFields::expire},
                              {"minimum", &TprimarywizFields::minimum}})
        if (a.hasOption(opt)) wiz.*field = a.option(opt);
    // The other pages: the rows given replace the Setup defaults.
    auto split = [](const std::string& v, std::string& left, std::string& right) {
        const size_t eq = v.find('=');
        left = v.substr(0, eq);
        right = eq == std::string::npos ? std::string() : v.substr(eq + 1);
    };
    if (a.hasOption("host"))
        for (int k = 1; k <= 5; ++k) {
            // Each row is emptied first, so no Setup default remains beside the given ones: with
            // two --host options rows 1 and 2 are filled and rows 3 to 5 are blank. Rows count
            // from 1, the list from 0.
            wiz.hostName(k).clear();
            wiz.hostAddress(k).clear();
            if (size_t(k) <= hosts.size()) split(hosts[k - 1], wiz.hostName(k), wiz.hostAddress(k));
        }
    if (a.hasOption("ns"))
        for (int k = 1; k <= 5; ++k) wiz.nameServer(k) = size_t(k) <= ns.size() ? ns[k - 1] : std::string();
    if (a.hasOption("alias"))
        for (int k = 1; k <= 5; ++k) {
            wiz.aliasName(k).clear();
            wiz.aliasTarget(k).clear();
            if (size_t(k) <= aliases.size()) split(aliases[k - 1], wiz.aliasName(k), wiz.aliasTarget(k));
        }
    if (a.hasOption("mail"))
        for (int k = 1; k <= 5; ++k) wiz.mailServer(k) = size_t(k) <= mail.size() ? mail[k - 1] : std::string();
    // Next, Next, Next, Next, Finish.
    while (wiz.visible) {
        // The wizard clears visible when it ends, and that stops the loop. A page that refuses its
        // input must leave the loop too, as pressing Next again would meet the same input.
        if (!NextClick(s.ws, wiz)) {
            // A page refused its input: the wizard is left, which takes the
            // zone made for it away again.
            FormClose(s.ws, wiz);
            return failed(s);
        }
    }
    // A closed wizard is not yet a success; the zone counts as created when finished reads "TRUE".
    return wiz.finished == "TRUE" ? 0 : failed(s);
}

// The dialog's work is done in the callback given to fastaddbtnClick(), which stands for the user
// at the open window.
int cmdZoneFastadd(Session& s, const Args& a) {
    if (a.words.size() < 3) throw UsageError("zone fastadd ZONE...");
    bool added = true;
    const bool ok = fastaddbtnClick(s.ws, [&](TfastaddFields& f) {
        FormShow(s.ws, f);
        // Adding stops at the first refused name, and GO is then not pressed, so the names
        // accepted before it are not carried out either. The flag is captured by reference,
        // because the result is also needed after the dialog has returned.
        for (size_t i = 2; i < a.words.size() && added; ++i) {
            f.newname = a.words[i];
            added = AddClick(s.ws, f);
        }
        if (added) GOClick(s.ws, f);
    });
    return ok && added ? 0 : failed(s);
}

int cmdZoneDelete(Session& s, const Args& a) {
    if (a.words.size() < 3) throw UsageError("zone delete ZONE");
    const int z = s.openZone(a.words[2]);
    if (z < 0) return failed(s);
    // The button deletes the zone that openZone() has just opened, so that call must come first.
    return deleteprimClick(s.ws) ? 0 : failed(s);
}

// ------------------------------------------------------------ records

int cmdRecordAdd(Session& s, const Args& a) {
    // Six words is the least a record needs: "record", "add", ZONE, TYPE, OWNER and one value. MX
    // with a priority and RP need a seventh, which their branches check.
    if (a.words.size() < 6) throw UsageError("record add ZONE TYPE OWNER VALUE...");
    const std::string type = toUpperAscii(a.words[3]);
    const auto cat = categoryOf(type);
    if (!cat) throw UsageError("record types: A, CNAME, MX, NS, RP");
    const std::string owner = a.words[4];
    const int z = s.openZone(a.words[2]);
    if (z < 0) return failed(s);
    // Name-server and mail-server records belong to the zone itself.
    if ((type == "NS" || type == "MX") && owner != "@" &&
        CanonicalOwner(owner, s.ws.createprimary.dnsname) != CanonicalOwner("@", s.ws.createprimary.dnsname))
        return refuse(s, type + " records are the zone's own: give \"@\" or the zone's name as the owner.");
    // The category row is chosen, with no record index, as a click on it would do; Modify1Click()
    // then works on the clicked node and tells which editor it opened.
    TreeView1MouseDown(s.ws, s.tree, true, 0, 0, NodeRef{z, *cat});
    const OpenedEditor opened = Modify1Click(s.ws, s.tree, s.editors);
    bool ok = false;
    auto& e = s.editors;
    // Each branch asks for both the type and the matching editor. If another editor or none was
    // opened, the last branch ends the command and no field is written into a form that is not in
    // use.
    if (type == "A" && opened == OpenedEditor::Host) {
        e.primhostadd.first = owner;
        e.primhostadd.second = a.words[5];
        ok = saveitClick(s.ws, e.primhostadd);
    } else if (type == "CNAME" && opened == OpenedEditor::Alias) {
        e.primaliasaddform.first = owner;
        e.primaliasaddform.second = a.words[5];
        ok = saveitClick(s.ws, e.primaliasaddform);
    } else if (type == "NS" && opened == OpenedEditor::NameServer) {
        // The editor gets the host alone; the owner was checked above to be the zone itself.
        e.primnameadd.second = a.words[5];
        ok = saveitClick(s.ws, e.primnameadd);
    } else if (type == "MX" && opened == OpenedEditor::MailServer) {
        // record add ZONE MX @ PRIORITY HOST (or HOST with --priority)
        if (a.words.size() >= 7) {
            e.primmailadd.value = a.words[5];
            e.primmailadd.second = a.words[6];
        } else {
            // A number alone is a priority whose host was left out, not a host.
            if (a.words[5].find_first_not_of("0123456789") == std::string::npos)
                throw UsageError("record add ZONE MX @ PRIORITY HOST (or MX @ HOST --priority N)");
            e.primmailadd.value = a.option("priority", "10");
            e.primmailadd.second = a.words[5];
        }
        ok = saveitClick(s.ws, e.primmailadd);
    } else if (type == "RP" && opened == OpenedEditor::Responsible) {
        if (a.words.size() < 7) throw UsageError("record add ZONE RP OWNER MAILBOX TEXT...");
        // This editor's fields are kept in the workspace, not in s.editors, and are saved by a
        // function of their own. All words from the seventh on make up its third field.
        s.ws.primperson.first = owner;
        s.ws.primperson.second = a.words[5];
        s.ws.primperson.third = joined(a.words, 6);
        ok = ResponsibleSave(s.ws);
    } else {
        return failed(s);
    }
    return ok ? 0 : failed(s);
}

// Finds the record by owner and value in the zone's list, then selects its tree row and presses
// Delete, so the same confirmation is asked as in the window.
int cmdRecordDelete(Session& s, const Args& a) {
    if (a.words.size() < 6) throw UsageError("record delete ZONE TYPE OWNER VALUE...");
    const std::string type = toUpperAscii(a.words[3]);
    const auto cat = categoryOf(type);
    if (!cat) throw UsageError("record types: A, CNAME, MX, NS, RP");
    const int z = s.openZone(a.words[2]);
    if (z < 0) return failed(s);
    const auto& zp = s.ws.createprimary;
    const std::string& zone = zp.dnsname;
    // Points at the workspace's own list, not at a copy, so the size compared at the end shows
    // whether the deletion took place. The numbers are those of categoryOf().
    const TextList* list = *cat == 1   ? &zp.nameservers
                           : *cat == 2 ? &zp.mailservers
                           : *cat == 3 ? &zp.hostaddrs
                           : *cat == 4 ? &zp.aliases
                                       : &zp.responsible;
    const std::vector<std::string> wanted(a.words.begin() + 5, a.words.end());
    const bool nameValue = type != "A";
    int found = -1;
    for (size_t k = 0; k < list->size() && found < 0; ++k) {
        std::vector<std::string> f = fields((*list)[k]);
        size_t t = 1;
        if (t < f.size() && toUpperAscii(f[t]) == "IN") ++t;
        if (t + 1 + wanted.size() > f.size()) continue;
        if (CanonicalOwner(f[0], zone) != CanonicalOwner(a.words[4], zone)) continue;
        bool same = true;
        for (size_t i = 0; i < wanted.size() && same; ++i) {
            const std::string& have = f[t + 1 + i];
            // Names are compared in their absolute form, while addresses and the priority of an MX
            // record must match as text. So "MX @ 10 mail" finds the host mail.big.tld. in the
            // zone big.tld, but "010" does not find the priority 10.
            const bool isName = nameValue && !(type == "MX" && i == 0);
            same = isName ? CanonicalOwner(have, zone) == CanonicalOwner(wanted[i], zone) : have == wanted[i];
        }
        // The loop ends with the first match, so of two equal records one is deleted.
        if (same) found = int(k);
    }
    if (found < 0) return refuse(s, "The zone " + zone + " has no such " + type + " record.", "Error");
    const size_t before = list->size();
    // The record's index in the list serves as its row under the category, so the tree must show
    // the records in list order.
    TreeView1MouseDown(s.ws, s.tree, true, 0, 0, NodeRef{z, *cat, found});
    Delete1Click(s.ws, s.tree, s.editors);
    // Delete1Click() gives no result to test; a shorter list is the proof. A declined question
    // leaves the size as it was and ends as a failure.
    return list->size() < before ? 0 : failed(s);
}

int cmdSoaSet(Session& s, const Args& a) {
    if (a.words.size() < 5)
        throw UsageError("soa set ZONE FIELD VALUE (FIELD: user serial refresh retry expire minimum)");
    const std::string field = toLowerAscii(a.words[3]);
    // The field's position among the SOA rows of the tree; it selects both the row to click and
    // the editor field to write.
    int row = -1;
    for (size_t i = 0; i < kSoaValueNodes.size(); ++i)
        if (toLowerAscii(std::string(kSoaValueNodes[i])) == field) row = int(i);
    if (row < 0) throw UsageError("SOA fields: user serial refresh retry expire minimum");
    const int z = s.openZone(a.words[2]);
    if (z < 0) return failed(s);
    TreeView1MouseDown(s.ws, s.tree, true, 0, 0, NodeRef{z, 0, row});
    // The double click must really have opened the SOA editor, as it is what loads the values that
    // SoaEditorSave() writes back along with the changed one.
    if (TreeView1DblClick(s.ws, s.tree, s.editors) != OpenedEditor::Soa) return failed(s);
    auto& f = s.ws.sourceofauthority;
    // The order must match kSoaValueNodes, since row indexes both: row 2 writes refresh.
    std::string* target[] = {&f.user, &f.serial, &f.refresh, &f.retry, &f.expire, &f.minimum};
    *target[row] = a.words[4];
    return SoaEditorSave(s.ws) ? 0 : failed(s);
}

// ------------------------------------------------------------ secondary and reverse

int cmdSecondaryAdd(Session& s, const Args& a) {
    if (a.words.size() < 4) throw UsageError("secondary add ZONE MASTER-IP");
    TcreatenewsecFields dlg;
    createsecwizClick(s.ws, dlg);
    dlg.newname = a.words[2];
    dlg.Button1Click(s.ws);
    if (dlg.page != TcreatenewsecFields::Page::Two) return failed(s);
    dlg.ipone = a.words[3];
    const size_t before = s.ws.maindata.secdns.size();
    dlg.OKBtnClick(s.ws, s.sectree);
    // OKBtnClick() is judged by its effect: one more secondary zone than before.
    return s.ws.maindata.secdns.size() > before ? 0 : failed(s);
}

int cmdSecondaryDelete(Session& s, const Args& a) {
    if (a.words.size() < 3) throw UsageError("secondary delete ZONE");
    // Case and one closing dot do not matter, so "Big.TLD." finds the zone big.tld.
    std::string zone = toLowerAscii(a.words[2]);
    if (!zone.empty() && zone.back() == '.') zone.pop_back();
    for (int n = 0; n < s.sectree.nodeCount(); ++n) {
        // Zones are the root nodes of this tree; their child nodes are passed over, even if the
        // text should match.
        if (!s.sectree.isRoot(n) || toLowerAscii(s.sectree.nodeAt(n)->text) != zone) continue;
        const size_t before = s.ws.maindata.secdns.size();
        // The click selects the node that the Delete button then works on. The function returns
        // right after it, so the loop does not go on over a tree that has just changed.
        TreeView2MouseDown(s.ws, s.sectree, MouseButton::Left, 0, 0, n);
        deletesecondarybtnClick(s.ws, s.sectree);
        return s.ws.maindata.secdns.size() < before ? 0 : failed(s);
    }
    return refuse(s, "The zone " + a.words[2] + " is not a secondary zone of the server " + s.ws.main.servername + ".",
                  "Error");
}

int cmdReverseGenerate(Session& s, const Args& a) {
    const std::string shared = a.option("shared", "ask");
    // Stored in the prompter's answers, where choose() reads it when an address has several names.
    // It has to be set before the generator starts.
    if (shared == "first") s.p.answers.shared = SharedAnswer::First;
    else if (shared == "fail") s.p.answers.shared = SharedAnswer::Fail;
    else if (shared == "ask") s.p.answers.shared = SharedAnswer::Ask;
    else throw UsageError("--shared first|ask|fail");
    return GenerateReverseMapping(s.ws) ? 0 : failed(s);
}

int cmdReverseRanges(Session& s, const Args& a) {
    // reverse ranges                      list
    // reverse ranges add FROM TO MASTER   "Specify IPs to be Serviced"
    // reverse ranges delete ZONE
    // The zone of each range is the second field of its boot line; the
    // window's list shows only the addresses.
    auto zoneOf = [&s](size_t i) {
        // The display list and the boot lines are parallel, so one index serves both. A missing or
        // short line gives an empty zone name instead of a read past the end.
        const auto& lines = s.ws.main.secrevlines;
        const std::vector<std::string> f = i < lines.size() ? fields(lines[i]) : std::vector<std::string>{};
        return f.size() > 1 ? f[1] : std::string();
    };
    if (a.words.size() == 2) {
        for (size_t i = 0; i < s.ws.main.secrevdisplay.size(); ++i)
            std::cout << zoneOf(i) << "  " << s.ws.main.secrevdisplay[i] << "\n";
        return 0;
    }
    const std::string verb = a.words[2];
    if (verb == "add") {
        if (a.words.size() < 6) throw UsageError("reverse ranges add FROM-IP TO-IP MASTER-IP");
        TreverseipFields dlg;
        addreversebtnClick(s.ws, dlg);
        dlg.fromip = a.words[3];
        dlg.toip = a.words[4];
        dlg.primip = a.words[5];
        // Button1Click() puts the range into the dialog's list, and Button2Click() takes the list
        // over. The list must have grown before the second button is pressed, otherwise a refused
        // range would look like a success.
        const size_t before = dlg.reversebox.size();
        dlg.Button1Click(s.ws);
        if (dlg.reversebox.size() <= before) return failed(s);
        return dlg.Button2Click(s.ws) ? 0 : failed(s);
    }
    if (verb == "delete") {
        if (a.words.size() < 4) throw UsageError("reverse ranges delete ZONE");
        std::string zone = toUpperAscii(a.words[3]);
        if (!zone.empty() && zone.back() == '.') zone.pop_back();
        for (size_t i = 0; i < s.ws.main.secrevdisplay.size(); ++i) {
            if (toUpperAscii(zoneOf(i)) != zone) continue;
            const size_t before = s.ws.main.secrevlines.size();
            // Select, then delete, as in the window. The return follows at once because the
            // indexes behind the removed line no longer fit.
            secrevdisplayClick(s.ws, int(i));
            deletereversebtnClick(s.ws, int(i));
            return s.ws.main.secrevlines.size() < before ? 0 : failed(s);
        }
        return refuse(s, "No reverse range of the zone " + a.words[3] + ".", "Error");
    }
    throw UsageError("reverse ranges [add FROM TO MASTER | delete ZONE]");
}

// ------------------------------------------------------------ operations

int cmdServerControl(Session& s, const Args& a) {
    static const std::map<std::string, ServerCommand> kCommands = {
        {"start", ServerCommand::Start},          {"stop", ServerCommand::Stop},
        {"reload", ServerCommand::Reload},        {"restart", ServerCommand::Restart},
        {"stats", ServerCommand::ViewStatistics}, {"dump", ServerCommand::ViewDatabase}};
    // The lookup cannot miss: the command table registers this function for exactly the six words
    // of the map. A new server command needs an entry in both.
    const ServerCommand command = kCommands.at(a.words[1]);
    Timer servertimer(10000);
    ServerControl control(s.ws, servertimer);
    bool viewed = false;
    // The statistics and the database dump are meant for a viewer window; here they are printed to
    // standard output, and the flag records that there was something to show.
    control.env.showViewer = [&viewed](const std::vector<std::string>& lines) {
        viewed = true;
        for (const std::string& l : lines) std::cout << l << "\n";
    };
    // Only messages added during the run count, so ones shown while the server was loaded do not
    // make the command fail.
    const size_t shownBefore = s.p.shown.size();
    control.run(command);
    // A failure's status line repeats the message just shown: it is said once.
    const std::string& status = s.p.lastStatus;
    // True when the last message ends with the status text. After the message "Error: no answer"
    // the status "no answer" is not printed again.
    const bool repeated = s.p.shown.size() > shownBefore && s.p.shown.back().size() >= status.size() &&
                          s.p.shown.back().compare(s.p.shown.back().size() - status.size(), status.size(), status) == 0;
    if (!status.empty() && !repeated) std::cerr << "Status: " << status << "\n";
    if (s.p.shown.size() > shownBefore) return failed(s);
    const bool view = command == ServerCommand::ViewDatabase || command == ServerCommand::ViewStatistics;
    // The two viewing commands succeed only if the viewer was called; for the others it is enough
    // that no message appeared.
    return !view || viewed ? 0 : failed(s);
}

int cmdBackup(Session& s, const Args&) { return BackupServer(s.ws) ? 0 : failed(s); }
int cmdRestore(Session& s, const Args&) { return RestoreServer(s.ws) ? 0 : failed(s); }

// The signal handler may do little more than set a variable of this type; the real stopping is
// done by the test itself when it next asks the callback.
volatile std::sig_atomic_t testInterrupted = 0;
void interruptTest(int) { testInterrupted = 1; }

// Test Server: every zone served by a throwaway named and compared with its
// file. 0 when every zone passed, 1 when one failed or the test was
// interrupted, 3 when no test could run.
int cmdTest(Session& s, const Args&) {
    // Ctrl-C or SIGTERM stops the test the way Cancel does: the throwaway
    // server is stopped and its folder removed before the command ends.
    struct sigaction on {
    }, oldInt{}, oldTerm{};
    // The whole structure was emptied at its declaration, so no flags are set, and no further
    // signals are blocked while the handler runs.
    on.sa_handler = interruptTest;
    sigemptyset(&on.sa_mask);
    // Cleared before the handlers go in, so a signal that arrives right after is not wiped out.
    testInterrupted = 0;
    sigaction(SIGINT, &on, &oldInt);
    sigaction(SIGTERM, &on, &oldTerm);
    // Returning false from the progress callback asks the test to cancel.
    const TestReport r = TestActiveServer(s.ws, [](const TestProgress&) { return testInterrupted == 0; });
    // The former handling is put back as soon as the test has returned, so Ctrl-C during the
    // report acts as it did before.
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    // Asked before the error text, so an interrupted test ends with 1 even if it also left an
    // error.
    if (r.cancelled) {
        std::cerr << "The test was interrupted; its server has been stopped.\n";
        return 1;
    }
    if (!r.error.empty()) {
        std::cerr << "Error: " << TestReportText(r);
        return 3;
    }
    std::cout << TestReportText(r);
    return r.allPassed() ? 0 : 1;
}

// The BIND 9 configuration the active server's boot file stands for, as it
// is written beside the boot file (the file itself is not touched).
int cmdExportNamedConf(Session& s, const Args&) {
    auto boot = platform::locate(s.ws.drives, s.ws.main.path, s.ws.main.inifile);
    if (!boot) return refuse(s, "The boot file of the server cannot be found.", "Error");
    // The settings are stored under the server's key; the plain name stands in when no key is
    // loaded.
    const std::string server = s.ws.maindata.tobelname.empty() ? s.ws.main.servername : s.ws.maindata.tobelname;
    // The text is composed in memory and printed, so named.conf itself is not written here. An
    // empty result is treated as an unreadable boot file.
    const std::string text = ComposeNamedConf(s.ws, server, *boot, LoadBind9Settings(s.ws, server));
    if (text.empty()) return refuse(s, "The boot file " + boot->string() + " cannot be read.", "Error");
    std::cout << text;
    return 0;
}

// ------------------------------------------------------------ the command table

// Read: runs on a scratch copy only (loading a server rewrites its boot file).
// Write: a scratch run first; only when it completes without a question is the
// command run on the real files. Direct: runs on the real files (server
// commands, which change no files but talk to the name server).
enum class Kind { Read, Write, Direct };

// One row of the command table. The kind decides in Run() how the command is carried out, and
// needsServer makes runHere() load a server before run is called, so such a command can rely on a
// filled workspace.
struct Command {
    std::string name;  // one or two words
    Kind kind;
    bool needsServer;
    std::function<int(Session&, const Args&)> run;
    std::string usage;
    std::string help;
};

const std::string kQuestionsHelp =
    "Questions the window would ask are answered by --yes / --no; one that no flag answers stops the\n"
    "command with exit code 2 and changes nothing. Questions that only confirm what the arguments\n"
    "say (a name taken against the zone, the folder named by --boot-dir, a server named without an\n"
    "address record) count as answered by the arguments; --strict asks them too.\n";

// Built once and then left unchanged, because findCommand() hands out pointers to its rows. One
// function may serve several rows, as cmdServerControl does, and then tells them apart by the
// second word.
const std::vector<Command>& commands() {
    static const std::vector<Command> k = {
        {"setup", Kind::Write, false, cmdSetup, "setup [FIELD [VALUE...]] | setup drive LETTER [FOLDER|--remove]",
         "Shows or sets the \"Setup\" tab's fields: email, default-secondary, nic-mailto, nic-server,\n"
         "nic-addr, nic-name, ns1..ns5, mail1..mail5, host1..host5, alias1..alias5, serial, refresh,\n"
         "retry, expire, minimum, autoback (on|off), and the drive table (drive LETTER FOLDER).\n"},
        {"servers", Kind::Read, false, cmdServers, "servers",
         "Lists the managed servers (* marks the selected one).\n"},
        {"server create", Kind::Write, false, cmdServerCreate,
         "server create NAME --domain DOMAIN --boot-dir DIR [--data-dir DIR] [--os OS] [--email ADDR]\n"
         "              [--serial N] [--refresh N] [--retry N] [--expire N] [--minimum N]",
         "The New Server Wizard: the boot file named.boot goes into --boot-dir (made when missing), the\n"
         "zone files into --data-dir (default: DIR/vardolin/zones). The new server becomes selected.\n"
         "--os: \"Windows 95\", \"Windows NT 4.X\" (default), \"Windows NT 3.X\", \"Windows NT 3.X with Shell\".\n"
         "An existing named.boot in DIR is overwritten only with --yes.\n"},
        {"server show", Kind::Read, false, cmdServerShow, "server show NAME",
         "Loads the server and shows its facts.\n"},
        {"server select", Kind::Write, false, cmdServerSelect, "server select NAME",
         "Does what the server selector does (loads the server, writes its boot file back, the automatic\n"
         "backup when it is on) and makes it the server of later commands.\n"},
        {"server delete", Kind::Write, false, cmdServerDelete, "server delete NAME --yes",
         "Deletes the server and the files its boot file names (listed first; --yes to go on).\n"},
        {"server set", Kind::Write, false, cmdServerSet, "server set NAME FIELD [VALUE]",
         "Shows or sets the BIND 9 settings of the server and writes its named.conf again: listen-address\n"
         "(an address, or any), listen-port, notify (yes|no), rndc-address, rndc-port, rndc-key (a key\n"
         "file, or default), system-service (yes|no); catalog zones: catalog-publish (yes|no), catalog-zone\n"
         "(a name, or default), catalog-secondaries (ADDR[,ADDR...] or none; ADDR is 192.0.2.7 or\n"
         "\"192.0.2.7 port 5301\"), catalog-follow (the primary's address, or no), catalog-follow-zone.\n"},
        {"zones", Kind::Read, true, cmdZones, "zones [--secondary]", "Lists the primary (or secondary) zones.\n"},
        {"zone show", Kind::Read, true, cmdZoneShow, "zone show ZONE [--json]",
         "Shows the zone's SOA and records, one a line: OWNER TYPE VALUE; kept lines as \"; other: ...\".\n"},
        {"zone create", Kind::Write, true, cmdZoneCreate,
         "zone create ZONE [--serial N --refresh N --retry N --expire N --minimum N]\n"
         "                 [--host NAME=IP]... [--ns NAME]... [--alias ALIAS=TARGET]... [--mail NAME]...",
         "The Primary Zone Wizard, up to five of each row; rows not given keep the Setup defaults.\n"},
        {"zone fastadd", Kind::Write, true, cmdZoneFastadd, "zone fastadd ZONE...",
         "Fast Add: several zones at once.\n"},
        {"zone delete", Kind::Write, true, cmdZoneDelete, "zone delete ZONE --yes", "Delete Primary.\n"},
        {"record add", Kind::Write, true, cmdRecordAdd,
         "record add ZONE A OWNER IP | CNAME ALIAS TARGET | NS @ HOST | MX @ PRIORITY HOST |\n"
         "           RP OWNER MAILBOX TEXT...",
         "Adds a record through its editor, with the editor's checks and messages.\n"},
        {"record delete", Kind::Write, true, cmdRecordDelete, "record delete ZONE TYPE OWNER VALUE... --yes",
         "Deletes the record with this owner and value (as the tree's Delete does).\n"},
        {"soa set", Kind::Write, true, cmdSoaSet, "soa set ZONE user|serial|refresh|retry|expire|minimum VALUE",
         "Sets one SOA value through the SOA editor.\n"},
        {"secondary add", Kind::Write, true, cmdSecondaryAdd, "secondary add ZONE MASTER-IP",
         "Create a new Secondary Zone.\n"},
        {"secondary delete", Kind::Write, true, cmdSecondaryDelete, "secondary delete ZONE --yes",
         "Deletes a secondary zone.\n"},
        {"reverse generate", Kind::Write, true, cmdReverseGenerate, "reverse generate [--shared first|ask|fail]",
         "The reverse mapping generator. An address used by several host names: first - the first name\n"
         "listed gets the PTR record; ask (default) - stop with exit code 2; fail - stop with exit code 1.\n"},
        {"reverse ranges", Kind::Write, true, cmdReverseRanges,
         "reverse ranges [add FROM-IP TO-IP MASTER-IP | delete ZONE]",
         "Lists, adds or deletes the secondary reverse zones (\"Specify IPs to be Serviced\").\n"},
        {"server start", Kind::Direct, true, cmdServerControl, "server start", "Runs ndc.exe start.\n"},
        {"server stop", Kind::Direct, true, cmdServerControl, "server stop", "Runs ndc.exe stop.\n"},
        {"server reload", Kind::Direct, true, cmdServerControl, "server reload", "Runs ndc.exe reload.\n"},
        {"server restart", Kind::Direct, true, cmdServerControl, "server restart", "Runs ndc.exe restart.\n"},
        {"server stats", Kind::Direct, true, cmdServerControl, "server stats", "Shows the server's statistics.\n"},
        {"server dump", Kind::Direct, true, cmdServerControl, "server dump", "Shows the server's database dump.\n"},
        {"backup", Kind::Write, true, cmdBackup, "backup", "Backs up the server's files into dnsbackup.\n"},
        {"restore", Kind::Write, true, cmdRestore, "restore", "Restores the server's files from dnsbackup.\n"},
        {"export named-conf", Kind::Read, true, cmdExportNamedConf, "export named-conf",
         "Prints the BIND 9 configuration written beside the server's boot file.\n"},
        {"test", Kind::Direct, true, cmdTest, "test",
         "Test Server: serves the server's zones with a throwaway named on 127.0.0.1 and compares every\n"
         "answer with the zone files. Exit code 0 when every zone passed, 1 when one failed (listed).\n"},
    };
    return k;
}

const Command* findCommand(const std::vector<std::string>& words) {
    if (words.empty()) return nullptr;
    // Two-word names are tried first, then the first word alone. "zone show big.tld" is found as
    // "zone show", while "setup email ADDRESS" has no two-word entry and falls back to "setup".
    if (words.size() >= 2)
        for (const Command& c : commands())
            if (c.name == words[0] + " " + words[1]) return &c;
    for (const Command& c : commands())
        if (c.name == words[0]) return &c;
    return nullptr;
}

void printUsage(std::ostream& out) {
    out << "Usage: vardolin-cli [--server NAME] [--yes|--no] [--strict] [--dry-run] COMMAND ...\n\nCommands:\n";
    for (const Command& c : commands()) out << "  " << c.usage << "\n";
    out << "\n"
        << kQuestionsHelp
        << "--dry-run (commands that write): shows a unified diff of every file the command would change\n"
           "and writes nothing.\n"
           "Exit codes: 0 done, 1 refused by a check, 2 a question no flag answered, 3 I/O or platform error.\n"
           "'vardolin-cli COMMAND --help' describes one command.\n";
}

// Runs the command on the real files, in this process.
int runHere(const Command& c, const Args& a, const Answers& answers) {
    // Session, server, command and finish() run in this order inside one try block, so an
    // exception from any of them becomes an exit code. An unanswered question jumps over finish(),
    // as does every code other than 0.
    try {
        Session s(answers);
        // Without --server the name is empty, and useServer() decides which server is meant.
        if (c.needsServer && !s.useServer(a.option("server"))) return failed(s);
        const int code = c.run(s, a);
        // finish() belongs to commands that write; when it fails, the command ends with 3 although
        // its own part went well.
        if (c.kind == Kind::Write && code == 0 && !s.finish()) return 3;
        return code;
    } catch (const Unanswered& q) {
        // The question is repeated with its title and buttons, followed by the flags that would
        // have answered it, so the command can be given again with one of them.
        std::cerr << q.title << ": " << q.text << "\n"
                  << "Question not answered: the command stopped"
                  << (q.options.empty() ? "" : " (answer it with " + q.options + ")") << ".\n";
        return 2;
    } catch (const Refused& r) {
        std::cerr << "Attention!: " << r.what() << "\n";
        return 1;
    } catch (const UsageError& u) {
        std::cerr << "vardolin-cli: " << u.what() << "\nUsage: vardolin-cli " << c.usage << "\n";
        return 1;
    }
}

}  // namespace

// Checks the command line in full before anything is run, then chooses by the command's kind. A
// writing command normally runs twice, first in the scratch run and then on the real files, and
// both runs get the same constant answers.
int Run(const std::vector<std::string>& argv) {
    Args a;
    try {
        a = parse(argv);
    } catch (const UsageError& u) {
        std::cerr << "vardolin-cli: " << u.what() << "\n";
        return 1;
    }
    const Command* c = findCommand(a.words);
    if (!c) {
        // Help that was asked for goes to standard output with code 0; the same text after a
        // mistake goes to standard error with code 1, so it does not mix with output a script
        // reads.
        if (a.words.empty() && a.flag("help")) {
            printUsage(std::cout);
            return 0;
        }
        if (!a.words.empty()) std::cerr << "vardolin-cli: unknown command '" << a.words[0] << "'\n";
        printUsage(std::cerr);
        return 1;
    }
    // Comes before the check of the flags, so help is given even beside an unknown option.
    if (a.flag("help")) {
        std::cout << "Usage: vardolin-cli [--server NAME] [--yes|--no] [--strict] [--dry-run] " << c->usage << "\n\n"
                  << c->help;
        if (c->kind == Kind::Write) std::cout << "\n" << kQuestionsHelp;
        return 0;
    }
    static const std::set<std::string> kFlags = {"yes",  "no",   "strict",    "dry-run",
                                                 "help", "json", "secondary", "remove"};
    // All flags are checked against one common list, not per command: --json is accepted with any
    // command and simply has no effect where it is not read.
    for (const std::string& f : a.flags)
        if (!kFlags.count(f)) {
            std::cerr << "vardolin-cli: unknown option --" << f << "\n";
            return 1;
        }
    // answer() tries yes before no, so without this check --yes would quietly win.
    if (a.flag("yes") && a.flag("no")) {
        std::cerr << "vardolin-cli: --yes and --no exclude each other\n";
        return 1;
    }
    Answers answers;
    answers.yes = a.flag("yes");
    answers.no = a.flag("no");
    answers.strict = a.flag("strict");

    // These commands talk to a running server or start one, so a scratch run would not be a mere
    // trial; they go straight to runHere().
    if (c->kind == Kind::Direct) {
        if (a.flag("dry-run")) {
            std::cerr << "vardolin-cli: '" << c->name << "' writes no files; --dry-run does not apply\n";
            return 1;
        }
        return runHere(*c, a, answers);
    }

    // Everything a command may write, and for server create the folders it
    // is to make.
    std::vector<fs::path> guarded = GuardedFolders();
    for (const char* o : {"boot-dir", "data-dir"})
        if (a.hasOption(o)) {
            std::error_code ec;
            // Made absolute, as the wizard's folders are, so that the guarded path and the path
            // written to are the same.
            guarded.push_back(fs::absolute(a.option(o), ec));
        }
    const bool dryRun = a.flag("dry-run");
    // Diffs are asked for only in a dry run of a writing command. The callback is the same
    // runHere() as in the real run, so the checks and questions are the same too.
    ScratchResult r = RunInScratch(guarded, dryRun && c->kind == Kind::Write, [&] { return runHere(*c, a, answers); });
    // This is a failure of the scratch run itself, not of the command; nothing has been done to
    // the real files, and the command is not tried on them.
    if (!r.failure.empty()) {
        std::cerr << "Error: the command could not be tried on a scratch copy first: " << r.failure << "\n";
        return 3;
    }
    // The command ends here if it only reads, did not succeed or was a dry run, and the collected
    // output is passed on. After a successful writing run that output is dropped instead, because
    // the real run below prints its own and each message would appear twice.
    if (c->kind == Kind::Read || r.code != 0 || dryRun) {
        std::cout << r.out;
        std::cerr << r.err;
        if (dryRun && c->kind == Kind::Write) {
            std::cout << r.diffs;
            if (r.code == 0 && r.diffs.empty()) std::cerr << "No file would change.\n";
        }
        std::cout.flush();
        return r.code;
    }
    // The scratch run went through: the same command on the real files.
    return runHere(*c, a, answers);
}

}  // namespace vardolin::cli
