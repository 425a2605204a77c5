// Backup into "dnsbackup" and restore from it.
#include <gtest/gtest.h>

#include "ops/backup.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

namespace vardolin {
namespace {

using testing::ScriptedPrompter;
using testing::TempDir;
namespace fs = std::filesystem;

class BackupTest : public ::testing::Test {
protected:
    BackupTest() : ws(prompter) {
        ws.drives.set('C', (t / "c").string());
        t.write("c/WINNT/named.boot", "directory C:\\\\DNS\r\n");
        t.write("c/DNS/zone.tld.DNS", "zone v1\r\n");
        t.write("c/DNS/cache.dns", "cache v1\r\n");
        t.write("c/DNS/notes", "no dot\r\n");
        t.write("c/DNS/sub/inner.DNS", "in a sub-folder\r\n");
        ws.maindata.datapath = "C:\\DNS";
        ws.maindata.tobeloaded = "C:\\WINNT\\named.boot";
        ws.main.inifile = "named.boot";
        ws.main.autoback = false;
        ws.cwd = "C:\\WINNT\\";
    }
    fs::path backup() const { return t / "c" / "DNS" / "dnsbackup"; }

    TempDir t;
    ScriptedPrompter prompter;
    Workspace ws;
};

TEST_F(BackupTest, FirstBackupCopiesTheFilesAndTheBootFileButNoFolders) {
    EXPECT_TRUE(BackupServer(ws));
    EXPECT_EQ(t.read("c/DNS/dnsbackup/zone.tld.DNS"), "zone v1\r\n");
    EXPECT_EQ(t.read("c/DNS/dnsbackup/cache.dns"), "cache v1\r\n");
    EXPECT_EQ(t.read("c/DNS/dnsbackup/notes"), "no dot\r\n");
    EXPECT_EQ(t.read("c/DNS/dnsbackup/named.boot"), "directory C:\\\\DNS\r\n");
    EXPECT_FALSE(fs::exists(backup() / "sub"));
    EXPECT_FALSE(fs::exists(backup() / "dnsbackup"));
    EXPECT_EQ(ws.cwd, "C:\\DNS");
    EXPECT_EQ(prompter.events,
              (std::vector<std::string>{"caption|Backing up data files...", "progress|30", "progress|60",
                                        "progress|85", "progress|100", "caption|Progress...", "hide"}));
    EXPECT_EQ(prompter.transcript, (std::vector<std::string>{"message|Attention!|Backup completed successfully."}));
}

TEST_F(BackupTest, SecondBackupOverwritesAndKeepsFilesGoneFromTheDataDirectory) {
    ASSERT_TRUE(BackupServer(ws));
    t.write("c/DNS/zone.tld.DNS", "zone v2\r\n");
    fs::remove(t / "c" / "DNS" / "notes");
    ws.main.autoback = true;  // no message then, from the menu as well
    prompter.transcript.clear();
    EXPECT_TRUE(BackupServer(ws));
    EXPECT_EQ(t.read("c/DNS/dnsbackup/zone.tld.DNS"), "zone v2\r\n");
    EXPECT_EQ(t.read("c/DNS/dnsbackup/notes"), "no dot\r\n");
    EXPECT_TRUE(prompter.transcript.empty());
}

TEST_F(BackupTest, AMissingDataDirectoryEndsTheBackupWithItsProgressWindowHidden) {
    ws.maindata.datapath = "C:\\GONE";
    prompter.button(Button::OK);
    EXPECT_FALSE(BackupServer(ws));
    EXPECT_FALSE(prompter.progressShown);
    ASSERT_EQ(prompter.transcript.size(), 1u);
    EXPECT_EQ(prompter.transcript[0].rfind("ask|Error|I/O error: the data directory C:\\GONE cannot be opened.", 0), 0u);
    EXPECT_EQ(ws.cwd, "C:\\WINNT\\");
}

TEST_F(BackupTest, AFailedCopyIsNeverReportedAsSuccess) {
    // "dnsbackup" is a file: the folder cannot be made.
    t.write("c/DNS/dnsbackup", "in the way");
    EXPECT_FALSE(BackupServer(ws));
    ASSERT_EQ(prompter.transcript.size(), 1u);
    EXPECT_EQ(prompter.transcript[0].rfind("message|Error!|The backup folder C:\\DNS\\dnsbackup could not be created.", 0),
              0u);
    EXPECT_FALSE(prompter.progressShown);

    // A backed-up name taken by a folder: that file cannot be written.
    fs::remove(t / "c" / "DNS" / "dnsbackup");
    fs::create_directories(backup() / "zone.tld.DNS");
    prompter.transcript.clear();
    EXPECT_FALSE(BackupServer(ws));
    ASSERT_EQ(prompter.transcript.size(), 1u);
    EXPECT_EQ(prompter.transcript[0].rfind("message|Error!|The data files could not all be copied", 0), 0u);
}

TEST_F(BackupTest, RestoreWithoutABackupCopiesNothing) {
    EXPECT_FALSE(RestoreServer(ws));
    EXPECT_EQ(prompter.transcript, (std::vector<std::string>{"message|Error.|You must first execute a backup before "
                                                             "attempting to restore."}));
    EXPECT_EQ(ws.cwd, "C:\\WINNT\\");
    EXPECT_TRUE(prompter.events.empty());
}

TEST_F(BackupTest, RestoreBringsBackZoneFilesCacheAndBootFileOnly) {
    ASSERT_TRUE(BackupServer(ws));
    t.write("c/DNS/dnsbackup/extra.txt", "stays in the backup\r\n");
    t.write("c/DNS/zone.tld.DNS", "edited\r\n");
    t.write("c/DNS/cache.dns", "edited\r\n");
    t.write("c/DNS/notes", "edited\r\n");
    t.write("c/WINNT/named.boot", "edited\r\n");
    prompter.transcript.clear();
    prompter.events.clear();

    EXPECT_TRUE(RestoreServer(ws));
    EXPECT_EQ(t.read("c/DNS/zone.tld.DNS"), "zone v1\r\n");
    EXPECT_EQ(t.read("c/DNS/cache.dns"), "cache v1\r\n");
    EXPECT_EQ(t.read("c/WINNT/named.boot"), "directory C:\\\\DNS\r\n");
    EXPECT_EQ(t.read("c/DNS/notes"), "edited\r\n");
    EXPECT_FALSE(fs::exists(t / "c" / "DNS" / "extra.txt"));
    EXPECT_EQ(ws.cwd, "C:\\DNS\\dnsbackup");
    EXPECT_TRUE(prompter.events.empty());  // no progress window
    EXPECT_EQ(prompter.transcript, (std::vector<std::string>{"message|Attention!|Restore completed successfully."}));
}

TEST_F(BackupTest, RestoreFindsTheBootFileIgnoringCaseAndReportsWhatFails) {
    ASSERT_TRUE(BackupServer(ws));
    fs::rename(backup() / "named.boot", backup() / "NAMED.BOOT");
    prompter.transcript.clear();
    EXPECT_TRUE(RestoreServer(ws));

    // A zone file's name taken by a folder in the data directory.
    fs::remove(t / "c" / "DNS" / "zone.tld.DNS");
    fs::create_directories(t / "c" / "DNS" / "zone.tld.DNS");
    prompter.transcript.clear();
    EXPECT_FALSE(RestoreServer(ws));
    ASSERT_EQ(prompter.transcript.size(), 1u);
    EXPECT_EQ(prompter.transcript[0].rfind("message|Error!|The zone files could not all be copied back", 0), 0u);

    // No boot file in the backup.
    fs::remove(t / "c" / "DNS" / "zone.tld.DNS");
    fs::remove(backup() / "NAMED.BOOT");
    prompter.transcript.clear();
    EXPECT_FALSE(RestoreServer(ws));
    EXPECT_EQ(prompter.transcript,
              (std::vector<std::string>{"message|Error!|The backup holds no boot file named.boot. The restore is "
                                        "incomplete."}));
}

TEST_F(BackupTest, HostPathsWork) {
    ws.maindata.datapath = (t / "c" / "DNS").string();
    ws.maindata.tobeloaded = (t / "c" / "WINNT" / "named.boot").string();
    ASSERT_TRUE(BackupServer(ws));
    EXPECT_EQ(BackupFolder(ws), (t / "c" / "DNS" / "dnsbackup").string());
    EXPECT_TRUE(fs::exists(backup() / "named.boot"));
    EXPECT_TRUE(RestoreServer(ws));
}

}  // namespace
}  // namespace vardolin
