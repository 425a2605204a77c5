// Copies that follow no link, copy regular files only and take no mode from
// the file they replace; folders fit to hold copies.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/safecopy.h"
#include "tests/support/tempdir.h"

namespace vardolin::platform {
namespace {

using testing::TempDir;

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// Sets the umask for one test.
struct Umask {
    explicit Umask(mode_t m) : old(::umask(m)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

Folder openOk(const fs::path& dir) {
    std::string why;
    auto f = Folder::open(dir, true, &why);
    EXPECT_TRUE(f) << dir << ": " << why;
    return f ? std::move(*f) : Folder();
}

class SafeCopy : public ::testing::Test {
protected:
    SafeCopy() {
        fs::create_directories(t / "src");
        fs::create_directories(t / "dst");
    }
    Umask umask{022};
    TempDir t;
};

// The mode of a copy: the source's read and write bits less the umask; the
// replaced file's mode, execute bits and set-id bits never come through.
TEST_F(SafeCopy, ACopyTakesItsModeFromTheSourceAndTheUmaskOnly) {
    struct Case {
        mode_t source, replaced;  // 0: nothing to replace
        mode_t expected;
    };
    const Case cases[] = {
        {0644, 0, 0644},     {0600, 0, 0600},    {04755, 0, 0644},     {0666, 0, 0644},
        {0644, 04755, 0644}, {0600, 0666, 0600}, {02775, 06777, 0644}, {0400, 0644, 0400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " over " + std::to_string(c.replaced));
        t.write("src/x.DNS", "new");
        fs::remove(t / "dst/x.DNS");
        fs::permissions(t / "src/x.DNS", fs::perms(c.source));
        if (c.replaced) {
            t.write("dst/x.DNS", "planted");
            ASSERT_EQ(::chmod((t / "dst/x.DNS").c_str(), c.replaced), 0);
        }
        ASSERT_TRUE(copyFileSafely(t / "src/x.DNS", t / "dst/x.DNS"));
        EXPECT_EQ(t.read("dst/x.DNS"), "new");
        EXPECT_EQ(modeOf(t / "dst/x.DNS"), c.expected);
    }
    EXPECT_EQ(copyModeFor(04777), mode_t(0644));
}

// A link, a folder or a pipe as the source is passed over (a pipe without
// waiting for a writer), and nothing is written.
TEST_F(SafeCopy, OnlyRegularFilesAreCopied) {
    t.write("secret", "key");
    fs::permissions(t / "secret", fs::perms(0600));
    fs::create_symlink(t / "secret", t / "src/leak.DNS");
    fs::create_directories(t / "src/folder.DNS");
    ASSERT_EQ(::mkfifo((t / "src/pipe.DNS").c_str(), 0644), 0);
    for (const char* name : {"leak.DNS", "folder.DNS", "pipe.DNS"}) {
        SCOPED_TRACE(name);
        CopyOutcome c = copyFileSafely(t / "src" / name, t / "dst" / name);
        EXPECT_TRUE(c.skipped()) << c.reason;
        EXPECT_FALSE(fs::exists(fs::symlink_status(t / "dst" / name)));
    }
    EXPECT_EQ(copyFileSafely(t / "src/leak.DNS", t / "dst/x").reason, "is a symbolic link");
    EXPECT_EQ(copyFileSafely(t / "src/pipe.DNS", t / "dst/x").reason, "is a named pipe");
    EXPECT_EQ(copyFileSafely(t / "src/gone.DNS", t / "dst/x").kind, CopyOutcome::Kind::Failed);
}

// A destination that is a link is not written through, nor replaced; one that
// is a folder is not replaced either.
TEST_F(SafeCopy, ADestinationThatIsALinkOrAFolderIsRefused) {
    t.write("src/zone.DNS", "attacker's");
    t.write("victim", "root's own");
    fs::create_symlink(t / "victim", t / "dst/zone.DNS");
    CopyOutcome c = copyFileSafely(t / "src/zone.DNS", t / "dst/zone.DNS");
    EXPECT_EQ(c.kind, CopyOutcome::Kind::Failed);
    EXPECT_NE(c.reason.find("is a symbolic link; it has not been replaced"), std::string::npos) << c.reason;
    EXPECT_EQ(t.read("victim"), "root's own");
    EXPECT_TRUE(fs::is_symlink(t / "dst/zone.DNS"));

    fs::create_directories(t / "dst/sub.DNS");
    t.write("src/sub.DNS", "x");
    EXPECT_EQ(copyFileSafely(t / "src/sub.DNS", t / "dst/sub.DNS").kind, CopyOutcome::Kind::Failed);
    EXPECT_TRUE(fs::is_directory(t / "dst/sub.DNS"));

    // Written files are refused the same way, and nothing is left behind.
    Folder dst = openOk(t / "dst");
    EXPECT_FALSE(writeFileSafely(dst, "zone.DNS", "cache text"));
    EXPECT_EQ(t.read("victim"), "root's own");
    std::vector<std::string> names = dst.names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"sub.DNS", "zone.DNS"}));
}

TEST_F(SafeCopy, AFolderCopyCopiesRegularFilesAndListsWhatItPassedOver) {
    t.write("src/a.DNS", "a");
    t.write("src/b.dns", "b");
    t.write("src/notes", "n");
    t.write("elsewhere.DNS", "e");
    fs::create_symlink(t / "elsewhere.DNS", t / "src/link.DNS");
    fs::create_directories(t / "src/dnsbackup");
    ASSERT_EQ(::mkfifo((t / "src/pipe.DNS").c_str(), 0644), 0);
    t.write("src/.a.DNS.vardolin-0123456789abcdef.tmp", "half a save");

    FolderCopyResult r = copyFolderFiles(openOk(t / "src"), "*.dns", openOk(t / "dst"));
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.copied, 2);
    std::sort(r.skipped.begin(), r.skipped.end());
    EXPECT_EQ(r.skipped, (std::vector<std::string>{"link.DNS (is a symbolic link)", "pipe.DNS (is a named pipe)"}));
    std::vector<std::string> names = openOk(t / "dst").names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.DNS", "b.dns"}));

    // The first failure stops the copy and names the file.
    fs::remove(t / "src/link.DNS");
    fs::remove(t / "src/pipe.DNS");
    fs::remove(t / "dst/b.dns");
    fs::create_directories(t / "dst/b.dns");
    r = copyFolderFiles(openOk(t / "src"), "*", openOk(t / "dst"));
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("b.dns is a folder"), std::string::npos) << r.error;
}

// A folder to hold or give copies: a real folder, ours or root's, that no
// other account can write.
TEST_F(SafeCopy, APrivateFolderIsARealFolderNoOtherAccountCanWrite) {
    fs::create_directories(t / "ours");
    fs::permissions(t / "ours", fs::perms(0755));
    fs::create_directories(t / "elsewhere");
    fs::create_directory_symlink(t / "elsewhere", t / "linked");
    t.write("file", "x");
    struct Case {
        const char* name;
        mode_t mode;  // 0: as made
        const char* fault;
    };
    const Case cases[] = {
        {"ours", 0, ""},
        {"ours", 0700, ""},
        {"ours", 0775, "can be written by other accounts"},
        {"ours", 0757, "can be written by other accounts"},
        {"ours", 01777, "can be written by other accounts"},
        {"linked", 0, "is a symbolic link"},
        {"file", 0, "is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.mode));
        if (c.mode) {
            ASSERT_EQ(::chmod((t / c.name).c_str(), c.mode), 0);
        }
        std::string why;
        auto f = Folder::openPrivate(t / c.name, &why);
        EXPECT_EQ(bool(f), std::string(c.fault).empty());
        EXPECT_EQ(why, c.fault);
    }

    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another account needs root";
    ASSERT_EQ(::chmod((t / "ours").c_str(), 0755), 0);
    ASSERT_EQ(::chown((t / "ours").c_str(), 65534, 65534), 0);
    std::string why;
    EXPECT_FALSE(Folder::openPrivate(t / "ours", &why));
    EXPECT_EQ(why, "belongs to another account");
}

// A folder made for copies is never writable by others, whatever the umask; a
// link of that name is not followed and nothing is made where it points.
TEST_F(SafeCopy, AFolderMadeForCopiesIsPrivate) {
    Umask loose(0);
    Folder parent = openOk(t / "dst");
    std::string why;
    auto made = Folder::openOrMakePrivate(parent, "dnsbackup", &why);
    ASSERT_TRUE(made) << why;
    EXPECT_EQ(modeOf(t / "dst/dnsbackup"), mode_t(0755));
    EXPECT_EQ(made->path(), t / "dst/dnsbackup");

    fs::create_directories(t / "target");
    fs::create_directory_symlink(t / "target", t / "dst/linked");
    EXPECT_FALSE(Folder::openOrMakePrivate(parent, "linked", &why));
    EXPECT_EQ(why, "is a symbolic link");
    EXPECT_FALSE(Folder::openOrMakePrivate(parent, "../up", &why));
    EXPECT_TRUE(fs::is_empty(t / "target"));
}

TEST(PlainFileName, OnlyANameInsideItsFolderIsPlain) {
    for (const char* name : {"cache.dns", "named.root", "zone.tld.DNS", "a b", ".hidden", "..x"})
        EXPECT_TRUE(isPlainFileName(name)) << name;
    for (const char* name :
         {"", ".", "..", "/etc/passwd", "../x", "sub/x", "x/", "..\\x", "C:\\x", "C:x", "a\nb", "a\tb"})
        EXPECT_FALSE(isPlainFileName(name)) << name;
}

TEST_F(SafeCopy, WritingTakesPlainNamesOnlyAndTheUmasksMode) {
    Folder dst = openOk(t / "dst");
    for (const char* name : {"/abs/path", "../x", "sub/x", ".."}) {
        platform::WriteResult r = writeFileSafely(dst, name, "cache");
        EXPECT_FALSE(r) << name;
        EXPECT_NE(r.error.find("is not a plain file name"), std::string::npos) << r.error;
    }
    EXPECT_FALSE(fs::exists(t / "x"));
    t.write("dst/cache.dns", "old");
    ASSERT_EQ(::chmod((t / "dst/cache.dns").c_str(), 04755), 0);
    ASSERT_TRUE(writeFileSafely(dst, "cache.dns", "new"));
    EXPECT_EQ(t.read("dst/cache.dns"), "new");
    EXPECT_EQ(modeOf(t / "dst/cache.dns"), mode_t(0644));
}

}  // namespace
}  // namespace vardolin::platform
