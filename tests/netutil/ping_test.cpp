// The ping page: ICMP echo to 127.0.0.1 only. Host names are resolved by a
// name service of the test's own, so that no query leaves the machine.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <condition_variable>
#include <map>
#include <mutex>
#include <regex>

#include "netutil/ping.h"
#include "tests/support/scripted_prompter.h"

using namespace vardolin;
using Lines = std::vector<std::string>;

namespace {

// Runs a ping page without a window: each test fills in the fields, calls the click methods, and
// compares the lines displayed, the status label and the button flags. Host names go to a table
// whose gate a test can shut, and the test then calls poll() itself until the page has taken the
// answer. The prompter declared here runs a hook on each pump(), which lets a test press a button
// in the middle of a run. Tests that expect echo requests to go out are skipped where the system
// refuses ICMP sockets.
struct PumpingPrompter : vardolin::testing::ScriptedPrompter {
    std::function<void()> onPump;
    void pump() override {
        if (onPump) onPump();
    }
};

// Whether this machine lets us send ICMP echo at all (a datagram ICMP socket,
// or a raw one as root).
bool icmpAvailable() {
    // The datagram kind needs no root on Linux but can be closed to the user's group, so the raw
    // kind is tried as well; either one is enough.
    for (int type : {SOCK_DGRAM, SOCK_RAW}) {
        const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

// A name service with fixed answers; a name can be held back until released.
struct Names {
    std::map<std::string, std::string> table;
    std::mutex m;
    std::condition_variable cv;
    bool held = false;

    // The function returned holds a bare pointer to this object, so whoever calls it must keep the
    // object alive until the call returns. An unknown name gives nullopt, which the page shows as
    // "Unknown Host".
    IcmpClient::Resolver resolver() {
        return [this](const std::string& name) -> std::optional<std::string> {
            std::unique_lock lock(m);
            // Waiting gives up the mutex, so release() can take it while a lookup is blocked here.
            cv.wait(lock, [this] { return !held; });
            auto it = table.find(name);
            if (it == table.end()) return std::nullopt;
            return it->second;
        };
    }
    void release() {
        std::lock_guard lock(m);
        held = false;
        cv.notify_all();
    }
};

struct PingTest : ::testing::Test {
    PumpingPrompter p;
    Workspace ws{p};
    Tpingpage page{ws};
    // Shared with the resolver set in SetUp, so a lookup that is still blocked keeps the table,
    // mutex and condition alive after the fixture is gone.
    std::shared_ptr<Names> names = std::make_shared<Names>();

    void SetUp() override {
        page.pauseMs = 0;
        names->table["loopback.zone.tld"] = "127.0.0.1";
        // The resolver thread may outlive a test that abandons it.
        page.Ping1.resolver = [n = names](const std::string& name) { return n->resolver()(name); };
    }
    // Opens the gate even when a test fails while it is shut; otherwise that lookup would wait
    // forever.
    void TearDown() override { names->release(); }

    // Gives up after 500 rounds of 2 ms, about a second, without failing by itself; the checks
    // after the call then find the lines missing.
    void waitResolved() {
        for (int i = 0; i < 500 && page.resolving(); ++i) {
            page.poll();
            usleep(2000);
        }
    }
};

// The round trip time is the one part that varies, so it is matched as digits and the rest
// literally.
const std::regex kReply(R"(Reply from 127\.0\.0\.1: bytes=32 time=\d+ms TTL=64)");

}  // namespace

TEST_F(PingTest, DottedAddressIsPingedWithoutLookup) {
    if (!icmpAvailable()) GTEST_SKIP() << "ICMP sockets are refused here (neither datagram nor raw)";
    page.pingname = "127.0.0.1";
    page.numpings = "2";
    // Must be gone after the click: two heading lines and two replies make 4, while a display that
    // was not cleared would hold 5.
    page.pingdisplay.add("earlier run");
    page.pingstartClick();

    ASSERT_EQ(page.pingdisplay.lines.size(), 4u);
    EXPECT_EQ(page.pingdisplay.lines[0], "Resolving host '127.0.0.1'");
    EXPECT_EQ(page.pingdisplay.lines[1], "Pinging 127.0.0.1 [127.0.0.1] with 32 bytes of data");
    EXPECT_TRUE(std::regex_match(page.pingdisplay.lines[2], kReply)) << page.pingdisplay.lines[2];
    EXPECT_TRUE(std::regex_match(page.pingdisplay.lines[3], kReply)) << page.pingdisplay.lines[3];
    EXPECT_EQ(page.lbl_host, "Enter an address to ping.");
    EXPECT_TRUE(page.pingstartEnabled);
    EXPECT_FALSE(page.pingstopEnabled);
    EXPECT_TRUE(p.transcript.empty());
}

TEST_F(PingTest, NameIsResolvedInTheBackground) {
    if (!icmpAvailable()) GTEST_SKIP() << "ICMP sockets are refused here (neither datagram nor raw)";
    names->held = true;
    page.pingname = "loopback.zone.tld";
    page.numpings = "1";
    page.pingstartClick();

    // The gate is shut, so the click has returned with the lookup still waiting.
    EXPECT_EQ(page.pingdisplay.lines, Lines{"Resolving host 'loopback.zone.tld'"});
    EXPECT_EQ(page.lbl_host, "Processing...");
    EXPECT_FALSE(page.pingstartEnabled);
    EXPECT_TRUE(page.pingstopEnabled);
    EXPECT_TRUE(page.resolving());

    names->release();
    waitResolved();
    ASSERT_EQ(page.pingdisplay.lines.size(), 3u);
    EXPECT_EQ(page.pingdisplay.lines[1], "Pinging loopback.zone.tld [127.0.0.1] with 32 bytes of data");
    EXPECT_TRUE(std::regex_match(page.pingdisplay.lines[2], kReply)) << page.pingdisplay.lines[2];
    EXPECT_EQ(page.lbl_host, "Enter an address to ping.");
}

TEST_F(PingTest, UnknownAndCancelledNamesShowUnknownHost) {
    page.pingname = "nowhere.zone.tld";
    page.pingstartClick();
    waitResolved();
    EXPECT_EQ(page.pingdisplay.lines, (Lines{"Resolving host 'nowhere.zone.tld'", "Unknown Host 'nowhere.zone.tld'"}));
    EXPECT_EQ(page.lbl_host, "Enter an address to ping.");
    EXPECT_TRUE(page.pingstartEnabled);
    EXPECT_FALSE(page.pingstopEnabled);

    // Stop while the name is still being looked up: the lookup completes at
    // once with an error, and its late answer is dropped.
    names->held = true;
    page.pingname = "loopback.zone.tld";
    page.pingstartClick();
    page.pingstopClick();
    // Checked with the gate still shut and without poll(), so these lines come from Stop itself
    // and not from an answer.
    EXPECT_EQ(page.pingdisplay.lines,
              (Lines{"Resolving host 'loopback.zone.tld'", "Unknown Host 'loopback.zone.tld'"}));
    EXPECT_FALSE(page.resolving());
    names->release();
    usleep(20000);
    page.poll();
    EXPECT_EQ(page.pingdisplay.lines.size(), 2u);

    // Stop with nothing pending does nothing.
    page.pingstopClick();
    EXPECT_EQ(page.pingdisplay.lines.size(), 2u);
    EXPECT_TRUE(p.transcript.empty());
}

TEST_F(PingTest, CountsThatSendNothing) {
    // Zero and a negative count both give the headings and no reply line. No echo is expected, so
    // the test needs no ICMP check.
    for (const char* count : {"0", "-3"}) {
        page.pingname = "127.0.0.1";
        page.numpings = count;
        page.pingstartClick();
        EXPECT_EQ(page.pingdisplay.lines,
                  (Lines{"Resolving host '127.0.0.1'", "Pinging 127.0.0.1 [127.0.0.1] with 32 bytes of data"}))
            << count;
        EXPECT_EQ(page.lbl_host, "Enter an address to ping.");
    }
    EXPECT_TRUE(p.transcript.empty());

    page.numpings = "three";
    // The answer has to be queued before the click, because the error box is raised and answered
    // within it.
    p.button(Button::OK);
    page.pingstartClick();
    EXPECT_EQ(p.transcript, Lines{"ask|Error|'three' is not a valid integer value.|OK"});
    EXPECT_EQ(page.pingdisplay.lines.size(), 2u);
    EXPECT_EQ(page.lbl_host, "Enter an address to ping.");
    EXPECT_FALSE(page.running());
}

TEST_F(PingTest, RequestWithoutReplyGivesTheFailureLineAndTheRunGoesOn) {
    if (!icmpAvailable()) GTEST_SKIP() << "ICMP sockets are refused here (neither datagram nor raw)";
    page.pingname = "127.0.0.1";
    page.numpings = "2";
    // Both requests time out, and the second failure line shows that the first did not end the
    // run.
    page.Ping1.timeoutMs = 0;  // no time to wait for the reply
    page.pingstartClick();
    EXPECT_EQ(page.pingdisplay.lines,
              (Lines{"Resolving host '127.0.0.1'", "Pinging 127.0.0.1 [127.0.0.1] with 32 bytes of data",
                     "Cannot ping host (127.0.0.1) : Request timed out",
                     "Cannot ping host (127.0.0.1) : Request timed out"}));
}

TEST_F(PingTest, PingPressedDuringARunIsIgnored) {
    if (!icmpAvailable()) GTEST_SKIP() << "ICMP sockets are refused here (neither datagram nor raw)";
    page.pingname = "127.0.0.1";
    page.numpings = "2";
    // The pause between the two requests is where the page pumps, so the hook gets its chance to
    // click.
    page.pauseMs = 60;
    int pumps = 0;
    p.onPump = [&] {
        ++pumps;
        page.pingstartClick();
    };
    page.pingstartClick();
    // Without this check the test would pass even if the second click had never been made.
    EXPECT_GT(pumps, 0);
    EXPECT_EQ(page.pingdisplay.lines.size(), 4u);
    EXPECT_EQ(page.pingdisplay.lines[0], "Resolving host '127.0.0.1'");
}
