// Path texts as the boot and zone files write them ("C:\WINNT\named.boot",
// "/srv/dns/named.boot"), resolved to files of this computer only when opened.
//
// A text that begins with "/" is a host path. A text that begins with a drive
// letter and ":" resolves through the per-user drive table (letter -> host
// folder), the rest read with "\" as "/". A letter without an entry resolves to
// nothing. Names are found without regard to ASCII case when the exact name is
// missing from its folder.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vardolin::platform {

namespace fs = std::filesystem;

class DriveTable {
public:
    // Host folder for a drive letter (either case), or nullopt.
    std::optional<std::string> folder(char letter) const;
    void set(char letter, std::string hostFolder);
    void remove(char letter);
    void clear() { table_.clear(); }
    const std::map<char, std::string>& entries() const { return table_; }

    // Turns a host path back into a drive path when it lies under a known drive
    // ("/home/u/c/DNS" with C -> /home/u/c gives "C:\DNS"); otherwise the host
    // path itself.
    std::string toPathText(const fs::path& host) const;

private:
    std::map<char, std::string> table_;  // upper-case letter -> host folder
};

bool isHostPath(std::string_view text);
bool isDrivePath(std::string_view text);  // "C:" or "C:\..." (letter + colon)

// The text up to and including its last separator ("\" or "/"); empty when there is none.
std::string directoryPart(std::string_view text);

// Joins a directory text and a name with the directory's own separator.
std::string joinPath(std::string_view dirText, std::string_view name);

// Resolves a path text, relative ones against `cwd` (itself a path text), to a
// host path without checking that it exists. nullopt when a drive letter has no
// entry or the text cannot be resolved.
std::optional<fs::path> resolve(const DriveTable& drives, std::string_view cwd, std::string_view text);

// As resolve(), then finds each component without regard to case when the exact
// name is missing. nullopt when nothing of that name exists.
std::optional<fs::path> locate(const DriveTable& drives, std::string_view cwd, std::string_view text);

// The host path a new file of this name would get: an existing entry of the
// same name ignoring case is reused, otherwise the name as given.
std::optional<fs::path> locateForWrite(const DriveTable& drives, std::string_view cwd, std::string_view text);

bool fileExists(const DriveTable& drives, std::string_view cwd, std::string_view text);
bool directoryExists(const DriveTable& drives, std::string_view cwd, std::string_view text);

// Finds `name` inside the host folder `dir`: the exact entry when present,
// otherwise the entry equal to it ignoring ASCII case. Uses a per-folder cache of
// listings that is refreshed whenever the folder changes.
std::optional<fs::path> findInFolder(const fs::path& dir, std::string_view name);

}  // namespace vardolin::platform
