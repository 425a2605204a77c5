// The qualifying step of a full import reads, qualifies and writes every
// primary zone as a value of its own: the zone the user has loaded stays the
// loaded zone, unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "admin/import.h"
#include "core/tld.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/server_fixture.h"
#include "tests/support/tempdir.h"
#include "zones/zonefile.h"

using namespace vardolin;
namespace fs = std::filesystem;
using vardolin::testing::crlf;
using Lines = std::vector<std::string>;

TEST(ImportQualify, TheLoadedZoneStaysLoadedAndUnchanged) {
    vardolin::testing::TempDir dir;
    vardolin::testing::ScriptedPrompter p;
    Workspace ws{p};
    fs::create_directories(dir / "DNS");
    fs::create_directories(dir / "WINNT");
    vardolin::testing::selectZoneTld(ws, dir.path());
    ws.main.primlines = {"zone.tld     zone.tld.dns", "other.tld     other.tld.dns"};
    ws.maindata.primdns = {"zone.tld", "other.tld"};
    ws.maindata.primfiles = {"zone.tld.dns", "other.tld.dns"};
    RebuildTopList(ws.tldform);
    dir.write("WINNT/named.boot", crlf({"directory C:\\\\DNS", "cache . cache.dns"}));
    const Lines mine = {"@ IN     SOA     ns1.zone.tld. hostmaster.zone.tld. (",
                        "1",
                        "2",
                        "3",
                        "4",
                        "5 )",
                        "@     IN     NS     ns1",
                        "ns1     IN     A     10.0.0.1 "};
    dir.write("DNS/zone.tld.dns", crlf(mine));
    dir.write("DNS/other.tld.dns", crlf({"other.tld. IN     SOA     ns1.other.tld. h.other.tld. (", "1", "2", "3", "4",
                                         "5 )", "other.tld.     IN     NS     ns1", "ns1     IN     A     10.0.0.9 "}));

    ASSERT_TRUE(LoadZone(ws, "zone.tld.dns", "zone.tld"));
    RefreshZoneViews(ws);
    const TcreateprimaryFields before = ws.createprimary;

    ASSERT_TRUE(QualifyImportedZones(ws));
    // The zone with an absolute SOA owner was qualified on disk ...
    EXPECT_NE(dir.read("DNS/other.tld.dns").find("ns1.other.tld.     IN     A     10.0.0.9 "), std::string::npos);
    // ... the other left as it was, and the loaded zone is still zone.tld.
    EXPECT_EQ(dir.read("DNS/zone.tld.dns"), crlf(mine));
    const auto& z = ws.createprimary;
    EXPECT_EQ(z.dnsname, "zone.tld");
    EXPECT_EQ(z.sourceofauth, before.sourceofauth);
    EXPECT_EQ(z.nameservers, before.nameservers);
    EXPECT_EQ(z.hostaddrs, before.hostaddrs);
    EXPECT_EQ(z.hostaddrsdisplay, before.hostaddrsdisplay);
    EXPECT_EQ(ws.maindata.primfilename, "zone.tld.dns");
    EXPECT_EQ(ws.maindata.primdnsname, "zone.tld");
}
