// Root cache retrieval against a real anonymous FTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "ops/datamod.h"
#include "ops/ftpclient.h"
#include "ops/rootcache.h"
#include "tests/ops/ops_support.h"
#include "tests/support/ports.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

namespace vardolin {
namespace {

using testing::ScriptedPrompter;
using testing::TempDir;
namespace fs = std::filesystem;

// Takes the root list through both of its stages: retrieveClick() fetches named.root from a local
// FTP server into cache.tmp and arms cachetimer, and firing that timer by hand copies the text
// into the view and into cache.dns. The text is checked on arrival and again when the timer reads
// it, so the tests spoil it at either point. The prompter records messages and busy or idle
// events, while lTrace holds the FTP conversation. The refusal tests begin with an old list in all
// three places and expect it to survive. Tests that need the server are skipped when it cannot
// start.
const std::string kRootList =
    ";       This file holds the information on root name servers\n"
    ".                        3600000      NS    A.ROOT-SERVERS.NET.\n"
    "A.ROOT-SERVERS.NET.      3600000      A     198.41.0.4\n";
// The same list with CR LF line ends. cache.tmp keeps the bare LF of the served file, while the
// view and cache.dns get CR LF, so a comparison also tells which stage produced the text.
const std::string kRootListCrLf =
    ";       This file holds the information on root name servers\r\n"
    ".                        3600000      NS    A.ROOT-SERVERS.NET.\r\n"
    "A.ROOT-SERVERS.NET.      3600000      A     198.41.0.4\r\n";

// Names another server than kRootList and gives it an IPv6 address, so old and new content cannot
// be confused. It has to pass the root list check itself, as a row of the RootHints table
// confirms.
const std::string kOldRootList =
    ".  3600000  IN  NS  B.ROOT-SERVERS.NET.\r\n"
    "B.ROOT-SERVERS.NET.  3600000  AAAA  2001:500:200::b\r\n";

// One text serves a refused connection, a missing remote file and a server text that is not
// accepted. Size limit, time limit and content check have texts of their own, built by stopped()
// and notARootList().
const std::string kFtpFailure =
    "message|Attention!|Error loading Winsock or connecting to InterNIC. Please check your configuration.";

class RootCacheTest : public ::testing::Test {
protected:
    RootCacheTest() : ws(prompter), cache(ws, datamod.cachetimer) {
        t.write("ftp/domain/named.root", kRootList);
        fs::create_directories(t / "start");
        fs::create_directories(t / "c" / "DNS");
        ws.drives.set('C', (t / "c").string());
        ws.main.exepath = (t / "start").string();
        ws.maindata.datapath = "C:\\DNS";
        ws.main.emailaddr = "admin@zone.tld";
        // The form is hidden again by the time retrieveClick() returns, so only this hook can
        // notice that it was shown during the download.
        cache.formChanged = [this] {
            if (cache.ftpclientform.visible) sawVisible = true;
        };
    }

    // Starts the FTP server and points the download at it.
    bool startServer() {
        // Called by the tests and not by the constructor, so that a test can change the served
        // folder first and tests without a need for a server start none.
        server = std::make_unique<testing::FtpServer>(t / "ftp");
        if (!server->running()) return false;
        ws.main.cacheserver = server->address();
        return true;
    }

    bool traced(const std::string& line) const {
        const auto& tr = cache.ftpclientform.lTrace;
        return std::find(tr.begin(), tr.end(), line) != tr.end();
    }
    bool tracedPrefix(const std::string& prefix) const {
        for (const auto& l : cache.ftpclientform.lTrace)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }

    // The order of the members matters: ws is built from prompter, and cache from ws and the timer
    // inside datamod. Since members are destroyed in reverse, cache also goes before the objects
    // it was given.
    TempDir t;
    ScriptedPrompter prompter;
    Workspace ws;
    Tdatamod datamod;
    RootCache cache;
    std::unique_ptr<testing::FtpServer> server;
    bool sawVisible = false;
};

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave only the helper, and the test would go on without a server. The do/while makes it a single
// statement.
#define START_FTP_OR_SKIP()                                                                    \
    do {                                                                                       \
        if (!startServer()) GTEST_SKIP() << "no FTP server on 127.0.0.1: " << server->error(); \
    } while (0)

TEST_F(RootCacheTest, DownloadLandsInCacheTmpAndTheTimerCopiesItIntoTheDataDirectory) {
    START_FTP_OR_SKIP();
    cache.retrieveClick();

    EXPECT_TRUE(prompter.transcript.empty()) << prompter.transcript.front();
    EXPECT_EQ(t.read("start/cache.tmp"), kRootList);
    EXPECT_TRUE(sawVisible);
    EXPECT_FALSE(cache.ftpclientform.visible);
    // This text stays until the timer has fired; only then does it change to "Latest InterNIC
    // Download: ".
    EXPECT_EQ(ws.main.whatis, "Processing InterNIC Download...");
    EXPECT_TRUE(datamod.cachetimer.enabled());
    EXPECT_EQ(datamod.cachetimer.interval(), 3000);
    EXPECT_FALSE(fs::exists(t / "c" / "DNS" / "cache.dns"));  // only through the timer
    EXPECT_EQ(prompter.events.front(), "busy");
    EXPECT_EQ(prompter.events.back(), "idle");

    // The trace: start lines, the conversation, the transfer.
    const auto& tr = cache.ftpclientform.lTrace;
    ASSERT_GE(tr.size(), 2u);
    EXPECT_EQ(tr[0], "Loading Winsock");
    EXPECT_EQ(tr[1], FtpClient::description() + FtpClient::status());
    EXPECT_TRUE(tracedPrefix("SERVER: 220"));
    EXPECT_TRUE(traced("CLIENT: USER anonymous"));
    // The password is made from the administrator's address set in the fixture. The trace may show
    // only asterisks, and the loop below makes sure the address appears in no other line either.
    EXPECT_TRUE(traced("CLIENT: PASS ********"));
    EXPECT_TRUE(traced("CLIENT: TYPE A"));
    EXPECT_TRUE(traced("CLIENT: RETR named.root"));
    EXPECT_TRUE(tracedPrefix("INFO: "));
    EXPECT_TRUE(traced("TRANSFER BEGIN."));
    // The count equals the length of the LF text, the same bytes that cache.tmp holds, and not the
    // longer CR LF form written later.
    EXPECT_TRUE(traced("TRANSFER: " + std::to_string(kRootList.size()) + " Bytes"));
    EXPECT_TRUE(traced("TRANSFER END."));
    for (const auto& l : tr) EXPECT_EQ(l.find("admin@zone.tld"), std::string::npos) << l;

    datamod.cachetimer.fire();
    EXPECT_EQ(ws.main.whatis, "Latest InterNIC Download: ");
    EXPECT_EQ(ws.main.richedit1, kRootListCrLf);
    EXPECT_EQ(t.read("c/DNS/cache.dns"), kRootListCrLf);
    EXPECT_EQ(ws.cwd, "C:\\DNS");
    EXPECT_FALSE(datamod.cachetimer.enabled());
}

TEST_F(RootCacheTest, WithNoServerLoadedNoCacheDnsIsWritten) {
    START_FTP_OR_SKIP();
    // An empty data path stands for no loaded server. The view is still filled, but the working
    // directory falls back to the program's folder and cache.dns must not land there either.
    ws.maindata.datapath.clear();
    cache.retrieveClick();
    datamod.cachetimer.fire();
    EXPECT_EQ(ws.main.richedit1, kRootListCrLf);
    EXPECT_EQ(ws.cwd, ws.main.exepath);
    EXPECT_FALSE(fs::exists(t / "c" / "DNS" / "cache.dns"));
    EXPECT_FALSE(fs::exists(t / "start" / "cache.dns"));
    EXPECT_TRUE(prompter.transcript.empty());
}

TEST_F(RootCacheTest, AMissingRemoteFileOrABadServerTextIsAnFtpFailure) {
    START_FTP_OR_SKIP();
    fs::remove(t / "ftp" / "domain" / "named.root");
    cache.retrieveClick();
    EXPECT_EQ(prompter.transcript, (std::vector<std::string>{kFtpFailure}));
    EXPECT_TRUE(tracedPrefix("SERVER: 550"));
    // No half file left behind beside cache.tmp.
    EXPECT_TRUE(fs::is_empty(t / "start"));

    // A server text that would carry a path or credentials is refused before
    // any connection.
    for (std::string bad : {"evil.example/x", "user:pw@127.0.0.1", "127.0.0.1 2121", ""}) {
        // The transcript grows with each message, so it is emptied to let the comparison see this
        // row's message alone.
        prompter.transcript.clear();
        ws.main.cacheserver = bad;
        cache.retrieveClick();
        EXPECT_EQ(prompter.transcript, (std::vector<std::string>{kFtpFailure})) << bad;
        EXPECT_FALSE(tracedPrefix("INFO: ")) << bad;
    }
}

TEST_F(RootCacheTest, NoCacheTmpAtTimerTimeShowsTheOpenErrorOnceAndChangesNothing) {
    START_FTP_OR_SKIP();
    ws.main.richedit1 = "current\r\n";
    t.write("c/DNS/cache.dns", "current\r\n");
    cache.retrieveClick();
    ASSERT_TRUE(datamod.cachetimer.enabled());
    fs::remove(t / "start" / "cache.tmp");  // gone before the timer looks
    prompter.transcript.clear();

    // The open error is a question with an OK button, so the answer must be queued before the
    // timer fires.
    prompter.button(Button::OK);
    datamod.cachetimer.fire();
    EXPECT_EQ(prompter.transcript,
              (std::vector<std::string>{"ask|Error|Cannot open file " + (t / "start" / "cache.tmp").string() + "|OK"}));
    EXPECT_FALSE(datamod.cachetimer.enabled());
    EXPECT_EQ(ws.main.richedit1, "current\r\n");
    EXPECT_EQ(t.read("c/DNS/cache.dns"), "current\r\n");
    datamod.cachetimer.fire();  // stopped: nothing more
    EXPECT_EQ(prompter.transcript.size(), 1u);
}

TEST_F(RootCacheTest, AClickDuringTheDownloadStartsNoSecondOne) {
    START_FTP_OR_SKIP();
    int nested = 0;
    cache.formChanged = [&] {
        // The counter is raised only while a download runs, and the click comes on the fourth such
        // call, when it still reads 3. That value occurs once, so the nested click cannot set off
        // another.
        if (cache.downloading() && nested++ == 3) cache.retrieveClick();
    };
    cache.retrieveClick();
    // A final count above 3 proves that the nested click really took place; otherwise the checks
    // below would pass without testing anything.
    EXPECT_GT(nested, 3);
    EXPECT_EQ(std::count(cache.ftpclientform.lTrace.begin(), cache.ftpclientform.lTrace.end(), "Loading Winsock"), 1);
    EXPECT_EQ(t.read("start/cache.tmp"), kRootList);
    EXPECT_TRUE(prompter.transcript.empty());
}

// ---------------------------------------------------------------------------
// What the download may bring: limits, and a check of the text

const std::string kNoRootNs = "it holds no NS record for the root \".\"";
const std::string kNoAddress = "none of the root's name servers it names has an address (A or AAAA record)";

// One addressed server is enough: in the $ORIGIN row "b" becomes b.root-servers.net., which the
// root names, while a.root-servers.net. has no address. An address for a server the root does not
// name does not count. The $INCLUDE row holds a full valid list and is refused all the same. The
// binary row passes its length of 17 because the text contains zero bytes, at which a plain
// literal would be cut.
TEST(RootHints, OnlyARootListWithAnAddressedServerPasses) {
    struct Row {
        std::string text, problem;
    } rows[] = {
        {kRootList, ""},
        {kOldRootList, ""},
        // Inherited owner, relative names after $ORIGIN, $TTL, class IN.
        {"$TTL 3600000\n@ IN NS a.root-servers.net.\n   NS b.root-servers.net.\n$ORIGIN root-servers.net.\n"
         "b A 199.9.14.201\n",
         ""},
        {"", "it is empty"},
        {" \r\n\t\n", "it is empty"},
        {"<html><body>550 Not found</body></html>\n", kNoRootNs},
        {std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0 binary",
                     17),
         kNoRootNs},
        {"zone.tld. NS a.root-servers.net.\na.root-servers.net. A 198.41.0.4\n", kNoRootNs},
        {". NS a.root-servers.net.\n", kNoAddress},
        {". NS a.root-servers.net.\nb.root-servers.net. A 198.41.0.4\n", kNoAddress},
        {". NS a.root-servers.net.\na.root-servers.net. A not-an-address\n", kNoAddress},
        {"$INCLUDE /etc/shadow\n" + kRootList, "it holds a $INCLUDE line (line 1)"},
    };
    for (const auto& r : rows) EXPECT_EQ(RootHintsProblem(r.text), r.problem) << r.text;
}

namespace {

std::string stopped(const std::string& why) {
    return "message|Attention!|The root cache download was stopped because " + why + ". The old cache.dns was kept.";
}

std::string notARootList(const std::string& why) {
    return "message|Attention!|The downloaded named.root is not a list of root name servers: " + why +
           ". The old cache.dns was kept.";
}

}  // namespace

// A refused download changes nothing: cache.tmp, cache.dns, the view, and no
// copy is scheduled.
class RootCacheRefusalTest : public RootCacheTest {
protected:
    // Runs after the base constructor, so the folders and the drive mapping already exist. The
    // same old list goes into cache.tmp, cache.dns and the view, which lets
    // expectNothingReplaced() compare all three with one constant.
    void SetUp() override {
        t.write("start/cache.tmp", kOldRootList);
        t.write("c/DNS/cache.dns", kOldRootList);
        ws.main.richedit1 = kOldRootList;
        whatisBefore = ws.main.whatis;
    }
    // Changes nothing itself, so a test may call it repeatedly, for instance before and after
    // firing a timer that should not be armed.
    void expectNothingReplaced() {
        EXPECT_EQ(t.read("start/cache.tmp"), kOldRootList);
        EXPECT_EQ(t.read("c/DNS/cache.dns"), kOldRootList);
        EXPECT_EQ(ws.main.richedit1, kOldRootList);
        EXPECT_EQ(ws.main.whatis, whatisBefore);
        EXPECT_FALSE(datamod.cachetimer.enabled());
        EXPECT_FALSE(cache.ftpclientform.visible);
        EXPECT_FALSE(cache.downloading());
        EXPECT_EQ(prompter.events.back(), "idle");
        // No half-written file beside cache.tmp.
        size_t files = 0;
        // Adds 1 for each name other than cache.tmp, so a leftover partial file under whatever
        // name is noticed.
        for (const auto& e : fs::directory_iterator(t / "start")) files += e.path().filename() != "cache.tmp";
        EXPECT_EQ(files, 0u);
    }
    std::string whatisBefore;
};

TEST_F(RootCacheRefusalTest, ADownloadThatIsNotARootListIsNotKept) {
    START_FTP_OR_SKIP();
    struct Row {
        std::string served, problem;
    } rows[] = {
        {"", "it is empty"},
        {"<html><body>Moved</body></html>\r\n", kNoRootNs},
        {". 3600000 NS A.ROOT-SERVERS.NET.\n", kNoAddress},
    };
    for (const auto& r : rows) {
        prompter.transcript.clear();
        // The server keeps running between rows and only the served file changes, so each click
        // must fetch it afresh.
        t.write("ftp/domain/named.root", r.served);
        cache.retrieveClick();
        EXPECT_EQ(prompter.transcript, (std::vector<std::string>{notARootList(r.problem)})) << r.served;
        EXPECT_TRUE(traced("TRANSFER END.")) << r.served;  // the whole file came
        expectNothingReplaced();
    }

    // A good list still replaces the old one.
    prompter.transcript.clear();
    t.write("ftp/domain/named.root", kRootList);
    cache.retrieveClick();
    datamod.cachetimer.fire();
    EXPECT_TRUE(prompter.transcript.empty()) << prompter.transcript.front();
    EXPECT_EQ(t.read("c/DNS/cache.dns"), kRootListCrLf);
}

TEST_F(RootCacheRefusalTest, AHugeFileIsStoppedAtTheSizeLimit) {
    // 4 GB of nothing, sparse on disk.
    const auto huge = t / "ftp" / "domain" / "named.root";
    // The file still begins with the valid list from the fixture and is stretched to 4294967296
    // bytes, 4096 times the limit of 1048576. It is the size that stops it, before the content is
    // judged.
    fs::resize_file(huge, std::uintmax_t(4) << 30);
    START_FTP_OR_SKIP();
    const auto start = std::chrono::steady_clock::now();
    cache.retrieveClick();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(prompter.transcript, (std::vector<std::string>{stopped("the file grew beyond 1048576 bytes")}));
    EXPECT_TRUE(traced("TRANSFER BEGIN."));
    EXPECT_TRUE(tracedPrefix("ERR Event: "));
    // Progress lines are few, however small the pieces the server sends.
    EXPECT_LT(cache.ftpclientform.lTrace.size(), 200u);
    expectNothingReplaced();
}

namespace {

// Feeds a named pipe a piece of text every `everyMs` until it is stopped, as a
// server would that never finishes its file.
class Trickle {
public:
    // Creates the pipe before the thread starts, so the path exists when the FTP server is asked
    // for it. The thread takes its settings by value because it outlives this constructor's
    // parameters.
    Trickle(const fs::path& fifo, size_t piece, int everyMs) {
        ::mkfifo(fifo.c_str(), 0644);
        thread_ = std::thread([this, fifo, piece, everyMs] {
            int fd = -1;
            // With O_NONBLOCK, opening a pipe for writing fails while nobody reads it, so the loop
            // retries until the FTP server opens the file. A blocking open could hang with no
            // reader and never see stop_, and the destructor would wait for ever.
            while (!stop_ && (fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const std::string text(piece, ';');
            while (!stop_) {
                // A full pipe makes the write return -1 at once instead of blocking, so the loop
                // comes back to stop_ even when the reader is slow.
                if (::write(fd, text.data(), text.size()) > 0) written_ += text.size();
                std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
            }
            if (fd >= 0) ::close(fd);
        });
    }
    ~Trickle() {
        // The flag must be set before the join, or the thread would never leave its loop. The join
        // is required too, since destroying a std::thread that is still joinable ends the program.
        stop_ = true;
        thread_.join();
    }
    size_t written() const { return written_; }

private:
    // Atomic because the test's thread sets stop_ and reads written_ while the writer thread uses
    // both.
    std::atomic<bool> stop_{false};
    std::atomic<size_t> written_{0};
    std::thread thread_;
};

}  // namespace

TEST_F(RootCacheRefusalTest, AFileThatNeverEndsIsStoppedAtTheTimeLimit) {
    // mkfifo fails when the name is already taken, so the regular file from the fixture has to go
    // first.
    fs::remove(t / "ftp" / "domain" / "named.root");
    // 65536 bytes every 300 ms make about 7 pieces, or 458752 bytes, in the 2 seconds allowed.
    // That stays below the size limit of 1048576, so only the time limit can end this download.
    Trickle trickle(t / "ftp" / "domain" / "named.root", 64 * 1024, 300);
    START_FTP_OR_SKIP();
    cache.totalTimeoutSeconds = 2;
    const auto start = std::chrono::steady_clock::now();
    cache.retrieveClick();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::seconds(2));
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_EQ(prompter.transcript, (std::vector<std::string>{stopped("it took longer than 2 seconds")}));
    EXPECT_GT(trickle.written(), 0u);
    expectNothingReplaced();
    // trickle is a local and is destroyed at the end of this test, while server belongs to the
    // fixture and would otherwise outlive it.
    server->stop();  // before the pipe's writer goes
}

// A download that failed arms no timer: the cache.tmp of an earlier download
// (which may be older than the server's cache.dns) is never copied.
TEST_F(RootCacheRefusalTest, AFailedDownloadCopiesNothing) {
    testing::RefusingPort refusing;
    const char* const rows[] = {"refused connection", "no such remote file"};
    for (const std::string what : rows) {
        SCOPED_TRACE(what);
        prompter.transcript.clear();
        if (what == "refused connection") {
            ws.main.cacheserver = "127.0.0.1:" + std::to_string(refusing.port());
        } else {
            // Reached only in the second row, so the refused connection is still tested on a
            // machine where no FTP server can start.
            START_FTP_OR_SKIP();
            fs::remove(t / "ftp" / "domain" / "named.root");
        }
        cache.retrieveClick();
        EXPECT_EQ(prompter.transcript, (std::vector<std::string>{kFtpFailure}));
        expectNothingReplaced();
        datamod.cachetimer.fire();  // not armed: nothing happens
        expectNothingReplaced();
        EXPECT_EQ(prompter.transcript.size(), 1u);
    }
}

TEST_F(RootCacheRefusalTest, ACacheTmpThatIsNotARootListIsNotCopiedByTheTimer) {
    START_FTP_OR_SKIP();
    cache.retrieveClick();
    // Must hold before going on: firing a timer that is not enabled does nothing, and the
    // unchanged view below would then prove nothing.
    ASSERT_TRUE(datamod.cachetimer.enabled());
    // Replaced by something else before the timer reads it.
    t.write("start/cache.tmp", "<html>planted</html>\r\n");
    prompter.transcript.clear();
    datamod.cachetimer.fire();
    EXPECT_EQ(prompter.transcript,
              (std::vector<std::string>{"message|Attention!|The root cache file " +
                                        (t / "start" / "cache.tmp").string() + " is not a list of root name servers: " +
                                        kNoRootNs + ". The cache view and cache.dns were left as they were."}));
    EXPECT_EQ(ws.main.richedit1, kOldRootList);
    EXPECT_EQ(t.read("c/DNS/cache.dns"), kOldRootList);
    EXPECT_FALSE(datamod.cachetimer.enabled());
}

TEST(RootCachePassword, MadeFromTheAdministratorsAddress) {
    struct Row {
        std::string in, out;
    } rows[] = {
        {"admin@zone.tld", "admin@zone.tld"},    {"hostmaster.zone.tld", "hostmaster@zone.tld"},
        {"  admin@zone.tld ", "admin@zone.tld"}, {"", "anonymous@"},
        {"a@b\r\nDELE x", "a@bDELE x"},          {"nodots", "nodots"},
    };
    for (const auto& r : rows) EXPECT_EQ(RootCache::anonymousPassword(r.in), r.out) << r.in;
}

}  // namespace
}  // namespace vardolin
