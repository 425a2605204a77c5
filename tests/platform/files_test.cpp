#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include "platform/files.h"
#include "tests/platform/zone_text.h"
#include "tests/support/tempdir.h"

using namespace vardolin::platform;
using vardolin::testing::TempDir;
using Names = std::vector<std::string>;

namespace {

Names entriesOf(const fs::path& dir) {
    Names names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int temporaryFilesIn(const fs::path& dir) {
    Names names = entriesOf(dir);
    return int(std::count_if(names.begin(), names.end(), [](const std::string& n) { return isTemporaryFile(n); }));
}

// Starts the save helper program with these arguments.
pid_t startHelper(const Names& args) {
    std::vector<std::string> all{VARDOLIN_SAVE_HELPER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

int waitForExit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

}  // namespace

TEST(Files, SplitLinesAcceptsCrLfAndLf) {
    EXPECT_EQ(splitLines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(splitLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
    EXPECT_TRUE(splitLines("").empty());
    EXPECT_EQ(joinLinesCrLf({"x", ""}), "x\r\n\r\n");
}

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
    TempDir dir;
    auto f = dir / "named.boot";
    ASSERT_TRUE(writeFileAtomic(f, "old"));
    ASSERT_TRUE(writeFileAtomic(f, "new contents"));
    EXPECT_EQ(readFile(f).value(), "new contents");
    // A name as long as a folder entry may be still has room for its temporary file.
    const std::string longest(255, 'n');
    ASSERT_TRUE(writeFileAtomic(dir / longest, "long"));
    EXPECT_EQ(entriesOf(dir.path()), (Names{"named.boot", longest}));
}

// Only regular files are read whole: a FIFO (which would wait for a writer), a
// device (/dev/zero never ends), a folder and a file over the limit are refused
// with a reason, at once. The alarm turns a read that hangs into a failure.
// A rewrite keeps who may read and write the file, never a set-id or
// execute bit someone put on it, whatever the mask of new files takes away;
// a new file gets what the mask leaves.
TEST(Files, AtomicWriteKeepsReadWriteBitsOnly) {
    TempDir t;
    const mode_t old = ::umask(0);
    const struct {
        mode_t mask;
        int before;  // -1: no file yet
        mode_t after;
    } cases[] = {{0, 04755, 0644}, {0, 0600, 0600}, {0, 06777, 0666}, {022, 0666, 0666},
                 {077, 0640, 0640}, {022, 0400, 0400}, {077, -1, 0600},  {0, -1, 0644}};
    for (const auto& c : cases) {
        const auto f = t.path() / "x.DNS";
        fs::remove(f);
        if (c.before >= 0) {
            t.write("x.DNS", "old");
            ::chmod(f.c_str(), mode_t(c.before));
        }
        ::umask(c.mask);
        ASSERT_TRUE(writeFileAtomic(f, "new"));
        ::umask(0);
        struct stat st {};
        ASSERT_EQ(::stat(f.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << c.mask << " " << c.before;
        EXPECT_EQ(readFile(f).value(), "new");
    }
    ::umask(old);
}

TEST(Files, ReadsRegularFilesOnlyAndNoneOverTheLimit) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "zone.tld.DNS").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero.DNS");
    fs::create_directories(dir / "folder.DNS");
    // A sparse file: over the limit on disk without taking the room.
    ASSERT_TRUE(writeFileAtomic(dir / "big.DNS", "x"));
    ASSERT_EQ(::truncate((dir / "big.DNS").c_str(), off_t(kReadLimit) + 1), 0);
    const struct {
        const char* name;
        std::string reason;
    } refused[] = {
        {"zone.tld.DNS", "it is not a regular file (a FIFO)"},
        {"zero.DNS", "it is not a regular file (a device)"},
        {"folder.DNS", "it is not a regular file (a folder)"},
        {"big.DNS", "it is larger than 1 GiB, more than any file read here may hold"},
        {"missing.DNS", "it cannot be opened: No such file or directory"},
    };
    ::alarm(20);
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const FileRead r = readRegularFile(dir / c.name);
        EXPECT_FALSE(r.bytes);
        EXPECT_EQ(r.error, c.reason);
        EXPECT_FALSE(readFile(dir / c.name));
    }
    // A link to a regular file is read; a lower limit holds for files that
    // tell their size and for those that do not (/proc's say 0).
    ASSERT_TRUE(writeFileAtomic(dir / "real.DNS", "zone text"));
    fs::create_symlink("real.DNS", dir / "link.DNS");
    EXPECT_EQ(readRegularFile(dir / "link.DNS").bytes, std::optional<std::string>("zone text"));
    EXPECT_EQ(readRegularFile(dir / "real.DNS", 9).bytes, std::optional<std::string>("zone text"));
    EXPECT_EQ(readRegularFile(dir / "real.DNS", 8).error,
              "it is larger than 8 bytes, more than any file read here may hold");
    EXPECT_FALSE(readFile("/proc/self/status", 16));
    EXPECT_TRUE(readFile("/proc/self/status"));
    ::alarm(0);
}

TEST(Files, RefusedWriteKeepsOldFileAndSaysWhy) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into read-only folders";
    TempDir dir;
    auto f = dir / "named.boot";
    ASSERT_TRUE(writeFileAtomic(f, "old"));
    ::chmod(dir.path().c_str(), 0555);
    auto r = writeFileAtomic(f, "new");
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(readFile(f).value(), "old");
}

TEST(Files, WriteIntoMissingFolderFails) {
    TempDir dir;
    EXPECT_FALSE(writeFileAtomic(dir / "nope" / "x", "y"));
}

TEST(Files, WildcardsCopyAndDeleteFilesOnly) {
    TempDir dir;
    dir.write("src/a.DNS", "1");
    dir.write("src/b.dns", "2");
    dir.write("src/named.boot", "3");
    std::filesystem::create_directories(dir / "src/sub.dns");
    std::filesystem::create_directories(dir / "dst");
    EXPECT_TRUE(wildcardMatch("*.dns", "A.DNS"));
    EXPECT_FALSE(wildcardMatch("*.dns", "a.dnsx"));
    EXPECT_TRUE(wildcardMatch("?.d*", "b.dns"));
    EXPECT_EQ(copyMatching(dir / "src", "*.dns", dir / "dst").value(), 2);
    EXPECT_EQ(dir.read("dst/a.DNS"), "1");
    EXPECT_EQ(deleteMatching(dir / "src", "*").value(), 3);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "src/sub.dns"));
}

// A save killed part-way leaves its temporary file behind; the pattern copy,
// which backups and imports use, never takes it for a user's file.
TEST(Files, PatternCopySkipsALeftoverTemporaryFile) {
    TempDir dir;
    dir.write("src/zone.tld.DNS", "old");
    pid_t pid = ::fork();
    if (pid == 0) {
        auto* half = new AtomicFile(dir / "src/zone.tld.DNS");
        half->write(std::string(100000, 'x'));
        ::_exit(0);  // no destructor, no commit: as if killed
    }
    ASSERT_EQ(waitForExit(pid), 0);
    ASSERT_EQ(temporaryFilesIn(dir / "src"), 1);
    for (const char* pattern : {"*.*", "*"}) {
        const fs::path to = dir / ("dst" + std::to_string(pattern[1] == '.'));
        fs::create_directories(to);
        EXPECT_EQ(copyMatching(dir / "src", pattern, to), 1) << pattern;
        EXPECT_EQ(entriesOf(to), Names{"zone.tld.DNS"}) << pattern;
        EXPECT_EQ(dir.read(to.filename().string() + "/zone.tld.DNS"), "old");
    }
}

// Many saves of a zone-sized file, each in a process killed at a random moment:
// the file is always the old one or the new one, byte for byte, and the next
// save into the folder (of any file) takes away what a killed save left.
TEST(AtomicWrite, SavesKilledAtRandomMomentsLeaveTheOldOrTheNewFileWhole) {
    using namespace std::chrono;
    using vardolin::testing::zoneText;
    TempDir dir;
    const fs::path zone = dir / "big.zone.tld.DNS";
    ASSERT_TRUE(writeFileAtomic(zone, zoneText(0)));

    // One save left to finish, to learn how long a save takes here.
    const auto start = steady_clock::now();
    ASSERT_EQ(waitForExit(startHelper({"zone", zone.string(), "1"})), 0);
    const long long saveMicros = duration_cast<microseconds>(steady_clock::now() - start).count();
    std::string current = zoneText(1);
    ASSERT_EQ(readFile(zone), current);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seed) + ", a save takes " + std::to_string(saveMicros) + " us");
    std::mt19937 rng(seed);
    long long upper = saveMicros * 6 / 5;
    int leftovers = 0, completed = 0;
    // Thirty rounds as a rule; on a loaded machine a save's length varies so
    // much that the kills may all miss its middle, so rounds go on (up to a
    // bound) until one has left a temporary file behind.
    for (unsigned generation = 2; generation < 32 || (leftovers == 0 && generation < 400); ++generation) {
        pid_t pid = startHelper({"zone", zone.string(), std::to_string(generation)});
        std::this_thread::sleep_for(microseconds(std::uniform_int_distribution<long long>(0, upper)(rng)));
        ::kill(pid, SIGKILL);
        const int status = waitForExit(pid);

        const std::string fresh = zoneText(generation);
        auto now = readFile(zone);
        ASSERT_TRUE(now);
        if (*now == fresh) {
            current = fresh;
            ++completed;
        } else {
            ASSERT_TRUE(*now == current) << "generation " << generation << ": a file of " << now->size()
                                         << " bytes, neither the old nor the new one";
            ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a finished save left the old file";
        }
        // Each save clears the folder before it writes, so leftovers never
        // pile up: every other round, the next killed save is the one to clear.
        const int temps = temporaryFilesIn(dir.path());
        EXPECT_LE(temps, 1) << "generation " << generation;
        leftovers += temps;
        // Past the first thirty rounds, aim the kills: shorter when the save
        // got through, longer when it had not begun.
        if (generation >= 32 && temps == 0) upper = *now == fresh ? std::max(1LL, upper / 2) : upper * 3 / 2 + 1;
        if (generation % 2) continue;

        ASSERT_TRUE(writeFileAtomic(dir / "other.txt", "next save"));
        ASSERT_EQ(entriesOf(dir.path()), (Names{"big.zone.tld.DNS", "other.txt"})) << "generation " << generation;
    }
    EXPECT_GT(leftovers, 0) << "no kill fell in the middle of a save (" << completed << " saves completed)";
}

// Only our own temporary files that no writer holds are removed: names that
// merely look like them, folders, and a file a live save still holds stay.
TEST(AtomicWrite, OnlyTemporaryFilesNoWriterHoldsAreRemoved) {
    TempDir dir;
    const std::string stale = ".zone.tld.DNS.vardolin-0123456789abcdef.tmp";
    const Names lookalikes = {
        "zone.tld.DNS.vardolin-0123456789abcdef.tmp",   // not hidden
        ".zone.tld.DNS.vardolin-0123456789ABCDEF.tmp",  // not our digits
        ".zone.tld.DNS.vardolin-0123456789abcde.tmp",
        ".zone.tld.DNS.0123456789abcdef.tmp",
        ".vardolin-0123456789abcdef.tmp",  // no file name
        ".zone.tld.DNS.vardolin-0123456789abcdef.tmp.bak",
        ".zone.tld.DNS.vardolin-0123456789abcdef.TMP",
        ".zone.tld.DNS.vardolin-0123456789abcdefa.tmp",
    };
    for (const auto& name : lookalikes) {
        dir.write(name, "user data");
        EXPECT_FALSE(isTemporaryFile(name)) << name;
    }
    dir.write(stale, "left by a killed save");
    fs::create_directories(dir / ".sub.vardolin-00000000000000ff.tmp");
    const std::string held = ".named.boot.vardolin-fedcba9876543210.tmp";
    dir.write(held, "being written");
    int fd = ::open((dir / held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    ASSERT_TRUE(writeFileAtomic(dir / "zone.tld.DNS", "new"));
    Names expected = lookalikes;
    expected.insert(expected.end(), {".sub.vardolin-00000000000000ff.tmp", held, "zone.tld.DNS"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entriesOf(dir.path()), expected);

    ::close(fd);  // the writer is gone
    ASSERT_TRUE(writeFileAtomic(dir / "zone.tld.DNS", "newer"));
    std::erase(expected, held);
    EXPECT_EQ(entriesOf(dir.path()), expected);
}

// Saves racing in one folder, from two threads and another process, each
// clearing the folder's leftovers before writing: none removes a file another
// is still writing, so every save succeeds.
TEST(AtomicWrite, SavesRacingInOneFolderAllSucceed) {
    TempDir dir;
    const int saves = 150;
    pid_t other = startHelper({"many", dir.path().string(), std::to_string(saves)});
    std::atomic<int> failed{0};
    auto work = [&](int t) {
        for (int i = 0; i < saves; ++i)
            if (!writeFileAtomic(dir / ("thread" + std::to_string(t) + "-" + std::to_string(i % 3)), std::to_string(i)))
                ++failed;
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    const int status = waitForExit(other);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves of the other process failed";
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(temporaryFilesIn(dir.path()), 0);
    EXPECT_EQ(entriesOf(dir.path()).size(), 9u);
}
