#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace vardolin::platform {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string errnoText(int err) { return std::strerror(err); }

}  // namespace

std::optional<std::string> readFile(const fs::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    if (st.st_size > 0) out.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, size_t(n));
    }
    ::close(fd);
    return out;
}

AtomicFile::AtomicFile(const fs::path& file) : file_(file) {
    fs::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", (unsigned long long)rng());
        tmp_ = dir / ("." + file.filename().string() + suffix);
        fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        error_ = "cannot create a file in " + dir.string() + ": " + errnoText(errno);
        tmp_.clear();
        return;
    }
    // Keep the permissions of the file being replaced.
    struct stat old {};
    if (::stat(file.c_str(), &old) == 0) ::fchmod(fd_, old.st_mode & 07777);
    buffer_.reserve(1 << 16);
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !tmp_.empty()) ::unlink(tmp_.c_str());
}

void AtomicFile::fail(const std::string& what, int err) {
    if (error_.empty()) error_ = what + " " + file_.string() + ": " + errnoText(err);
}

void AtomicFile::flush() {
    const char* p = buffer_.data();
    size_t left = buffer_.size();
    while (left > 0 && ok()) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot write", errno);
            break;
        }
        p += n;
        left -= size_t(n);
    }
    buffer_.clear();
}

void AtomicFile::write(std::string_view bytes) {
    if (!ok()) return;
    if (buffer_.size() + bytes.size() > (1 << 16)) flush();
    if (bytes.size() >= (1 << 16)) {
        buffer_.assign(bytes);
        flush();
    } else {
        buffer_.append(bytes);
    }
}

WriteResult AtomicFile::commit() {
    if (ok()) flush();
    if (ok() && ::fsync(fd_) != 0) fail("cannot write", errno);
    if (fd_ >= 0) {
        if (::close(fd_) != 0) fail("cannot write", errno);
        fd_ = -1;
    }
    if (ok() && ::rename(tmp_.c_str(), file_.c_str()) != 0) fail("cannot replace", errno);
    if (ok()) committed_ = true;
    return {error_};
}

WriteResult writeFileAtomic(const fs::path& file, std::string_view bytes) {
    AtomicFile f(file);
    f.write(bytes);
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
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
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
    std::error_code ec;
    int count = 0;
    fs::directory_iterator it(fromDir, ec);
    if (ec) return std::nullopt;
    for (const auto& entry : it) {
        if (!entry.is_regular_file(ec)) continue;
        std::string name = entry.path().filename().string();
        if (!wildcardMatch(pattern, name)) continue;
        auto bytes = readFile(entry.path());
        if (!bytes) return std::nullopt;
        if (!writeFileAtomic(toDir / name, *bytes)) return std::nullopt;
        ++count;
    }
    return count;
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
