/*
 * Tests names and lines for simple properties, makes names absolute, and cuts lines into
 * blank-separated pieces. Two character tables are built at compile time, so testing a character
 * costs one lookup. A separator is code 32 only, and the field functions step through a line with
 * the same pair of skip helpers. Functions that return or fill string_views point into the
 * caller's text, which must outlive the result, while the std::string forms copy. Apart from the
 * constant tables there is no shared state, so no call depends on an earlier one.
 */
#include "core/text.h"

#include <algorithm>
#include <array>

#include "platform/ascii.h"

namespace vardolin {

namespace {

// The characters a name field may not hold.
constexpr std::array<bool, 256> makeBarredTable() {
    std::array<bool, 256> t{};
    constexpr std::string_view barred = " !\"#$%&()*+,/:;<=>?@[\\]^`{|}~";
    for (char c : barred) t[static_cast<unsigned char>(c)] = true;
    return t;
}
constexpr std::array<bool, 256> kBarred = makeBarredTable();

// Characters kept by StripToNameChars.
constexpr std::array<bool, 256> makeNameCharTable() {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[size_t(c)] = IsNameChar(static_cast<char>(c));
    return t;
}
constexpr std::array<bool, 256> kNameChar = makeNameCharTable();

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// True when `name` ends with "." + tld, compared without regard to ASCII case.
bool endsWithDotTld(std::string_view name, std::string_view tld) {
    // The size test comes first so that neither the subtraction nor name[start - 1] can run below
    // zero. For "a.com" and "com", start is 5 - 3 = 2 and name[1] is the dot.
    if (name.size() < tld.size() + 1) return false;
    size_t start = name.size() - tld.size();
    if (name[start - 1] != '.') return false;
    return equalsIgnoreCase(name.substr(start), tld);
}

// Position (0-based) of the first non-blank at or after `i`.
size_t skipBlanks(std::string_view s, size_t i) {
    while (i < s.size() && s[i] == ' ') ++i;
    return i;
}
size_t skipNonBlanks(std::string_view s, size_t i) {
    while (i < s.size() && s[i] != ' ') ++i;
    return i;
}

}  // namespace

// --- the named text tests ---

bool HasIllegalChars(std::string_view text) {
    // A lone "@" passes although the same character is barred in longer texts: "a@b" gives true.
    if (text == "@") return false;
    // The cast is needed because char may be signed: byte 0xE9 would otherwise index at -23. Bytes
    // from 128 up are not in the table's list and pass.
    for (char c : text)
        if (kBarred[static_cast<unsigned char>(c)]) return true;
    return false;
}

std::string QualifyName(std::string_view name, std::string_view zone) {
    if (endsWith(name, ".")) return std::string(name);
    std::string out;
    // The last zone.size() characters (all of the name when it is shorter)
    // compared exactly with the zone name: a shorter name can never match.
    if (endsWith(name, zone)) {
        out.reserve(name.size() + 1);
        out.append(name).push_back('.');
    } else {
        out.reserve(name.size() + zone.size() + 2);
        out.append(name).append(".").append(zone).push_back('.');
    }
    return out;
}

bool HasThreeDots(std::string_view text) {
    // Empty text counts as true here, while IsDottedQuad answers false for it.
    if (text.empty()) return true;
    return std::count(text.begin(), text.end(), '.') >= 3;
}

bool IsDottedQuad(std::string_view text) {
    if (text.empty()) return false;
    // With at least three dots present, none of the find calls below can return npos, so the
    // positions and their differences are real.
    if (std::count(text.begin(), text.end(), '.') < 3) return false;
    // Positions count from 1 as in the rule.
    const long p1 = long(text.find('.')) + 1;
    if (p1 > 4 || p1 == 1) return false;
    const long p2 = long(text.find('.', size_t(p1))) + 1;
    // The distance between two dots is the length of the part between them plus one: 4 allows
    // three characters and 1 means an empty part. The third part, tested below, may hold up to
    // five.
    if (p2 - p1 > 4 || p2 - p1 == 1) return false;
    const long p3 = long(text.find('.', size_t(p2))) + 1;
    if (p3 - p2 > 6 || p3 - p2 == 1) return false;
    const long r = long(text.size()) - p2;
    if (r > 8 || r == 2) return false;
    return true;
}

bool EndsWithTld(std::string_view name, const std::vector<std::string>& toplist) {
    // Stays empty when the name has no final dot, which switches off the second test in the loop.
    const std::string_view withoutDot = endsWith(name, ".") ? name.substr(0, name.size() - 1) : std::string_view{};
    for (const std::string& t : toplist) {
        if (endsWithDotTld(name, t)) return true;
        // "." + t + "." : the name without its final dot ends with "." + t.
        if (!withoutDot.empty() && endsWithDotTld(withoutDot, t)) return true;
    }
    return false;
}

std::string StripToNameChars(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (kNameChar[static_cast<unsigned char>(c)]) out.push_back(c);
    return out;
}

int CountBlankRuns(std::string_view line) {
    // Must come before remove_suffix, which is undefined on an empty view.
    if (line.empty()) return 0;
    // Without the last character, a single closing blank adds no run: "a b " counts 1 and "a b c"
    // counts 2.
    line.remove_suffix(1);
    int runs = 0;
    bool inRun = false;
    for (char c : line) {
        if (c == ' ') {
            if (!inRun) ++runs;
            inRun = true;
        } else {
            inRun = false;
        }
    }
    return runs;
}

bool IsDigitText(std::string_view text) { return text.size() == 1 && isDigit(text[0]); }

// A number begins at the first digit met outside a number, even inside a word, and runs to the
// next blank, so "a1b 2" gives the pieces "1b " and "2". A start below 1 is taken as 1, and a
// start past the end gives an empty result.
std::string ExtractNumbers(std::string_view line, int start) {
    std::string result;
    if (start < 1) start = 1;
    auto appendPiece = [&](std::string_view piece) {
        if (!result.empty()) result.push_back(' ');
        result.append(piece);
    };
    bool inNumber = false;
    bool inComment = false;
    size_t numberStart = 0;
    for (size_t p = size_t(start) - 1; p < line.size(); ++p) {
        const char c = line[p];
        if (c == ';') inComment = true;
        if (inComment) continue;
        if (isDigit(c) && !inNumber) {
            inNumber = true;
            numberStart = p;
        }
        if (inNumber && c == ' ') {
            // The piece keeps the blank that ended it, and appendPiece puts another before the
            // next one, so "10 20" comes back with two blanks between the numbers.
            appendPiece(line.substr(numberStart, p - numberStart + 1));
            inNumber = false;
        }
    }
    if (inNumber) appendPiece(line.substr(numberStart));
    return result;
}

// --- helpers ---

std::string toLowerAscii(std::string_view s) { return platform::toLowerAscii(s); }

std::string toUpperAscii(std::string_view s) { return platform::toUpperAscii(s); }

bool equalsIgnoreCase(std::string_view a, std::string_view b) { return platform::equalsIgnoreCase(a, b); }

bool lessIgnoreCase(std::string_view a, std::string_view b) { return platform::lessIgnoreCase(a, b); }

bool contains(std::string_view hay, std::string_view needle) { return hay.find(needle) != std::string_view::npos; }

bool startsWith(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }

bool endsWith(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

std::string_view trimBlanksView(std::string_view s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    // Cannot be npos, since a non-blank was found above. For "  a b " the bounds are 2 and 4,
    // giving three characters.
    const size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

std::string_view trimRightBlanksView(std::string_view s) {
    const size_t e = s.find_last_not_of(' ');
    if (e == std::string_view::npos) return {};
    return s.substr(0, e + 1);
}

std::string trimBlanks(std::string_view s) { return std::string(trimBlanksView(s)); }

std::string trimRightBlanks(std::string_view s) { return std::string(trimRightBlanksView(s)); }

void splitFieldsInto(std::string_view line, std::vector<std::string_view>& out) {
    out.clear();
    size_t i = skipBlanks(line, 0);
    // At the top of each round i stands on a non-blank or at the end, so no empty field can be
    // pushed.
    while (i < line.size()) {
        const size_t e = skipNonBlanks(line, i);
        out.push_back(line.substr(i, e - i));
        i = skipBlanks(line, e);
    }
}

std::vector<std::string> splitFields(std::string_view line) {
    std::vector<std::string> out;
    // Count first so the vector is allocated once.
    size_t count = 0;
    for (size_t i = skipBlanks(line, 0); i < line.size(); i = skipBlanks(line, skipNonBlanks(line, i))) ++count;
    out.reserve(count);
    for (size_t i = skipBlanks(line, 0); i < line.size();) {
        const size_t e = skipNonBlanks(line, i);
        out.emplace_back(line.substr(i, e - i));
        i = skipBlanks(line, e);
    }
    return out;
}

// Walks from the start of the line on each call. To read many fields of one line, splitFieldsInto
// does it in a single pass.
std::string_view fieldAt(std::string_view line, int n) {
    if (n < 1) return {};
    size_t i = skipBlanks(line, 0);
    for (int k = 1; i < line.size(); ++k) {
        const size_t e = skipNonBlanks(line, i);
        if (k == n) return line.substr(i, e - i);
        i = skipBlanks(line, e);
    }
    return {};
}

// A leading run counts, unlike in fieldAt: for " a b", n = 1 gives "a b" and n = 2 gives "b". When
// the n-th run closes the line the result is empty, just as when there is no such run.
std::string_view afterBlankRunView(std::string_view line, int n) {
    if (n < 1) return {};
    size_t i = 0;
    int runs = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            i = skipBlanks(line, i);
            if (++runs == n) return line.substr(i);
        } else {
            i = skipNonBlanks(line, i);
        }
    }
    return {};
}

std::string afterBlankRun(std::string_view line, int n) { return std::string(afterBlankRunView(line, n)); }

std::string before(std::string_view s, std::string_view sep) {
    const size_t p = s.find(sep);
    return std::string(p == std::string_view::npos ? s : s.substr(0, p));
}

std::string after(std::string_view s, std::string_view sep) {
    const size_t p = s.find(sep);
    if (p == std::string_view::npos) return {};
    return std::string(s.substr(p + sep.size()));
}

void sortIgnoreCase(std::vector<std::string>& items, bool unique) {
    // The stable sort keeps entries that differ only in case in their incoming order, which
    // decides the spelling that survives below: "COM" before "com" leaves "COM".
    std::stable_sort(items.begin(), items.end(),
                     [](const std::string& a, const std::string& b) { return lessIgnoreCase(a, b); });
    if (unique) {
        // std::unique compares neighbours only, so it relies on the sort above having brought
        // equal entries together.
        auto last = std::unique(items.begin(), items.end(),
                                [](const std::string& a, const std::string& b) { return equalsIgnoreCase(a, b); });
        items.erase(last, items.end());
    }
}

int findZoneEntry(const std::vector<std::string>& findlist, int from, std::string_view text) {
    for (size_t n = size_t(std::max(from, 0)); n < findlist.size(); ++n) {
        std::string_view zone = findlist[n];
        // Cuts at the last blank: "example.test 12" is searched as "example.test". Without a blank
        // rfind gives npos, and the min turns that into the full length.
        zone = zone.substr(0, std::min(zone.rfind(' '), zone.size()));
        if (contains(zone, text)) return int(n);
    }
    return -1;
}

}  // namespace vardolin
