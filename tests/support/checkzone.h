// Runs BIND's `named-checkzone ZONE FILE` on a zone file the system wrote, so a
// test can hold every written layout against a real name server's reader.
// The program is started with an argument list (no shell); its standard output
// and standard error are returned together with its exit status.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <string>
#include <vector>

namespace vardolin::testing {

struct CheckZoneResult {
    bool ran = false;    // false when named-checkzone could not be started
    int status = -1;     // exit status (0: the zone loads)
    std::string output;  // standard output and standard error, interleaved
    bool ok() const { return ran && status == 0; }
};

// The installed named-checkzone, or "" when there is none.
inline std::string namedCheckzonePath() {
    for (const char* p : {"/usr/bin/named-checkzone", "/usr/sbin/named-checkzone"})
        if (::access(p, X_OK) == 0) return p;
    return {};
}

// named-checkzone [options...] zone file
inline CheckZoneResult checkZone(const std::string& zone, const std::string& file,
                                 const std::vector<std::string>& options = {}) {
    CheckZoneResult r;
    const std::string program = namedCheckzonePath();
    if (program.empty()) {
        r.output = "named-checkzone is not installed (Debian package bind9-utils)";
        return r;
    }
    std::vector<std::string> args{program};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(zone);
    args.push_back(file);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        r.output = "pipe failed";
        return r;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        r.output = "fork failed";
        return r;
    }
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, 0);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        r.output.append(buf, size_t(n));
    }
    ::close(fds[0]);
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
    r.ran = WIFEXITED(st) && WEXITSTATUS(st) != 127;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace vardolin::testing
