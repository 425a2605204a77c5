/*
 * Appends lines to a log file in the user's state folder, first trying to create the folder and
 * ignoring any error in doing so.
 */
#include "core/debuglog.h"

#include "platform/files.h"
#include "platform/sysinfo.h"

namespace vardolin {

std::filesystem::path DebugLog::defaultFile() { return platform::stateHome() / "vardolin" / "dns.log"; }

void DebugLog::line(std::string_view text) const {
    if (on_) write(text);
}

void DebugLog::write(std::string_view text) const {
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    platform::appendLine(file_, text);
}

}  // namespace vardolin
