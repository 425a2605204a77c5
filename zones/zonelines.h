// How the zone file reader recognises a record line. Shared by the reader and
// by the editors that must write only lines the reader takes back as they are.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vardolin::zonelines {

// Which record tests a line satisfies. Every test is "contains" on the raw
// line: "IN " and "SOA " anywhere for the SOA, " IN " and " KIND " for the
// records. One pass over the line's blank-separated runs decides them all: a
// run followed by a blank provides "IN " / "SOA " when it ends so; a run with a
// blank on both sides provides " IN ", " NS " and so on when it is that word.
struct Keys {
    bool soa = false, ns = false, mx = false, a = false, cname = false, rp = false, txt = false;
    // The runs of blanks of the line, the final character not counted (the
    // count the record forms are told apart by).
    int blankRuns = 0;
};

// The first blank at or after `i` (or `n`), eight characters at a time.
inline size_t nextBlank(const char* p, size_t i, size_t n) {
    constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull, blanks = 0x2020202020202020ull;
    while (std::endian::native == std::endian::little && i + 8 <= n) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        const uint64_t x = w ^ blanks;  // a zero byte where a blank was
        const uint64_t hit = (x - ones) & ~x & highs;
        if (hit) return i + size_t(std::countr_zero(hit) >> 3);  // the lowest hit is exact
        i += 8;
    }
    while (i < n && p[i] != ' ') ++i;
    return i;
}

// The first character at or after `i` that is not a blank (or `n`), eight
// characters at a time.
inline size_t nextNonBlank(const char* p, size_t i, size_t n) {
    constexpr uint64_t blanks = 0x2020202020202020ull;
    while (std::endian::native == std::endian::little && i + 8 <= n) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        const uint64_t x = w ^ blanks;  // zero bytes where blanks were
        if (x) return i + size_t(std::countr_zero(x) >> 3);
        i += 8;
    }
    while (i < n && p[i] == ' ') ++i;
    return i;
}

// The tests as a walk over a line's runs finds them: each run followed by a
// blank is handed to run(), each run of blanks to blanks(); keys() says what
// they add up to. Shared by scanKeys() and the reader's one-pass line split.
class KeyWalk {
public:
    // The run `t`, which does not begin the line when `inside`, and is
    // followed by a blank.
    void run(std::string_view t, bool inside) {
        if (t.ends_with("IN")) {
            inTail_ = true;
            if (inside && t.size() == 2) inWord_ = true;
        } else if (t.ends_with("SOA")) {
            soaTail_ = true;
        } else if (inside) {
            switch (t.size()) {
                case 1: seen_.a = seen_.a || t == "A"; break;
                case 2:
                    seen_.ns = seen_.ns || t == "NS";
                    seen_.mx = seen_.mx || t == "MX";
                    seen_.rp = seen_.rp || t == "RP";
                    break;
                case 3: seen_.txt = seen_.txt || t == "TXT"; break;
                case 5: seen_.cname = seen_.cname || t == "CNAME"; break;
                default: break;
            }
        }
    }
    // A run of blanks that does not start at the line's final character.
    void blanks() { ++seen_.blankRuns; }

    // The kinds count only on a line with " IN " in it.
    Keys keys() const {
        Keys k = inWord_ ? seen_ : Keys{};
        k.blankRuns = seen_.blankRuns;
        k.soa = inTail_ && soaTail_;
        return k;
    }

private:
    bool inTail_ = false, soaTail_ = false, inWord_ = false;
    Keys seen_;  // the kind words seen and the runs of blanks counted
};

inline Keys scanKeys(std::string_view line) {
    KeyWalk walk;
    const size_t n = line.size();
    size_t i = 0;
    while (i < n) {
        if (line[i] == ' ') {
            // A run counts unless it starts at the final character.
            if (i + 1 < n) walk.blanks();
            i = nextNonBlank(line.data(), i, n);
            continue;
        }
        const size_t s = i;
        i = nextBlank(line.data(), i, n);
        if (i == n) break;  // not followed by a blank: no test can use this run
        walk.run(line.substr(s, i - s), s > 0);
    }
    return walk.keys();
}

// The owner of a record line: the text before its first blank.
inline std::string_view ownerOf(std::string_view line) { return line.substr(0, std::min(line.find(' '), line.size())); }

// A TXT line is well formed with exactly three runs of blanks (the final
// character not counted); blanks inside a double-quoted text do not separate
// fields, so a contact text with blanks is one field.
inline int txtBlankRuns(std::string_view line) {
    if (line.empty()) return 0;
    line.remove_suffix(1);
    int runs = 0;
    bool inRun = false, quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == ' ' && !quoted) {
            if (!inRun) ++runs;
            inRun = true;
        } else {
            inRun = false;
        }
    }
    return runs;
}

// True when the reader takes the line as a record of that one kind only (no
// SOA, no other kind): `want` names the member of Keys that must be set.
inline bool onlyKind(std::string_view line, bool Keys::*want) {
    const Keys k = scanKeys(line);
    bool Keys::*all[] = {&Keys::soa, &Keys::ns, &Keys::mx, &Keys::a, &Keys::cname, &Keys::rp, &Keys::txt};
    for (auto m : all)
        if (k.*m != (m == want)) return false;
    return true;
}

}  // namespace vardolin::zonelines
