// The reverse generator over a server whose one primary zone holds any bytes:
// it never crashes, and every reverse file it writes is read back by the zone
// reader.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "reverse/revmap.h"
#include "server/bootfile.h"
#include "zones/zonefile.h"

using namespace vardolin;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path dns = fuzzing::scratchRoot() / "c/dns";
    std::error_code ec;
    // The scratch folder lasts for the whole process, so a reverse file left by the previous input
    // would otherwise be checked as this one's.
    for (const auto& e : fs::directory_iterator(dns, ec)) fs::remove(e.path(), ec);
    fuzzing::writeScratch("c/dns/cache.dns", "");
    fuzzing::writeScratch("c/WINNT/named.boot",
                          "directory C:\\\\dns\r\ncache . cache.dns\r\nprimary zone.tld zone.tld.dns\r\n");
    fuzzing::writeScratch("c/dns/zone.tld.dns", std::string_view(reinterpret_cast<const char*>(data), size));

    fuzzing::QuietPrompter p;
    Workspace ws{p};
    fuzzing::setUpServer(ws);
    // Input that does not load, or yields no reverse mapping, is a valid outcome and not a
    // finding.
    if (!LoadBootFile(ws, true)) return 0;
    if (!GenerateReverseMapping(ws)) return 0;

    for (const auto& e : fs::directory_iterator(dns, ec)) {
        const std::string name = e.path().filename().string();
        if (!name.ends_with(".reverse.DNS") && !name.ends_with(".reverse.dns")) continue;
        fuzzing::QuietPrompter p2;
        Workspace back{p2};
        fuzzing::setUpServer(back);
        // This workspace loads no boot file, so the data directory the zone reader needs is set by
        // hand.
        back.maindata.datapath = "C:\\dns\\";
        // Both accepted suffixes are 12 characters long: "1.2.3.reverse.DNS" has 17, which leaves
        // the zone "1.2.3".
        const std::string zone = name.substr(0, name.size() - 12);
        if (!LoadZone(back, name, zone)) std::abort();
    }
    return 0;
}
