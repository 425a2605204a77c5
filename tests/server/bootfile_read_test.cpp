// A boot file that is no file to read (a FIFO, which would wait for a writer
// for ever, a link to a device that never ends, or a file larger than any boot
// file) stops the load at once, with the reason.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "server/bootfile.h"
#include "tests/support/nonfile.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;
using namespace vardolin;

TEST(BootFileRead, ANonFileOrOverSizeBootFileIsRefusedWithItsReason) {
    const struct {
        const char* what;
        std::string reason;
    } cases[] = {
        {"fifo", "it is not a regular file (a FIFO)"},
        {"device", "it is not a regular file (a device)"},
        {"sparse", "it is larger than 1 GiB, more than any file read here may hold"},
    };
    ::alarm(30);  // a load that waits on the FIFO fails instead of hanging
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vardolin::testing::TempDir dir;
        vardolin::testing::ScriptedPrompter p;
        Workspace ws{p};
        fs::create_directories(dir / "c/WINNT");
        ws.drives.set('C', (dir / "c").string());
        ws.settingsFile = dir / "settings.ini";
        ws.debug.setFile(dir / "dns.log");
        ws.main.exepath = (dir / "c/prog").string();
        ws.maindata.tobelname = "alpha@alpha.zone.tld.";
        ws.maindata.tobeloaded = "C:\\WINNT\\named.boot";
        const fs::path boot = dir / "c/WINNT/named.boot";
        ASSERT_TRUE(vardolin::testing::makeNonFile(boot, c.what, "directory C:\\\\WINNT\r\n"));
        EXPECT_FALSE(LoadBootFile(ws, false));
        EXPECT_EQ(p.transcript,
                  (std::vector<std::string>{
                      "message|Attention!|The boot file C:\\WINNT\\named.boot cannot be read: " + c.reason + ".",
                      "message|Attention!|Fatal Error! Your boot file could not be found."}));
    }
    ::alarm(0);
}
