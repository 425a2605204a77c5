// The least work of the benchmark's floors: reading a file whole and writing
// one with the same file system calls as the program.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vardolin::bench {

// A reverse zone's name or file name: it holds "in-addr.arpa" (any case).
inline bool isReverseName(std::string_view name) {
    constexpr std::string_view key = "in-addr.arpa";
    for (size_t i = 0; i + key.size() <= name.size(); ++i) {
        size_t k = 0;
        while (k < key.size() && (name[i + k] | 0x20) == (key[k] | 0x20)) ++k;
        if (k == key.size()) return true;
    }
    return false;
}

inline bool readWhole(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) == 0) out.resize(size_t(st.st_size));
    size_t got = 0;
    while (true) {
        if (got == out.size()) out.resize(out.size() * 2 + 4096);
        const ssize_t r = ::read(fd, out.data() + got, out.size() - got);
        if (r <= 0) break;
        got += size_t(r);
    }
    out.resize(got);
    ::close(fd);
    return true;
}

// Writes a file with the steps the program's atomic write takes on each file
// (platform::AtomicFile): the replaced file's permissions looked up, a new
// file made beside it with them, locked against the cleaners of leftovers and
// checked, filled, flushed, renamed over the old one, closed, and the folder
// flushed. Nothing else: no buffer, no leftover sweep, no names made.
inline bool writeReplacing(const std::string& dir, const std::string& name, std::string_view bytes) {
    const std::string path = dir + "/" + name, tmp = dir + "/." + name + ".new";
    struct stat old {};
    const mode_t mode = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 0666) : 0644;
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    struct stat st {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
        ::close(fd);
        return false;
    }
    size_t put = 0;
    while (put < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (w <= 0) break;
        put += size_t(w);
    }
    const bool ok = put == bytes.size() && ::fsync(fd) == 0 && ::rename(tmp.c_str(), path.c_str()) == 0;
    ::close(fd);
    if (!ok) return false;
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace vardolin::bench
