// Driver of the zone benchmark: one process that loads one zone file as the
// zone tree opens it (LoadZone, then the display lists) and says how many
// records it holds, how far its peak memory grew over the load and what the
// heap holds once it is over.
//
//   drive_zoneload ROOT FILE ZONE [save]
//
// ROOT is the server folder (ROOT/DNS/FILE is the zone file). With "save" the
// loaded zone is written back in place (the corpus of written files).
#include <malloc.h>
#include <cstdio>
#include <string>

#include "bench/drive.h"
#include "zones/zonefile.h"

int main(int argc, char** argv) {
    using namespace vardolin;
    if (argc < 4) bench::fail("usage: drive_zoneload ROOT FILE ZONE [save]");
    bench::QuietPrompter p;
    Workspace ws(p);
    bench::selectServer(ws, argv[1]);
    ws.maindata.primfilename = argv[2];
    ws.maindata.primdnsname = argv[3];
    const bool save = argc > 4 && std::string(argv[4]) == "save";

    const long before = bench::peakKiB();
    const bool loaded = LoadZone(ws, argv[2], argv[3]);
    const long afterLoad = bench::peakKiB() - before;
    RefreshZoneViews(ws);
    const long growth = bench::peakKiB() - before;
    const auto& z = ws.createprimary;
    const size_t records = z.nameservers.size() + z.mailservers.size() + z.hostaddrs.size() + z.aliases.size() +
                           z.responsible.size() + z.textfiles.size();
    if (save && !WriteZoneFile(ws)) bench::fail("the zone was not written");
    // What the loaded zone and its views hold once the load is over.
    const struct mallinfo2 mi = mallinfo2();
    const long heldKiB = long((mi.uordblks + mi.hblkhd) / 1024);
    std::printf("loaded=%d records=%zu peak_growth_kib=%ld load_only_kib=%ld held_kib=%ld\n", loaded ? 1 : 0, records,
                growth, afterLoad, heldKiB);
    return loaded ? 0 : 1;
}
