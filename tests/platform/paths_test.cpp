/*
 * Checks how DOS-style path text with drive letters is turned into host paths and back. Each test
 * that touches the disk maps drive C to a fresh temporary folder, so a lookup passes through the
 * drive table first and then meets real files. The last two tests work on path text alone.
 */
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "tests/support/tempdir.h"

using namespace vardolin::platform;
using vardolin::testing::TempDir;

TEST(Paths, DriveLettersResolveThroughTheTable) {
    TempDir dir;
    DriveTable drives;
    drives.set('c', dir.path().string());
    dir.write("WINNT/named.boot", "x");
    EXPECT_EQ(resolve(drives, "", "C:\\WINNT\\named.boot").value(), dir / "WINNT/named.boot");
    // The drive was set as 'c' and is found as either case; doubled backslashes count as one
    // separator.
    EXPECT_EQ(resolve(drives, "", "c:\\\\WINNT\\\\named.boot").value(), dir / "WINNT/named.boot");
    EXPECT_FALSE(resolve(drives, "", "D:\\WINNT\\named.boot").has_value());
    EXPECT_TRUE(fileExists(drives, "", "C:\\WINNT\\named.boot"));
    EXPECT_TRUE(directoryExists(drives, "", "C:\\WINNT"));
    EXPECT_FALSE(fileExists(drives, "", "D:\\WINNT\\named.boot"));
}

TEST(Paths, RelativeNamesResolveAgainstTheWorkingDirectory) {
    TempDir dir;
    DriveTable drives;
    drives.set('C', dir.path().string());
    dir.write("DNS/zone.tld.DNS", "x");
    EXPECT_TRUE(fileExists(drives, "C:\\DNS", "zone.tld.DNS"));
    EXPECT_TRUE(fileExists(drives, "C:\\DNS\\", "zone.tld.DNS"));
    EXPECT_TRUE(fileExists(drives, (dir / "DNS").string(), "zone.tld.DNS"));
    // Without a working directory the bare name is not found, although the file exists under drive
    // C.
    EXPECT_FALSE(fileExists(drives, "", "zone.tld.DNS"));
}

TEST(Paths, NamesAreFoundWithoutRegardToCase) {
    TempDir dir;
    DriveTable drives;
    drives.set('C', dir.path().string());
    dir.write("Dns/Zone.TLD.DNS", "x");
    auto p = locate(drives, "C:\\dns", "zone.tld.dns");
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, dir / "Dns/Zone.TLD.DNS");
    // A new file keeps the name as given; an existing one is reused.
    EXPECT_EQ(locateForWrite(drives, "C:\\dns", "new.DNS").value(), dir / "Dns/new.DNS");
    EXPECT_EQ(locateForWrite(drives, "C:\\dns", "ZONE.tld.dns").value(), dir / "Dns/Zone.TLD.DNS");
}

// The same lookup misses, then hits once the file is written, so a remembered miss or stale folder
// listing would fail here.
TEST(Paths, CaseInsensitiveLookupSeesNewFiles) {
    TempDir dir;
    EXPECT_FALSE(findInFolder(dir.path(), "A.DNS"));
    dir.write("a.dns", "x");
    EXPECT_TRUE(findInFolder(dir.path(), "A.DNS"));
}

TEST(Paths, HostPathsBackToDriveText) {
    DriveTable drives;
    drives.set('C', "/home/u/c");
    EXPECT_EQ(drives.toPathText("/home/u/c/DNS/zones"), "C:\\DNS\\zones");
    EXPECT_EQ(drives.toPathText("/home/u/c"), "C:\\");
    // A drive's folder matches only at a separator: /home/u/cd begins with /home/u/c but lies
    // outside it.
    EXPECT_EQ(drives.toPathText("/home/u/cd"), "/home/u/cd");
    EXPECT_EQ(drives.toPathText("/srv/dns"), "/srv/dns");
}

// The directory part keeps its trailing separator, and joining adds one only where the folder
// lacks it.
TEST(Paths, DirectoryPartAndJoin) {
    EXPECT_EQ(directoryPart("C:\\WINNT\\named.boot"), "C:\\WINNT\\");
    EXPECT_EQ(directoryPart("/srv/dns/named.boot"), "/srv/dns/");
    EXPECT_EQ(directoryPart("named.boot"), "");
    EXPECT_EQ(joinPath("C:\\WINNT", "named.boot"), "C:\\WINNT\\named.boot");
    EXPECT_EQ(joinPath("/srv/", "named.boot"), "/srv/named.boot");
}
