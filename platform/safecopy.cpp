#include "platform/safecopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace vardolin::platform {

namespace {

std::string errnoText(int err) { return std::strerror(err); }

constexpr int kOpenDir = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The temporary name of an atomic write (see isTemporaryFile), so that the
// pattern copies never take it for a user's file and the next save into the
// folder removes it when this copy was killed.
std::string temporaryNameFor(std::string_view target) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(rng()));
    std::string name = ".";
    name += target.substr(0, 200);
    name += ".vardolin-";
    name += hex;
    name += ".tmp";
    return name;
}

// What an entry is, in the words of a message ("is a symbolic link").
std::string kindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "is a symbolic link";
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISFIFO(mode)) return "is a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is not a regular file";
}

// Why the entry `name` of `dirFd` may not be replaced by a copy; empty when
// there is no such entry or it is a regular file.
std::string destinationFault(int dirFd, const std::string& name) {
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
    if (S_ISREG(st.st_mode)) return {};
    return kindOf(st.st_mode);
}

// A new temporary file in `dirFd`, locked as the atomic writes lock theirs, so
// that no cleaner takes it for a leftover while it is written. -1 with `err`.
int createTemporary(int dirFd, std::string_view target, mode_t mode, std::string& tmpName, int& err) {
    err = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        tmpName = temporaryNameFor(target);
        int fd = ::openat(dirFd, tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            err = errno;
            if (err == EEXIST) continue;
            return -1;
        }
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR);
        struct stat st {};
        if (!held || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            // Taken by a cleaner in the moment before the lock: start again.
            ::unlinkat(dirFd, tmpName.c_str(), 0);
            ::close(fd);
            err = EEXIST;
            continue;
        }
        return fd;
    }
    return -1;
}

bool writeAll(int fd, const char* p, size_t n, int& err) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Writes a new file `toName` into `to` from `source` (an open regular file) or
// from `bytes`, with `mode` less the umask, and renames it over the old one.
// Empty, or why not.
std::string replaceWith(const Folder& to, const std::string& toName, int source, std::string_view bytes, mode_t mode) {
    const std::string shown = (to.path() / toName).string();
    if (!isPlainFileName(toName)) return "\"" + toName + "\" is not a plain file name";
    if (std::string fault = destinationFault(to.fd(), toName); !fault.empty())
        return shown + " " + fault + "; it has not been replaced";
    std::string tmp;
    int err = 0;
    int out = createTemporary(to.fd(), toName, mode, tmp, err);
    if (out < 0) return "cannot create a file in " + to.path().string() + ": " + errnoText(err);

    std::string why;
    if (source >= 0) {
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(source, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = "cannot read the source of " + shown + ": " + errnoText(errno);
                break;
            }
            if (n == 0) break;
            if (!writeAll(out, buf, size_t(n), err)) {
                why = "cannot write " + shown + ": " + errnoText(err);
                break;
            }
        }
    } else if (!writeAll(out, bytes.data(), bytes.size(), err)) {
        why = "cannot write " + shown + ": " + errnoText(err);
    }
    if (why.empty() && ::fsync(out) != 0) why = "cannot write " + shown + ": " + errnoText(errno);
    if (why.empty() && ::renameat(to.fd(), tmp.c_str(), to.fd(), toName.c_str()) != 0)
        why = "cannot replace " + shown + ": " + errnoText(errno);
    if (!why.empty()) ::unlinkat(to.fd(), tmp.c_str(), 0);
    ::close(out);
    // The rename lasts through a crash only once the folder is on disk.
    if (why.empty()) (void)::fsync(to.fd());
    return why;
}

CopyOutcome copyOne(const Folder& from, const std::string& name, const Folder& to, const std::string& toName) {
    const std::string shown = (from.path() / name).string();
    // Looked at before it is opened: opening a device or a pipe may already
    // do something.
    struct stat seen {};
    if (::fstatat(from.fd(), name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
        return {CopyOutcome::Kind::Failed, shown + " cannot be read: " + errnoText(errno)};
    if (!S_ISREG(seen.st_mode)) return {CopyOutcome::Kind::Skipped, kindOf(seen.st_mode)};
    int in = ::openat(from.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0) {
        const int err = errno;
        if (err == ELOOP) return {CopyOutcome::Kind::Skipped, kindOf(S_IFLNK)};
        return {CopyOutcome::Kind::Failed, shown + " cannot be read: " + errnoText(err)};
    }
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        const int err = errno;
        ::close(in);
        return {CopyOutcome::Kind::Failed, shown + " cannot be read: " + errnoText(err)};
    }
    // Swapped for something else between the look and the open.
    if (!S_ISREG(st.st_mode)) {
        ::close(in);
        return {CopyOutcome::Kind::Skipped, kindOf(st.st_mode)};
    }
    std::string why = replaceWith(to, toName, in, {}, st.st_mode & 0666);
    ::close(in);
    if (!why.empty()) return {CopyOutcome::Kind::Failed, why};
    return {CopyOutcome::Kind::Copied, {}};
}

}  // namespace

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

mode_t copyModeFor(mode_t sourceMode) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return sourceMode & 0666 & ~mask;
}

Folder::~Folder() {
    if (fd_ >= 0) ::close(fd_);
}

Folder::Folder(Folder&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

namespace {

// Why `path`, which could not be opened as a folder with `flags`, could not.
std::string openFault(int dirFd, const char* path, int err) {
    struct stat st {};
    if (::fstatat(dirFd, path, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode)) {
        if (S_ISLNK(st.st_mode)) return std::string(kFolderIsALink);
        return "is not a folder";
    }
    return "cannot be opened: " + errnoText(err);
}

}  // namespace

std::optional<Folder> Folder::open(const fs::path& dir, bool noLink, std::string* why) {
    const fs::path at = dir.empty() ? fs::path(".") : dir;
    int fd = ::open(at.c_str(), kOpenDir | (noLink ? O_NOFOLLOW : 0));
    if (fd < 0) {
        if (why) *why = openFault(AT_FDCWD, at.c_str(), errno);
        return std::nullopt;
    }
    return Folder(fd, dir);
}

std::optional<Folder> Folder::openPrivate(const fs::path& dir, std::string* why) {
    auto f = open(dir, true, why);
    if (!f) return std::nullopt;
    if (std::string fault = f->privateFault(); !fault.empty()) {
        if (why) *why = fault;
        return std::nullopt;
    }
    return f;
}

std::optional<Folder> Folder::openOrMakePrivate(const Folder& parent, std::string_view name, std::string* why) {
    const std::string n(name);
    if (!isPlainFileName(n)) {
        if (why) *why = "is not a plain folder name";
        return std::nullopt;
    }
    // 0755 less the umask: never writable by group or others, whatever the umask.
    if (::mkdirat(parent.fd(), n.c_str(), 0755) != 0 && errno != EEXIST) {
        if (why) *why = "cannot be made: " + errnoText(errno);
        return std::nullopt;
    }
    int fd = ::openat(parent.fd(), n.c_str(), kOpenDir | O_NOFOLLOW);
    if (fd < 0) {
        if (why) *why = openFault(parent.fd(), n.c_str(), errno);
        return std::nullopt;
    }
    Folder f(fd, parent.path() / n);
    if (std::string fault = f.privateFault(); !fault.empty()) {
        if (why) *why = fault;
        return std::nullopt;
    }
    return f;
}

std::string Folder::privateFault() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return "cannot be examined: " + errnoText(errno);
    if (!S_ISDIR(st.st_mode)) return "is not a folder";
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return std::string(kFolderIsForeign);
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return std::string(kFolderIsWritable);
    return {};
}

std::vector<std::string> Folder::names() const {
    std::vector<std::string> out;
    int fd = ::openat(fd_, ".", kOpenDir);
    if (fd < 0) return out;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return out;
    }
    while (const dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (n != "." && n != "..") out.emplace_back(n);
    }
    ::closedir(d);
    return out;
}

bool Folder::holdsRegularFile(std::string_view name) const {
    struct stat st {};
    return ::fstatat(fd_, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

CopyOutcome copyFileSafely(const Folder& from, std::string_view name, const Folder& to, std::string_view toName) {
    return copyOne(from, std::string(name), to, std::string(toName));
}

CopyOutcome copyFileSafely(const fs::path& from, const fs::path& to) {
    std::string why;
    auto src = Folder::open(from.parent_path(), false, &why);
    if (!src) return {CopyOutcome::Kind::Failed, "the folder of " + from.string() + " " + why};
    auto dst = Folder::open(to.parent_path(), false, &why);
    if (!dst) return {CopyOutcome::Kind::Failed, "the folder of " + to.string() + " " + why};
    (void)removeStaleTemporaryFiles(to.parent_path());
    return copyOne(*src, from.filename().string(), *dst, to.filename().string());
}

FolderCopyResult copyFolderFiles(const Folder& from, std::string_view pattern, const Folder& to) {
    FolderCopyResult result;
    (void)removeStaleTemporaryFiles(to.path());
    for (const std::string& name : from.names()) {
        if (isTemporaryFile(name) || !wildcardMatch(pattern, name)) continue;
        struct stat st {};
        if (::fstatat(from.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) continue;
        CopyOutcome c = copyOne(from, name, to, name);
        if (c) {
            ++result.copied;
        } else if (c.skipped()) {
            result.skipped.push_back(name + " (" + c.reason + ")");
        } else {
            result.error = c.reason;
            break;
        }
    }
    return result;
}

WriteResult writeFileSafely(const Folder& dir, std::string_view name, std::string_view bytes) {
    const std::string n(name);
    if (isPlainFileName(n)) (void)removeStaleTemporaryFiles(dir.path());
    return {replaceWith(dir, n, -1, bytes, 0666)};
}

}  // namespace vardolin::platform
