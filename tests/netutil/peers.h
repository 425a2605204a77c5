// Small TCP peers on 127.0.0.1 for the finger and WHOIS tests, each on a port
// the system picks (a high one):
//   LinePeer     accepts connections, reads one request line from each, then
//                answers it and closes, stays silent, or resets the connection;
//   StalledPeer  a listening socket whose queue is full, so that a connect to
//                it neither completes nor fails;
//   ClosedPort   a port on which nothing listens (connects are refused).
#pragma once

#include "tests/support/ports.h"
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vardolin::testing {

inline int listenLoopback(int backlog, int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        port = 0;
        return -1;
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

class LinePeer {
public:
    enum class Mode { Answer, Silent, Reset };

    explicit LinePeer(Mode mode, std::string reply = {}) : mode_(mode), reply_(std::move(reply)) {
        fd_ = listenLoopback(8, port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~LinePeer() {
        stop_ = true;
        thread_.join();
        for (int c : held_) ::close(c);
        if (fd_ >= 0) ::close(fd_);
    }
    LinePeer(const LinePeer&) = delete;
    LinePeer& operator=(const LinePeer&) = delete;

    int port() const { return port_; }

    // Every request received so far, one entry per connection.
    std::vector<std::string> requests() const {
        std::lock_guard lock(m_);
        return requests_;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            std::string got = readRequest(c);
            {
                std::lock_guard lock(m_);
                requests_.push_back(got);
            }
            switch (mode_) {
            case Mode::Answer:
                for (size_t off = 0; off < reply_.size();) {
                    const ssize_t n = ::send(c, reply_.data() + off, reply_.size() - off, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    off += size_t(n);
                }
                ::close(c);
                break;
            case Mode::Silent:
                held_.push_back(c);
                break;
            case Mode::Reset: {
                linger l{1, 0};
                ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
                ::close(c);
                break;
            }
            }
        }
    }

    // Reads until a line feed, the end of the connection or 5 seconds.
    std::string readRequest(int c) {
        std::string got;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (got.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until && !stop_) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buf[1024];
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, size_t(n));
        }
        return got;
    }

    Mode mode_;
    std::string reply_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex m_;
    std::vector<std::string> requests_;
    std::vector<int> held_;
};

class StalledPeer {
public:
    StalledPeer() {
        fd_ = listenLoopback(0, port_);
        // One connection fills the queue of a listener that never accepts.
        filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port_));
        ::connect(filler_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~StalledPeer() {
        ::close(filler_);
        ::close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1, filler_ = -1, port_ = 0;
};

// Held bound and never listened on, so no parallel test can take it.
using ClosedPort = RefusingPort;

}  // namespace vardolin::testing
