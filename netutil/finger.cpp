#include "netutil/finger.h"

#include <algorithm>
#include <chrono>

namespace vardolin {

namespace {

// Clears a flag and restores the label and the cursor however a request ends.
class RequestScope {
public:
    RequestScope(Prompter& p, bool& flag, std::string& label, std::string_view idle, std::function<void()> done)
        : p_(p), flag_(flag), label_(label), idle_(idle), done_(std::move(done)) {
        flag_ = true;
    }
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

bool WaitForConnection(Workspace& ws, IpPort& port, int timeoutMs) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    while (!port.connected()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) break;
        port.poll(int(std::min<long long>(left, 20)));
        ws.prompter.pump();
    }
    return port.connected();
}

// ---------------------------------------------------------------------------
// Finger

Tfingerpage::Tfingerpage(Workspace& ws) : ws_(ws) {
    ipwIPPort1.OnConnected = [this](int status, const std::string& d) { ipwIPPort1Connected(status, d); };
    ipwIPPort1.OnDataIn = [this](const std::string& line) { ipwIPPort1DataIn(line); };
}

std::pair<std::string, std::string> Tfingerpage::SplitAddress(std::string_view text) {
    const size_t at = text.find('@');
    if (at == std::string_view::npos) return {std::string(), std::string(text)};
    return {std::string(text.substr(0, at)), std::string(text.substr(at + 1, 255))};
}

void Tfingerpage::fingerClick() {
    if (requesting_) return;
    fingerlabel = std::string(kProcessing);
    ws_.prompter.setBusy(true);
    notify();
    if (tHost.empty()) {
        if (beep) beep();
        fingerlabel = std::string(kLabel);
        ws_.prompter.setBusy(false);
        notify();
        return;
    }

    RequestScope scope(ws_.prompter, requesting_, fingerlabel, kLabel, [this] { notify(); });
    try {
        ipwIPPort1.EOL = "\r\n";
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
            ipwIPPort1.send(user + "\r\n");
        } else {
            // The attempt is given up, so that a late connect cannot report
            // itself as a success after the time-out.
            ipwIPPort1.setConnected(false);
            ws_.prompter.ask(DialogKind::Warning, "Connection timed out.", {Button::OK});
            lresponse.clear();
        }
    } catch (const IpPortError& e) {
        lresponse.add(std::string("Exception: ") + e.what());
    }
}

void Tfingerpage::ipwIPPort1Connected(int status, const std::string& description) {
    lresponse.clear();
    if (status == 0) {
        lresponse.add("Connected. Waiting for data...");
        lresponse.add("");
    } else {
        lresponse.add("Connection failed: " + description);
    }
    notify();
}

void Tfingerpage::ipwIPPort1DataIn(const std::string& line) {
    lresponse.add(line);
    notify();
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
        } else {
            ipwIPPort2.setConnected(false);
            ws_.prompter.ask(DialogKind::Warning, "Connection timed out.", {Button::OK});
            mResponse.clear();
        }
    } catch (const IpPortError& e) {
        mResponse.add(std::string("Exception: ") + e.what());
    }
}

void Twhoispage::ipwIPPort2Connected(int status, const std::string& description) {
    if (status == 0) return;
    mResponse.add("Connection failed: " + description);
    notify();
}

void Twhoispage::ipwIPPort2DataIn(const std::string& line) {
    mResponse.add(line);
    notify();
}

void Twhoispage::ipwIPPort2Error(int code, const std::string& description) {
    ws_.prompter.ask(DialogKind::Error, "ipwIPPort error: " + std::to_string(code) + description, {Button::OK});
}

}  // namespace vardolin
