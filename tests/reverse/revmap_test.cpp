/*
 * Runs the reverse mapping generator on small servers laid out in a temporary folder and checks
 * what it leaves behind: files, boot lines, dialogs, progress events and workspace fields. A test
 * adds zones, calls load() to write and read the boot file, queues the answers the dialogs will
 * need, then starts the run. Most expectations are exact texts or ordered lists, so spacing and
 * order matter. The last test feeds random servers both to the generator and to the step-by-step
 * reference and compares the results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/text.h"
#include "core/workstep.h"
#include "core/tld.h"
#include "platform/files.h"
#include "reverse/revmap.h"
#include "server/bootfile.h"
#include "tests/reverse/revmap_reference.h"
#include "tests/support/checkzone.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/stop_after.h"
#include "tests/support/tempdir.h"
#include "zones/zonefile.h"

using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// A zone file in the saved layout: SOA owner, NS targets, A lines as given.
std::string zoneText(const std::string& soaOwner, const Lines& ns, const Lines& hosts) {
    Lines l = {";[*-Vardolin-*]",
               ";[SOA]",
               soaOwner + " IN     SOA     ns1.zone.com. hostmaster.zone.com. (",
               "1",
               "10800",
               "3600",
               "604800",
               "86400 )",
               ";",
               ";[Name Servers]"};
    // The name-server lines carry the same owner as the SOA, so a zone is written either with "@"
    // throughout or with its full name.
    for (const auto& n : ns) l.push_back(soaOwner + "     IN     NS     " + n);
    l.push_back(";");
    l.push_back(";[Host Addresses]");
    for (const auto& h : hosts) l.push_back(h);
    l.push_back(";");
    return platform::joinLinesCrLf(l);
}

std::string a(const std::string& owner, const std::string& addr) { return owner + "     IN     A     " + addr + " "; }

// The lines of one section of a reverse file (between its heading and ";").
Lines section(const std::string& text, const std::string& heading) {
    Lines lines = platform::splitLines(text);
    auto it = std::find(lines.begin(), lines.end(), heading);
    // A missing heading gives one marker entry instead of an empty list, so an absent section, or
    // a file that was never written, cannot pass for an empty section.
    if (it == lines.end()) return {"<no " + heading + ">"};
    Lines out;
    // Stops at the first line that is exactly ";". Reverse files put such a line before each
    // following heading and at the end, so headings like ";[SOA]" do not stop it.
    for (++it; it != lines.end() && *it != ";"; ++it) out.push_back(*it);
    return out;
}
Lines ptrs(const std::string& text) { return section(text, ";[Addresses to Names]"); }
Lines nss(const std::string& text) { return section(text, ";[Name Servers]"); }

// The gaps are five blanks wide and compared literally; a change of spacing in the generator shows
// up in nearly all the tests here.
std::string ptr(const std::string& octet, const std::string& host) { return octet + "     IN     PTR     " + host; }
std::string ns(const std::string& host) { return "@     IN     NS     " + host; }

// The processing window events of a run.
Lines phaseEvents(const Lines& events) {
    Lines out;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It keeps "mapprocess-hide" as well as the "mapprocess|" events.
    for (const auto& e : events)
        if (e.rfind("mapprocess", 0) == 0) out.push_back(e);
    return out;
}

// Drive C: in the test folder, the administrator address and the SOA defaults.
void setUpWorkspace(Workspace& w, const TempDir& d) {
    w.drives.set('C', d.path().string());
    w.settingsFile = d / "settings.ini";
    w.debug.setFile(d / "dns.log");
    // The boot files written by these tests name cache.dns, so it has to exist, even though it is
    // empty.
    d.write("DNS/cache.dns", "");
    w.main.emailaddr = "hostmaster@zone.com";
    w.main.defaultserial = "2024061501";
    w.main.defaultrefresh = "10800";
    w.main.defaultretry = "3600";
    w.main.defaultexpire = "604800";
    w.main.defaultminimum = "86400";
    // This name becomes the server in the SOA line of the reverse files, and the base of the
    // mailbox when no administrator address is set.
    w.maindata.firstzone = "alpha.zone.com.";
    RebuildTopList(w.tldform);
}

// A server "alpha" on drive C: boot file C:\WINNT\named.boot, data directory C:\DNS.
class RevmapFixture : public ::testing::Test {
protected:
    // The order of these members matters: the workspace is built on the prompter and so must come
    // after it. Destruction runs in reverse, so the folder outlives both.
    TempDir dir;
    ScriptedPrompter p;
    Workspace ws{p};
    // Collected by addZone and written out by load, so zones have to be added before load is
    // called.
    Lines bootZones;

    void SetUp() override { setUpWorkspace(ws, dir); }

    // Writes the zone file and remembers its boot line. The workspace learns of the zone only when
    // load reads the boot file.
    void addZone(const std::string& name, const std::string& text) {
        dir.write("DNS/" + name + ".DNS", text);
        bootZones.push_back("primary " + name + " " + name + ".DNS");
    }

    void load(Workspace& w, const TempDir& d) {
        // The four backslashes in the source put two into the boot file, which then reads
        // "directory C:\\DNS".
        Lines lines = {"directory C:\\\\DNS", "cache . cache.dns"};
        lines.insert(lines.end(), bootZones.begin(), bootZones.end());
        d.write("WINNT/named.boot", platform::joinLinesCrLf(lines));
        w.maindata.tobeloaded = "C:\\WINNT\\named.boot";
        w.maindata.tobelname = "alpha@alpha.zone.com.";
        // A failed ASSERT in a helper leaves the helper only; the calling test carries on, with
        // the failure recorded.
        ASSERT_TRUE(LoadBootFile(w, false));
    }
    void load() {
        load(ws, dir);
        // Forgets what loading said and showed, so the transcript and events a test looks at come
        // from the run alone.
        p.transcript.clear();
        p.events.clear();
    }

    std::string rev(const std::string& zone) const { return dir.read("DNS/" + zone + ".reverse.DNS"); }
    std::string local() const { return dir.read("DNS/alpha.local.DNS"); }
    std::string boot() const { return dir.read("WINNT/named.boot"); }
    // Keeps the order of the boot file, so the result can be compared directly with revprimlines.
    Lines bootReverseLines() const {
        Lines out;
        for (const auto& l : platform::splitLines(boot()))
            if (l.find("IN-ADDR.ARPA") != std::string::npos) out.push_back(l);
        return out;
    }

    // Every reverse file in the data directory loads in the real name server's checker.
    void expectFilesLoad() {
        for (const auto& e : fs::directory_iterator(dir / "DNS")) {
            const std::string name = e.path().filename().string();
            std::string zone;
            // ".reverse.DNS" is 12 characters long. What precedes it is the zone name, so
            // "1.168.192.IN-ADDR.ARPA.reverse.DNS" is checked as zone "1.168.192.IN-ADDR.ARPA".
            // The local file does not carry its zone in its name and needs the fixed one.
            if (name.size() > 12 && name.substr(name.size() - 12) == ".reverse.DNS")
                zone = name.substr(0, name.size() - 12);
            else if (name == "alpha.local.DNS") zone = "0.0.127.IN-ADDR.ARPA";
            else continue;
            auto r = vardolin::testing::checkZone(zone, e.path().string());
            EXPECT_TRUE(r.ok()) << name << ":\n" << r.output;
        }
    }
};

// ------------------------------------------------------------ a whole run

TEST_F(RevmapFixture, WritesReverseAndLocalFilesByteForByteAndReplacesBootLines) {
    // Two networks and a name server in mixed case. The network files take their NS lines from
    // host names put in lower case, while the local file takes the name as collected, so
    // "NS2.Zone.com." separates the two paths.
    addZone("zone.com", zoneText("@", {"ns1.zone.com.", "NS2.Zone.com."},
                                 {a("ns1", "192.168.1.1"), a("ns2", "192.168.2.2"), a("www", "192.168.1.10"),
                                  a("mail", "192.168.1.11")}));
    ws.main.revprimlines = {"primary     9.9.9.IN-ADDR.ARPA     9.9.9.IN-ADDR.ARPA.reverse.DNS"};
    load();

    ASSERT_TRUE(GenerateReverseMapping(ws));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty transcript.
    EXPECT_TRUE(p.transcript.empty()) << p.transcript.front();

    const std::string head = ";[*-Vardolin-*]\r\n;VARDOLIN REVERSE MAPPING FILE\r\n;Reverse Mapping for :alpha\r\n";
    // Ends after the NS lines, because both network files share that whole stretch. They differ in
    // the Handles line and in their addresses.
    const std::string soa = std::string(kReverseFileComment) +
                            "\r\n;\r\n;[SOA]\r\n"
                            "@     IN       SOA       alpha.zone.com. hostmaster.zone.com. (\r\n"
                            "2024061501\r\n10800\r\n3600\r\n604800\r\n86400 )\r\n;\r\n;[Name Servers]\r\n"
                            "@     IN     NS     ns1.zone.com.\r\n@     IN     NS     ns2.zone.com.\r\n";
    // The PTR lines follow the order of the zone file, with www (10) ahead of mail (11) and ns2
    // left to the other network.
    EXPECT_EQ(rev("1.168.192.IN-ADDR.ARPA"),
              head + ";Handles: 1.168.192.IN-ADDR.ARPA\r\n" + soa +
                  ";\r\n;[Addresses to Names]\r\n"
                  "1     IN     PTR     ns1.zone.com.\r\n10     IN     PTR     www.zone.com.\r\n"
                  "11     IN     PTR     mail.zone.com.\r\n;\r\n");
    EXPECT_EQ(rev("2.168.192.IN-ADDR.ARPA"), head + ";Handles: 2.168.192.IN-ADDR.ARPA\r\n" + soa +
                                                 ";\r\n;[Addresses to Names]\r\n"
                                                 "2     IN     PTR     ns2.zone.com.\r\n;\r\n");
    // The local zone: no host-derived lines (no loopback record), the
    // name-server names as collected, case kept.
    EXPECT_EQ(local(), head + ";Handles: Local\r\n" + std::string(kReverseFileComment) +
                           "\r\n;\r\n;[SOA]\r\n"
                           "@     IN       SOA       alpha.zone.com. hostmaster.zone.com. (\r\n"
                           "2024061501\r\n10800\r\n3600\r\n604800\r\n86400 )\r\n;\r\n;[Name Servers]\r\n"
                           "@     IN     NS     ns1.zone.com.\r\n@     IN     NS     NS2.Zone.com.\r\n"
                           ";\r\n;[Addresses to Names]\r\n;\r\n");

    // revprimlines replaced as a whole (the old 9.9.9 line is gone), then
    // written and reloaded.
    const Lines expected = {"primary     1.168.192.IN-ADDR.ARPA     1.168.192.IN-ADDR.ARPA.reverse.DNS",
                            "primary     2.168.192.IN-ADDR.ARPA     2.168.192.IN-ADDR.ARPA.reverse.DNS",
                            "primary     0.0.127.IN-ADDR.ARPA     alpha.local.DNS"};
    // Checked in memory and again on disk. Networks come in the order they were first met, with
    // the local zone last because no host lies in 127.0.0.
    EXPECT_EQ(ws.main.revprimlines, expected);
    EXPECT_EQ(bootReverseLines(), expected);

    // After the run reverseaddr / reversens hold the last file's lines and
    // the flag is down.
    EXPECT_EQ(ws.createprimary.reverseaddr, Lines{});
    EXPECT_EQ(ws.createprimary.reversens, (Lines{ns("ns1.zone.com."), ns("NS2.Zone.com.")}));
    EXPECT_FALSE(ws.busy);
    // The status bar says what the run wrote.
    EXPECT_EQ(p.status, "Reverse mapping written: 3 reverse zones, 4 address records.");
    expectFilesLoad();
}

TEST_F(RevmapFixture, LeavesTheLoadedZoneAsItWas) {
    addZone("zone.com", zoneText("@", {"ns1.zone.com."}, {a("ns1", "192.168.1.1"), a("www", "192.168.1.10")}));
    // A second zone forces the run to read something other than the zone the user has open; with
    // one zone, a leftover from the run could look like the original.
    addZone("other.com", zoneText("@", {"ns9.other.com."}, {a("x", "10.0.0.1"), a("y", "10.0.0.2")}));
    load();
    ASSERT_TRUE(LoadZone(ws, "zone.com.dns", "zone.com"));
    // The views are refreshed before the copy is taken, so that the displayed host list is part of
    // the comparison.
    RefreshZoneViews(ws);
    const TcreateprimaryFields before = ws.createprimary;

    ASSERT_TRUE(GenerateReverseMapping(ws));
    // Both zones were read: their networks have files.
    EXPECT_FALSE(rev("1.168.192.IN-ADDR.ARPA").empty());
    EXPECT_FALSE(rev("0.0.10.IN-ADDR.ARPA").empty());
    const auto& z = ws.createprimary;
    EXPECT_EQ(z.dnsname, "zone.com");
    EXPECT_EQ(z.sourceofauth, before.sourceofauth);
    EXPECT_EQ(z.nameservers, before.nameservers);
    EXPECT_EQ(z.hostaddrs, before.hostaddrs);
    EXPECT_EQ(z.hostaddrsdisplay, before.hostaddrsdisplay);
    EXPECT_EQ(z.otherlines, before.otherlines);
}

TEST_F(RevmapFixture, WritesTheBootFileOncePerRun) {
    addZone("zone.com", zoneText("@", {"ns1.zone.com."}, {a("ns1", "192.168.1.1")}));
    load();
    auto saves = [&] {
        // Counts occurrences of the save message in the log, restarting one character after each
        // hit. The p of this loop hides the fixture's prompter.
        const std::string log = dir.read("dns.log");
        size_t count = 0;
        for (size_t p = log.find("--Begin Saving Bootfile"); p != std::string::npos;
             p = log.find("--Begin Saving Bootfile", p + 1))
            ++count;
        return count;
    };
    // Logging starts after load, and the count before the run is subtracted, so only saves made by
    // the run itself are measured.
    ws.debug.setOn(true);
    const size_t before = saves();
    ASSERT_TRUE(GenerateReverseMapping(ws));
    EXPECT_EQ(saves() - before, 1u);
    EXPECT_EQ(bootReverseLines().size(), 2u);  // the network and the local zone
}

TEST_F(RevmapFixture, ShowsEveryPhaseOnTheProcessingWindow) {
    addZone("zone.com", zoneText("@", {"ns1.zone.com."}, {a("ns1", "192.168.1.1"), a("www", "192.168.1.10")}));
    load();
    ASSERT_TRUE(GenerateReverseMapping(ws));
    // The full ordered list is compared, so an added, missing or reordered phase fails the test.
    // The percentages may repeat but do not go down.
    const Lines expected = {"mapprocess|Dialog|Preparing Reverse Mapping Defaults|Reverse Mapping|5",
                            "mapprocess|Dialog|Generating Global Reverse Mapping|Default Preparation Complete|15",
                            "mapprocess|Dialog|Generating Global Reverse Mapping|Default Preparation Complete|25",
                            "mapprocess|Dialog|Generating Global Reverse Mapping|zone.com|25",
                            "mapprocess|Dialog|Global Reverse Mapping Error Checking Phase|Initializing...|40",
                            "mapprocess|Dialog|Global Reverse Mapping Error Processing Phase|Initializing...|65",
                            // processing still names the last address examined by phase 4
                            "mapprocess|Dialog|Saving Reverse Mapping Files...|192.168.1.10|80",
                            "mapprocess|Dialog|Updating named.boot...|named.boot|95",
                            "mapprocess|Dialog|Updating named.boot...|named.boot|100", "mapprocess-hide"};
    EXPECT_EQ(phaseEvents(p.events), expected);
    // The busy cursor must enclose everything else, including the hiding of the processing window.
    EXPECT_EQ(p.events.front(), "busy");
    EXPECT_EQ(p.events.back(), "idle");
    expectFilesLoad();
}

// With no zones there is no host or name server to list, yet the local file must still have its
// complete SOA block: the SOA line, the serial and four timers make six lines.
TEST_F(RevmapFixture, ServerWithoutPrimariesGetsOnlyTheLocalFile) {
    load();
    ASSERT_TRUE(GenerateReverseMapping(ws));
    EXPECT_EQ(nss(local()), Lines{});
    EXPECT_EQ(ptrs(local()), Lines{});
    EXPECT_EQ(section(local(), ";[SOA]").size(), 6u);
    EXPECT_EQ(ws.main.revprimlines, Lines{"primary     0.0.127.IN-ADDR.ARPA     alpha.local.DNS"});
    EXPECT_EQ(bootReverseLines(), ws.main.revprimlines);
    EXPECT_EQ(p.status, "Reverse mapping written: 1 reverse zone, 0 address records.");
}

// ------------------------------------------------------------ naming rules

struct QualifyCase {
    // "@" lets short owners take on the zone name; a full name written here turns that off.
    const char* soaOwner;
    const char* zone;
    const char* owner;
    // The complete PTR target, including its final dot.
    const char* expected;
};

// GoogleTest finds this function through the namespace of the type and uses it to describe a
// failing case. Without it the struct would be shown as raw bytes.
void PrintTo(const QualifyCase& c, std::ostream* os) {
    *os << "SOA owner " << c.soaOwner << ", zone " << c.zone << ", owner " << c.owner;
}

// The fixture already derives from ::testing::Test, so only the parameter interface is mixed in;
// TestWithParam would bring in a second Test base.
class QualifyTest : public RevmapFixture, public ::testing::WithParamInterface<QualifyCase> {};

TEST_P(QualifyTest, PtrTargetIsTheQualifiedOwner) {
    const auto& c = GetParam();
    // The absolute name-server record gives every file its NS line.
    addZone(c.zone,
            zoneText(c.soaOwner, {"ns1.zone.com."}, {a(c.owner, "192.168.1.10"), a("ns1.zone.com.", "10.9.9.1")}));
    load();
    ASSERT_TRUE(GenerateReverseMapping(ws));
    EXPECT_EQ(ptrs(rev("1.168.192.IN-ADDR.ARPA")), Lines{ptr("10", c.expected)});
    expectFilesLoad();
}

// The first six cases have "@" as SOA owner: an owner without a known ending gets the zone name,
// one with it only gains a missing final dot. In the last two the SOA owner is written out, so
// "alpha" becomes just "alpha.", while "@" still stands for the zone.
INSTANTIATE_TEST_SUITE_P(
    Owners, QualifyTest,
    ::testing::Values(QualifyCase{"@", "zone.com", "@", "zone.com."},                   // the zone itself
                      QualifyCase{"@", "zone.com", "alpha", "alpha.zone.com."},         // short name
                      QualifyCase{"@", "zone.com", "alpha.", "alpha.zone.com."},        // dot, still short
                      QualifyCase{"@", "zone.com", "www.other.net", "www.other.net."},  // ends in a TLD
                      QualifyCase{"@", "zone.com", "web.Other.NET.", "web.Other.NET."},
                      QualifyCase{"@", "zone.com", "a_b", "ab.zone.com."},      // stripped
                      QualifyCase{"zone.com.", "zone.com", "alpha", "alpha."},  // owner not "@"
                      QualifyCase{"zone.com.", "zone.com", "@", "zone.com."}));

TEST_F(RevmapFixture, NetworksHaveThreeOctetsCompareAsTextAndLoopbackIsLocal) {
    // The addresses are near misses of one another: 110.1.1 contains "10.1.1.", 127.0.10 begins
    // like 127.0.0, and 10.01.1 equals 10.1.1 as a number but not as text.
    addZone("zone.com", zoneText("@", {"ns1.zone.com."},
                                 {a("ns1", "10.1.1.1"), a("far", "110.1.1.5"), a("near", "10.1.1.5"),
                                  a("lo", "127.0.0.1"), a("lo10", "127.0.10.7"), a("pad", "10.01.1.9")}));
    load();
    ASSERT_TRUE(GenerateReverseMapping(ws));
    EXPECT_EQ(ptrs(rev("1.1.10.IN-ADDR.ARPA")), (Lines{ptr("1", "ns1.zone.com."), ptr("5", "near.zone.com.")}));
    EXPECT_EQ(ptrs(rev("1.1.110.IN-ADDR.ARPA")), Lines{ptr("5", "far.zone.com.")});
    EXPECT_EQ(ptrs(rev("1.01.10.IN-ADDR.ARPA")), Lines{ptr("9", "pad.zone.com.")});
    EXPECT_EQ(ptrs(local()), Lines{ptr("1", "lo.zone.com.")});
    // 127.0.10 is an ordinary network, not a second loopback zone.
    EXPECT_EQ(ptrs(rev("10.0.127.IN-ADDR.ARPA")), Lines{ptr("7", "lo10.zone.com.")});
    // The loopback zone in the loop: host-derived lines, then the names.
    EXPECT_EQ(nss(local()), (Lines{ns("ns1.zone.com."), ns("ns1.zone.com.")}));
    // The order is that of first appearance in the zone, so the local zone stands third here
    // instead of at the end.
    EXPECT_EQ(ws.main.revprimlines, (Lines{"primary     1.1.10.IN-ADDR.ARPA     1.1.10.IN-ADDR.ARPA.reverse.DNS",
                                           "primary     1.1.110.IN-ADDR.ARPA     1.1.110.IN-ADDR.ARPA.reverse.DNS",
                                           "primary     0.0.127.IN-ADDR.ARPA     alpha.local.DNS",
                                           "primary     10.0.127.IN-ADDR.ARPA     10.0.127.IN-ADDR.ARPA.reverse.DNS",
                                           "primary     1.01.10.IN-ADDR.ARPA     1.01.10.IN-ADDR.ARPA.reverse.DNS"}));
    expectFilesLoad();
}

TEST_F(RevmapFixture, NameServerLinesAreTheSameInEveryFileAndRepeatPerAddress) {
    // ns1 has two addresses: two identical lines. The host "xns1..." also
    // holds the name-server name.
    addZone("zone.com", zoneText("@", {"ns1.zone.com."},
                                 {a("ns1", "192.168.1.1"), a("ns1", "192.168.2.1"), a("xns1", "192.168.3.3")}));
    addZone("other.net", zoneText("@", {"ns1.zone.com", "dns.other.net."}, {a("dns", "192.168.3.4")}));
    load();
    ASSERT_TRUE(GenerateReverseMapping(ws));
    // ns1 gives two lines for its two addresses, xns1 one because its name contains
    // "ns1.zone.com.", and dns one. All three files must agree, even though no file holds all of
    // these hosts.
    const Lines expected = {ns("ns1.zone.com."), ns("ns1.zone.com."), ns("xns1.zone.com."), ns("dns.other.net.")};
    for (const char* z : {"1.168.192.IN-ADDR.ARPA", "2.168.192.IN-ADDR.ARPA", "3.168.192.IN-ADDR.ARPA"})
        EXPECT_EQ(nss(rev(z)), expected) << z;
    // The second zone's "ns1.zone.com" gained its final dot and is not listed twice.
    EXPECT_EQ(nss(local()), (Lines{ns("ns1.zone.com."), ns("dns.other.net.")}));
    expectFilesLoad();
}

TEST_F(RevmapFixture, RecordsWithoutOwnerOrNetworkAreSkipped) {
    // "***" has no name characters left after stripping, "10.1" and "10.1.2" have too few parts,
    // "192.168.1." has nothing after the last dot, "192..1.5" has an empty octet, and the slash
    // and colon cannot go into a file name. The valid "ok" at the end shows that the run carries
    // on past them.
    addZone("zone.com",
            zoneText("@", {"ns1.zone.com."},
                     {a("ns1", "192.168.1.1"), "     IN     A     192.168.1.2", a("***", "192.168.1.3"),
                      a("short", "10.1"), a("two", "10.1.2"), a("trail", "192.168.1."), a("hole", "192..1.5"),
                      a("up", "192.168.1/../../x.6"), a("drive", "C:.168.1.7"), a("ok", "192.168.1.20")}));
    load();
    ASSERT_TRUE(GenerateReverseMapping(ws));
    // The line without an owner is ns1's second address, as the name server
    // reads it: it inherits the owner of the line before it.
    EXPECT_EQ(ptrs(rev("1.168.192.IN-ADDR.ARPA")),
              (Lines{ptr("1", "ns1.zone.com."), ptr("2", "ns1.zone.com."), ptr("20", "ok.zone.com.")}));
    EXPECT_EQ(ws.main.revprimlines.size(), 2u);  // 192.168.1 and the loopback
    // The four files are the reverse file, the local file, the zone file and cache.dns.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "DNS"), fs::directory_iterator()), 4);  // + zone, cache
    // Had the address with "/../" been used as a file name, an extra entry could have appeared at
    // this level.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);   // DNS, WINNT
    expectFilesLoad();
}

// ------------------------------------------------------------ shared addresses

TEST_F(RevmapFixture, SharedAddressAsksOnceAndExcludesTheOtherNameEverywhere) {
    addZone("one.com", zoneText("@", {"ns1.one.com."},
                                {a("ns1", "192.168.1.1"), a("alpha", "192.168.1.10"), a("alpha", "192.168.2.5")}));
    addZone("two.com", zoneText("@", {"ns1.one.com."}, {a("beta", "192.168.1.10")}));
    load();
    p.reverseHost(0);  // beta.two.com.
    ASSERT_TRUE(GenerateReverseMapping(ws));
    // The names already holding the address come first and the record being examined last, so
    // index 0 is beta although alpha stands first in the catalogue.
    EXPECT_EQ(p.transcript, Lines{"reversequest|192.168.1.10|beta.two.com.|alpha.one.com."});
    EXPECT_EQ(ptrs(rev("1.168.192.IN-ADDR.ARPA")), (Lines{ptr("1", "ns1.one.com."), ptr("10", "beta.two.com.")}));
    EXPECT_EQ(ptrs(rev("2.168.192.IN-ADDR.ARPA")), Lines{});  // network kept, record gone
    EXPECT_EQ(ws.maindata.reverseignore, Lines{"alpha.one.com."});
    // The dialog ran with the normal cursor and the processing label on the address.
    auto it = std::find(p.events.begin(), p.events.end(),
                        "mapprocess|Dialog|Global Reverse Mapping Error Processing Phase|192.168.1.10|65");
    ASSERT_NE(it, p.events.end());
    EXPECT_EQ(*(it + 1), "idle");
    EXPECT_EQ(*(it + 2), "busy");

    // A later run asks nothing and writes nothing for alpha.
    p.transcript.clear();
    // The answer lives on in reverseignore, so alpha is dropped before shared addresses are looked
    // for and no conflict is left.
    ASSERT_TRUE(GenerateReverseMapping(ws));
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_EQ(ptrs(rev("1.168.192.IN-ADDR.ARPA")), (Lines{ptr("1", "ns1.one.com."), ptr("10", "beta.two.com.")}));
    EXPECT_EQ(ptrs(rev("2.168.192.IN-ADDR.ARPA")), Lines{});
    EXPECT_EQ(ws.maindata.reverseignore, Lines{"alpha.one.com."});
    expectFilesLoad();
}

TEST_F(RevmapFixture, ConfirmingWithoutSelectionAsksAgainAtTheNextRecord) {
    addZone("one.com", zoneText("@", {"ns1.one.com."}, {a("ns1", "192.168.1.1"), a("alpha", "192.168.1.10")}));
    addZone("two.com", zoneText("@", {"ns1.one.com."}, {a("beta", "192.168.1.10"), a("gamma", "192.168.1.10")}));
    load();
    // The first question comes up at alpha's record and gets no selection. The next record, beta,
    // asks again with alpha in front and beta at the end, so index 1 means gamma.
    p.reverseHost(std::nullopt).reverseHost(1);  // then keep gamma
    ASSERT_TRUE(GenerateReverseMapping(ws));
    EXPECT_EQ(p.transcript, (Lines{"reversequest|192.168.1.10|beta.two.com.|gamma.two.com.|alpha.one.com.",
                                   "message|Attention!|You must select one item to continue.",
                                   "reversequest|192.168.1.10|alpha.one.com.|gamma.two.com.|beta.two.com."}));
    // The losers are added in the order of the second question's list. When gamma's own turn comes
    // it has the address to itself, so there is no third question.
    EXPECT_EQ(ws.maindata.reverseignore, (Lines{"alpha.one.com.", "beta.two.com."}));
    EXPECT_EQ(ptrs(rev("1.168.192.IN-ADDR.ARPA")), (Lines{ptr("1", "ns1.one.com."), ptr("10", "gamma.two.com.")}));
    expectFilesLoad();
}

TEST_F(RevmapFixture, SameNameSameAddressInTwoZonesGivesOnePtrAndNoQuestion) {
    addZone("one.com", zoneText("@", {"ns1.one.com."}, {a("ns1", "192.168.1.1"), a("www.one.com", "192.168.1.10")}));
    addZone("two.com", zoneText("two.com.", {"ns1.one.com."}, {a("www.one.com.", "192.168.1.10")}));
    load();
    ASSERT_TRUE(GenerateReverseMapping(ws));
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_EQ(ptrs(rev("1.168.192.IN-ADDR.ARPA")), (Lines{ptr("1", "ns1.one.com."), ptr("10", "www.one.com.")}));
    expectFilesLoad();
}

TEST_F(RevmapFixture, ExcludedNamesGetNoPtrButTheirNetworkStays) {
    addZone("zone.com", zoneText("@", {"ns1.zone.com."}, {a("ns1", "192.168.1.1"), a("old", "10.9.9.9")}));
    // The repeated entry shows that the run neither tidies nor extends the list: its size must
    // still be 2 afterwards.
    ws.maindata.reverseignore = {"old.zone.com.", "old.zone.com."};
    load();
    ASSERT_TRUE(GenerateReverseMapping(ws));
    EXPECT_EQ(ptrs(rev("9.9.10.IN-ADDR.ARPA")), Lines{});
    // The network was noted before the exclusion took effect, so its boot line is present even
    // though its file has no PTR lines.
    EXPECT_NE(std::find(ws.main.revprimlines.begin(), ws.main.revprimlines.end(),
                        "primary     9.9.10.IN-ADDR.ARPA     9.9.10.IN-ADDR.ARPA.reverse.DNS"),
              ws.main.revprimlines.end());
    EXPECT_EQ(ws.maindata.reverseignore.size(), 2u);
    expectFilesLoad();
}

// ------------------------------------------------------------ the SOA block

TEST_F(RevmapFixture, SoaTimersFallBackWhenEmptyOrNotStartingWithADigit) {
    // Only the first character decides: "9abc" starts with a digit and is kept, while "", "x1" and
    // " 5" are replaced by the fixed fallbacks 1080, 3600 and 86400. The serial gets no such
    // check.
    ws.main.defaultrefresh = "";
    ws.main.defaultretry = "x1";
    ws.main.defaultexpire = "9abc";
    ws.main.defaultminimum = " 5";
    ws.main.defaultserial = "";  // used unchanged
    BuildReverseSoa(ws);
    EXPECT_EQ(ws.createprimary.reversesoa, (Lines{"@     IN       SOA       alpha.zone.com. hostmaster.zone.com. (", "",
                                                  "1080", "3600", "9abc", "86400 )"}));
    // The fallbacks are stored back into the defaults, not just used in the SOA lines.
    EXPECT_EQ(ws.main.defaultrefresh, "1080");
    EXPECT_EQ(ws.main.defaultretry, "3600");
    EXPECT_EQ(ws.main.defaultexpire, "9abc");
    EXPECT_EQ(ws.main.defaultminimum, "86400");
}

TEST(RevmapMailbox, BuildsTheSoaMailbox) {
    // The "@" turns into a dot and a final dot is added if it is missing, so the first two inputs
    // give the same mailbox.
    EXPECT_EQ(ReverseSoaMailbox("hostmaster@zone.com", "a.zone.com."), "hostmaster.zone.com.");
    EXPECT_EQ(ReverseSoaMailbox("hostmaster@zone.com.", "a.zone.com."), "hostmaster.zone.com.");
    EXPECT_EQ(ReverseSoaMailbox("john.doe@zone.com", "a.zone.com."), "john.doe.zone.com.");
    // No address set: a mailbox at the server itself keeps the SOA line whole.
    EXPECT_EQ(ReverseSoaMailbox("", "a.zone.com."), "root.a.zone.com.");
    // An address of blanks counts as empty, and the server name gains its final dot here as well.
    EXPECT_EQ(ReverseSoaMailbox("  ", "a.zone.com"), "root.a.zone.com.");
}

TEST_F(RevmapFixture, EmptyAdministratorAddressAndQualifierStillMakeLoadableFiles) {
    addZone("zone.com", zoneText("@", {"ns1.zone.com."}, {a("ns1", "192.168.1.1")}));
    ws.main.emailaddr = "";
    load();
    ws.maindata.firstzone = "";
    ASSERT_TRUE(GenerateReverseMapping(ws));
    // With no qualifier the server's own name stands in: "alpha." as the server and "root.alpha."
    // as the mailbox.
    EXPECT_EQ(section(rev("1.168.192.IN-ADDR.ARPA"), ";[SOA]").front(),
              "@     IN       SOA       alpha. root.alpha. (");
    expectFilesLoad();
}

// ------------------------------------------------------------ failures

TEST_F(RevmapFixture, UnreadableZoneIsReportedAndTheRunGoesOn) {
    addZone("gone.com", zoneText("@", {"ns1.gone.com."}, {a("x", "10.0.0.1")}));
    addZone("zone.com", zoneText("@", {"ns1.zone.com."}, {a("ns1", "192.168.1.1")}));
    load();
    // Removed after load, so the catalogue still lists the zone and the run has to try to read it.
    fs::remove(dir / "DNS/gone.com.DNS");
    p.button(Button::OK).button(Button::No);  // the reader's box, the reload's question
    ASSERT_TRUE(GenerateReverseMapping(ws));
    ASSERT_GE(p.transcript.size(), 2u);
    EXPECT_EQ(p.transcript[0], "ask|Information|Primary file loading error. Name:gone.com.dns|OK");
    EXPECT_NE(p.transcript[1].find("corresponding to gone.com cannot be found."), std::string::npos);
    EXPECT_EQ(ptrs(rev("1.168.192.IN-ADDR.ARPA")), Lines{ptr("1", "ns1.zone.com.")});
    // No record of gone.com was read, so its network 10.0.0 must not get a file.
    EXPECT_FALSE(fs::exists(dir / "DNS/0.0.10.IN-ADDR.ARPA.reverse.DNS"));
    expectFilesLoad();
}

TEST_F(RevmapFixture, UnwritableReverseFileStopsTheRunAndLeavesTheBootFile) {
    addZone("zone.com",
            zoneText("@", {"ns1.zone.com."}, {a("ns1", "192.168.1.1"), a("b", "192.168.2.2"), a("c", "192.168.3.3")}));
    load();
    ws.main.revprimlines = {"primary     7.7.7.IN-ADDR.ARPA     old.rev"};
    // The old line is saved to disk first, so that the later comparison covers a boot file with a
    // reverse line in it.
    ASSERT_TRUE(SaveBootFile(ws));
    const std::string bootBefore = boot();
    // The second file's name is taken by a folder.
    fs::create_directories(dir / "DNS/2.168.192.IN-ADDR.ARPA.reverse.DNS");
    p.transcript.clear();
    p.events.clear();

    EXPECT_FALSE(GenerateReverseMapping(ws));
    ASSERT_EQ(p.transcript.size(), 1u);
    const std::string prefix =
        "message|Error!|The reverse mapping file C:\\DNS\\2.168.192.IN-ADDR.ARPA.reverse.DNS "
        "could not be written: ";
    // Only the beginning and end of the message are compared, because the reason between them
    // depends on the system.
    EXPECT_EQ(p.transcript[0].substr(0, prefix.size()), prefix);
    const std::string suffix =
        ". Reverse mapping has stopped; the files written before it are complete and named.boot was not changed.";
    EXPECT_EQ(p.transcript[0].substr(p.transcript[0].size() - suffix.size()), suffix);

    EXPECT_EQ(ptrs(rev("1.168.192.IN-ADDR.ARPA")), Lines{ptr("1", "ns1.zone.com.")});  // whole
    auto first = vardolin::testing::checkZone("1.168.192.IN-ADDR.ARPA",
                                              (dir / "DNS/1.168.192.IN-ADDR.ARPA.reverse.DNS").string());
    EXPECT_TRUE(first.ok()) << first.output;
    EXPECT_FALSE(fs::exists(dir / "DNS/3.168.192.IN-ADDR.ARPA.reverse.DNS"));
    EXPECT_EQ(boot(), bootBefore);
    // The list in memory must return to its earlier content, or the next save would name files
    // that do not exist.
    EXPECT_EQ(ws.main.revprimlines, Lines{"primary     7.7.7.IN-ADDR.ARPA     old.rev"});
    EXPECT_EQ(p.status.find("Reverse mapping written"), std::string::npos) << p.status;  // no summary
    // The failing path has to clean up like the successful one: normal cursor, hidden window and
    // cleared busy flag.
    EXPECT_EQ(p.events.back(), "idle");
    EXPECT_NE(std::find(p.events.begin(), p.events.end(), "mapprocess-hide"), p.events.end());
    EXPECT_FALSE(ws.busy);
}

TEST_F(RevmapFixture, UnwritableBootFileKeepsTheCatalogueLines) {
    addZone("zone.com", zoneText("@", {"ns1.zone.com."}, {a("ns1", "192.168.1.1")}));
    load();
    ws.main.revprimlines = {"primary     7.7.7.IN-ADDR.ARPA     old.rev"};
    fs::remove(dir / "WINNT/named.boot");
    // The reverse files are written before the boot file, so this failure comes at the very end:
    // they exist, but the catalogue goes back to its old line.
    fs::create_directories(dir / "WINNT/named.boot");  // SaveBootFile cannot replace it
    EXPECT_FALSE(GenerateReverseMapping(ws));
    ASSERT_EQ(p.transcript.size(), 1u);
    EXPECT_EQ(p.transcript[0].rfind("message|Error!|The boot file ", 0), 0u);
    EXPECT_TRUE(fs::exists(dir / "DNS/1.168.192.IN-ADDR.ARPA.reverse.DNS"));
    EXPECT_EQ(ws.main.revprimlines, Lines{"primary     7.7.7.IN-ADDR.ARPA     old.rev"});
    EXPECT_FALSE(ws.busy);
    expectFilesLoad();  // the files written before the boot file are whole
}

// Zones are read several at once, yet what each read tells the user comes in
// catalogue order, zone by zone, and a stop while reading writes nothing.
TEST_F(RevmapFixture, ZonesReadTogetherTellTheirMessagesInCatalogueOrder) {
    const int zones = 24, missing = 7;
    // Starting at 100 gives names of equal length, z100.com to z123.com, so sorting them as text
    // agrees with their numbers.
    auto name = [](int i) { return "z" + std::to_string(100 + i) + ".com"; };
    for (int i = 0; i < zones; ++i)
        addZone(name(i), zoneText("@", {"ns1." + name(i) + "."},
                                  {a("h", "10.0." + std::to_string(i) + ".1"),
                                   "bad" + std::to_string(i) + "     IN     A     10.0.0.9     x"}));
    load();
    // One zone in the middle fails in a different way, so its box must also fall into the right
    // place among the others.
    fs::remove(dir / ("DNS/" + name(missing) + ".DNS"));
    ws.debug.setOn(true);
    Lines expected;
    for (int i = 0; i < zones; ++i) {
        if (i == missing) {
            expected.push_back("ask|Information|Primary file loading error. Name:" + name(i) + ".dns|OK");
        } else {
            expected.push_back("ask|Information|bad" + std::to_string(i) +
                               "     IN     A     10.0.0.9     x, a host address, has been entered incorrectly. "
                               "Ignoring...|OK");
        }
    }

    // Stopped at the eleventh zone: the ten before it have spoken, nothing is written.
    for (int i = 0; i < 10; ++i) p.button(Button::OK);
    {
        vardolin::testing::StopAfter monitor(10);
        // The scope ends with this block, so the stop does not reach the second run below.
        WorkScope scope(monitor);
        EXPECT_FALSE(GenerateReverseMapping(ws));
    }
    EXPECT_EQ(p.transcript, Lines(expected.begin(), expected.begin() + 10));
    for (const auto& e : fs::directory_iterator(dir / "DNS"))
        EXPECT_EQ(e.path().filename().string().find(".reverse.DNS"), std::string::npos) << e.path();
    EXPECT_FALSE(ws.busy);

    p.transcript.clear();
    // A fresh log and transcript, so that the counts below belong to the complete run alone.
    fs::remove(dir / "dns.log");
    for (int i = 0; i < zones; ++i) p.button(Button::OK);
    p.button(Button::No);  // the reload's question about the missing file
    ASSERT_TRUE(GenerateReverseMapping(ws));
    // More entries than zones, because the reload of the boot file adds its own question about the
    // missing file after the readers' boxes.
    ASSERT_GT(p.transcript.size(), expected.size());
    EXPECT_EQ(Lines(p.transcript.begin(), p.transcript.begin() + zones), expected);
    // The log says which file is read in the same order.
    Lines begun;
    // The cut at "--" drops whatever the log puts in front of the message, leaving text that can
    // be compared.
    for (const auto& l : platform::splitLines(dir.read("dns.log")))
        if (l.find("--Begin Loading Primary File: ") != std::string::npos) begun.push_back(l.substr(l.find("--")));
    // The missing zone is counted too: its reading is announced before it fails.
    ASSERT_EQ(begun.size(), size_t(zones));
    for (int i = 0; i < zones; ++i) EXPECT_EQ(begun[i], "--Begin Loading Primary File: " + name(i) + ".dns");
    // Zone i owns network 10.0.i, so its file is named i.0.10. For the missing zone there is no
    // file, and section returns its marker.
    for (int i = 0; i < zones; ++i)
        EXPECT_EQ(ptrs(rev(std::to_string(i) + ".0.10.IN-ADDR.ARPA")),
                  i == missing ? Lines{"<no ;[Addresses to Names]>"} : Lines{ptr("1", "h." + name(i) + ".")})
            << i;
}

// A dialog port whose event pump clicks "Reverse Mapping" again.
class ReentrantPrompter : public ScriptedPrompter {
public:
    // Calling an empty std::function throws, so pump tests it first; it stays empty until a test
    // assigns it.
    std::function<void()> onPump;
    void pump() override {
        if (onPump) onPump();
    }
};

TEST(RevmapBusy, ARunInProgressRefusesASecondOne) {
    TempDir dir;
    ReentrantPrompter p;
    Workspace ws{p};
    setUpWorkspace(ws, dir);
    dir.write("WINNT/named.boot", platform::joinLinesCrLf({"directory C:\\\\DNS", "cache . cache.dns"}));
    ws.maindata.tobeloaded = "C:\\WINNT\\named.boot";
    ws.maindata.tobelname = "alpha@alpha.zone.com.";
    ASSERT_TRUE(LoadBootFile(ws, false));
    int inner = 0, busySeen = 0;
    // Set after the boot file is loaded, so the handler fires only during the run. inner counts
    // second runs that were accepted, and busySeen the pumps that found the flag up.
    p.onPump = [&] {
        busySeen += ws.busy;
        inner += GenerateReverseMapping(ws) ? 1 : 0;
    };
    EXPECT_TRUE(GenerateReverseMapping(ws));
    EXPECT_EQ(inner, 0);
    // Without this check the test would pass even if the run never pumped events and no second run
    // was attempted.
    EXPECT_GT(busySeen, 0);
    EXPECT_FALSE(ws.busy);
}

// ------------------------------------------------------------ against the step-by-step form

// Answers Treversequest by a rule of its own: none for every third question,
// otherwise the entry picked by a counter.
class RulePrompter : public ScriptedPrompter {
public:
    int asked = 0;
    // Writes the question in the same form as the scripted prompter, then answers from its counter
    // alone. Two prompters asked the same questions therefore answer alike, and a difference in
    // transcripts comes from the runs. Other dialogs go to the base class.
    ListPick choose(const ListRequest& r) override {
        if (r.dialog != kReverseHostname) return ScriptedPrompter::choose(r);
        std::string line = "reversequest|" + std::string(r.subject);
        for (const auto& n : r.items) line += "|" + n;
        transcript.push_back(line);
        ++asked;
        // Confirmed but with nothing selected, which leads to the "select one" message and a
        // repeated question.
        if (asked % 3 == 0) return {true, -1};
        // The remainder keeps the index inside the list: question 4 with three names picks entry
        // 1. The list must not be empty.
        return {true, int(asked % r.items.size())};
    }
};

struct Server {
    // Sorted by name, so both runs list the zones in the same order in their boot files.
    std::map<std::string, std::string> zones;  // name -> file text
};

Server randomServer(std::mt19937& rng) {
    // Gives 0 to n - 1; n must be positive.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const Lines zoneNames = {"zone.com", "other.net", "Mixed.Org", "lab.internal"};
    const Lines owners = {"www", "mail", "@", "ns1", "ns2", "host.", "ftp.other.net", "Web", "db", "alpha.zone.com"};
    // Networks that differ only in letter case, near misses as text, the local zone, one with a
    // path character and one that makes five-part addresses: "1.2.3.4." plus 2 has network 1.2.3
    // and last part 2.
    const Lines nets = {"192.168.1.", "192.168.2.", "10.0.0.", "127.0.0.",  "127.0.10.", "10.A.b.",
                        "10.a.B.",    "110.1.1.",   "10.1.1.", "10.a/b.1.", "1.2.3.4."};
    Server s;
    const int zones = 1 + pick(4);
    for (int z = 0; z < zones; ++z) {
        Lines hosts, nsl;
        // From 0 to 13 hosts. Last parts run only from 1 to 4, so different names often meet at
        // one address and questions arise.
        const int n = pick(14);
        for (int i = 0; i < n; ++i)
            hosts.push_back(a(owners[size_t(pick(int(owners.size())))],
                              nets[size_t(pick(int(nets.size())))] + std::to_string(1 + pick(4))));
        if (pick(5) == 0) hosts.push_back(a("odd", "10.1"));
        // The second form has no final dot and mixed case, so completing and comparing names are
        // both exercised.
        nsl.push_back(pick(2) ? "ns1.zone.com." : "NS2.zone.com");
        if (pick(2)) nsl.push_back("ns1.other.net.");
        // Two times out of three the SOA owner is "@" and short owners take the zone name;
        // otherwise they do not.
        s.zones[zoneNames[size_t(z)]] = zoneText(pick(3) ? "@" : zoneNames[size_t(z)] + ".", nsl, hosts);
    }
    return s;
}

std::map<std::string, std::string> folderFiles(const fs::path& dir) {
    std::map<std::string, std::string> out;
    // Maps file name to content for regular files, so comparing two maps catches extra and missing
    // files as well as different bytes.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) out[e.path().filename().string()] = platform::readFile(e.path()).value_or("");
    return out;
}

TEST(RevmapReference, FastGeneratorWritesWhatTheStepByStepFormWrites) {
    // The fixed seed gives the same servers each time the same build runs, so a failing round can
    // be repeated.
    std::mt19937 rng(20240615);
    int asked = 0;  // the rounds must exercise Treversequest, not only plain files
    for (int round = 0; round < 40; ++round) {
        const Server server = randomServer(rng);
        // Every fourth round starts with exclusions and every fifth with extra top-level domains;
        // rounds 0 and 20 have both.
        const Lines ignore = (round % 4 == 0) ? Lines{"www.zone.com.", "db."} : Lines{};
        const bool emptyTld = round % 5 == 0;

        // Prepares one complete server and runs one of the two forms on it. It returns nothing
        // because ASSERT macros need a void function, and a failure inside ends only this call.
        auto run = [&](bool fast, TempDir& dir, RulePrompter& p, Workspace& ws) {
            setUpWorkspace(ws, dir);
            if (emptyTld) {
                ws.tldform.mylist = {"", "internal"};
                // The list used for matching is derived from mylist, so it has to be rebuilt after
                // the change.
                RebuildTopList(ws.tldform);
            }
            Lines boot = {"directory C:\\\\DNS", "cache . cache.dns"};
            for (const auto& [name, text] : server.zones) {
                dir.write("DNS/" + name + ".DNS", text);
                boot.push_back("primary " + name + " " + name + ".DNS");
            }
            dir.write("WINNT/named.boot", platform::joinLinesCrLf(boot));
            ws.maindata.tobeloaded = "C:\\WINNT\\named.boot";
            ws.maindata.tobelname = "alpha@alpha.zone.com.";
            ws.maindata.reverseignore = ignore;
            ASSERT_TRUE(LoadBootFile(ws, false));
            p.transcript.clear();
            // Two runs: the second sees the first's exclusions.
            for (int i = 0; i < 2; ++i)
                ASSERT_TRUE(fast ? GenerateReverseMapping(ws) : vardolin::testing::ReferenceReverseMapping(ws));
        };
        // Separate folders, prompters and workspaces: files, answers or exclusions of one form
        // must not reach the other.
        TempDir d1, d2;
        RulePrompter p1, p2;
        Workspace w1{p1}, w2{p2};
        run(true, d1, p1, w1);
        run(false, d2, p2, w2);
        ASSERT_EQ(folderFiles(d1 / "DNS"), folderFiles(d2 / "DNS")) << "round " << round;
        ASSERT_EQ(d1.read("WINNT/named.boot"), d2.read("WINNT/named.boot")) << "round " << round;
        // Equal files are not enough: the same questions must also have been asked in the same
        // order, with the same names in the same places.
        ASSERT_EQ(p1.transcript, p2.transcript) << "round " << round;
        ASSERT_EQ(w1.maindata.reverseignore, w2.maindata.reverseignore) << "round " << round;
        ASSERT_EQ(w1.main.revprimlines, w2.main.revprimlines) << "round " << round;
        // The working lists left over from the last file written must agree as well.
        ASSERT_EQ(w1.createprimary.reversens, w2.createprimary.reversens) << "round " << round;
        ASSERT_EQ(w1.createprimary.reverseaddr, w2.createprimary.reverseaddr) << "round " << round;
        asked += p1.asked;
    }
    // More than one question per round on average; otherwise the comparison would say little about
    // shared addresses. Counting p1 is enough, since the transcripts were equal.
    EXPECT_GT(asked, 40);
}

}  // namespace
