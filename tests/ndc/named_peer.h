// Helpers for tests that run a real BIND 9 on 127.0.0.1: finding its programs,
// running a program with extra environment variables, asking it with dig, and
// making sure no named a test started outlives it.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"

namespace vardolin::testing {

// A BIND program on PATH or in the system folders; nullopt when not installed.
inline std::optional<std::filesystem::path> bindProgram(const std::string& name) {
    if (auto p = platform::findProgram(name)) return p;
    for (const char* dir : {"/usr/sbin", "/usr/local/sbin", "/sbin", "/usr/bin"})
        if (auto p = platform::findProgram(std::string(dir) + "/" + name)) return p;
    return std::nullopt;
}

// The first of named, named-checkconf, rndc and dig that is missing, or empty.
inline std::string missingBindProgram() {
    for (const char* name : {"named", "named-checkconf", "rndc", "dig"})
        if (!bindProgram(name)) return name;
    return {};
}

struct Ran {
    int code = -1;
    std::string output;  // standard output and error together
};

inline Ran runWith(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const platform::Environment& environment = {}) {
    Ran r;
    auto p = platform::runCaptured(program, args, r.output, 64 * 1024, {}, environment);
    r.code = p.started && p.finished ? p.exitCode : -1;
    if (!p.started) r.output = "not started: " + p.error;
    return r;
}

// dig @127.0.0.1 -p PORT NAME A +short: the answer's lines.
inline std::vector<std::string> digA(int port, const std::string& name) {
    Ran r = runWith(*bindProgram("dig"),
                    {"@127.0.0.1", "-p", std::to_string(port), name, "A", "+short", "+time=2", "+tries=1"});
    std::vector<std::string> out;
    if (r.code != 0) return out;
    for (const auto& l : platform::splitLines(r.output))
        if (!l.empty() && l[0] != ';') out.push_back(l);
    return out;
}

// The processes whose command line holds `needle` as one argument.
inline std::vector<pid_t> processesWithArgument(const std::string& needle) {
    std::vector<pid_t> out;
    DIR* d = ::opendir("/proc");
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (*end != '\0' || pid <= 1) continue;
        auto cmd = platform::readFile("/proc/" + std::string(e->d_name) + "/cmdline", 1 << 16);
        if (!cmd) continue;
        size_t start = 0;
        for (size_t i = 0; i <= cmd->size(); ++i)
            if (i == cmd->size() || (*cmd)[i] == '\0') {
                if (cmd->compare(start, i - start, needle) == 0 && i - start == needle.size()) {
                    out.push_back(pid_t(pid));
                    break;
                }
                start = i + 1;
            }
    }
    ::closedir(d);
    return out;
}

// Ends every named still running with `conf` (a test's own configuration):
// SIGTERM, then SIGKILL for one that lingers.
inline void killNamedWith(const std::filesystem::path& conf) {
    for (int round = 0; round < 2; ++round) {
        auto pids = processesWithArgument(conf.string());
        if (pids.empty()) return;
        for (pid_t p : pids) ::kill(p, round == 0 ? SIGTERM : SIGKILL);
        for (int i = 0; i < 50 && !processesWithArgument(conf.string()).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace vardolin::testing
