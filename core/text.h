// Text tests and line helpers shared by every editor and file reader.
// Texts are bytes; case folding is ASCII only; positions count from 1 where a
// rule speaks of positions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// --- the named text tests ---

// True when the text holds any of the 29 barred characters (blank ! " # $ % & ( )
// * + , / : ; < = > ? @ [ \ ] ^ ` { | } ~). "" and "@" alone are false.
bool HasIllegalChars(std::string_view text);

// Makes a name absolute against the zone name (exact tail comparison).
std::string QualifyName(std::string_view name, std::string_view zone);

// True when the text is empty or holds three or more ".".
bool HasThreeDots(std::string_view text);

// Loose shape test of a dotted address.
bool IsDottedQuad(std::string_view text);

// True when the name (lower-cased) ends with "." + t or "." + t + "." for some
// entry t of the active top-level-domain list.
bool EndsWithTld(std::string_view name, const std::vector<std::string>& toplist);

// The characters StripToNameChars keeps: those whose upper-case form is A-Z,
// 0-9, ".", "@" or "-".
constexpr bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '@' ||
           c == '-';
}

// Keeps only characters whose upper-case form is A-Z, 0-9, ".", "@" or "-".
std::string StripToNameChars(std::string_view text);

// Runs of blanks among the characters of the line excluding its last.
int CountBlankRuns(std::string_view line);

// True when the text is exactly one of "0" to "9".
bool IsDigitText(std::string_view text);

// The numbers of a line from a 1-based start position, up to a ";".
std::string ExtractNumbers(std::string_view line, int start);

// --- helpers ---

std::string toLowerAscii(std::string_view s);
std::string toUpperAscii(std::string_view s);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// a < b comparing ASCII-lower-cased forms (byte order otherwise).
bool lessIgnoreCase(std::string_view a, std::string_view b);
bool contains(std::string_view hay, std::string_view needle);
bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);

// Removes surrounding blanks (code 32 only).
std::string trimBlanks(std::string_view s);
std::string trimRightBlanks(std::string_view s);

// Fields of a line separated by runs of blanks (leading and trailing blanks
// produce no empty fields). Tabs are not separators.
std::vector<std::string> splitFields(std::string_view line);

// The text after the n-th run of blanks (n >= 1), to the end of the line;
// empty when the line has fewer runs. A leading run counts as a run.
std::string afterBlankRun(std::string_view line, int n);

// Text before the first occurrence of `sep` (all of it when absent) and after it
// (empty when absent).
std::string before(std::string_view s, std::string_view sep);
std::string after(std::string_view s, std::string_view sep);

// Sorts texts alphabetically without regard to case; `unique` drops entries
// equal without regard to case after the first.
void sortIgnoreCase(std::vector<std::string>& items, bool unique);

// Find in a zone tree: the first entry of its find list (each entry a zone
// name, a blank and the node's position) at or after `from` whose zone name
// contains `text` (case-sensitive); -1 when there is none. The position after
// the name is never searched.
int findZoneEntry(const std::vector<std::string>& findlist, int from, std::string_view text);

// --- allocation-free forms for per-line work ---

// trimBlanks / trimRightBlanks as views into `s`.
std::string_view trimBlanksView(std::string_view s);
std::string_view trimRightBlanksView(std::string_view s);

// splitFields into views of `line`; `out` is cleared first (its capacity is kept,
// so a caller reusing one vector per file allocates nothing per line).
void splitFieldsInto(std::string_view line, std::vector<std::string_view>& out);

// The n-th blank-separated field (n >= 1) as a view; empty when there are fewer.
std::string_view fieldAt(std::string_view line, int n);

// afterBlankRun as a view into `line`.
std::string_view afterBlankRunView(std::string_view line, int n);

}  // namespace vardolin
