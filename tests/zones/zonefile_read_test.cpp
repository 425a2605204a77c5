// A zone file that is no file to read: a FIFO (which would wait for a writer
// for ever), a link to a device that never ends, a folder, or a file larger
// than any zone. The load stops at once with the reason and the loading error.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/nonfile.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/server_fixture.h"
#include "tests/support/tempdir.h"
#include "zones/zonefile.h"

namespace fs = std::filesystem;
using namespace vardolin;

TEST(ZoneFileRead, ANonFileOrOverSizeZoneIsRefusedWithItsReason) {
    const std::string loadingError = "ask|Information|Primary file loading error. Name:zone.tld.dns|OK";
    const struct {
        const char* what;
        std::string reason;
    } cases[] = {
        {"fifo", "it is not a regular file (a FIFO)"},
        {"device", "it is not a regular file (a device)"},
        {"folder", "it is not a regular file (a folder)"},
        {"sparse", "it is larger than 1 GiB, more than any file read here may hold"},
    };
    ::alarm(30);  // a load that waits on the FIFO fails instead of hanging
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vardolin::testing::TempDir tmp;
        vardolin::testing::ScriptedPrompter p;
        Workspace ws{p};
        fs::create_directories(tmp / "DNS");
        fs::create_directories(tmp / "WINNT");
        vardolin::testing::selectZoneTld(ws, tmp.path());
        ws.debug.setFile(tmp / "dns.log");
        p.button(Button::OK);
        const fs::path zone = tmp / "DNS/zone.tld.DNS";
        ASSERT_TRUE(vardolin::testing::makeNonFile(zone, c.what, "@ IN SOA ns hostmaster ( 1 2 3 4 5 )\r\n"));
        EXPECT_FALSE(LoadZone(ws, "zone.tld.dns", "zone.tld"));
        EXPECT_EQ(p.transcript, (std::vector<std::string>{
                                    "message|Attention!|The zone file zone.tld.dns cannot be read: " + c.reason + ".",
                                    loadingError}));
    }
    ::alarm(0);
}
