// File helpers: whole-file reads, atomic writes, line splitting, pattern copy/delete.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin::platform {

namespace fs = std::filesystem;

// The most any file is read whole: far above any real zone or boot file, low
// enough that a wrong file is refused instead of filling memory.
inline constexpr std::uint64_t kReadLimit = std::uint64_t(1) << 30;  // 1 GiB

// A whole-file read: `bytes` when it worked, otherwise `error` says why
// ("it is not a regular file (a FIFO)", "it is larger than 1 GiB", ...), worded
// to follow the file's name in a message.
struct FileRead {
    std::optional<std::string> bytes;
    std::string error;
    explicit operator bool() const { return bytes.has_value(); }
};

// Reads a whole regular file of at most `limit` bytes. Only regular files are
// read (a link is followed to one): a FIFO, a device, a socket or a folder is
// refused without waiting for a writer, and so is a file larger than `limit`.
FileRead readRegularFile(const fs::path& file, std::uint64_t limit = kReadLimit);

// readRegularFile without the reason: nullopt when the file cannot be read.
std::optional<std::string> readFile(const fs::path& file, std::uint64_t limit = kReadLimit);

// Result of a write: empty error means success.
struct WriteResult {
    std::string error;  // human-readable reason when the write failed
    explicit operator bool() const { return error.empty(); }
};

// Writes bytes to a temporary file in the same folder, flushes it to disk and
// renames it over `file`, then syncs the folder so that the rename lasts. On
// any failure the old file is left untouched and the temporary file is
// removed.
//
// Temporary files are named "." + the file's name + ".vardolin-" + 16 hex
// digits + ".tmp" (see isTemporaryFile), and each is held under an exclusive
// flock() by its writer until it is renamed or removed. A save that was killed
// leaves one behind, unlocked; every save removes such leftovers from its
// folder before it writes (a temporary file whose lock another writer still
// holds is a save in progress and stays).
WriteResult writeFileAtomic(const fs::path& file, std::string_view bytes);

// Leftovers swept or not: a run that writes many files into one folder
// sweeps it once itself (removeStaleTemporaryFiles) and then writes each
// file with `sweep` false.
enum class Sweep : bool { No = false, Yes = true };
WriteResult writeFileAtomic(const fs::path& file, std::string_view bytes, Sweep sweep);

// A file written piece by piece into a temporary file beside it and renamed
// over the old one by commit(). Destroyed without commit(), it leaves the old
// file untouched and removes the temporary one. Pieces are buffered, so large
// files never need to be held whole in memory. The replaced file's permission
// bits are kept.
class AtomicFile {
public:
    explicit AtomicFile(const fs::path& file, Sweep sweep = Sweep::Yes);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool ok() const { return error_.empty(); }
    void write(std::string_view bytes);
    // Flushes, syncs and renames, then syncs the folder; the result tells why
    // it failed (the old file then stays).
    WriteResult commit();

    // Writes the bytes at once, past the buffer (which must be empty).
    void writeThrough(std::string_view bytes);

private:
    static constexpr size_t kBuffer = 1 << 16;
    void flush();
    void fail(const std::string& what, int err);
    void release();
    fs::path file_, tmp_;
    int fd_ = -1;
    dev_t dev_ = 0;  // the temporary file's identity
    ino_t ino_ = 0;
    std::string buffer_;
    std::string error_;
    bool committed_ = false;
};

// True for a name the atomic writes give their temporary files. Such a file is
// never user data: the pattern copy skips it.
bool isTemporaryFile(std::string_view name);

// Removes from `dir` every temporary file of an atomic write that no writer
// holds any more (left by a save that was killed). Returns how many it removed.
// Saves call it themselves; it is public for tools that clean a folder.
int removeStaleTemporaryFiles(const fs::path& dir);

// Appends one line (plus "\r\n") to a file, opening and closing it each time.
bool appendLine(const fs::path& file, std::string_view line);

// Splits text into lines; accepts CR LF and LF endings. A final line without a
// line break is kept; a trailing line break does not produce an empty last line.
std::vector<std::string> splitLines(std::string_view text);

// Joins lines, each followed by CR LF.
std::string joinLinesCrLf(const std::vector<std::string>& lines);

// Copies every regular file of `fromDir` whose name matches `pattern` ("*" and
// "?" wildcards, ASCII case-insensitive) into `toDir`, overwriting. Folders and
// the temporary files of atomic writes (isTemporaryFile) are never copied, nor
// are links and other entries that are not regular files; each copy is made as
// copyFileSafely (platform/safecopy.h) makes it.
// Returns the number of files copied, or nullopt on an error.
std::optional<int> copyMatching(const fs::path& fromDir, std::string_view pattern, const fs::path& toDir);

// Deletes every regular file of `dir` matching `pattern`. Returns the count.
std::optional<int> deleteMatching(const fs::path& dir, std::string_view pattern);

// Wildcard match ("*", "?"), ASCII case-insensitive.
bool wildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace vardolin::platform
