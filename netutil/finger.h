// The finger page ("Finger") and the WHOIS page ("Who IS?") of the
// "Utilities" tab: each opens a plain TCP connection, sends one line and adds
// every line that comes back to its memo.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/workspace.h"
#include "netutil/ipport.h"
#include "netutil/memo.h"

namespace vardolin {

// Waits, letting window events run, until `port` reports itself connected,
// its attempt fails (the port is no longer active) or `timeoutMs` have passed.
// True when connected.
bool WaitForConnection(Workspace& ws, IpPort& port, int timeoutMs);

// How much of one answer a page keeps. A server may send without end; once an
// answer passes one of the limits, the page closes the connection and ends its
// memo with closingLine().
class AnswerLimit {
public:
    static constexpr size_t kMaxLines = 10000;
    static constexpr size_t kMaxBytes = 1024 * 1024;
    static constexpr int kMaxMs = 60000;

    size_t maxLines = kMaxLines;
    size_t maxBytes = kMaxBytes;
    int maxMs = kMaxMs;  // from the connection to the last line kept

    // A new answer begins (the connection is made).
    void start();
    // Counts a received line: false when it would pass a limit (it is then
    // not to be kept).
    bool take(const std::string& line);
    // True once the answer has gone on longer than maxMs.
    bool expired() const;
    // The memo's last line after the answer was cut off.
    std::string closingLine() const;

private:
    enum class Cut { None, Lines, Bytes, Time };
    size_t lines_ = 0, bytes_ = 0;
    std::chrono::steady_clock::time_point started_{};
    mutable Cut cut_ = Cut::None;
};

struct Tfingerpage {
    static constexpr std::string_view kLabel = "Username@Host:";
    static constexpr std::string_view kHint = "Enter an address for finger.";
    static constexpr std::string_view kProcessing = "Processing...";
    static constexpr int kPort = 79;
    static constexpr int kTimeoutMs = 15000;

    explicit Tfingerpage(Workspace& ws);
    Tfingerpage(const Tfingerpage&) = delete;
    Tfingerpage& operator=(const Tfingerpage&) = delete;

    // Controls.
    std::string fingerlabel{kLabel};
    std::string tHost;
    MemoLines lresponse;

    // The finger connection and where it goes (the service port and the
    // connect time-out are fixed for the user; tests point them elsewhere).
    IpPort ipwIPPort1;
    int port = kPort;
    int timeoutMs = kTimeoutMs;
    // What is kept of an answer.
    AnswerLimit limit;

    // Window side: the system's beep, and a refresh after every change of the
    // label or the memo. Both optional.
    std::function<void()> beep;
    std::function<void()> changed;

    // "Find". A click that comes while a request is still waiting for its
    // connection (through the window events the wait lets run) is ignored.
    void fingerClick();
    bool requesting() const { return requesting_; }

    // Handles what the connection has for us (events fire from here): at most
    // one bounded piece of the answer, shown with one refresh. An answer that
    // passes its limits is cut off here.
    void poll(int timeoutMs = 0);

    // The user and server parts of a finger address: the text before the first
    // "@" (empty without one) and the text after it (at most 255 characters;
    // the whole text without one).
    static std::pair<std::string, std::string> SplitAddress(std::string_view text);

private:
    void notify() {
        if (changed) changed();
    }
    void ipwIPPort1Connected(int status, const std::string& description);
    void ipwIPPort1DataIn(const std::string& line);
    void cutOff();

    Workspace& ws_;
    bool requesting_ = false;
    bool batching_ = false, pending_ = false;
};

struct Twhoispage {
    static constexpr std::string_view kLabel = "Name to Lookup";
    static constexpr std::string_view kHint =
        "Enter the name to look up.  The Internic's WHOIS database will be searched, and the results will be "
        "displayed below.";
    static constexpr std::string_view kProcessing = "Processing...";
    // The registry's WHOIS server: a fixed value of the program.
    static constexpr std::string_view kServer = "whois.internic.net";
    static constexpr int kPort = 43;
    static constexpr int kTimeoutMs = 15000;

    explicit Twhoispage(Workspace& ws);
    Twhoispage(const Twhoispage&) = delete;
    Twhoispage& operator=(const Twhoispage&) = delete;

    std::string whoislabel{kLabel};
    std::string tDomain;
    MemoLines mResponse;

    IpPort ipwIPPort2;
    std::string server{kServer};
    int port = kPort;
    int timeoutMs = kTimeoutMs;
    AnswerLimit limit;

    std::function<void()> beep;
    std::function<void()> changed;

    // "Find"; as on the finger page, ignored while a request is still waiting.
    void bLookUpClick();
    bool requesting() const { return requesting_; }

    void poll(int timeoutMs = 0);

private:
    void notify() {
        if (changed) changed();
    }
    void ipwIPPort2Connected(int status, const std::string& description);
    void ipwIPPort2DataIn(const std::string& line);
    void ipwIPPort2Error(int code, const std::string& description);
    void cutOff();

    Workspace& ws_;
    bool requesting_ = false;
    bool batching_ = false, pending_ = false;
};

}  // namespace vardolin
