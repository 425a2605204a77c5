#include "platform/folderindex.h"

#include <system_error>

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
    for (const auto& e : fs::directory_iterator(dir_, ec)) add(e.path().filename().string());
    listed_ = !ec;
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
