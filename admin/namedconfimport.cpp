// Reading a BIND 9 configuration into boot file lines.
#include "admin/namedconfimport.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/safecopy.h"
#include "server/paths.h"

namespace vardolin {

namespace {

namespace fs = std::filesystem;

// Gap between the fields of a composed boot file line, as in "primary" + kFive + name + kFive +
// file. The cache line in NamedConfBootLines spells out its own spacing instead.
constexpr std::string_view kFive = "     ";

// ---------------------------------------------------------------------------
// Tokens and statements.

struct Token {
    // Word and String stay apart because the quotes carry meaning later: in a primaries list a
    // quoted entry names another list, while a bare one is an address.
    enum class Kind { Word, String, Open, Close, Semi };
    Kind kind;
    std::string text;
};

// Splits configuration text into words, quoted strings (without their
// quotes, escapes undone) and the punctuation "{", "}" and ";". Comments of
// the three kinds named reads are skipped, although the canonical form holds
// none. False, with `error` set, for an unterminated string or comment.
bool tokenize(std::string_view s, std::vector<Token>& out, std::string& error) {
    // One pass with `i` on the next unread byte. Each branch moves `i` forward, so the loop ends
    // on any input.
    size_t i = 0;
    const size_t n = s.size();
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (i < n) {
        const char c = s[i];
        if (isSpace(c)) {
            ++i;
        } else if (c == '#' || (c == '/' && i + 1 < n && s[i + 1] == '/')) {
            while (i < n && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            size_t end = s.find("*/", i + 2);
            if (end == std::string_view::npos) {
                error = "a comment is not closed";
                return false;
            }
            i = end + 2;
        } else if (c == '{' || c == '}' || c == ';') {
            out.push_back({c == '{' ? Token::Kind::Open : c == '}' ? Token::Kind::Close : Token::Kind::Semi, {}});
            ++i;
        } else if (c == '"') {
            std::string text;
            ++i;
            bool closed = false;
            while (i < n) {
                // A backslash takes the next character as it is, so \" adds a quote without ending
                // the string. A backslash that is the very last byte is kept as text, and the
                // string is then reported as not closed.
                if (s[i] == '\\' && i + 1 < n) {
                    text += s[i + 1];
                    i += 2;
                } else if (s[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    text += s[i++];
                }
            }
            if (!closed) {
                error = "a quoted string is not closed";
                return false;
            }
            out.push_back({Token::Kind::String, std::move(text)});
        } else {
            size_t b = i;
            while (i < n && !isSpace(s[i]) && s[i] != '{' && s[i] != '}' && s[i] != ';' && s[i] != '"') ++i;
            out.push_back({Token::Kind::Word, std::string(s.substr(b, i - b))});
        }
    }
    return true;
}

// Item holds statements and Stmt holds items, so one of them has to be declared ahead of the
// other.
struct Stmt;

// A word, a quoted string or a block of statements, in a statement's order.
struct Item {
    enum class Kind { Word, String, Block };
    Kind kind = Kind::Word;
    std::string text;
    std::vector<Stmt> block;
};

// `zone "a.test" in { ... };` becomes four items: the word zone, the string a.test, the word in
// and a block. The Reader's methods address them by these positions.
struct Stmt {
    std::vector<Item> items;

    // The text of item i when it is a word or string; empty otherwise.
    std::string_view text(size_t i) const {
        // The view points into the item's own string, so it is valid only while the statement
        // exists unchanged. An index past the end gives empty text, which lets callers ask for an
        // optional item without checking the count.
        if (i >= items.size() || items[i].kind == Item::Kind::Block) return {};
        return items[i].text;
    }
    bool isString(size_t i) const { return i < items.size() && items[i].kind == Item::Kind::String; }
    // Lower case, so callers compare with lower-case literals. Empty when the statement begins
    // with a block.
    std::string keyword() const { return toLowerAscii(text(0)); }
    // The first block, null when there is none.
    const std::vector<Stmt>* block() const {
        // The pointer leads into this statement. The Reader keeps such pointers in lists_, so the
        // parsed statements must stay in place until reading is over.
        for (const Item& it : items)
            if (it.kind == Item::Kind::Block) return &it.block;
        return nullptr;
    }
    // The words before the first block.
    size_t wordsBeforeBlock() const {
        // Strings count as words here, and so does the keyword. `zone "a.test" in {` gives 3,
        // which tells zone() that a class is present; without a block the result is the number of
        // items.
        size_t k = 0;
        while (k < items.size() && items[k].kind != Item::Kind::Block) ++k;
        return k;
    }
};

// Recursive descent over the tokens: parseStatements and parseStatement call each other, one level
// deeper for each block, and share the cursor i_. The cursor is not reset, so a Parser serves one
// run, and the token vector must outlive it. After a failure the output may hold the statements
// read so far; the caller discards them.
class Parser {
public:
    explicit Parser(const std::vector<Token>& t) : t_(t) {}

    bool parseAll(std::vector<Stmt>& out, std::string& error) {
        if (!parseStatements(out, false, 0, error)) return false;
        return true;
    }

private:
    // Statements up to the end (top level) or the "}" closing a block.
    bool parseStatements(std::vector<Stmt>& out, bool inBlock, int depth, std::string& error) {
        // Bounds the recursion, so that deeply nested input ends in an error instead of exhausting
        // the stack. The top level is depth 0: 64 blocks inside one another are read, a 65th is
        // refused.
        if (depth > 64) {
            error = "blocks are nested too deeply";
            return false;
        }
        for (;;) {
            if (i_ == t_.size()) {
                if (inBlock) {
                    error = "a block is not closed";
                    return false;
                }
                return true;
            }
            // The "}" is consumed here and not in parseStatement, which then carries on behind the
            // block and still expects the ";" of the statement around it.
            if (t_[i_].kind == Token::Kind::Close) {
                if (!inBlock) {
                    error = "a \"}\" closes no block";
                    return false;
                }
                ++i_;
                return true;
            }
            // Extra semicolons are passed over. As a "}" and the end of input are handled above,
            // parseStatement starts on a word, a string or a "{", and each stored statement has at
            // least one item.
            if (t_[i_].kind == Token::Kind::Semi) {
                ++i_;
                continue;
            }
            Stmt s;
            if (!parseStatement(s, depth, error)) return false;
            out.push_back(std::move(s));
        }
    }

    // Items up to the ";" ending the statement.
    bool parseStatement(Stmt& s, int depth, std::string& error) {
        while (i_ < t_.size()) {
            const Token& tk = t_[i_];
            switch (tk.kind) {
                case Token::Kind::Semi: ++i_; return true;
                case Token::Kind::Close: error = "a statement lacks its \";\""; return false;
                case Token::Kind::Open: {
                    ++i_;
                    Item it;
                    it.kind = Item::Kind::Block;
                    if (!parseStatements(it.block, true, depth + 1, error)) return false;
                    s.items.push_back(std::move(it));
                    break;
                }
                case Token::Kind::Word:
                case Token::Kind::String:
                    s.items.push_back(
                        {tk.kind == Token::Kind::Word ? Item::Kind::Word : Item::Kind::String, tk.text, {}});
                    ++i_;
                    break;
            }
        }
        error = "the last statement lacks its \";\"";
        return false;
    }

    const std::vector<Token>& t_;
    size_t i_ = 0;
};

// ---------------------------------------------------------------------------
// Addresses.

bool parseIpv4(std::string_view s, unsigned& value) {
    // Accepts exactly four decimal parts of 0 to 255. On false, `value` may hold the parts read so
    // far and must not be used.
    value = 0;
    int parts = 0;
    size_t i = 0;
    while (parts < 4) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
        unsigned v = 0;
        // At most three digits are taken, so `v` stays small; a fourth digit is left standing and
        // fails the test for "." or for the end of the text.
        size_t b = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - b < 3) v = v * 10 + unsigned(s[i++] - '0');
        if (v > 255) return false;
        value = (value << 8) | v;
        ++parts;
        if (parts < 4) {
            if (i >= s.size() || s[i] != '.') return false;
            ++i;
        }
    }
    return i == s.size();
}

std::string ipv4Text(unsigned v) {
    return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 255) + "." + std::to_string((v >> 8) & 255) +
           "." + std::to_string(v & 255);
}

// "a.b.c.d/n" as a boot file network: "a.b.c.d" for /32, "a.b.c.d&mask"
// otherwise; a plain IPv4 address as it is. Empty for anything else.
std::string bootNetwork(std::string_view s) {
    size_t slash = s.find('/');
    unsigned addr = 0;
    // Without a slash, find gives npos and substr takes the whole text, so one call checks both
    // forms.
    if (!parseIpv4(s.substr(0, slash), addr)) return {};
    if (slash == std::string_view::npos) return std::string(s);
    std::string_view bits = s.substr(slash + 1);
    // Two digits are enough for a prefix of 0 to 32 and keep `n` from overflowing.
    if (bits.empty() || bits.size() > 2) return {};
    unsigned n = 0;
    for (char c : bits) {
        if (c < '0' || c > '9') return {};
        n = n * 10 + unsigned(c - '0');
    }
    if (n > 32) return {};
    if (n == 32) return ipv4Text(addr);
    const unsigned mask = n == 0 ? 0u : ~0u << (32 - n);
    return ipv4Text(addr) + "&" + ipv4Text(mask);
}

// A server address as the configuration prints it ("192.0.2.9/32") without
// a full-length prefix.
std::string hostAddress(std::string_view s) {
    // The colon tells the two families apart: /32 is a single host in IPv4, but in "2001:db8::/32"
    // it is a network and has to stay.
    if (endsWith(s, "/32") && s.find(':') == std::string_view::npos) s.remove_suffix(3);
    if (endsWith(s, "/128") && s.find(':') != std::string_view::npos) s.remove_suffix(4);
    return std::string(s);
}

// Digits only: no sign, no blanks, and empty text is not a number. The size is not checked, so a
// caller that converts the text must limit its length first, as reverseDisplay does.
bool isNumber(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The words of a statement from item `from` on (up to item `to`), joined by
// blanks; blocks shown as "{ ... }".
std::string wordsFrom(const Stmt& s, size_t from, size_t to = std::string::npos) {
    // Strings get their quotes back, but escapes are not restored; the result is used in notes for
    // the user and not as configuration text.
    std::string out;
    for (size_t i = from; i < s.items.size() && i < to; ++i) {
        if (!out.empty()) out += ' ';
        const Item& it = s.items[i];
        if (it.kind == Item::Kind::Block) out += "{ ... }";
        else if (it.kind == Item::Kind::String) out += "\"" + it.text + "\"";
        else out += it.text;
    }
    return out;
}

// ---------------------------------------------------------------------------
// The reading.

class Reader {
public:
    // The result, filled by read(). Zones are added as their statements are met, whereas options
    // are first gathered in the members below and become boot file lines in composeOptions. What
    // has no boot file line ends up in out.notes.
    ConfTakeover out;

    void read(const std::vector<Stmt>& top, std::string_view defaultDirectory) {
        // Names are collected in a pass of their own because a list, key or ACL may be defined
        // after the statement that uses it. When two lists share a name, the later one replaces
        // the earlier.
        for (const Stmt& s : top) {
            const std::string k = s.keyword();
            if ((k == "masters" || k == "primaries" || k == "remote-servers" || k == "parental-agents") &&
                s.isString(1) && s.block())
                lists_[std::string(s.text(1))] = s.block();
            if (k == "controls" && s.block()) collectKeys(*s.block());
            if (k == "acl" && s.isString(1)) acls_.insert(std::string(s.text(1)));
        }
        for (const Stmt& s : top) {
            const std::string k = s.keyword();
            if (k == "options") options(s);
            else if (k == "zone") zone(s);
            else if (k == "view") view(s);
            else if (k == "server") server(s);
            else if (k == "key") {
                // Keys named in a controls statement belong to the control channel and are passed
                // over; any other key is reported.
                if (!controlKeys_.count(std::string(s.text(1)))) note("key \"" + std::string(s.text(1)) + "\"");
            } else if (k == "acl" || k == "masters" || k == "primaries" || k == "remote-servers" || k == "controls") {
                // Named lists are read where they are used; the control
                // channel is the one Vardolin's configuration sets up.
            } else {
                // A quoted second item is added so that similar statements stay apart in the
                // notes, as in `dnssec-policy "std"`.
                std::string what = k;
                if (s.isString(1)) what += " \"" + std::string(s.text(1)) + "\"";
                note(what);
            }
        }
        // Has to come before cacheFile, which compares the root hints' path with out.directory.
        if (!out.directoryGiven) {
            out.directory = std::string(defaultDirectory);
            note("no directory option: the data directory is taken to be " + out.directory);
        }
        // Left until all statements are read, because a zone may stand before the options that set
        // the directory.
        for (ConfZone& z : out.zones)
            if (z.kind == ConfZone::Kind::Cache) cacheFile(z);
        composeOptions();
    }

private:
    // Points at blocks inside the statements given to read(); nothing is copied.
    std::map<std::string, const std::vector<Stmt>*> lists_;  // named primaries lists
    std::set<std::string> controlKeys_;
    std::set<std::string> acls_;

    // Parameters gathered from the options.
    std::vector<std::string> forwarders_, xfrnets_, bogus_;
    // These hold departures from the default. `recursion yes` and `forward first` leave them false
    // and so produce no line.
    bool forwardOnly_ = false, noRecursion_ = false, queryLog_ = false;
    // Kept as the text of the number; empty means that no limit line is written.
    std::string transfersIn_, transfersPerNs_, datasize_;

    // The boot file's cache file is a plain name in the data directory: root
    // hints elsewhere give way to cache.dns there, made from Vardolin's own
    // root cache.
    void cacheFile(ConfZone& z) {
        // With the ending separators gone, "/var/named/" and "/var/named" compare alike. The file
        // "/var/named/root.hints" then becomes "root.hints".
        std::string dir = out.directory;
        while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
        for (const char sep : {'/', '\\'})
            if (startsWith(z.file, dir + sep) && platform::isPlainFileName(z.file.substr(dir.size() + 1))) {
                z.file = z.file.substr(dir.size() + 1);
                return;
            }
        if (platform::isPlainFileName(z.file)) return;
        note("zone .: the root hints " + z.file +
             " lie outside the data directory; the boot file names cache.dns there, made from Vardolin's root cache");
        z.file = "cache.dns";
    }

    void note(std::string text) {
        // Repeated texts are dropped and the order of first appearance is kept, so a setting met
        // several times in the same place is reported once.
        for (const std::string& n : out.notes)
            if (n == text) return;
        out.notes.push_back(std::move(text));
    }

    void collectKeys(const std::vector<Stmt>& block) {
        for (const Stmt& s : block) {
            for (size_t i = 0; i < s.items.size(); ++i) {
                // The names stand in the block right after the word keys, as in `keys {
                // "rndc-key"; }`. That word can be at any position, since the address and the
                // allow list come before it.
                if (s.items[i].kind != Item::Kind::Word || toLowerAscii(s.items[i].text) != "keys") continue;
                if (i + 1 < s.items.size() && s.items[i + 1].kind == Item::Kind::Block)
                    for (const Stmt& k : s.items[i + 1].block)
                        if (!k.text(0).empty()) controlKeys_.insert(std::string(k.text(0)));
            }
        }
    }

    // The ACL names a statement uses, for its note.
    void aclsUsed(const std::vector<Stmt>& block, std::set<std::string>& names) const {
        for (const Stmt& s : block)
            for (const Item& it : s.items) {
                // Only quoted items are compared with the known ACLs. Nested blocks are searched
                // as well, so a name inside a grouped list is found too.
                if (it.kind == Item::Kind::String && acls_.count(it.text)) names.insert(it.text);
                if (it.kind == Item::Kind::Block) aclsUsed(it.block, names);
            }
    }
    std::string aclNote(const Stmt& s) const {
        // The set removes duplicates and sorts the names: a statement using "lan" twice and "dmz"
        // once gives ` (uses the ACLs "dmz", "lan")`.
        std::set<std::string> names;
        for (const Item& it : s.items) {
            if (it.kind == Item::Kind::String && acls_.count(it.text)) names.insert(it.text);
            if (it.kind == Item::Kind::Block) aclsUsed(it.block, names);
        }
        if (names.empty()) return {};
        std::string out = names.size() == 1 ? " (uses the ACL " : " (uses the ACLs ";
        bool first = true;
        for (const std::string& n : names) {
            out += (first ? "\"" : ", \"") + n + "\"";
            first = false;
        }
        return out + ")";
    }

    static std::string reason(std::string_view k) {
        if (k == "dnssec-policy" || k == "inline-signing" || k == "auto-dnssec") return " (DNSSEC signing)";
        if (k == "allow-update" || k == "update-policy" || k == "allow-update-forwarding") return " (dynamic updates)";
        if (k == "catalog-zones") return " (catalog zones)";
        return {};
    }

    // One statement of a block that has no boot file line.
    void unexpressed(std::string_view where, const Stmt& s) {
        // Gives the keyword without its values, for example `options: allow-query (uses the ACL
        // "lan")`.
        const std::string k = s.keyword();
        note(std::string(where) + ": " + k + reason(k) + aclNote(s));
    }

    // An address match list as xfrnets entries.
    void allowTransfer(const Stmt& s) {
        const std::vector<Stmt>* list = s.block();
        // Words between the keyword and the block, such as a port, have no place in an xfrnets
        // line. The statement is then noted as a whole and xfrnets_ keeps its value.
        if (!list || s.wordsBeforeBlock() != 1) {
            note("options: " + wordsFrom(s, 0));
            return;
        }
        // Collected apart and stored at the end, so a later allow-transfer replaces an earlier one
        // instead of adding to it.
        std::vector<std::string> nets;
        for (const Stmt& e : *list) {
            const std::string_view w = e.text(0);
            if (e.items.size() == 1 && e.items[0].kind == Item::Kind::Word) {
                if (w == "any") {
                    // Everything after, and everything not matched before,
                    // may transfer: no restriction.
                    nets.clear();
                    xfrnets_.clear();
                    return;
                }
                if (std::string net = bootNetwork(w); !net.empty()) {
                    nets.push_back(net);
                    continue;
                }
            }
            std::string item = wordsFrom(e, 0);
            if (w == "none" && e.items.size() == 1)
                note("options: allow-transfer none (without it every address may transfer zones)");
            else if (e.isString(0) && acls_.count(std::string(w)))
                note("options: allow-transfer uses the ACL \"" + std::string(w) + "\"");
            else note("options: allow-transfer " + item);
        }
        xfrnets_ = std::move(nets);
    }

    void forwarders(const Stmt& s) {
        const std::vector<Stmt>* list = s.block();
        if (!list) return;
        // The keyword itself counts as one, so more than one means extra words such as a port.
        // They are noted and the addresses are still taken.
        if (s.wordsBeforeBlock() > 1)
            note("options: forwarders " + wordsFrom(s, 1, s.wordsBeforeBlock()) +
                 " (the boot file lists addresses only)");
        for (const Stmt& e : *list) {
            if (e.text(0).empty()) continue;
            // Added to those already there, in the order of the configuration, which the
            // forwarders line keeps.
            forwarders_.push_back(hostAddress(e.text(0)));
            if (e.items.size() > 1)
                note("options: forwarder " + wordsFrom(e, 0) + " (the boot file lists addresses only)");
        }
    }

    void options(const Stmt& s) {
        const std::vector<Stmt>* block = s.block();
        if (!block) return;
        for (const Stmt& o : *block) {
            const std::string k = o.keyword();
            const std::string v = toLowerAscii(o.text(1));
            // A keyword with exactly one plain value. An option that needs this form and has
            // another one falls through to the last branch and is noted rather than half read.
            const bool single = o.items.size() == 2 && o.items[1].kind != Item::Kind::Block;
            if (k == "directory" && o.isString(1)) {
                out.directory = std::string(o.text(1));
                out.directoryGiven = true;
            } else if (k == "forwarders") {
                forwarders(o);
            } else if (k == "forward" && single && (v == "only" || v == "first")) {
                forwardOnly_ = v == "only";
            } else if (k == "recursion" && single && (v == "yes" || v == "no")) {
                noRecursion_ = v == "no";
            } else if (k == "querylog" && single && (v == "yes" || v == "no")) {
                queryLog_ = v == "yes";
            } else if (k == "transfers-in" && single && isNumber(v)) {
                transfersIn_ = v;
            } else if (k == "transfers-per-ns" && single && isNumber(v)) {
                transfersPerNs_ = v;
            } else if (k == "datasize" && single && (isNumber(v) || v == "default" || v == "unlimited")) {
                // "default" and "unlimited" clear an earlier number, and no line is written for
                // them. A value with a unit, such as 20M, is not a number here and is noted.
                datasize_ = isNumber(v) ? v : std::string();
            } else if (k == "allow-transfer") {
                allowTransfer(o);
            } else {
                unexpressed("options", o);
            }
        }
    }

    void server(const Stmt& s) {
        const std::string addr = hostAddress(s.text(1));
        const std::vector<Stmt>* block = s.block();
        if (!block) return;
        for (const Stmt& o : *block) {
            if (o.keyword() == "bogus" && o.items.size() == 2) {
                // `bogus no` adds nothing and needs no note, as a bogusns line lists only the
                // servers to avoid.
                if (toLowerAscii(o.text(1)) == "yes") bogus_.push_back(addr);
            } else {
                unexpressed("server " + addr, o);
            }
        }
    }

    void view(const Stmt& s) {
        const std::string name(s.text(1));
        // The zones of a view are not added to out.zones. A view that holds at least one zone is
        // reported in out.viewZones, separately from the notes, so the caller can tell that zones
        // were passed over.
        bool zones = false;
        if (const std::vector<Stmt>* block = s.block())
            for (const Stmt& z : *block)
                if (z.keyword() == "zone") zones = true;
        if (zones) out.viewZones.push_back("view \"" + name + "\"");
        else note("view \"" + name + "\"");
    }

    // The addresses of a primaries list, named lists expanded.
    void masters(const std::vector<Stmt>& list, const std::string& zone, std::vector<std::string>& addrs,
                 std::set<std::string>& seen, int depth) {
        // Walks the list depth first, so `addrs` keeps the order of the configuration. The first
        // address is the one reverseDisplay shows.
        for (const Stmt& e : list) {
            if (e.isString(0)) {
                const std::string name(e.text(0));
                auto it = lists_.find(name);
                // `seen` is shared by the whole expansion of one primaries statement. If "a" names
                // "b" and "b" names "a", the second "a" is noted and not followed, so the
                // recursion ends; a list named twice is likewise expanded once. The insert is
                // tested last, so it marks only lists that exist and are within the depth limit.
                if (it == lists_.end() || depth > 8 || !seen.insert(name).second) {
                    note("zone " + zone + ": primaries list \"" + name + "\" could not be read");
                    continue;
                }
                masters(*it->second, zone, addrs, seen, depth + 1);
                if (e.items.size() > 1)
                    note("zone " + zone + ": primaries " + wordsFrom(e, 0) + " (the boot file lists addresses only)");
                continue;
            }
            if (e.text(0).empty()) continue;
            addrs.push_back(hostAddress(e.text(0)));
            if (e.items.size() > 1)
                note("zone " + zone + ": primary " + wordsFrom(e, 0) + " (the boot file lists addresses only)");
        }
    }

    void zone(const Stmt& s) {
        const std::string name(s.text(1));
        const std::string where = "zone " + name;
        const std::vector<Stmt>* block = s.block();
        // With a class the words are zone, the name and the class, three in all. Without one, IN
        // is assumed.
        const std::string cls = s.wordsBeforeBlock() > 2 ? std::string(s.text(2)) : std::string();
        if (!cls.empty() && toLowerAscii(cls) != "in") {
            note(where + ": class " + cls + " (only class IN zones are taken over; left out)");
            return;
        }
        if (!block) {
            note(where + ": no zone definition (left out)");
            return;
        }
        // Fields of a boot file line are separated by blanks, so such a name would shift the
        // fields after it or end the line early.
        if (name.empty() || name.find_first_of(" \t;\r\n") != std::string::npos) {
            note("zone \"" + name + "\": its name cannot stand in a boot file line (left out)");
            return;
        }
        std::string type, file;
        bool hasFile = false;
        std::vector<std::string> addrs;
        // Held back until the zone is accepted, so that a zone left out further down is not
        // followed by notes on its single options.
        std::vector<const Stmt*> others;
        for (const Stmt& o : *block) {
            const std::string k = o.keyword();
            if (k == "type") {
                type = toLowerAscii(o.text(1));
            } else if (k == "file" && o.isString(1)) {
                file = std::string(o.text(1));
                hasFile = true;
            } else if ((k == "masters" || k == "primaries") && o.block()) {
                if (o.wordsBeforeBlock() > 1)
                    note(where + ": primaries " + wordsFrom(o, 1, o.wordsBeforeBlock()) +
                         " (the boot file lists addresses only)");
                std::set<std::string> seen;
                // A fresh `seen` for each statement, so the same named list may be used again by
                // another one. The addresses are gathered before the type is known and matter only
                // for a secondary zone.
                masters(*o.block(), name, addrs, seen, 0);
            } else if (k == "in-view") {
                note(where + ": in-view (left out)");
                return;
            } else {
                others.push_back(&o);
            }
        }
        ConfZone z;
        z.name = name;
        z.file = file;
        if (type == "master" || type == "primary") {
            z.kind = ConfZone::Kind::Primary;
        } else if (type == "slave" || type == "secondary") {
            z.kind = ConfZone::Kind::Secondary;
            // A secondary line has to name a server to transfer from. The list is also empty when
            // each entry was a named list that could not be read.
            if (addrs.empty()) {
                note(where + ": a secondary zone without primaries (left out)");
                return;
            }
            z.masters = std::move(addrs);
        } else if (type == "hint" && name == ".") {
            // Hints are taken for the root zone only. Types without a branch here, such as forward
            // or stub, end in the note below: "zone a.test: type forward (left out)".
            z.kind = ConfZone::Kind::Cache;
        } else {
            note(where + ": type " + (type.empty() ? std::string("missing") : type) + " (left out)");
            return;
        }
        if (!hasFile || file.empty()) {
            note(where + ": no file (left out)");
            return;
        }
        // A boot file line ends at a ";" or a line break, and a secondary or
        // cache line's file is its last blank-separated field.
        const bool lastField = z.kind != ConfZone::Kind::Primary;
        // A primary may have a file such as "my zone.dns", because its file name runs to the end
        // of the line. A name that trimming would change is refused for each kind.
        if (file.find_first_of(";\r\n") != std::string::npos ||
            (lastField && file.find_first_of(" \t") != std::string::npos) || trimBlanks(file) != file) {
            note(where + ": its file name \"" + file + "\" cannot stand in a boot file line (left out)");
            return;
        }
        for (const Stmt* o : others) unexpressed(where, *o);
        out.zones.push_back(std::move(z));
    }

    static std::string listLine(std::string_view word, const std::vector<std::string>& entries, bool trailing) {
        std::string l(word);
        l += kFive;
        for (const std::string& e : entries) l += " " + e;
        if (trailing) l += kFive;
        return l;
    }

    void composeOptions() {
        // Runs once, after all statements are read, so the lines have a fixed order whatever the
        // order in the configuration, and a repeated option shows up with its last value.
        auto& o = out.options;
        if (!forwarders_.empty()) o.push_back(listLine("forwarders", forwarders_, true));
        if (forwardOnly_) o.emplace_back("options forward-only");
        if (noRecursion_) o.emplace_back("options no-recursion");
        if (queryLog_) o.emplace_back("options query-log");
        if (!transfersIn_.empty()) o.push_back("limit transfers-in" + std::string(kFive) + transfersIn_ + " ");
        if (!transfersPerNs_.empty())
            o.push_back("limit transfers-per-ns" + std::string(kFive) + transfersPerNs_ + " ");
        if (!datasize_.empty()) o.push_back("limit datasize" + std::string(kFive) + datasize_ + " ");
        if (!xfrnets_.empty()) o.push_back(listLine("xfrnets", xfrnets_, false));
        if (!bogus_.empty()) o.push_back(listLine("bogusns", bogus_, true));
    }
};

// Covers IPv4 reverse zones in upper or lower case, with or without the ending dot. Zones under
// ip6.arpa do not count.
bool isReverseZone(std::string_view zone) {
    std::string z = toLowerAscii(zone);
    if (endsWith(z, ".")) z.pop_back();
    return endsWith(z, ".in-addr.arpa") || z == "in-addr.arpa";
}

// The text the reverse ranges list shows for a secondary reverse zone:
// "10.0.1.0 <--> 10.0.1.255 on server: MASTER" for "1.0.10.in-addr.arpa".
std::string reverseDisplay(const ConfZone& z) {
    std::string name = toLowerAscii(z.name);
    if (endsWith(name, ".")) name.pop_back();
    std::string_view labels = std::string_view(name).substr(0, name.size() - std::string_view(".in-addr.arpa").size());
    std::vector<std::string> parts;
    // For "in-addr.arpa" itself the name is shorter than the suffix, the length above wraps around
    // and `labels` is the whole name. `numeric` is false then, so the labels are not used and the
    // plain text is returned.
    bool numeric = name.size() > std::string_view(".in-addr.arpa").size();
    size_t b = 0;
    while (numeric && b <= labels.size()) {
        size_t e = labels.find('.', b);
        if (e == std::string_view::npos) e = labels.size();
        std::string_view p = labels.substr(b, e - b);
        // The length is tested before the conversion, so std::stoi cannot overflow. Inserting at
        // the front turns the labels round: "1.0.10" becomes 10, 0, 1.
        if (!isNumber(p) || p.size() > 3 || std::stoi(std::string(p)) > 255) numeric = false;
        else parts.insert(parts.begin(), std::string(p));
        // After the last label `e` is the size of the text, so `b` moves past the end and the loop
        // stops.
        b = e + 1;
    }
    const std::string master = z.masters.empty() ? std::string() : z.masters.front();
    // Four numbers name a single address and not a range, and a label such as "0/25" is not a
    // number; both show the zone name instead.
    if (!numeric || parts.empty() || parts.size() > 3) return z.name + " on server: " + master;
    std::string low, high;
    for (size_t i = 0; i < 4; ++i) {
        const std::string sep = i ? "." : "";
        low += sep + (i < parts.size() ? parts[i] : "0");
        high += sep + (i < parts.size() ? parts[i] : "255");
    }
    return low + " <--> " + high + " on server: " + master;
}

// named-checkconf's own diagnostics ("FILE:LINE: text"), which come before
// the canonical form on the same output.
bool isDiagnostic(std::string_view line) {
    // Looks for a number between two colons, as in "/etc/named.conf:12: text". Later ": "
    // positions are tried as well, because the path may contain one. Quotes, braces or a ";"
    // before the number mean configuration text, and an indented line belongs to a block.
    size_t colon = line.find(": ");
    if (line.empty() || line[0] == '\t' || line[0] == ' ') return false;
    while (colon != std::string_view::npos) {
        std::string_view head = line.substr(0, colon);
        size_t c2 = head.rfind(':');
        if (c2 != std::string_view::npos && isNumber(head.substr(c2 + 1)) &&
            head.substr(0, c2).find_first_of("{}\";") == std::string_view::npos)
            return true;
        colon = line.find(": ", colon + 1);
    }
    return false;
}

std::optional<fs::path> checkconfProgram() {
    // The variable decides alone when it is set: an empty value means there is no checker, and a
    // program that is not found is not replaced by the usual ones.
    if (const char* forced = std::getenv("VARDOLIN_NAMED_CHECKCONF")) {
        if (!*forced) return std::nullopt;
        return platform::findProgram(forced);
    }
    for (const char* p : {"/usr/bin/named-checkconf", "/usr/sbin/named-checkconf"})
        if (auto found = platform::findProgram(p)) return found;
    return platform::findProgram("named-checkconf");
}

}  // namespace

bool LooksLikeNamedConf(std::string_view bytes) {
    for (const std::string& raw : platform::splitLines(bytes)) {
        std::string_view l = trimBlanksView(raw);
        while (!l.empty() && (l.front() == '\t' || l.front() == ' ')) l.remove_prefix(1);
        // Compares the first word of a line and the character after it. The boot file also has
        // lines starting with "options", but "options forward-only" goes on with a letter, while
        // `options {` goes on with a brace.
        size_t end = 0;
        while (end < l.size() && ((l[end] >= 'a' && l[end] <= 'z') || l[end] == '-')) ++end;
        const std::string_view word = l.substr(0, end);
        std::string_view rest = l.substr(end);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        // A keyword alone on its line, with the brace on the next, decides nothing; the search
        // goes on with the lines after it.
        if (rest.empty()) continue;
        if ((word == "options" || word == "controls" || word == "logging") && rest.front() == '{') return true;
        if ((word == "zone" || word == "view" || word == "acl" || word == "key" || word == "include") &&
            rest.front() == '"')
            return true;
    }
    return false;
}

ConfTakeover ReadCanonicalNamedConf(std::string_view text, std::string_view defaultDirectory) {
    std::vector<Token> tokens;
    std::string error;
    std::vector<Stmt> top;
    // The parser runs only when the text could be split. A failure returns a new result with
    // nothing but the error, so no part-read zones reach the caller.
    if (!tokenize(text, tokens, error) || !Parser(tokens).parseAll(top, error)) {
        ConfTakeover bad;
        bad.error = error;
        return bad;
    }
    // Declared after `top` and used while it exists, because the Reader keeps pointers into its
    // statements.
    Reader r;
    r.read(top, defaultDirectory);
    // A member is not moved by a plain return, so the move is written out to avoid copying the
    // zones.
    return std::move(r.out);
}

std::vector<std::string> NamedConfBootLines(const ConfTakeover& conf) {
    std::vector<std::string> lines;
    // Lines come in a fixed order: directory, primaries, secondaries, cache, options. Within one
    // kind the zones keep the order of the configuration.
    std::string dir = conf.directory;
    if (!platform::isHostPath(dir)) dir = doubleSingleBackslashes(dir);
    lines.push_back("directory" + std::string(kFive) + dir + " ");
    for (const ConfZone& z : conf.zones)
        if (z.kind == ConfZone::Kind::Primary)
            lines.push_back("primary" + std::string(kFive) + z.name + std::string(kFive) + z.file);
    for (const ConfZone& z : conf.zones) {
        if (z.kind != ConfZone::Kind::Secondary) continue;
        std::string masters;
        for (const std::string& m : z.masters) masters += (masters.empty() ? "" : " ") + m;
        std::string l =
            "secondary" + std::string(kFive) + z.name + std::string(kFive) + masters + std::string(kFive) + z.file;
        // The reverse ranges list shows the comment of a secondary reverse line.
        if (isReverseZone(z.name)) l += " ;" + reverseDisplay(z);
        lines.push_back(std::move(l));
    }
    for (const ConfZone& z : conf.zones)
        if (z.kind == ConfZone::Kind::Cache) lines.push_back("cache       .     " + z.file + " ");
    lines.insert(lines.end(), conf.options.begin(), conf.options.end());
    return lines;
}

CheckconfRun RunNamedCheckconf(const fs::path& file, const std::function<void()>& pump) {
    // `ok` is set just before the final return; each earlier return fills in `error` instead.
    CheckconfRun run;
    auto checker = checkconfProgram();
    if (!checker) {
        run.error = "named-checkconf (from BIND 9's utilities) is not installed; it is needed to read a named.conf";
        return run;
    }
    constexpr int kSeconds = 60;
    constexpr size_t kLimit = 32u << 20;
    fs::path program = *checker;
    // -p prints the canonical form that ReadCanonicalNamedConf reads, and -x masks the key secrets
    // in it. The command is then wrapped from the inside out, giving `timeout -k 5 60 env -C
    // FOLDER named-checkconf -p -x FILE` when both helpers are found.
    std::vector<std::string> args{"-p", "-x", file.string()};
    // Names read before a directory option (includes, and everything when
    // there is none) are read against the configuration's folder, whatever
    // our own working folder is.
    if (const auto env = platform::findProgram("env"); env && file.has_parent_path()) {
        // The present program has to go into the arguments before `program` is changed to the
        // wrapper; the same holds for timeout below.
        args.insert(args.begin(), {"-C", file.parent_path().string(), program.string()});
        program = *env;
    }
    // Without timeout the check still runs, but with no time limit. With it, a process that
    // ignores the first signal is killed five seconds later.
    const auto limiter = platform::findProgram("timeout");
    if (limiter) {
        args.insert(args.begin(), {"-k", "5", std::to_string(kSeconds), program.string()});
        program = *limiter;
    }
    std::string output;
    const platform::ProcessResult p = platform::runCaptured(program, args, output, kLimit, pump);
    if (!p.started) {
        run.error = "named-checkconf could not be started: " + p.error;
        return run;
    }
    // 124 is how timeout reports an expired limit, and 137 is 128 + 9, a process ended by the kill
    // signal. They have this meaning only when timeout was used.
    if (limiter && (p.exitCode == 124 || p.exitCode == 137)) {
        run.error = "named-checkconf did not finish within " + std::to_string(kSeconds) + " seconds";
        return run;
    }
    // Codes of the wrappers themselves: 125 when timeout or env fails, 126 when the program cannot
    // be executed, 127 when it is not found.
    if (p.exitCode == 125 || p.exitCode == 126 || p.exitCode == 127) {
        run.error = "named-checkconf could not be run";
        return run;
    }
    // Output that reaches 32 MiB may have been cut there, and reading it could lose zones without
    // notice, so it is refused.
    if (output.size() >= kLimit) {
        run.error = "the configuration named-checkconf printed is larger than Vardolin reads";
        return run;
    }
    std::vector<std::string> lines = platform::splitLines(output);
    if (p.exitCode != 0) {
        std::string said;
        int shown = 0;
        for (const std::string& l : lines) {
            const std::string t = trimBlanks(l);
            if (t.empty()) continue;
            // The message holds the first four lines that are not blank, joined by "; "; the fifth
            // ends the loop.
            if (shown++ == 4) break;
            said += (said.empty() ? "" : "; ") + t;
        }
        run.error = "named-checkconf found errors in " + file.string() + (said.empty() ? std::string() : ": " + said);
        return run;
    }
    for (const std::string& l : lines) {
        // Warnings can appear even when the check succeeds. Left in, their words would be read as
        // the start of the first statement.
        if (isDiagnostic(l)) continue;
        run.text += l;
        run.text += '\n';
    }
    run.ok = true;
    return run;
}

}  // namespace vardolin
