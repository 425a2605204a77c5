// Small TCP peers on 127.0.0.1 for the finger and WHOIS tests, each on a port
// the system picks (a high one):
//   LinePeer     accepts connections, reads one request line from each, then
//                answers it and closes, stays silent, or resets the connection;
//   EndlessPeer  accepts one connection, reads its request line, then sends
//                the same piece again and again until the client closes;
//   EndlessTransferPeer
//                answers a DNS zone transfer over TCP with records that never
//                end (the zone's SOA, then A records);
//   StalledPeer  a listening socket whose queue is full, so that a connect to
//                it neither completes nor fails;
//   ClosedPort   a port on which nothing listens (connects are refused).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "tests/support/ports.h"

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
                case Mode::Silent: held_.push_back(c); break;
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

class EndlessPeer {
public:
    // `piece` is sent every `everyMs` (0: as fast as the client reads).
    explicit EndlessPeer(std::string piece, int everyMs = 0) : piece_(std::move(piece)), everyMs_(everyMs) {
        fd_ = listenLoopback(1, port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~EndlessPeer() {
        stop_ = true;
        thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    EndlessPeer(const EndlessPeer&) = delete;
    EndlessPeer& operator=(const EndlessPeer&) = delete;

    int port() const { return port_; }
    // True once the client has closed the connection (a send failed).
    bool closedByClient() const { return closed_; }
    size_t sent() const { return sent_; }

private:
    void serve() {
        int c = -1;
        while (!stop_ && c < 0) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        }
        if (c < 0) return;
        std::string got;
        while (!stop_ && got.find('\n') == std::string::npos) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buf[256];
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, size_t(n));
        }
        while (!stop_) {
            pollfd p{c, POLLOUT, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::send(c, piece_.data(), piece_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) {
                closed_ = true;
                break;
            }
            sent_ += size_t(n);
            if (everyMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(everyMs_));
        }
        ::close(c);
    }

    std::string piece_;
    int everyMs_ = 0;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false}, closed_{false};
    std::atomic<size_t> sent_{0};
    std::thread thread_;
};

class EndlessTransferPeer {
public:
    EndlessTransferPeer() {
        fd_ = listenLoopback(4, port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~EndlessTransferPeer() {
        stop_ = true;
        thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    EndlessTransferPeer(const EndlessTransferPeer&) = delete;
    EndlessTransferPeer& operator=(const EndlessTransferPeer&) = delete;

    int port() const { return port_; }
    // Transfers asked for so far, and those the client has broken off.
    int asked() const { return asked_; }
    int brokenOff() const { return brokenOff_; }

private:
    using Bytes = std::string;

    static void u16(Bytes& b, unsigned v) {
        b += char((v >> 8) & 0xff);
        b += char(v & 0xff);
    }
    static void u32(Bytes& b, unsigned long v) {
        u16(b, unsigned(v >> 16));
        u16(b, unsigned(v & 0xffff));
    }

    // A message of the transfer: the question again, then `records`, each
    // owned by the zone (a pointer to the question's name).
    static Bytes message(unsigned id, const Bytes& question, bool soa, int records, unsigned& next) {
        Bytes m;
        u16(m, id);
        u16(m, 0x8400);  // a response, authoritative
        u16(m, 1);
        u16(m, unsigned(records));
        u16(m, 0);
        u16(m, 0);
        m += question;
        for (int i = 0; i < records; ++i) {
            u16(m, 0xc00c);
            if (soa) {
                u16(m, 6);
                u16(m, 1);
                u32(m, 3600);
                u16(m, 2 + 2 + 20);
                u16(m, 0xc00c);
                u16(m, 0xc00c);
                for (unsigned long v : {1ul, 3600ul, 600ul, 86400ul, 3600ul}) u32(m, v);
            } else {
                u16(m, 1);
                u16(m, 1);
                u32(m, 3600);
                u16(m, 4);
                u32(m, 0x0a000000ul | (next++ & 0xffffff));
            }
        }
        Bytes framed;
        u16(framed, unsigned(m.size()));
        return framed + m;
    }

    bool sendAll(int c, const Bytes& b) {
        for (size_t off = 0; off < b.size() && !stop_;) {
            pollfd p{c, POLLOUT, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::send(c, b.data() + off, b.size() - off, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return false;
            off += size_t(n);
        }
        return !stop_;
    }

    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            Bytes q;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!stop_ && std::chrono::steady_clock::now() < until &&
                   (q.size() < 2 || q.size() < 2 + size_t((unsigned char)q[0] << 8 | (unsigned char)q[1]))) {
                pollfd r{c, POLLIN, 0};
                if (::poll(&r, 1, 20) <= 0) continue;
                char buf[512];
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                q.append(buf, size_t(n));
            }
            // The query: its id, and its question (name, type, class).
            size_t end = 14;
            while (end < q.size() && q[end] != 0) end += 1 + (unsigned char)q[end];
            if (q.size() < end + 5) {
                ::close(c);
                continue;
            }
            ++asked_;
            const unsigned id = (unsigned char)q[2] << 8 | (unsigned char)q[3];
            const Bytes question = q.substr(14, end + 5 - 14);
            unsigned next = 1;
            bool open = sendAll(c, message(id, question, true, 1, next));
            while (open) open = sendAll(c, message(id, question, false, 100, next));
            if (!stop_) ++brokenOff_;
            ::close(c);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> asked_{0}, brokenOff_{0};
    std::thread thread_;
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
