#include "zones/fastsrc.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "core/dialogs.h"
#include "core/text.h"
#include "core/workstep.h"
#include "platform/files.h"
#include "platform/folderindex.h"
#include "platform/paths.h"
#include "server/bootfile.h"
#include "server/notifications.h"
#include "zones/newprimfile.h"
#include "zones/notifications.h"
#include "zones/zonefile.h"

namespace vardolin {

namespace {

namespace fs = std::filesystem;
using std::string_view;

constexpr string_view kNeedNameServer =
    "You must at least have a default name server entered in the Setup area of Vardolin in order to use the Fast "
    "Add feature.";

// One final "." where the name has none.
std::string absolute(string_view name) {
    std::string s(trimBlanksView(name));
    if (!s.ends_with('.')) s.push_back('.');
    return s;
}

// A timer or serial of the SOA: decimal digits with a value that fits 32 bits.
bool isSoaNumber(string_view text) {
    if (text.empty() || text.size() > 10) return false;
    unsigned long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + unsigned(c - '0');
    }
    return v <= 4294967295ULL;
}

// The boot file writer puts primlines out sorted without regard to case (equal
// lines in list order) and sorts only what is not yet in that order, so a list
// with lines appended out of order costs a sort of the whole catalogue at every
// boot file written - one per zone during GO. GO therefore keeps primlines in
// the writer's order: once at its start, then each new line where that sort
// would put it. The written boot files are the same as with the lines appended;
// primdns and primfiles keep the appended order, and nothing reads primlines
// by position.
bool lineBefore(const std::string& a, const std::string& b) { return lessIgnoreCase(a, b); }

void putInWriterOrder(std::vector<std::string>& lines) {
    if (!std::is_sorted(lines.begin(), lines.end(), lineBefore))
        std::stable_sort(lines.begin(), lines.end(), lineBefore);
}

// Adds the zone to the catalogue lists as AppendPrimaryEntry does, with its
// primlines line in the writer's order; returns that line's position.
size_t addPrimaryEntry(Workspace& ws, const std::string& zone, const std::string& file) {
    ws.maindata.primfiles.push_back(toLowerAscii(file));
    ws.maindata.primdns.push_back(zone);
    std::string line;
    line.reserve(zone.size() + 5 + file.size());
    line.append(zone).append("     ").append(file);
    auto& lines = ws.main.primlines;
    const auto at = std::upper_bound(lines.begin(), lines.end(), line, lineBefore);
    const size_t pos = size_t(at - lines.begin());
    lines.insert(at, std::move(line));
    return pos;
}

void dropPrimaryEntry(Workspace& ws, size_t pos) {
    if (!ws.maindata.primfiles.empty()) ws.maindata.primfiles.pop_back();
    if (!ws.maindata.primdns.empty()) ws.maindata.primdns.pop_back();
    if (pos < ws.main.primlines.size()) ws.main.primlines.erase(ws.main.primlines.begin() + long(pos));
}

}  // namespace

std::string FastZoneText(const Workspace& ws, std::string_view zone) {
    const auto& m = ws.main;
    const std::string ns = absolute(m.defaultns1);
    // The contact mailbox is a domain name in the SOA: its "@" becomes a dot,
    // as in every other zone the program writes.
    std::string mailbox = m.emailaddr;
    std::replace(mailbox.begin(), mailbox.end(), '@', '.');
    mailbox = absolute(mailbox);
    std::string out;
    out.reserve(512 + 2 * zone.size() + 2 * ns.size() + m.emailaddr.size());
    auto put = [&](std::initializer_list<string_view> parts) {
        for (string_view p : parts) out.append(p);
        out.append("\r\n");
    };
    put({";[*-Vardolin-*]"});
    put({";Primary / Forward Mapping File"});
    put({";Origin added to names not ending in a dot :", zone});
    put({";"});
    put({";[SOA]"});
    put({zone, ".     IN       SOA       ", ns, " ", mailbox, " ("});
    put({m.defaultserial});
    put({m.defaultrefresh});
    put({m.defaultretry});
    put({m.defaultexpire});
    put({m.defaultminimum});
    put({")"});
    put({";"});
    put({";[Name Servers]"});
    // The zone is final as written: a name server loads it only with an NS
    // record, the one the SOA already names.
    put({zone, ".     IN     NS     ", ns});
    put({";"});
    put({";[Mail Servers]"});
    put({";"});
    put({";[Host Addresses]"});
    put({";"});
    put({";[Aliases]"});
    put({";"});
    return out;
}

bool fastaddbtnClick(Workspace& ws, const std::function<void(TfastaddFields&)>& runDialog) {
    if (trimBlanksView(ws.main.defaultns1).empty()) {
        ws.prompter.message(kNeedNameServer, "Vardolin");
        return false;
    }
    {
        TfastaddFields form;
        FormShow(ws, form);
        if (runDialog) runDialog(form);
    }
    ws.prompter.setBusy(true);
    ws.notifications<ServerNotifications>().primaryZonesChanged.notify();
    ws.prompter.setBusy(false);
    return true;
}

void FormShow(Workspace&, TfastaddFields& form) {
    form.addthem.clear();
    form.newname.clear();
    form.Label1 = "Adding Server ";
    form.closed = false;
}

bool AddClick(Workspace& ws, TfastaddFields& form) {
    if (!CheckNewZoneName(ws, form.newname, form.addthem)) return false;
    form.addthem.push_back(form.newname);
    form.newname.clear();
    return true;
}

bool GOClick(Workspace& ws, TfastaddFields& form) {
    auto& m = ws.main;
    auto& md = ws.maindata;
    if (form.addthem.empty()) {
        ws.prompter.message("You must add at least one zone to continue.", "Attention!");
        return false;
    }
    if (trimBlanksView(m.defaultns1).empty()) {
        ws.prompter.message(kNeedNameServer, "Vardolin");
        return false;
    }
    // Every zone gets these values as they stand: a value a name server cannot
    // read would spoil every file of the run.
    for (const std::string* v :
         {&m.defaultserial, &m.defaultrefresh, &m.defaultretry, &m.defaultexpire, &m.defaultminimum}) {
        if (!isSoaNumber(*v)) {
            ws.prompter.message(
                "The SOA defaults on the Setup page (serial number, refresh, retry, expire and time to live) must "
                "all be whole numbers before Fast Add can create zones. No zones were added.",
                "Attention!");
            return false;
        }
    }
    // The data directory is listed once for the whole run: an existing file of
    // a new zone's name (without regard to case) is replaced, as a single
    // lookup would.
    platform::FolderIndex folder;
    const auto dir = platform::locate(ws.drives, {}, md.datapath);
    if (!dir || !folder.open(*dir)) {
        ws.prompter.message("The data directory " + md.datapath + " cannot be reached. No zones were added.",
                            "Error...");
        return false;
    }
    // The leftovers of killed saves are swept once for the whole run.
    (void)platform::removeStaleTemporaryFiles(*dir);

    putInWriterOrder(ws.main.primlines);
    const size_t n = form.addthem.size();
    size_t made = 0;
    // The last zone made becomes the current and loaded zone once the run
    // ends; the zones before it are never loaded in passing, and the current
    // zone's names change only together with the loaded zone.
    std::string lastFile, lastZone;
    auto loadLast = [&] {
        if (lastFile.empty()) return;
        md.primfilename = lastFile;
        md.primdnsname = lastZone;
        LoadZone(ws, lastFile, lastZone);
    };
    // Stops the run: the zones made so far stay made and leave the list, the
    // rest stays listed for another GO.
    auto stop = [&] {
        loadLast();
        if (ws.prompter.progressVisible()) HideProgress(ws.prompter);
        form.addthem.erase(form.addthem.begin(), form.addthem.begin() + long(made));
        form.Label1 = "Adding Server ";
        if (form.onLabel1) form.onLabel1(form);
        return false;
    };

    for (size_t i = 0; i < n; ++i) {
        if (!WorkStep(i, n, form.addthem[i])) return stop();
        form.Label1 = "Adding Server " + std::to_string(i + 1);
        if (form.onLabel1) form.onLabel1(form);
        ws.prompter.pump();

        const std::string zone = NewZoneName(form.addthem[i]);
        ws.cwd = md.datapath;
        const std::string file = zone + ".DNS";
        ShowProgress(ws.prompter, 20);

        const std::filesystem::path target = folder.target(file);
        const auto written =
            WriteNewZoneFile(ws, target, file, FastZoneText(ws, zone),
                             target.parent_path() == *dir ? platform::Sweep::No : platform::Sweep::Yes);
        if (!written) return stop();

        // One boot file per zone: each zone is in the boot file before the
        // next one is made, so a run stopped anywhere leaves a boot file that
        // names every zone file it wrote.
        const size_t line = addPrimaryEntry(ws, zone, file);
        if (!SaveBootFile(ws)) {
            // The boot file on disk does not name this zone: take it back.
            dropPrimaryEntry(ws, line);
            written->undo();
            return stop();
        }
        lastFile = file;
        lastZone = zone;
        ++made;
        ws.notifications<ZoneNotifications>().zoneCreated.notify(zone);
    }

    loadLast();
    ws.prompter.ask(DialogKind::Information, std::to_string(n) + " zones have been added to your server.",
                    {Button::OK});
    form.closed = true;
    return true;
}

}  // namespace vardolin
