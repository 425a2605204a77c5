// A folder's entries listed once, for runs that write many files into one
// folder: each file finds an existing entry of its name without regard to
// ASCII case, as locateForWrite does, without a lookup on disk per file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/containers.h"

namespace vardolin::platform {

class FolderIndex {
public:
    // Lists `dir`. False when it is not a folder or could not be listed whole;
    // target() is then not to be used.
    bool open(const std::filesystem::path& dir);

    bool listed() const { return listed_; }
    const std::filesystem::path& dir() const { return dir_; }

    // Where a file named `name` (a plain file name) is written: the entry of
    // that exact name; else the first entry listed whose name equals it
    // without regard to ASCII case; else dir/name, which the index counts as
    // an entry from then on (the caller creates it).
    std::filesystem::path target(std::string_view name);

private:
    void add(std::string_view name);

    std::filesystem::path dir_;
    bool listed_ = false;
    TextSet exact_;
    TextMap<std::string> byLower_;
    std::string low_;
};

}  // namespace vardolin::platform
