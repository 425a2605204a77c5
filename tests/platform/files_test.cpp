#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "tests/support/tempdir.h"

using namespace vardolin::platform;
using vardolin::testing::TempDir;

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
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++entries;
    EXPECT_EQ(entries, 1);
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
