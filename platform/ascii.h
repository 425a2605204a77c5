// ASCII case helpers. Names in zone, boot and settings files compare without
// regard to ASCII case only; bytes outside A-Z and a-z are never changed, so
// the result does not depend on the locale.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace vardolin::platform {

constexpr char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
constexpr char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

inline std::string toLowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

// The lower-cased form of `s` into `out`, which keeps its buffer: for loops
// over many names that would otherwise allocate a string each.
inline void toLowerAsciiInto(std::string_view s, std::string& out) {
    out.resize(s.size());
    std::transform(s.begin(), s.end(), out.begin(), lowerAscii);
}

inline std::string toUpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upperAscii(c);
    return out;
}

constexpr bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// a < b comparing ASCII-lower-cased forms, byte order otherwise.
constexpr bool lessIgnoreCase(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(lowerAscii(a[i]));
        const auto cb = static_cast<unsigned char>(lowerAscii(b[i]));
        if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
}

}  // namespace vardolin::platform
