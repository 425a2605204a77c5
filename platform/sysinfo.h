// Facts about the computer the program runs on, and the per-user folders.
#pragma once

#include <filesystem>
#include <string>

namespace vardolin::platform {

// The platform family this program reports to the logic: "Windows 3.1",
// "Windows 95" or "Windows NT". A Linux desktop is a full multi-user system
// and is reported as the NT family.
std::string localPlatformName();

// Major version number that the logic compares (4 on the systems this tool
// targets). VARDOLIN_OS_VERSION ("major.minor") overrides it, for test rigs
// that stand in for an older system.
int localMajorVersion();

// This computer's network name (host name), at most 255 characters.
std::string localComputerName();

// XDG base folders, created on demand by the callers that write into them.
std::filesystem::path configHome();  // $XDG_CONFIG_HOME or ~/.config
std::filesystem::path dataHome();    // $XDG_DATA_HOME or ~/.local/share
std::filesystem::path stateHome();   // $XDG_STATE_HOME or ~/.local/state

// The folder holding the running executable.
std::filesystem::path executableDir();

}  // namespace vardolin::platform
