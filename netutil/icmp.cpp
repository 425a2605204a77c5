/*
 * Looks up host names on a detached thread and pings an IPv4 address with a hand-built ICMP echo
 * packet. resolve(), cancel() and poll() share pending_, which is set only while an answer is
 * awaited and is cleared before OnResolved is called. The thread works on copies and on the shared
 * Pending state. echo() stands apart: it reads RemoteAddress, which no lookup here fills in, so
 * the caller carries the address over from OnResolved.
 */
#include "netutil/icmp.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace vardolin {

// The client and one lookup thread each hold this through their own shared_ptr, so it lives until
// the later of the two lets go. m guards the other two fields.
struct IcmpClient::Pending {
    std::mutex m;
    bool done = false;
    std::optional<std::string> address;
};

namespace {

constexpr int kUnknownHost = EHOSTUNREACH;
constexpr int kCancelled = ECANCELED;

// Adds the bytes as big-endian 16-bit words, an odd last byte counting as the high half of a word,
// then folds the carries back in and inverts. For 08 00 00 00 00 01 00 02 the sum is 0x0803 and
// the result 0xf7fc.
uint16_t checksum(const unsigned char* data, size_t len) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < len; i += 2) sum += uint32_t(data[i] << 8 | data[i + 1]);
    if (len & 1) sum += uint32_t(data[len - 1] << 8);
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return uint16_t(~sum);
}

bool isDotted(const std::string& text) {
    in_addr a{};
    return ::inet_pton(AF_INET, text.c_str(), &a) == 1;
}

// An ICMP socket: the datagram kind where the system allows it, else raw.
int openSocket(bool& raw, int& err) {
    raw = false;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) return fd;
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        raw = true;
        return fd;
    }
    err = errno;
    return -1;
}

}  // namespace

IcmpClient::IcmpClient() : resolver(SystemResolver) {}

IcmpClient::~IcmpClient() = default;

std::optional<std::string> IcmpClient::SystemResolver(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list) return std::nullopt;
    char text[INET_ADDRSTRLEN] = {};
    const auto* sin = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
    // sin points into the list, so the text is made before the list is freed.
    const bool ok = ::inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text) != nullptr;
    ::freeaddrinfo(list);
    if (!ok) return std::nullopt;
    return std::string(text);
}

void IcmpClient::resolve(const std::string& name) {
    pending_.reset();
    if (isDotted(name)) {
        if (OnResolved) OnResolved(0, name);
        return;
    }
    auto p = std::make_shared<Pending>();
    pending_ = p;
    // The thread gets no pointer to the client, which may be destroyed or start another lookup
    // meanwhile. The lookup runs before the lock is taken, so poll() does not wait for it.
    std::thread([p, name, lookup = resolver] {
        std::optional<std::string> found = lookup ? lookup(name) : std::nullopt;
        std::lock_guard lock(p->m);
        p->address = std::move(found);
        p->done = true;
    }).detach();
}

void IcmpClient::cancel() {
    if (!pending_) return;
    pending_.reset();
    if (OnResolved) OnResolved(kCancelled, "");
}

void IcmpClient::poll() {
    auto p = pending_;
    if (!p) return;
    std::optional<std::string> address;
    {
        std::lock_guard lock(p->m);
        if (!p->done) return;
        address = p->address;
    }
    // Cleared before the handler runs, so that a handler may call resolve() again without losing
    // the new lookup.
    pending_.reset();
    if (!OnResolved) return;
    // The resolver can be replaced, so its answer is checked: text that is not a dotted address is
    // reported as an unknown host.
    if (address && isDotted(*address)) OnResolved(0, *address);
    else OnResolved(kUnknownHost, "");
}

EchoResult IcmpClient::echo() {
    using clock = std::chrono::steady_clock;
    EchoResult r;
    r.target = RemoteAddress;

    sockaddr_in to{};
    to.sin_family = AF_INET;
    if (::inet_pton(AF_INET, RemoteAddress.c_str(), &to.sin_addr) != 1) {
        r.error = "Invalid address";
        return r;
    }

    bool raw = false;
    int err = 0;
    const int fd = openSocket(raw, err);
    if (fd < 0) {
        r.error = std::strerror(err);
        return r;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    const int ttl = timeToLive;
    ::setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);

    const int size = std::max(dataSize, 0);
    // Eight header bytes, then the data. The zero fill matters: checksum bytes 2 and 3 must be 0
    // while the sum is taken.
    std::vector<unsigned char> packet(8 + size_t(size));
    // Mixes the process id with this object's address, cut to 16 bits, so that a raw socket can
    // usually tell our replies from those of other programs and clients.
    const uint16_t id = uint16_t(::getpid() ^ uintptr_t(this));
    const uint16_t seq = ++sequence_;
    packet[0] = ICMP_ECHO;
    packet[4] = uint8_t(id >> 8);
    packet[5] = uint8_t(id);
    packet[6] = uint8_t(seq >> 8);
    packet[7] = uint8_t(seq);
    for (int i = 0; i < size; ++i) packet[8 + size_t(i)] = uint8_t('a' + i % 23);
    const uint16_t sum = checksum(packet.data(), packet.size());
    packet[2] = uint8_t(sum >> 8);
    packet[3] = uint8_t(sum);

    const auto sent = clock::now();
    if (::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
        r.error = std::strerror(errno);
        return r;
    }

    const auto deadline = sent + std::chrono::milliseconds(std::max(timeoutMs, 0));
    std::vector<unsigned char> buf(65536);
    for (;;) {
        // Waits in slices of at most 50 ms so that whileWaiting gets its turns: with timeoutMs 120
        // and no traffic, about 50, 50 and 20. Packets that are not ours lead back here and do not
        // extend the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) break;
        pollfd pfd{fd, POLLIN, 0};
        const int rc = ::poll(&pfd, 1, int(std::min<long long>(left, 50)));
        if (rc < 0 && errno != EINTR) {
            r.error = std::strerror(errno);
            return r;
        }
        if (rc <= 0) {
            if (whileWaiting) whileWaiting();
            continue;
        }
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = ::recvfrom(fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n <= 0) continue;
        const unsigned char* icmp = buf.data();
        size_t len = size_t(n);
        if (raw) {  // a raw socket hands over the IP header too
            // The low four bits give the header length in 4-byte words: 0x45 means 5 * 4 = 20
            // bytes.
            const size_t ihl = size_t(buf[0] & 0x0f) * 4;
            if (len < ihl + 8) continue;
            icmp += ihl;
            len -= ihl;
        }
        if (len < 8) continue;
        const uint16_t rid = uint16_t(icmp[4] << 8 | icmp[5]);
        const uint16_t rseq = uint16_t(icmp[6] << 8 | icmp[7]);
        if (icmp[0] == ICMP_ECHOREPLY) {
            // A datagram socket gets its own replies only (the system sets the
            // identifier); a raw one sees every reply and our own request.
            if (rseq != seq || (raw && rid != id)) continue;
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
            r.status = 1;
            r.address = text;
            r.roundTripMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - sent).count());
            r.dataSize = int(len - 8);
            return r;
        }
        // At least 36 bytes: the error's own 8, an inner IP header without options and 8 of our
        // request. If the inner header has 24 bytes, the check below asks for 40.
        if (raw && (icmp[0] == ICMP_DEST_UNREACH || icmp[0] == ICMP_TIME_EXCEEDED) && len >= 8 + 20 + 8) {
            // The error carries the start of our request: its IP header and
            // the first 8 bytes of its ICMP header.
            const unsigned char* inner = icmp + 8;
            const size_t innerIhl = size_t(inner[0] & 0x0f) * 4;
            if (len < 8 + innerIhl + 8) continue;
            const unsigned char* orig = inner + innerIhl;
            if (orig[0] != ICMP_ECHO || uint16_t(orig[4] << 8 | orig[5]) != id ||
                uint16_t(orig[6] << 8 | orig[7]) != seq)
                continue;
            r.error = icmp[0] == ICMP_TIME_EXCEEDED ? "TTL expired in transit" : "Destination unreachable";
            return r;
        }
    }
    r.error = "Request timed out";
    return r;
}

}  // namespace vardolin
