// File helpers: whole-file reads, atomic writes, line splitting, pattern copy/delete.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin::platform {

namespace fs = std::filesystem;

// Reads a whole file as bytes. nullopt when it cannot be opened or read.
std::optional<std::string> readFile(const fs::path& file);

// Result of a write: empty error means success.
struct WriteResult {
    std::string error;  // human-readable reason when the write failed
    explicit operator bool() const { return error.empty(); }
};

// Writes bytes to a temporary file in the same folder, flushes it to disk and
// renames it over `file`. On any failure the old file is left untouched and the
// temporary file is removed.
WriteResult writeFileAtomic(const fs::path& file, std::string_view bytes);

// A file written piece by piece into a temporary file beside it and renamed
// over the old one by commit(). Destroyed without commit(), it leaves the old
// file untouched and removes the temporary one. Pieces are buffered, so large
// files never need to be held whole in memory.
class AtomicFile {
public:
    explicit AtomicFile(const fs::path& file);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool ok() const { return error_.empty(); }
    void write(std::string_view bytes);
    // Flushes, syncs and renames; the result tells why it failed.
    WriteResult commit();

private:
    void flush();
    void fail(const std::string& what, int err);
    fs::path file_, tmp_;
    int fd_ = -1;
    std::string buffer_;
    std::string error_;
    bool committed_ = false;
};

// Appends one line (plus "\r\n") to a file, opening and closing it each time.
bool appendLine(const fs::path& file, std::string_view line);

// Splits text into lines; accepts CR LF and LF endings. A final line without a
// line break is kept; a trailing line break does not produce an empty last line.
std::vector<std::string> splitLines(std::string_view text);

// Joins lines, each followed by CR LF.
std::string joinLinesCrLf(const std::vector<std::string>& lines);

// Copies every regular file of `fromDir` whose name matches `pattern` ("*" and
// "?" wildcards, ASCII case-insensitive) into `toDir`, overwriting. Folders are
// never touched. Returns the number of files copied, or nullopt on an error.
std::optional<int> copyMatching(const fs::path& fromDir, std::string_view pattern, const fs::path& toDir);

// Deletes every regular file of `dir` matching `pattern`. Returns the count.
std::optional<int> deleteMatching(const fs::path& dir, std::string_view pattern);

// Wildcard match ("*", "?"), ASCII case-insensitive.
bool wildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace vardolin::platform
