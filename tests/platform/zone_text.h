// The text of a large zone file, different for every generation number, made
// line by line so that a writer can send it out piece by piece. Shared by the
// save helper program and the tests that check what it left.
#pragma once

#include <cstddef>
#include <string>

namespace vardolin::testing {

inline std::string zoneLine(unsigned generation, unsigned k) {
    return "host" + std::to_string(k) + "  IN  A  10." + std::to_string(k % 250) + "." +
           std::to_string((k / 250) % 250) + "." + std::to_string(generation % 250) + "   ; generation " +
           std::to_string(generation) + "\r\n";
}

// Lines of the generation; about 4 MB, its length varying with the generation.
inline unsigned zoneLineCount(unsigned generation) { return 80000 + generation % 97; }

inline std::string zoneText(unsigned generation) {
    std::string out;
    for (unsigned k = 0, n = zoneLineCount(generation); k < n; ++k) out += zoneLine(generation, k);
    return out;
}

}  // namespace vardolin::testing
