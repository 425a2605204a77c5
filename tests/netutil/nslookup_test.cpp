// The NS lookup page: its checks, the three files, the polling countdown, and
// listings from a real name server on 127.0.0.1.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <thread>

#include "netutil/nslookup.h"
#include "tests/netutil/named_peer.h"
#include "tests/support/ports.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

using namespace vardolin;
using vardolin::testing::NamedPeer;
using vardolin::testing::NamedZone;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;
using Lines = std::vector<std::string>;

namespace {

// The start directory and the current directory are two different folders, so a file written to
// the wrong one is noticed. The workspace is not given to page here but passed with each click and
// timer call.
struct NsLookupTest : ::testing::Test {
    TempDir tmp;
    ScriptedPrompter p;
    Workspace ws{p};
    Tnslookpage page;
    std::vector<std::filesystem::path> launched;

    void SetUp() override {
        std::filesystem::create_directories(tmp / "prog");
        std::filesystem::create_directories(tmp / "data");
        ws.main.exepath = (tmp / "prog").string();
        ws.cwd = (tmp / "data").string();
        page.launch = [this](const std::filesystem::path& batch, const std::filesystem::path& folder) {
            launched.push_back(batch);
            // The page must name the start directory as the folder, because the batch file refers
            // to command.txt without a path.
            EXPECT_EQ(folder, tmp / "prog");
            return true;
        };
    }
    // Looks for the exact name, so on a case-sensitive file system "nsbatch.bat" and "NSBATCH.BAT"
    // are two files.
    bool exists(const char* name) { return std::filesystem::exists(tmp / "prog" / name); }
    std::string read(const char* name) { return tmp.read(std::string("prog/") + name); }
    void fill(const char* server, const char* domain, const char* records = "ANY - All records") {
        page.nslooknameserver = server;
        page.nslookdomain = domain;
        page.nslookrecords = records;
    }
};

}  // namespace

TEST(NsRecordType, UpToTheFirstBlank) {
    for (size_t i = 0; i < Tnslookpage::kRecordTypes.size(); ++i) {
        // Matched to kRecordTypes by position, so a type added or moved there has to be changed
        // here in the same place.
        const char* expected[] = {"A", "ANY", "CNAME", "HINFO", "MX", "NS", "PTR", "SOA", "TXT", "WKS"};
        EXPECT_EQ(Tnslookpage::RecordType(Tnslookpage::kRecordTypes[i]), expected[i]);
    }
    // Text without a blank is returned whole, which lets a user type a record type that the list
    // does not offer.
    EXPECT_EQ(Tnslookpage::RecordType("AAAA"), "AAAA");
    EXPECT_EQ(Tnslookpage::RecordType(""), "");
}

TEST_F(NsLookupTest, LookupWritesTheBatchAndCommandFilesAndStartsTheCountdown) {
    struct Case {
        const char* records;
        const char* server;
        const char* lsLine;
    } cases[] = {
        {"MX - Mail Exchange", "NS1", "ls -t MX zone.tld > output.txt"},
        {"ANY - All records", "NS1", "ls -t ANY zone.tld > output.txt"},
        {"TXT", "NS1", "ls -t TXT zone.tld > output.txt"},
        {"SOA - Start of Authority", "  ", "ls -t SOA zone.tld > output.txt"},  // two blanks pass
    };
    for (const auto& c : cases) {
        fill(c.server, "zone.tld", c.records);
        // Set anew in each round, so that the check of ws.cwd below proves that this click moved
        // it to the start directory.
        ws.cwd = "/";
        page.nslookgoClick(ws);
        EXPECT_EQ(read("command.txt"), "server " + std::string(c.server) + "\r\n" + c.lsLine + "\r\nexit\r\n");
        // The page keeps the same lines in memory without their line ends, and they must match the
        // file.
        EXPECT_EQ(page.command, (Lines{"server " + std::string(c.server), c.lsLine, "exit"}));
        EXPECT_EQ(ws.cwd, ws.main.exepath);
    }
    EXPECT_EQ(read("nsbatch.bat"), "@echo on\r\ntype command.txt | nslookup\r\n");
    // Four copies of one path, one for each case: a click while the countdown of the previous one
    // still runs starts a new lookup.
    EXPECT_EQ(launched, std::vector<std::filesystem::path>(4, tmp / "prog" / "nsbatch.bat"));
    EXPECT_TRUE(page.nslooktimerEnabled);
    // The first check comes after 2 seconds. The timer handler then shortens the interval to 1
    // second.
    EXPECT_EQ(page.nslooktimerInterval, 2000);
    EXPECT_EQ(page.nslookcount, "15");
    EXPECT_TRUE(p.transcript.empty());
}

TEST_F(NsLookupTest, ExistingBatchFileIsKeptAndAnOldListingDeleted) {
    // The batch file is found whatever the case of its name. "@echo off" differs from the "@echo
    // on" the page would write, so overwriting it would show.
    tmp.write("prog/NSBATCH.BAT", "@echo off\r\ntype command.txt | nslookup\r\n");
    tmp.write("prog/output.txt", "[old]\r\nstale listing\r\n");
    fill("ns1.zone.tld", "zone.tld");
    page.nslookgoClick(ws);
    EXPECT_EQ(read("NSBATCH.BAT"), "@echo off\r\ntype command.txt | nslookup\r\n");
    EXPECT_FALSE(exists("nsbatch.bat"));
    EXPECT_FALSE(exists("output.txt"));
    EXPECT_EQ(launched, std::vector<std::filesystem::path>{tmp / "prog" / "NSBATCH.BAT"});
}

TEST_F(NsLookupTest, MissingEntriesAndThePlaceholderStopTheLookup) {
    // A single blank counts as a missing entry here, although the lookup test above lets two
    // blanks pass as a server.
    struct Case {
        const char* server;
        const char* domain;
        const char* records;
        const char* message;
    } cases[] = {
        {"", "zone.tld", "MX - Mail Exchange", "message|Attention!|You must enter a server and a domain to look up."},
        {"ns1", "", "MX - Mail Exchange", "message|Attention!|You must enter a server and a domain to look up."},
        {" ", "zone.tld", "MX - Mail Exchange", "message|Attention!|You must enter a server and a domain to look up."},
        {"ns1", " ", "MX - Mail Exchange", "message|Attention!|You must enter a server and a domain to look up."},
        {"ns1", "zone.tld", "Select a Record Type", "message|Attention!|You must first select a record type."},
    };
    for (const auto& c : cases) {
        p.transcript.clear();
        // Written again in each round, so the check after the loop that it was deleted speaks only
        // for the last case, the one with the placeholder.
        tmp.write("prog/output.txt", "[old]\r\nx\r\n");
        fill(c.server, c.domain, c.records);
        page.nslookgoClick(ws);
        EXPECT_EQ(p.transcript, Lines{c.message}) << c.server << "/" << c.domain;
        // command.txt is not written in any of these cases, not even with the placeholder, where
        // the batch file already has been.
        EXPECT_FALSE(exists("command.txt"));
        EXPECT_FALSE(page.nslooktimerEnabled);
    }
    EXPECT_TRUE(launched.empty());
    // The placeholder is checked only after the batch file has been written
    // and the old listing deleted.
    EXPECT_TRUE(exists("nsbatch.bat"));
    EXPECT_FALSE(exists("output.txt"));
}

TEST_F(NsLookupTest, CountdownGivesUpAfterTheTimeOut) {
    fill("ns1", "zone.tld", "NS - Authoritative Domain Server");
    // With "1" the first tick lowers the count to 0 and keeps waiting, and only the second tick,
    // which finds it at 0, gives up.
    page.nstimeout = "1";
    page.nslookgoClick(ws);
    ASSERT_TRUE(page.nslooktimerEnabled);

    page.nslooktimerTimer(ws);  // 2 s after the click
    EXPECT_EQ(page.nslookcaption, "Seconds before Timeout: 0");
    EXPECT_EQ(page.nslookcount, "0");
    EXPECT_TRUE(page.nslooktimerEnabled);
    EXPECT_EQ(page.nslooktimerInterval, 1000);
    EXPECT_TRUE(p.transcript.empty());

    tmp.write("prog/output.txt", "");  // an empty listing counts as none
    Lines captions;
    page.changed = [&] { captions.push_back(page.nslookcaption); };
    page.nslooktimerTimer(ws);  // 3 s after
    EXPECT_EQ(p.transcript, Lines{"message|Attention!|NS Lookup could not complete your request in the time allowed."});
    // The tick that gives up still shows 0 first and does not count below it, and only then puts
    // the idle caption back.
    EXPECT_EQ(captions.front(), "Seconds before Timeout: 0");
    EXPECT_EQ(page.nslookcaption, "Timeout in Seconds");
    EXPECT_FALSE(page.nslooktimerEnabled);
    // Giving up clears the commands in memory and deletes command.txt, just as a finished lookup
    // deletes the file.
    EXPECT_TRUE(page.command.empty());
    EXPECT_FALSE(exists("command.txt"));
    EXPECT_TRUE(page.nslookmemo.empty());

    // A listing that comes after the message is not shown; the next lookup
    // deletes it.
    tmp.write("prog/output.txt", "[late]\r\nlisting\r\n");
    page.nslookgoClick(ws);
    EXPECT_FALSE(exists("output.txt"));
}

TEST_F(NsLookupTest, ZeroTimeOutGivesUpAtTheFirstCheckUnlessTheListingIsThere) {
    fill("ns1", "zone.tld");
    // The count starts at 0, so the first tick already gives up when there is no listing.
    page.nstimeout = "0";
    page.nslookgoClick(ws);
    page.nslooktimerTimer(ws);
    EXPECT_EQ(p.transcript, Lines{"message|Attention!|NS Lookup could not complete your request in the time allowed."});

    p.transcript.clear();
    page.nslookgoClick(ws);
    // Must be written after the click, which deletes any old listing. The tick looks for the file
    // before it looks at the count, so a finished listing wins even at 0.
    tmp.write("prog/output.txt", "[ns1]\r\n zone.tld.   NS   ns1.zone.tld.\r\n");
    page.nslooktimerTimer(ws);
    EXPECT_TRUE(p.transcript.empty());
    // The first line of the listing is shown as an empty line.
    EXPECT_EQ(page.nslookmemo.lines, (Lines{"", " zone.tld.   NS   ns1.zone.tld."}));
    EXPECT_EQ(page.nslookcaption, "Timeout in Seconds");
    EXPECT_FALSE(page.nslooktimerEnabled);
    EXPECT_FALSE(exists("command.txt"));
    EXPECT_TRUE(exists("output.txt"));  // left in place
}

TEST_F(NsLookupTest, TimeOutThatIsNotANumberIsReportedOnce) {
    fill("ns1", "zone.tld");
    page.nstimeout = "ten";
    // The box comes up during the click itself. The timer is then left off, so no tick can raise
    // the same error again.
    p.button(Button::OK);
    page.nslookgoClick(ws);
    EXPECT_EQ(p.transcript, Lines{"ask|Error|'ten' is not a valid integer value.|OK"});
    EXPECT_FALSE(page.nslooktimerEnabled);
}

TEST_F(NsLookupTest, UnwritableStartDirectoryIsReported) {
    // A folder that does not exist makes the write fail for root too, whom permission bits would
    // not stop.
    ws.main.exepath = (tmp / "missing" / "prog").string();
    fill("ns1", "zone.tld");
    page.nslookgoClick(ws);
    ASSERT_EQ(p.transcript.size(), 1u);
    // Only the start is compared, because the rest of the message depends on the temporary folder.
    EXPECT_TRUE(p.transcript[0].starts_with("message|Error|The file nsbatch.bat could not be written in "))
        << p.transcript[0];
    EXPECT_TRUE(launched.empty());
    EXPECT_FALSE(page.nslooktimerEnabled);
}

// ---------------------------------------------------------------------------
// The session the batch file runs

TEST(NsListCommand, ParsesTheListingCommand) {
    // The result is empty for a line that is not a complete listing command. Otherwise it holds
    // the types, the domain and the target of the redirection.
    auto c = ParseListCommand("ls -t MX zone.tld > output.txt");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->types, Lines{"MX"});
    EXPECT_EQ(c->domain, "zone.tld");
    EXPECT_EQ(c->outputFile, "output.txt");
    EXPECT_FALSE(c->append);

    // Without -t the types default to A and NS. The redirection is recognized without blanks
    // around it, and ">>" sets append.
    c = ParseListCommand("ls zone.tld>>list.txt");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->types, (Lines{"A", "NS"}));
    EXPECT_EQ(c->outputFile, "list.txt");
    EXPECT_TRUE(c->append);

    // The command word is matched in any case, and -d stands for all records. Without a
    // redirection the output file is an empty string.
    c = ParseListCommand("LS -d zone.tld");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->types, Lines{"ANY"});
    EXPECT_EQ(c->outputFile, "");

    // MX is taken as the type, which leaves no domain, so the line is rejected.
    EXPECT_FALSE(ParseListCommand("ls -t MX > output.txt"));
    EXPECT_FALSE(ParseListCommand("server ns1"));
}

TEST(NsListing, FiltersATransferByType) {
    // Laid out as dig prints a zone transfer, with the SOA record first and again at the end. The
    // closing one marks the end and is not a record of its own, so "ANY" gives four lines out of
    // these five.
    const std::string axfr =
        "zone.tld.\t\t3600\tIN\tSOA\tns1.zone.tld. hostmaster.zone.tld. 7 3600 600 86400 3600\n"
        "zone.tld.\t\t3600\tIN\tNS\tns1.zone.tld.\n"
        "zone.tld.\t\t3600\tIN\tMX\t10 mail.zone.tld.\n"
        "mail.zone.tld.\t\t3600\tIN\tA\t10.0.0.2\n"
        "zone.tld.\t\t3600\tIN\tSOA\tns1.zone.tld. hostmaster.zone.tld. 7 3600 600 86400 3600\n";
    // The listing drops the TTL and the class and pads the name and the type into columns.
    const std::string mx = " zone.tld.                      MX     10 mail.zone.tld.";
    EXPECT_EQ(ListingOfTransfer(axfr, {"MX"}), Lines{mx});
    EXPECT_EQ(ListingOfTransfer(axfr, {"mx"}), Lines{mx});
    EXPECT_EQ(ListingOfTransfer(axfr, {"ANY"}).size(), 4u);  // the closing SOA left out
    // The records keep the order of the transfer, not that of the requested types: NS comes before
    // A although A is asked for first.
    EXPECT_EQ(ListingOfTransfer(axfr, {"A", "NS"}), (Lines{" zone.tld.                      NS     ns1.zone.tld.",
                                                           " mail.zone.tld.                 A      10.0.0.2"}));
    EXPECT_TRUE(ListingOfTransfer(axfr, {"TXT"}).empty());
    // Lines of dig that begin with a semicolon are comments, so a failed transfer yields no
    // listing lines at all.
    EXPECT_TRUE(ListingOfTransfer("; Transfer failed.\n", {"ANY"}).empty());
}

// ---------------------------------------------------------------------------
// With a real name server

namespace {

// Six records. The test that lists the whole zone counts them, so a record added here changes its
// expected size.
const char* kZone =
    "$TTL 3600\n"
    "zone.tld. IN SOA ns1.zone.tld. hostmaster.zone.tld. 7 3600 600 86400 3600\n"
    "zone.tld. IN NS ns1.zone.tld.\n"
    "zone.tld. IN MX 10 mail.zone.tld.\n"
    "ns1.zone.tld. IN A 127.0.0.1\n"
    "mail.zone.tld. IN A 127.0.0.2\n"
    "www.zone.tld. IN CNAME ns1.zone.tld.\n";

const char* kClosedZone =
    "$TTL 3600\n"
    "closed.tld. IN SOA ns1.closed.tld. hostmaster.closed.tld. 1 3600 600 86400 3600\n"
    "closed.tld. IN NS ns1.closed.tld.\n"
    "ns1.closed.tld. IN A 127.0.0.1\n";

struct NamedLookupTest : NsLookupTest {
    // Both are shared by the whole suite, so that named is started once and not for each test. The
    // tests only read from it.
    static inline std::unique_ptr<TempDir> serverDir;
    static inline std::unique_ptr<NamedPeer> named;

    static void SetUpTestSuite() {
        serverDir = std::make_unique<TempDir>();
        named = std::make_unique<NamedPeer>(
            serverDir->path() / "named",
            std::vector<NamedZone>{{"zone.tld", kZone, "127.0.0.1;"}, {"closed.tld", kClosedZone, "none;"}});
    }
    static void TearDownTestSuite() {
        // named has to end before its folder goes, since it runs in there and writes its log to
        // it.
        named.reset();
        serverDir.reset();
    }

    void SetUp() override {
        NsLookupTest::SetUp();
        // GTEST_SKIP returns from SetUp and the test body is then not run, so a machine without
        // root or without named skips these tests and does not fail them.
        if (!named->running()) GTEST_SKIP() << named->skipReason();
        page.launch = [this](const std::filesystem::path& batch, const std::filesystem::path& folder) {
            return page.runner.start(batch, folder);
        };
        page.runner.digProgram = NamedPeer::kDig;
        page.runner.port = named->port();
    }

    // Lets the batch finish, then runs the timer until it stops.
    void finish() {
        // Waits for the session first, so that output.txt is settled before the first tick looks
        // at it.
        page.runner.waitIdle();
        // No event loop runs here, so the ticks are called directly and without their intervals.
        // 100 is only a guard: the default count of 15 runs out well before.
        for (int i = 0; i < 100 && page.nslooktimerEnabled; ++i) page.nslooktimerTimer(ws);
    }
};

}  // namespace

TEST_F(NamedLookupTest, ListsTheRecordsOfOneType) {
    // The A listing has mail before ns1 although kZone has them the other way round: the records
    // appear in the order in which the server transfers them.
    struct Case {
        const char* records;
        Lines listing;
    } cases[] = {
        {"MX - Mail Exchange", {"", " zone.tld.                      MX     10 mail.zone.tld."}},
        {"CNAME - Canonical Name for an Alias", {"", " www.zone.tld.                  CNAME  ns1.zone.tld."}},
        {"A - Host Addresses",
         {"", " mail.zone.tld.                 A      127.0.0.2", " ns1.zone.tld.                  A      127.0.0.1"}},
    };
    for (const auto& c : cases) {
        fill("127.0.0.1", "zone.tld", c.records);
        page.nslookgoClick(ws);
        finish();
        EXPECT_EQ(page.nslookmemo.lines, c.listing) << c.records;
        EXPECT_TRUE(p.transcript.empty()) << c.records;
        // The file keeps the head line with the server's name, while the memo shows that line as
        // empty.
        EXPECT_TRUE(read("output.txt").starts_with("[127.0.0.1]\r\n"));
        EXPECT_FALSE(exists("command.txt"));
    }
}

// A name server on a port of its own: the command file sets the port first,
// and the session asks there (the runner's own port is nobody's).
TEST_F(NamedLookupTest, AServerOnAnotherPortIsAskedThere) {
    // Takes the place of the runner's own port, so the listing can only succeed if the "set port"
    // line is obeyed.
    vardolin::testing::RefusingPort nobody;
    page.runner.port = nobody.port();
    page.nslookport = named->port();
    fill("127.0.0.1", "zone.tld", "MX - Mail Exchange");
    page.nslookgoClick(ws);
    EXPECT_EQ(page.command, (Lines{"set port=" + std::to_string(named->port()), "server 127.0.0.1",
                                   "ls -t MX zone.tld > output.txt", "exit"}));
    finish();
    EXPECT_EQ(page.nslookmemo.lines, (Lines{"", " zone.tld.                      MX     10 mail.zone.tld."}));
    EXPECT_TRUE(p.transcript.empty());
}

TEST_F(NamedLookupTest, AnyListsTheWholeZoneOnce) {
    fill("127.0.0.1", "zone.tld", "ANY - All records");
    page.nslookgoClick(ws);
    finish();
    ASSERT_EQ(page.nslookmemo.lines.size(), 7u);  // the blanked head and six records
    EXPECT_TRUE(page.nslookmemo.lines[1].starts_with(" zone.tld.")) << page.nslookmemo.lines[1];
    // The SOA record opens the transfer and so comes right after the head. The loop below checks
    // that the closing one was not listed a second time.
    EXPECT_NE(page.nslookmemo.lines[1].find(" SOA "), std::string::npos);
    for (size_t i = 2; i < page.nslookmemo.lines.size(); ++i)
        EXPECT_EQ(page.nslookmemo.lines[i].find(" SOA "), std::string::npos) << page.nslookmemo.lines[i];
}

TEST_F(NamedLookupTest, RefusedTransferAndUnknownZoneTimeOut) {
    // named serves closed.tld but refuses to transfer it, and it does not know other.tld at all.
    // Both leave an empty listing, which the page counts as none, so both end in the same message.
    for (const char* domain : {"closed.tld", "other.tld"}) {
        p.transcript.clear();
        fill("127.0.0.1", domain, "ANY - All records");
        page.nstimeout = "0";
        page.nslookgoClick(ws);
        finish();
        EXPECT_EQ(p.transcript,
                  Lines{"message|Attention!|NS Lookup could not complete your request in the time allowed."})
            << domain;
        EXPECT_EQ(read("output.txt"), "");  // the redirection made it, empty
    }
}

TEST_F(NamedLookupTest, SessionWritesOnlyIntoTheBatchFolder) {
    // A command file of another make: the listing may only land beside the
    // batch file, a word that looks like an option is never taken for the
    // domain, and nothing after "exit" runs.
    tmp.write("prog/nsbatch.bat", "@echo on\r\ntype command.txt | nslookup\r\n");
    // "../escape.txt" would land one level above the batch folder, and -f is an option of dig that
    // reads a file. Each of the commands before "exit" tries one rule, and the accepted one shows
    // that the session goes on after the rejected ones.
    tmp.write("prog/command.txt",
              "server 127.0.0.1\r\nls -t MX zone.tld > ../escape.txt\r\nls -t NS -f/etc/hostname > odd.txt\r\n"
              "ls -t NS zone.tld >> list.txt\r\nexit\r\nls -t A zone.tld > after-exit.txt\r\n");
    // Starts the runner without the page, because a click would write a command.txt of its own
    // over this one.
    ASSERT_TRUE(page.runner.start(tmp / "prog" / "nsbatch.bat", tmp / "prog"));
    page.runner.waitIdle();
    EXPECT_FALSE(std::filesystem::exists(tmp / "escape.txt"));
    EXPECT_FALSE(exists("odd.txt"));
    // ">>" creates a missing file, and the head line with the server is written in this case too.
    EXPECT_EQ(read("list.txt"), "[127.0.0.1]\r\n zone.tld.                      NS     ns1.zone.tld.\r\n");
    EXPECT_FALSE(exists("after-exit.txt"));
}

// ---------------------------------------------------------------------------
// A transfer that never ends

namespace {

// Builds on NsLookupTest and not on NamedLookupTest, since the server is a peer inside the test.
// So these tests need dig but neither named nor root.
struct EndlessTransferTest : NsLookupTest {
    vardolin::testing::EndlessTransferPeer peer;

    void SetUp() override {
        NsLookupTest::SetUp();
        if (::access(NamedPeer::kDig, X_OK) != 0) GTEST_SKIP() << "dig is not installed (Debian bind9-dnsutils)";
        page.launch = [this](const std::filesystem::path& batch, const std::filesystem::path& folder) {
            return page.runner.start(batch, folder);
        };
        page.runner.digProgram = NamedPeer::kDig;
        page.runner.port = peer.port();
    }
    // Only sleeps between the checks. The page's timer is not called here, so the page cannot give
    // up by itself while a test waits for the runner or the peer.
    bool waitUntil(const std::function<bool()>& done, int ms = 20000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // Signal 0 sends nothing and only checks that the process exists. A process that has ended but
    // has not been reaped still exists, so this is true only after the runner has collected it.
    static bool gone(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }
};

}  // namespace

TEST_F(EndlessTransferTest, TheListingStopsAtItsSizeLimitWithALineThatSaysSo) {
    // 256 * 1024 is the 262144 that the closing line names.
    page.runner.maxTransferBytes = 256 * 1024;
    fill("127.0.0.1", "zone.tld", "A - Host Addresses");
    page.nslookgoClick(ws);
    ASSERT_TRUE(waitUntil([&] { return !page.runner.running(); })) << "the transfer was not stopped";
    EXPECT_TRUE(page.runner.transferPids().empty());
    // The peer has to see its connection broken off, which shows that dig itself was stopped and
    // not merely ignored.
    EXPECT_TRUE(waitUntil([&] { return peer.brokenOff() == 1; }));

    const std::string listing = read("output.txt");
    EXPECT_TRUE(listing.starts_with("[127.0.0.1]\r\n"));
    EXPECT_LT(listing.size(), 2u * 256 * 1024);  // the listing lays out what dig wrote, padded
    EXPECT_TRUE(
        listing.ends_with("\r\n*** The listing was cut off here: the transfer of zone.tld was stopped "
                          "because it went on beyond 262144 bytes.\r\n"))
        << listing.substr(listing.size() > 300 ? listing.size() - 300 : 0);
    EXPECT_NE(listing.find(" zone.tld.                      A      10.0.0.1\r\n"), std::string::npos);

    // A listing that was cut off is still a listing: one tick shows it, closing line included, and
    // raises no time-out message.
    page.nslooktimerTimer(ws);
    EXPECT_TRUE(p.transcript.empty()) << p.transcript.front();
    EXPECT_EQ(page.nslookmemo.lines.back(),
              "*** The listing was cut off here: the transfer of zone.tld was stopped "
              "because it went on beyond 262144 bytes.");
}

TEST_F(EndlessTransferTest, TheListingStopsAtItsTimeLimit) {
    // 2 to the power of 40 bytes are out of reach within a second, so only the time limit can end
    // this transfer.
    page.runner.maxTransferBytes = size_t(1) << 40;
    page.runner.transferTotalSeconds = 1;
    fill("127.0.0.1", "zone.tld", "A - Host Addresses");
    page.nslookgoClick(ws);
    ASSERT_TRUE(waitUntil([&] { return !page.runner.running(); })) << "the transfer was not stopped";
    EXPECT_TRUE(read("output.txt").ends_with("because it took longer than 1 second.\r\n"));
}

TEST_F(EndlessTransferTest, GivingUpKillsTheTransfer) {
    // No limit of its own would end this one.
    page.runner.maxTransferBytes = size_t(1) << 40;
    page.runner.transferTotalSeconds = 3600;
    fill("127.0.0.1", "zone.tld");
    page.nstimeout = "0";
    page.nslookgoClick(ws);
    // Waits until dig is running and the peer has been asked, so that giving up meets a transfer
    // under way and not one still to start.
    ASSERT_TRUE(waitUntil([&] { return !page.runner.transferPids().empty() && peer.asked() == 1; }));
    // Taken now, because the list of pids is empty once the transfer has been stopped.
    const int dig = page.runner.transferPids().front();

    page.nslooktimerTimer(ws);  // the countdown is at 0: it gives up
    EXPECT_EQ(p.transcript, Lines{"message|Attention!|NS Lookup could not complete your request in the time allowed."});
    // The kill takes effect a little after the tick, so the runner is given time to wind down
    // before the process is looked for.
    ASSERT_TRUE(waitUntil([&] { return !page.runner.running(); })) << "dig still runs after the page gave up";
    EXPECT_TRUE(gone(dig));
    EXPECT_TRUE(waitUntil([&] { return peer.brokenOff() == 1; }));
    EXPECT_FALSE(exists("output.txt"));  // nothing is written after giving up
}
