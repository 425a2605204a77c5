/*
 * Walks the new-server wizard from its first page to a recorded, loaded server, and checks what it
 * leaves in the fields, on disk, in the settings store and in the workspace. The fixture shows the
 * wizard over two scratch drives; page1 and toPage3 then click through to the page a test is
 * about. Answers are queued on the prompter before the click that uses them, and its transcript is
 * compared afterwards. The fields in f and the workspace are shared by the clicks of a test, so a
 * page can only be tested after the pages before it have been passed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "admin/newserver.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "platform/files.h"
#include "server/notifications.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;
using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;

namespace {

using Lines = std::vector<std::string>;

// Drives C: and F: in a temporary folder, each with a Windows directory; one
// server 'beta' already managed; the program's folder C:\PROG.
class NewServer : public ::testing::Test {
protected:
    TempDir dir;
    ScriptedPrompter p;
    // Built from p, so p has to stay declared above it: members are initialised in declaration
    // order.
    Workspace ws{p};
    TnewservfrmFields f;
    // One log for the tree notifications and the hiding of the window, so that their order
    // relative to each other can be checked.
    Lines calls;
    // Keeps the subscriptions for the length of the test. Declared last, so they are destroyed
    // before the log their callbacks write to and before the workspace.
    std::vector<Subscription> follow;

    // The workspace is filled before the wizard is shown, because showing it copies the defaults
    // (operating system, e-mail, serial) into f. Values set in ws.maindata later need another
    // ShowNewServerWizard to reach the page.
    void SetUp() override {
        for (const char* d : {"c/WINNT", "c/PROG", "f/WINNT"}) fs::create_directories(dir / d);
        ws.drives.set('C', (dir / "c").string());
        ws.drives.set('F', (dir / "f").string());
        // Only the path is set and no file is made, so a test can take the file's existence as
        // proof that something was recorded.
        ws.settingsFile = dir / "settings.ini";
        ws.debug.setFile(dir / "dns.log");
        ws.main.exepath = "C:\\PROG\\";
        ws.main.version = "1.50";
        ws.main.autoback = false;
        ws.main.emailaddr = "admin@zone.tld";
        ws.main.defaultserial = "2024010101";
        // The root cache text; finishing writes it out as cache.dns, and the tests compare that
        // file with this string.
        ws.main.richedit1 = ".  IN  NS  A.ROOT-SERVERS.NET.\r\n";
        ws.maindata.defaultos = "Windows NT 4.X";
        // A managed server is a pair: "name@qualifier" and the path of its boot file. serverItems
        // below lists the same server by its bare name.
        ws.maindata.StringGrid1 = {{"beta@beta.zone.tld.", "C:\\BETA\\named.boot"}};
        ws.main.serverItems = {"beta"};
        auto& notes = ws.notifications<ServerNotifications>();
        follow.push_back(notes.primaryZonesChanged.subscribe([&] { calls.push_back("primary tree"); }));
        follow.push_back(notes.secondaryZonesChanged.subscribe([&] { calls.push_back("secondary tree"); }));
        f.hideWindow = [&] { calls.push_back("hide"); };
        ShowNewServerWizard(ws, f);
    }

    // Page 1 passed with the name and domain given.
    void page1(const std::string& name = "alpha", const std::string& domain = "zone.tld") {
        // The boot file name is not touched here and keeps what the wizard holds, which the later
        // tests see as named.boot.
        f.name = name;
        f.firstzone = domain;
        // ASSERT_TRUE returns from the function it stands in, so this helper must return void, and
        // a failure ends the helper but not the calling test. The transcript may be empty when the
        // click fails, hence the test before back().
        ASSERT_TRUE(BitBtn3Click(ws, f)) << (p.transcript.empty() ? "" : p.transcript.back());
    }

    // Pages 1 and 2 passed with the Windows directory chosen in the browser
    // (confirmed as the Windows directory).
    void toPage3(const std::string& windowsDir) {
        // The folder answer must be queued before the browse click and the Yes before "Next". That
        // single Yes answers the question about the Windows directory; a named.boot already in the
        // folder would bring a second question, so tests that need one there add it after this
        // call.
        page1();
        p.folder(windowsDir);
        browsebtnClick(ws, f);
        p.button(Button::Yes);
        ASSERT_TRUE(BitBtn1Click(ws, f)) << (p.transcript.empty() ? "" : p.transcript.back());
        // Drops the dialogs of pages 1 and 2, so that a test compares only what page 3 brings up.
        p.transcript.clear();
    }

    // Reads the file anew at each call, so the checks see what reached the disk and not a copy in
    // memory.
    SettingsStore settings() const { return ReadSettingsStore(ws.settingsFile).store; }
};

TEST_F(NewServer, ShowingFillsPageThreeAndPicksTheBrowserOrTheTypedDirectory) {
    EXPECT_TRUE(f.visible);
    EXPECT_EQ(f.page, ServerWizardPage::ServerWizard);
    EXPECT_EQ(f.defaultos, "Windows NT 4.X");
    EXPECT_EQ(f.emailaddr, "admin@zone.tld");
    EXPECT_EQ(f.serial, "2024010101");
    // The four timers are held as text, which is why page 3 can meet values such as "36 00" and
    // has to check them.
    EXPECT_EQ((Lines{f.refresh, f.retry, f.expire, f.minimum}), (Lines{"1080", "3600", "604800", "86400"}));
    EXPECT_EQ(f.dirlabel, "");
    // False means the directory comes from the folder browser and is shown in dirlabel; true means
    // it is typed into windowsdir.
    EXPECT_FALSE(f.windowsdirInUse);
    EXPECT_EQ(ws.cwd, "C:\\PROG\\");

    // A server on Windows NT 3.X: the Windows directory is typed.
    FormClose(ws, f);
    EXPECT_FALSE(f.visible);
    // Closing empties the fields, so the next showing has to fill them again from the workspace.
    EXPECT_EQ(f.serial, "");
    ws.maindata.defaultos = "Windows NT 3.X";
    ShowNewServerWizard(ws, f);
    EXPECT_TRUE(f.windowsdirInUse);
    EXPECT_EQ(f.defaultos, "Windows NT 3.X");

    // "Default Operating System" is none of the four: the choice stays.
    ws.maindata.defaultos = "Default Operating System";
    // Shown again without FormClose, so f still holds "Windows NT 3.X" from the showing before,
    // and that is the choice that stays.
    ShowNewServerWizard(ws, f);
    EXPECT_EQ(f.defaultos, "Windows NT 3.X");
    EXPECT_TRUE(p.transcript.empty());
}

// On success the name loses its final dot, the domain gains one, and the name is put in front
// unless it is already the first label: "alpha." with "zone.tld" gives "alpha" and
// "alpha.zone.tld.". On refusal both fields keep what was typed.
TEST_F(NewServer, PageOneChecksTheNamesAndMakesTheQualifier) {
    struct Case {
        std::string name, domain, filename;
        std::string message;  // empty: page 2 follows
        std::string wantName, wantZone;
    };
    // "alphabet.tld" starts with the letters of "alpha" but not with "alpha.", so it still gets
    // the prefix. "beta." is refused as a duplicate because the final dot does not count in the
    // comparison, yet the dot stays in the field.
    const Case cases[] = {
        {"alpha.", "zone.tld", "named.boot", "", "alpha", "alpha.zone.tld."},
        {"alpha", "alpha.zone.tld", "named.boot", "", "alpha", "alpha.zone.tld."},
        {"alpha", "zone.tld.", "named.boot", "", "alpha", "alpha.zone.tld."},
        // The domain begins with the name only as its first label.
        {"alpha", "alphabet.tld", "named.boot", "", "alpha", "alpha.alphabet.tld."},
        {"", "zone.tld", "named.boot", "Name of Server Input Error. Re-Enter.", "", "zone.tld"},
        {" ", "zone.tld", "named.boot", "Name of Server Input Error. Re-Enter.", " ", "zone.tld"},
        {"al pha", "zone.tld", "named.boot", "Name of Server Input Error. Re-Enter.", "al pha", "zone.tld"},
        {"al/pha", "zone.tld", "named.boot", "Name of Server Input Error. Re-Enter.", "al/pha", "zone.tld"},
        {".", "zone.tld", "named.boot", "Name of Server Input Error. Re-Enter.", ".", "zone.tld"},
        {"@", "zone.tld", "named.boot", "Name of Server Input Error. Re-Enter.", "@", "zone.tld"},
        {"beta", "zone.tld", "named.boot", "Server Name Already Exists.", "beta", "zone.tld"},
        {"beta.", "zone.tld", "named.boot", "Server Name Already Exists.", "beta.", "zone.tld"},
        {"alpha", "zone.tld", "", "File Name of Server Input Error. Re-Enter.", "alpha", "zone.tld"},
        {"alpha", "", "named.boot", "First Zone Input Error. Re-Enter.", "alpha", ""},
        // The "." appended for the check goes again.
        {"alpha", "zo ne.tld", "named.boot", "First Zone Input Error. Re-Enter.", "alpha", "zo ne.tld"},
        {"alpha", "zone;tld.", "named.boot", "First Zone Input Error. Re-Enter.", "alpha", "zone;tld."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.domain);
        p.transcript.clear();
        // A case that passes leaves the wizard on page 2 and rewrites the name and domain, so the
        // page and all three inputs are set afresh for each case.
        f.page = ServerWizardPage::ServerWizard;
        f.name = c.name;
        f.firstzone = c.domain;
        f.filename = c.filename;
        const bool ok = BitBtn3Click(ws, f);
        EXPECT_EQ(ok, c.message.empty());
        EXPECT_EQ(f.page, ok ? ServerWizardPage::WindowsDirectory : ServerWizardPage::ServerWizard);
        // Transcript entries read kind, title and text, parted by bars. A passing case must bring
        // up no dialog at all.
        EXPECT_EQ(p.transcript, c.message.empty() ? Lines{} : Lines{"message|Error.|" + c.message});
        EXPECT_EQ(f.name, c.wantName);
        EXPECT_EQ(f.firstzone, c.wantZone);
    }
}

TEST_F(NewServer, BrowsingForTheWindowsDirectoryCreatesItsDataFolders) {
    page1();
    // nullopt stands for a browser closed without a choice.
    p.folder(std::nullopt);
    browsebtnClick(ws, f);
    EXPECT_EQ(f.dirlabel, "Not Selected");

    // A folder that does not exist counts as no choice and is not created; only the data folders
    // below an existing directory are made.
    p.folder("C:\\NOWHERE");
    browsebtnClick(ws, f);
    EXPECT_EQ(f.dirlabel, "Not Selected");
    EXPECT_FALSE(fs::exists(dir / "c/NOWHERE"));

    // Page 2 "Next" without a choice.
    EXPECT_FALSE(BitBtn1Click(ws, f));
    EXPECT_EQ(p.transcript.back(), "message|Re-Enter.|You must select a Windows Directory.");

    // An existing "Vardolin" folder is used as it is.
    fs::create_directories(dir / "c/WINNT/Vardolin");
    p.folder("C:\\WINNT");
    browsebtnClick(ws, f);
    EXPECT_EQ(f.dirlabel, "C:\\WINNT");
    // The field carries the program's own spelling "vardolin", while the zones folder is created
    // inside the existing "Vardolin".
    EXPECT_EQ(f.dfiles, "C:\\WINNT\\vardolin\\zones");
    EXPECT_TRUE(fs::is_directory(dir / "c/WINNT/Vardolin/zones"));
    // Relies on a case-sensitive file system, where the two spellings name different folders.
    EXPECT_FALSE(fs::exists(dir / "c/WINNT/vardolin"));
    EXPECT_EQ(f.page, ServerWizardPage::WindowsDirectory);
}

// Two questions can come up in a fixed order, first the Windows directory and then the overwrite.
// A No to either keeps the wizard on page 2.
TEST_F(NewServer, PageTwoConfirmsTheWindowsDirectoryAndAnOverwrite) {
    const std::string confirm =
        "ask|Information|Please press YES to confirm that C:\\WINNT is your Windows directory. Otherwise, press NO "
        "to re-enter.|Yes,No";
    const std::string overwrite =
        "ask|Information|A named.boot already exists in that location. Would you like to overwrite this "
        "server/file?|Yes,No";
    page1();
    p.folder("C:\\WINNT");
    browsebtnClick(ws, f);
    p.transcript.clear();

    // C:\WINNT lacks "WINDOWS": it is still asked about.
    p.button(Button::No);
    EXPECT_FALSE(BitBtn1Click(ws, f));
    EXPECT_EQ(p.transcript, Lines{confirm});
    EXPECT_EQ(f.page, ServerWizardPage::WindowsDirectory);

    dir.write("c/WINNT/named.boot", "directory C:\\\\old\r\n");
    p.transcript.clear();
    // Answers are used up in the order queued: Yes confirms the directory, No declines the
    // overwrite.
    p.button(Button::Yes).button(Button::No);
    EXPECT_FALSE(BitBtn1Click(ws, f));
    EXPECT_EQ(p.transcript, (Lines{confirm, overwrite}));
    EXPECT_EQ(f.page, ServerWizardPage::WindowsDirectory);

    p.transcript.clear();
    p.button(Button::Yes).button(Button::Yes);
    EXPECT_TRUE(BitBtn1Click(ws, f));
    EXPECT_EQ(f.page, ServerWizardPage::ServerDefaults);
    EXPECT_EQ(dir.read("c/WINNT/named.boot"), "directory C:\\\\old\r\n");  // nothing written yet

    // A path holding both "WINNT" and "WINDOWS" is taken without asking.
    fs::create_directories(dir / "c/WINNT/WINDOWS");
    BitBtn5Click(ws, f);
    // The new folder holds no named.boot, so the overwrite question does not come up either and
    // the transcript stays empty.
    p.folder("C:\\WINNT\\WINDOWS");
    browsebtnClick(ws, f);
    p.transcript.clear();
    EXPECT_TRUE(BitBtn1Click(ws, f));
    EXPECT_TRUE(p.transcript.empty());
}

TEST_F(NewServer, TypedWindowsDirectoryOnWindowsNT3) {
    ws.maindata.defaultos = "Windows NT 3.X";
    // SetUp showed the wizard for NT 4.X; showing it again is what switches page 2 to the typed
    // directory.
    ShowNewServerWizard(ws, f);
    page1();
    f.windowsdir = "C:\\NOWHERE";
    // A typed path is checked for existence before the confirmation, so no button needs to be
    // queued here.
    EXPECT_FALSE(BitBtn1Click(ws, f));
    EXPECT_EQ(p.transcript, Lines{"message|Attention!|This directory does not exist."});
    EXPECT_FALSE(fs::exists(dir / "c/NOWHERE"));

    p.transcript.clear();
    f.windowsdir = "C:\\WINNT";
    p.button(Button::Yes);
    // For a typed directory it is "Next" that fills dirlabel and dfiles and creates the data
    // folders, the work the browse click does in the other mode.
    EXPECT_TRUE(BitBtn1Click(ws, f));
    EXPECT_EQ(f.dirlabel, "C:\\WINNT");
    EXPECT_EQ(f.dfiles, "C:\\WINNT\\vardolin\\zones");
    EXPECT_TRUE(fs::is_directory(dir / "c/WINNT/vardolin/zones"));
}

TEST_F(NewServer, FinishChecksThePageThreeFieldsInOrder) {
    toPage3("C:\\WINNT");
    struct Case {
        // A pointer to member lets one loop set the field under test and read it back.
        std::string TnewservfrmFields::*field;
        std::string value;
        std::string message;
    };
    const Case cases[] = {
        {&TnewservfrmFields::emailaddr, "", "E-Mail Input Error"},
        {&TnewservfrmFields::emailaddr, " ", "E-Mail Input Error"},
        {&TnewservfrmFields::serial, "", "Serial Input Error. Re-Enter."},
        {&TnewservfrmFields::refresh, " ", "Refresh Input Error. Re-Enter."},
        {&TnewservfrmFields::retry, "36 00", "Retry Input Error. Re-Enter."},
        {&TnewservfrmFields::expire, "6048?", "Expire Input Error. Re-Enter."},
        {&TnewservfrmFields::minimum, "", "Time To Live Input Error. Re-Enter."},
        {&TnewservfrmFields::emailaddr, "ad min@zone.tld", "E-MAIL Input Error. Re-Enter."},
        {&TnewservfrmFields::emailaddr, "admin@zone/tld", "E-MAIL Input Error. Re-Enter."},
    };
    const TnewservfrmFields good = f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message + " for '" + c.value + "'");
        // Restores the good values first; otherwise the bad value of the case before would still
        // be there and could bring up its own message.
        f = good;
        f.*c.field = c.value;
        p.transcript.clear();
        EXPECT_FALSE(BitBtn6Click(ws, f));
        EXPECT_EQ(p.transcript, Lines{"message|Error.|" + c.message});
        EXPECT_EQ(f.*c.field, c.value);
        EXPECT_EQ(f.page, ServerWizardPage::ServerDefaults);
        EXPECT_TRUE(f.visible);
    }
    // A refused page must leave nothing behind: no boot file, no second row in the grid and no
    // settings file.
    EXPECT_FALSE(fs::exists(dir / "c/WINNT/named.boot"));
    EXPECT_EQ(ws.maindata.StringGrid1.size(), 1u);
    EXPECT_FALSE(fs::exists(ws.settingsFile));
}

TEST_F(NewServer, FinishCreatesRecordsAndLoadsTheServer) {
    toPage3("C:\\WINNT");
    ASSERT_TRUE(BitBtn6Click(ws, f));
    // The text after << is evaluated only when the check fails, and then the transcript has an
    // entry, so front() is never called on an empty list.
    EXPECT_TRUE(p.transcript.empty()) << p.transcript.front();

    // The first boot file, as the load rewrote it.
    EXPECT_EQ(dir.read("c/WINNT/named.boot"),
              ";DNS File Name: named.boot\r\n"
              ";This file holds info on primary servers, secondary, etc.\r\n"
              ";Generated by Vardolin - Quenfor Information Systems\r\n"
              ";\r\n"
              ";[DIRECTORY]\r\n"
              "directory     C:\\\\WINNT\\\\vardolin\\\\zones \r\n"
              ";OS: Windows NT 4.X\r\n"
              ";\r\n"
              ";[PRIMARY SERVERS]\r\n"
              ";\r\n"
              ";[SECONDARY SERVERS]\r\n"
              ";\r\n"
              ";[COMMON ENTRIES]\r\n"
              "cache       .     cache.dns \r\n"
              "primary     0.0.127.IN-ADDR.ARPA     alpha.local.DNS \r\n"
              ";\r\n"
              ";[PARAMETERS]\r\n"
              ";\r\n");

    // Recorded in the store after the server already there, listed and active.
    const SettingsStore s = settings();
    // Entries are numbered from 0: beta is the first of the two, which makes the new server
    // "Server 1".
    EXPECT_EQ(s.text("Servers", "Number of Servers"), "2");
    EXPECT_EQ(s.text("Servers", "Server 1"), "alpha@alpha.zone.tld.     C:\\WINNT\\named.boot");
    EXPECT_EQ(ws.main.serverItems, (Lines{"beta", "alpha"}));
    EXPECT_EQ(ws.main.servercomboboxText, "alpha");
    EXPECT_EQ(ws.maindata.tobelname, "alpha");
    EXPECT_EQ(ws.maindata.tobeloaded, "C:\\WINNT\\named.boot");
    EXPECT_EQ(ws.maindata.firstzone, "alpha.zone.tld.");
    EXPECT_EQ(ws.main.servername, "alpha");
    EXPECT_EQ(ws.maindata.datapath, "C:\\WINNT\\vardolin\\zones");
    // The reverse zone for 127.0.0 is written as a primary line in the boot file, and the load
    // sorts it into the reverse list.
    EXPECT_EQ(ws.main.revprimlines, Lines{"primary     0.0.127.IN-ADDR.ARPA     alpha.local.DNS "});
    EXPECT_TRUE(ws.main.serverCommandsEnabled);
    EXPECT_EQ(ws.main.commonlist.front(), "cache.dns");
    // No drive was mapped, so the entry reads as empty; compare the networked case below, which
    // stores "F".
    EXPECT_EQ(s.text("MAPPING", "alpha"), "");

    // The root cache in the data directory (the load) and, without the
    // automatic backup, in the Windows directory too.
    EXPECT_EQ(dir.read("c/WINNT/vardolin/zones/cache.dns"), ws.main.richedit1);
    EXPECT_EQ(dir.read("c/WINNT/cache.dns"), ws.main.richedit1);

    // The wizard hid itself before the server was loaded; its name went.
    EXPECT_FALSE(f.visible);
    EXPECT_EQ(f.name, "");
    EXPECT_EQ(calls, (Lines{"hide", "secondary tree", "primary tree", "secondary tree"}));

    Lines stages;
    // The prefix also matches "mapprocess-hide", so the list proves that the progress display is
    // taken down after the last stage.
    for (const auto& e : p.events)
        if (e.starts_with("mapprocess")) stages.push_back(e);
    EXPECT_EQ(stages, (Lines{"mapprocess|Creating Server...|Initializing Phase One|Server Init|10",
                             "mapprocess|Creating Server...|Initializing Phase Two|Data Processing|25",
                             "mapprocess|Creating Server...|Initializing Phase Three|Bootfile Creator|40",
                             "mapprocess|Creating Server...|Initializing Phase Four|Zone Processing|55",
                             "mapprocess|Creating Server...|Initializing Phase Four|Zone Processing|65",
                             "mapprocess|Creating Server...|Initializing Phase Five|Displaying New Server|65",
                             "mapprocess|Creating Server...|Initializing Phase Five|Displaying New Server|75",
                             "mapprocess|Creating Server...|Initializing Phase Five|Displaying New Server|85",
                             "mapprocess|Creating Server...|Initializing Phase Five|Displaying New Server|90",
                             "mapprocess|Creating Server...|Initializing Phase Five|Displaying New Server|100",
                             "mapprocess-hide"}));
    EXPECT_EQ(p.events.back(), "idle");
}

TEST_F(NewServer, AutomaticBackupPutsTheRootCacheIntoTheDataDirectoryOnly) {
    // Set after the wizard was shown: the flag is looked at when finishing, not when showing.
    ws.main.autoback = true;
    follow.push_back(ws.notifications<ServerNotifications>().backupDue.subscribe([&] { calls.push_back("backup"); }));
    toPage3("C:\\WINNT");
    ASSERT_TRUE(BitBtn6Click(ws, f));
    EXPECT_TRUE(fs::exists(dir / "c/WINNT/vardolin/zones/cache.dns"));
    EXPECT_FALSE(fs::exists(dir / "c/WINNT/cache.dns"));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "backup"), calls.end());
}

TEST_F(NewServer, DataDirectoryOnANetworkedDriveNamesTheServersOwnDrive) {
    toPage3("F:\\WINNT");
    // Answers that are not a single letter, then 'C'.
    p.button(Button::Yes).driveLetter("").driveLetter(std::nullopt).driveLetter("CD").driveLetter("1").driveLetter("C");
    // Four unusable answers bring four error messages and the question again each time, so
    // "mapping|F" appears five times before 'C' is accepted.
    ASSERT_TRUE(BitBtn6Click(ws, f));
    const std::string again = "message|Error!|You must enter a SINGLE LETTER - Reenter.";
    EXPECT_EQ(p.transcript, (Lines{"ask|Information|Is F located on a networked computer? |Yes,No", "mapping|F", again,
                                   "mapping|F", again, "mapping|F", again, "mapping|F", again, "mapping|F"}));

    // Index 5 is the directory line, after five header lines. It names C:, the drive as the server
    // itself sees it, although the file was written through F:.
    const Lines lines = platform::splitLines(dir.read("f/WINNT/named.boot"));
    EXPECT_EQ(lines[5], "directory     C:\\\\WINNT\\\\vardolin\\\\zones ");
    EXPECT_EQ(settings().text("MAPPING", "alpha"), "F");
    // The load reaches the data directory through F:.
    EXPECT_EQ(ws.maindata.datapath, "F:\\WINNT\\vardolin\\zones");
    // realpath keeps the directory as it stands in the boot file, doubled backslashes included,
    // while datapath is the translated path with single ones.
    EXPECT_EQ(ws.main.realpath, "C:\\\\WINNT\\\\vardolin\\\\zones");
    EXPECT_TRUE(fs::exists(dir / "f/WINNT/vardolin/zones/cache.dns"));
    EXPECT_FALSE(fs::exists(dir / "c/WINNT/vardolin"));
}

TEST_F(NewServer, LocalDriveOtherThanCIsKeptWhenNotNetworked) {
    toPage3("F:\\WINNT");
    // A No ends the questions: no drive letter is asked for, the directory line keeps F: and no
    // mapping is stored.
    p.button(Button::No);
    ASSERT_TRUE(BitBtn6Click(ws, f));
    EXPECT_EQ(platform::splitLines(dir.read("f/WINNT/named.boot"))[5],
              "directory     F:\\\\WINNT\\\\vardolin\\\\zones ");
    EXPECT_EQ(settings().text("MAPPING", "alpha"), "");
    EXPECT_EQ(ws.maindata.datapath, "F:\\WINNT\\vardolin\\zones");
}

TEST_F(NewServer, ServerOnThisComputersOwnPathsAsksNoDriveQuestions) {
    const fs::path win = dir / "srv/win";
    fs::create_directories(win);
    // A path without a drive letter. Page 2 still asks for its confirmation, which toPage3
    // answers; after that there is no drive to ask about.
    toPage3(win.string());
    ASSERT_TRUE(BitBtn6Click(ws, f));
    EXPECT_TRUE(p.transcript.empty()) << p.transcript.front();
    EXPECT_EQ(platform::splitLines(platform::readFile(win / "named.boot").value_or(""))[5],
              "directory     " + (win / "vardolin/zones").string() + " ");
    EXPECT_EQ(settings().text("Servers", "Server 1"), "alpha@alpha.zone.tld.     " + (win / "named.boot").string());
    EXPECT_EQ(ws.maindata.datapath, (win / "vardolin/zones").string());
    EXPECT_TRUE(fs::exists(win / "vardolin/zones/cache.dns"));
}

TEST_F(NewServer, BootFileThatCannotBeWrittenRecordsNothing) {
    toPage3("C:\\WINNT");
    // Made only after page 2 has been passed, since a named.boot found there would raise the
    // overwrite question. Opening a folder for writing fails, which forces the error.
    fs::create_directories(dir / "c/WINNT/named.boot");  // a folder in the file's place
    // Marker values for the server selected before. A finish that succeeds would replace them with
    // alpha's, so finding them unchanged shows that the failure left the selection alone.
    ws.maindata.tobelname = "beta@beta.zone.tld.";
    ws.maindata.tobeloaded = "C:\\BETA\\named.boot";
    EXPECT_FALSE(BitBtn6Click(ws, f));
    ASSERT_EQ(p.transcript.size(), 1u);
    // Only the start is compared, because the reason after the colon is not fixed here.
    EXPECT_TRUE(
        p.transcript[0].starts_with("message|Error.|The boot file C:\\WINNT\\named.boot could not be written: "))
        << p.transcript[0];
    EXPECT_TRUE(f.visible);
    EXPECT_EQ(f.page, ServerWizardPage::ServerDefaults);
    EXPECT_EQ(f.name, "alpha");
    EXPECT_EQ(ws.maindata.StringGrid1.size(), 1u);
    EXPECT_EQ(ws.maindata.tobelname, "beta@beta.zone.tld.");
    EXPECT_EQ(ws.maindata.tobeloaded, "C:\\BETA\\named.boot");
    EXPECT_FALSE(fs::exists(ws.settingsFile));
    // The busy state has to end on the failing path too.
    EXPECT_EQ(p.events.back(), "idle");
}

TEST_F(NewServer, BrowsingForTheComputerTakesTheFolderName) {
    // The name is the last part of the path, with the closing slash ignored: "/net/alpha/" gives
    // "alpha". The second, cancelled browse keeps it.
    p.folder("/net/alpha/").folder(std::nullopt);
    Button1Click(ws, f);
    EXPECT_EQ(f.name, "alpha");
    Button1Click(ws, f);
    EXPECT_EQ(f.name, "alpha");
    EXPECT_EQ(p.transcript, (Lines{"browse|Choose a Server", "browse|Choose a Server"}));
}

}  // namespace
