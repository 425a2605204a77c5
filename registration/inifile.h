// Initialisation files, the format of the registration records:
//   [Section]
//   Name=value
// Section and value names are found without regard to ASCII case and blanks
// around them; a value is everything after the first "=" of its line. Reading
// accepts CR LF and LF; writing uses CR LF.
//
// Setting a value replaces that value's line and leaves every other line of
// the file where it was; a new value goes after the last line of its section,
// a new section at the end. A value with line breaks is written as it is: its
// first line stands on the value's line and the others follow on lines of
// their own, so that reading it back gives its first line only. When such a
// value is replaced, the lines it ran on over (the lines after it that are
// neither a heading nor hold an "=") go with it, so they do not pile up.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

class IniFile {
public:
    static IniFile parse(std::string_view bytes);
    std::string serialize() const;

    std::optional<std::string> value(std::string_view section, std::string_view name) const;
    // The value's text, empty when it is missing.
    std::string text(std::string_view section, std::string_view name) const;
    void set(std::string_view section, std::string_view name, std::string_view value);

    const std::vector<std::string>& lines() const { return lines_; }

private:
    // Index of the heading line of a section, or npos.
    size_t sectionLine(std::string_view section) const;
    // One past the last line of the section starting at heading `h`.
    size_t sectionEnd(size_t h) const;
    // Index of the value's line within the section, or npos.
    size_t valueLine(size_t h, std::string_view name) const;

    std::vector<std::string> lines_;
};

}  // namespace vardolin
