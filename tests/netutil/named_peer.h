// A real BIND 9 `named` for the NS lookup tests, started by the test on
// 127.0.0.1 and a high port from a configuration of its own: no recursion, no
// NOTIFY, no DNSSEC validation and root hints that point at 127.0.0.1 only, so
// it never sends anything to another address. Zones are given as (name, file
// text, allow-transfer list). It needs root on this machine; `skipReason()`
// says why it could not start.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "tests/netutil/peers.h"

// POSIX leaves the declaration of environ to the program. It is handed to posix_spawn so that
// named gets the test's own environment.
extern char** environ;

namespace vardolin::testing {

struct NamedZone {
    std::string name;
    std::string text;
    // Pasted between the braces of allow-transfer, so each entry needs its own semicolon. "none;"
    // refuses every transfer.
    std::string allowTransfer = "127.0.0.1;";
};

class NamedPeer {
public:
    static constexpr const char* kNamed = "/usr/sbin/named";
    static constexpr const char* kDig = "/usr/bin/dig";

    // Blocks until named is ready, has ended, or 15 seconds have passed. It does not throw for a
    // failed start but sets reason_ and returns, so callers must ask running() before using the
    // port.
    NamedPeer(const std::filesystem::path& dir, const std::vector<NamedZone>& zones) : dir_(dir) {
        if (::geteuid() != 0) {
            reason_ = "named is started as root here; the test does not run as root";
            return;
        }
        if (::access(kNamed, X_OK) != 0 || ::access(kDig, X_OK) != 0) {
            reason_ = "named or dig is not installed (Debian packages bind9, bind9-dnsutils)";
            return;
        }
        std::filesystem::create_directories(dir_);
        // A port free for TCP; named also binds UDP on it.
        const int fd = listenLoopback(1, port_);
        ::close(fd);

        // The pid file, the keys and the zones all go into dir_, and the empty controls block
        // opens no control channel, so this server does not collide with a named that the system
        // runs.
        std::string conf = "options {\n  directory \"" + dir_.string() + "\";\n  listen-on port " +
                           std::to_string(port_) +
                           " { 127.0.0.1; };\n  listen-on-v6 { none; };\n  recursion no;\n  notify no;\n"
                           "  dnssec-validation no;\n  pid-file \"" +
                           (dir_ / "named.pid").string() + "\";\n  session-keyfile \"" +
                           (dir_ / "session.key").string() + "\";\n  managed-keys-directory \"" + dir_.string() +
                           "\";\n};\ncontrols { };\n"
                           "zone \".\" { type hint; file \"" +
                           (dir_ / "root.hint").string() + "\"; };\n";
        (void)platform::writeFileAtomic(dir_ / "root.hint",
                                        ". 3600 IN NS a.root.local.\na.root.local. 3600 IN A 127.0.0.1\n");
        for (const auto& z : zones) {
            const auto file = dir_ / (z.name + ".db");
            (void)platform::writeFileAtomic(file, z.text);
            conf += "zone \"" + z.name + "\" { type primary; file \"" + file.string() + "\"; allow-transfer { " +
                    z.allowTransfer + " }; };\n";
        }
        (void)platform::writeFileAtomic(dir_ / "named.conf", conf);

        // -g keeps named in the foreground and sends its log to stderr. So pid_ is the server
        // itself, and the log can be searched for the line that says it is running.
        std::vector<std::string> args{kNamed, "-g", "-4", "-c", (dir_ / "named.conf").string()};
        // The pointers lead into the strings of args, which must not change until posix_spawn has
        // returned. The list has to end in a null pointer.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        const std::string log = (dir_ / "named.log").string();
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // File actions run in the order they were added: descriptor 1 must already be the log when
        // it is copied to 2.
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        const int rc = posix_spawn(&pid_, kNamed, &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        // posix_spawn returns the error number itself. pid_ goes back to 0 so that the destructor
        // has nothing to signal.
        if (rc != 0) {
            pid_ = 0;
            reason_ = "named could not be started";
            return;
        }
        // Ready once it accepts TCP connections on the port.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until) {
            // Zones are loaded once it logs "running".
            if (acceptsTcp() && platform::readFile(log).value_or("").find(" running\n") != std::string::npos) return;
            int st = 0;
            // WNOHANG returns the pid only once named has ended, for example over a bad
            // configuration. That call also reaps it, so pid_ must be cleared or the destructor
            // could signal a process that has since been given the same number.
            if (::waitpid(pid_, &st, WNOHANG) == pid_) {
                pid_ = 0;
                reason_ = "named ended at start: " + platform::readFile(log).value_or("");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // pid_ stays set here: running() is false because of the reason, yet the destructor still
        // ends the process.
        reason_ = "named did not start listening: " + platform::readFile(log).value_or("");
    }

    ~NamedPeer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int st = 0;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // waitpid gives 0 as long as named runs. After 10 seconds SIGKILL follows, and the
            // blocking wait then reaps it so that no zombie is left.
            while (::waitpid(pid_, &st, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > until) {
                    ::kill(pid_, SIGKILL);
                    ::waitpid(pid_, &st, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
    // A copy would signal and reap the same process a second time.
    NamedPeer(const NamedPeer&) = delete;
    NamedPeer& operator=(const NamedPeer&) = delete;

    bool running() const { return reason_.empty() && pid_ > 0; }
    const std::string& skipReason() const { return reason_; }
    int port() const { return port_; }

private:
    bool acceptsTcp() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port_));
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        return ok;
    }

    std::filesystem::path dir_;
    // 0 means that there is no child to signal or to wait for.
    pid_t pid_ = 0;
    int port_ = 0;
    std::string reason_;
};

}  // namespace vardolin::testing
