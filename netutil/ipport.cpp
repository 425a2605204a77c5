/*
 * Runs a TCP client connection as a state machine that poll() drives from Resolving through
 * Connecting to Connected, with Idle before and after. Received bytes gather in inbox_ and leave
 * as lines through OnDataIn; bytes to send queue in outbox_ until the system takes them. Events
 * fire inside poll(), and their handlers may close or reopen the port. Each close() therefore
 * raises generation_, and code that goes on after a handler compares it with an earlier value to
 * see whether the connection is still the same.
 */
#include "netutil/ipport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace vardolin {

// A name lookup running on its own thread. The thread keeps the state alive
// through its own reference, so abandoning a lookup never waits for it.
struct IpPort::Resolution {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    int error = 0;  // getaddrinfo's code; 0 on success
    // Raw socket addresses with the port already in them, so IPv4 and IPv6 share one list; each
    // entry's size is the length connect() needs.
    std::vector<std::vector<unsigned char>> addresses;
};

namespace {

std::string errorText(int code) { return std::strerror(code); }

// A dotted (or colon) address as socket address bytes; empty when the text is
// not a numeric address.
std::vector<unsigned char> numericAddress(const std::string& host, int port) {
    sockaddr_in v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(uint16_t(port));
        auto* p = reinterpret_cast<unsigned char*>(&v4);
        return {p, p + sizeof v4};
    }
    sockaddr_in6 v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(uint16_t(port));
        auto* p = reinterpret_cast<unsigned char*>(&v6);
        return {p, p + sizeof v6};
    }
    return {};
}

}  // namespace

IpPort::IpPort() = default;

IpPort::~IpPort() { close(); }

// Returns to Idle from any state and fires no event. Unsent and undelivered bytes are dropped, and
// a running lookup finishes into a state nobody reads.
void IpPort::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    resolution_.reset();
    addresses_.clear();
    nextAddress_ = 0;
    lastError_ = 0;
    inbox_.clear();
    outbox_.clear();
    state_ = State::Idle;
    ++generation_;
}

// Closes first in either case, so passing true on an open port starts afresh, and a throw leaves
// the port Idle.
void IpPort::setConnected(bool on) {
    close();
    if (!on) return;
    if (RemoteHost.empty()) throw IpPortError(EDESTADDRREQ, "No remote host has been given.");
    if (RemotePort < 1 || RemotePort > 65535)
        throw IpPortError(EINVAL, "The remote port " + std::to_string(RemotePort) + " is not valid.");

    if (auto addr = numericAddress(RemoteHost, RemotePort); !addr.empty()) {
        addresses_.push_back(std::move(addr));
        // If this fails at once, no event fires from here: the state stays Connecting without a
        // socket, and the next poll() reports it.
        startNextAddress();
        return;
    }

    auto res = std::make_shared<Resolution>();
    resolution_ = res;
    state_ = State::Resolving;
    std::thread([res, host = RemoteHost, port = std::to_string(RemotePort)] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
        std::vector<std::vector<unsigned char>> found;
        if (rc == 0) {
            for (addrinfo* a = list; a; a = a->ai_next) {
                auto* p = reinterpret_cast<unsigned char*>(a->ai_addr);
                found.emplace_back(p, p + a->ai_addrlen);
            }
            ::freeaddrinfo(list);
        }
        std::lock_guard lock(res->m);
        res->error = rc;
        res->addresses = std::move(found);
        res->done = true;
        res->cv.notify_all();
    }).detach();
}

// Opens a socket for the next address and starts a non-blocking connect. When
// every address has failed, the failure is left for poll() to report.
void IpPort::startNextAddress() {
    state_ = State::Connecting;
    while (nextAddress_ < addresses_.size()) {
        // The index moves on before the attempt, so a later call continues with the following
        // address.
        const auto& addr = addresses_[nextAddress_++];
        const auto* sa = reinterpret_cast<const sockaddr*>(addr.data());
        fd_ = ::socket(sa->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0) {
            lastError_ = errno;
            continue;
        }
        if (::connect(fd_, sa, socklen_t(addr.size())) == 0 || errno == EINPROGRESS) return;
        lastError_ = errno;
        ::close(fd_);
        fd_ = -1;
    }
    // OnConnected takes 0 as success, so a failure must carry some other code.
    if (lastError_ == 0) lastError_ = EHOSTUNREACH;
}

void IpPort::failConnect(int code) {
    const std::string description = errorText(code);
    // Closes before the event, so that a connection started by the handler is not torn down
    // afterwards. code is a copy, as close() resets lastError_.
    close();
    if (OnConnected) OnConnected(code, description);
}

void IpPort::finishConnect() {
    int err = 0;
    socklen_t len = sizeof err;
    // The socket turns writable when the attempt ends, whether well or badly; SO_ERROR tells
    // which. If a host has two addresses and the first refuses, the second is tried, and
    // OnConnected reports a failure only after the last.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    if (err == 0) {
        state_ = State::Connected;
        addresses_.clear();
        if (OnConnected) OnConnected(0, "OK");
        return;
    }
    lastError_ = err;
    ::close(fd_);
    fd_ = -1;
    startNextAddress();
    if (fd_ < 0) failConnect(lastError_);
}

void IpPort::send(std::string_view bytes) {
    if (state_ != State::Connected) throw IpPortError(ENOTCONN, "The connection is not open.");
    // Goes behind whatever still waits, so bytes leave in the order they were given.
    outbox_.append(bytes);
    while (!outbox_.empty()) {
        // MSG_NOSIGNAL turns a broken connection into an error code instead of a SIGPIPE, which
        // would end the process by default.
        const ssize_t n = ::send(fd_, outbox_.data(), outbox_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            outbox_.erase(0, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // the rest goes from poll()
        const int code = errno;
        close();
        throw IpPortError(code, errorText(code));
    }
}

// Does the same as the loop in send(), but runs from poll(), so a failure goes to OnError instead
// of being thrown.
void IpPort::flushOutgoing() {
    while (!outbox_.empty()) {
        const ssize_t n = ::send(fd_, outbox_.data(), outbox_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            outbox_.erase(0, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        const int code = errno;
        close();
        if (OnError) OnError(code, errorText(code));
        return;
    }
}

// Hands every complete line of the inbox to OnDataIn; at the end of the
// connection, the unterminated rest as well. A handler may close or reopen the
// port: delivery stops as soon as the connection is no longer this one.
void IpPort::deliverLines(bool atEnd) {
    std::vector<std::string> lines;
    const std::string eol = EOL.empty() ? std::string("\n") : EOL;
    size_t start = 0;
    const size_t lineLimit = std::max<size_t>(LineLimit, 1);
    // With LineLimit 4 and "\n" as the ending, "abcdefghij\n" gives "abcd", "efgh" and "ij". A
    // rest no longer than the limit and without an ending stays in the inbox for more data.
    for (;;) {
        const size_t pos = inbox_.find(eol, start);
        if (pos != std::string::npos && pos - start <= lineLimit) {
            lines.push_back(inbox_.substr(start, pos - start));
            start = pos + eol.size();
        } else if (inbox_.size() - start > lineLimit) {
            // Too long for a line: what has come so far goes on its own.
            lines.push_back(inbox_.substr(start, lineLimit));
            start += lineLimit;
        } else {
            break;
        }
    }
    // The inbox is brought up to date before any handler runs, since a handler may close the port
    // and so change it.
    inbox_.erase(0, start);
    if (atEnd && !inbox_.empty()) {
        lines.push_back(std::move(inbox_));
        inbox_.clear();
    }
    const uint64_t gen = generation_;
    for (const auto& line : lines) {
        if (generation_ != gen) return;
        if (OnDataIn) OnDataIn(line);
    }
}

void IpPort::readAvailable() {
    char buf[8192];
    size_t taken = 0;
    // Bounds the bytes taken in one call, so a fast sender cannot hold poll() here. With ReadLimit
    // 10000 and plenty waiting, it reads 8192, then 1808, then delivers.
    const size_t limit = std::max<size_t>(ReadLimit, 1);
    for (;;) {
        if (taken >= limit) {  // the rest waits for the next poll
            deliverLines(false);
            return;
        }
        const ssize_t n = ::recv(fd_, buf, std::min(sizeof buf, limit - taken), MSG_DONTWAIT);
        if (n > 0) {
            inbox_.append(buf, size_t(n));
            taken += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            deliverLines(false);
            return;
        }
        const uint64_t gen = generation_;
        if (n == 0) {  // closed by the other side
            deliverLines(true);
            // A handler has closed or reopened the port: closing now could hit its new connection,
            // and OnDisconnected would be wrong for it.
            if (generation_ != gen) return;
            close();
            if (OnDisconnected) OnDisconnected();
            return;
        }
        // Saved first, because the handlers called by deliverLines() may change errno.
        const int code = errno;
        deliverLines(true);
        if (generation_ != gen) return;
        close();
        if (OnError) OnError(code, errorText(code));
        return;
    }
}

void IpPort::poll(int timeoutMs) {
    if (polling_) return;  // an event handler that waits must not re-enter
    // Clears the flag on every way out, exceptions included. It writes to the port after the
    // handlers have run, so a handler must not destroy the port.
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(polling_);
    timeoutMs = std::max(timeoutMs, 0);

    switch (state_) {
        case State::Idle:
            // Sleeps the time away so that a caller looping on poll() does not spin.
            if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return;

        case State::Resolving: {
            auto res = resolution_;
            std::unique_lock lock(res->m);
            if (!res->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return res->done; })) return;
            const int error = res->error;
            auto found = std::move(res->addresses);
            lock.unlock();
            resolution_.reset();
            // A lookup that succeeds without any address counts as an unknown name.
            if (error != 0 || found.empty()) {
                const std::string description =
                    error == EAI_SYSTEM ? errorText(errno) : std::string(::gai_strerror(error ? error : EAI_NONAME));
                close();
                if (OnConnected) OnConnected(error ? std::abs(error) : EAI_NONAME, description);
                return;
            }
            addresses_ = std::move(found);
            nextAddress_ = 0;
            startNextAddress();
            if (fd_ < 0) failConnect(lastError_);
            return;
        }

        case State::Connecting: {
            if (fd_ < 0) {
                failConnect(lastError_);
                return;
            }
            pollfd p{fd_, POLLOUT, 0};
            int rc;
            do rc = ::poll(&p, 1, timeoutMs);
            while (rc < 0 && errno == EINTR);
            if (rc > 0) finishConnect();
            return;
        }

        case State::Connected: {
            // Asks for POLLOUT only while bytes wait: an open socket is nearly always writable,
            // and poll() would return at once each time.
            pollfd p{fd_, short(POLLIN | (outbox_.empty() ? 0 : POLLOUT)), 0};
            int rc;
            do rc = ::poll(&p, 1, timeoutMs);
            while (rc < 0 && errno == EINTR);
            if (rc <= 0) return;
            const uint64_t gen = generation_;
            if (p.revents & POLLOUT) flushOutgoing();
            // A failed flush closes the port, and its OnError handler may have opened another
            // connection, to which these revents do not belong.
            if (generation_ != gen || state_ != State::Connected) return;
            // Hang-ups and errors go through the reader too: recv() returns the data still
            // waiting, then the end or the error code.
            if (p.revents & (POLLIN | POLLHUP | POLLERR)) readAvailable();
            return;
        }
    }
}

}  // namespace vardolin
