#include "zones/masterfile.h"

#include <cstdint>
#include <cstring>

#include "platform/ascii.h"
#include "zones/zonelines.h"

namespace vardolin::masterfile {

namespace {

using platform::equalsIgnoreCase;
using platform::lowerAscii;
using platform::toLowerAscii;
using std::string_view;

// The end of the physical line starting at `pos` (the position of its LF, or
// the text's end) and the position after its line break.
size_t lineEnd(string_view text, size_t pos, size_t& next) {
    size_t nl = text.find('\n', pos);
    if (nl == string_view::npos) {
        next = text.size();
        return text.size();
    }
    next = nl + 1;
    return nl;
}

// The characters that mean something to the scanner beyond being text.
struct Special {
    bool table[256] = {};
    constexpr Special() {
        for (unsigned char c : {'(', ')', '"', ';', '\\'}) table[c] = true;
    }
};
constexpr Special kSpecial;

// Whether one of the eight bytes of `w` is a special character: eight bytes
// of ordinary text are skipped at once.
inline bool anySpecial(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    const auto has = [w](unsigned char c) {
        const uint64_t x = w ^ (kOnes * c);
        return ((x - kOnes) & ~x & kHighs) != 0;  // a byte of x is zero
    };
    return has('(') || has(')') || has('"') || has(';') || has('\\');
}

// What a character is to the quick split of a line: part of a field, a
// separator (blank, tab, carriage return), one of the special characters
// that only the full scan reads, or the line's end.
enum PlainChar : uint8_t { kFieldChar, kSepChar, kSpecialChar, kEndChar };
struct PlainChars {
    PlainChar table[256] = {};
    constexpr PlainChars() {
        for (unsigned char c : {' ', '\t', '\r'}) table[c] = kSepChar;
        for (unsigned char c : {'(', ')', '"', ';', '\\'}) table[c] = kSpecialChar;
        table[static_cast<unsigned char>('\n')] = kEndChar;
    }
};
constexpr PlainChars kPlainChars;

// Parenthesis depth change of one physical line, quotes and comments
// respected; `comment` is set when the line holds a ";" outside quotes.
// `depth` runs on from the lines before; `negative` is set when a ")"
// closes more than was opened.
int parenDelta(string_view line, bool& comment, bool& negative, int depth = 0) {
    bool quoted = false;
    const size_t n = line.size();
    for (size_t i = 0; i < n; ++i) {
        // Ordinary text is skipped eight bytes, then a byte, at a time.
        for (uint64_t w; i + 8 <= n; i += 8) {
            std::memcpy(&w, line.data() + i, 8);
            if (anySpecial(w)) break;
        }
        while (i < n && !kSpecial.table[static_cast<unsigned char>(line[i])]) ++i;
        if (i >= n) break;
        const char c = line[i];
        if (c == '\\') {
            ++i;
            continue;
        }
        if (quoted) {
            if (c == '"') quoted = false;
            continue;
        }
        if (c == '"') quoted = true;
        else if (c == ';') {
            comment = true;
            break;
        } else if (c == '(') ++depth;
        else if (c == ')') {
            --depth;
            if (depth < 0) negative = true;
        }
    }
    return depth;
}

// The physical line at `pos`, walked once: its end (the position of its LF,
// or the text's end) in `end`, and, when it holds no special character, its
// first `most` fields in `out` as tokens() finds them (true). False, with
// `out` not to be used, when it holds one. On a true return, `keys` holds the
// record tests of the line (the text up to its end, a final CR left out) and
// `keysOk` says whether they are right: they are not where a tab or another
// carriage return separates fields, which scanKeys() does not take for blanks.
bool plainLine(string_view text, size_t pos, std::vector<string_view>& out, size_t most, size_t& end,
               zonelines::KeyWalk& keys, bool& keysOk) {
    out.clear();
    keys = {};
    keysOk = true;
    const PlainChar* cls = kPlainChars.table;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = pos;
    const char* chars = text.data();
    while (true) {
        // Runs of blanks go eight at a time; a tab or a carriage return
        // separates as well.
        const size_t sepStart = i;
        while (true) {
            i = zonelines::nextNonBlank(chars, i, n);
            if (i >= n || cls[p[i]] != kSepChar) break;
            // Only a carriage return that ends the line is no separator.
            if (p[i] == '\t' || (i + 1 < n && p[i + 1] != '\n')) keysOk = false;
            ++i;
        }
        const bool ends = i >= n || cls[p[i]] == kEndChar;
        if (i > sepStart && p[sepStart] == ' ') {
            // A run of blanks counts unless it starts at the line's final
            // character (a carriage return before the end left out).
            size_t last = i;
            if (ends && last > sepStart && p[last - 1] == '\r') --last;
            if (!ends || sepStart + 1 < last) keys.blanks();
        }
        const size_t start = i;
        while (i < n && cls[p[i]] == kFieldChar) ++i;
        if (i > start) {
            if (out.size() < most) out.push_back(text.substr(start, i - start));
            if (i < n && p[i] == ' ') keys.run(text.substr(start, i - start), start > pos);
        }
        if (i >= n || cls[p[i]] == kEndChar) {
            end = i;
            return true;
        }
        if (cls[p[i]] == kSpecialChar) {
            const void* nl = std::memchr(p + i, '\n', n - i);
            end = nl ? size_t(static_cast<const unsigned char*>(nl) - p) : n;
            return false;
        }
    }
}

}  // namespace

void tokens(string_view text, std::vector<string_view>& out) { tokens(text, out, SIZE_MAX); }

namespace {

// What a character is to the tokenizer: part of a token, a separator (a blank,
// a line break or a parenthesis), or the start of a comment, a quoted text or
// an escape.
enum TokenChar : uint8_t { kPart, kSeparator, kComment, kQuote, kEscape };
struct TokenChars {
    TokenChar table[256] = {};
    constexpr TokenChars() {
        for (unsigned char c : {' ', '\t', '\r', '\n', '(', ')'}) table[c] = kSeparator;
        table[static_cast<unsigned char>(';')] = kComment;
        table[static_cast<unsigned char>('"')] = kQuote;
        table[static_cast<unsigned char>('\\')] = kEscape;
    }
};
constexpr TokenChars kTokenChars;

// The data tokens of a text one at a time, as tokens() finds them: a reader
// that needs only the first few does not go through the rest of the line.
class TokenCursor {
public:
    explicit TokenCursor(string_view text) : text_(text) {}

    bool next(string_view& token) {
        const string_view text = text_;
        const size_t n = text.size();
        const TokenChar* kind = kTokenChars.table;
        auto at = [&](size_t k) { return kind[static_cast<unsigned char>(text[k])]; };
        size_t i = pos_;
        while (i < n) {
            const char c = text[i];
            if (at(i) == kSeparator) {
                ++i;
                continue;
            }
            if (c == ';') {
                while (i < n && text[i] != '\n') ++i;
                continue;
            }
            const size_t start = i;
            if (c == '"') {
                ++i;
                while (i < n && text[i] != '"' && text[i] != '\n') {
                    if (text[i] == '\\') ++i;
                    ++i;
                }
                if (i < n && text[i] == '"') ++i;
            } else {
                while (i < n) {
                    const TokenChar k = at(i);
                    if (k == kPart) ++i;
                    else if (k == kEscape) i += 2;
                    else break;
                }
            }
            token = text.substr(start, std::min(i, n) - start);
            pos_ = i;
            return true;
        }
        pos_ = i;
        return false;
    }

private:
    string_view text_;
    size_t pos_ = 0;
};

}  // namespace

void tokens(string_view text, std::vector<string_view>& out, size_t most) {
    out.clear();
    TokenCursor cursor(text);
    string_view t;
    while (cursor.next(t)) {
        out.push_back(t);
        if (out.size() >= most) return;
    }
}

// At most one entry a line: room for them all at once, never a copy of the
// list half grown.
size_t mostEntries(string_view text) {
    size_t lines = 1;
    if (text.empty()) return lines;  // no memchr on an empty view's null data()
    for (const char* p = text.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', size_t(text.data() + text.size() - p)))); ++p)
        ++lines;
    return lines;
}

namespace {

// Calls `each` with every entry of the text in order.
template <class F>
void scanEach(string_view text, F&& each) {
    std::vector<string_view> toks;
    size_t pos = 0;
    uint32_t lineNo = 0;
    while (pos < text.size()) {
        Entry e;
        e.line = ++lineNo;
        const size_t start = pos;
        // Most lines hold no parenthesis, quote, comment or escape: their
        // end and their fields are found at once.
        size_t end = 0;
        zonelines::KeyWalk keys;
        bool keysOk = false;
        const bool plain = plainLine(text, pos, toks, 4, end, keys, keysOk);
        size_t next = end < text.size() ? end + 1 : text.size();
        string_view first = text.substr(pos, end - pos);
        bool comment = false, negative = false;
        int depth = plain ? 0 : parenDelta(first, comment, negative);
        pos = next;
        // A parenthesised entry goes on until its parentheses balance.
        while (depth > 0 && pos < text.size()) {
            ++lineNo;
            ++e.lines;
            end = lineEnd(text, pos, next);
            depth = parenDelta(text.substr(pos, end - pos), comment, negative, depth);
            pos = next;
        }
        if (plain && keysOk && e.lines == 1) {
            e.keysKnown = true;
            e.keys = keys.keys();
        }
        if (depth != 0 || negative) e.unbalanced = true;
        if (depth > 0) e.unclosed = true;
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        e.text = text.substr(start, stop - start);
        e.hasComment = comment;

        size_t firstChar = 0;
        while (firstChar < first.size() &&
               (first[firstChar] == ' ' || first[firstChar] == '\t' || first[firstChar] == '\r'))
            ++firstChar;
        if (firstChar == first.size()) {
            e.kind = EntryKind::Blank;
        } else if (first[firstChar] == ';') {
            e.kind = EntryKind::Comment;
        } else if (firstChar == 0 && first[0] == '$') {
            e.kind = EntryKind::Directive;
            tokens(e.text, toks, 2);
            e.ownerGiven = true;
            if (!toks.empty()) e.type = toks[0];
            if (toks.size() > 1) e.owner = toks[1];
        } else {
            e.kind = EntryKind::Record;
            e.ownerGiven = firstChar == 0;
            if (!plain || e.lines != 1) tokens(e.text, toks, 4);  // owner, time to live, class, type
            size_t k = 0;
            if (e.ownerGiven && k < toks.size()) e.owner = toks[k++];
            for (int pass = 0; pass < 2 && k < toks.size(); ++pass) {
                if (e.ttl.empty() && isTtl(toks[k])) e.ttl = toks[k++];
                else if (e.cls.empty() && isClass(toks[k])) e.cls = toks[k++];
                else break;
            }
            if (k < toks.size()) e.type = toks[k];
            // A blank line inside parentheses alone is still nothing.
            if (toks.empty()) e.kind = EntryKind::Blank;
        }
        each(e);
    }
}

}  // namespace

std::vector<Entry> scan(string_view text) {
    std::vector<Entry> entries;
    entries.reserve(mostEntries(text));
    scanEach(text, [&](const Entry& e) { entries.push_back(e); });
    return entries;
}

Entries::Entries(string_view text, const std::function<void(size_t, const Entry&)>& each) : text_(text) {
    static_assert(sizeof(Packed) <= 24);
    packed_.reserve(mostEntries(text));
    scanEach(text, [&](const Entry& e) {
        Packed p;
        p.off = uint32_t(e.text.data() - text.data());
        p.len = uint32_t(e.text.size());
        p.line = e.line;
        bool fits = e.lines <= UINT16_MAX;
        p.lines = uint16_t(e.lines);
        p.flags = uint8_t(uint8_t(e.kind) | (e.ownerGiven ? kOwnerGiven : 0) | (e.hasComment ? kHasComment : 0) |
                          (e.unbalanced ? kUnbalanced : 0) | (e.unclosed ? kUnclosed : 0));
        auto field = [&](string_view f, Field& out) {
            if (f.empty()) return;
            const size_t off = size_t(f.data() - e.text.data());
            if (off > UINT8_MAX || f.size() > UINT8_MAX) fits = false;
            else out = {uint8_t(off), uint8_t(f.size())};
        };
        field(e.owner, p.owner);
        field(e.ttl, p.ttl);
        field(e.cls, p.cls);
        field(e.type, p.type);
        if (!fits) wide_.emplace(uint32_t(packed_.size()), e);
        packed_.push_back(p);
        if (each) each(packed_.size() - 1, e);
    });
}

Entry Entries::operator[](size_t i) const {
    if (!wide_.empty())
        if (auto it = wide_.find(uint32_t(i)); it != wide_.end()) return it->second;
    const Packed& p = packed_[i];
    Entry e;
    e.text = text_.substr(p.off, p.len);
    e.line = p.line;
    e.lines = p.lines;
    e.kind = EntryKind(p.flags & kKindMask);
    e.ownerGiven = p.flags & kOwnerGiven;
    e.hasComment = p.flags & kHasComment;
    e.unbalanced = p.flags & kUnbalanced;
    e.unclosed = p.flags & kUnclosed;
    auto field = [&](const Field& f) { return f.len ? e.text.substr(f.off, f.len) : string_view(); };
    e.owner = field(p.owner);
    e.ttl = field(p.ttl);
    e.cls = field(p.cls);
    e.type = field(p.type);
    return e;
}

std::vector<string_view> physicalLines(string_view text) {
    std::vector<string_view> out;
    size_t pos = 0;
    while (true) {
        size_t nl = text.find('\n', pos);
        string_view l = text.substr(pos, nl == string_view::npos ? string_view::npos : nl - pos);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        out.push_back(l);
        if (nl == string_view::npos) break;
        pos = nl + 1;
    }
    return out;
}

bool isTtl(string_view t) {
    if (t.empty() || t[0] < '0' || t[0] > '9') return false;
    size_t i = 0;
    while (i < t.size()) {
        const size_t s = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        if (i == s) return false;
        if (i == t.size()) return true;
        switch (lowerAscii(t[i])) {
            case 'w':
            case 'd':
            case 'h':
            case 'm':
            case 's': ++i; break;
            default: return false;
        }
    }
    return true;
}

bool isClass(string_view t) {
    if (t.size() == 2 && lowerAscii(t[0]) == 'i' && lowerAscii(t[1]) == 'n') return true;  // nearly every class
    // Every class name begins with one of these letters.
    switch (lowerAscii(t.empty() ? ' ' : t[0])) {
        case 'i':
        case 'c':
        case 'h':
        case 'a':
        case 'n': break;
        default: return false;
    }
    for (string_view c : {"IN", "CH", "CHAOS", "HS", "HESIOD", "CS", "ANY", "NONE"})
        if (equalsIgnoreCase(t, c)) return true;
    if (t.size() > 5 && equalsIgnoreCase(t.substr(0, 5), "CLASS")) {
        for (char c : t.substr(5))
            if (c < '0' || c > '9') return false;
        return true;
    }
    return false;
}

std::string tabsToBlanks(string_view line) {
    std::string s(line);
    if (line.find('\t') == string_view::npos) return s;
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '"') quoted = !quoted;
        else if (c == '\t' && !quoted) s[i] = ' ';
    }
    return s;
}

// absolute() into a buffer the caller keeps, so that following a file's
// owners allocates nothing once the buffer is large enough.
void absoluteInto(std::string& r, string_view name, string_view origin) {
    r.clear();
    bool endsInDot = !name.empty() && name.back() == '.';
    if (endsInDot) {
        size_t bs = 0;
        for (size_t i = name.size() - 1; i > 0 && name[i - 1] == '\\'; --i) ++bs;
        if (bs % 2 == 1) endsInDot = false;
    }
    if (name == "@") {
        r.append(origin);
        return;
    }
    r.append(name);
    if (!endsInDot) {
        if (origin != ".") r.push_back('.');
        r.append(origin);
    }
    for (char& c : r) c = lowerAscii(c);
}

std::string absolute(string_view name, string_view origin) {
    if (name == "@") return std::string(origin);
    bool endsInDot = !name.empty() && name.back() == '.';
    if (endsInDot) {
        // "\." is an escaped dot inside the last label, not the root.
        size_t bs = 0;
        for (size_t i = name.size() - 1; i > 0 && name[i - 1] == '\\'; --i) ++bs;
        if (bs % 2 == 1) endsInDot = false;
    }
    if (endsInDot) return toLowerAscii(name);
    std::string r = toLowerAscii(name);
    if (origin != ".") r.push_back('.');
    r.append(toLowerAscii(origin));
    return r;
}

std::string relativeTo(string_view name, string_view origin) {
    if (equalsIgnoreCase(name, origin)) return "@";
    if (origin != "." && name.size() > origin.size() + 1 &&
        equalsIgnoreCase(name.substr(name.size() - origin.size()), origin) &&
        name[name.size() - origin.size() - 1] == '.')
        return std::string(name.substr(0, name.size() - origin.size() - 1));
    return std::string(name);
}

Context::Context(string_view zone) {
    std::string z = toLowerAscii(zone);
    if (z.empty() || z.back() != '.') z.push_back('.');
    if (z.size() > 1 && z == "..") z = ".";
    origin_ = z;
}

void Context::settle() const {
    if (!pending_) return;
    absoluteInto(owner_, pendingOwner_, origin_);
    pending_ = false;
}

void Context::follow(bool ownerGiven, string_view owner, string_view ttl, bool isSoa, uint32_t line) {
    if (ownerGiven) {
        pendingOwner_ = owner;
        pending_ = true;
    }
    // As record() keeps them, the text made (in place) only when it changes.
    auto holds = [&](char mark, string_view t, bool anyCase) {
        const string_view l = lastTtl_;
        return l.size() == t.size() + 1 && l[0] == mark &&
               (anyCase ? equalsIgnoreCase(l.substr(1), t) : l.substr(1) == t);
    };
    if (!ttl.empty()) {
        if (!holds('=', ttl, true)) {
            lastTtl_.assign("=").append(ttl);
            for (char& c : lastTtl_) c = lowerAscii(c);
        }
        lastLine_ = line;
    } else if (!defaultTtl_.empty()) {
        if (!holds('$', defaultTtl_, false)) lastTtl_.assign("$").append(defaultTtl_);
        lastLine_ = defaultLine_;
    } else if (lastTtl_.empty() && isSoa) {
        lastTtl_ = "SOA";
        lastLine_ = line;
    }
}

Meaning Context::record(bool ownerGiven, string_view owner, string_view ttl, bool isSoa, uint32_t line) {
    Meaning m;
    m.line = line;
    m.origin = origin_;
    m.originLine = originLine_;
    if (ownerGiven) {
        pending_ = false;
        absoluteInto(owner_, owner, origin_);
    } else {
        settle();
        m.owner = owner_;
    }
    if (!ttl.empty()) {
        m.ttl = "=" + toLowerAscii(ttl);
        lastTtl_ = m.ttl;
        lastLine_ = line;
    } else if (!defaultTtl_.empty()) {
        m.ttl = "$" + defaultTtl_;
        m.ttlLine = defaultLine_;
        lastTtl_ = m.ttl;
        lastLine_ = defaultLine_;
    } else if (!lastTtl_.empty()) {
        m.ttl = lastTtl_;
        m.ttlLine = lastLine_;
    } else if (isSoa) {
        m.ttl = "SOA";
        lastTtl_ = m.ttl;
        lastLine_ = line;
    } else {
        m.ttl = "?";
    }
    return m;
}

Meaning Context::directive(const Entry& e) {
    const string_view name = e.type;
    // What the directive's own records are read in: the origin, the owner a
    // record without one takes, the time to live one without one gets.
    settle();
    Meaning m;
    m.line = e.line;
    m.origin = origin_;
    m.originLine = originLine_;
    m.owner = owner_;
    if (!defaultTtl_.empty()) {
        m.ttl = "$" + defaultTtl_;
        m.ttlLine = defaultLine_;
    } else if (!lastTtl_.empty()) {
        m.ttl = lastTtl_;
        m.ttlLine = lastLine_;
    } else {
        m.ttl = "?";
    }

    // What the directive leaves unknown is marked by its place among such
    // directives, which the lines kept around it keep.
    const std::string mark = "?" + std::to_string(++unknown_);
    if (equalsIgnoreCase(name, "$ORIGIN")) {
        if (!e.owner.empty()) origin_ = absolute(e.owner, origin_);
        originLine_ = e.line;
    } else if (equalsIgnoreCase(name, "$TTL")) {
        defaultTtl_ = toLowerAscii(e.owner);
        defaultLine_ = e.line;
    } else if (equalsIgnoreCase(name, "$INCLUDE")) {
        // The owner and the origin come back after the included file; what
        // it does to the time to live is not known here.
        if (!defaultTtl_.empty()) {
            defaultTtl_ = mark;
            defaultLine_ = e.line;
        }
        lastTtl_ = mark;
        lastLine_ = e.line;
    } else {
        owner_ = mark;
        lastTtl_ = mark;
        lastLine_ = e.line;
        if (!defaultTtl_.empty() && !equalsIgnoreCase(name, "$GENERATE")) {
            defaultTtl_ = mark;
            defaultLine_ = e.line;
        }
    }
    return m;
}

}  // namespace vardolin::masterfile
