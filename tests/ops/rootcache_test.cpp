// Root cache retrieval against a real anonymous FTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>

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

const std::string kRootList =
    ";       This file holds the information on root name servers\n"
    ".                        3600000      NS    A.ROOT-SERVERS.NET.\n"
    "A.ROOT-SERVERS.NET.      3600000      A     198.41.0.4\n";
const std::string kRootListCrLf =
    ";       This file holds the information on root name servers\r\n"
    ".                        3600000      NS    A.ROOT-SERVERS.NET.\r\n"
    "A.ROOT-SERVERS.NET.      3600000      A     198.41.0.4\r\n";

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
        cache.formChanged = [this] {
            if (cache.ftpclientform.visible) sawVisible = true;
        };
    }

    // Starts the FTP server and points the download at it.
    bool startServer() {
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

    TempDir t;
    ScriptedPrompter prompter;
    Workspace ws;
    Tdatamod datamod;
    RootCache cache;
    std::unique_ptr<testing::FtpServer> server;
    bool sawVisible = false;
};

#define START_FTP_OR_SKIP()                                                                        \
    do {                                                                                           \
        if (!startServer()) GTEST_SKIP() << "no FTP server on 127.0.0.1: " << server->error();    \
    } while (0)

TEST_F(RootCacheTest, DownloadLandsInCacheTmpAndTheTimerCopiesItIntoTheDataDirectory) {
    START_FTP_OR_SKIP();
    cache.retrieveClick();

    EXPECT_TRUE(prompter.transcript.empty()) << prompter.transcript.front();
    EXPECT_EQ(t.read("start/cache.tmp"), kRootList);
    EXPECT_TRUE(sawVisible);
    EXPECT_FALSE(cache.ftpclientform.visible);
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
    EXPECT_TRUE(traced("CLIENT: PASS ********"));
    EXPECT_TRUE(traced("CLIENT: TYPE A"));
    EXPECT_TRUE(traced("CLIENT: RETR named.root"));
    EXPECT_TRUE(tracedPrefix("INFO: "));
    EXPECT_TRUE(traced("TRANSFER BEGIN."));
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
    ws.maindata.datapath.clear();
    cache.retrieveClick();
    datamod.cachetimer.fire();
    EXPECT_EQ(ws.main.richedit1, kRootListCrLf);
    EXPECT_EQ(ws.cwd, ws.main.exepath);
    EXPECT_FALSE(fs::exists(t / "c" / "DNS" / "cache.dns"));
    EXPECT_FALSE(fs::exists(t / "start" / "cache.dns"));
    EXPECT_TRUE(prompter.transcript.empty());
}

TEST_F(RootCacheTest, AFailedDownloadKeepsTheOldListWhichTheTimerStillCopies) {
    t.write("start/cache.tmp", "old list\r\n");
    // Nothing listens there: the connection is refused.
    testing::RefusingPort refusing;
    ws.main.cacheserver = "127.0.0.1:" + std::to_string(refusing.port());
    cache.retrieveClick();
    EXPECT_EQ(prompter.transcript, (std::vector<std::string>{kFtpFailure}));
    EXPECT_TRUE(tracedPrefix("ERR Event: 7"));
    EXPECT_FALSE(cache.ftpclientform.visible);
    EXPECT_EQ(prompter.events.back(), "idle");
    EXPECT_EQ(t.read("start/cache.tmp"), "old list\r\n");
    EXPECT_EQ(ws.main.whatis, "Processing InterNIC Download...");
    ASSERT_TRUE(datamod.cachetimer.enabled());

    datamod.cachetimer.fire();
    EXPECT_EQ(ws.main.whatis, "Latest InterNIC Download: ");
    EXPECT_EQ(t.read("c/DNS/cache.dns"), "old list\r\n");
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
        prompter.transcript.clear();
        ws.main.cacheserver = bad;
        cache.retrieveClick();
        EXPECT_EQ(prompter.transcript, (std::vector<std::string>{kFtpFailure})) << bad;
        EXPECT_FALSE(tracedPrefix("INFO: ")) << bad;
    }
}

TEST_F(RootCacheTest, NoCacheTmpAtTimerTimeShowsTheOpenErrorOnceAndChangesNothing) {
    ws.main.richedit1 = "current\r\n";
    t.write("c/DNS/cache.dns", "current\r\n");
    testing::RefusingPort refusing;
    ws.main.cacheserver = "127.0.0.1:" + std::to_string(refusing.port());
    cache.retrieveClick();
    prompter.transcript.clear();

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
        if (cache.downloading() && nested++ == 3) cache.retrieveClick();
    };
    cache.retrieveClick();
    EXPECT_GT(nested, 3);
    EXPECT_EQ(std::count(cache.ftpclientform.lTrace.begin(), cache.ftpclientform.lTrace.end(), "Loading Winsock"), 1);
    EXPECT_EQ(t.read("start/cache.tmp"), kRootList);
    EXPECT_TRUE(prompter.transcript.empty());
}

TEST(RootCachePassword, MadeFromTheAdministratorsAddress) {
    struct Row {
        std::string in, out;
    } rows[] = {
        {"admin@zone.tld", "admin@zone.tld"},
        {"hostmaster.zone.tld", "hostmaster@zone.tld"},
        {"  admin@zone.tld ", "admin@zone.tld"},
        {"", "anonymous@"},
        {"a@b\r\nDELE x", "a@bDELE x"},
        {"nodots", "nodots"},
    };
    for (const auto& r : rows) EXPECT_EQ(RootCache::anonymousPassword(r.in), r.out) << r.in;
}

}  // namespace
}  // namespace vardolin
