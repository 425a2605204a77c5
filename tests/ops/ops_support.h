// Peers for the server operation tests: an anonymous, read-only FTP server on
// 127.0.0.1 (Debian's python3-pyftpdlib, run by /usr/bin/python3), and a
// stand-in for the managed server's control program ndc.exe that records the
// arguments of every call.
#pragma once

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"

extern char** environ;

namespace vardolin::testing {

// A TCP port on 127.0.0.1 that nothing listens on at the moment of asking.
inline int freeLoopbackPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

inline bool canConnect(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Serves `root` read-only to anonymous users on 127.0.0.1:port() while it lives.
class FtpServer {
public:
    explicit FtpServer(const std::filesystem::path& root) {
        port_ = freeLoopbackPort();
        log_ = root.parent_path() / ("ftpserver-" + std::to_string(port_) + ".log");
        const std::string python = "/usr/bin/python3";
        if (::access(python.c_str(), X_OK) != 0) {
            error_ = python + " is missing";
            return;
        }
        std::vector<std::string> args = {python, "-m", "pyftpdlib", "-p", std::to_string(port_),
                                         "-d", root.string(), "-i", "127.0.0.1"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        int rc = ::posix_spawn(&pid_, python.c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) {
            pid_ = -1;
            error_ = "cannot launch " + python;
            return;
        }
        for (int i = 0; i < 200; ++i) {
            if (canConnect(port_)) return;
            int st = 0;
            if (::waitpid(pid_, &st, WNOHANG) == pid_) {
                pid_ = -1;
                error_ = "pyftpdlib ended at start: " + platform::readFile(log_).value_or("");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        error_ = "pyftpdlib did not listen on 127.0.0.1:" + std::to_string(port_) + " within 10 s";
    }
    ~FtpServer() { stop(); }
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int st = 0;
            ::waitpid(pid_, &st, 0);
            pid_ = -1;
        }
    }

    bool running() const { return pid_ > 0 && error_.empty(); }
    const std::string& error() const { return error_; }
    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string log() const { return platform::readFile(log_).value_or(""); }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string error_;
    std::filesystem::path log_;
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
