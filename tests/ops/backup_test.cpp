// Backup into "dnsbackup" and restore from it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "ops/backup.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

namespace vardolin {
namespace {

using testing::ScriptedPrompter;
using testing::TempDir;
namespace fs = std::filesystem;

// Runs BackupServer and RestoreServer on a temporary directory that stands in for drive C, with a
// prompter that records what is shown and gives back queued button answers. The fixture lays out a
// small data directory and a boot file, and its Workspace ties the paths, settings and prompter
// together. Tests then compare the files on disk, the return value and the recorded transcript,
// and some also the progress events and the working directory. Many restore tests first run a
// backup to fill the folder they restore from. Answers must be queued before the call that asks,
// and the transcript is cleared between steps so that its indexes refer to the latest call.
class BackupTest : public ::testing::Test {
protected:
    BackupTest() : ws(prompter) {
        ws.drives.set('C', (t / "c").string());
        // The escaped literal leaves two backslashes in the file, so its text is directory C:\\DNS
        // with CRLF, and later comparisons repeat the same literal.
        t.write("c/WINNT/named.boot", "directory C:\\\\DNS\r\n");
        t.write("c/DNS/zone.tld.DNS", "zone v1\r\n");
        t.write("c/DNS/cache.dns", "cache v1\r\n");
        t.write("c/DNS/notes", "no dot\r\n");
        t.write("c/DNS/sub/inner.DNS", "in a sub-folder\r\n");
        ws.maindata.datapath = "C:\\DNS";
        ws.maindata.tobeloaded = "C:\\WINNT\\named.boot";
        ws.main.inifile = "named.boot";
        // With this off, a successful backup ends in a message the tests can look for; tests that
        // turn it on expect that message to be absent.
        ws.main.autoback = false;
        // A starting value unlike any the operations set, so a test can tell a changed directory
        // from an untouched one: a backup moves it to C:\DNS, a restore to C:\DNS\dnsbackup, and
        // the early failures checked here leave it alone.
        ws.cwd = "C:\\WINNT\\";
    }
    fs::path backup() const { return t / "c" / "DNS" / "dnsbackup"; }
    // Uses lstat, so a link would report its own mode and not its target's. The mask drops the
    // file type but keeps the set-id and sticky bits, so 04755 stays distinguishable from 0755. If
    // lstat fails, the expectation is recorded and the zeroed struct yields 0.
    mode_t modeOf(const std::string& rel) const {
        struct stat st {};
        EXPECT_EQ(::lstat((t / rel).c_str(), &st), 0) << rel;
        return st.st_mode & 07777;
    }
    // The confirmation a restore asks for, listing what it will replace.
    static std::string restoreQuestion(const std::vector<std::string>& replaced) {
        // Builds the exact transcript entry: kind, title, text and buttons joined by bars, with
        // one replaced path per line. Order counts because callers compare the whole string, and a
        // caller adds " (new)" to a path itself where that is expected.
        std::string text =
            "ask|Confirmation|Restore Server replaces these files with their copies in C:\\DNS\\dnsbackup:";
        for (const std::string& r : replaced) text += "\n" + r;
        return text + "\n\nThe files you have now are lost. Restore them?|Yes,No";
    }

    // The umask belongs to the whole process, so it is pinned for the test and put back
    // afterwards. With 022 a file requested as 0666 becomes 0644 and a folder requested as 0777
    // becomes 0755, which keeps the mode checks independent of the account running the tests. As
    // the first member it takes effect before the others are built and is undone after they are
    // destroyed.
    struct Umask {
        Umask() : old(::umask(022)) {}
        ~Umask() { ::umask(old); }
        mode_t old;
    } umask;
    TempDir t;
    ScriptedPrompter prompter;
    // Must stay below prompter: members are built in declaration order and the constructor hands
    // prompter to ws.
    Workspace ws;
};

TEST_F(BackupTest, FirstBackupCopiesTheFilesAndTheBootFileButNoFolders) {
    EXPECT_TRUE(BackupServer(ws));
    EXPECT_EQ(t.read("c/DNS/dnsbackup/zone.tld.DNS"), "zone v1\r\n");
    EXPECT_EQ(t.read("c/DNS/dnsbackup/cache.dns"), "cache v1\r\n");
    EXPECT_EQ(t.read("c/DNS/dnsbackup/notes"), "no dot\r\n");
    EXPECT_EQ(t.read("c/DNS/dnsbackup/named.boot"), "directory C:\\\\DNS\r\n");
    EXPECT_FALSE(fs::exists(backup() / "sub"));
    // The backup folder lies inside the directory being copied, so a backup that descended into
    // folders would copy itself.
    EXPECT_FALSE(fs::exists(backup() / "dnsbackup"));
    EXPECT_EQ(ws.cwd, "C:\\DNS");
    // The whole sequence is compared, so the caption reset and the final hide are as much a part
    // of the expectation as the percentages.
    EXPECT_EQ(prompter.events,
              (std::vector<std::string>{"caption|Backing up data files...", "progress|30", "progress|60", "progress|85",
                                        "progress|100", "caption|Progress...", "hide"}));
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
    // The file was deleted from the data directory after the first backup, yet its copy survives:
    // a second backup adds and overwrites but does not prune.
    EXPECT_EQ(t.read("c/DNS/dnsbackup/notes"), "no dot\r\n");
    EXPECT_TRUE(prompter.transcript.empty());
}

TEST_F(BackupTest, AMissingDataDirectoryEndsTheBackupWithItsProgressWindowHidden) {
    ws.maindata.datapath = "C:\\GONE";
    // This failure is shown as a question, not a plain message, so it needs an answer in the
    // queue.
    prompter.button(Button::OK);
    EXPECT_FALSE(BackupServer(ws));
    EXPECT_FALSE(prompter.progressShown);
    ASSERT_EQ(prompter.transcript.size(), 1u);
    // Calling rfind with position 0 can match only at the start, which makes this a prefix test
    // that leaves the rest of the message free.
    EXPECT_EQ(prompter.transcript[0].rfind("ask|Error|I/O error: the data directory C:\\GONE cannot be opened.", 0),
              0u);
    EXPECT_EQ(ws.cwd, "C:\\WINNT\\");
}

TEST_F(BackupTest, AFailedCopyIsNeverReportedAsSuccess) {
    // "dnsbackup" is a file: the folder cannot be made.
    t.write("c/DNS/dnsbackup", "in the way");
    EXPECT_FALSE(BackupServer(ws));
    ASSERT_EQ(prompter.transcript.size(), 1u);
    EXPECT_EQ(
        prompter.transcript[0].rfind("message|Error!|The backup folder C:\\DNS\\dnsbackup could not be created.", 0),
        0u);
    EXPECT_FALSE(prompter.progressShown);

    // A backed-up name taken by a folder: that file cannot be written.
    fs::remove(t / "c" / "DNS" / "dnsbackup");
    // Creates dnsbackup as well as the folder inside it. Under the pinned umask the backup folder
    // passes the permission check, so the failure comes from the copying itself.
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
    // The refusal comes before any progress output, and as a message it needs no queued button.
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
    // The preparing backup left its own progress events here; without this the emptiness check
    // below would fail.
    prompter.events.clear();

    prompter.button(Button::Yes);
    EXPECT_TRUE(RestoreServer(ws));
    EXPECT_EQ(t.read("c/DNS/zone.tld.DNS"), "zone v1\r\n");
    EXPECT_EQ(t.read("c/DNS/cache.dns"), "cache v1\r\n");
    EXPECT_EQ(t.read("c/WINNT/named.boot"), "directory C:\\\\DNS\r\n");
    // A restore is narrower than a backup: notes was copied into the backup but is not brought
    // back, so the edit remains.
    EXPECT_EQ(t.read("c/DNS/notes"), "edited\r\n");
    EXPECT_FALSE(fs::exists(t / "c" / "DNS" / "extra.txt"));
    EXPECT_EQ(ws.cwd, "C:\\DNS\\dnsbackup");
    EXPECT_TRUE(prompter.events.empty());  // no progress window
    // The boot file is listed last and with its own path under C:\WINNT, since it goes back to
    // where it was loaded from and not into the data directory.
    EXPECT_EQ(prompter.transcript,
              (std::vector<std::string>{
                  restoreQuestion({"C:\\DNS\\cache.dns", "C:\\DNS\\zone.tld.DNS", "C:\\WINNT\\named.boot"}),
                  "message|Attention!|Restore completed successfully."}));
}

TEST_F(BackupTest, RestoreFindsTheBootFileIgnoringCaseAndReportsWhatFails) {
    ASSERT_TRUE(BackupServer(ws));
    // The workspace still says named.boot, so the restore has to match the entry without regard to
    // case.
    fs::rename(backup() / "named.boot", backup() / "NAMED.BOOT");
    prompter.transcript.clear();
    prompter.button(Button::Yes);
    EXPECT_TRUE(RestoreServer(ws));

    // A zone file's name taken by a folder in the data directory.
    fs::remove(t / "c" / "DNS" / "zone.tld.DNS");
    fs::create_directories(t / "c" / "DNS" / "zone.tld.DNS");
    prompter.transcript.clear();
    prompter.button(Button::Yes);
    EXPECT_FALSE(RestoreServer(ws));
    // Entry 0 is the confirmation and entry 1 the failure, so the size is asserted before
    // indexing.
    ASSERT_EQ(prompter.transcript.size(), 2u);
    EXPECT_EQ(prompter.transcript[1].rfind("message|Error!|The zone files could not all be copied back", 0), 0u);

    // No boot file in the backup.
    fs::remove(t / "c" / "DNS" / "zone.tld.DNS");
    fs::remove(backup() / "NAMED.BOOT");
    prompter.transcript.clear();
    prompter.button(Button::Yes);
    EXPECT_FALSE(RestoreServer(ws));
    EXPECT_EQ(prompter.transcript,
              (std::vector<std::string>{restoreQuestion({"C:\\DNS\\cache.dns", "C:\\DNS\\zone.tld.DNS (new)"}),
                                        "message|Error!|The backup holds no boot file named.boot. The restore is "
                                        "incomplete."}));
}

TEST_F(BackupTest, HostPathsWork) {
    ws.maindata.datapath = (t / "c" / "DNS").string();
    ws.maindata.tobeloaded = (t / "c" / "WINNT" / "named.boot").string();
    ASSERT_TRUE(BackupServer(ws));
    // With a host path as the data directory, the backup folder is given in the same form, with
    // forward slashes and no drive letter.
    EXPECT_EQ(BackupFolder(ws), (t / "c" / "DNS" / "dnsbackup").string());
    EXPECT_TRUE(fs::exists(backup() / "named.boot"));
    prompter.button(Button::Yes);
    EXPECT_TRUE(RestoreServer(ws));
}

// ---------------------------------------------------------------------------
// Backup and restore in a data directory that other accounts can write.

// A "dnsbackup" that is a link to another folder, that another account owns or
// that others can write is refused, and nothing is written into it.
TEST_F(BackupTest, ABackupFolderThatIsALinkOrNotOursIsRefused) {
    fs::create_directories(t / "rootonly");
    // The target is owned by the running account and closed to others, so being a link is the only
    // ground left for refusal.
    fs::permissions(t / "rootonly", fs::perms(0700));
    fs::create_directory_symlink(t / "rootonly", backup());
    EXPECT_FALSE(BackupServer(ws));
    EXPECT_TRUE(fs::is_empty(t / "rootonly"));
    EXPECT_EQ(prompter.transcript,
              (std::vector<std::string>{
                  "message|Error!|The backup folder C:\\DNS\\dnsbackup is a symbolic link. Vardolin copies no files "
                  "into or out of a backup folder that is a link, that belongs to another account or that other "
                  "accounts can write. No backup was made."}));
    EXPECT_FALSE(prompter.progressShown);

    // Removes the link itself; its target stays.
    fs::remove(backup());
    fs::create_directories(backup());
    fs::permissions(backup(), fs::perms(0777));
    prompter.transcript.clear();
    EXPECT_FALSE(BackupServer(ws));
    EXPECT_TRUE(fs::is_empty(backup()));
    ASSERT_EQ(prompter.transcript.size(), 1u);
    EXPECT_EQ(prompter.transcript[0].rfind("message|Error!|The backup folder C:\\DNS\\dnsbackup can be written by "
                                           "other accounts.",
                                           0),
              0u);

    // The checks above have already run by now; only the ownership case is skipped for an ordinary
    // account.
    if (::geteuid() != 0) GTEST_SKIP() << "a folder of another account needs root to make";
    // Takes away the write permission for others, so that ownership alone causes the next refusal.
    fs::permissions(backup(), fs::perms(0755));
    ASSERT_EQ(::chown(backup().c_str(), 65534, 65534), 0);
    prompter.transcript.clear();
    EXPECT_FALSE(BackupServer(ws));
    EXPECT_TRUE(fs::is_empty(backup()));
    ASSERT_EQ(prompter.transcript.size(), 1u);
    EXPECT_EQ(prompter.transcript[0].rfind("message|Error!|The backup folder C:\\DNS\\dnsbackup belongs to another "
                                           "account.",
                                           0),
              0u);
}

// A file planted in the backup folder with set-id bits does not lend them to
// the copy that replaces it, nor does a data file's own execute or set-id
// bits come through; a 0600 data file stays 0600.
TEST_F(BackupTest, ACopyNeverTakesTheModeOfThePlantedFileItReplaces) {
    fs::create_directories(backup());
    fs::permissions(backup(), fs::perms(0755));
    t.write("c/DNS/dnsbackup/zone.tld.DNS", "#!/bin/sh planted\n");
    // Set after the content is written, because writing to a file can clear its set-id bits.
    ASSERT_EQ(::chmod((backup() / "zone.tld.DNS").c_str(), 04755), 0);
    t.write("c/DNS/tool.DNS", "#!/bin/sh\n");
    ASSERT_EQ(::chmod((t / "c/DNS/tool.DNS").c_str(), 06755), 0);
    t.write("c/DNS/private.DNS", "key\n");
    ASSERT_EQ(::chmod((t / "c/DNS/private.DNS").c_str(), 0600), 0);

    ASSERT_TRUE(BackupServer(ws));
    EXPECT_EQ(t.read("c/DNS/dnsbackup/zone.tld.DNS"), "zone v1\r\n");
    EXPECT_EQ(modeOf("c/DNS/dnsbackup/zone.tld.DNS"), mode_t(0644));
    // The source's 06755 loses its set-id and execute bits: 06755 & 0666 is 0644. By the same sum
    // the 0600 file below keeps its mode.
    EXPECT_EQ(modeOf("c/DNS/dnsbackup/tool.DNS"), mode_t(0644));
    EXPECT_EQ(modeOf("c/DNS/dnsbackup/private.DNS"), mode_t(0600));
    EXPECT_EQ(modeOf("c/DNS/dnsbackup"), mode_t(0755));
}

// A data file that is a link (here to a 0600 key) is not copied: the backup
// goes on with the regular files and says what it passed over.
TEST_F(BackupTest, ALinkedDataFileIsPassedOverAndNamed) {
    t.write("key", "secret\n");
    fs::permissions(t / "key", fs::perms(0600));
    fs::create_symlink(t / "key", t / "c/DNS/leak.DNS");
    // Silences the success message, which shows that the notice about passed-over entries appears
    // even so.
    ws.main.autoback = true;
    ASSERT_TRUE(BackupServer(ws));
    // Looks at the entry itself; a plain exists would follow a link and miss one that dangles.
    EXPECT_FALSE(fs::exists(fs::symlink_status(backup() / "leak.DNS")));
    EXPECT_EQ(t.read("c/DNS/dnsbackup/zone.tld.DNS"), "zone v1\r\n");
    EXPECT_EQ(prompter.transcript,
              (std::vector<std::string>{"message|Attention!|These entries of C:\\DNS were not copied into the backup: "
                                        "Vardolin copies regular files only and follows no symbolic links.\n"
                                        "leak.DNS (is a symbolic link)"}));

    // A boot file that is a link is not copied either, and the backup says so.
    fs::rename(t / "c/WINNT/named.boot", t / "c/WINNT/real.boot");
    fs::create_symlink(t / "c/WINNT/real.boot", t / "c/WINNT/named.boot");
    fs::remove(t / "c/DNS/leak.DNS");
    prompter.transcript.clear();
    // A linked boot file makes the backup fail, whereas the linked data file above was only
    // reported and the backup still returned true.
    EXPECT_FALSE(BackupServer(ws));
    ASSERT_EQ(prompter.transcript.size(), 1u);
    EXPECT_NE(prompter.transcript[0].find("named.boot is a symbolic link, and Vardolin copies regular files only"),
              std::string::npos)
        << prompter.transcript[0];
}

// A restore from a backup folder that was swapped for a link, or that others
// can write, or that another account owns, replaces nothing.
TEST_F(BackupTest, RestoreFromASwappedOrOpenFolderIsRefused) {
    t.write("planted/named.boot", "directory /tmp\r\n");
    t.write("planted/zone.tld.DNS", "planted\r\n");
    fs::create_directory_symlink(t / "planted", backup());
    // No button is queued: the folder is refused before the confirmation would be asked.
    EXPECT_FALSE(RestoreServer(ws));
    EXPECT_EQ(prompter.transcript,
              (std::vector<std::string>{
                  "message|Error!|The backup folder C:\\DNS\\dnsbackup is a symbolic link. Vardolin copies no files "
                  "into or out of a backup folder that is a link, that belongs to another account or that other "
                  "accounts can write. Nothing was restored."}));

    fs::remove(backup());
    // Without the recursive option this copies the files directly inside the folder, which is all
    // planted has.
    fs::copy(t / "planted", backup());
    // Here 0757 gives write access to others but not to the group, so the check has to look at the
    // last digit too.
    fs::permissions(backup(), fs::perms(0757));
    prompter.transcript.clear();
    EXPECT_FALSE(RestoreServer(ws));
    ASSERT_EQ(prompter.transcript.size(), 1u);
    EXPECT_NE(prompter.transcript[0].find("can be written by other accounts"), std::string::npos);

    // A condition instead of a skip, because the closing checks on the live files must run for
    // every account.
    if (::geteuid() == 0) {
        fs::permissions(backup(), fs::perms(0755));
        ASSERT_EQ(::chown(backup().c_str(), 65534, 65534), 0);
        prompter.transcript.clear();
        EXPECT_FALSE(RestoreServer(ws));
        ASSERT_EQ(prompter.transcript.size(), 1u);
        EXPECT_NE(prompter.transcript[0].find("belongs to another account"), std::string::npos);
    }
    EXPECT_EQ(t.read("c/WINNT/named.boot"), "directory C:\\\\DNS\r\n");
    EXPECT_EQ(t.read("c/DNS/zone.tld.DNS"), "zone v1\r\n");
}

// Restore lists what it will replace and asks; No replaces nothing. A file
// the data directory does not have yet is shown as new, and an entry of the
// backup that is a link is not restored.
TEST_F(BackupTest, RestoreAsksBeforeItReplacesAnything) {
    ASSERT_TRUE(BackupServer(ws));
    t.write("c/DNS/dnsbackup/old.tld.DNS", "gone since\r\n");
    // The link points to a real, readable file, so its absence from the question shows that links
    // are left out for being links.
    fs::create_symlink(t / "c/WINNT/named.boot", backup() / "linked.DNS");
    t.write("c/DNS/zone.tld.DNS", "edited\r\n");
    prompter.transcript.clear();

    const std::string question = restoreQuestion(
        {"C:\\DNS\\cache.dns", "C:\\DNS\\old.tld.DNS (new)", "C:\\DNS\\zone.tld.DNS", "C:\\WINNT\\named.boot"});
    prompter.button(Button::No);
    EXPECT_FALSE(RestoreServer(ws));
    // After No the question is the only entry: declining returns false without a further message.
    EXPECT_EQ(prompter.transcript, (std::vector<std::string>{question}));
    EXPECT_EQ(t.read("c/DNS/zone.tld.DNS"), "edited\r\n");
    EXPECT_FALSE(fs::exists(t / "c/DNS/old.tld.DNS"));

    prompter.transcript.clear();
    prompter.button(Button::Yes);
    EXPECT_TRUE(RestoreServer(ws));
    // The same question appears again because the declined restore changed nothing, so old.tld.DNS
    // still counts as new.
    EXPECT_EQ(prompter.transcript, (std::vector<std::string>{question,
                                                             "message|Attention!|Restore completed "
                                                             "successfully."}));
    EXPECT_EQ(t.read("c/DNS/zone.tld.DNS"), "zone v1\r\n");
    EXPECT_EQ(t.read("c/DNS/old.tld.DNS"), "gone since\r\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(t / "c/DNS/linked.DNS")));
}

}  // namespace
}  // namespace vardolin
