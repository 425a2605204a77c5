// The per-user settings store: sections of named text values kept in one text
// file.
//
// File layout, one entry a line:
//   [Section Name]
//   Value Name=value
// Section and value names are written as the program names them, blanks
// included, without any escaping. A value is everything after the first "=" of
// its line, to the end of the line, and reads back byte for byte as it was
// written, leading and trailing blanks included. Lines are written CR LF; LF
// alone is accepted on reading.
//
// The one exception: a value name that holds "=" or begins with "[" could not
// be told from the value or from a section heading, so its line begins with
// "=" and the name follows with a "\" before each "\" and "=" in it, ended by
// the first "=" that has none:
//   =[=]            the name "[", the value "]"
//   =a\=b=c         the name "a=b", the value "c"
// A plain line never begins with "=", so files written without this form read
// as they always did.
//
// Names are found without regard to ASCII case (as the system registry the
// store stands in for does), and keep the spelling they were first given.
// A name is one line without blanks at either end: line breaks and those
// blanks are dropped from it.
//
// Reading never fails: a missing file is an empty store (the first run), and
// lines that are neither a section heading nor a value line are skipped.
// Values before the first heading are kept in a section without a name, which
// is written first, without a heading.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

class SettingsStore {
public:
    struct Value {
        std::string name;
        std::string text;
    };
    struct Section {
        std::string name;
        std::vector<Value> values;  // in file order
    };

    // Parses file contents; never fails.
    static SettingsStore parse(std::string_view bytes);

    // The file as it would be written.
    std::string serialize() const;

    // The value's text, or nullopt when the section or value is missing.
    std::optional<std::string> value(std::string_view section, std::string_view name) const;
    // The value's text, `fallback` when it is missing.
    std::string text(std::string_view section, std::string_view name, std::string_view fallback = {}) const;
    // A number value: a whole decimal number (optional sign) that fits 32 bits;
    // 0 when missing or anything else.
    int number(std::string_view section, std::string_view name) const;

    // Sets a value, creating the section and value as needed (new ones go to
    // the end). A value cannot hold a line break: CR and LF are dropped.
    void set(std::string_view section, std::string_view name, std::string_view text);
    void setNumber(std::string_view section, std::string_view name, long long n);
    void setFlag(std::string_view section, std::string_view name, bool on);

    // Removes one value; the section stays (possibly empty).
    void remove(std::string_view section, std::string_view name);
    // Removes every value of a section; the section stays in its place.
    void clearSection(std::string_view section);

    const Section* section(std::string_view name) const;
    const std::vector<Section>& sections() const { return sections_; }

private:
    Section* findSection(std::string_view name);
    Section& sectionFor(std::string_view name);

    std::vector<Section> sections_;
};

// Result of reading the store's file.
struct StoreRead {
    SettingsStore store;
    // Empty when the file was read or does not exist; otherwise why it exists
    // but could not be read (then `store` is empty and must not be written
    // over the file).
    std::string error;
};

// Reads the store's file. A missing file gives an empty store and no error.
StoreRead ReadSettingsStore(const std::filesystem::path& file);

// Writes the store atomically as a private file (WritePrivateFile), its folder
// made private first (MakePrivateFolder): the store holds mail settings and may
// hold registration passwords. Returns an empty text on success, otherwise the
// reason; on failure the old file stays.
std::string WriteSettingsStore(const std::filesystem::path& file, const SettingsStore& store);

// $XDG_CONFIG_HOME/vardolin/settings.ini (or ~/.config/vardolin/settings.ini).
std::filesystem::path DefaultSettingsFile();

// $XDG_DATA_HOME/vardolin (or ~/.local/share/vardolin): the per-user folder of
// the registration records, their name lists and the lookup files.
std::filesystem::path DefaultDataFolder();

// --- private files ---
//
// Files only their owner may read: mode 0600 in a folder of mode 0700,
// whatever the umask.

// Makes `dir` a folder only its owner can enter: every missing folder on the
// way is created with mode 0700, and an existing `dir` of this user that others
// may enter or read has its mode set to 0700 (a folder of another user is left
// as it is). Returns an empty text, otherwise why the folder is not there.
std::string MakePrivateFolder(const std::filesystem::path& dir);

// Writes the file atomically with mode 0600: a file of this user being replaced
// is made 0600 before the new text goes in, and the new file is 0600 after the
// rename. Returns an empty text on success, otherwise the reason (the old file
// then stays).
std::string WritePrivateFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace vardolin
