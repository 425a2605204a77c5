/*
 * Reads a folder into memory and then answers from there, adding each new name it hands out, so
 * that after target("A.txt") a call with "a.TXT" gives the path of A.txt again.
 */
#include "platform/folderindex.h"

#include <cerrno>
#include <system_error>

#include <dirent.h>

#include "platform/ascii.h"

namespace vardolin::platform {

namespace fs = std::filesystem;

bool FolderIndex::open(const fs::path& dir) {
    exact_.clear();
    byLower_.clear();
    listed_ = false;
    dir_ = dir;
    std::error_code ec;
    if (!fs::is_directory(dir_, ec)) return false;
    // Names straight from the folder, without a path made for each.
    DIR* d = ::opendir(dir_.c_str());
    if (!d) return false;
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") add(name);
        // A null from readdir means either the end or a failure, and only errno tells which; add()
        // may have changed it, so it is cleared before each call.
        errno = 0;
    }
    listed_ = errno == 0;
    ::closedir(d);
    return listed_;
}

fs::path FolderIndex::target(std::string_view name) {
    if (exact_.find(name) != exact_.end()) return dir_ / name;
    toLowerAsciiInto(name, low_);
    if (auto it = byLower_.find(std::string_view(low_)); it != byLower_.end()) return dir_ / it->second;
    add(name);
    return dir_ / name;
}

void FolderIndex::add(std::string_view name) {
    exact_.emplace(name);
    toLowerAsciiInto(name, low_);
    byLower_.emplace(low_, std::string(name));  // the first one listed wins
}

}  // namespace vardolin::platform
