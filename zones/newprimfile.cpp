#include "zones/newprimfile.h"

#include <algorithm>
#include <system_error>

#include "core/dialogs.h"
#include "core/text.h"
#include "core/tld.h"
#include "platform/files.h"
#include "server/bootfile.h"
#include "server/notifications.h"
#include "zones/notifications.h"
#include "zones/records.h"
#include "zones/zonefile.h"

namespace vardolin {

namespace {

using std::string_view;

constexpr string_view kFive = "     ";

void attention(Workspace& ws, string_view text) { ws.prompter.message(text, "Attention!"); }

// A and b name the same zone: equal without regard to case, a final "." on
// either side not counted.
bool sameZone(string_view a, string_view b) {
    if (a.ends_with('.')) a.remove_suffix(1);
    if (b.ends_with('.')) b.remove_suffix(1);
    return equalsIgnoreCase(a, b);
}

// A zone name (without its final dot) that a name server reads as one: labels
// of 1 to 63 characters, at most 253 characters in all, no control characters
// (a tab would split the SOA owner in two).
bool readableZoneName(string_view zone) {
    if (zone.empty() || zone.size() > 253) return false;
    size_t label = 0;
    for (char ch : zone) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x21 || c == 0x7F) return false;
        if (c == '.') {
            if (label == 0) return false;
            label = 0;
        } else if (++label > 63) {
            return false;
        }
    }
    return label > 0;
}

// The first file of a new zone (the wizard completes it): the SOA with the
// server's name as primary server and the administrator's address as contact,
// fixed timers, empty record sections.
std::string newZoneText(string_view zone, string_view serverName, string_view email) {
    std::string soa;
    soa.append(zone).append(".     IN       SOA       ");
    soa.append(serverName).append(".").append(zone).append(". ");
    soa.append(email).append(" (");
    const std::vector<std::string> lines = {
        ";[*-Vardolin-*]",
        ";Primary / Forward Mapping File",
        ";Origin added to names not ending in a dot :" + std::string(zone),
        ";",
        ";[SOA]",
        soa,
        "96110801",
        "1080",
        "3600",
        "604800",
        "86400",
        ")",
        ";",
        ";[Name Servers]",
        ";",
        ";[Mail Servers]",
        ";",
        ";[Host Addresses]",
        ";",
        ";[Aliases]",
        ";",
        ";[Text Files]",
        ";",
        ";[Responsible Persons]",
        ";",
    };
    return platform::joinLinesCrLf(lines);
}

bool hasWritableSoa(const TcreateprimaryFields& z) { return z.sourceofauth.size() >= 8 && !z.sourceofauth[0].empty(); }

std::string ownerOf(string_view line) { return std::string(line.substr(0, std::min(line.find(' '), line.size()))); }

}  // namespace

// ---------------------------------------------------------------- shared

std::string NewZoneName(std::string_view typed) {
    std::string zone = toLowerAscii(typed);
    if (zone.ends_with('.')) zone.pop_back();
    return zone;
}

bool CheckNewZoneName(Workspace& ws, std::string_view typed, const std::vector<std::string>& alsoTaken) {
    if (!EndsWithTld(typed, ws.tldform.toplist)) {
        std::string text = "You have entered an invalid name for a zone.";
        // A name that only lacks its top-level domain in the list is told
        // where the list is extended.
        const std::string tld = LastLabel(typed);
        if (!tld.empty() && !HasIllegalChars(typed) && readableZoneName(NewZoneName(typed)))
            text += "\n\n" + UnlistedTldHint(tld);
        attention(ws, text);
        return false;
    }
    if (HasIllegalChars(typed)) {
        attention(ws, "You have entered illegal characters. Re-Enter.");
        return false;
    }
    if (!readableZoneName(NewZoneName(typed))) {
        attention(ws, "You have entered an invalid name for a zone.");
        return false;
    }
    auto taken = [&](const std::vector<std::string>& names) {
        return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return sameZone(n, typed); });
    };
    if (taken(ws.maindata.primdns) || taken(ws.maindata.secdns) || taken(alsoTaken)) {
        attention(ws, "A Zone by that name already exists.");
        return false;
    }
    return true;
}

void AppendPrimaryEntry(Workspace& ws, const std::string& zone, const std::string& file) {
    ws.maindata.primfiles.push_back(toLowerAscii(file));
    ws.maindata.primdns.push_back(zone);
    std::string line;
    line.reserve(zone.size() + kFive.size() + file.size());
    line.append(zone).append(kFive).append(file);
    ws.main.primlines.push_back(std::move(line));
}

void DropLastPrimaryEntry(Workspace& ws) {
    if (!ws.maindata.primfiles.empty()) ws.maindata.primfiles.pop_back();
    if (!ws.maindata.primdns.empty()) ws.maindata.primdns.pop_back();
    if (!ws.main.primlines.empty()) ws.main.primlines.pop_back();
}

void NewZoneFile::undo() const {
    std::error_code ec;
    if (previous) (void)platform::writeFileAtomic(path, *previous);
    else std::filesystem::remove(path, ec);
}

std::optional<NewZoneFile> WriteNewZoneFile(Workspace& ws, const std::filesystem::path& target,
                                            std::string_view fileName, std::string_view bytes, platform::Sweep sweep) {
    NewZoneFile made{target, std::nullopt};
    std::error_code ec;
    if (std::filesystem::is_regular_file(target, ec)) made.previous = platform::readFile(target);
    const platform::WriteResult r = platform::writeFileAtomic(target, bytes, sweep);
    if (!r) {
        if (ws.prompter.progressVisible()) HideProgress(ws.prompter);
        ws.prompter.message("The zone file " + std::string(fileName) + " could not be written: " + r.error + ".",
                            "Error...");
        return std::nullopt;
    }
    return made;
}

// ---------------------------------------------------------------- the dialog

void createprimwizClick(Workspace&, TcreatenewprimFields& form) { form.visible = true; }

void CancelBtnClick(Workspace&, TcreatenewprimFields& form) { form.visible = false; }

bool CreatePrimaryZone(Workspace& ws, TcreatenewprimFields& form) {
    auto& md = ws.maindata;
    if (form.newname == kHiddenZoneName) {
        ws.main.Button1Visible = true;
        attention(ws, "Background Form Now Accessable.");
        return false;
    }
    if (!CheckNewZoneName(ws, form.newname)) return false;

    const std::string zone = NewZoneName(form.newname);
    ws.cwd = md.datapath;
    const std::string file = zone + ".DNS";
    const std::string oldFileName = md.primfilename;
    md.primfilename = file;

    ShowProgress(ws.prompter, 20);
    form.visible = false;

    // Puts the dialog back as it was when a file cannot be written.
    auto fail = [&] {
        md.primfilename = oldFileName;
        if (ws.prompter.progressVisible()) HideProgress(ws.prompter);
        form.visible = true;
        return false;
    };

    const auto target = ws.locateForWrite(file);
    if (!target) {
        HideProgress(ws.prompter);
        ws.prompter.message("The zone file " + file + " could not be written: the data directory " + md.datapath +
                                " cannot be reached.",
                            "Error...");
        return fail();
    }
    const auto made = WriteNewZoneFile(ws, *target, file, newZoneText(zone, ws.main.servername, ws.main.emailaddr));
    if (!made) return fail();

    const std::string oldZoneName = md.primdnsname;
    md.primdnsname = zone;
    AppendPrimaryEntry(ws, zone, file);
    if (!SaveBootFile(ws)) {
        // The boot file on disk is the old one: the zone must not stay
        // half-made in the catalogue or the data directory.
        DropLastPrimaryEntry(ws);
        md.primdnsname = oldZoneName;
        made->undo();
        return fail();
    }
    LoadZone(ws, file, zone);
    SaveBootFile(ws);

    md.primfilename = file;
    form.newname.clear();
    ws.notifications<ZoneNotifications>().zoneAwaitsWizard.notify(zone);
    return true;
}

// ---------------------------------------------------------------- deletion

bool deleteprimClick(Workspace& ws) { return deleteprimClick(ws, ws.maindata.primdnsname); }

bool deleteprimClick(Workspace& ws, std::string_view zoneName) {
    auto& md = ws.maindata;
    const std::string zone(zoneName);
    const bool selected = !zone.empty() && std::any_of(md.primdns.begin(), md.primdns.end(),
                                                       [&](const std::string& z) { return equalsIgnoreCase(z, zone); });
    if (!selected) {
        ws.prompter.message("You must first select a Zone.", "Error");
        return false;
    }
    if (md.stealth == "ON") {
        md.stealth = "OFF";
    } else {
        const Button b = ws.prompter.messageButtons("Are you sure you want to delete " + zone + "?", "Question!",
                                                    {Button::OK, Button::Cancel});
        if (b != Button::OK) return false;
    }

    ws.prompter.setBusy(true);
    ShowProgress(ws.prompter, 50);
    const bool deleted = DeletePrimaryZone(ws, zone);
    ShowProgress(ws.prompter, 75);
    if (!ws.notifications<ZoneNotifications>().wizardShowing)
        ws.notifications<ServerNotifications>().primaryZonesChanged.notify();
    ShowProgress(ws.prompter, 100);
    HideProgress(ws.prompter);
    ws.prompter.setBusy(false);
    return deleted;
}

bool DeletePrimaryZone(Workspace& ws, std::string_view zoneName) {
    auto& md = ws.maindata;
    auto& z = ws.createprimary;
    const std::string zone(zoneName);
    ws.debug.line("--Begin Deleting Primary File: " + zone);

    const auto entry = std::find_if(md.primdns.begin(), md.primdns.end(),
                                    [&](const std::string& d) { return equalsIgnoreCase(d, zone); });
    if (entry == md.primdns.end() || size_t(entry - md.primdns.begin()) >= md.primfiles.size()) {
        attention(ws, "Primary Zone processing Error. Please restore server.");
        return false;
    }
    const std::string file = md.primfiles[size_t(entry - md.primdns.begin())];

    // The host deletes below save the zone: it becomes the current zone,
    // saved into this zone's file.
    md.primfilename = file;
    md.primdnsname = *entry;
    const bool loaded = LoadZone(ws, file, zone);
    RefreshZoneViews(ws);

    if (loaded && hasWritableSoa(z)) {
        // Each host goes through the host editor's delete, always the first
        // one: it leaves the reverse exclusion list and the zone is saved.
        // The file goes away after them, so these saves are not held to what
        // the zone meant or to whether the name server would load it.
        TprimhostaddFields editor;  // never shown: the tree is left alone
        const size_t hosts = z.hostaddrs.size();
        const bool checks = ws.checkzonesaves;
        ws.checkzonesaves = false;
        for (size_t k = 0; k < hosts; ++k)
            if (!OpenHost(ws, editor, 0, true)) {
                ws.checkzonesaves = checks;
                return false;  // the user has been told; the zone stays
            }
        ws.checkzonesaves = checks;
    } else {
        // A zone that could not be read whole cannot be saved; its host names
        // still leave the exclusion list.
        for (const auto& line : z.hostaddrs) std::erase(md.reverseignore, ownerOf(line));
    }

    ws.cwd = md.datapath;
    md.primfilename.clear();
    md.primdnsname.clear();
    z.dnsname.clear();
    z.sourceofauth.clear();
    for (auto* v : {&z.nameservers, &z.mailservers, &z.hostaddrs, &z.aliases}) v->clear();
    for (auto* v : {&z.nameserversdisplay, &z.mailserversdisplay, &z.hostaddrsdisplay, &z.aliasesdisplay}) v->clear();

    const auto path = ws.locate(file);
    std::error_code ec;
    if (!path || !std::filesystem::is_regular_file(*path, ec)) {
        ws.prompter.message("This file does not exist.", "Error!");
        return false;
    }

    // Out of the catalogue first, then the boot file: only once the server no
    // longer names the zone does its file go.
    const std::vector<std::string> oldDns = md.primdns, oldFiles = md.primfiles, oldLines = ws.main.primlines;
    const auto d = std::find_if(md.primdns.begin(), md.primdns.end(),
                                [&](const std::string& n) { return equalsIgnoreCase(n, zone); });
    if (d != md.primdns.end()) {
        const size_t i = size_t(d - md.primdns.begin());
        md.primdns.erase(d);
        if (i < md.primfiles.size()) md.primfiles.erase(md.primfiles.begin() + long(i));
    }
    auto& lines = ws.main.primlines;
    const auto l = std::find_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return equalsIgnoreCase(before(line, " "), zone); });
    if (l != lines.end()) lines.erase(l);
    ws.prompter.pump();

    if (!SaveBootFile(ws)) {
        md.primdns = oldDns;
        md.primfiles = oldFiles;
        ws.main.primlines = oldLines;
        return false;
    }
    std::filesystem::remove(*path, ec);
    if (ec)
        ws.prompter.message("The zone file " + file + " could not be deleted: " + ec.message() +
                                ". The zone has been removed from the boot file.",
                            "Error!");
    LoadBootFile(ws, false);

    ws.debug.line("--End Deleting Primary File: " + zone);
    return true;
}

}  // namespace vardolin
