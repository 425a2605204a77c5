#include "ops/testserver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "core/text.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "server/bootfile.h"
#include "server/namedconf.h"
#include "zones/masterfile.h"

namespace vardolin {

namespace fs = std::filesystem;
using std::string_view;
using Clock = std::chrono::steady_clock;

namespace {

// Record type numbers as they stand in DNS messages. kOpt marks the extra record of a query and is
// not a type that zone files are searched for.
constexpr uint16_t kA = 1, kNs = 2, kCname = 5, kSoa = 6, kPtr = 12, kMx = 15, kAaaa = 28, kOpt = 41;

// How long the throwaway server may take to start and load its zones, to
// stop after SIGTERM, and to answer one question.
constexpr auto kStartBound = std::chrono::seconds(120);
constexpr auto kStopBound = std::chrono::seconds(10);
constexpr auto kRetryAfter = std::chrono::milliseconds(800);
constexpr int kTries = 4;
// Kept far below the 65536 possible message ids, so the search for a free id in askAll() always
// finds one.
constexpr size_t kWindow = 256;  // questions in flight at once

// Gives the form that all name comparisons here rely on: lower case with a final dot.
// "Example.COM" becomes "example.com.", and an empty name becomes the root ".".
std::string absoluteZone(string_view zone) {
    std::string z = platform::toLowerAscii(trimBlanksView(zone));
    if (z.empty() || z.back() != '.') z.push_back('.');
    if (z == "..") z = ".";
    return z;
}

const char* typeName(uint16_t t) {
    switch (t) {
        case kA: return "A";
        case kNs: return "NS";
        case kCname: return "CNAME";
        case kSoa: return "SOA";
        case kPtr: return "PTR";
        case kMx: return "MX";
        case kAaaa: return "AAAA";
        default: return "?";
    }
}

// Goes through typeName() so that the two directions cannot drift apart. 0 stands for a type the
// test does not ask about.
uint16_t typeOf(string_view t) {
    for (uint16_t k : {kA, kNs, kCname, kSoa, kPtr, kMx, kAaaa})
        if (platform::equalsIgnoreCase(t, typeName(k))) return k;
    return 0;
}

// `name` lies at or below `zone` (both absolute, lower case).
bool within(string_view name, string_view zone) {
    // The root is handled first because the suffix test below expects a dot in front of the zone,
    // which names under "." do not have.
    if (zone == ".") return true;
    if (name.size() < zone.size()) return false;
    if (name.size() == zone.size()) return name == zone;
    // The dot before the suffix makes it a match of whole labels: "badexample.com." ends in
    // "example.com." but has a "d" in front of it, so it is not within that zone.
    return name.substr(name.size() - zone.size()) == zone && name[name.size() - zone.size() - 1] == '.';
}

// The name one label up ("a.b.c." -> "b.c."); "." for a single label.
string_view parentOf(string_view name) {
    // The loop stops short of the last character, so the final dot is not taken for a label
    // boundary.
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        // An escaped dot belongs to its label and is stepped over: "a\.b.c." has the parent "c.".
        if (name[i] == '\\') {
            ++i;
            continue;
        }
        if (name[i] == '.') return name.substr(i + 1);
    }
    return ".";
}

// A time value in seconds ("1h30m" -> 5400); nullopt when it is none.
std::optional<uint64_t> seconds(string_view t) {
    if (!masterfile::isTtl(t)) return std::nullopt;
    uint64_t total = 0, n = 0;
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            n = n * 10 + uint64_t(c - '0');
            // Each number is held to 32 bits before it is multiplied, so a product with the
            // largest unit stays below 2^52 and cannot wrap the 64-bit total.
            if (n > 0xffffffffull) return std::nullopt;
            continue;
        }
        uint64_t unit = 1;
        switch (platform::lowerAscii(c)) {
            case 'w': unit = 604800; break;
            case 'd': unit = 86400; break;
            case 'h': unit = 3600; break;
            case 'm': unit = 60; break;
            default: unit = 1;
        }
        // Adds up the parts: in "1h30m" the "h" brings the total to 3600 and the "m" adds 1800,
        // which makes 5400.
        total += n * unit;
        n = 0;
    }
    // Digits left without a unit count as seconds, so "1h30" gives 3630 and a plain "300" gives
    // 300.
    total += n;
    if (total > 0xffffffffull) return std::nullopt;
    return total;
}

// Reads the address and prints it again, so that different spellings compare equal:
// "0:0:0:0:0:0:0:1" becomes "::1". parseReply() prints addresses with the same function.
std::string addressText(string_view a, int family) {
    unsigned char buf[16];
    const std::string s(a);
    // Text that is not an address is kept in lower case rather than dropped, so the record still
    // leads to a question.
    if (::inet_pton(family, s.c_str(), buf) != 1) return platform::toLowerAscii(a);
    char out[INET6_ADDRSTRLEN];
    ::inet_ntop(family, buf, out, sizeof out);
    return out;
}

// ------------------------------------------------------------ zone files

// The data of one record as the server would give it back, from its tokens
// after the type; "" when it is not a record of a kind the test asks about or
// its data are not readable.
std::string recordData(uint16_t type, const std::vector<string_view>& d, const std::string& origin) {
    auto name = [&](string_view n) { return masterfile::absolute(n, origin); };
    switch (type) {
        case kA: return d.size() == 1 ? addressText(d[0], AF_INET) : std::string();
        case kAaaa: return d.size() == 1 ? addressText(d[0], AF_INET6) : std::string();
        case kNs:
        case kCname:
        case kPtr: return d.size() == 1 ? name(d[0]) : std::string();
        case kMx: {
            if (d.size() != 2) return {};
            auto pref = seconds(d[0]);
            // seconds() also accepts units, so the digits are checked separately: "10" is a
            // preference and "1h" is not. The upper bound is what fits the 16-bit field of a
            // message.
            if (!pref || d[0].find_first_not_of("0123456789") != string_view::npos || *pref > 65535) return {};
            return std::to_string(*pref) + " " + name(d[1]);
        }
        case kSoa: {
            // Two names and five numbers. The numbers are written out in seconds, so "1h" in the
            // file matches the 3600 of a reply; the layout must stay that of the SOA case in
            // parseReply().
            if (d.size() != 7) return {};
            std::string s = name(d[0]) + " " + name(d[1]);
            for (size_t i = 2; i < 7; ++i) {
                auto v = seconds(d[i]);
                if (!v) return {};
                s += " " + std::to_string(*v);
            }
            return s;
        }
        default: return {};
    }
}

using IncludeFn = std::function<std::optional<std::string>(string_view file)>;

// Walks one file's entries in order and appends the records worth asking for to out, calling
// itself for included files. ctx carries the current origin and the last owner, so no entry may be
// skipped before ctx has seen it if later lines can depend on it. soaSeen is shared by all levels.
void readRecords(string_view text, masterfile::Context& ctx, const std::string& zone, const IncludeFn& include,
                 int depth, bool& soaSeen, std::vector<ExpectedRecord>& out) {
    const std::vector<masterfile::Entry> entries = masterfile::scan(text);
    std::vector<string_view> toks;
    std::vector<string_view> data;
    for (const masterfile::Entry& e : entries) {
        if (e.kind == masterfile::EntryKind::Directive) {
            // Taken before the directive is applied: an $INCLUDE that names no origin uses the one
            // in force before its line, and a relative origin is completed against it.
            const std::string originBefore = ctx.origin();
            ctx.directive(e);
            // The depth limit ends the recursion when a file includes itself, directly or through
            // others. The main file has depth 0, and files at depth 8 have their own includes
            // passed over.
            if (include && depth < 8 && platform::equalsIgnoreCase(e.type, "$INCLUDE") && !e.owner.empty()) {
                masterfile::tokens(e.text, toks);
                std::string file(toks.size() > 1 ? toks[1] : e.owner);
                if (file.size() >= 2 && file.front() == '"' && file.back() == '"')
                    file = file.substr(1, file.size() - 2);
                // An include that cannot be read adds no expectations; whether the zone is
                // accepted without it is left to the server.
                if (auto included = include(file)) {
                    const std::string origin =
                        toks.size() > 2 ? masterfile::absolute(toks[2], originBefore) : originBefore;
                    // The included file gets a context of its own, so an $ORIGIN or owner set
                    // inside it does not carry over to the lines after the $INCLUDE.
                    masterfile::Context inner(origin);
                    readRecords(*included, inner, zone, include, depth + 1, soaSeen, out);
                }
            }
            continue;
        }
        if (e.kind != masterfile::EntryKind::Record || e.unbalanced) continue;
        if (!e.cls.empty() && !platform::equalsIgnoreCase(e.cls, "IN")) continue;
        const uint16_t type = typeOf(e.type);
        const bool isSoa = type == kSoa && !soaSeen;
        // Called before records are filtered by type, because a following line without an owner
        // takes over the owner of this one, even when this record is of a type the test does not
        // ask about.
        ctx.record(e.ownerGiven, e.owner, e.ttl, isSoa, e.line);
        // Besides unknown types this drops any SOA after the first accepted one.
        if (type == 0 || (type == kSoa && !isSoa)) continue;
        const std::string& owner = ctx.owner();
        // Records outside the zone are left out, as the zone would not answer for them. Owners
        // marked with "?" are left out too.
        if (owner.empty() || owner[0] == '?' || !within(owner, zone)) continue;
        masterfile::tokens(e.text, toks);
        // The type is found by its address in the text, not by its spelling, so in "mx IN MX 10
        // mail" the owner is not taken for the type. This works as long as e.type and the tokens
        // are views into the same text.
        size_t k = 0;
        while (k < toks.size() && toks[k].data() != e.type.data()) ++k;
        if (k >= toks.size()) continue;
        data.assign(toks.begin() + ptrdiff_t(k) + 1, toks.end());
        std::string d = recordData(type, data, ctx.origin());
        if (d.empty()) continue;
        if (isSoa) {
            // An SOA away from the zone's top is dropped without setting soaSeen, so a later one
            // at the right place can still count.
            if (owner != zone) continue;
            soaSeen = true;
        }
        out.push_back({owner, type, std::move(d)});
    }
}

// ------------------------------------------------------------ messages

bool putName(string_view name, std::string& out) {
    // Writes a name in message form, each label after its length and a zero at the end: "ab.c."
    // becomes 2 a b 1 c 0. The root has no labels and is just the zero.
    if (name == ".") {
        out.push_back('\0');
        return true;
    }
    std::string label;
    auto flush = [&]() {
        // An empty label, as in "a..b", or one over 63 bytes cannot be written in a message, so
        // the whole name is refused.
        if (label.empty() || label.size() > 63) return false;
        out.push_back(char(label.size()));
        out += label;
        label.clear();
        return true;
    };
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        // A backslash with three digits stands for one byte by its decimal value, so "\046" is a
        // dot inside the label. Before any other character the backslash just takes away its
        // special meaning.
        if (c == '\\' && i + 1 < name.size()) {
            if (i + 3 < name.size() && std::isdigit((unsigned char)name[i + 1]) &&
                std::isdigit((unsigned char)name[i + 2]) && std::isdigit((unsigned char)name[i + 3])) {
                label.push_back(char((name[i + 1] - '0') * 100 + (name[i + 2] - '0') * 10 + (name[i + 3] - '0')));
                i += 3;
            } else {
                label.push_back(name[++i]);
            }
            continue;
        }
        if (c == '.') {
            if (!flush()) return false;
            continue;
        }
        label.push_back(c);
    }
    // Takes the last label of a name without a final dot. With the final dot the label has been
    // written already and is empty here.
    if (!label.empty() && !flush()) return false;
    out.push_back('\0');
    // The size counts everything in out, including the 12 header bytes that queryPacket() put
    // there first.
    return out.size() <= 512;
}

// Builds a query with one question, or returns an empty string when the name cannot be written.
// All flags are 0, so recursion is not requested. The last header field counts the OPT record and
// has to agree with whether one is appended.
std::string queryPacket(uint16_t id, string_view name, uint16_t type, bool edns) {
    std::string q;
    q.reserve(64);
    const unsigned char head[12] = {uint8_t(id >> 8), uint8_t(id), 0, 0, 0, 1, 0, 0, 0, 0, 0, uint8_t(edns ? 1 : 0)};
    q.append(reinterpret_cast<const char*>(head), sizeof head);
    if (!putName(name, q)) return {};
    // The question's type, high byte first, then class 1 (IN).
    const unsigned char tail[4] = {uint8_t(type >> 8), uint8_t(type), 0, 1};
    q.append(reinterpret_cast<const char*>(tail), sizeof tail);
    if (edns) {
        // OPT: root owner, 4096-byte answers.
        const unsigned char opt[11] = {0, 0, kOpt, 0x10, 0x00, 0, 0, 0, 0, 0, 0};
        q.append(reinterpret_cast<const char*>(opt), sizeof opt);
    }
    return q;
}

// Reads a message with bounds checks. A read past the end clears ok and gives 0 or an empty name,
// and ok is not set again, so callers can read several fields and test once. p must be the start
// of the whole message, because compressed names point back by offset from there.
struct Reader {
    const uint8_t* p;
    size_t n;
    size_t pos = 0;
    bool ok = true;

    uint16_t u16() {
        if (pos + 2 > n) {
            ok = false;
            return 0;
        }
        uint16_t v = uint16_t(p[pos] << 8 | p[pos + 1]);
        pos += 2;
        return v;
    }
    uint32_t u32() {
        uint32_t hi = u16();
        return hi << 16 | u16();
    }
    // A name, following compression pointers; presentation form, lower case.
    std::string name() {
        std::string out;
        // at follows the name wherever its pointers lead, while pos moves just past the name's own
        // bytes in the record.
        size_t at = pos;
        bool jumped = false;
        int hops = 0;
        while (true) {
            if (at >= n) {
                ok = false;
                return {};
            }
            const uint8_t len = p[at];
            if ((len & 0xc0) == 0xc0) {
                // A chain of pointers can lead back to itself; the limit of 64 jumps ends such a
                // loop.
                if (at + 1 >= n || ++hops > 64) {
                    ok = false;
                    return {};
                }
                // Set at the first pointer only: the name's own bytes end with it, whatever the
                // jumps read later.
                if (!jumped) pos = at + 2;
                jumped = true;
                // The lower 14 bits are the offset from the start of the message. The bytes C0 0C
                // give 12, the place just after the header where the question's name begins.
                at = size_t((len & 0x3f) << 8 | p[at + 1]);
                continue;
            }
            if (len == 0) {
                if (!jumped) pos = at + 1;
                break;
            }
            if (len > 63 || at + 1 + len > n) {
                ok = false;
                return {};
            }
            for (size_t i = 0; i < len; ++i) {
                const unsigned char c = p[at + 1 + i];
                // These characters have a meaning in zone files and are written with a backslash,
                // so that a label containing a dot does not look like two labels.
                if (c == '.' || c == '\\' || c == '"' || c == '(' || c == ')' || c == ';' || c == '@' || c == '$') {
                    out.push_back('\\');
                    out.push_back(char(c));
                } else if (c <= 0x20 || c >= 0x7f) {
                    char buf[8];
                    // Blanks and bytes outside printable ASCII become three decimal digits, so a
                    // space is written "\032".
                    std::snprintf(buf, sizeof buf, "\\%03u", unsigned(c));
                    out += buf;
                } else {
                    out.push_back(platform::lowerAscii(char(c)));
                }
            }
            out.push_back('.');
            at += 1 + len;
        }
        return out.empty() ? "." : out;
    }
};

// One question's outcome. got stays false when no usable reply came, which sets silence apart from
// a reply without records.
struct Answer {
    bool got = false;
    int rcode = 0;
    bool truncated = false;
    std::vector<std::string> data;
};

// Parses a reply to the question (`name`, `type`); false when it is no reply
// to that question.
bool parseReply(const uint8_t* msg, size_t len, string_view name, uint16_t type, Answer& a) {
    Reader r{msg, len};
    r.u16();  // id
    const uint16_t flags = r.u16();
    const uint16_t qd = r.u16(), an = r.u16(), ns = r.u16();
    r.u16();
    // The top flag bit marks a reply, and exactly one question must be repeated in it for the
    // comparison below.
    if (!r.ok || !(flags & 0x8000) || qd != 1) return false;
    const std::string qn = r.name();
    const uint16_t qt = r.u16();
    r.u16();
    // name must be absolute and in lower case, as Reader::name() gives it. The check also turns
    // away a late reply to an earlier question whose id has been used again.
    if (!r.ok || qn != name || qt != type) return false;
    a.got = true;
    a.rcode = flags & 0x0f;
    a.truncated = (flags & 0x0200) != 0;
    std::vector<std::string> authority;
    // Answer and authority records are walked in one loop, and i < an tells them apart. The sum is
    // made in 32 bits because two 16-bit counts can exceed 65535.
    for (uint32_t i = 0; i < uint32_t(an) + ns && r.ok; ++i) {
        const std::string owner = r.name();
        const uint16_t t = r.u16();
        const uint16_t cls = r.u16();
        r.u32();
        const uint16_t rdlen = r.u16();
        // A record that runs past the message ends the reading, but the message still counts as a
        // reply with what was collected so far.
        if (!r.ok || r.pos + rdlen > len) return true;
        const size_t end = r.pos + rdlen;
        std::string d;
        // Records of another type or owner, such as a CNAME returned for an A question, are not
        // collected, so the question then shows up as having no records.
        if (owner == name && t == type && cls == 1) {
            // Starts at the record's data and ends with it, yet keeps the whole message as its
            // base so that compressed names can point back to earlier parts.
            Reader x{msg, end, r.pos};
            switch (t) {
                case kA:
                    if (rdlen == 4) {
                        char out[INET_ADDRSTRLEN];
                        ::inet_ntop(AF_INET, msg + r.pos, out, sizeof out);
                        d = out;
                    }
                    break;
                case kAaaa:
                    if (rdlen == 16) {
                        char out[INET6_ADDRSTRLEN];
                        ::inet_ntop(AF_INET6, msg + r.pos, out, sizeof out);
                        d = out;
                    }
                    break;
                case kNs:
                case kCname:
                case kPtr: d = x.name(); break;
                case kMx: {
                    const uint16_t pref = x.u16();
                    d = std::to_string(pref) + " " + x.name();
                    break;
                }
                case kSoa: {
                    d = x.name();
                    d += " " + x.name();
                    for (int k = 0; k < 5; ++k) d += " " + std::to_string(x.u32());
                    break;
                }
                default: break;
            }
            if (!x.ok) d.clear();
        }
        // Moves on by the stated length and not by what was read, so records that were not decoded
        // are stepped over correctly.
        r.pos = end;
        if (d.empty()) continue;
        (i < an ? a.data : authority).push_back(std::move(d));
    }
    // A delegation's name servers come back in the authority part.
    if (a.data.empty() && type == kNs) a.data = std::move(authority);
    // Expected data are sorted and freed of duplicates in the same way, so the order in which the
    // server lists its records makes no difference.
    std::sort(a.data.begin(), a.data.end());
    a.data.erase(std::unique(a.data.begin(), a.data.end()), a.data.end());
    return true;
}

// Port 0 leaves the choice of port to the system, which freePort() uses.
sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    return a;
}

// One question over TCP, for an answer too large for a datagram.
Answer askTcp(int port, string_view name, uint16_t type) {
    Answer a;
    // The id can be fixed because the connection carries just this one question. No OPT record is
    // needed, as TCP has no datagram limit.
    const std::string q = queryPacket(0x5454, name, type, false);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return a;
    // Three seconds for each send and receive, so a silent server cannot hold up the test for
    // good.
    timeval tv{3, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in addr = loopback(port);
    std::string msg;
    // Over TCP each message is preceded by its length in two bytes, high byte first: 300 is sent
    // as 1 and 44.
    msg.push_back(char(q.size() >> 8));
    msg.push_back(char(q.size()));
    msg += q;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::send(fd, msg.data(), msg.size(), MSG_NOSIGNAL) == ssize_t(msg.size())) {
        std::string in;
        char buf[4096];
        while (true) {
            const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
            // A closed connection, an error or a timeout leaves the answer marked as not got.
            if (got <= 0) break;
            in.append(buf, size_t(got));
            if (in.size() >= 2) {
                // The stream can deliver the reply in pieces, so it is collected until the two
                // length bytes and the announced number of bytes are there.
                const size_t want = size_t(uint8_t(in[0]) << 8 | uint8_t(in[1]));
                if (in.size() >= want + 2) {
                    parseReply(reinterpret_cast<const uint8_t*>(in.data()) + 2, want, name, type, a);
                    break;
                }
            }
        }
    }
    ::close(fd);
    return a;
}

// One name and type to ask for, with all the data the zone file gives for the pair. zone is the
// index into the report's zones, and sentAt belongs to the latest try.
struct Question {
    std::string name;
    uint16_t type = 0;
    size_t zone = 0;
    std::vector<std::string> expected;
    Answer answer;
    bool done = false;
    int tries = 0;
    Clock::time_point sentAt;
    uint16_t id = 0;
};

// Asks every question over one datagram socket, many in flight at once.
// False when cancelled.
bool askAll(int port, std::vector<Question>& qs, const TestProgressFn& progress, std::string& error) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        // Trouble with the socket is reported through error with a return of true, because false
        // is kept for a cancelled run. A caller has to look at both.
        error = std::string("no socket for the questions: ") + std::strerror(errno);
        return true;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Asks for 4 MB of receive buffer, so that a burst of replies is less likely to be lost before
    // it is read. The system may grant less.
    int big = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    sockaddr_in addr = loopback(port);
    // Connecting a datagram socket fixes its peer: send() needs no address, and datagrams from
    // other senders are not delivered.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        error = std::string("cannot reach the test server: ") + std::strerror(errno);
        return true;
    }

    std::vector<int32_t> slot(65536, -1);  // message id -> question
    // The first id depends on the process id, so runs tend to begin at different places. The
    // 16-bit counter wraps by itself.
    uint16_t nextId = uint16_t(::getpid() * 7919u);
    // New sends go to the back, so the front is the oldest. A question sent again has a new entry,
    // and its older one is recognised by its time.
    std::deque<std::pair<size_t, Clock::time_point>> inFlight;  // by send time
    size_t next = 0, finished = 0, flying = 0;
    std::vector<uint8_t> buf(65536);
    auto lastReport = Clock::now();

    auto send = [&](size_t i) {
        Question& q = qs[i];
        // Id, slot and window place are taken on the first try alone. Later tries use the same id,
        // so a late reply to an earlier try still counts.
        if (q.tries == 0) {
            while (slot[nextId] >= 0) ++nextId;
            q.id = nextId++;
            slot[q.id] = int32_t(i);
            ++flying;
        }
        ++q.tries;
        q.sentAt = Clock::now();
        const std::string packet = queryPacket(q.id, q.name, q.type, true);
        // A name that cannot be written in a message is not sent but is still queued, so it uses
        // up its tries and ends as unanswered instead of stalling the loop.
        if (!packet.empty()) ::send(fd, packet.data(), packet.size(), 0);
        inFlight.emplace_back(i, q.sentAt);
    };
    auto finish = [&](size_t i) {
        Question& q = qs[i];
        q.done = true;
        // Frees the id for another question. From here on further replies with it are ignored
        // until it is given out again.
        slot[q.id] = -1;
        --flying;
        ++finished;
    };

    while (finished < qs.size()) {
        while (next < qs.size() && flying < kWindow) send(next++);

        // Waits 20 ms at most, so that retries and progress reports go on when nothing arrives.
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 20);
        while (true) {
            const ssize_t got = ::recv(fd, buf.data(), buf.size(), 0);
            // Less than the 12 header bytes is no message. An empty queue ends the reading; an
            // interrupted call or a refused connection is followed by another read, since replies
            // may be waiting behind it.
            if (got < 12) {
                if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNREFUSED && errno != EINTR)
                    break;
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
                continue;
            }
            const uint16_t id = uint16_t(buf[0] << 8 | buf[1]);
            // No question holds this id now, for example because a second copy of a reply came
            // after the first was accepted.
            if (slot[id] < 0) continue;
            const size_t i = size_t(slot[id]);
            Question& q = qs[i];
            Answer a;
            if (!parseReply(buf.data(), size_t(got), q.name, q.type, a)) continue;
            // The reply did not fit the datagram, so the question is put again over TCP. This
            // blocks the loop meanwhile, and other replies wait in the socket's buffer.
            if (a.truncated) a = askTcp(port, q.name, q.type);
            q.answer = std::move(a);
            finish(i);
        }

        // Questions without an answer are asked again, a few times.
        const auto now = Clock::now();
        while (!inFlight.empty()) {
            auto [i, at] = inFlight.front();
            Question& q = qs[i];
            // Passes over entries that are out of date: the question is finished, or it was sent
            // again and has a newer entry.
            if (q.done || q.sentAt != at) {
                inFlight.pop_front();
                continue;
            }
            // The entries behind this one were sent later, so none of them can be due either.
            if (now - at < kRetryAfter) break;
            // Removed before send(), which adds the new entry for the same question at the back. i
            // and at are copies and stay valid.
            inFlight.pop_front();
            if (q.tries >= kTries) finish(i);
            else send(i);
        }

        // At most about one report every 50 ms, so that showing progress does not slow the
        // questions down.
        if (progress && now - lastReport > std::chrono::milliseconds(50)) {
            lastReport = now;
            if (!progress({TestStage::Asking, finished, qs.size()})) return false;
        }
    }
    // Reports the final count, which the spaced reports above may have missed. The caller can
    // still cancel here.
    if (progress && !progress({TestStage::Asking, finished, qs.size()})) return false;
    return true;
}

// ------------------------------------------------------------ the server

// The throwaway named: started with its output on a pipe that a thread of
// ours reads, stopped (SIGTERM, then SIGKILL) when the object ends.
class ThrowawayServer {
public:
    ThrowawayServer() = default;
    // Not copyable, because the object owns a process, a descriptor and a thread that works on its
    // members.
    ThrowawayServer(const ThrowawayServer&) = delete;
    ThrowawayServer& operator=(const ThrowawayServer&) = delete;
    ~ThrowawayServer() { stop(); }

    // Starts the program with its output and errors on one pipe. A return of true means that the
    // process was created; a program that cannot be executed shows up later as a process that
    // ended with code 127.
    bool start(const fs::path& program, const std::vector<std::string>& args, std::string& error) {
        int fds[2];
        // Both ends close when the new program begins. It keeps just the copies made as its
        // descriptors 1 and 2, so the reader sees the end of the pipe once those are gone.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            error = std::string("no pipe: ") + std::strerror(errno);
            return false;
        }
        std::vector<std::string> argvText;
        argvText.push_back(program.filename().string());
        argvText.insert(argvText.end(), args.begin(), args.end());
        std::vector<char*> argv;
        argv.reserve(argvText.size() + 1);
        // The pointers refer to the strings in argvText, which must not change until the child has
        // used them. All this is built before the fork because a child of a threaded program may
        // not allocate memory reliably.
        for (auto& a : argvText) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string path = program.string();
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid < 0) {
            error = std::string("cannot start named: ") + std::strerror(errno);
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        if (pid == 0) {
            // The server ends with the thread that started it, even when
            // this program is killed.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            // If the parent ended between the fork and the prctl call, its death signal would not
            // come any more, so the child checks that its parent is still the same.
            if (::getppid() != parent) ::_exit(127);
            ::setpgid(0, 0);
            const int devnull = ::open("/dev/null", O_RDONLY);
            if (devnull >= 0) ::dup2(devnull, 0);
            ::dup2(fds[1], 1);
            ::dup2(fds[1], 2);
            ::execv(path.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        // pid_ and fd_ are set before the thread starts, because it reads fd_ at once.
        pid_ = pid;
        fd_ = fds[0];
        reader_ = std::thread([this] { readOutput(); });
        return true;
    }

    pid_t pid() const { return pid_; }

    std::string output() const {
        // The reader thread may be appending at this moment, so the text is copied under the lock.
        std::lock_guard<std::mutex> lock(m_);
        return out_;
    }

    // False once the process has ended.
    bool alive() {
        if (pid_ <= 0 || reaped_) return false;
        int status = 0;
        // Collects the exit status when the process has ended. reaped_ records this, as the system
        // may give the process id to another process afterwards and it must not be signalled or
        // waited for again.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
        return !reaped_;
    }

    // Can be called more than once: the run stops the server itself and the destructor calls this
    // again, finding the process reaped, the thread joined and the descriptor at -1.
    void stop() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGTERM);
            const auto until = Clock::now() + kStopBound;
            while (alive() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!reaped_) {
                ::kill(pid_, SIGKILL);
                int status = 0;
                while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
                reaped_ = true;
            }
        }
        // Normally the reader ends with the pipe. The flag is for a pipe that some other process
        // still holds open; the thread sees it at its next quiet poll.
        stopReading_ = true;
        // The thread is joined before the descriptor is closed, so it cannot read from a number
        // that has been closed or given to another file.
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    void readOutput() {
        char buf[8192];
        while (true) {
            pollfd p{fd_, POLLIN, 0};
            // The wait is limited to 50 ms so that stopReading_ is noticed when no output comes.
            const int r = ::poll(&p, 1, 50);
            if (r < 0 && errno != EINTR) return;
            if (r <= 0) {
                if (stopReading_) return;
                continue;
            }
            const ssize_t got = ::read(fd_, buf, sizeof buf);
            if (got <= 0) {
                if (got < 0 && errno == EINTR) continue;
                return;
            }
            std::lock_guard<std::mutex> lock(m_);
            // Beyond about 16 MB the output is still read but no longer kept. If it were left in
            // the pipe, the server would block as soon as the pipe was full.
            if (out_.size() < (16u << 20)) out_.append(buf, size_t(got));
        }
    }

    pid_t pid_ = -1;
    bool reaped_ = false;
    int fd_ = -1;
    std::thread reader_;
    std::atomic<bool> stopReading_{false};
    mutable std::mutex m_;
    std::string out_;
};

// A port on 127.0.0.1 free for both TCP and UDP at the moment of asking.
int freePort() {
    // The system picks a free TCP port, and the same number is then tried for UDP. Both sockets
    // are closed again, so another program can take the port before named does; TestActiveServer()
    // tries again in that case.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int t = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(0);
        socklen_t len = sizeof a;
        int port = 0;
        if (t >= 0 && ::bind(t, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(t, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        if (t >= 0) ::close(t);
        // Also catches port 0, which is left when the socket, bind or getsockname call failed.
        if (port < 1024) continue;
        const int u = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in b = loopback(port);
        const bool udpFree = u >= 0 && ::bind(u, reinterpret_cast<sockaddr*>(&b), sizeof b) == 0;
        if (u >= 0) ::close(u);
        // Both protocols are needed: questions go over UDP and truncated answers are fetched over
        // TCP.
        if (udpFree) return port;
    }
    return 0;
}

std::string confString(string_view s) {
    std::string out = "\"";
    for (char c : s) {
        // A quote or backslash in a path would otherwise end the string or change the character
        // after it.
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// Composes a configuration from the zone list alone. The files that named writes for itself are
// directed into the run's own folder, so they go when the folder is removed and do not meet those
// of an installed server.
std::string composeTestConf(const std::vector<TestZone>& zones, const fs::path& dataFolder, const fs::path& folder,
                            int port) {
    std::string c;
    c += "options {\n";
    c += "    directory " + confString(dataFolder.string()) + ";\n";
    c += "    listen-on port " + std::to_string(port) + " { 127.0.0.1; };\n";
    c += "    listen-on-v6 { none; };\n";
    c += "    pid-file " + confString((folder / "named.pid").string()) + ";\n";
    c += "    session-keyfile " + confString((folder / "session.key").string()) + ";\n";
    c += "    managed-keys-directory " + confString(folder.string()) + ";\n";
    // Without recursion the answers come from the loaded zones and not from other servers.
    c += "    recursion no;\n";
    c += "    notify no;\n";
    c += "    dnssec-validation no;\n";
    c += "    reuseport no;\n";
    c += "    allow-query { 127.0.0.1; };\n";
    c += "    allow-transfer { none; };\n";
    c += "};\n";
    c += "controls { };\n";
    for (const TestZone& z : zones) {
        std::string name = z.name;
        // The final dot is taken off, except for the root zone, whose name is nothing but the dot.
        if (name.size() > 1 && name.back() == '.') name.pop_back();
        c += "zone " + confString(name) + " { type primary; file " + confString(z.file.string()) + "; };\n";
    }
    return c;
}

// A test configuration that holds the port for itself alone (another server
// sharing it would answer part of the questions) and opens no control
// channel (named would otherwise open its default one).
std::string exclusiveAndSilent(std::string conf) {
    if (conf.find("reuseport") == std::string::npos) {
        const size_t o = conf.find("options {\n");
        // "options {" and its line break are 10 characters, so the new line lands directly after
        // them as the block's first statement.
        if (o != std::string::npos) conf.insert(o + 10, "\treuseport no;\n");
    }
    // The word has to begin a line, so the same letters inside a path or comment do not count as a
    // controls statement.
    if (conf.find("\ncontrols") == std::string::npos && !conf.starts_with("controls")) conf += "controls { };\n";
    return conf;
}

// The lines of the server's output, each without its time stamp.
std::vector<std::string> outputLines(string_view out) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < out.size()) {
        size_t nl = out.find('\n', pos);
        // The last line is taken even without a line break.
        if (nl == string_view::npos) nl = out.size();
        string_view l = out.substr(pos, nl - pos);
        pos = nl + 1;
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        // "20-Dec-2026 15:55:19.800 text"
        if (l.size() > 25 && l[2] == '-' && l[6] == '-' && l[11] == ' ' && l[24] == ' ') l.remove_prefix(25);
        lines.emplace_back(l);
    }
    return lines;
}

// The whole line must match, so a longer line that merely contains "running" is not taken for the
// sign that the server is up.
bool hasLine(const std::vector<std::string>& lines, string_view text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Which zones the server loaded, and its words about those it did not.
void readLoadResults(const std::vector<std::string>& lines, string_view conf, std::vector<ZoneTestResult>& zones) {
    std::unordered_map<std::string, size_t> byName;
    for (size_t i = 0; i < zones.size(); ++i) {
        std::string n = zones[i].zone;
        // The server's messages name zones without the final dot, so the lookup uses that form.
        if (n.size() > 1 && n.back() == '.') n.pop_back();
        byName[n] = i;
    }
    std::vector<uint8_t> loaded(zones.size(), 0);
    std::vector<std::vector<size_t>> about(zones.size());
    std::vector<std::string> files(zones.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string& l = lines[k];
        if (!l.starts_with("zone ")) continue;
        // In "zone example.com/IN: loaded serial 5" the name runs from 5 to the slash at 16, and
        // the message starts 5 characters after the slash.
        const size_t slash = l.find("/IN: ", 5);
        if (slash == std::string::npos) continue;
        std::string name = platform::toLowerAscii(string_view(l).substr(5, slash - 5));
        if (name.size() > 1 && name.back() == '.') name.pop_back();
        auto it = byName.find(name);
        if (it == byName.end()) continue;
        const string_view rest = string_view(l).substr(slash + 5);
        if (rest.starts_with("loaded serial")) loaded[it->second] = 1;
        about[it->second].push_back(k);
        // A failed load names the zone's file here. It is remembered because the detailed messages
        // begin with the file and not with the zone.
        constexpr string_view from = "loading from master file ";
        if (rest.starts_with(from)) {
            const size_t end = rest.find(" failed");
            if (end != string_view::npos) files[it->second] = std::string(rest.substr(from.size(), end - from.size()));
        }
    }
    for (size_t i = 0; i < zones.size(); ++i) {
        if (loaded[i]) continue;
        zones[i].refused = true;
        std::vector<size_t> mine = about[i];
        if (!files[i].empty()) {
            const std::string a = "dns_master_load: " + files[i] + ":";
            const std::string b = files[i] + ":";
            for (size_t k = 0; k < lines.size(); ++k)
                if (lines[k].starts_with(a) || lines[k].starts_with(b)) mine.push_back(k);
        }
        // Line numbers are collected from two searches; sorting puts them back in the order of the
        // output, and a line found twice is kept once.
        std::sort(mine.begin(), mine.end());
        mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
        for (size_t k : mine) zones[i].serverWords.push_back(lines[k]);
        if (zones[i].serverWords.empty()) {
            // A zone the configuration could not hold: its comment there says why.
            std::string name = zones[i].zone;
            if (name.size() > 1 && name.back() == '.') name.pop_back();
            for (const std::string& c : outputLines(conf)) {
                if (!c.starts_with("// ")) continue;
                // The search runs on a lower-case copy because zone names are in lower case; the
                // comment is shown as it was written.
                const std::string l = platform::toLowerAscii(c);
                const size_t at = l.find(name);
                if (at == std::string::npos) continue;
                const size_t end = at + name.size();
                // The name must stand as a word of its own, with a blank or the line's edge before
                // it and a blank, a dot or the end after it. "example.com" is thus not found in
                // "myexample.com".
                const bool whole = (at == 0 || l[at - 1] == ' ' || l[at - 1] == '\t') &&
                                   (end == l.size() || l[end] == ' ' || l[end] == '\t' || l[end] == '.');
                if (whole) zones[i].serverWords.push_back("The test configuration: " + c.substr(3));
            }
        }
        // A refused zone thus has at least one line to show.
        if (zones[i].serverWords.empty()) zones[i].serverWords.push_back("The server did not load this zone.");
    }
}

std::string tail(const std::string& s, size_t most) { return s.size() <= most ? s : s.substr(s.size() - most); }

}  // namespace

// ------------------------------------------------------------ public

size_t TestReport::failedZones() const {
    size_t n = 0;
    for (const auto& z : zones)
        if (!z.passed()) ++n;
    return n;
}

TestSetup::TestSetup(TestSetup&& o) noexcept
    : error(std::move(o.error)),
      zones(std::move(o.zones)),
      folder(std::move(o.folder)),
      confFile(std::move(o.confFile)),
      dataFolder(std::move(o.dataFolder)),
      port(o.port) {
    // The source must forget the folder explicitly: a moved-from path may still hold its text, and
    // its destructor would then delete the folder the new object uses.
    o.folder.clear();
}

TestSetup& TestSetup::operator=(TestSetup&& o) noexcept {
    if (this != &o) {
        // The folder this object owned so far is removed first, since nothing would refer to it
        // after the assignment.
        removeFolder();
        error = std::move(o.error);
        zones = std::move(o.zones);
        folder = std::move(o.folder);
        confFile = std::move(o.confFile);
        dataFolder = std::move(o.dataFolder);
        port = o.port;
        o.folder.clear();
    }
    return *this;
}

TestSetup::~TestSetup() { removeFolder(); }

void TestSetup::removeFolder() {
    // An empty path means that no folder is owned, as after a move or an earlier removal. Errors
    // of the removal are not reported.
    if (folder.empty()) return;
    std::error_code ec;
    fs::remove_all(folder, ec);
    folder.clear();
}

// Reads a zone's text with the zone itself as the first origin. With an empty include function,
// $INCLUDE lines add no records.
std::vector<ExpectedRecord> ExpectedRecords(std::string_view text, std::string_view zone, const IncludeFn& include) {
    const std::string z = absoluteZone(zone);
    masterfile::Context ctx(z);
    bool soaSeen = false;
    std::vector<ExpectedRecord> out;
    readRecords(text, ctx, z, include, 0, soaSeen, out);
    return out;
}

std::vector<TestZone> TestZonesOf(const Workspace& ws) {
    std::vector<TestZone> zones;
    const std::string& data = ws.maindata.datapath;
    auto fileOf = [&](string_view text) -> fs::path {
        // Tries to find the file, then to work out where it would be, and last takes the text as
        // it stands. A zone without a file that can be found is thus still in the list.
        if (auto p = platform::locate(ws.drives, data, text)) return *p;
        if (auto p = platform::resolve(ws.drives, data, text)) return *p;
        return fs::path(std::string(text));
    };
    // Names and files are parallel lists matched by position; entries without a partner are left
    // out.
    const size_t n = std::min(ws.maindata.primdns.size(), ws.maindata.primfiles.size());
    for (size_t i = 0; i < n; ++i)
        zones.push_back({absoluteZone(ws.maindata.primdns[i]), fileOf(ws.maindata.primfiles[i]), false});
    // Reverse zones: the boot file's "primary ZONE FILE" lines kept apart.
    for (const std::string& line : ws.main.revprimlines) {
        const std::string code = BootDirective(line);
        const string_view zone = fieldAt(code, 2);
        const string_view file = fieldAt(code, 3);
        // A line that lacks its zone or its file is passed over.
        if (zone.empty() || file.empty()) continue;
        zones.push_back({absoluteZone(zone), fileOf(file), true});
    }
    return zones;
}

namespace {

// The configuration of a run, for its zones, folder and port; "" with
// `error` set when there is none.
using Composer = std::function<std::string(const TestSetup& s, std::string& error)>;

// Makes the folder and finds the port before it calls compose, because the configuration contains
// both. A failure is returned in s.error, and a folder made by then is removed along with the
// setup.
TestSetup prepare(std::vector<TestZone> zones, const fs::path& dataFolder, const Composer& compose) {
    TestSetup s;
    for (TestZone& z : zones) {
        z.name = absoluteZone(z.name);
        if (z.file.is_relative()) z.file = dataFolder / z.file;
        // Recognises reverse zones by their name. A mark the caller has set already is kept.
        if (!z.reverse) z.reverse = within(z.name, "in-addr.arpa.") || within(z.name, "ip6.arpa.");
    }
    s.zones = std::move(zones);
    s.dataFolder = dataFolder;
    if (s.zones.empty()) {
        s.error = "The server has no primary zones to test.";
        return s;
    }
    std::string tmpl = (fs::temp_directory_path() / "vardolin-testserver-XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so tmpl holds the real path
    // afterwards.
    if (!::mkdtemp(tmpl.data())) {
        s.error = std::string("No folder for the test server could be made: ") + std::strerror(errno) + ".";
        return s;
    }
    s.folder = tmpl;
    s.port = freePort();
    if (s.port == 0) {
        s.error = "No free port on 127.0.0.1 was found for the test server.";
        return s;
    }
    s.confFile = s.folder / "named.conf";
    std::string error;
    const std::string conf = compose(s, error);
    if (conf.empty()) s.error = error;
    if (conf.empty()) return s;
    const platform::WriteResult w = platform::writeFileAtomic(s.confFile, conf);
    if (!w) s.error = "The test configuration could not be written: " + w.error + ".";
    return s;
}

}  // namespace

TestSetup PrepareTestServer(std::vector<TestZone> zones, const fs::path& dataFolder) {
    // The composer for a bare zone list cannot fail, so it leaves the error parameter unused.
    return prepare(std::move(zones), dataFolder, [](const TestSetup& s, std::string&) {
        return composeTestConf(s.zones, s.dataFolder, s.folder, s.port);
    });
}

TestSetup PrepareTestServer(const Workspace& ws) {
    if (ws.maindata.tobeloaded.empty() || ws.main.servername == "Not Loaded") {
        TestSetup s;
        s.error = "No server is loaded. Select a server first.";
        return s;
    }
    fs::path data;
    if (auto p = platform::locate(ws.drives, {}, ws.maindata.datapath)) data = *p;
    else if (auto r = platform::resolve(ws.drives, {}, ws.maindata.datapath)) data = *r;
    std::optional<fs::path> boot = platform::locate(ws.drives, {}, ws.maindata.tobeloaded);
    if (!boot) {
        TestSetup s;
        s.error = "The boot file " + ws.maindata.tobeloaded + " cannot be found.";
        return s;
    }
    // The server's own configuration in its test form.
    const std::string server = ws.maindata.tobelname;
    // The lambda refers to local variables, which is allowed because prepare() calls it before
    // returning and does not keep it.
    return prepare(TestZonesOf(ws), data, [&](const TestSetup& s, std::string& error) {
        NamedConfOptions o;
        o.test = true;
        o.listenAddress = "127.0.0.1";
        o.listenPort = s.port;
        o.workFolder = s.folder;
        std::string conf = ComposeNamedConf(ws, server, *boot, LoadBind9Settings(ws, server), o);
        if (conf.empty()) {
            error = "The boot file " + boot->string() + " could not be read.";
            return conf;
        }
        return exclusiveAndSilent(std::move(conf));
    });
}

// Runs the whole test for one setup. Each early return leaves completed unset and the reason in
// error or cancelled. The folder is gone afterwards in any case, so the setup cannot be run a
// second time.
TestReport RunTestServer(TestSetup& setup, const TestProgressFn& progress) {
    TestReport report;
    report.folder = setup.folder;
    report.port = setup.port;
    // The folder goes, whichever way this ends.
    struct FolderGuard {
        TestSetup& s;
        ~FolderGuard() { s.removeFolder(); }
    } folderGuard{setup};

    if (!setup.error.empty()) {
        report.error = setup.error;
        return report;
    }
    // Reports a stage and notes a cancellation when the callback returns false. Without a callback
    // the run cannot be cancelled.
    auto go = [&](TestStage stage, size_t done = 0, size_t total = 0) {
        if (progress && !progress({stage, done, total})) {
            report.cancelled = true;
            return false;
        }
        return true;
    };
    if (!go(TestStage::Starting)) return report;

    // The sbin folders are named because they are often not on an ordinary user's search path.
    const auto named = platform::findProgram("named", {"/usr/sbin", "/usr/local/sbin", "/sbin"});
    if (!named) {
        report.error = "BIND 9 (named) is not installed; the test server needs it.";
        return report;
    }

    for (const TestZone& z : setup.zones) {
        ZoneTestResult r;
        r.zone = z.name;
        r.reverse = z.reverse;
        // One result per zone in the order of setup.zones. The load results and Question::zone
        // both rely on equal indexes.
        report.zones.push_back(std::move(r));
    }

    // Declared after folderGuard and so destroyed before it: on an early return the server has
    // stopped before its folder is deleted.
    ThrowawayServer server;
    std::string error;
    // With -g named stays in the foreground and logs to its error output, which the pipe collects.
    // -4 limits it to IPv4.
    if (!server.start(*named, {"-g", "-4", "-c", setup.confFile.string()}, error)) {
        report.error = error;
        return report;
    }
    report.pid = server.pid();

    // Until it has loaded its zones and runs, or gives up.
    const auto until = Clock::now() + kStartBound;
    std::vector<std::string> lines;
    while (true) {
        if (!go(TestStage::Loading)) return report;
        const std::string out = server.output();
        lines = outputLines(out);
        // Both lines are needed before asking, since the server can run while zones are still
        // loading.
        if (hasLine(lines, "running") && hasLine(lines, "all zones loaded")) break;
        if (!server.alive()) {
            // The end of the process can be noticed before the reader thread has taken the last
            // lines. The wait is a little longer than one 50 ms poll of that thread.
            std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the last of its output
            report.serverOutput = tail(server.output(), 8000);
            report.error = "The test server stopped before it answered.";
            return report;
        }
        if (Clock::now() > until) {
            report.serverOutput = tail(out, 8000);
            report.error = "The test server did not finish loading its zones in time.";
            return report;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    for (const std::string& l : lines)
        if (l.find("address in use") != std::string::npos) {
            // Lets TestActiveServer() tell this case, which a new port can cure, from the other
            // errors.
            report.portInUse = true;
            report.error = "Another program uses port " + std::to_string(setup.port) + " on 127.0.0.1.";
            return report;
        }
    // The configuration is read back from the file so that its comments can explain zones that it
    // could not include.
    readLoadResults(lines, platform::readFile(setup.confFile).value_or(""), report.zones);
    if (!go(TestStage::Started)) return report;

    // What the zone files say.
    std::unordered_set<std::string> served;
    for (const TestZone& z : setup.zones) served.insert(z.name);
    std::vector<Question> qs;
    for (size_t zi = 0; zi < setup.zones.size(); ++zi) {
        // A refused zone counts as failed already, and questions about it would only repeat that.
        if (report.zones[zi].refused) continue;
        const TestZone& z = setup.zones[zi];
        // An included file is found as the server finds it: against its folder.
        auto include = [&](string_view file) -> std::optional<std::string> {
            fs::path p(std::string{file});
            if (p.is_relative()) p = setup.dataFolder / p;
            return platform::readFile(p);
        };
        const std::optional<std::string> text = platform::readFile(z.file);
        if (!text) {
            report.zones[zi].failures.push_back({z.name + " SOA", {}, {}, "the zone file could not be read"});
            continue;
        }
        std::vector<ExpectedRecord> recs = ExpectedRecords(*text, z.name, include);
        // Delegations: below them the zone gives referrals, not answers.
        std::vector<std::string> cuts;
        // An NS record below the zone's own name marks a delegation, while those at the zone's top
        // belong to the zone itself.
        for (const auto& r : recs)
            if (r.type == kNs && r.owner != z.name) cuts.push_back(r.owner);
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        const std::unordered_set<std::string> cutSet(cuts.begin(), cuts.end());
        auto skipped = [&](const ExpectedRecord& r) {
            // Walks from the record's owner up to the zone. If example.com. delegates
            // sub.example.com., the NS question for sub is kept, because the referral carries that
            // data, but the address of ns1.sub.example.com. is skipped. If sub is also served as a
            // zone here, both are skipped.
            for (string_view n = r.owner; n != z.name && n != "."; n = parentOf(n)) {
                const std::string s(n);
                if (served.count(s)) return true;  // answered from a zone of its own
                if (cutSet.count(s) && !(n == r.owner && r.type == kNs)) return true;
            }
            return false;
        };
        std::unordered_map<std::string, size_t> index;
        const size_t first = qs.size();
        for (auto& r : recs) {
            if (skipped(r)) continue;
            std::string key = r.owner;
            key.push_back(' ');
            key += typeName(r.type);
            // Records with the same owner and type share one question, as the server returns them
            // together: two MX records of a name give one question with two expected entries.
            auto [it, fresh] = index.emplace(key, qs.size());
            if (fresh) {
                Question q;
                q.name = r.owner;
                q.type = r.type;
                q.zone = zi;
                qs.push_back(std::move(q));
            }
            qs[it->second].expected.push_back(std::move(r.data));
        }
        for (size_t i = first; i < qs.size(); ++i) {
            auto& e = qs[i].expected;
            // Brought into the order parseReply() gives its data, so that the two lists can be
            // compared with ==.
            std::sort(e.begin(), e.end());
            e.erase(std::unique(e.begin(), e.end()), e.end());
        }
        // The questions of this zone are those added since first.
        report.zones[zi].questions = qs.size() - first;
    }
    report.questions = qs.size();

    if (!askAll(setup.port, qs, progress, error)) {
        report.cancelled = true;
        return report;
    }
    if (!error.empty()) {
        report.error = error;
        return report;
    }
    // Silence on every question points to the server and not to the zones, so it becomes one error
    // instead of a failure per question.
    if (!qs.empty() && std::none_of(qs.begin(), qs.end(), [](const Question& q) { return q.answer.got; })) {
        report.error = "The test server did not answer on 127.0.0.1 port " + std::to_string(setup.port) + ".";
        report.serverOutput = tail(server.output(), 8000);
        return report;
    }

    for (Question& q : qs) {
        const Answer& a = q.answer;
        // Missing, extra and changed records all make the lists differ, so each of them is a
        // failure.
        if (a.got && a.rcode == 0 && a.data == q.expected) continue;
        TestFailure f;
        f.question = q.name + " " + typeName(q.type);
        f.expected = q.expected;
        f.received = a.data;
        // The status stays empty when records came without an error code but differ from the file;
        // the two lists then explain the failure by themselves.
        if (!a.got) f.status = "no answer";
        else if (a.rcode == 3) f.status = "no such name";
        else if (a.rcode == 5) f.status = "refused";
        else if (a.rcode == 2) f.status = "server failure";
        else if (a.rcode != 0) f.status = "error " + std::to_string(a.rcode);
        else if (a.data.empty()) f.status = "no records";
        report.zones[q.zone].failures.push_back(std::move(f));
    }

    go(TestStage::Stopping);
    server.stop();
    report.completed = true;
    return report;
}

TestReport TestActiveServer(const Workspace& ws, const TestProgressFn& progress) {
    TestReport report;
    // Each attempt prepares anew and so gets another folder and a newly chosen port. Only a port
    // taken by another program leads to a further attempt, and after the third the last report is
    // returned.
    for (int attempt = 0; attempt < 3; ++attempt) {
        TestSetup setup = PrepareTestServer(ws);
        report = RunTestServer(setup, progress);
        if (!report.portInUse) break;
    }
    return report;
}

std::string ZoneResultText(const ZoneTestResult& z) {
    std::string s = z.zone + (z.passed() ? "  passed" : "  FAILED");
    // A refused zone was not asked about, so the server's messages take the place of question
    // counts.
    if (z.refused) {
        s += "  (the server refused to load it)\n";
        for (const auto& w : z.serverWords) s += "    " + w + "\n";
        return s;
    }
    s += "  (" + std::to_string(z.questions) + " questions";
    if (!z.failures.empty()) s += ", " + std::to_string(z.failures.size()) + " answered differently";
    s += ")\n";
    auto list = [](const std::vector<std::string>& v) {
        std::string out;
        // Puts the comma before each entry but the first; an empty list is shown as "(none)".
        for (const auto& x : v) out += (out.empty() ? "" : ", ") + x;
        return out.empty() ? std::string("(none)") : out;
    };
    for (const auto& f : z.failures) {
        s += "    question: " + f.question + "\n";
        s += "      expected: " + list(f.expected) + "\n";
        s += "      received: " + (f.status.empty() ? list(f.received) : list(f.received) + " - " + f.status) + "\n";
    }
    return s;
}

std::string TestReportText(const TestReport& r) {
    std::string s;
    // An error goes before everything else, since the zone results are then incomplete. The zone
    // list and totals are shown for a run with neither an error nor a cancellation.
    if (!r.error.empty()) {
        s += r.error + "\n";
        // The output can end in the middle of a line, so a line break is added where it is
        // missing.
        if (!r.serverOutput.empty()) s += r.serverOutput + (r.serverOutput.back() == '\n' ? "" : "\n");
        return s;
    }
    if (r.cancelled) return "The test was cancelled.\n";
    for (const auto& z : r.zones) s += ZoneResultText(z);
    const size_t failed = r.failedZones();
    s += std::to_string(r.zones.size()) + " zones tested, " + std::to_string(r.zones.size() - failed) + " passed, " +
         std::to_string(failed) + " failed.\n";
    return s;
}

}  // namespace vardolin
