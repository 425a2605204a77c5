/*
 * Finds executables and launches them, waiting for the end, leaving them to run, or collecting
 * their output. Both run functions start the program through spawnHidden() and, when they wait,
 * learn of its end through reaped(), filling in the ProcessResult on the way: an error text if the
 * launch fails, otherwise started, then finished and the exit code. runCaptured() must read its
 * pipe to the end before it waits, because a program blocked on a full pipe would never exit.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/paths.h"

extern char** environ;

namespace vardolin::platform {

namespace {

bool isExecutableFile(const fs::path& p) {
    struct stat st {};
    // The regular-file test is needed because folders usually carry execute permission too; stat
    // follows links, so a link to a program counts.
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::access(p.c_str(), X_OK) == 0;
}

std::optional<fs::path> findIn(const fs::path& dir, std::string_view name) {
    if (dir.empty()) return std::nullopt;
    fs::path exact = dir / std::string(name);
    if (isExecutableFile(exact)) return exact;
    // findInFolder returns the exact entry when there is one, so an exact name that is not
    // executable hides a variant in another case.
    if (auto other = findInFolder(dir, name); other && isExecutableFile(*other)) return other;
    return std::nullopt;
}

int statusToCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A program killed by signal 9 gives 137, as shells report it.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Starts `program` hidden: standard input from /dev/null, standard output
// and error to `outFd` (/dev/null when -1), a session of its own, default
// signal handling and an empty signal mask, this process's environment with
// `environment` added. Returns posix_spawn's result.
int spawnHidden(const fs::path& program, const std::vector<std::string>& args, int outFd, pid_t& pid,
                const Environment& environment) {
    // argv holds pointers into these strings, so they are taken only after the vector is complete,
    // and it must live until posix_spawn returns.
    std::vector<std::string> owned;
    owned.reserve(args.size() + 1);
    owned.push_back(program.filename().string());
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(owned.size() + 1);
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envOwned;
    std::vector<char*> envp;
    if (!environment.empty()) {
        // The "=" must follow the name directly, so a variable PATH does not replace an inherited
        // PATHEXT.
        auto replaced = [&environment](std::string_view entry) {
            for (const auto& [name, value] : environment)
                if (entry.size() > name.size() && entry[name.size()] == '=' && entry.substr(0, name.size()) == name)
                    return true;
            return false;
        };
        for (char** e = environ; e && *e; ++e)
            if (!replaced(*e)) envOwned.emplace_back(*e);
        for (size_t i = 0; i < environment.size(); ++i) {
            const std::string& name = environment[i].first;
            const std::string& value = environment[i].second;
            // Only the last entry of a name is kept: A=1, B=2, A=3 passes on B=2 and A=3.
            const bool overridden = std::any_of(environment.begin() + i + 1, environment.end(),
                                                [&name](const auto& later) { return later.first == name; });
            if (!overridden) envOwned.push_back(name + "=" + value);
        }
        for (auto& e : envOwned) envp.push_back(e.data());
        envp.push_back(nullptr);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // With a pipe, both streams share its one write end. The copies made by dup2 stay open in the
    // new program even though the pipe's own descriptors are close-on-exec.
    for (int fd : {1, 2}) {
        if (outFd < 0) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
        else posix_spawn_file_actions_adddup2(&actions, outFd, fd);
    }
    // Blocked and ignored signals are inherited across exec, so without this reset the program
    // could start deaf to signals this process blocks or ignores.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // The mask and default set above take effect only through these flags.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid = -1;
    const int rc =
        ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return rc;
}

// One wait for the process (`flags` as for waitpid); true once it has ended,
// with its exit code in `result`.
bool reaped(pid_t pid, int flags, ProcessResult& result) {
    int st = 0;
    const pid_t got = ::waitpid(pid, &st, flags);
    if (got == pid) {
        result.finished = true;
        result.exitCode = statusToCode(st);
        return true;
    }
    if (got < 0 && errno != EINTR) {
        // Reaped elsewhere (a foreign SIGCHLD handler): it has ended all the same.
        result.finished = true;
        // The status is lost in this case, so exitCode keeps its initial -1.
        return true;
    }
    // Either still running (waitpid gave 0 under WNOHANG) or interrupted by a signal; callers loop
    // and ask again.
    return false;
}

}  // namespace

std::optional<fs::path> findProgram(std::string_view name, const std::vector<fs::path>& firstDirs) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        fs::path p{std::string(name)};
        if (isExecutableFile(p)) return p;
        return std::nullopt;
    }
    for (const auto& dir : firstDirs)
        if (auto found = findIn(dir, name)) return found;
    const char* path = std::getenv("PATH");
    // A PATH that is set but empty does not get this default; it gives one empty entry, which is
    // skipped.
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        size_t colon = rest.find(':');
        // Without a colon, substr takes all that remains, so the last entry is searched before the
        // loop ends.
        std::string_view part = rest.substr(0, colon);
        // An empty entry would mean the process's own directory: never searched.
        if (!part.empty() && part.front() == '/')
            if (auto found = findIn(fs::path(std::string(part)), name)) return found;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

ProcessResult runProcess(const fs::path& program, const std::vector<std::string>& args, bool wait,
                         const std::function<void()>& pump, const Environment& environment) {
    ProcessResult result;
    pid_t pid = -1;
    const int rc = spawnHidden(program, args, -1, pid, environment);
    if (rc != 0) {
        // posix_spawn returns its error number and does not report it through errno.
        result.error = std::strerror(rc);
        return result;
    }
    result.started = true;

    if (!wait) {
        // Someone must wait for the process or it stays a zombie. The thread outlives this call,
        // so it takes pid by value.
        std::thread([pid] {
            int st = 0;
            while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
        }).detach();
        return result;
    }

    while (!reaped(pid, WNOHANG, result)) {
        if (pump) pump();
        // Five milliseconds between checks, with pump running on the calling thread.
        timespec ts{0, 5'000'000};
        ::nanosleep(&ts, nullptr);
    }
    return result;
}

ProcessResult runCaptured(const fs::path& program, const std::vector<std::string>& args, std::string& output,
                          size_t maxOutput, const std::function<void()>& pump, const Environment& environment) {
    ProcessResult result;
    output.clear();
    int fds[2];
    // Close-on-exec keeps the ends out of programs launched elsewhere in this process; a stray
    // copy of the write end would hold back the end of file.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        return result;
    }
    pid_t pid = -1;
    // Our own write end is closed straight after the launch, whether or not it worked, since read
    // could not report the end while it stayed open.
    const int rc = spawnHidden(program, args, fds[1], pid, environment);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        result.error = std::strerror(rc);
        return result;
    }
    result.started = true;

    char buf[8192];
    while (true) {
        pollfd p{fds[0], POLLIN, 0};
        // The timeout lets pump run about every 20 ms while the program is silent; as long as
        // output keeps arriving, pump is not called.
        int r = ::poll(&p, 1, 20);
        if (r < 0 && errno != EINTR) break;
        if (r > 0) {
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            // Zero is the end of file, which comes once the program and any child that inherited
            // its output have closed it.
            if (n <= 0) break;
            // With a limit of 65536 and 60000 bytes held, a read of 8192 adds 5536; later bytes
            // are still read so that the program does not block.
            if (output.size() < maxOutput) output.append(buf, std::min(size_t(n), maxOutput - output.size()));
        } else if (pump) {
            pump();
        }
    }
    ::close(fds[0]);
    // A blocking wait, repeated only when a signal interrupts it.
    while (!reaped(pid, 0, result)) {}
    return result;
}

}  // namespace vardolin::platform
