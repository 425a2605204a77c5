// Zone files written by other tools, taken from public DNS projects' test
// suites (tests/fixtures/zones; its README names each file's source). Each one
// is opened as the zone tree opens a zone, a host is added through the host
// editor, and the zone is saved. BIND's own reader is the judge: the records
// named-checkzone reads from the saved file must be exactly those it read from
// the original plus the new host (the SOA serial aside), or the save must have
// been refused with a message and the file left byte for byte as it was. Only
// a file that holds a reason for it may be refused (an $ORIGIN after the SOA,
// SOA timers that are not whole numbers), and the message names that text.
// Saving the result once more without a change must give the same text but for
// the serial.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/tld.h"
#include "core/workspace.h"
#include "platform/files.h"
#include "tests/support/checkzone.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"
#include "zones/records.h"
#include "zones/zonefile.h"

#ifndef VARDOLIN_ZONE_FIXTURES
#error "VARDOLIN_ZONE_FIXTURES must name the folder of the real-world zone files"
#endif

namespace vardolin {
namespace {

namespace fs = std::filesystem;
using testing::checkZone;
using testing::TempDir;

struct Fixture {
    const char* file;  // in tests/fixtures/zones
    const char* zone;  // the zone it is loaded as
    // The text of the file a refusal must name: what in it may justify
    // refusing the save (an $ORIGIN after the SOA; SOA timers written with
    // units, not as whole numbers). nullptr: the file holds nothing of the
    // kind, and the save must go through.
    const char* refusalNames;
};

void PrintTo(const Fixture& f, std::ostream* os) { *os << f.file << " as zone " << f.zone; }

const Fixture kFixtures[] = {
    {"bind9-additional-srv.db", "srv.example", "8H"},
    {"bind9-auth-example.com.db", "example.com", nullptr},
    {"bind9-case-example.db", "example", nullptr},
    {"bind9-checkzone-good1.db", "example", nullptr},
    {"bind9-checkzone-spf.db", "example", nullptr},
    {"nsd-bug101_spf.zone", "spf-test.nl", "4H"},
    {"nsd-test.zone", "nsd.test.example", "6H"},
    {"nsd-allow_query.example.com.zone", "example.com", nullptr},
    {"pdns-test.com", "test.com", "8H"},
    {"pdns-wtest.com", "wtest.com", "8H"},
    {"pdns-example.com", "example.com", "8H"},
    {"pdns-2.0.192.in-addr.arpa", "2.0.192.in-addr.arpa", "8H"},
    {"knot-samples-example.com.zone", "example.com", "6h"},
    {"knot-01-sample-example.com.zone", "example.com", "$ORIGIN"},
    {"knot-samples-dnssec.zone", "example.com", nullptr},
    {"dnspython-example", "example", "$ORIGIN"},
};

constexpr const char* kNewHost = "addedhost";
constexpr const char* kNewAddress = "192.0.2.250";

// Answers every dialog as a user who wants the zone opened and the host added
// would: OK where there is one (otherwise the first button), "OK" to every
// question. The transcript still records each one.
class AgreeingPrompter : public testing::ScriptedPrompter {
public:
    Button showMessage(const Message& m) override {
        // A notice asks nothing.
        if (m.kind || !m.buttons.empty()) button(agree(m.buttons));
        return ScriptedPrompter::showMessage(m);
    }
    QuestionAnswer question(std::string_view text, bool offerSuppress) override {
        questionAnswer("OK");
        return ScriptedPrompter::question(text, offerSuppress);
    }

private:
    static Button agree(const std::vector<Button>& buttons) {
        if (std::find(buttons.begin(), buttons.end(), Button::OK) != buttons.end()) return Button::OK;
        return buttons.empty() ? Button::OK : buttons.front();
    }
};

// Server "alpha" on drive C: of a temporary folder: boot file
// C:\WINNT\named.boot, data directory C:\dns\ holding the fixture under the
// file name the catalogue gives the zone (<zone>.dns), the zone selected as
// the tree selects it before an editor opens.
struct RealZoneServer {
    TempDir dir;
    AgreeingPrompter p;
    Workspace ws{p};
    std::string zone;

    explicit RealZoneServer(const std::string& z) : zone(z) {
        fs::create_directories(dir / "c/WINNT");
        fs::create_directories(dir / "c/dns");
        ws.drives.set('C', (dir / "c").string());
        ws.settingsFile = dir / "settings.ini";
        // The zone's top-level domain is one the user has added, so that the
        // host editor takes names in it.
        ws.tldform.mylist = {"tld"};
        RebuildTopList(ws.tldform);
        const std::string top = zone.substr(zone.rfind('.') == std::string::npos ? 0 : zone.rfind('.') + 1);
        if (std::find(ws.tldform.toplist.begin(), ws.tldform.toplist.end(), top) == ws.tldform.toplist.end()) {
            ws.tldform.mylist.push_back(top);
            RebuildTopList(ws.tldform);
        }
        ws.main.path = "C:\\WINNT\\";
        ws.main.inifile = "named.boot";
        ws.main.realpath = "C:\\\\dns";
        ws.maindata.datapath = "C:\\dns\\";
        ws.main.primlines = {zone + "     " + zone + ".dns "};
        ws.maindata.primdns = {zone};
        ws.maindata.primfiles = {zone + ".dns"};
        ws.maindata.primfilename = zone + ".dns";
        ws.maindata.primdnsname = zone;
        ws.main.defaultserial = "2024010101";
    }

    fs::path zonePath() const { return dir / ("c/dns/" + zone + ".dns"); }
    std::string zoneText() const { return platform::readFile(zonePath()).value_or("<missing>"); }
    bool load() { return LoadZone(ws, zone + ".dns", zone); }

    std::string transcriptText(size_t from = 0) const {
        std::string out;
        for (size_t i = from; i < p.transcript.size(); ++i) out += "  " + p.transcript[i] + "\n";
        return out.empty() ? "  (nothing shown)\n" : out;
    }
};

// One record as named-checkzone -D prints it, in a form two dumps compare by:
// owner in lower case, the SOA without its serial.
struct Record {
    std::string owner, ttl, cls, type, rdata;
    bool operator<(const Record& o) const {
        return std::tie(owner, type, rdata, ttl, cls) < std::tie(o.owner, o.type, o.rdata, o.ttl, o.cls);
    }
    std::string text() const { return owner + " " + ttl + " " + cls + " " + type + " " + rdata; }
};

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::multiset<Record> parseDump(const std::string& dump) {
    std::multiset<Record> out;
    for (const std::string& line : platform::splitLines(dump)) {
        if (line.empty() || line[0] == ';') continue;
        std::istringstream in(line);
        Record r;
        if (!(in >> r.owner >> r.ttl >> r.cls >> r.type)) continue;
        std::string rest;
        std::getline(in, rest);
        const size_t start = rest.find_first_not_of(" \t");
        r.rdata = start == std::string::npos ? "" : rest.substr(start);
        r.owner = lower(r.owner);
        if (r.type == "SOA") {
            // mname rname serial refresh retry expire minimum: the serial goes.
            std::istringstream f(r.rdata);
            std::vector<std::string> v;
            for (std::string w; f >> w;) v.push_back(w);
            if (v.size() == 7) v[2] = "<serial>";
            r.rdata.clear();
            for (const auto& w : v) r.rdata += (r.rdata.empty() ? "" : " ") + w;
        }
        out.insert(r);
    }
    return out;
}

// named-checkzone -D of `file`: the records it read, or the reason it refused.
struct Dump {
    bool loaded = false;
    std::string messages;
    std::multiset<Record> records;
};

Dump dumpZone(const std::string& zone, const fs::path& file, const fs::path& out) {
    Dump d;
    std::error_code ec;
    fs::remove(out, ec);
    const auto r = checkZone(zone, file.string(), {"-D", "-o", out.string()});
    d.loaded = r.ok();
    d.messages = r.output;
    if (d.loaded) d.records = parseDump(platform::readFile(out).value_or(""));
    return d;
}

std::multiset<Record> minus(const std::multiset<Record>& a, const std::multiset<Record>& b) {
    std::multiset<Record> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
    return out;
}

std::string listed(const std::multiset<Record>& rs) {
    std::string out;
    for (const auto& r : rs) out += "  " + r.text() + "\n";
    return out.empty() ? "  (none)\n" : out;
}

// The serial written on a save is the only text that may differ between two
// saves of an unchanged zone.
std::string withoutSerial(const std::string& text, const std::string& serial) {
    std::string out;
    for (const std::string& line : platform::splitLines(text)) {
        std::string l = line;
        for (size_t p = l.find(serial); !serial.empty() && p != std::string::npos; p = l.find(serial, p)) {
            const bool alone =
                (p == 0 || !std::isdigit(static_cast<unsigned char>(l[p - 1]))) &&
                (p + serial.size() == l.size() || !std::isdigit(static_cast<unsigned char>(l[p + serial.size()])));
            if (alone) l.replace(p, serial.size(), "<serial>");
            p += alone ? 8 : serial.size();
        }
        out += l + "\n";
    }
    return out;
}

// The lines of `a` and `b` that differ, as "-" and "+" lines (longest common
// subsequence of the two line lists).
std::string lineDiff(const std::string& a, const std::string& b) {
    const auto x = platform::splitLines(a), y = platform::splitLines(b);
    std::vector<std::vector<int>> l(x.size() + 1, std::vector<int>(y.size() + 1, 0));
    for (size_t i = x.size(); i-- > 0;)
        for (size_t j = y.size(); j-- > 0;)
            l[i][j] = x[i] == y[j] ? l[i + 1][j + 1] + 1 : std::max(l[i + 1][j], l[i][j + 1]);
    std::string out;
    size_t i = 0, j = 0;
    while (i < x.size() || j < y.size()) {
        if (i < x.size() && j < y.size() && x[i] == y[j]) {
            ++i, ++j;
        } else if (j < y.size() && (i == x.size() || l[i][j + 1] >= l[i + 1][j])) {
            out += "+ " + y[j++] + "\n";
        } else {
            out += "- " + x[i++] + "\n";
        }
    }
    return out;
}

class RealWorldZone : public ::testing::TestWithParam<Fixture> {};

TEST_P(RealWorldZone, AddingAHostKeepsEveryRecordBindReadsOrIsRefusedWithTheFileUntouched) {
    const Fixture& f = GetParam();
    const std::string zone = f.zone;
    const auto original = platform::readFile(fs::path(VARDOLIN_ZONE_FIXTURES) / f.file);
    ASSERT_TRUE(original) << "fixture missing: " << f.file;
    ASSERT_FALSE(testing::namedCheckzonePath().empty()) << "named-checkzone is not installed (bind9-utils)";

    RealZoneServer s(zone);
    s.dir.write("c/dns/" + zone + ".dns", *original);
    const Dump before = dumpZone(zone, s.zonePath(), s.dir / "before.txt");
    ASSERT_TRUE(before.loaded) << "BIND refuses the fixture itself:\n" << before.messages;

    ASSERT_TRUE(s.load()) << "the zone did not open; shown:\n" << s.transcriptText();
    RefreshZoneViews(s.ws);
    const size_t shownAtLoad = s.p.transcript.size();

    TprimhostaddFields host;
    s.ws.createprimary.hostaddrindex = "-1";
    FormShow(s.ws, host);
    host.first = std::string(kNewHost) + "." + zone + ".";
    host.second = kNewAddress;
    const bool saved = saveitClick(s.ws, host);
    const std::string first = s.zoneText();

    if (!saved) {
        // A refusal says so, leaves the file as it was, and names what in the
        // file it refuses; a file that holds nothing of the kind is saved. (A
        // refusal by the named-checkzone guard means the text the save would
        // have written lost or changed what BIND read, and fails here too.)
        const std::string shown = s.transcriptText(shownAtLoad);
        EXPECT_GT(s.p.transcript.size(), shownAtLoad) << "the save was refused without a message";
        EXPECT_EQ(first, *original) << "a refused save changed the file:\n" << lineDiff(*original, first);
        if (f.refusalNames == nullptr)
            ADD_FAILURE() << "the save was refused, but the file holds nothing that needs a refusal "
                             "(no $ORIGIN after the SOA, whole SOA numbers); shown:\n"
                          << shown;
        else
            EXPECT_NE(shown.find(f.refusalNames), std::string::npos)
                << "the refusal does not name " << f.refusalNames << " from the file; shown:\n"
                << shown;
        return;
    }

    const Dump after = dumpZone(zone, s.zonePath(), s.dir / "after.txt");
    EXPECT_TRUE(after.loaded) << "BIND loaded the original but refuses the saved file:\n"
                              << after.messages << "--- saved file ---\n"
                              << first << "--- shown while loading and saving ---\n"
                              << s.transcriptText();
    if (after.loaded) {
        const auto lost = minus(before.records, after.records);
        auto gained = minus(after.records, before.records);
        const std::string hostOwner = lower(std::string(kNewHost) + "." + zone + ".");
        const auto added = std::find_if(gained.begin(), gained.end(), [&](const Record& r) {
            return r.owner == hostOwner && r.type == "A" && r.rdata == kNewAddress;
        });
        const bool hostAdded = added != gained.end();
        if (hostAdded) gained.erase(added);
        EXPECT_TRUE(lost.empty() && gained.empty() && hostAdded)
            << "the saved zone is not the original plus the new host.\n"
            << "lost or changed (read from the original, not from the saved file):\n"
            << listed(lost) << "new or changed (read from the saved file only):\n"
            << listed(gained) << "the new host " << hostOwner << " A " << kNewAddress
            << (hostAdded ? " is there" : " is missing") << "\n--- saved file ---\n"
            << first << "--- shown while loading and saving ---\n"
            << s.transcriptText();
    }

    // Opening the saved zone and saving it again changes nothing but the serial.
    const std::string firstSerial = s.ws.main.defaultserial;
    s.p.transcript.clear();
    ASSERT_TRUE(s.load()) << "the saved zone did not open again; shown:\n" << s.transcriptText();
    ASSERT_TRUE(SaveZone(s.ws)) << "the saved zone could not be saved again; shown:\n" << s.transcriptText();
    const std::string second = s.zoneText();
    const std::string a = withoutSerial(first, firstSerial), b = withoutSerial(second, s.ws.main.defaultserial);
    EXPECT_EQ(a, b) << "a second save of the unchanged zone wrote other text:\n" << lineDiff(a, b);
}

std::string fixtureName(const ::testing::TestParamInfo<Fixture>& info) {
    std::string name;
    for (const char* c = info.param.file; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealWorldZone, ::testing::ValuesIn(kFixtures), fixtureName);

}  // namespace
}  // namespace vardolin
