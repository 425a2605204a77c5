// Copies that other accounts cannot turn against the user who runs them.
//
// Backups, restores, imports and the root cache write files as the user who
// runs the program (often an administrator), into and out of folders that
// other accounts may be able to write. Every copy here therefore
//   - opens its source without following a symbolic link and copies it only
//     when it is a regular file (no link, folder, FIFO or device);
//   - never writes through the destination: a destination that is a link or
//     anything but a regular file is refused, and the copy is a new file that
//     is renamed over the old one once it is whole and on disk;
//   - gives that new file the user's umask, never wider than the source's own
//     read and write bits, and never an execute or set-id bit. The mode of the
//     file it replaces plays no part.
#pragma once

#include <sys/types.h>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace vardolin::platform {

namespace fs = std::filesystem;

// True for a name that stays inside the folder it is given to: not empty, not
// "." or "..", without "/", "\", ":" and control characters.
bool isPlainFileName(std::string_view name);

// The permission bits of a copy of a file whose mode is `sourceMode`: the
// source's read and write bits, less the process's umask.
mode_t copyModeFor(mode_t sourceMode);

// The reasons Folder gives for a folder it refuses to hold or give copies
// although it could open it.
inline constexpr std::string_view kFolderIsALink = "is a symbolic link";
inline constexpr std::string_view kFolderIsForeign = "belongs to another account";
inline constexpr std::string_view kFolderIsWritable = "can be written by other accounts";

// True when `why` is one of those: the folder is there but not to be trusted.
inline bool isUntrustedFolder(std::string_view why) {
    return why == kFolderIsALink || why == kFolderIsForeign || why == kFolderIsWritable;
}

// An open folder. Files are found and created relative to the folder that was
// opened, even when its name is moved or replaced by another entry meanwhile.
class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // Opens `dir`. A symbolic link as its last part is refused when `noLink`.
    // nullopt, with the reason in `why`, when it cannot be opened.
    static std::optional<Folder> open(const fs::path& dir, bool noLink, std::string* why);

    // Opens `dir` as a folder fit to hold or give copies: a real folder (not a
    // link to one) owned by this user or by root and writable by neither its
    // group nor others. nullopt, with the reason in `why`, otherwise.
    static std::optional<Folder> openPrivate(const fs::path& dir, std::string* why);

    // Opens the folder `name` inside `parent` as openPrivate() does, making it
    // first (with the umask, and never writable by group or others) when there
    // is no entry of that name.
    static std::optional<Folder> openOrMakePrivate(const Folder& parent, std::string_view name, std::string* why);

    int fd() const { return fd_; }
    const fs::path& path() const { return path_; }

    // Why the open folder is not fit to hold or give copies (see
    // openPrivate); empty when it is.
    std::string privateFault() const;

    // The names of the folder's entries, in directory order.
    std::vector<std::string> names() const;

    // True when `name` is an entry of the folder that is a regular file (a link
    // is not followed).
    bool holdsRegularFile(std::string_view name) const;

private:
    Folder(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
    fs::path path_;
};

// How one copy went.
struct CopyOutcome {
    enum class Kind { Copied, Skipped, Failed };
    Kind kind = Kind::Failed;
    // Skipped: why the source is not copied ("is a symbolic link", ...);
    // Failed: what went wrong, naming the file.
    std::string reason;
    explicit operator bool() const { return kind == Kind::Copied; }
    bool skipped() const { return kind == Kind::Skipped; }
};

// Copies the entry `name` of `from` to the entry `toName` of `to`, as
// described at the top. A source that is not a regular file is Skipped; a
// destination that is a link or not a regular file, and every read or write
// error, is Failed, and the old destination then stays as it was.
CopyOutcome copyFileSafely(const Folder& from, std::string_view name, const Folder& to, std::string_view toName);

// The same by paths: the folders of `from` and `to` are opened as they are.
CopyOutcome copyFileSafely(const fs::path& from, const fs::path& to);

// What a folder copy did.
struct FolderCopyResult {
    int copied = 0;
    // The entries passed over, each as "name (reason)": links, FIFOs, devices.
    std::vector<std::string> skipped;
    std::string error;  // the first failure; the copy stopped there
    explicit operator bool() const { return error.empty(); }
};

// Copies every entry of `from` whose name matches `pattern` (wildcards as in
// wildcardMatch) into `to` under the same name, with copyFileSafely. Folders
// and the temporary files of atomic writes are never copied and never listed
// as skipped; other entries that are not regular files are skipped and
// listed.
FolderCopyResult copyFolderFiles(const Folder& from, std::string_view pattern, const Folder& to);

// Writes `bytes` as the file `name` of `dir` with the same care: a new file
// with the umask's mode (0666 less the umask), renamed over an older regular
// file of that name. A name that is not plain, or an entry that is a link or
// not a regular file, is refused.
WriteResult writeFileSafely(const Folder& dir, std::string_view name, std::string_view bytes);

}  // namespace vardolin::platform
