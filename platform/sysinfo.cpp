/*
 * Looks up the per-user folders, the host name and the executable's folder afresh on each call,
 * with a fallback when a lookup fails, and creates none of the folders.
 */
#include "platform/sysinfo.h"

#include <pwd.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>

namespace vardolin::platform {

namespace {

std::filesystem::path homeDir() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

// A relative or empty value counts as unset: with HOME=/home/u, XDG_DATA_HOME=data still gives
// /home/u/.local/share.
std::filesystem::path xdg(const char* var, const char* fallback) {
    if (const char* v = std::getenv(var); v && *v == '/') return v;
    return homeDir() / fallback;
}

}  // namespace

std::string localPlatformName() { return "Windows NT"; }

int localMajorVersion() {
    // The first character alone decides: "3.10" gives 3, while unset or "x" gives 4.
    if (const char* v = std::getenv("VARDOLIN_OS_VERSION"); v && *v >= '0' && *v <= '9') return *v - '0';
    return 4;
}

std::string localComputerName() {
    char buf[256] = {};
    // One byte is held back, so a name cut off here still ends in a zero.
    if (::gethostname(buf, sizeof buf - 1) != 0) return "localhost";
    std::string name(buf);
    if (name.size() > 255) name.resize(255);
    return name;
}

std::filesystem::path configHome() { return xdg("XDG_CONFIG_HOME", ".config"); }
std::filesystem::path dataHome() { return xdg("XDG_DATA_HOME", ".local/share"); }
std::filesystem::path stateHome() { return xdg("XDG_STATE_HOME", ".local/state"); }

std::filesystem::path executableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

}  // namespace vardolin::platform
