/*
 * Edits initialisation files as a plain list of text lines, so whatever the code does not
 * understand (comments, blank lines, stray text) survives a read and a write. There is no parsed
 * tree: each lookup scans the lines again, first for the section's heading, then up to the next
 * heading for the value's line. Reading a value and setting one share that search, and indexes
 * found by it hold only until lines are inserted or erased.
 */
#include "registration/inifile.h"

#include "core/text.h"
#include "platform/files.h"

namespace vardolin {

namespace {

constexpr size_t npos = std::string::npos;

// Strips blanks and tabs only. The result is a view into the caller's text and must not outlive
// it.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The section name of a heading line, nullopt for any other line.
std::optional<std::string_view> headingName(std::string_view line) {
    std::string_view t = trimmed(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    size_t close = t.find(']');
    if (close == npos) return std::nullopt;
    // Text after the bracket is ignored: " [ Host ] x" gives "Host", and "[]" gives an empty name.
    return trimmed(t.substr(1, close - 1));
}

// The value name of a "name=value" line, nullopt for any other line.
std::optional<std::string_view> valueName(std::string_view line) {
    // A heading wins over an "=" on the same line, so "[a]=b" opens section "a" and is no value.
    if (headingName(line)) return std::nullopt;
    size_t eq = line.find('=');
    if (eq == npos) return std::nullopt;
    return trimmed(line.substr(0, eq));
}

std::vector<std::string> valueLines(std::string_view value) {
    // Starting with one line lets an empty value still write "Name=", and set() can rely on
    // front(). A closing line break adds an empty last line.
    std::vector<std::string> out(1);
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

}  // namespace

IniFile IniFile::parse(std::string_view bytes) {
    IniFile f;
    f.lines_ = platform::splitLines(bytes);
    return f;
}

std::string IniFile::serialize() const { return platform::joinLinesCrLf(lines_); }

size_t IniFile::sectionLine(std::string_view section) const {
    // Of two sections with the same name the first one is used.
    for (size_t i = 0; i < lines_.size(); ++i)
        if (auto h = headingName(lines_[i]); h && equalsIgnoreCase(*h, trimmed(section))) return i;
    return npos;
}

size_t IniFile::sectionEnd(size_t h) const {
    size_t i = h + 1;
    while (i < lines_.size() && !headingName(lines_[i])) ++i;
    return i;
}

size_t IniFile::valueLine(size_t h, std::string_view name) const {
    const size_t end = sectionEnd(h);
    for (size_t i = h + 1; i < end; ++i)
        if (auto n = valueName(lines_[i]); n && equalsIgnoreCase(*n, trimmed(name))) return i;
    return npos;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view name) const {
    size_t h = sectionLine(section);
    if (h == npos) return std::nullopt;
    size_t i = valueLine(h, name);
    if (i == npos) return std::nullopt;
    const std::string& line = lines_[i];
    // The "=" is there, since valueLine() matches only lines that hold one. Blanks after it belong
    // to the value: "Name= x" gives " x".
    return line.substr(line.find('=') + 1);
}

std::string IniFile::text(std::string_view section, std::string_view name) const {
    return value(section, name).value_or(std::string());
}

void IniFile::set(std::string_view section, std::string_view name, std::string_view value) {
    std::vector<std::string> written = valueLines(value);
    written.front() = std::string(name) + "=" + written.front();

    size_t h = sectionLine(section);
    if (h == npos) {
        lines_.push_back("[" + std::string(section) + "]");
        lines_.insert(lines_.end(), written.begin(), written.end());
        return;
    }
    size_t i = valueLine(h, name);
    if (i == npos) {
        // After the section's last line that is not blank.
        size_t at = sectionEnd(h);
        while (at > h + 1 && trimmed(lines_[at - 1]).empty()) --at;
        lines_.insert(lines_.begin() + long(at), written.begin(), written.end());
        return;
    }
    // The name keeps the spelling it has in the file. The old value and the
    // lines it ran on over go; blank lines just before the next heading
    // separate sections and stay.
    const std::string& old = lines_[i];
    // With "name =old" in the file, setting "Name" to "new" cuts "Name" off "Name=new" and gives
    // "name =new". `old` refers into lines_, so it must be used before the erase below.
    written.front() = old.substr(0, old.find('=')) + written.front().substr(name.size());
    size_t j = i + 1;
    while (j < lines_.size() && !headingName(lines_[j]) && lines_[j].find('=') == npos) ++j;
    // For "A=1", "more", "", "[B]" with i = 0, j stops at 3 and keep falls back to 2, so the blank
    // line stays.
    size_t keep = j;
    if (j < lines_.size() && headingName(lines_[j]))
        while (keep > i + 1 && trimmed(lines_[keep - 1]).empty()) --keep;
    lines_.erase(lines_.begin() + long(i), lines_.begin() + long(keep));
    lines_.insert(lines_.begin() + long(i), written.begin(), written.end());
}

}  // namespace vardolin
