// A TCP client that delivers what it receives as one event per line, for the
// finger and WHOIS look-ups. Plain POSIX sockets, no window code: the owner
// drives it by calling poll() (from a window timer, or from a wait loop that
// also lets window events run), and every event fires inside poll().
//
// Setting the remote host and port and then setConnected(true) starts a
// non-blocking connect; names other than dotted addresses are resolved on a
// worker thread, so the caller's thread never blocks on the name service. The
// connect ends with OnConnected(status, description): status 0 for success,
// otherwise the system's error number with its text. Received bytes are split
// at `EOL`; each complete line (without the marker) goes to OnDataIn. When the
// remote side closes, a last unterminated piece is delivered as a line of its
// own. Errors on an established connection go to OnError(code, description).
//
// A server may send without end: one poll() reads at most `ReadLimit` bytes,
// so that the caller's thread gets back to its other work, and a piece without
// a line break that grows beyond `LineLimit` bytes is delivered as a line of
// its own, so nothing held back grows without bound.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// The connection object's own kind of error, raised by setConnected() and
// send() (the callers show "Exception: " + what()).
class IpPortError : public std::runtime_error {
public:
    IpPortError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

class IpPort {
public:
    IpPort();
    ~IpPort();
    IpPort(const IpPort&) = delete;
    IpPort& operator=(const IpPort&) = delete;

    std::string RemoteHost;
    int RemotePort = 0;
    std::string EOL = "\r\n";
    size_t ReadLimit = 64 * 1024;
    size_t LineLimit = 64 * 1024;

    std::function<void(int status, const std::string& description)> OnConnected;
    std::function<void(const std::string& line)> OnDataIn;
    std::function<void(int code, const std::string& description)> OnError;
    std::function<void()> OnDisconnected;

    // true: start connecting to RemoteHost:RemotePort (an existing connection
    // is closed first); false: close the connection or abandon the attempt.
    void setConnected(bool on);
    bool connected() const { return state_ == State::Connected; }

    // Queues bytes for sending; they go out from send() and poll().
    void send(std::string_view bytes);

    // True while there is anything to poll for: a name being resolved, a
    // connect under way, or an open connection.
    bool active() const { return state_ != State::Idle; }

    // Waits up to timeoutMs for something to happen on the connection and
    // handles it, firing the events. A finished connect is reported on its own:
    // poll() returns right after OnConnected, so a caller that waits for the
    // connection sees it before any data is read.
    void poll(int timeoutMs = 0);

private:
    enum class State { Idle, Resolving, Connecting, Connected };
    struct Resolution;

    void close();
    void startNextAddress();
    void finishConnect();
    void failConnect(int code);
    void readAvailable();
    void flushOutgoing();
    void deliverLines(bool atEnd);

    State state_ = State::Idle;
    int fd_ = -1;
    std::shared_ptr<Resolution> resolution_;
    std::vector<std::vector<unsigned char>> addresses_;  // sockaddr bytes still to try
    size_t nextAddress_ = 0;
    int lastError_ = 0;
    std::string inbox_, outbox_;
    bool polling_ = false;
    uint64_t generation_ = 0;  // changes whenever the connection is closed
};

}  // namespace vardolin
