// A temporary folder removed at the end of the test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"

namespace vardolin::testing {

// Gives a test its own folder under the system's temporary directory, and ties the folder's life
// to the object. Paths passed in are relative to it, and copying is barred because two owners
// would both delete the same folder.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vardolin-test-XXXXXX").string();
        char* made = ::mkdtemp(tmpl.data());
        path_ = made ? std::filesystem::path(made) : std::filesystem::path(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        // Gives the owner's rights back first, since a test may have taken them from the folder.
        // The error_code forms keep the destructor from throwing on a file system error.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& rel) const { return path_ / rel; }

    // Writes a file (creating folders), returns its path.
    std::filesystem::path write(const std::string& rel, const std::string& bytes) const {
        auto p = path_ / rel;
        std::filesystem::create_directories(p.parent_path());
        (void)platform::writeFileAtomic(p, bytes);
        return p;
    }
    std::string read(const std::string& rel) const { return platform::readFile(path_ / rel).value_or("<missing>"); }

private:
    std::filesystem::path path_;
};

}  // namespace vardolin::testing
