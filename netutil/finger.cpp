/*
 * Sends one query line to a Finger or WHOIS server and gathers the answer in the page's memo until
 * a limit on lines, bytes or time cuts it off. A click opens the port, waits for the connection
 * while pumping events, sends the query and returns; the answer then comes in through later poll()
 * calls, by way of the port's events. A successful connection restarts the AnswerLimit, which is
 * asked before a line is kept. The flag requesting_ keeps clicks from overlapping, while batching_
 * and pending_ merge the refreshes of one poll.
 */
#include "netutil/finger.h"

#include <algorithm>
#include <chrono>

namespace vardolin {

namespace {

// Clears a flag and restores the label and the cursor however a request ends.
class RequestScope {
public:
    // Keeps references and a view, not copies, so the flag, the label and the idle text must
    // outlive the scope.
    RequestScope(Prompter& p, bool& flag, std::string& label, std::string_view idle, std::function<void()> done)
        : p_(p), flag_(flag), label_(label), idle_(idle), done_(std::move(done)) {
        flag_ = true;
    }
    // The notification comes last, so whoever it reaches finds the flag cleared and the idle label
    // back in place.
    ~RequestScope() {
        flag_ = false;
        label_ = std::string(idle_);
        p_.setBusy(false);
        done_();
    }

private:
    Prompter& p_;
    bool& flag_;
    std::string& label_;
    std::string_view idle_;
    std::function<void()> done_;
};

}  // namespace

// Polls in short slices until the port connects, its attempt ends or the time is up. A timeout of
// zero or less never polls and just returns the present state.
bool WaitForConnection(Workspace& ws, IpPort& port, int timeoutMs) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    // An attempt that failed (refused, unknown host) has been reported through
    // OnConnected and leaves nothing to wait for.
    while (!port.connected() && port.active()) {
        // Rounded up, so a remaining 0.3 ms still counts as 1 and gets its poll instead of ending
        // the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) break;
        // Slices of at most 20 ms keep the events pumped during a long wait; with 50 ms left the
        // polls may take up to 20, 20 and 10.
        port.poll(int(std::min<long long>(left, 20)));
        ws.prompter.pump();
    }
    return port.connected();
}

// ---------------------------------------------------------------------------
// Limits of an answer

void AnswerLimit::start() {
    lines_ = bytes_ = 0;
    cut_ = Cut::None;
    started_ = std::chrono::steady_clock::now();
}

// Counts a line only if it fits; the first refusal fixes the reason, and further lines are refused
// until start() is called.
bool AnswerLimit::take(const std::string& line) {
    if (cut_ != Cut::None) return false;
    if (lines_ + 1 > maxLines) {
        cut_ = Cut::Lines;
        return false;
    }
    // The extra 1 stands for the line end. With maxBytes 10, "hello" takes 6 and "abc" 4, which
    // just fits; even an empty line after them is refused.
    if (bytes_ + line.size() + 1 > maxBytes) {
        cut_ = Cut::Bytes;
        return false;
    }
    ++lines_;
    bytes_ += line.size() + 1;
    return true;
}

bool AnswerLimit::expired() const {
    // A cut already made for lines or bytes keeps its reason and is not turned into a time-out.
    if (cut_ != Cut::None) return cut_ == Cut::Time;
    if (std::chrono::steady_clock::now() - started_ <= std::chrono::milliseconds(std::max(maxMs, 0))) return false;
    cut_ = Cut::Time;
    return true;
}

std::string AnswerLimit::closingLine() const {
    std::string what;
    switch (cut_) {
        case Cut::Lines: what = std::to_string(maxLines) + " lines"; break;
        case Cut::Bytes: what = std::to_string(maxBytes) + " bytes"; break;
        case Cut::Time: {
            const int ms = std::max(maxMs, 0);
            // Whole seconds are shown as such: 15000 gives "15 seconds", 1000 gives "1 second",
            // 1500 stays "1500 milliseconds".
            what = ms % 1000 ? std::to_string(ms) + " milliseconds"
                             : std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
            break;
        }
        case Cut::None: return {};
    }
    return "--- The answer was cut off after " + what + "; the connection was closed. ---";
}

namespace {

// Marks a page's poll: the lines it receives are shown with one refresh at
// its end rather than one each.
struct Batch {
    bool& batching;
    bool& pending;
    std::function<void()> notify;
    Batch(bool& b, bool& p, std::function<void()> n) : batching(b), pending(p), notify(std::move(n)) {
        batching = true;
        pending = false;
    }
    // Runs on every way out of a poll, including the early return after a cut. Both flags are
    // reset before notify(), so a line arriving from within it is not held back.
    ~Batch() {
        batching = false;
        if (pending) {
            pending = false;
            notify();
        }
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Finger

Tfingerpage::Tfingerpage(Workspace& ws) : ws_(ws) {
    // The handlers capture this, so the page must stay at its address while the port can call
    // them.
    ipwIPPort1.OnConnected = [this](int status, const std::string& d) { ipwIPPort1Connected(status, d); };
    ipwIPPort1.OnDataIn = [this](const std::string& line) { ipwIPPort1DataIn(line); };
}

// Splits at the first "@": "joe@host" gives user "joe" and server "host", plain "host" gives an
// empty user. The server part after an "@" is limited to 255 characters.
std::pair<std::string, std::string> Tfingerpage::SplitAddress(std::string_view text) {
    const size_t at = text.find('@');
    if (at == std::string_view::npos) return {std::string(), std::string(text)};
    return {std::string(text.substr(0, at)), std::string(text.substr(at + 1, 255))};
}

void Tfingerpage::fingerClick() {
    // The wait below pumps events, so a second click can arrive while the first is still running.
    if (requesting_) return;
    fingerlabel = std::string(kProcessing);
    ws_.prompter.setBusy(true);
    notify();
    // The RequestScope does not exist yet on this path, so label and busy state are put back by
    // hand.
    if (tHost.empty()) {
        if (beep) beep();
        fingerlabel = std::string(kLabel);
        ws_.prompter.setBusy(false);
        notify();
        return;
    }

    // Declared outside the try block, so it ends after the catch and its closing notification also
    // covers a line added there.
    RequestScope scope(ws_.prompter, requesting_, fingerlabel, kLabel, [this] { notify(); });
    try {
        ipwIPPort1.EOL = "\r\n";
        // An earlier answer may still be coming in; its connection is closed before the port gets
        // a new target.
        ipwIPPort1.setConnected(false);
        auto [user, server] = SplitAddress(tHost);

        lresponse.add("Requesting " + server + "...");
        notify();
        ws_.prompter.pump();

        ipwIPPort1.RemoteHost = server;
        ipwIPPort1.RemotePort = port;
        lresponse.add("Connecting to " + ipwIPPort1.RemoteHost + "...   Will time out in 15 seconds");
        notify();

        ipwIPPort1.setConnected(true);
        if (WaitForConnection(ws_, ipwIPPort1, timeoutMs)) {
            // An empty user sends a bare line end. The answer is not awaited here: the label
            // returns to idle once the query is sent.
            ipwIPPort1.send(user + "\r\n");
        } else if (ipwIPPort1.active()) {
            // The attempt is given up, so that a late connect cannot report
            // itself as a success after the time-out.
            ipwIPPort1.setConnected(false);
            ws_.prompter.ask(DialogKind::Warning, "Connection timed out.", {Button::OK});
            lresponse.clear();
        }
        // Otherwise the attempt failed: the memo keeps the line that says why.
    } catch (const IpPortError& e) {
        lresponse.add(std::string("Exception: ") + e.what());
    }
}

void Tfingerpage::poll(int timeoutMs) {
    Batch batch(batching_, pending_, [this] { notify(); });
    // Checked before polling, because a server that stays silent delivers no line that could trip
    // the limit.
    if (ipwIPPort1.connected() && limit.expired()) {
        cutOff();
        return;
    }
    ipwIPPort1.poll(timeoutMs);
}

// Needs a cut recorded by take() or expired() beforehand, since closingLine() is empty without
// one.
void Tfingerpage::cutOff() {
    ipwIPPort1.setConnected(false);
    lresponse.add(limit.closingLine());
    if (batching_) pending_ = true;
    else notify();
}

void Tfingerpage::ipwIPPort1Connected(int status, const std::string& description) {
    lresponse.clear();
    if (status == 0) {
        // The time allowed for the answer runs from the connection, not from the click.
        limit.start();
        lresponse.add("Connected. Waiting for data...");
        lresponse.add("");
    } else {
        lresponse.add("Connection failed: " + description);
    }
    notify();
}

void Tfingerpage::ipwIPPort1DataIn(const std::string& line) {
    // The line that breaks the limit is dropped, and the closing line takes its place.
    if (!limit.take(line)) {
        cutOff();
        return;
    }
    lresponse.add(line);
    if (batching_) pending_ = true;
    else notify();
}

// ---------------------------------------------------------------------------
// WHOIS

Twhoispage::Twhoispage(Workspace& ws) : ws_(ws) {
    ipwIPPort2.OnConnected = [this](int status, const std::string& d) { ipwIPPort2Connected(status, d); };
    ipwIPPort2.OnDataIn = [this](const std::string& line) { ipwIPPort2DataIn(line); };
    ipwIPPort2.OnError = [this](int code, const std::string& d) { ipwIPPort2Error(code, d); };
}

void Twhoispage::bLookUpClick() {
    if (requesting_) return;
    ws_.prompter.setBusy(true);
    whoislabel = std::string(kProcessing);
    notify();
    if (tDomain.empty()) {
        if (beep) beep();
        whoislabel = std::string(kLabel);
        ws_.prompter.setBusy(false);
        notify();
        return;
    }

    // Set up only after the empty check, so requesting_ is true just while a real request runs.
    RequestScope scope(ws_.prompter, requesting_, whoislabel, kLabel, [this] { notify(); });
    try {
        ipwIPPort2.EOL = "\n";
        if (ipwIPPort2.active()) ipwIPPort2.setConnected(false);

        mResponse.clear();
        mResponse.add("Looking up host " + server + "...");
        ipwIPPort2.RemoteHost = server;
        ipwIPPort2.RemotePort = port;
        mResponse.add("Connecting to " + ipwIPPort2.RemoteHost + " ...");
        notify();

        ipwIPPort2.setConnected(true);
        if (WaitForConnection(ws_, ipwIPPort2, timeoutMs)) {
            ipwIPPort2.send(tDomain + "\r\n");
        } else if (ipwIPPort2.active()) {
            // Gives the attempt up before the dialog opens, so a late connect cannot be reported
            // as a success.
            ipwIPPort2.setConnected(false);
            ws_.prompter.ask(DialogKind::Warning, "Connection timed out.", {Button::OK});
            mResponse.clear();
        }
        // Otherwise the attempt failed: the memo keeps the line that says why.
    } catch (const IpPortError& e) {
        mResponse.add(std::string("Exception: ") + e.what());
    }
}

void Twhoispage::poll(int timeoutMs) {
    Batch batch(batching_, pending_, [this] { notify(); });
    // As on the Finger page, the time limit applies only while connected, so a finished answer
    // gets no closing line later.
    if (ipwIPPort2.connected() && limit.expired()) {
        cutOff();
        return;
    }
    ipwIPPort2.poll(timeoutMs);
}

void Twhoispage::cutOff() {
    ipwIPPort2.setConnected(false);
    mResponse.add(limit.closingLine());
    if (batching_) pending_ = true;
    else notify();
}

void Twhoispage::ipwIPPort2Connected(int status, const std::string& description) {
    // Success adds no text: unlike the Finger page, the lines about looking up and connecting stay
    // above the answer.
    if (status == 0) {
        limit.start();
        return;
    }
    mResponse.add("Connection failed: " + description);
    notify();
}

void Twhoispage::ipwIPPort2DataIn(const std::string& line) {
    // A refused line ends the connection at once instead of letting the rest of the answer arrive
    // unseen.
    if (!limit.take(line)) {
        cutOff();
        return;
    }
    mResponse.add(line);
    if (batching_) pending_ = true;
    else notify();
}

void Twhoispage::ipwIPPort2Error(int code, const std::string& description) {
    ws_.prompter.ask(DialogKind::Error, "ipwIPPort error: " + std::to_string(code) + description, {Button::OK});
}

}  // namespace vardolin
