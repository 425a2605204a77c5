// The ICMP echo client of the "Ping" page: a name resolution that runs in the
// background and is finished by poll() on the caller's thread, and a
// synchronous echo request. No window code.
//
// The echo goes through an ICMP datagram socket where the system grants one,
// and through a raw socket (which needs the privilege for it) where it does
// not. Only IPv4.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vardolin {

struct EchoResult {
    int status = 0;       // non-zero: a reply came
    std::string address;  // the reply's sender
    int roundTripMs = 0;
    int dataSize = 0;    // bytes of data in the reply
    std::string target;  // the address the request went to, as text
    std::string error;   // why there was no reply ("Request timed out", ...)
};

class IcmpClient {
public:
    // Turns a host name into a dotted address; runs on a worker thread.
    // nullopt when the name is unknown.
    using Resolver = std::function<std::optional<std::string>(const std::string& name)>;

    IcmpClient();
    ~IcmpClient();
    IcmpClient(const IcmpClient&) = delete;
    IcmpClient& operator=(const IcmpClient&) = delete;

    // The name service; by default the system's (IPv4 addresses only).
    Resolver resolver;
    static std::optional<std::string> SystemResolver(const std::string& name);

    // Resolution finished: error 0 and the dotted address, or a non-zero
    // error (unknown name, cancelled) and "".
    std::function<void(int error, const std::string& address)> OnResolved;

    // Echo settings.
    std::string RemoteAddress;  // the target, a dotted address
    int dataSize = 32;
    int timeoutMs = 5000;
    int timeToLive = 64;
    // Called about every 50 ms while an echo waits for its reply.
    std::function<void()> whileWaiting;

    // Starts resolving `name`. A dotted address completes at once (OnResolved
    // is called before this returns); any other name completes in a later
    // poll(). A resolution still pending is abandoned first, silently.
    void resolve(const std::string& name);
    bool resolving() const { return pending_ != nullptr; }
    // Cancels a pending resolution, which then completes with an error (before
    // this returns). Nothing happens when none is pending.
    void cancel();
    // Delivers a finished resolution.
    void poll();

    // Sends one echo request to RemoteAddress and waits for its reply or the
    // time-out.
    EchoResult echo();

private:
    struct Pending;
    std::shared_ptr<Pending> pending_;
    uint16_t sequence_ = 0;
};

}  // namespace vardolin
