/*
 * Resolves a host name, then sends it echo requests on the calling thread and writes a line for
 * each outcome to a text memo. pingstartClick() only begins the lookup; the result comes back
 * through poll() and OnResolved into Ping1DnsLookup(), which runs the whole series before it
 * returns. Waits pump window events so the window stays alive, and running_ bars a second start
 * meanwhile.
 */
#include "netutil/ping.h"

#include <chrono>
#include <thread>

#include "netutil/convert.h"

namespace vardolin {

Tpingpage::Tpingpage(Workspace& ws) : ws_(ws) {
    Ping1.OnResolved = [this](int error, const std::string& address) { Ping1DnsLookup(error, address); };
    Ping1.whileWaiting = [this] { ws_.prompter.pump(); };
}

void Tpingpage::pingstartClick() {
    if (running_) return;
    running_ = true;
    // A copy, so the messages keep naming the host being resolved if pingname changes meanwhile.
    name_ = pingname;
    lbl_host = std::string(kProcessing);
    pingdisplay.clear();
    pingdisplay.add("Resolving host '" + name_ + "'");
    pingstartEnabled = false;
    pingstopEnabled = true;
    notify();
    Ping1.resolve(name_);
}

void Tpingpage::pingstopClick() { Ping1.cancel(); }

void Tpingpage::pause() {
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::milliseconds(pauseMs);
    while (clock::now() < until) {
        ws_.prompter.pump();
        // May be negative when pumping overran the deadline; sleep_for() then returns at once.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now());
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(20)));
    }
}

void Tpingpage::Ping1DnsLookup(int error, const std::string& address) {
    struct Done {
        Tpingpage& p;
        ~Done() {
            p.running_ = false;
            p.lbl_host = std::string(kLabel);
            p.notify();
        }
    } done{*this};

    pingstopEnabled = false;
    pingstartEnabled = true;
    if (error != 0) {
        pingdisplay.add("Unknown Host '" + name_ + "'");
        return;
    }
    pingdisplay.add("Pinging " + name_ + " [" + address + "] with 32 bytes of data");
    Ping1.RemoteAddress = address;
    notify();

    const auto count = StrToInt(numpings);
    if (!count) {
        ws_.prompter.ask(DialogKind::Error, NotAnIntegerMessage(numpings), {Button::OK});
        return;
    }
    // A count of zero or less sends nothing.
    for (int i = 0; i < *count; ++i) {
        const EchoResult r = Ping1.echo();
        if (r.status != 0)
            pingdisplay.add("Reply from " + r.target + ": bytes=" + std::to_string(r.dataSize) +
                            " time=" + std::to_string(r.roundTripMs) + "ms TTL=" + std::to_string(Ping1.timeToLive));
        else pingdisplay.add("Cannot ping host (" + r.target + ") : " + r.error);
        notify();
        pause();
    }
}

}  // namespace vardolin
