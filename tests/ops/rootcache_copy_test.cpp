// The root cache's copy into the data directory, in a data directory that
// other accounts may write: no link is written through, no mode is taken
// from the file replaced.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "ops/datamod.h"
#include "ops/rootcache.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

namespace vardolin {
namespace {

using testing::ScriptedPrompter;
using testing::TempDir;
namespace fs = std::filesystem;

const std::string kRootList =
    ".                        3600000      NS    A.ROOT-SERVERS.NET.\n"
    "A.ROOT-SERVERS.NET.      3600000      A     198.41.0.4\n";
const std::string kRootListCrLf =
    ".                        3600000      NS    A.ROOT-SERVERS.NET.\r\n"
    "A.ROOT-SERVERS.NET.      3600000      A     198.41.0.4\r\n";

class RootCacheCopy : public ::testing::Test {
protected:
    RootCacheCopy() : ws(prompter), cache(ws, datamod.cachetimer) {
        t.write("start/cache.tmp", kRootList);
        fs::create_directories(t / "c" / "DNS");
        ws.drives.set('C', (t / "c").string());
        ws.main.exepath = (t / "start").string();
        ws.maindata.datapath = "C:\\DNS";
    }
    ~RootCacheCopy() override { ::umask(oldMask); }

    mode_t oldMask = ::umask(022);
    TempDir t;
    ScriptedPrompter prompter;
    Workspace ws;
    Tdatamod datamod;
    RootCache cache;
};

// A cache.dns that is a link to a file elsewhere: that file stays as it was,
// and the user is told why cache.dns was not replaced.
TEST_F(RootCacheCopy, ALinkedCacheDnsIsNotWrittenThrough) {
    t.write("cron/job", "* * * * * root true\n");
    fs::create_symlink(t / "cron/job", t / "c/DNS/cache.dns");
    cache.cachetimerTimer();
    EXPECT_EQ(t.read("cron/job"), "* * * * * root true\n");
    EXPECT_TRUE(fs::is_symlink(t / "c/DNS/cache.dns"));
    EXPECT_EQ(ws.main.richedit1, kRootListCrLf);
    ASSERT_EQ(prompter.transcript.size(), 1u);
    EXPECT_EQ(prompter.transcript[0].rfind("message|Error!|The root cache file cache.dns could not be written into "
                                           "C:\\DNS: ",
                                           0),
              0u)
        << prompter.transcript[0];
    EXPECT_NE(prompter.transcript[0].find("is a symbolic link; it has not been replaced"), std::string::npos);
}

// A planted cache.dns with set-id bits lends them to nothing: the new file
// has the umask's mode.
TEST_F(RootCacheCopy, TheNewCacheDnsTakesNoModeFromTheOldOne) {
    t.write("c/DNS/cache.dns", "old\r\n");
    ASSERT_EQ(::chmod((t / "c/DNS/cache.dns").c_str(), 06777), 0);
    cache.cachetimerTimer();
    EXPECT_TRUE(prompter.transcript.empty());
    EXPECT_EQ(t.read("c/DNS/cache.dns"), kRootListCrLf);
    struct stat st {};
    ASSERT_EQ(::lstat((t / "c/DNS/cache.dns").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0644));
    EXPECT_EQ(ws.cwd, "C:\\DNS");
}

}  // namespace
}  // namespace vardolin
