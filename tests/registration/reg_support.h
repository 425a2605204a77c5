// Shared pieces of the registration tests: a working state whose current
// directory is a temporary folder, forms with a fixed "Processed " stamp, and
// an SMTP sink on 127.0.0.1 (Debian's python3-aiosmtpd, run by
// /usr/bin/python3) that stores every message it receives in a maildir.
#pragma once

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/workspace.h"
#include "platform/files.h"
#include "registration/regitems.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

extern char** environ;

namespace vardolin::testing {

struct RegFixture {
    RegFixture() : ws(prompter) {
        ws.cwd = dir.path().string();
        ws.settingsFile = dir / "config" / "settings.ini";
        forms.stamp = [this] { return stamp; };
    }

    std::string file(const std::string& rel) const { return dir.read(rel); }
    bool exists(const std::string& rel) const { return std::filesystem::exists(dir / rel); }
    std::vector<std::string> lines(const std::string& rel) const { return platform::splitLines(file(rel)); }

    TempDir dir;
    ScriptedPrompter prompter;
    Workspace ws;
    RegistrationForms forms;
    std::string stamp = "3/4/25 2:05:09 PM";
};

// A TCP port on 127.0.0.1 that nothing listens on at the moment of asking.
inline int freeLoopbackPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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

// One message as the sink stored it: its header lines by name (the last of a
// name wins) and its body lines.
struct SunkMail {
    std::map<std::string, std::string> headers;
    std::vector<std::string> body;
    std::string raw;
};

class SmtpSink {
public:
    explicit SmtpSink(const std::filesystem::path& maildir) : maildir_(maildir) {
        port_ = freeLoopbackPort();
        log_ = maildir.parent_path() / ("smtpsink-" + std::to_string(port_) + ".log");
        const std::string python = "/usr/bin/python3";
        std::vector<std::string> args = {python, "-m", "aiosmtpd", "-n", "-l",
                                         "127.0.0.1:" + std::to_string(port_), "-c",
                                         "aiosmtpd.handlers.Mailbox", maildir.string()};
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
                error_ = "aiosmtpd ended at start: " + platform::readFile(log_).value_or("");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        error_ = "aiosmtpd did not listen on 127.0.0.1:" + std::to_string(port_) + " within 10 s";
    }
    ~SmtpSink() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int st = 0;
            ::waitpid(pid_, &st, 0);
        }
    }
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    bool running() const { return pid_ > 0 && error_.empty(); }
    const std::string& error() const { return error_; }
    int port() const { return port_; }

    // The messages delivered so far.
    std::vector<SunkMail> messages() const {
        std::vector<SunkMail> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(maildir_ / "new", ec)) {
            SunkMail m;
            m.raw = platform::readFile(e.path()).value_or("");
            auto lines = platform::splitLines(m.raw);
            size_t i = 0;
            std::string last;
            for (; i < lines.size() && !lines[i].empty(); ++i) {
                const std::string& l = lines[i];
                if ((l[0] == ' ' || l[0] == '\t') && !last.empty()) {
                    m.headers[last] += l;
                    continue;
                }
                size_t colon = l.find(':');
                if (colon == std::string::npos) continue;
                last = l.substr(0, colon);
                size_t v = l.find_first_not_of(' ', colon + 1);
                m.headers[last] = v == std::string::npos ? "" : l.substr(v);
            }
            if (i < lines.size()) m.body.assign(lines.begin() + long(i) + 1, lines.end());
            out.push_back(std::move(m));
        }
        return out;
    }

private:
    std::filesystem::path maildir_, log_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string error_;
};

}  // namespace vardolin::testing
