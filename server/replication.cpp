/*
 * Compares the serial in each primary zone's file with the serial that the active server and its
 * secondaries give over DNS. CheckReplication builds the list of servers and the list of zones,
 * reads the file serials with ZoneFileSerial and hands both lists to QuerySoaSerials. That
 * function keeps one UDP socket per server in a single poll loop, sends the packets of soaQuery
 * and turns what comes back into answers with readResponse. The answers are indexed by server and
 * zone, and CheckReplication turns them round into one row per zone. Peer 0 of a report is the
 * active server itself, which ReplicationSummary relies on when it counts secondaries.
 */
#include "server/replication.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <random>
#include <unordered_map>

#include "core/text.h"
#include "core/workspace.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "server/bootfile.h"
#include "server/namedconf.h"

namespace vardolin {

namespace {

using Clock = std::chrono::steady_clock;

// Brings a name into the form readName produces, because readResponse compares the two as plain
// strings: "Example.COM" becomes "example.com.". An empty name becomes ".", the root.
std::string lowerAbsolute(std::string_view name) {
    std::string n = toLowerAscii(trimBlanksView(name));
    if (n.empty() || n.back() != '.') n += '.';
    return n;
}

// The question of an SOA query for `zone` (class IN, no recursion wanted).
std::string soaQuery(std::uint16_t id, const std::string& zone) {
    std::string q;
    q += char(id >> 8);
    q += char(id & 0xFF);
    // The explicit length matters: the literal begins with a zero byte, so without it nothing
    // would be appended.
    q += std::string("\0\0\0\1\0\0\0\0\0\0", 10);  // flags 0, QDCOUNT 1
    size_t start = 0;
    while (start < zone.size()) {
        size_t dot = zone.find('.', start);
        if (dot == std::string::npos) dot = zone.size();
        // Empty labels are skipped, since a zero length byte would end the name early.
        // "example.com." is written as 7 "example" 3 "com", and the root "." writes no label at
        // all.
        if (dot > start) {
            q += char(dot - start);
            q.append(zone, start, dot - start);
        }
        start = dot + 1;
    }
    // The first zero byte ends the name; then come type 6 (SOA) and class 1 (IN), two bytes each.
    q += std::string("\0\0\6\0\1", 5);
    return q;
}

// Reads the name at `pos` of `msg` (following compression pointers) into
// `out` as lower-case dotted text; `pos` moves past the name as it stands.
bool readName(const std::string& msg, size_t& pos, std::string& out) {
    out.clear();
    size_t p = pos;
    bool jumped = false;
    // Each label and each pointer uses up one pass, so pointers that lead round in a circle end in
    // false instead of looping forever.
    for (int hops = 0; hops < 64; ++hops) {
        if (p >= msg.size()) return false;
        const auto len = static_cast<unsigned char>(msg[p]);
        // Both top bits set mark a pointer, whose other 14 bits are an offset from the start of
        // the message. The bytes C0 0C give 12, the name right after the header.
        if ((len & 0xC0) == 0xC0) {
            if (p + 1 >= msg.size()) return false;
            // Only the first jump sets `pos`: in place the name ends with that two-byte pointer,
            // wherever the rest of it is read from.
            if (!jumped) pos = p + 2;
            jumped = true;
            p = size_t((len & 0x3F) << 8 | static_cast<unsigned char>(msg[p + 1]));
            continue;
        }
        if (len & 0xC0) return false;
        if (len == 0) {
            if (!jumped) pos = p + 1;
            // The root has no labels; "." matches what lowerAbsolute makes of it.
            if (out.empty()) out = ".";
            return true;
        }
        if (p + 1 + len > msg.size()) return false;
        out += toLowerAscii(std::string_view(msg).substr(p + 1, len));
        out += '.';
        p += 1 + len;
    }
    return false;
}

// Reads two bytes, high byte first. The caller must have checked that p + 1 lies inside the
// message. The casts keep bytes from 0x80 upwards from turning negative.
std::uint16_t u16(const std::string& m, size_t p) {
    return std::uint16_t(static_cast<unsigned char>(m[p]) << 8 | static_cast<unsigned char>(m[p + 1]));
}

const char* rcodeName(int rcode) {
    switch (rcode) {
        case 1: return "FORMERR";
        case 2: return "SERVFAIL";
        case 3: return "NXDOMAIN";
        case 4: return "NOTIMP";
        case 5: return "REFUSED";
        case 9: return "NOTAUTH";
        default: return "error";
    }
}

// The answer a response gives for `zone`, or nullopt when it is no response
// to that question.
std::optional<SoaAnswer> readResponse(const std::string& msg, const std::string& zone) {
    // The header takes 12 bytes, so the fixed offsets read below are in range from here on.
    if (msg.size() < 12) return std::nullopt;
    const std::uint16_t flags = u16(msg, 2);
    if (!(flags & 0x8000) || u16(msg, 4) != 1) return std::nullopt;
    size_t pos = 12;
    std::string qname;
    // The repeated question must name this zone and type 6. This also tells apart zones that share
    // an id, and a mismatch leaves the query open for a later datagram.
    if (!readName(msg, pos, qname) || qname != zone || pos + 4 > msg.size() || u16(msg, pos) != 6) return std::nullopt;
    pos += 4;
    SoaAnswer a;
    a.kind = SoaAnswer::Kind::NotServed;
    // An error code is still an answer: the zone counts as not served and is not asked again.
    const int rcode = flags & 0x0F;
    if (rcode != 0) {
        a.detail = rcodeName(rcode);
        return a;
    }
    // Without the authoritative bit, a serial could come from a resolver's cache and would not
    // show that this server holds the zone.
    if (!(flags & 0x0400)) {
        a.detail = "not authoritative";
        return a;
    }
    const std::uint16_t ancount = u16(msg, 6);
    for (std::uint16_t i = 0; i < ancount; ++i) {
        std::string owner;
        // After the owner name stand type, class, TTL and data length, 2 + 2 + 4 + 2 = 10 bytes. A
        // record cut short ends the search, and the answer becomes "no SOA record".
        if (!readName(msg, pos, owner) || pos + 10 > msg.size()) break;
        const std::uint16_t type = u16(msg, pos);
        const std::uint16_t rdlen = u16(msg, pos + 8);
        pos += 10;
        if (pos + rdlen > msg.size()) break;
        if (type == 6 && owner == zone) {
            size_t r = pos;
            std::string ignored;
            // The data of an SOA starts with two names, and the serial follows them. Reading
            // through `r` leaves `pos` at the start of the data, so the step to the next record
            // stays right.
            if (readName(msg, r, ignored) && readName(msg, r, ignored) && r + 4 <= pos + rdlen) {
                a.kind = SoaAnswer::Kind::Serial;
                a.serial = std::uint32_t(u16(msg, r)) << 16 | u16(msg, r + 2);
                return a;
            }
        }
        pos += rdlen;
    }
    a.detail = "no SOA record";
    return a;
}

// The queries to one server.
struct Asker {
    // Stays -1 for a server that cannot be asked; the send, poll and close loops pass over it.
    int fd = -1;
    // Added to a zone's index to make the query id, modulo 65536.
    std::uint16_t base = 0;
    std::vector<bool> done;
};

// Takes literal IPv4 or IPv6 addresses only, as inet_pton resolves no host names. Port 0 stands
// for 53. On failure `fd` is left at -1.
bool openSocket(Asker& asker, const CatalogPeer& peer) {
    const int port = peer.port ? peer.port : 53;
    sockaddr_storage ss{};
    socklen_t len = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&ss);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&ss);
    if (inet_pton(AF_INET, peer.address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(std::uint16_t(port));
        len = sizeof *v4;
    } else if (inet_pton(AF_INET6, peer.address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(std::uint16_t(port));
        len = sizeof *v6;
    } else {
        return false;
    }
    // Non-blocking, because QuerySoaSerials reads until recv reports that nothing is left.
    asker.fd = ::socket(ss.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (asker.fd < 0) return false;
    // Connecting a UDP socket sends nothing, but from then on the kernel delivers only datagrams
    // from this peer and reports a refused port as an error.
    if (::connect(asker.fd, reinterpret_cast<sockaddr*>(&ss), len) != 0) {
        ::close(asker.fd);
        asker.fd = -1;
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::vector<SoaAnswer>> QuerySoaSerials(const std::vector<CatalogPeer>& servers,
                                                    const std::vector<std::string>& zones,
                                                    std::chrono::milliseconds timeout,
                                                    const std::function<void()>& pump) {
    std::vector<std::string> names;
    names.reserve(zones.size());
    for (const auto& z : zones) names.push_back(lowerAbsolute(z));
    // Each answer starts as NoAnswer, so whatever is still open at the deadline needs no further
    // handling.
    std::vector<std::vector<SoaAnswer>> result(servers.size(), std::vector<SoaAnswer>(zones.size()));
    std::vector<Asker> askers(servers.size());
    std::mt19937 rng{std::random_device{}()};
    for (size_t s = 0; s < servers.size(); ++s) {
        askers[s].base = std::uint16_t(rng());
        askers[s].done.assign(zones.size(), false);
        if (!openSocket(askers[s], servers[s]))
            for (auto& a : result[s]) a.detail = "cannot be asked";
    }
    // A query's id is its zone's index plus the server's base; more zones
    // than ids share them and are told apart by their question.
    auto idOf = [](const Asker& a, size_t i) { return std::uint16_t(a.base + i); };

    const auto deadline = Clock::now() + timeout;
    // A quarter of the timeout, but at least 100 ms: 2000 ms gives 500, 200 ms gives 100.
    const auto resendEvery = std::chrono::milliseconds(std::max<long>(100, long(timeout.count() / 4)));
    auto nextSend = Clock::now();
    std::string buf(65535, '\0');
    for (;;) {
        const auto now = Clock::now();
        // The loop goes on only while some reachable server has an unanswered zone; with no zones
        // it ends before anything is sent.
        bool open = false;
        for (size_t s = 0; s < askers.size(); ++s)
            if (askers[s].fd >= 0 &&
                std::find(askers[s].done.begin(), askers[s].done.end(), false) != askers[s].done.end())
                open = true;
        if (!open || now >= deadline) break;
        if (now >= nextSend) {
            for (auto& a : askers) {
                if (a.fd < 0) continue;
                for (size_t i = 0; i < names.size(); ++i) {
                    if (a.done[i]) continue;
                    const std::string q = soaQuery(idOf(a, i), names[i]);
                    (void)::send(a.fd, q.data(), q.size(), MSG_NOSIGNAL);
                }
            }
            nextSend = now + resendEvery;
        }
        std::vector<pollfd> fds;
        std::vector<size_t> which;
        for (size_t s = 0; s < askers.size(); ++s)
            if (askers[s].fd >= 0) {
                fds.push_back({askers[s].fd, POLLIN, 0});
                which.push_back(s);
            }
        // Sleeps until the next resend or the deadline, whichever is nearer. With 480 ms to go it
        // waits 20 ms when there is a pump to call and 480 ms when there is none.
        const int wait = int(std::clamp<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::min(deadline, nextSend) - now).count(), 0,
            pump ? 20 : 1000));
        if (::poll(fds.data(), fds.size(), wait) > 0) {
            for (size_t k = 0; k < fds.size(); ++k) {
                // POLLERR is let through so that recv collects the pending error; left on the
                // socket, it would make poll return at once again and again.
                if (!(fds[k].revents & (POLLIN | POLLERR))) continue;
                const size_t s = which[k];
                Asker& a = askers[s];
                for (;;) {
                    ssize_t n = ::recv(a.fd, buf.data(), buf.size(), 0);
                    if (n < 0) break;  // nothing more now (or a refused port: resent later)
                    std::string msg(buf.data(), size_t(n));
                    if (msg.size() < 12) continue;
                    const std::uint16_t id = u16(msg, 0);
                    // Undoes idOf, wrapping the same way: with base 65530 zone 10 has id 4, and 4
                    // - 65530 gives 10 again. Steps of 65536 visit the further zones with the same
                    // id.
                    for (size_t i = std::uint16_t(id - a.base); i < names.size(); i += 65536) {
                        if (a.done[i]) continue;
                        if (auto ans = readResponse(msg, names[i])) {
                            result[s][i] = *ans;
                            a.done[i] = true;
                            break;
                        }
                    }
                }
            }
        }
        if (pump) pump();
    }
    for (auto& a : askers)
        if (a.fd >= 0) ::close(a.fd);
    return result;
}

std::optional<std::uint32_t> ZoneFileSerial(std::string_view text) {
    // The words of the file without comments, quotes left alone (an SOA's
    // fields hold none); parentheses only group lines.
    std::vector<std::string> words;
    for (std::string line : platform::splitLines(text)) {
        size_t semi = line.find(';');
        if (semi != std::string::npos) line.resize(semi);
        // Blanks instead of parentheses separate a serial written as "(5" from its bracket.
        for (char& c : line)
            if (c == '\t' || c == '(' || c == ')') c = ' ';
        for (auto& w : splitFields(line)) words.push_back(std::move(w));
    }
    // The serial is the third word after the first "SOA": in "@ IN SOA ns1. admin. ( 5" it is 5.
    for (size_t i = 0; i + 3 < words.size(); ++i) {
        if (!equalsIgnoreCase(words[i], "SOA")) continue;
        const std::string& s = words[i + 3];
        std::uint32_t v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // The whole word must be a number that fits 32 bits; "5x" or 4294967296 gives nullopt, and
        // no later SOA is tried.
        if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
        return v;
    }
    return std::nullopt;
}

bool ServesCurrentSerial(const ReplicationRow& row, const SoaAnswer& answer) {
    return row.fileSerial && answer.kind == SoaAnswer::Kind::Serial && answer.serial == *row.fileSerial;
}

ReplicationReport CheckReplication(const Workspace& ws, std::chrono::milliseconds timeout,
                                   const std::function<void()>& pump) {
    ReplicationReport report;
    const Bind9Settings settings = LoadBind9Settings(ws, ws.maindata.tobelname);
    CatalogPeer self;
    self.address = settings.listenAddress.empty() ? "127.0.0.1" : settings.listenAddress;
    self.port = settings.listenPort == 53 ? 0 : settings.listenPort;
    // A wildcard is an address to listen on, not one to ask, so the loopback address takes its
    // place.
    if (self.address == "0.0.0.0" || self.address == "any") self.address = "127.0.0.1";
    if (self.address == "::") self.address = "::1";
    report.peers.push_back(self);
    report.servers.push_back("primary " + CatalogPeerText(self));
    for (const auto& text : settings.catalog.secondaries) {
        // An entry that does not parse is left out of both lists, which keeps `peers` and
        // `servers` in step.
        if (auto p = ParseCatalogPeer(text)) {
            report.peers.push_back(*p);
            report.servers.push_back(CatalogPeerText(*p));
        }
    }

    // Each primary zone and its file, as the boot file names them.
    std::vector<std::pair<std::string, std::string>> zoneFiles;
    const auto& md = ws.maindata;
    // `primfiles` may be shorter than `primdns`; such a zone gets an empty file name and later a
    // row without a file serial.
    for (size_t i = 0; i < md.primdns.size(); ++i)
        zoneFiles.emplace_back(md.primdns[i], i < md.primfiles.size() ? md.primfiles[i] : std::string());
    for (const auto& line : ws.main.revprimlines) {
        const std::string code = BootDirective(line);
        if (!fieldAt(code, 2).empty())
            zoneFiles.emplace_back(std::string(fieldAt(code, 2)), std::string(fieldAt(code, 3)));
    }
    std::vector<std::string> zones;
    for (const auto& [zone, file] : zoneFiles) {
        ReplicationRow row;
        row.zone = zone;
        // If the file is not found, cannot be read or has no usable SOA, the row stays without a
        // serial but the servers are still asked.
        if (!file.empty())
            if (auto path = platform::locate(ws.drives, md.datapath, file))
                if (auto text = platform::readFile(*path)) row.fileSerial = ZoneFileSerial(*text);
        report.rows.push_back(std::move(row));
        zones.push_back(zone);
    }
    auto answers = QuerySoaSerials(report.peers, zones, timeout, pump);
    // The answers come by server, then zone; the rows need them by zone, then server.
    for (size_t z = 0; z < report.rows.size(); ++z)
        for (size_t s = 0; s < report.peers.size(); ++s) report.rows[z].served.push_back(answers[s][z]);
    return report;
}

std::string ReplicationCellText(const ReplicationRow& row, const SoaAnswer& answer) {
    switch (answer.kind) {
        case SoaAnswer::Kind::Serial: {
            std::string t = std::to_string(answer.serial);
            if (row.fileSerial && answer.serial != *row.fileSerial) {
                // The unsigned difference wraps round. File 10 and answer 7 give 3, so the server
                // is behind; file 7 and answer 10 give 4294967293, so it differs; file 2 and
                // answer 4294967295 give 3, behind across the wrap.
                const std::uint32_t ahead = *row.fileSerial - answer.serial;  // serial arithmetic
                t += ahead < 0x80000000u ? " (behind)" : " (differs)";
            }
            return t;
        }
        case SoaAnswer::Kind::NotServed: return "not served (" + answer.detail + ")";
        case SoaAnswer::Kind::NoAnswer: break;
    }
    // A detail is set here when the server's socket could not be opened ("cannot be asked").
    return answer.detail.empty() ? "no answer" : answer.detail;
}

std::string ReplicationSummary(const ReplicationReport& report) {
    if (report.peers.size() < 2)
        return "No secondaries are listed for this server (\"Publish a catalog zone\" on the \"Addl Properties\" tab).";
    size_t current = 0;
    for (const auto& row : report.rows) {
        bool all = true;
        // Starts at 1 to leave out the active server. A zone without a file serial fails for each
        // secondary and is not counted as current.
        for (size_t s = 1; s < row.served.size(); ++s) all = all && ServesCurrentSerial(row, row.served[s]);
        if (all) ++current;
    }
    const size_t secondaries = report.peers.size() - 1;
    return std::to_string(current) + " of " + std::to_string(report.rows.size()) +
           (report.rows.size() == 1 ? " zone" : " zones") + (report.rows.size() == 1 ? " is" : " are") +
           " current on " +
           (secondaries == 1 ? std::string("the secondary.") : "all " + std::to_string(secondaries) + " secondaries.");
}

}  // namespace vardolin
