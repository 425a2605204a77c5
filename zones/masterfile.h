// A zone file's text the way a name server reads it: physical lines grouped
// into entries (a parenthesised record spans several lines), each record's
// owner, time to live, class and type as written, and the context in which the
// server gives it meaning ($ORIGIN, $TTL, the owner a line without one
// inherits). The zone reader uses it to tell the lines the editors manage from
// the ones it keeps, and the save uses it to make sure that writing the kept
// lines elsewhere in the file changes nothing they mean.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zones/zonelines.h"

namespace vardolin::masterfile {

enum class EntryKind : uint8_t { Blank, Comment, Directive, Record };

struct Entry {
    // Its physical lines as they stand in the text: from the start of the
    // first to the end of the last, the line breaks between them included,
    // the final one (and a CR before it) not.
    std::string_view text;
    uint32_t line = 0;   // number of its first line, from 1
    uint32_t lines = 1;  // number of physical lines
    EntryKind kind = EntryKind::Blank;
    bool ownerGiven = false;  // the entry does not begin with a blank or a tab
    bool hasComment = false;  // a ";" outside quotes
    bool unbalanced = false;  // a "(" never closed, or a ")" without its "("
    bool unclosed = false;    // a "(" still open at the end of the text
    // A record's fields as written ("" where absent). A directive's name is
    // in `type` ("$ORIGIN"), its first argument in `owner`.
    std::string_view owner, ttl, cls, type;
    // The record tests of `text` (zonelines::scanKeys), where the scan could
    // tell them on its way (a single line whose fields only blanks separate).
    bool keysKnown = false;
    zonelines::Keys keys;
};

// Splits a text into entries. Lines end in LF or CR LF; a final line without
// a break counts.
std::vector<Entry> scan(std::string_view text);

// The most entries a text can hold: its number of lines.
size_t mostEntries(std::string_view text);

// The entries of a text as scan() finds them, held in a few bytes each (the
// text itself is not copied and must outlive them); each one is made whole
// when asked for.
class Entries {
public:
    // `each`, when given, sees every entry whole as it is found, with its
    // position.
    explicit Entries(std::string_view text, const std::function<void(size_t, const Entry&)>& each = {});
    size_t size() const { return packed_.size(); }
    Entry operator[](size_t i) const;
    EntryKind kind(size_t i) const { return EntryKind(packed_[i].flags & kKindMask); }
    bool ownerGiven(size_t i) const { return packed_[i].flags & kOwnerGiven; }
    bool hasComment(size_t i) const { return packed_[i].flags & kHasComment; }
    // The entry's text alone (what operator[] gives as `text`).
    std::string_view text(size_t i) const { return text_.substr(packed_[i].off, packed_[i].len); }

private:
    struct Field {
        uint8_t off = 0, len = 0;  // within the entry's text; len 0: absent
    };
    static constexpr uint8_t kKindMask = 3, kOwnerGiven = 4, kHasComment = 8, kUnbalanced = 16, kUnclosed = 32;
    // Entries whose numbers or fields do not fit are held whole in `wide_`.
    struct Packed {
        uint32_t off = 0, len = 0, line = 0;
        uint16_t lines = 0;
        uint8_t flags = 0;
        Field owner, ttl, cls, type;
    };
    std::string_view text_;
    std::vector<Packed> packed_;
    std::unordered_map<uint32_t, Entry> wide_;  // the rare entries a Field cannot describe
};

// The physical lines of an entry's text, each without its line break.
std::vector<std::string_view> physicalLines(std::string_view entryText);

// The data tokens of an entry: blank- or tab-separated, a quoted text one
// token with its quotes, comments and parentheses left out.
void tokens(std::string_view entryText, std::vector<std::string_view>& out);
// The first `most` of them.
void tokens(std::string_view entryText, std::vector<std::string_view>& out, size_t most);

// A time to live as the server reads it: digits, or numbers with the units
// w, d, h, m, s ("1h30m").
bool isTtl(std::string_view t);
bool isClass(std::string_view t);

// The line with every tab outside a quoted text turned into a blank.
std::string tabsToBlanks(std::string_view line);

// A name as the server reads it at `origin` (absolute, lower case, with its
// final dot): "@" is the origin, a name ending in "." is absolute, any other
// is relative to the origin. The result is lower case with its final dot.
std::string absolute(std::string_view name, std::string_view origin);

// `name` (absolute) written as short as it reads the same at `origin`: "@"
// for the origin itself, the relative part for a name under it, else whole.
std::string relativeTo(std::string_view name, std::string_view origin);

// What a record means beyond its own text: the origin its relative names are
// read against, the owner it has (its own or inherited) and the time to live
// it gets when it names none. Each context part carries the line that set it,
// so a refusal can name that line.
struct Meaning {
    uint32_t line = 0;  // the record's own line
    std::string origin;
    uint32_t originLine = 0;  // the $ORIGIN line in effect, 0 for the zone's own
    std::string owner;        // inherited owner, absolute (owner() holds every record's)
    std::string ttl;          // "=T" explicit; "$T" the default; "T" inherited; "SOA"; "?" unknown
    uint32_t ttlLine = 0;     // the line that set an inherited or default time to live
};

// Follows the context through a file's entries in order.
class Context {
public:
    explicit Context(std::string_view zone);

    // The meaning of a record entry at this point; the context moves on.
    Meaning record(bool ownerGiven, std::string_view owner, std::string_view ttl, bool isSoa, uint32_t line);
    // As record(), for a reader that needs no meanings: the context moves on
    // the same way. The owner's text must stay valid as long as the context
    // reads it (its absolute form is made only when it is asked for).
    void follow(bool ownerGiven, std::string_view owner, std::string_view ttl, bool isSoa, uint32_t line);
    // A directive entry ($ORIGIN, $TTL, $INCLUDE, $GENERATE or another): the
    // context its own records ($INCLUDE's file, $GENERATE's lines) are read
    // in; the context moves on.
    Meaning directive(const Entry& e);

    const std::string& origin() const { return origin_; }
    const std::string& owner() const {
        settle();
        return owner_;
    }

private:
    void settle() const;

    std::string origin_;
    uint32_t originLine_ = 0;
    mutable std::string owner_;
    mutable std::string_view pendingOwner_;  // given by follow(), not yet made absolute
    mutable bool pending_ = false;
    std::string defaultTtl_;  // "" none
    uint32_t defaultLine_ = 0;
    std::string lastTtl_;  // "" none yet
    uint32_t lastLine_ = 0;
    uint32_t unknown_ = 0;  // directives seen whose effect is not known
};

}  // namespace vardolin::masterfile
