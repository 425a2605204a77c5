// Peers for the server operation tests: an anonymous, read-only FTP server on
// 127.0.0.1 (Debian's python3-pyftpdlib, run by /usr/bin/python3), and a
// stand-in for the managed server's control program ndc.exe that records the
// arguments of every call.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "tests/support/peer_process.h"

namespace vardolin::testing {

// Serves `root` read-only to anonymous users on 127.0.0.1:port() while it lives.
class FtpServer {
public:
    explicit FtpServer(const std::filesystem::path& root) {
        port_ = freeLoopbackPort();
        log_ = root.parent_path() / ("ftpserver-" + std::to_string(port_) + ".log");
        peer_.startPython("pyftpdlib", {"-p", std::to_string(port_), "-d", root.string(), "-i", "127.0.0.1"}, log_,
                          port_);
    }
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    void stop() { peer_.stop(); }

    bool running() const { return peer_.running(); }
    const std::string& error() const { return peer_.error(); }
    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string log() const { return platform::readFile(log_).value_or(""); }

private:
    int port_ = 0;
    std::filesystem::path log_;
    PeerProcess peer_;
};

// Writes an executable "ndc.exe" into `dir` that appends one line per call to
// `logFile` ("call|ARG|ARG..."), and, when NDC_WRITE names a file, writes a
// small dump into it (the server answering DUMPDB or STATS). NDC_SLEEP makes
// it wait that many seconds first.
inline void writeNdcStandIn(const std::filesystem::path& dir, const std::filesystem::path& logFile) {
    std::filesystem::create_directories(dir);
    const auto script = dir / "ndc.exe";
    const std::string text =
        "#!/bin/sh\n"
        "if [ -n \"$NDC_SLEEP\" ]; then sleep \"$NDC_SLEEP\"; fi\n"
        "{ printf 'call'; for a in \"$@\"; do printf '|%s' \"$a\"; done; printf '\\n'; } >> '" +
        logFile.string() +
        "'\n"
        "if [ -n \"$NDC_WRITE\" ]; then printf 'dump line 1\\r\\ndump line 2\\r\\n' > \"$NDC_WRITE\"; fi\n";
    (void)platform::writeFileAtomic(script, text);
    ::chmod(script.c_str(), 0755);
}

// Puts `dir` first on PATH while it lives.
class PathPrefix {
public:
    explicit PathPrefix(const std::filesystem::path& dir) {
        const char* old = std::getenv("PATH");
        had_ = old != nullptr;
        if (old) old_ = old;
        std::string now = dir.string() + (had_ ? ":" + old_ : std::string());
        ::setenv("PATH", now.c_str(), 1);
    }
    ~PathPrefix() {
        if (had_) ::setenv("PATH", old_.c_str(), 1);
        else ::unsetenv("PATH");
    }

private:
    bool had_ = false;
    std::string old_;
};

// Sets an environment variable while it lives.
class EnvVar {
public:
    EnvVar(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvVar() {
        if (had_) ::setenv(name_, old_.c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

}  // namespace vardolin::testing
