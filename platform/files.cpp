#include "platform/files.h"

#include "platform/ascii.h"
#include "platform/safecopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <utility>

namespace vardolin::platform {

namespace {

std::string errnoText(int err) { return std::strerror(err); }

}  // namespace

namespace {

std::string fileKindText(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

std::string sizeText(std::uint64_t bytes) {
    if (bytes >= (std::uint64_t(1) << 30) && bytes % (std::uint64_t(1) << 30) == 0)
        return std::to_string(bytes >> 30) + " GiB";
    if (bytes >= (std::uint64_t(1) << 20) && bytes % (std::uint64_t(1) << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

FileRead readRegularFile(const fs::path& file, std::uint64_t limit) {
    FileRead r;
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        r.error = "it cannot be opened: " + errnoText(errno);
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.error = "it cannot be read: " + errnoText(errno);
        ::close(fd);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.error = "it is not a regular file (" + fileKindText(st.st_mode) + ")";
        ::close(fd);
        return r;
    }
    const std::string tooLarge = "it is larger than " + sizeText(limit) + ", more than any file read here may hold";
    if (st.st_size > 0 && std::uint64_t(st.st_size) > limit) {
        r.error = tooLarge;
        ::close(fd);
        return r;
    }
    std::string out;
    if (st.st_size > 0) out.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.error = "it cannot be read: " + errnoText(errno);
            ::close(fd);
            return r;
        }
        if (n == 0) break;
        // A file that grows while it is read (or that tells no size, as
        // /proc's do) is held to the same limit.
        if (out.size() + size_t(n) > limit) {
            r.error = tooLarge;
            ::close(fd);
            return r;
        }
        out.append(buf, size_t(n));
    }
    ::close(fd);
    r.bytes = std::move(out);
    return r;
}

std::optional<std::string> readFile(const fs::path& file, std::uint64_t limit) {
    return readRegularFile(file, limit).bytes;
}

namespace {

// Temporary files: "." + target name + ".vardolin-" + 16 hex digits + ".tmp".
// The target's name is cut so that the whole name stays within the 255 bytes a
// folder entry may hold.
constexpr std::string_view kTempTag = ".vardolin-";
constexpr std::string_view kTempEnd = ".tmp";
constexpr size_t kTempHex = 16;
constexpr size_t kTempTargetRoom = 200;

std::string temporaryName(const std::string& target, unsigned long long random) {
    char hex[kTempHex + 1];
    std::snprintf(hex, sizeof hex, "%016llx", random);
    std::string name = ".";
    name += std::string_view(target).substr(0, kTempTargetRoom);
    name += kTempTag;
    name += hex;
    name += kTempEnd;
    return name;
}

// A writer holds an exclusive flock() on its temporary file from creation to
// rename, and the kernel drops that lock when the writer dies however it dies,
// so an unlocked temporary file is a leftover. This is also right for two
// saves racing in one folder, on one computer or on two sharing the folder
// (where the file system passes the lock on): neither ever takes the other's
// file for stale. An age limit could not tell a slow save from a dead one, and
// a process id says nothing about another computer's processes.
//
// Within this process the writers' files are also listed here, and creating
// and cleaning take turns under one mutex: where a file system gives flock()
// the per-process meaning of record locks (NFS), a lock taken by one thread
// does not keep out a cleaner in another, and a cleaner closing its descriptor
// would even drop the writer's lock.
std::mutex tempMutex;
std::set<std::pair<dev_t, ino_t>> liveTemps;

}  // namespace

bool isTemporaryFile(std::string_view name) {
    const size_t fixed = 1 + kTempTag.size() + kTempHex + kTempEnd.size();
    if (name.size() <= fixed || name.front() != '.' || !name.ends_with(kTempEnd)) return false;
    std::string_view hex = name.substr(name.size() - kTempEnd.size() - kTempHex, kTempHex);
    for (char c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return name.substr(name.size() - kTempEnd.size() - kTempHex - kTempTag.size(), kTempTag.size()) == kTempTag;
}

int removeStaleTemporaryFiles(const fs::path& dir) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    const int dfd = ::dirfd(d);
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d))
        if (isTemporaryFile(e->d_name)) names.emplace_back(e->d_name);

    int removed = 0;
    std::lock_guard<std::mutex> guard(tempMutex);
    for (const std::string& name : names) {
        struct stat before {};
        if (::fstatat(dfd, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(before.st_mode)) continue;
        if (liveTemps.count({before.st_dev, before.st_ino})) continue;  // this process is writing it
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int fd = ::openat(dfd, name.c_str(), O_RDONLY | flags);
        if (fd < 0 && errno == EACCES) fd = ::openat(dfd, name.c_str(), O_WRONLY | flags);
        if (fd < 0) continue;
        struct stat held {};
        // A lock refused (held by a writer) or not supported here: not provably stale.
        if (::fstat(fd, &held) == 0 && held.st_dev == before.st_dev && held.st_ino == before.st_ino &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat now {};
            if (::fstatat(dfd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == held.st_dev &&
                now.st_ino == held.st_ino && ::unlinkat(dfd, name.c_str(), 0) == 0)
                ++removed;
        }
        ::close(fd);
    }
    ::closedir(d);
    return removed;
}

AtomicFile::AtomicFile(const fs::path& file, Sweep sweep) : file_(file) {
    fs::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    // Leftovers of killed saves go first: they may hold the space this write needs.
    if (sweep == Sweep::Yes) (void)removeStaleTemporaryFiles(dir);

    // Keep the read and write permissions of the file being replaced (its
    // own, not those of what a link points to), never set-id or execute bits.
    // The new file is made with them; only where the mask of new files took
    // some of them away are they set again. A file new to the folder has what
    // the mask leaves of 0644.
    mode_t mode = 0644;
    struct stat old {};
    const bool replacing = ::lstat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (replacing) mode = old.st_mode & 0666;
    mode_t made = mode;

    static thread_local std::mt19937_64 rng{std::random_device{}()};
    const std::string target = file.filename().string();
    int err = 0;
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        tmp_ = dir / temporaryName(target, rng());
        std::lock_guard<std::mutex> guard(tempMutex);
        int fd = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            err = errno;
            if (err == EEXIST) continue;
            break;
        }
        // Where the file system has no locks, no cleaner can lock the file
        // either, so it is never taken for stale: the write goes on unlocked.
        bool held = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR);
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            err = errno;
            ::unlink(tmp_.c_str());
            ::close(fd);
            break;
        }
        // Another process's cleaner took the file in the moment before the
        // lock: it is being removed, or is gone. Start again.
        if (!held || st.st_nlink == 0) {
            ::unlink(tmp_.c_str());
            ::close(fd);
            err = EEXIST;
            continue;
        }
        liveTemps.insert({st.st_dev, st.st_ino});
        made = st.st_mode & 07777;
        dev_ = st.st_dev;
        ino_ = st.st_ino;
        fd_ = fd;
    }
    if (fd_ < 0) {
        error_ = "cannot create a file in " + dir.string() + ": " + errnoText(err);
        tmp_.clear();
        return;
    }
    if (replacing && made != mode) ::fchmod(fd_, mode);
}

// Removes the temporary file unless it was renamed, and closes it. The file
// is closed last: its lock must cover it as long as it bears its name.
void AtomicFile::release() {
    if (fd_ < 0) return;
    std::lock_guard<std::mutex> guard(tempMutex);
    if (!committed_) ::unlink(tmp_.c_str());
    liveTemps.erase({dev_, ino_});
    ::close(fd_);
    fd_ = -1;
}

AtomicFile::~AtomicFile() { release(); }

void AtomicFile::fail(const std::string& what, int err) {
    if (error_.empty()) error_ = what + " " + file_.string() + ": " + errnoText(err);
}

void AtomicFile::flush() {
    writeThrough(buffer_);
    buffer_.clear();
}

void AtomicFile::write(std::string_view bytes) {
    if (!ok()) return;
    if (buffer_.size() + bytes.size() > kBuffer) flush();
    if (bytes.size() >= kBuffer) {
        writeThrough(bytes);
    } else {
        if (buffer_.capacity() < kBuffer) buffer_.reserve(kBuffer);
        buffer_.append(bytes);
    }
}

void AtomicFile::writeThrough(std::string_view bytes) {
    while (!bytes.empty() && ok()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot write", errno);
            break;
        }
        bytes.remove_prefix(size_t(n));
    }
}

WriteResult AtomicFile::commit() {
    if (ok()) flush();
    // fsync reports the write errors still pending, which leaves close none to
    // report: the file is renamed while it is still open and locked.
    if (ok() && ::fsync(fd_) != 0) fail("cannot write", errno);
    if (ok() && ::rename(tmp_.c_str(), file_.c_str()) != 0) fail("cannot replace", errno);
    if (ok()) committed_ = true;
    release();
    if (committed_) {
        // The rename lasts through a crash only once the folder is on disk.
        // A failure here is not reported: the new file is in place already,
        // and after a crash the folder would hold the old one, whole.
        fs::path dir = file_.parent_path();
        if (dir.empty()) dir = ".";
        int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            (void)::fsync(dfd);
            ::close(dfd);
        }
    }
    return {error_};
}

WriteResult writeFileAtomic(const fs::path& file, std::string_view bytes) {
    return writeFileAtomic(file, bytes, Sweep::Yes);
}

WriteResult writeFileAtomic(const fs::path& file, std::string_view bytes, Sweep sweep) {
    AtomicFile f(file, sweep);
    // The bytes are whole already: no copy through the buffer.
    if (f.ok()) f.writeThrough(bytes);
    return f.commit();
}

bool appendLine(const fs::path& file, std::string_view line) {
    FILE* f = std::fopen(file.c_str(), "ab");
    if (!f) return false;
    bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    ok = std::fwrite("\r\n", 1, 2, f) == 2 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            std::string_view rest = text.substr(start);
            if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
            lines.emplace_back(rest);
            break;
        }
        size_t end = nl;
        if (end > start && text[end - 1] == '\r') --end;
        lines.emplace_back(text.substr(start, end - start));
        start = nl + 1;
    }
    return lines;
}

std::string joinLinesCrLf(const std::vector<std::string>& lines) {
    size_t total = 0;
    for (const auto& l : lines) total += l.size() + 2;
    std::string out;
    out.reserve(total);
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::optional<int> copyMatching(const fs::path& fromDir, std::string_view pattern, const fs::path& toDir) {
    auto from = Folder::open(fromDir, false, nullptr);
    auto to = Folder::open(toDir, false, nullptr);
    if (!from || !to) return std::nullopt;
    const FolderCopyResult copied = copyFolderFiles(*from, pattern, *to);
    if (!copied) return std::nullopt;
    return copied.copied;
}

std::optional<int> deleteMatching(const fs::path& dir, std::string_view pattern) {
    std::error_code ec;
    int count = 0;
    fs::directory_iterator it(dir, ec);
    if (ec) return std::nullopt;
    std::vector<fs::path> doomed;
    for (const auto& entry : it) {
        if (!entry.is_regular_file(ec)) continue;
        if (wildcardMatch(pattern, entry.path().filename().string())) doomed.push_back(entry.path());
    }
    for (const auto& p : doomed) {
        if (fs::remove(p, ec)) ++count;
        else if (ec) return std::nullopt;
    }
    return count;
}

}  // namespace vardolin::platform
