// The "Ping" page of the "Utilities" tab: resolves a host name in the
// background, then sends it a number of ICMP echo requests and shows one line
// per reply in the style of the system's ping command.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/workspace.h"
#include "netutil/icmp.h"
#include "netutil/memo.h"

namespace vardolin {

struct Tpingpage {
    static constexpr std::string_view kLabel = "Enter an address to ping.";
    static constexpr std::string_view kProcessing = "Processing...";
    static constexpr int kPauseMs = 700;

    explicit Tpingpage(Workspace& ws);
    Tpingpage(const Tpingpage&) = delete;
    Tpingpage& operator=(const Tpingpage&) = delete;

    // Controls.
    std::string lbl_host{kLabel};
    std::string pingname;
    std::string numpings = "3";
    bool pingstartEnabled = true;
    bool pingstopEnabled = true;
    MemoLines pingdisplay;

    // The ICMP client (32 bytes of data, 5000 ms, time-to-live 64) and the
    // pause after each request.
    IcmpClient Ping1;
    int pauseMs = kPauseMs;

    std::function<void()> changed;

    // "Ping". Ignored while a run is under way (the echo requests let window
    // events run while they wait, so the button can be pressed again).
    void pingstartClick();
    // "Stop": cancels a pending name resolution; nothing else.
    void pingstopClick();
    // Delivers a finished name resolution, which runs the echo requests.
    void poll() { Ping1.poll(); }
    // True while a name is being resolved (the window polls then).
    bool resolving() const { return Ping1.resolving(); }
    bool running() const { return running_; }

private:
    void notify() {
        if (changed) changed();
    }
    void Ping1DnsLookup(int error, const std::string& address);
    void pause();

    Workspace& ws_;
    std::string name_;  // the name being pinged
    bool running_ = false;
};

}  // namespace vardolin
