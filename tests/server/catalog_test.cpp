/*
 * Exercises catalog zones from the text a user types to the files and statements BIND reads.
 * Peers, names, member ids and serials are checked as plain values first, then the zone text and
 * configuration built from them, and last the writing of files and settings inside a temporary
 * folder. One settings value drives both roles: publishing gives a catalog zone plus transfer
 * statements shared with the member zones, while following gives a secondary zone plus an entry
 * for the options block. The serial tests pass the time in as an argument, which lets them expect
 * exact numbers. Generated configuration is compared whole, so a change of spacing or order fails
 * here.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/workspace.h"
#include "platform/files.h"
#include "server/catalog.h"
#include "server/namedconf.h"
#include "tests/support/checkzone.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;
using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;

namespace {

using Lines = std::vector<std::string>;

// Keeps the lines in the order of the text, so a comparison with the result checks the order of
// the members as well as their content. The tabs around PTR are part of the match: a line that
// separates its fields with spaces is not counted.
Lines ptrLines(const std::string& text) {
    Lines out;
    for (const auto& l : platform::splitLines(text))
        if (l.find("\tPTR\t") != std::string::npos) out.push_back(l);
    return out;
}

}  // namespace

TEST(CatalogNames, PeersParseInEveryFormAndRefuseTheRest) {
    struct Case {
        const char* text;
        const char* address;  // nullptr: refused
        // 0 stands for "no port written". It cannot be mistaken for a port the user gave, because
        // an explicit "port 0" is among the refused rows.
        int port;
    };
    const Case cases[] = {
        {"192.0.2.7", "192.0.2.7", 0},
        {"  192.0.2.7 port 5301 ", "192.0.2.7", 5301},
        {"192.0.2.7 PORT 53", "192.0.2.7", 53},
        {"192.0.2.7#5301", "192.0.2.7", 5301},
        {"2001:db8::1 port 5301", "2001:db8::1", 5301},
        {"2001:db8::1", "2001:db8::1", 0},
        {"ns1.zone.tld", nullptr, 0},
        {"192.0.2.300", nullptr, 0},
        {"192.0.2.7 port 0", nullptr, 0},
        {"192.0.2.7 port 65536", nullptr, 0},
        {"192.0.2.7 port", nullptr, 0},
        {"192.0.2.7#x", nullptr, 0},
        {"192.0.2.7 5301", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const auto& c : cases) {
        auto p = ParseCatalogPeer(c.text);
        // A refused row has no peer to look at, so the loop moves on before the lines below
        // dereference the result.
        if (!c.address) {
            EXPECT_FALSE(p) << c.text;
            continue;
        }
        ASSERT_TRUE(p) << c.text;
        EXPECT_EQ(p->address, c.address) << c.text;
        EXPECT_EQ(p->port, c.port) << c.text;
    }
    // The text form is canonical: "#5301" comes back as " port 5301", the spelling named.conf
    // takes, and a peer without a port gets no port words at all.
    EXPECT_EQ(CatalogPeerText(*ParseCatalogPeer("192.0.2.7#5301")), "192.0.2.7 port 5301");
    EXPECT_EQ(CatalogPeerText(*ParseCatalogPeer("192.0.2.7")), "192.0.2.7");
}

TEST(CatalogNames, DefaultNameIsCatalogDotTheServersDomain) {
    CatalogSettings s;
    // The domain is what follows the @, less its first label when that label is the server's own
    // name: alpha.zone.tld. loses "alpha" and gives zone.tld., to which "catalog." is added.
    EXPECT_EQ(PublishedCatalogName(s, "alpha@alpha.zone.tld."), "catalog.zone.tld.");
    EXPECT_EQ(PublishedCatalogName(s, "alpha@zone.tld."), "catalog.zone.tld.");  // imported key
    // The label has to match whole. "alphabet" merely begins with "alpha", so nothing is cut off
    // and the domain stays alphabet.tld.
    EXPECT_EQ(PublishedCatalogName(s, "alpha@alphabet.tld."), "catalog.alphabet.tld.");
    // Server name and label are compared without regard to case, and the result is lower case with
    // a closing dot even when the key has neither.
    EXPECT_EQ(PublishedCatalogName(s, "ALPHA@Alpha.Zone.TLD"), "catalog.zone.tld.");
    // A name set by the user wins over the derived one, but goes through the same lower-casing and
    // closing dot.
    s.zoneName = "Cat.Example.TLD";
    EXPECT_EQ(PublishedCatalogName(s, "alpha@alpha.zone.tld."), "cat.example.tld.");
    // The closing dot of the zone name is dropped before ".cat" is added, otherwise the file name
    // would hold two dots in a row.
    EXPECT_EQ(CatalogFileName("catalog.zone.tld."), "catalog.zone.tld.cat");
}

TEST(CatalogZone, MemberIdsAreStableAndDistinct) {
    // The same zone however it is spelled, and a fixed value across runs.
    EXPECT_EQ(CatalogMemberId("zone.tld"), CatalogMemberId("ZONE.TLD."));
    EXPECT_EQ(CatalogMemberId("zone.tld."), CatalogMemberId("zone.tld."));
    // Sixteen hexadecimal digits hold the 64 bits of the hash, so leading zeros have to be kept
    // for the length to stay fixed.
    EXPECT_EQ(CatalogMemberId("zone.tld").size(), 16u);
    EXPECT_EQ(CatalogMemberId("zone.tld"), "f3e79b6802f56db2");  // FNV-1a 64 of "\4zone\3tld\0"
    // Wire form: the label boundaries count ("ab.c" is not "a.bc").
    EXPECT_NE(CatalogMemberId("ab.c"), CatalogMemberId("a.bc"));
    EXPECT_NE(CatalogMemberId("zone.tld"), CatalogMemberId("zone2.tld"));
}

TEST(CatalogZone, TextListsEachPrimaryOnceAndLoadsInBind) {
    // Five entries go in and three come out: "ZONE.tld." is zone.tld again, and the blank one is
    // dropped. The last argument, 7, is the serial expected in the SOA line below.
    const std::string text =
        CatalogZoneText("catalog.zone.tld", {"zone.tld", "other.tld", "ZONE.tld.", "1.168.192.in-addr.arpa", " "}, 7);
    EXPECT_NE(text.find("$ORIGIN catalog.zone.tld.\n"), std::string::npos);
    EXPECT_NE(text.find("@\tIN\tSOA\tinvalid. invalid. 7 "), std::string::npos);
    EXPECT_NE(text.find("@\tIN\tNS\tinvalid.\n"), std::string::npos);
    EXPECT_NE(text.find("version\tIN\tTXT\t\"2\"\n"), std::string::npos);
    // The members come out sorted by name, not in the order given, so the same set of zones yields
    // the same text. The id in front of ".zones" is the label that tells one member from another.
    EXPECT_EQ(ptrLines(text),
              (Lines{
                  CatalogMemberId("1.168.192.in-addr.arpa") + ".zones\tIN\tPTR\t1.168.192.in-addr.arpa.",
                  CatalogMemberId("other.tld") + ".zones\tIN\tPTR\tother.tld.",
                  CatalogMemberId("zone.tld") + ".zones\tIN\tPTR\tzone.tld.",
              }));
    EXPECT_EQ(CatalogSerialOf(text), 7u);
    // A catalog of no zones is still a zone.
    EXPECT_TRUE(ptrLines(CatalogZoneText("catalog.zone.tld.", {}, 1)).empty());

    // The skip leaves the test at this point, so the comparisons above have run even where the
    // BIND tool is absent.
    if (vardolin::testing::namedCheckzonePath().empty())
        GTEST_SKIP() << "named-checkzone is not installed (bind9-utils)";
    TempDir dir;
    auto file = dir.write("catalog.zone.tld.cat", text);
    auto r = vardolin::testing::checkZone("catalog.zone.tld", file.string());
    EXPECT_TRUE(r.ok()) << r.output;
}

TEST(CatalogZone, SerialAlwaysMovesForward) {
    struct Case {
        // Empty when there is no earlier serial to move on from, which differs from an earlier
        // serial of 0.
        std::optional<std::uint32_t> last;
        std::time_t now;
        std::uint32_t next;
    };
    const Case cases[] = {
        {std::nullopt, 1800000000, 1800000000},  // no file yet: the clock
        {5, 1800000000, 1800000000},             // the clock is ahead
        {1800000000, 1800000000, 1800000001},    // same second
        {1800000005, 1800000000, 1800000006},    // several changes within a second, or a clock set back
        {2026122099u, 1800000000, 2026122100u},  // a date-shaped serial ahead of the clock
        {0xFFFFFFFFu, 100, 100},                 // wraps as serial arithmetic does
        {0xFFFFFFFFu, 0, 0},
    };
    for (const auto& c : cases) {
        const std::uint32_t n = NextCatalogSerial(c.last, c.now);
        EXPECT_EQ(n, c.next) << (c.last ? *c.last : 0) << " at " << c.now;
        if (c.last) {
            // The unsigned difference is the distance forward modulo 2^32, and serial arithmetic
            // takes 1 to 0x7FFFFFFF as forward. Taking 1 off turns a distance of 0 into
            // 0xFFFFFFFF, so an unchanged serial fails as well. From 0xFFFFFFFF to 100 the
            // distance is 101, and 100 passes.
            EXPECT_LT(std::uint32_t(n - *c.last) - 1, 0x7FFFFFFFu) << "not forward from " << *c.last;
        }
    }
}

TEST(CatalogZone, FileIsRewrittenOnlyWhenMembersChangeWithItsSerialForward) {
    TempDir dir;
    const fs::path file = dir / "catalog.zone.tld.cat";
    // The last number is the time of the write. With no file there yet it becomes the serial as it
    // is.
    ASSERT_TRUE(WriteCatalogZoneFile(dir.path(), "catalog.zone.tld.", {"a.tld"}, 1000));
    EXPECT_EQ(CatalogSerialOf(dir.read("catalog.zone.tld.cat")), 1000u);

    // Same members (in another order or case): the file stays as it is.
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    ASSERT_TRUE(WriteCatalogZoneFile(dir.path(), "catalog.zone.tld.", {"A.tld."}, 5000));
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // A file put in place of the old one would show another inode, and a rewrite in place would
    // show the serial 5000 below. The two checks together cover both ways of writing.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(CatalogSerialOf(dir.read("catalog.zone.tld.cat")), 1000u);

    // A zone created, then deleted: each time a new serial, never back.
    ASSERT_TRUE(WriteCatalogZoneFile(dir.path(), "catalog.zone.tld.", {"a.tld", "b.tld"}, 900));
    EXPECT_EQ(CatalogSerialOf(dir.read("catalog.zone.tld.cat")), 1001u);
    EXPECT_EQ(ptrLines(dir.read("catalog.zone.tld.cat")).size(), 2u);
    ASSERT_TRUE(WriteCatalogZoneFile(dir.path(), "catalog.zone.tld.", {"b.tld"}, 2000));
    EXPECT_EQ(CatalogSerialOf(dir.read("catalog.zone.tld.cat")), 2000u);
    EXPECT_EQ(ptrLines(dir.read("catalog.zone.tld.cat")), Lines{CatalogMemberId("b.tld") + ".zones\tIN\tPTR\tb.tld."});

    // A folder that cannot take the file says why.
    std::string error;
    // The folder "missing" is not created by the writer: the call fails, and its error text names
    // the file concerned.
    EXPECT_FALSE(WriteCatalogZoneFile(dir / "missing", "catalog.zone.tld.", {"b.tld"}, 3000, &error));
    EXPECT_NE(error.find("catalog.zone.tld.cat"), std::string::npos) << error;
}

TEST(CatalogConfig, PublisherTransfersAndNotifiesOnlyTheListedSecondaries) {
    CatalogSettings s;
    // With neither role switched on there is no zone statement to add.
    EXPECT_EQ(CatalogConfText(s, "alpha@alpha.zone.tld.").zones, "");
    s.publish = true;
    // Two secondaries share one address and differ in port, and the last entry cannot be parsed.
    // The bad entry is left out of the statements without spoiling the others.
    s.secondaries = {"127.0.0.1 port 5301", "127.0.0.1 port 5302", "192.0.2.9", "not an address"};
    const CatalogConf c = CatalogConfText(s, "alpha@alpha.zone.tld.", "  ");
    const std::string member =
        "  allow-transfer { 127.0.0.1; 192.0.2.9; };\n"
        "  also-notify { 127.0.0.1 port 5301; 127.0.0.1 port 5302; 192.0.2.9; };\n"
        "  notify explicit;\n";
    EXPECT_EQ(c.memberZone, member);
    // The catalog zone carries the same transfer statements as its members: a secondary must be
    // able to fetch the catalog before it can learn of the zones in it.
    EXPECT_EQ(c.zones,
              "zone \"catalog.zone.tld.\" {\n  type primary;\n  file \"catalog.zone.tld.cat\";\n" + member + "};\n");
    EXPECT_EQ(c.options, "");

    // No secondary listed: no one may transfer and no NOTIFY goes out.
    s.secondaries.clear();
    // The empty list is written out as "none" and "no" rather than left out, since leaving the
    // statements out would hand the decision to the options block or to BIND's defaults.
    EXPECT_EQ(CatalogConfText(s, "alpha@alpha.zone.tld.", "  ").memberZone,
              "  allow-transfer { none; };\n  notify no;\n");
}

TEST(CatalogConfig, FollowerLearnsZonesFromThePrimarysCatalog) {
    CatalogSettings s;
    s.follow = true;
    s.followZoneName = "Catalog.Zone.TLD";
    s.primaryAddress = "127.0.0.1 port 5300";
    const CatalogConf c = CatalogConfText(s, "beta@beta.zone.tld.", "  ");
    // This belongs in the options block. It names the primary from which the zones listed in the
    // catalog are fetched, and the folder for their files.
    EXPECT_EQ(c.options,
              "  catalog-zones {\n"
              "    zone \"catalog.zone.tld.\" default-primaries { 127.0.0.1 port 5300; } zone-directory "
              "\"catalog-zones\" in-memory no;\n"
              "  };\n");
    // The catalog itself also has to be configured as a zone, here a secondary one, for BIND to
    // have its contents to act on.
    EXPECT_EQ(c.zones,
              "zone \"catalog.zone.tld.\" {\n  type secondary;\n  primaries { 127.0.0.1 port 5300; };\n"
              "  file \"catalog.zone.tld.cat\";\n};\n");
    // Following alone puts nothing into the server's own zones. Those statements come from
    // publishing.
    EXPECT_EQ(c.memberZone, "");

    // Without a name it follows "catalog." + its own domain, the primary's
    // default when both serve the same domain.
    CatalogSettings unnamed = s;
    unnamed.followZoneName.clear();
    EXPECT_EQ(CatalogConfText(unnamed, "beta@beta.zone.tld.", "  ").zones, c.zones);

    // Without a usable primary there is nothing to follow.
    CatalogSettings noPrimary = s;
    // A host name is not accepted as a peer. Both parts are then left out together, so no
    // catalog-zones entry refers to a zone that is not configured.
    noPrimary.primaryAddress = "primary.zone.tld";
    const CatalogConf n = CatalogConfText(noPrimary, "beta@beta.zone.tld.");
    EXPECT_EQ(n.options + n.zones, "");
}

TEST(CatalogConfig, ChecksNameTheFirstUnusableValue) {
    struct Case {
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        // Each one changes the settings it is given in place.
        void (*change)(CatalogSettings&);
        std::string problem;  // empty: accepted
    };
    const std::string forms = " (write it as 192.0.2.7, or 192.0.2.7 port 5301 for another port).";
    const Case cases[] = {
        {[](CatalogSettings&) {}, ""},
        {[](CatalogSettings& c) { c.secondaries.push_back("ns2.zone.tld"); },
         "The secondary \"ns2.zone.tld\" is not an address" + forms},
        {[](CatalogSettings& c) { c.zoneName = "my catalog"; },
         "\"my catalog\" is not a valid name for the catalog zone."},
        {[](CatalogSettings& c) { c.zoneName = "a..tld"; }, "\"a..tld\" is not a valid name for the catalog zone."},
        {[](CatalogSettings& c) { c.zoneName = "Catalog.Zone.TLD."; }, ""},
        {[](CatalogSettings& c) {
             c.follow = true;
             c.primaryAddress = "";
         },
         "Enter the address of the primary whose catalog zone this server follows."},
        {[](CatalogSettings& c) {
             c.follow = true;
             c.primaryAddress = "10.0.0.1 port 99999";
         },
         "The primary \"10.0.0.1 port 99999\" is not an address" + forms},
        {[](CatalogSettings& c) {
             c.follow = true;
             c.primaryAddress = "10.0.0.1#5300";
         },
         ""},
        // What is switched off is not checked.
        {[](CatalogSettings& c) {
             // Both bad values sit behind a switch that is off: publish is cleared here, and
             // follow was not set by the loop.
             c.publish = false;
             c.secondaries = {"x"};
             c.primaryAddress = "y";
         },
         ""},
    };
    for (const auto& k : cases) {
        CatalogSettings c;
        // Every case starts from fresh settings that pass the check, as the first row proves, so a
        // reported problem comes from that row's change alone.
        c.publish = true;
        c.secondaries = {"127.0.0.1 port 5301"};
        k.change(c);
        EXPECT_EQ(CheckCatalogSettings(c), k.problem);
    }
}

TEST(CatalogConfig, CommandLineFieldsSetAndShowTheirValues) {
    struct Case {
        const char* field;
        const char* value;
        const char* shown;    // the field's text afterwards
        const char* refused;  // nullptr: accepted
    };
    const Case cases[] = {
        {"catalog-publish", "YES", "yes", nullptr},
        {"catalog-publish", "maybe", "no", "catalog-publish takes yes or no."},
        {"catalog-zone", "Cat.Zone.TLD.", "Cat.Zone.TLD.", nullptr},
        {"catalog-zone", "default", "default", nullptr},
        {"catalog-zone", "bad name", "default", "\"bad name\" is not a valid name for the catalog zone."},
        {"catalog-secondaries", "127.0.0.1#5301, 192.0.2.9 port 53", "127.0.0.1 port 5301,192.0.2.9 port 53", nullptr},
        {"catalog-secondaries", "none", "none", nullptr},
        {"catalog-secondaries", "127.0.0.1,ns2", "none",
         "The secondary \"ns2\" is not an address (write it as 192.0.2.7, or 192.0.2.7 port 5301 for another port)."},
        {"catalog-follow", "10.0.0.1 port 5300", "10.0.0.1 port 5300", nullptr},
        {"catalog-follow", "no", "no", nullptr},
        {"catalog-follow", "primary", "no",
         "The primary \"primary\" is not an address (write it as 192.0.2.7, or 192.0.2.7 port 5301 for another port)."},
        {"catalog-follow-zone", "catalog.zone.tld", "catalog.zone.tld", nullptr},
    };
    for (const auto& c : cases) {
        CatalogSettings s;
        // An empty answer means the value was accepted, otherwise it is the message for the user.
        EXPECT_EQ(SetCatalogField(s, c.field, c.value), c.refused ? c.refused : "") << c.field << " " << c.value;
        EXPECT_EQ(CatalogFieldText(s, c.field), c.shown) << c.field << " " << c.value;
    }
    // Even an unset field has a word to show, such as "no", "none" or "default", so a listing has
    // no blank values.
    for (const auto& f : CatalogFieldNames()) EXPECT_NE(CatalogFieldText(CatalogSettings{}, f), "") << f;
}

TEST(CatalogFiles, BootFilePrimariesAndTheirFolderThroughTheDriveTable) {
    TempDir dir;
    ScriptedPrompter p;
    Workspace ws{p};
    ws.settingsFile = dir / "settings.ini";
    ws.drives.set('C', (dir / "c").string());
    // The folder is DNS on disk while the boot file says dns, which makes the lookup depend on a
    // search without regard to case.
    fs::create_directories(dir / "c/DNS");
    const fs::path boot = dir.write("c/WINNT/named.boot",
                                    "directory C:\\\\dns\r\n"
                                    "cache . cache.dns\r\n"
                                    "primary Zone.TLD zone.tld.dns ; comment\r\n"
                                    "secondary sec.tld 10.0.0.1 sec.tld.sec\r\n"
                                    "primary 1.168.192.IN-ADDR.ARPA 192.168.1.rev\r\n");
    const BootPrimaries b = ReadBootPrimaries(ws, "alpha@alpha.zone.tld.", boot);
    // Checked with ASSERT because the next line dereferences it.
    ASSERT_TRUE(b.dataFolder);
    EXPECT_EQ(*b.dataFolder, dir / "c/DNS");  // found without regard to case
    // Names keep the spelling and order of the boot file. The cache and secondary lines are left
    // out, as is the comment after the first primary.
    EXPECT_EQ(b.zones, (Lines{"Zone.TLD", "1.168.192.IN-ADDR.ARPA"}));

    // A publisher gets its catalog of both; a follower its zone folder.
    CatalogSettings s;
    s.publish = true;
    // Both roles at once: one call has to write the catalog file and make the folder that the
    // follower's configuration names as its zone-directory.
    s.follow = true;
    s.primaryAddress = "10.0.0.1";
    std::string error;
    ASSERT_TRUE(WriteCatalogFiles(ws, "alpha@alpha.zone.tld.", boot, s, &error)) << error;
    EXPECT_EQ(ptrLines(dir.read("c/DNS/catalog.zone.tld.cat")).size(), 2u);
    EXPECT_TRUE(fs::is_directory(dir / "c/DNS/catalog-zones"));
}

TEST(CatalogFiles, StoredSettingsAreCheckedCleanedAndKeepTheOtherBind9Settings) {
    TempDir dir;
    ScriptedPrompter p;
    Workspace ws{p};
    ws.settingsFile = dir / "settings.ini";
    Bind9Settings b;
    b.listenPort = 5300;
    // Stored before any catalog settings, so that the port 5300 can show at the end whether
    // storing the catalog part overwrote the rest.
    ASSERT_TRUE(SaveBind9Settings(ws, "alpha@alpha.zone.tld.", b));

    CatalogSettings bad;
    bad.publish = true;
    bad.secondaries = {"ns2.zone.tld"};
    EXPECT_FALSE(StoreCatalogSettings(ws, "alpha@alpha.zone.tld.", bad));
    EXPECT_EQ(p.transcript, (Lines{"message|Attention!|The secondary \"ns2.zone.tld\" is not an address (write it as "
                                   "192.0.2.7, or 192.0.2.7 port 5301 for another port)."}));
    // The check comes before the save: after the refusal the stored settings still have publishing
    // off.
    EXPECT_FALSE(LoadBind9Settings(ws, "alpha@alpha.zone.tld.").catalog.publish);

    // Clears the message of the refused attempt, so that an empty transcript below speaks for the
    // accepted one alone.
    p.transcript.clear();
    CatalogSettings good;
    good.publish = true;
    good.zoneName = " cat.zone.tld ";
    // The first two are one peer in two spellings. They become equal once put in canonical form,
    // so duplicates have to be looked for after that step, and three entries are stored as two.
    good.secondaries = {"127.0.0.1#5301", "127.0.0.1 port 5301", " 192.0.2.9 "};
    ASSERT_TRUE(StoreCatalogSettings(ws, "alpha@alpha.zone.tld.", good));
    // The message is evaluated only when the expectation fails, and then the transcript has a
    // first entry, so front() is not called on an empty one.
    EXPECT_TRUE(p.transcript.empty()) << p.transcript.front();
    const Bind9Settings back = LoadBind9Settings(ws, "alpha@alpha.zone.tld.");
    EXPECT_EQ(back.listenPort, 5300);
    EXPECT_TRUE(back.catalog.publish);
    // The name is stored with its outer spaces removed but without a closing dot added.
    EXPECT_EQ(back.catalog.zoneName, "cat.zone.tld");
    EXPECT_EQ(back.catalog.secondaries, (Lines{"127.0.0.1 port 5301", "192.0.2.9"}));
}
