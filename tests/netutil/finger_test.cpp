// Finger and WHOIS against peers of the test's own on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <type_traits>

#include "netutil/finger.h"
#include "tests/netutil/peers.h"
#include "tests/support/scripted_prompter.h"

using namespace vardolin;
using vardolin::testing::ClosedPort;
using vardolin::testing::LinePeer;
using vardolin::testing::StalledPeer;
using Lines = std::vector<std::string>;

namespace {

// The scripted port, with a hook for the window events a wait lets run.
struct PumpingPrompter : vardolin::testing::ScriptedPrompter {
    // Lets a test act in the middle of a click: while fingerClick is still waiting for its
    // connection, the hook can sample the memo or click again.
    std::function<void()> onPump;
    void pump() override {
        // Calling an empty std::function throws std::bad_function_call, so the tests that set no
        // hook depend on this check.
        if (onPump) onPump();
    }
};

// Drives the page by hand with polls of 10 ms until done() holds, or returns false once ms have
// passed. done() is tested before the clock, so a condition that already holds gives true without
// a poll. It is a template because the finger and WHOIS pages are separate types and only their
// poll() is needed here.
template <class Page>
bool pollUntil(Page& page, const std::function<bool()>& done, int ms = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        page.poll(10);
    }
    return true;
}

// The order of the members matters: ws is built from p and page from ws, and they are destroyed in
// the reverse order.
struct FingerTest : ::testing::Test {
    PumpingPrompter p;
    Workspace ws{p};
    Tfingerpage page{ws};
    int beeps = 0;
    void SetUp() override {
        page.beep = [this] { ++beeps; };
        // Shortens the wait for a connection. The progress line does not follow this value: the
        // stalled connect test runs with 400 ms and still expects the text "15 seconds".
        page.timeoutMs = 400;
    }
};

}  // namespace

TEST(FingerAddress, SplitsAtTheFirstAt) {
    struct Case {
        const char* text;
        const char* user;
        const char* server;
    } cases[] = {
        {"alice@host.zone.tld", "alice", "host.zone.tld"},
        {"host.zone.tld", "", "host.zone.tld"},
        {"bob@relay@host.zone.tld", "bob", "relay@host.zone.tld"},
        {"@host", "", "host"},
        {"alice@", "alice", ""},
    };
    for (const auto& c : cases) {
        auto [user, server] = Tfingerpage::SplitAddress(c.text);
        EXPECT_EQ(user, c.user) << c.text;
        EXPECT_EQ(server, c.server) << c.text;
    }
    // The server part is cut after 255 characters.
    const std::string longHost(300, 'h');
    EXPECT_EQ(Tfingerpage::SplitAddress("u@" + longHost).second, std::string(255, 'h'));
    // The cut belongs to the branch with an '@': the same 300 characters come back whole when they
    // stand alone.
    EXPECT_EQ(Tfingerpage::SplitAddress(longHost).second, longHost);
}

TEST_F(FingerTest, UserAtHostSendsTheUserAndShowsTheAnswer) {
    // The last line has no line break on purpose. "No plan." must still reach the memo when the
    // peer closes.
    LinePeer peer(LinePeer::Mode::Answer, "Login: alice\r\nName: Alice Liddell\r\nNo plan.");
    page.port = peer.port();
    page.tHost = "alice@127.0.0.1";
    page.lresponse.add("old line");

    Lines firstSeen;
    p.onPump = [&] {
        // Keeps the first sample only, since later pumps may see other lines. "old line" is in the
        // memo already, so the first sample is not empty and the test for empty works as a "not
        // yet taken" flag.
        if (firstSeen.empty()) firstSeen = page.lresponse.lines;
    };
    page.fingerClick();
    // The memo is not cleared until the connection is made.
    EXPECT_EQ(firstSeen, (Lines{"old line", "Requesting 127.0.0.1..."}));
    EXPECT_EQ(page.fingerlabel, "Username@Host:");
    // The answer is read by these polls after the click has returned. The port goes inactive once
    // the peer has closed, so the memo is complete by then.
    ASSERT_TRUE(pollUntil(page, [&] { return !page.ipwIPPort1.active(); }));

    EXPECT_EQ(peer.requests(), Lines{"alice\r\n"});
    // "old line" is gone, as the memo was cleared on connecting. Finger lines lose the whole CR
    // LF, whereas the WHOIS page splits at the line feed alone and keeps the CR.
    EXPECT_EQ(page.lresponse.lines,
              (Lines{"Connected. Waiting for data...", "", "Login: alice", "Name: Alice Liddell", "No plan."}));
    EXPECT_TRUE(p.transcript.empty());
    // The busy state is entered once and taken back once for each click. The tests for failing
    // look-ups expect the same pair.
    EXPECT_EQ(p.events, (Lines{"busy", "idle"}));
}

TEST_F(FingerTest, HostAloneSendsAnEmptyLine) {
    LinePeer peer(LinePeer::Mode::Answer, "alice    Alice Liddell\r\n");
    page.port = peer.port();
    page.tHost = "127.0.0.1";
    page.fingerClick();
    ASSERT_TRUE(pollUntil(page, [&] { return !page.ipwIPPort1.active(); }));
    // Without an '@' the user is empty, so the request is the bare line end, which in the finger
    // protocol asks who is logged in.
    EXPECT_EQ(peer.requests(), Lines{"\r\n"});
    EXPECT_EQ(page.lresponse.lines.back(), "alice    Alice Liddell");
}

TEST_F(FingerTest, EmptyAddressOnlyBeeps) {
    page.lresponse.add("kept");
    Lines labels;
    // Records the label at each change the page reports, so the short "Processing..." is seen
    // although it is gone again when fingerClick returns.
    page.changed = [&] { labels.push_back(page.fingerlabel); };
    page.fingerClick();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(labels, (Lines{"Processing...", "Username@Host:"}));
    EXPECT_EQ(page.lresponse.lines, Lines{"kept"});
    EXPECT_FALSE(page.ipwIPPort1.active());
    EXPECT_TRUE(p.transcript.empty());
}

TEST_F(FingerTest, StalledConnectKeepsTheProgressLinesUntilTheTimeOutClearsThem) {
    StalledPeer peer;
    page.port = peer.port();
    page.tHost = "carol@127.0.0.1";
    page.lresponse.add("earlier");
    Lines atEnd;
    // Overwritten at each pump, so it ends up holding the memo as it stood at the last pump before
    // the time-out cleared it.
    p.onPump = [&] { atEnd = page.lresponse.lines; };
    // The answer to the box has to be queued before the click, because the box is raised while
    // fingerClick is still running.
    p.button(Button::OK);
    page.fingerClick();

    EXPECT_EQ(atEnd, (Lines{"earlier", "Requesting 127.0.0.1...",
                            "Connecting to 127.0.0.1...   Will time out in 15 seconds"}));
    EXPECT_EQ(p.transcript, Lines{"ask|Warning|Connection timed out.|OK"});
    EXPECT_TRUE(page.lresponse.empty());
    // The attempt was given up: nothing can report itself connected later.
    EXPECT_FALSE(page.ipwIPPort1.active());
    EXPECT_EQ(page.fingerlabel, "Username@Host:");
}

TEST_F(FingerTest, RefusedConnectEndsAtOnceAndKeepsTheFailure) {
    ClosedPort closed;
    page.port = closed.port();
    page.tHost = "dave@127.0.0.1";
    page.lresponse.add("earlier");
    page.fingerClick();

    // Both "earlier" and the progress lines are gone and only the failure is left. The WHOIS page
    // differs here: it keeps its progress lines above the failure.
    EXPECT_EQ(page.lresponse.lines, Lines{"Connection failed: Connection refused"});
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // the empty transcript of a passing run.
    EXPECT_TRUE(p.transcript.empty()) << p.transcript.front();  // no "Connection timed out."
    EXPECT_FALSE(page.ipwIPPort1.active());
    EXPECT_EQ(page.fingerlabel, "Username@Host:");
}

TEST_F(FingerTest, ErrorOfTheConnectionObjectIsShownAsException) {
    // "alice@" is not an empty address, so it gets past the beep, but it splits into the user
    // "alice" and an empty server. The connection object then refuses to start, and the progress
    // lines show a blank where the host would be.
    page.tHost = "alice@";
    page.fingerClick();
    EXPECT_EQ(page.lresponse.lines, (Lines{"Requesting ...", "Connecting to ...   Will time out in 15 seconds",
                                           "Exception: No remote host has been given."}));
    EXPECT_TRUE(p.transcript.empty());
    EXPECT_EQ(page.fingerlabel, "Username@Host:");
    EXPECT_EQ(p.events, (Lines{"busy", "idle"}));
}

TEST_F(FingerTest, SecondClickDuringTheWaitIsIgnored) {
    LinePeer peer(LinePeer::Mode::Answer, "one answer\r\n");
    page.port = peer.port();
    page.tHost = "erin@127.0.0.1";
    // Clicks again from inside the wait of the first click. If the inner click were not ignored,
    // it would wait and pump in turn, nest further, and send more requests.
    p.onPump = [&] { page.fingerClick(); };
    page.fingerClick();
    // The hook has to go before the polls: once the first look-up is over, another click would be
    // a new look-up and not a second click during the wait.
    p.onPump = nullptr;
    ASSERT_TRUE(pollUntil(page, [&] { return !page.ipwIPPort1.active(); }));
    EXPECT_EQ(peer.requests(), Lines{"erin\r\n"});
    EXPECT_EQ(page.lresponse.lines, (Lines{"Connected. Waiting for data...", "", "one answer"}));
}

TEST_F(FingerTest, ServerThatNeverAnswersLeavesTheConnectedLines) {
    LinePeer peer(LinePeer::Mode::Silent);
    page.port = peer.port();
    page.tHost = "frank@127.0.0.1";
    page.fingerClick();
    // The result is not tested here, because the comparison of the requests below fails anyway if
    // none arrived.
    pollUntil(page, [&] { return !peer.requests().empty(); });
    page.poll(100);
    EXPECT_EQ(peer.requests(), Lines{"frank\r\n"});
    EXPECT_TRUE(page.ipwIPPort1.connected());
    EXPECT_EQ(page.lresponse.lines, (Lines{"Connected. Waiting for data...", ""}));
    EXPECT_TRUE(p.transcript.empty());
}

// ---------------------------------------------------------------------------
// WHOIS

namespace {

struct WhoisTest : ::testing::Test {
    PumpingPrompter p;
    Workspace ws{p};
    Twhoispage page{ws};
    int beeps = 0;
    void SetUp() override {
        page.beep = [this] { ++beeps; };
        page.timeoutMs = 400;
        // Keeps the look-ups on this machine, since the page's own default is a public server.
        page.server = "127.0.0.1";
    }
};

}  // namespace

TEST_F(WhoisTest, FixedServerByDefault) {
    // A page of its own is needed because SetUp has already replaced the server and the time-out
    // of the fixture's page.
    PumpingPrompter q;
    Workspace w{q};
    Twhoispage fresh{w};
    EXPECT_EQ(fresh.server, "whois.internic.net");
    EXPECT_EQ(fresh.port, 43);
    EXPECT_EQ(fresh.timeoutMs, 15000);
}

TEST_F(WhoisTest, LookupSendsTheNameAndSplitsTheAnswerAtLineFeeds) {
    // Mixes the line ends to show that only the line feed splits: "Registrar: Example\r\n\nlast"
    // gives "Registrar: Example\r", an empty line and "last", the last one without any line end.
    LinePeer peer(LinePeer::Mode::Answer, "Domain Name: ZONE.TLD\nRegistrar: Example\r\n\nlast");
    page.port = peer.port();
    page.tDomain = "zone.tld";
    page.mResponse.add("from an earlier lookup");
    page.bLookUpClick();
    ASSERT_TRUE(pollUntil(page, [&] { return !page.ipwIPPort2.active(); }));

    EXPECT_EQ(peer.requests(), Lines{"zone.tld\r\n"});
    // The earlier lookup's line is gone but the two progress lines stay above the answer. The
    // finger page clears on connecting, so its progress lines vanish.
    EXPECT_EQ(page.mResponse.lines, (Lines{"Looking up host 127.0.0.1...", "Connecting to 127.0.0.1 ...",
                                           "Domain Name: ZONE.TLD", "Registrar: Example\r", "", "last"}));
    EXPECT_EQ(page.whoislabel, "Name to Lookup");
    EXPECT_TRUE(p.transcript.empty());
}

TEST_F(WhoisTest, ResetByTheServerRaisesTheErrorBox) {
    LinePeer peer(LinePeer::Mode::Reset);
    page.port = peer.port();
    page.tDomain = "zone.tld";
    p.button(Button::OK);
    page.bLookUpClick();
    ASSERT_TRUE(pollUntil(page, [&] { return !page.ipwIPPort2.active(); }));
    // 104 is ECONNRESET on Linux. The system's text for it follows the number directly, so this
    // expectation is tied to that platform.
    EXPECT_EQ(p.transcript, Lines{"ask|Error|ipwIPPort error: 104Connection reset by peer|OK"});
}

TEST_F(WhoisTest, RefusedServerEndsAtOnceAndKeepsTheFailure) {
    ClosedPort closed;
    page.port = closed.port();
    page.tDomain = "zone.tld";
    page.bLookUpClick();
    EXPECT_EQ(page.mResponse.lines, (Lines{"Looking up host 127.0.0.1...", "Connecting to 127.0.0.1 ...",
                                           "Connection failed: Connection refused"}));
    EXPECT_TRUE(p.transcript.empty()) << p.transcript.front();
    EXPECT_EQ(page.whoislabel, "Name to Lookup");
}

TEST_F(WhoisTest, EmptyNameOnlyBeeps) {
    page.mResponse.add("kept");
    page.bLookUpClick();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(page.whoislabel, "Name to Lookup");
    EXPECT_EQ(page.mResponse.lines, Lines{"kept"});
    // The busy state is entered and left even though nothing is looked up.
    EXPECT_EQ(p.events, (Lines{"busy", "idle"}));
}

// ---------------------------------------------------------------------------
// Servers that send without end

namespace {

// Runs one look-up of `Page` against an endless peer and polls it as the
// window does until the connection is gone; fails after `ms`.
template <class Page>
struct EndlessRun {
    PumpingPrompter p;
    Workspace ws{p};
    Page page{ws};
    int refreshes = 0;
    // The most lines that a single poll added. expectCutOff bounds it by ReadLimit / piece.size()
    // + 2: a read can complete one line more than the rounded-down quotient, and the closing line
    // may come in the same poll.
    size_t mostInOnePoll = 0;

    // if constexpr compiles only the branch for the given Page, so each page needs only its own
    // member name. memo() works the same way.
    IpPort& port() {
        if constexpr (std::is_same_v<Page, Tfingerpage>) return page.ipwIPPort1;
        else return page.ipwIPPort2;
    }
    MemoLines& memo() {
        if constexpr (std::is_same_v<Page, Tfingerpage>) return page.lresponse;
        else return page.mResponse;
    }

    // Returns true when the connection has ended and false when ms ran out. It reports by value
    // because ASSERT_ macros can only be used in functions returning void. Limits must be set on
    // page before the call, since the look-up starts here.
    bool run(int peerPort, int ms = 20000) {
        page.port = peerPort;
        if constexpr (std::is_same_v<Page, Tfingerpage>) {
            page.tHost = "x@127.0.0.1";
            page.fingerClick();
        } else {
            page.server = "127.0.0.1";
            page.tDomain = "zone.tld";
            page.bLookUpClick();
        }
        page.changed = [this] { ++refreshes; };
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (port().active()) {
            if (std::chrono::steady_clock::now() > until) return false;
            const size_t before = memo().lines.size();
            refreshes = 0;
            page.poll(10);
            // The memo may only grow during a poll. If a poll shortened it, this unsigned
            // difference would wrap to a huge number and the caller's bound would fail.
            mostInOnePoll = std::max(mostInOnePoll, memo().lines.size() - before);
            EXPECT_LE(refreshes, 1);  // one refresh per poll, however much came
        }
        return true;
    }
};

// Runs one look-up against a peer that repeats piece with everyMs between the sends. limits
// adjusts the page's limits before the look-up starts, and closing is the reason expected in the
// last line of the memo.
template <class Page>
void expectCutOff(const std::string& piece, int everyMs, const std::function<void(AnswerLimit&)>& limits,
                  const std::string& closing) {
    vardolin::testing::EndlessPeer peer(piece, everyMs);
    EndlessRun<Page> r;
    limits(r.page.limit);
    ASSERT_TRUE(r.run(peer.port())) << closing;
    const auto& lines = r.memo().lines;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "--- The answer was cut off after " + closing + "; the connection was closed. ---");
    size_t bytes = 0;
    // The 1 stands for the line break that the memo does not store.
    for (const auto& l : lines) bytes += l.size() + 1;
    EXPECT_LE(bytes, r.page.limit.maxBytes + 4096) << closing;
    // The margin of four has room for the two lines the page writes first and for the closing
    // line.
    EXPECT_LE(lines.size(), r.page.limit.maxLines + 4) << closing;
    // One poll takes one bounded piece of what is waiting.
    EXPECT_LE(r.mostInOnePoll, r.port().ReadLimit / piece.size() + 2) << closing;
    EXPECT_TRUE(r.p.transcript.empty()) << closing;
    // The server sees the connection closed.
    for (int i = 0; i < 200 && !peer.closedByClient(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The peer notices the close a little later than the page, so the loop above gives it up to
    // 200 times 10 ms, which is 2 seconds.
    EXPECT_TRUE(peer.closedByClient()) << closing;
}

// Each stream is shaped to meet one limit before the others. 10000 lines of "line\r\n" are only
// 60000 bytes, so there the line limit comes first. The 262144 bytes without a break are 64 pieces
// of 4096, and the trickle brings about 50 short lines in its second.
template <class Page>
void endlessAnswersAreCutOff() {
    // The default limits: 10000 lines, or 1 MiB.
    expectCutOff<Page>(
        "line\r\n", 0, [](AnswerLimit&) {}, "10000 lines");
    // Each piece is 1002 bytes, so 1048576 bytes are reached after about 1047 lines, long before
    // the limit of 10000 lines.
    expectCutOff<Page>(
        std::string(1000, 'w') + "\r\n", 0, [](AnswerLimit&) {}, "1048576 bytes");
    // No line break at all: long pieces are lines of their own, and the bytes
    // still count.
    expectCutOff<Page>(
        std::string(4096, 'n'), 0, [](AnswerLimit& l) { l.maxBytes = 256 * 1024; }, "262144 bytes");
    // A trickle that never ends meets the time limit.
    expectCutOff<Page>(
        "slow\r\n", 20, [](AnswerLimit& l) { l.maxMs = 1000; }, "1 second");
}

}  // namespace

TEST(EndlessAnswer, FingerKeepsABoundedAnswerAndClosesWithALineThatSaysSo) { endlessAnswersAreCutOff<Tfingerpage>(); }

TEST(EndlessAnswer, WhoisKeepsABoundedAnswerAndClosesWithALineThatSaysSo) { endlessAnswersAreCutOff<Twhoispage>(); }

TEST(EndlessAnswer, AnAnswerWithinTheLimitsIsKeptWhole) {
    // Exactly the line limit: nothing is cut.
    std::string reply;
    for (int i = 0; i < 50; ++i) reply += "line " + std::to_string(i) + "\r\n";
    LinePeer peer(LinePeer::Mode::Answer, reply);
    EndlessRun<Tfingerpage> r;
    r.page.limit.maxLines = 50;
    ASSERT_TRUE(r.run(peer.port()));
    // 50 lines of the answer plus the two the page writes first. The page's own lines do not count
    // towards maxLines, and reaching the limit exactly adds no closing line.
    ASSERT_EQ(r.memo().lines.size(), 52u);
    EXPECT_EQ(r.memo().lines.back(), "line 49");
}
