/*
 * Builds the reverse mapping of the active server in one guarded run and supplies the SOA texts
 * that the run needs. The SOA lines are prepared first, then the zones are gathered, shared
 * addresses are reduced by the user's choices, the reverse files are written, and the boot file is
 * saved and read again. The stages share the workspace, the progress window and the gathered
 * records, and a stage that fails ends the run through one common exit.
 */
#include "reverse/revmap.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/busyrun.h"
#include "reverse/gather.h"
#include "reverse/mapprocess.h"
#include "reverse/shared.h"
#include "reverse/writer.h"
#include "server/bootfile.h"

namespace vardolin {

namespace {

using revmap::trimCtl;

constexpr std::string_view kStagePrepare = "Preparing Reverse Mapping Defaults";
constexpr std::string_view kStageGlobal = "Generating Global Reverse Mapping";
constexpr std::string_view kStageCheck = "Global Reverse Mapping Error Checking Phase";
constexpr std::string_view kStageResolve = "Global Reverse Mapping Error Processing Phase";
constexpr std::string_view kStageSave = "Saving Reverse Mapping Files...";
constexpr std::string_view kStageBoot = "Updating named.boot...";

// The status-bar line that ends a successful run.
std::string ReverseMappingSummary(size_t zones, size_t records) {
    // The singular is used for exactly 1, so a count of 0 reads "0 reverse zones".
    auto count = [](size_t n, std::string_view one, std::string_view many) {
        return std::to_string(n) + " " + std::string(n == 1 ? one : many);
    };
    return "Reverse mapping written: " + count(zones, "reverse zone", "reverse zones") + ", " +
           count(records, "address record", "address records") + ".";
}

}  // namespace

// The trimmed qualifier only decides whether one is present; the text returned is the stored one,
// with no dot added. The fallback does end in a dot: "ns1" becomes "ns1.", and a blank server name
// becomes ".".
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

// The comparison is exact, so a host that differs from an entry only in letter case is not
// excluded.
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
    // Only the first character is tested: "3h" is kept, while "-1" or an empty field takes the
    // fallback. The fields are references into ws.main, so the checks must run before the lines
    // below copy them.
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
    BusyRun busy(ws.busy);
    // A refused run returns before the workspace or the progress window has been touched.
    if (busy.refused()) return false;
    revmap::MapProcess p(ws.prompter);

    // Start. A run that stops leaves the catalogue's reverse lines as they were.
    std::vector<std::string> previousRevprim = std::move(ws.main.revprimlines);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before the run
    // goes on.
    ws.main.revprimlines.clear();
    // Puts back the reverse lines and closes the display. It moves the saved lines out, so it can
    // serve only once per run; each caller returns its result at once. Other changes, such as
    // timer fallbacks set by BuildReverseSoa, stay.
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
    revmap::Gatherer gather(ws, p);
    // Stopping while the zones are read writes nothing.
    if (!gather.gatherZones()) return stop();

    // Phase 3.
    p.set(40, kStageCheck, "Initializing...");
    p.refresh();
    gather.applyExclusions();

    // Phase 4.
    p.set(65, kStageResolve);
    p.refresh();
    // One flag per gathered record, in the same order, with 0 for a record whose host name the
    // user rejected. This stage has no stop path: a question left without a valid choice keeps the
    // names concerned.
    const std::vector<char> keep = revmap::ResolveSharedAddresses(ws, p, gather.gathered());

    // Phase 5.
    p.set(80, kStageSave);
    p.refresh();
    revmap::WriteCounts written;
    if (!revmap::WriteReverseFiles(ws, p, gather.gathered(), keep, written)) return stop();

    // Phase 6.
    p.set(95, kStageBoot, "named.boot");
    p.refresh();
    // The boot file comes after the reverse files, so a failure in writing those stops the run
    // before the boot file is saved.
    if (!SaveBootFile(ws)) return stop();
    LoadBootFile(ws, false, false);
    p.set(100, kStageBoot);
    p.hide();
    ws.prompter.setStatus(ReverseMappingSummary(written.files, written.ptrs));
    ws.prompter.setBusy(false);
    return true;
}

}  // namespace vardolin
