// The diagnostic log: off at start, toggled by the user. Each line is appended
// by opening the file, writing the line and closing it again.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vardolin {

class DebugLog {
public:
    // Default location: $XDG_STATE_HOME/vardolin/dns.log.
    static std::filesystem::path defaultFile();

    bool on() const { return on_; }
    void setOn(bool on) { on_ = on; }
    const std::filesystem::path& file() const { return file_; }
    void setFile(std::filesystem::path f) { file_ = std::move(f); }

    // Appends the line when the switch is on.
    void line(std::string_view text) const;
    // Appends regardless of the switch (activation and deactivation lines).
    void write(std::string_view text) const;

private:
    bool on_ = false;
    std::filesystem::path file_ = defaultFile();
};

}  // namespace vardolin
