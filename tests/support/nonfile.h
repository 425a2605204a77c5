// For the readers' tests: something at a file's path that is no file to read
// whole - a FIFO (which would wait for a writer for ever), a link to a device
// that never ends, a folder, or a file larger than any reader takes.
#pragma once

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace vardolin::testing {

// Makes `kind` ("fifo", "device", "folder" or "sparse") at `path`; a sparse
// file starts with `head`. False when it could not be made.
inline bool makeNonFile(const std::filesystem::path& path, std::string_view kind, std::string_view head = {}) {
    std::error_code ec;
    if (kind == "fifo") return ::mkfifo(path.c_str(), 0600) == 0;
    if (kind == "device") {
        std::filesystem::create_symlink("/dev/zero", path, ec);
        return !ec;
    }
    if (kind == "folder") return std::filesystem::create_directories(path, ec);
    if (kind == "sparse")
        return platform::writeFileAtomic(path, head) && ::truncate(path.c_str(), off_t(platform::kReadLimit) + 1) == 0;
    return false;
}

}  // namespace vardolin::testing
