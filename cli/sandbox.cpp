/*
 * Runs a piece of work in a forked child that sees overlays in place of the guarded folders, then
 * hands its exit code, output and diffs back to the caller. The parent picks the folders to cover
 * and a scratch place outside them, and opens in-memory files that both processes share. The child
 * enters its own mount namespace, mounts one overlay for each covered folder, runs the work and
 * compares the layers, which exist only in its namespace. The parent waits for it to end before
 * reading the shared files.
 */
#include "cli/sandbox.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>

namespace vardolin::cli {

namespace fs = std::filesystem;

namespace {

// The nearest existing folder at or above `p`, with links resolved.
std::optional<fs::path> existingAncestor(const fs::path& p) {
    std::error_code ec;
    // Works on the path's text first and then climbs until a folder exists: with only /srv
    // present, /srv/dns/new gives /srv.
    fs::path at = fs::absolute(p, ec);
    if (ec) return std::nullopt;
    at = at.lexically_normal();
    while (true) {
        if (fs::is_directory(at, ec)) {
            fs::path c = fs::canonical(at, ec);
            if (ec) return std::nullopt;
            return c;
        }
        // The parent of the root is the root itself, so without this stop the loop would not end.
        if (!at.has_relative_path()) return std::nullopt;
        at = at.parent_path();
    }
}

bool isWithin(const fs::path& inner, const fs::path& outer) {
    // Compares whole path components, so /srv/dns2 is not within /srv/dns, as a text prefix test
    // would say. A path counts as within itself.
    auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end();
}

// Starts with a rewind because the parent and child share one file offset, which the child's
// writes have moved to the end.
std::string readAll(int fd) {
    std::string s;
    ::lseek(fd, 0, SEEK_SET);
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        s.append(buf, size_t(n));
    }
    return s;
}

bool writeText(const std::string& file, const std::string& text) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The text goes out in a single write because the kernel takes an id map only as one whole
    // write; a short write counts as failure.
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

// Enters a mount namespace of its own: directly when allowed, otherwise
// inside a user namespace that maps this user to itself.
std::string enterMountNamespace() {
    if (::unshare(CLONE_NEWNS) == 0) return {};
    // The ids are read before unshare, since inside a new user namespace they show as the overflow
    // ids until a map is written.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return std::string("no private mount namespace: ") + std::strerror(errno);
    // An unprivileged process may write gid_map only after setgroups has been denied, so this must
    // come first.
    writeText("/proc/self/setgroups", "deny");
    // Each map line reads inside id, outside id, length: user 1000 gives "1000 1000 1", one id
    // mapped to itself.
    if (!writeText("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n") ||
        !writeText("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n"))
        return "the user namespace could not be set up";
    return {};
}

// Runs `diff -u` on two files, appending its output to the file `out`.
void unifiedDiff(const std::string& label, const std::string& before, const std::string& after, bool created,
                 bool removed, int out) {
    // The diff's output appends because every child inherits the same offset of `out`. The copy
    // made by dup2 does not carry the close-on-exec flag, so it survives the exec.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out, 1);
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 2);
        }
        // The label /dev/null marks the missing side, the usual sign in a patch for a created or
        // removed file.
        const std::string a = created ? "/dev/null" : label;
        const std::string b = removed ? "/dev/null" : label;
        ::execlp("diff", "diff", "-u", "--label", a.c_str(), "--label", b.c_str(), before.c_str(), after.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Waiting here keeps the diffs of successive files from mixing. The status is not used: diff
    // exits with 1 merely because the files differ.
    int st = 0;
    if (pid > 0)
        while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
}

// Every change of the scratch layer `upper` over the original `lower`, shown
// under the real folder `real`.
void diffLayer(const fs::path& upper, const fs::path& lower, const fs::path& real, const fs::path& rel, int out) {
    std::vector<fs::path> names;
    std::error_code ec;
    for (fs::directory_iterator it(upper / rel, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename());
    // Directory order is unspecified; sorting gives the same listing on each run.
    std::sort(names.begin(), names.end());
    for (const fs::path& name : names) {
        const fs::path r = rel / name;
        struct stat st {};
        if (::lstat((upper / r).c_str(), &st) != 0) continue;
        struct stat old {};
        const bool hadOld = ::lstat((lower / r).c_str(), &old) == 0;
        // The upper layer holds only what was touched. Overlayfs records a deletion there as a
        // character device with device number 0/0, which is what the next branch looks for.
        if (S_ISDIR(st.st_mode)) {
            diffLayer(upper, lower, real, r, out);
        } else if (S_ISCHR(st.st_mode) && st.st_rdev == makedev(0, 0)) {
            // A removed entry.
            if (hadOld && S_ISREG(old.st_mode))
                unifiedDiff((real / r).string(), (lower / r).string(), "/dev/null", false, true, out);
            else if (hadOld && S_ISDIR(old.st_mode)) {
                // A removed folder gets one line in place of a diff for each file that was in it.
                const std::string line = "Only in " + real.string() + ": " + r.string() + "/ (folder removed)\n";
                (void)!::write(out, line.data(), line.size());
            }
        } else if (S_ISREG(st.st_mode)) {
            // A regular file that takes the place of something else, such as a link, is shown as
            // created.
            const bool created = !(hadOld && S_ISREG(old.st_mode));
            unifiedDiff((real / r).string(), created ? "/dev/null" : (lower / r).string(), (upper / r).string(),
                        created, false, out);
        }
    }
}

}  // namespace

ScratchResult RunInScratch(const std::vector<fs::path>& guarded, bool wantDiffs, const std::function<int()>& work) {
    ScratchResult result;

    // The folders to cover: each guarded folder's nearest existing folder,
    // without those inside another.
    std::vector<fs::path> roots;
    for (const fs::path& g : guarded) {
        if (g.empty()) continue;
        auto a = existingAncestor(g);
        if (!a) {
            result.failure = "the folder " + g.string() + " cannot be reached";
            return result;
        }
        roots.push_back(*a);
    }
    // Sorting puts a folder ahead of those inside it, so one pass against the folders already kept
    // is enough: /a, /a/b, /c leaves /a and /c.
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    std::vector<fs::path> top;
    for (const fs::path& r : roots)
        if (std::none_of(top.begin(), top.end(), [&](const fs::path& t) { return isWithin(r, t); })) top.push_back(r);
    // Every possible scratch place lies within the root, so covering the root would leave none
    // outside.
    for (const fs::path& r : top)
        if (r == r.root_path()) {
            result.failure = "a scratch copy of the whole file system cannot be made (" + r.string() + ")";
            return result;
        }

    // A place for the scratch layers that none of them covers.
    fs::path scratch;
    std::vector<std::string> bases;
    if (const char* t = std::getenv("TMPDIR"); t && *t) bases.push_back(t);
    for (const char* b : {"/tmp", "/var/tmp", "/dev/shm"}) bases.push_back(b);
    for (const std::string& base : bases) {
        std::error_code ec;
        // The covered folders are canonical and isWithin compares text, so the base must have its
        // links resolved too.
        fs::path b = fs::canonical(base, ec);
        if (ec) continue;
        if (std::any_of(top.begin(), top.end(), [&](const fs::path& t) { return isWithin(b, t); })) continue;
        // mkdtemp fills in the X characters within this string; if it fails, the next base is
        // tried.
        std::string tmpl = (b / "vardolin-cli-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) {
            scratch = tmpl;
            break;
        }
    }
    if (scratch.empty()) {
        result.failure = "no folder for the scratch copy outside the folders it covers";
        return result;
    }

    // Memory files carry the results across the process boundary without touching any folder.
    // Close-on-exec keeps these descriptors out of programs the work starts.
    int outFd = ::memfd_create("vardolin-out", MFD_CLOEXEC);
    int errFd = ::memfd_create("vardolin-err", MFD_CLOEXEC);
    int diffFd = ::memfd_create("vardolin-diff", MFD_CLOEXEC);
    int failFd = ::memfd_create("vardolin-fail", MFD_CLOEXEC);
    if (outFd < 0 || errFd < 0 || diffFd < 0 || failFd < 0) {
        result.failure = std::string("memfd_create: ") + std::strerror(errno);
        return result;
    }
    // Text still buffered at the fork would exist in both processes, and the child would flush its
    // copy into the captured output.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) {
        result.failure = std::string("fork: ") + std::strerror(errno);
    } else if (pid == 0) {
        // A setup step that fails ends the child here, and the parent finds the reason in
        // `failFd`. _exit skips the exit handlers and stream flushes inherited from the parent.
        auto fail = [&](const std::string& why) {
            (void)!::write(failFd, why.data(), why.size());
            ::_exit(3);
        };
        // The path is kept because the current folder goes on pointing at the real directory
        // beneath the new mounts; only a chdir by name passes through them.
        char cwd[4096];
        const bool haveCwd = ::getcwd(cwd, sizeof cwd) != nullptr;
        if (std::string why = enterMountNamespace(); !why.empty()) fail(why);
        // Without private propagation, the mounts below could spread to the namespace the child
        // came from.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            fail(std::string("mount namespace: ") + std::strerror(errno));
        // This mount exists only in the child's namespace and goes away with it, so the layers
        // need no deleting.
        if (::mount("tmpfs", scratch.c_str(), "tmpfs", 0, "mode=0700") != 0)
            fail(std::string("scratch tmpfs: ") + std::strerror(errno));
        for (size_t i = 0; i < top.size(); ++i) {
            // For each folder, l shows the original, u takes the writes, and w is overlayfs's work
            // folder, which must be on the same file system as u.
            const fs::path l = scratch / ("l" + std::to_string(i));
            const fs::path u = scratch / ("u" + std::to_string(i));
            const fs::path w = scratch / ("w" + std::to_string(i));
            for (const fs::path& d : {l, u, w}) ::mkdir(d.c_str(), 0700);
            // The bind must precede the overlay: once the overlay covers the folder, l is the way
            // by which diffLayer still reaches the original.
            if (::mount(top[i].c_str(), l.c_str(), nullptr, MS_BIND, nullptr) != 0)
                fail("bind " + top[i].string() + ": " + std::strerror(errno));
            const std::string opts = "lowerdir=" + l.string() + ",upperdir=" + u.string() + ",workdir=" + w.string();
            // The second try adds userxattr, which lets overlayfs keep its marks in user
            // attributes when mounted from a user namespace.
            if (::mount("overlay", top[i].c_str(), "overlay", 0, opts.c_str()) != 0 &&
                ::mount("overlay", top[i].c_str(), "overlay", 0, (opts + ",userxattr").c_str()) != 0)
                fail("scratch layer over " + top[i].string() + ": " + std::strerror(errno));
        }
        // The current folder again, now through the layers.
        if (haveCwd) (void)!::chdir(cwd);
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        int code = 3;
        try {
            code = work();
        } catch (const std::exception& e) {
            std::cerr << "Error: " << e.what() << "\n";
            code = 3;
        }
        // The _exit below flushes nothing, so buffered output has to be pushed into the memory
        // files here.
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        if (wantDiffs)
            for (size_t i = 0; i < top.size(); ++i)
                diffLayer(scratch / ("u" + std::to_string(i)), scratch / ("l" + std::to_string(i)), top[i], {}, diffFd);
        ::_exit(code);
    } else {
        int st = 0;
        while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
        // An exit status carries eight bits, so `work` must return 0 to 255 to arrive unchanged. A
        // child killed by a signal counts as 3.
        result.code = WIFEXITED(st) ? WEXITSTATUS(st) : 3;
        result.out = readAll(outFd);
        result.err = readAll(errFd);
        result.diffs = readAll(diffFd);
        result.failure = readAll(failFd);
        if (!WIFEXITED(st) && result.failure.empty()) result.failure = "the scratch run ended abnormally";
    }
    ::close(outFd);
    ::close(errFd);
    ::close(diffFd);
    ::close(failFd);
    // Removes just the empty mount point; an error here does not change the result.
    std::error_code ec;
    fs::remove(scratch, ec);
    return result;
}

}  // namespace vardolin::cli
