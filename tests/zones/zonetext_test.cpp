// The zone reader and writer as pure steps on text: no disk, no dialogs; the
// messages of a read land in the caller's sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/files.h"
#include "zones/masterfile.h"
#include "zones/zonefile.h"
#include "zones/zonelines.h"

using namespace vardolin;

namespace {

using Lines = std::vector<std::string>;

struct Heard {
    Lines said;
    ZoneSink sink() {
        ZoneSink s;
        s.info = [this](std::string_view t) { said.push_back("info|" + std::string(t)); };
        s.attention = [this](std::string_view t) { said.push_back("attention|" + std::string(t)); };
        return s;
    }
};

// A zone in the layout the writer gives it.
TcreateprimaryFields sampleZone() {
    TcreateprimaryFields z;
    z.dnsname = "zone.tld";
    z.sourceofauth = {"zone.tld.", "ns1.zone.tld.", "hostmaster.zone.tld.", "7", "10800", "3600", "604800", "86400"};
    z.nameservers = {"zone.tld.     IN     NS     ns1.zone.tld."};
    z.mailservers = {"zone.tld.     IN     MX     10     mail.zone.tld. "};
    z.hostaddrs = {"ns1     IN     A     10.0.0.1 ", "mail     IN     A     10.0.0.2 "};
    z.aliases = {"www     IN     CNAME     ns1.zone.tld. "};
    z.textfiles = {"bob     IN     TXT     \"Bob, room 5\" "};
    z.responsible = {"bob     IN     RP     bob.zone.tld.  bob "};
    z.otherlines = {"srv     IN     SRV     0 0 80 www"};
    return z;
}

TEST(ZoneText, WrittenTextReadsBackToTheSameValueAndTheSameText) {
    const TcreateprimaryFields z = sampleZone();
    const std::string text = ZoneText(z, "zone.tld");
    Heard h;
    TcreateprimaryFields back;
    ASSERT_TRUE(ReadZoneText(text, "zone.tld.DNS", "zone.tld", h.sink(), back));
    EXPECT_EQ(h.said, Lines{});
    EXPECT_EQ(back.dnsname, "zone.tld");
    EXPECT_EQ(back.sourceofauth, z.sourceofauth);
    EXPECT_EQ(back.nameservers, z.nameservers);
    EXPECT_EQ(back.mailservers, z.mailservers);
    EXPECT_EQ(back.hostaddrs, z.hostaddrs);
    EXPECT_EQ(back.aliases, z.aliases);
    EXPECT_EQ(back.textfiles, z.textfiles);
    EXPECT_EQ(back.responsible, z.responsible);
    EXPECT_EQ(back.otherlines, z.otherlines);
    EXPECT_EQ(ZoneText(back, "zone.tld"), text);
}

TEST(ZoneText, ReadingFillsTheZoneAndLeavesTheRestOfTheValue) {
    TcreateprimaryFields z = sampleZone();
    z.hostall = "YES";
    z.reversesoa = {"kept"};
    z.hostaddrsdisplay = {"shown"};
    Heard h;
    ASSERT_TRUE(ReadZoneText("@ IN SOA ns9.other.tld. h.other.tld. ( 1 2 3 4 5 )\r\nx\tIN\tA\t10.9.9.9\r\n",
                             "other.tld.DNS", "other.tld", h.sink(), z));
    EXPECT_EQ(z.dnsname, "other.tld");
    EXPECT_EQ(z.sourceofauth, (Lines{"@", "ns9.other.tld.", "h.other.tld.", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(z.hostaddrs, Lines{"x IN A 10.9.9.9"});
    EXPECT_EQ(z.nameservers, Lines{});
    EXPECT_EQ(z.otherlines, Lines{});
    // Not the zone's contents: the flags, the reverse working lists and the
    // display lists are the caller's.
    EXPECT_EQ(z.hostall, "YES");
    EXPECT_EQ(z.reversesoa, Lines{"kept"});
    EXPECT_EQ(z.hostaddrsdisplay, Lines{"shown"});
}

TEST(ZoneText, MessagesGoToTheSink) {
    const std::string soa = "@ IN SOA ns1.zone.tld. h.zone.tld. ( 1 2 3 4 5 )";
    const struct {
        const char* what;
        std::string text;
        bool complete;
        Lines said;
    } cases[] = {
        {"malformed SOA",
         "@ IN SOA ns1.zone.tld.\r\n",
         false,
         {"info|Start of authority in f.DNS is entered incorrectly. Please re-enter."}},
        {"SOA lacking numbers",
         "@ IN SOA ns1.zone.tld. h.zone.tld. 1 2\r\n",
         true,
         {"attention|You have errors in your start of authority. Vardolin could not find all values."}},
        {"name server with a field too many",
         soa + "\r\n@ IN NS a b\r\n",
         true,
         {"info|@ IN NS a b, a name server entry, has been entered incorrectly. Ignoring..."}},
        {"person without its text",
         soa + "\r\nbob IN RP bob.zone.tld. bob\r\n",
         true,
         {"info|A text file entry could not be found for RP entry: bob IN RP bob.zone.tld. bob"}},
        {"nothing wrong", soa + "\r\nbob IN RP bob.zone.tld. bob\r\nbob IN TXT \"x\"\r\n", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Heard h;
        TcreateprimaryFields z;
        EXPECT_EQ(ReadZoneText(c.text, "f.DNS", "zone.tld", h.sink(), z), c.complete);
        EXPECT_EQ(h.said, c.said);
    }
    // A sink without receivers drops the messages.
    TcreateprimaryFields z;
    EXPECT_FALSE(ReadZoneText("@ IN SOA x\r\n", "f.DNS", "zone.tld", ZoneSink{}, z));
}

// The SOA read wherever its fields stand: its type on a line of its own in
// the parentheses, or far into a long line.
TEST(ZoneText, TheSoaIsFoundWhereverItsFieldsStand) {
    const std::string rest = "IN SOA ns1.zone.tld. h.zone.tld. 1 2 3 4 5 )\r\n@ IN NS ns1.zone.tld.\r\n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"type on the next line", "@ 3600 (\r\n   " + rest},
        {"type far into the line", "@ 3600" + std::string(70000, ' ') +
                                       "IN SOA ns1.zone.tld. h.zone.tld. 1 2 3 4 5\r\n@ IN NS ns1.zone.tld.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Heard h;
        TcreateprimaryFields z;
        ASSERT_TRUE(ReadZoneText(c.text, "f.DNS", "zone.tld", h.sink(), z));
        EXPECT_EQ(h.said, Lines{});
        EXPECT_EQ(z.sourceofauth, (Lines{"@", "ns1.zone.tld.", "h.zone.tld.", "1", "2", "3", "4", "5"}));
        EXPECT_EQ(z.soattl, "3600");
        EXPECT_EQ(z.nameservers, Lines{"@ IN NS ns1.zone.tld."});
    }
}

// The record forms are told apart by their runs of blanks, counted in the
// same pass that finds the record's kind.
TEST(ZoneText, OnePassCountsTheBlankRunsOfALine) {
    for (const char* line : {"", " ", "  ", "a", "a ", "a  ", " a", "  a b", "a IN A 10.0.0.1", "a IN A 10.0.0.1 ",
                             "a     IN     MX     10     m. ", "x  IN  TXT  \"a b\" ", "a b  ", "ab   c d"}) {
        SCOPED_TRACE(std::string("\"") + line + "\"");
        EXPECT_EQ(zonelines::scanKeys(line).blankRuns, CountBlankRuns(line));
    }
}

// The read for the addresses only gives the name servers, host addresses and
// SOA owner of the whole read, with the same messages and the same result.
TEST(ZoneText, TheAddressReadTakesWhatTheWholeReadTakes) {
    const std::string soa = "@ IN SOA ns1.zone.tld. h.zone.tld. ( 1 2 3 4 5 )\r\n";
    const std::string cases[] = {
        ZoneText(sampleZone(), "zone.tld"),
        // Inherited owners, tabs, an origin and times to live.
        "$TTL 1h\r\n" + soa + "\tIN\tNS\tns1.zone.tld.\r\nhost\tIN\tA\t10.0.0.1\r\n\tIN A 10.0.0.2\r\n" +
            "$ORIGIN sub.zone.tld.\r\nx 300 IN A 10.0.1.1\r\n  IN  A  10.0.1.2 \r\n",
        // Lines that are not taken, and lines the messages name.
        soa + "@ IN NS a b\r\nbad IN A 1 2\r\nm IN MX 10\r\nbob IN RP bob.zone.tld. bob\r\n" +
            "bob IN TXT \"x\" y\r\nc IN A 10.0.0.3 ; kept\r\nd IN A 10.0.0.4\r\n",
        // An SOA that stops the read, after a host already taken.
        "a IN A 10.0.0.9\r\n@ IN SOA x\r\nb IN A 10.0.0.8\r\n",
        // No SOA at all; an SOA owner given as the zone's name.
        "a IN A 10.0.0.7\r\n@ IN NS ns.zone.tld.\r\n",
        "zone.tld. IN SOA ns1.zone.tld. h.zone.tld. 1 2 3 4 5\r\nw IN A 10.0.0.6\r\n",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        Heard whole, addresses;
        TcreateprimaryFields z;
        ZoneAddresses a;
        EXPECT_EQ(ReadZoneAddressText(text, "f.DNS", "zone.tld", addresses.sink(), a),
                  ReadZoneText(text, "f.DNS", "zone.tld", whole.sink(), z));
        EXPECT_EQ(addresses.said, whole.said);
        EXPECT_EQ(Lines(a.nameservers.begin(), a.nameservers.end()), z.nameservers);
        EXPECT_EQ(Lines(a.hostaddrs.begin(), a.hostaddrs.end()), z.hostaddrs);
        EXPECT_EQ(a.soaFound, !z.sourceofauth.empty());
        EXPECT_EQ(a.soaOwner, z.sourceofauth.empty() ? "" : z.sourceofauth[0]);
    }
}

// The reader sizes its working lists by the count of line breaks: counted
// eight bytes at a time, it must match a plain count for any bytes (breaks
// at every place within a word, bytes that differ from LF in one bit).
TEST(ZoneText, LineBreaksAreCountedExactly) {
    std::mt19937 rnd(7);
    const char bytes[] = {'\n', '\r', ' ', 'a', char(0x8A), char(0x0B), char(0x00), char(0xFF)};
    for (int round = 0; round < 500; ++round) {
        std::string text(rnd() % 70, 'x');
        for (char& c : text) c = bytes[rnd() % sizeof bytes];
        EXPECT_EQ(masterfile::mostEntries(text), size_t(std::count(text.begin(), text.end(), '\n')) + 1) << round;
    }
    EXPECT_EQ(masterfile::mostEntries(""), 1u);
}

// The record tests are "contains" on the raw line, whatever its length (the
// quick path reads lines of up to 256 characters, longer ones go another way):
// random lines of record words, blanks and tabs, held to that definition.
TEST(ZoneText, RecordTestsAreContainsOnTheLine) {
    const std::vector<std::string> words = {
        "IN",       "A",       "NS", "MX", "RP",  "TXT", "CNAME", "SOA", "xIN", "xSOA", "host.zone.tld.",
        "10.0.0.1", "\"a b\"", "\t", " ",  "   ", "INA"};
    std::mt19937 rnd(12);
    auto has = [](const std::string& l, std::string_view w) { return l.find(w) != std::string::npos; };
    for (int round = 0; round < 4000; ++round) {
        std::string line;
        const size_t parts = rnd() % (round % 50 == 0 ? 120 : 12);
        for (size_t k = 0; k < parts; ++k) line += words[rnd() % words.size()];
        SCOPED_TRACE("\"" + line + "\"");
        const zonelines::Keys k = zonelines::scanKeys(line);
        const bool in = has(line, " IN ");
        EXPECT_EQ(k.soa, has(line, "IN ") && has(line, "SOA "));
        EXPECT_EQ(k.ns, in && has(line, " NS "));
        EXPECT_EQ(k.mx, in && has(line, " MX "));
        EXPECT_EQ(k.a, in && has(line, " A "));
        EXPECT_EQ(k.cname, in && has(line, " CNAME "));
        EXPECT_EQ(k.rp, in && has(line, " RP "));
        EXPECT_EQ(k.txt, in && has(line, " TXT "));
        int runs = 0;
        for (size_t i = 0; i + 1 < line.size(); ++i)
            if (line[i] == ' ' && (i == 0 || line[i - 1] != ' ')) ++runs;
        EXPECT_EQ(k.blankRuns, runs);
    }
}

// The scan finds the record tests of a line on its way through it; where it
// says it did, they are those of scanKeys() on the entry's text. Random texts
// of record words, blanks, tabs, carriage returns inside lines and at their
// ends, lines with and without owners.
TEST(ZoneText, TheScanFindsTheRecordTestsOfScanKeys) {
    const std::vector<std::string> words = {"IN", "A",   "NS",   "MX", "RP", "TXT", "CNAME", "SOA", "xIN", "xSOA",
                                            "h1", "10.0.0.1", " ", "   ", "\t", "\r", "INA",   "        "};
    const std::vector<std::string> ends = {"\n", "\r\n", " \n", " \r\n", "  \r\n", "\r\r\n"};
    std::mt19937 rnd(7);
    size_t known = 0, entries = 0;
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int l = 0, lines = 1 + int(rnd() % 20); l < lines; ++l) {
            if (rnd() % 4 == 0) text += " ";
            for (size_t k = 0, parts = rnd() % 10; k < parts; ++k) text += words[rnd() % words.size()];
            if (l + 1 < lines || rnd() % 2) text += ends[rnd() % ends.size()];
        }
        SCOPED_TRACE("\"" + text + "\"");
        masterfile::Entries scanned(text, [&](size_t, const masterfile::Entry& e) {
            ++entries;
            if (!e.keysKnown) return;
            ++known;
            const zonelines::Keys want = zonelines::scanKeys(e.text);
            SCOPED_TRACE("\"" + std::string(e.text) + "\"");
            EXPECT_EQ(e.keys.blankRuns, want.blankRuns);
            EXPECT_EQ(e.keys.soa, want.soa);
            EXPECT_EQ(e.keys.ns, want.ns);
            EXPECT_EQ(e.keys.mx, want.mx);
            EXPECT_EQ(e.keys.a, want.a);
            EXPECT_EQ(e.keys.cname, want.cname);
            EXPECT_EQ(e.keys.rp, want.rp);
            EXPECT_EQ(e.keys.txt, want.txt);
        });
    }
    // Most lines are told on the way; the others go through scanKeys().
    EXPECT_GT(known, entries / 3);
    EXPECT_LT(known, entries);
}

}  // namespace

// A "(" still open at the end of the file takes the rest of the file into its
// record. Written back with sections after it, it would take those too, and
// each save would grow the file: such a zone is read, but not saved.
TEST(ZoneText, AParenthesisNeverClosedBlocksTheSave) {
    const std::string written = ZoneText(sampleZone(), "zone.tld");
    const std::string text = written + "late  IN  TXT  ( \"never closed\"\r\n";
    const std::string lineNo = std::to_string(std::count(written.begin(), written.end(), '\n') + 1);
    Heard h;
    TcreateprimaryFields back;
    ASSERT_TRUE(ReadZoneText(text, "zone.tld.DNS", "zone.tld", h.sink(), back));
    EXPECT_EQ(back.hostaddrs, sampleZone().hostaddrs);
    EXPECT_EQ(back.saveblock, "Line " + lineNo + " of zone.tld.DNS opens a parenthesis that is never closed.");

    TcreateprimaryFields closed;
    ASSERT_TRUE(ReadZoneText(text + ")\r\n", "zone.tld.DNS", "zone.tld", h.sink(), closed));
    EXPECT_EQ(closed.saveblock, "");
}
