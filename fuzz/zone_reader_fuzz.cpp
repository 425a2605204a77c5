// A zone file of any bytes: the load never crashes, and a file the save
// wrote loads again and is written again byte for byte.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "zones/zonefile.h"

using namespace vardolin;

namespace {
void setUpZone(Workspace& ws) {
    fuzzing::setUpServer(ws);
    ws.main.path = "C:\\WINNT\\";
    ws.main.inifile = "named.boot";
    ws.main.realpath = "C:\\\\dns";
    ws.maindata.datapath = "C:\\dns\\";
    ws.main.primlines = {"zone.tld     zone.tld.dns"};
    ws.maindata.primdns = {"zone.tld"};
    ws.maindata.primfiles = {"zone.tld.dns"};
    ws.maindata.primfilename = "zone.tld.dns";
    ws.maindata.primdnsname = "zone.tld";
}

// Loads the scratch zone and writes it back; the text written, or nothing
// when it did not load or could not be saved as it stands.
std::optional<std::string> loadAndWrite() {
    fuzzing::QuietPrompter p;
    Workspace ws{p};
    setUpZone(ws);
    if (!LoadZone(ws, "zone.tld.dns", "zone.tld")) return std::nullopt;
    RefreshZoneViews(ws);
    if (!ws.createprimary.saveblock.empty()) return std::nullopt;
    if (!WriteZoneFile(ws)) return std::nullopt;
    return platform::readFile(fuzzing::scratchRoot() / "c/dns/zone.tld.dns");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::writeScratch("c/WINNT/named.boot", "directory C:\\\\dns\r\nprimary zone.tld zone.tld.dns\r\n");
    fuzzing::writeScratch("c/dns/zone.tld.dns", std::string_view(reinterpret_cast<const char*>(data), size));
    const auto first = loadAndWrite();
    if (!first) return 0;
    // What the program wrote it reads back, and writes again unchanged.
    const auto second = loadAndWrite();
    if (!second || *second != *first) std::abort();
    return 0;
}
