/*
 * Runs the deletion of a server against a real temporary folder tree and checks what goes, what
 * stays and what the user is told. SetUp maps drive letters onto that tree, writes two servers,
 * and saves and reloads the settings. A test then queues its answers in the scripted prompter and
 * calls the delete code, either through the dialog with deleteEntry or directly with DeleteServer.
 * Answers must be queued before the call, because the prompter is asked while the deletion runs.
 * The results are read from three places: the files on disk, the settings file and the prompter's
 * transcript.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "admin/delserver.h"
#include "admin/newserver.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/text.h"
#include "platform/files.h"
#include "server/notifications.h"
#include "server/servers.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;
using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;

namespace {

using Lines = std::vector<std::string>;

// Servers 'alpha' (C:\ALPHA) and 'alphabet' (C:\ALPHABET) in the store, each
// with its boot file, the zone and cache files it names, a file of the data
// directory it does not name, a backup folder and a file of its own beside the
// boot file.
class DeleteServerTest : public ::testing::Test {
protected:
    TempDir dir;
    // Declared before ws, which is built from it, and so destroyed after it.
    ScriptedPrompter p;
    Workspace ws{p};
    TdeleteserverfrmFields f;
    Lines calls;
    // Declared last so that it is destroyed first: the subscribed lambdas write to calls through
    // this fixture, and the subscriptions must not outlast it or ws.
    std::vector<Subscription> follow;

    void SetUp() override {
        fs::create_directories(dir / "c/PROG");
        // C: becomes the folder "c" of the temporary tree, so C:\ALPHA\named.boot is the file
        // c/ALPHA/named.boot. The folder "f" behind F: is not created here; it appears when a test
        // writes into it.
        ws.drives.set('C', (dir / "c").string());
        ws.drives.set('F', (dir / "f").string());
        ws.settingsFile = dir / "settings.ini";
        ws.debug.setFile(dir / "dns.log");
        ws.main.exepath = "C:\\PROG\\";
        ws.main.version = "1.50";
        ws.main.autoback = false;
        for (const std::string name : {"ALPHA", "ALPHABET"}) server("c/" + name);
        // One key begins with the other's name, so code that matched servers by prefix would hit
        // both. The files come from server() above; these rows only point at them.
        ws.maindata.StringGrid1 = {{"alpha@alpha.zone.tld.", "C:\\ALPHA\\named.boot"},
                                   {"alphabet@alphabet.zone.tld.", "C:\\ALPHABET\\named.boot"}};
        // Saving and then loading makes the settings file and the workspace agree. Tests compare
        // the file through settings(), so a row held only in memory would not do.
        ASSERT_TRUE(SaveSettings(ws));
        LoadSettings(ws);
        auto& notes = ws.notifications<ServerNotifications>();
        // Subscribed after the load, so calls holds nothing from the setting up. Each lambda adds
        // a fixed word, which lets a test check both which notices came and in what order.
        follow.push_back(notes.primaryZonesChanged.subscribe([&] { calls.push_back("primary tree"); }));
        follow.push_back(notes.secondaryZonesChanged.subscribe([&] { calls.push_back("secondary tree"); }));
        follow.push_back(notes.bootOptionsChanged.subscribe([&] { calls.push_back("boot options"); }));
    }

    // A server's files under `folder` (relative to the temporary folder),
    // with the directory line as given or naming its "zones" folder.
    void server(const std::string& folder, std::string directoryLine = {}) {
        // Only a truly empty argument gets the default line. A directive without a path, such as
        // "directory" followed by blanks, is not empty and is written as given.
        if (directoryLine.empty()) {
            std::string drive = "C:";
            // Drops the drive folder's letter and doubles each separator, as the boot file writes
            // them: "c/ALPHA" becomes C:\\ALPHA, and the line ends in C:\\ALPHA\\zones. The drive
            // is C: whatever folder was passed, so a server elsewhere needs its own line unless it
            // means to name C:.
            for (char c : folder.substr(1)) drive += c == '/' ? std::string("\\\\") : std::string(1, c);
            directoryLine = "directory     " + drive + "\\\\zones ";
        }
        // Names exactly two files, both relative to the data directory. With README and the
        // dnsbackup folder written below, an untouched "zones" folder has four entries, which is
        // the 4u that many tests expect.
        dir.write(folder + "/named.boot",
                  directoryLine + "\r\ncache       .     cache.dns \r\nprimary     zone.tld     zone.tld.DNS \r\n");
        dir.write(folder + "/win.ini", "own file");
        dir.write(folder + "/zones/zone.tld.DNS", "zone");
        dir.write(folder + "/zones/cache.dns", "cache");
        dir.write(folder + "/zones/README", "no extension");
        dir.write(folder + "/zones/dnsbackup/zone.tld.DNS", "backup");
    }

    // SelectServer is given only the workspace, so the name has to be in the selector's text
    // before the call.
    void select(const std::string& name) {
        ws.main.servercomboboxText = name;
        SelectServer(ws);
    }

    // Opens the dialog afresh, picks the entry by its whole name and clicks Delete. A name that is
    // not listed leaves the selection as the dialog set it. The result tells whether the server
    // was removed, not whether files were deleted: it is true even when the folder question is
    // cancelled.
    bool deleteEntry(const std::string& name) {
        ShowDeleteServerDialog(ws, f);
        for (size_t i = 0; i < f.serverlist.size(); ++i)
            if (f.serverlist[i] == name) f.selected = int(i);
        return deleteserverClick(ws, f);
    }

    // Sorted because a directory iterator promises no order; capitals come before small letters,
    // so README stands ahead of cache.dns. The error code keeps a missing folder from throwing,
    // which means that a missing folder and an empty one both give an empty list.
    Lines filesIn(const std::string& rel) const {
        Lines out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir / rel, ec)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Reads the file again on each call, so it shows what was really written and not what the
    // workspace holds.
    SettingsStore settings() const { return ReadSettingsStore(ws.settingsFile).store; }

    // The transcript with the list of files to delete shown as "asked".
    Lines told() const {
        // All other entries are kept word for word and in place, so a comparison still checks that
        // a refusal was shown before the list.
        Lines out;
        for (const std::string& l : p.transcript) out.push_back(startsWith(l, "box|Delete Server|") ? "asked" : l);
        return out;
    }
};

const std::string kDeleted = "message|Attention!|Your server has been successfully deleted.";

TEST_F(DeleteServerTest, NoServersNoDialog) {
    // With two servers the command succeeds and shows no message: the transcript checked at the
    // end holds the one entry from the second call.
    EXPECT_TRUE(DeleteServerCommand(ws));
    ws.main.serverItems.clear();
    EXPECT_FALSE(DeleteServerCommand(ws));
    EXPECT_EQ(p.transcript, Lines{"message|Attention!|There are no servers to delete!"});
}

TEST_F(DeleteServerTest, DeleteWithoutSelectionDeletesNothing) {
    ShowDeleteServerDialog(ws, f);
    EXPECT_EQ(f.serverlist, (Lines{"alpha", "alphabet"}));
    EXPECT_TRUE(f.visible);
    // A click without a selection is refused before the list of files is shown; the dialog stays
    // open and the store keeps both servers.
    EXPECT_FALSE(deleteserverClick(ws, f));
    EXPECT_EQ(p.transcript, Lines{"message|Attention!|You must first select a server."});
    EXPECT_TRUE(f.visible);
    EXPECT_TRUE(fs::exists(dir / "c/ALPHA/named.boot"));
    EXPECT_EQ(settings().text("Servers", "Number of Servers"), "2");
}

TEST_F(DeleteServerTest, DeletingTheActiveServerRemovesItsFilesAndUnloadsIt) {
    // Needs a file system that tells upper from lower case, or this write would replace
    // zone.tld.DNS instead of adding a file.
    dir.write("c/ALPHA/zones/ZONE.TLD.dns", "the same name but for case");
    select("alpha");
    // Makes sure the server really was loaded; otherwise the checks for an unloaded state below
    // could pass without any unloading.
    ASSERT_TRUE(ws.main.serverCommandsEnabled);
    // Switched on by hand so that finding them off afterwards is the work of the deletion.
    ws.main.deleteprimEnabled = ws.main.deletesecondarybtnEnabled = true;
    // Drops the notices that loading the server may have sent, leaving only those of the deletion.
    calls.clear();

    p.button(Button::Yes);
    EXPECT_TRUE(deleteEntry("alpha"));
    // zone.tld.DNS is expected before cache.dns here, where the server was loaded first.
    // TheListIsShownBeforeAnythingGoes loads nothing and expects the two the other way round.
    EXPECT_EQ(p.transcript, (Lines{"box|Delete Server|These files of the server will be deleted:\n"
                                   "\nThe boot file C:\\ALPHA\\named.boot\n"
                                   "\nFrom the data directory C:\\ALPHA\\zones:\n"
                                   "    zone.tld.DNS\n"
                                   "    cache.dns\n"
                                   "\nNo other file and no folder is touched. Delete these files?|Yes,No",
                                   kDeleted}));
    EXPECT_FALSE(f.visible);
    EXPECT_EQ(f.serverlist, Lines{"alphabet"});

    // The boot file and the files it names are gone; the data directory's
    // other files (another file of the same name but for case among them),
    // the folders, their subfolders and the Windows directory's other files
    // stay.
    EXPECT_FALSE(fs::exists(dir / "c/ALPHA/named.boot"));
    EXPECT_EQ(filesIn("c/ALPHA/zones"), (Lines{"README", "ZONE.TLD.dns", "dnsbackup"}));
    EXPECT_EQ(filesIn("c/ALPHA/zones/dnsbackup"), Lines{"zone.tld.DNS"});
    EXPECT_EQ(filesIn("c/ALPHA"), (Lines{"win.ini", "zones"}));
    // The server with the longer name keeps all four entries.
    EXPECT_EQ(filesIn("c/ALPHABET/zones").size(), 4u);

    // Out of the store and the selector.
    const SettingsStore s = settings();
    EXPECT_EQ(s.text("Servers", "Number of Servers"), "1");
    // The entries are renumbered without a gap: alphabet was the second row of the table and is
    // now Server 0. A stored entry is the key, five blanks and the path.
    EXPECT_EQ(s.text("Servers", "Server 0"), "alphabet@alphabet.zone.tld.     C:\\ALPHABET\\named.boot");
    EXPECT_EQ(ws.main.serverItems, Lines{"alphabet"});

    // No server loaded.
    EXPECT_EQ(ws.main.servercomboboxText, "");
    EXPECT_EQ(ws.main.servername, "Not Loaded");
    EXPECT_EQ(ws.maindata.tobelname, "");
    EXPECT_EQ(ws.maindata.tobeloaded, "");
    EXPECT_EQ(ws.maindata.datapath, "");
    EXPECT_EQ(ws.main.inifile, "");
    EXPECT_FALSE(ws.main.serverCommandsEnabled);
    EXPECT_FALSE(ws.main.deleteprimEnabled);
    EXPECT_FALSE(ws.main.deletesecondarybtnEnabled);
    EXPECT_TRUE(ws.main.commonlist.empty());
    // The grid keeps one row when no server is loaded, so the count to expect is 1 and not 0.
    EXPECT_EQ(ws.main.primarygrid.size(), 1u);
    // An exact comparison: each of the three notices comes once, in this order.
    EXPECT_EQ(calls, (Lines{"primary tree", "secondary tree", "boot options"}));
    // The whole deletion lies between these two events, so the busy state is taken back at the
    // end.
    EXPECT_EQ(p.events.front(), "busy");
    EXPECT_EQ(p.events.back(), "idle");
}

TEST_F(DeleteServerTest, OnlyTheServerChosenGoesAndTheActiveOneStaysLoaded) {
    select("alpha");
    calls.clear();
    // Two answers for two deletions; the second is used by the deletion of alpha further down.
    p.button(Button::Yes).button(Button::Yes);
    EXPECT_TRUE(deleteEntry("alphabet"));
    EXPECT_FALSE(fs::exists(dir / "c/ALPHABET/named.boot"));
    EXPECT_TRUE(fs::exists(dir / "c/ALPHA/named.boot"));
    EXPECT_EQ(filesIn("c/ALPHA/zones").size(), 4u);
    EXPECT_EQ(ws.main.serverItems, Lines{"alpha"});
    EXPECT_EQ(settings().text("Servers", "Server 0"), "alpha@alpha.zone.tld.     C:\\ALPHA\\named.boot");
    // Still loaded, though the settings load emptied the selector's text.
    EXPECT_EQ(ws.maindata.tobelname, "alpha@alpha.zone.tld.");
    EXPECT_TRUE(ws.main.serverCommandsEnabled);
    EXPECT_EQ(ws.main.servercomboboxText, "");
    // Removing a server that is not the loaded one changes no view, so no notice is sent.
    EXPECT_TRUE(calls.empty());

    // The loaded server is still recognised as active with the selector empty.
    EXPECT_TRUE(deleteEntry("alpha"));
    EXPECT_EQ(ws.main.servername, "Not Loaded");
    EXPECT_FALSE(ws.main.serverCommandsEnabled);
}

TEST_F(DeleteServerTest, BootFileAlreadyGoneAsksForTheDataDirectory) {
    fs::remove(dir / "c/ALPHA/named.boot");
    // This string hides the fixture's told() inside this test, which compares the whole transcript
    // instead.
    const std::string told =
        "message|Attention!|Your named.boot has already been removed. In order for Vardolin to delete your data "
        "directory, you must locate it.";
    const std::string browse =
        "browse|Your data directory must be updated. Please locate the data directory of this server on your "
        "machine.";

    // A folder that does not exist is asked for again; then the right one.
    // With no boot file to name them, the files that go are those the
    // program names its own: the ".DNS" files directly in the folder.
    dir.write("c/ALPHA/zones/reverse.DNS", "reverse");
    // The answers are used in order: the first folder does not exist, so the browse question comes
    // a second time, and Yes then answers the list of files.
    p.folder("C:\\NOWHERE").folder("C:\\ALPHA\\zones").button(Button::Yes);
    EXPECT_TRUE(deleteEntry("alpha"));
    // The list has no boot file part, since that file is gone. cache.dns is in it, so the ending
    // ".DNS" is matched without regard to case, and the names come sorted. The zone file inside
    // dnsbackup is not listed because subfolders are not searched.
    EXPECT_EQ(p.transcript, (Lines{told, browse, browse,
                                   "box|Delete Server|These files of the server will be deleted:\n"
                                   "\nFrom the data directory C:\\ALPHA\\zones:\n"
                                   "    cache.dns\n"
                                   "    reverse.DNS\n"
                                   "    zone.tld.DNS\n"
                                   "\nNo other file and no folder is touched. Delete these files?|Yes,No",
                                   kDeleted}));
    EXPECT_EQ(filesIn("c/ALPHA/zones"), (Lines{"README", "dnsbackup"}));
    EXPECT_EQ(ws.main.serverItems, Lines{"alphabet"});
}

TEST_F(DeleteServerTest, CancellingTheBrowserDeletesNoFilesButRemovesTheServer) {
    // The word "directory" is missing on purpose, even from the comment line, so no data directory
    // can be found and the user is asked for one.
    dir.write("c/ALPHA/named.boot", "; no data folder named here\r\ncache . cache.dns\r\n");
    p.folder(std::nullopt);
    // True although no file went: cancelling gives up the files, not the removal from the store.
    // No list is shown either, and even the boot file stays.
    EXPECT_TRUE(deleteEntry("alpha"));
    EXPECT_EQ(p.transcript,
              (Lines{"message|Attention!|A data directory entry could not be found in your named.boot file. Please "
                     "browse for it now.",
                     "browse|Press CANCEL to abort searching for the named.boot.",
                     "message|Attention!|Your server has been successfully deleted."}));
    EXPECT_TRUE(fs::exists(dir / "c/ALPHA/named.boot"));
    EXPECT_EQ(filesIn("c/ALPHA/zones").size(), 4u);
    EXPECT_EQ(settings().text("Servers", "Number of Servers"), "1");
}

TEST_F(DeleteServerTest, LastDirectoryLineCountsAndReachesAMappedServerThroughItsLocalDrive) {
    // 'alpha' is reached through F:, its own drive C: names the data
    // directory. This computer's C:\ALPHA\zones belongs to another server.
    server("f/ALPHA", "directory     C:\\\\OLD\\\\zones \r\ndirectory     C:\\\\ALPHA\\\\zones ");
    ws.maindata.StringGrid1[0].path = "F:\\ALPHA\\named.boot";
    ASSERT_TRUE(SaveSettings(ws));
    // Without this letter the same path would mean c/ALPHA/zones, the folder SetUp filled on this
    // computer's own C:. The checks below show that its four entries stay.
    ASSERT_TRUE(SetMappingLetter(ws, "alpha", "F"));
    p.button(Button::Yes);
    EXPECT_TRUE(deleteEntry("alpha"));
    EXPECT_FALSE(fs::exists(dir / "f/ALPHA/named.boot"));
    EXPECT_EQ(filesIn("f/ALPHA/zones"), (Lines{"README", "dnsbackup"}));
    EXPECT_EQ(filesIn("c/ALPHA/zones").size(), 4u);
    EXPECT_TRUE(fs::exists(dir / "c/ALPHA/named.boot"));
    // The mapping value stays.
    EXPECT_EQ(MappingLetterFor(ws, "alpha"), "F");
}

TEST_F(DeleteServerTest, OnlyTheDirectoryDirectiveNamesTheDataDirectory) {
    // Comments that hold a directory line, before or after the real one (our
    // write-back keeps them after it), name no data directory; neither does a
    // trailing comment on the real line.
    const std::string real = "directory     C:\\\\ALPHA\\\\zones ";
    const std::string other = ";directory     C:\\\\OTHER\\\\zones ";
    // Each text has one real directive for C:\ALPHA\zones and at least one mention of
    // C:\OTHER\zones in a comment. The third separates with tabs; the fourth begins with blanks
    // and has the semicolon directly after the path, so the path must end at the semicolon and not
    // at the next blank.
    const std::string cases[] = {
        real + "\r\n" + other,
        other + "\r\n" + real,
        "directory\tC:\\\\ALPHA\\\\zones\t; was C:\\\\OTHER\\\\zones",
        "  directory C:\\\\ALPHA\\\\zones;directory C:\\\\OTHER\\\\zones\r\n; the directory C:\\\\OTHER\\\\zones",
        ";[DIRECTORY]\r\n" + real + "\r\n;\r\n;[OTHER ENTRIES]\r\n" + other + "\r\n;",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        // Written again for each case, because the pass before has deleted the boot file and the
        // two files it names. The folder OTHER is filled too, so that a wrongly read comment would
        // have something to delete.
        server("c/ALPHA", text);
        server("c/OTHER");
        p.transcript.clear();
        p.button(Button::Yes);
        // Called directly, without the dialog. The message of success belongs to the dialog's
        // path, so a single "asked" is all that is expected here.
        DeleteServer(ws, "C:\\ALPHA\\named.boot", "alpha@alpha.zone.tld.", false);
        EXPECT_EQ(told(), Lines{"asked"});
        EXPECT_EQ(filesIn("c/ALPHA/zones"), (Lines{"README", "dnsbackup"}));
        EXPECT_EQ(filesIn("c/OTHER/zones").size(), 4u);
    }
}

TEST_F(DeleteServerTest, DirectoryLinesNamingFoldersBeyondTheServersOwnAreNotEmptied) {
    fs::create_directories(dir / "c/WINNT");
    dir.write("c/root.txt", "drive root file");
    const std::string refused = " is not a data directory of this server alone. Its files have not been deleted.";
    // The refused path is the text shown to the user: doubled backslashes become single ones, but
    // ".." parts stay as they were written.
    struct Case {
        std::string line;
        std::string refusedPath;  // empty: nothing to refuse (no such folder)
    };
    // The third path goes from C:\ALPHA\zones up to C:\ALPHA and then to C:\, so comparing the
    // written text alone would not reveal the root. The sixth names the folder that holds the
    // temporary folder, an ancestor of everything in the test. The last two name no folder, so
    // there is nothing to refuse and no message.
    const Case cases[] = {
        {"directory     C:\\\\ ", "C:\\"},                                                // the drive's root
        {"directory     C:\\\\ALPHA ", "C:\\ALPHA"},                                      // the boot file's own folder
        {"directory     C:\\\\ALPHA\\\\zones\\\\..\\\\.. ", "C:\\ALPHA\\zones\\..\\.."},  // climbs to the root
        {"directory     C:\\\\PROG ", "C:\\PROG"},                                        // the program's folder
        {"directory     / ", "/"},                                                        // this computer's root
        {"directory     " + dir.path().parent_path().string() + " ", dir.path().parent_path().string()},
        {"directory     zones ", ""},  // relative: names no folder
        {"directory      ", ""},       // empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        server("c/ALPHA", c.line);
        dir.write("c/PROG/vardolin.ini", "program file");
        // Puts the one server back before each case, so that no case depends on what the deletion
        // before it left in the table or the selector.
        ws.maindata.StringGrid1 = {{"alpha@alpha.zone.tld.", "C:\\ALPHA\\named.boot"}};
        ws.main.serverItems = {"alpha"};
        p.transcript.clear();
        // A refused folder does not end the deletion: the list still comes, with the boot file
        // alone, and needs its answer.
        p.button(Button::Yes);
        DeleteServer(ws, "C:\\ALPHA\\named.boot", "alpha@alpha.zone.tld.", false);
        // The boot file alone is shown and goes.
        EXPECT_EQ(told(), c.refusedPath.empty() ? Lines{"asked"}
                                                : (Lines{"message|Attention!|" + c.refusedPath + refused, "asked"}));
        EXPECT_FALSE(fs::exists(dir / "c/ALPHA/named.boot"));
        EXPECT_TRUE(fs::exists(dir / "c/ALPHA/win.ini"));
        EXPECT_TRUE(fs::exists(dir / "c/root.txt"));
        EXPECT_TRUE(fs::exists(dir / "c/PROG/vardolin.ini"));
        EXPECT_EQ(filesIn("c/ALPHA/zones").size(), 4u);
    }
}

TEST_F(DeleteServerTest, DataDirectoryLinkedToTheWindowsDirectoryIsNotEmptied) {
    // C:\LINKED and C:\ALPHA differ as text but are one folder, the boot file's own. The refusal
    // therefore has to rest on where the path leads, not on how it is spelled.
    fs::create_directory_symlink(dir / "c/ALPHA", dir / "c/LINKED");
    server("c/ALPHA", "directory     C:\\\\LINKED ");
    p.button(Button::Yes);
    DeleteServer(ws, "C:\\ALPHA\\named.boot", "alpha@alpha.zone.tld.", false);
    EXPECT_EQ(told(), (Lines{"message|Attention!|C:\\LINKED is not a data directory of this server alone. Its "
                             "files have not been deleted.",
                             "asked"}));
    EXPECT_TRUE(fs::exists(dir / "c/ALPHA/win.ini"));
}

TEST_F(DeleteServerTest, ServerTableRowWithAnotherFileNameKeepsThatFile) {
    // Names zone.tld.DNS but not cache.dns, unlike the named.boot beside it. That cache.dns
    // survives shows that the names were read from the file passed in.
    dir.write("c/ALPHA/other.cfg", "directory     C:\\\\ALPHA\\\\zones \r\nprimary zone.tld zone.tld.DNS\r\n");
    p.button(Button::Yes);
    DeleteServer(ws, "C:\\ALPHA\\other.cfg", "alpha@alpha.zone.tld.", false);
    // The file itself is kept because of its name, yet the data file it names is still offered and
    // deleted.
    EXPECT_EQ(told(), (Lines{"message|Attention!|The file C:\\ALPHA\\other.cfg is not a boot file named "
                             "named.boot. It has not been deleted.",
                             "asked"}));
    EXPECT_TRUE(fs::exists(dir / "c/ALPHA/other.cfg"));
    EXPECT_EQ(filesIn("c/ALPHA/zones"), (Lines{"README", "cache.dns", "dnsbackup"}));
}

TEST_F(DeleteServerTest, ServerMadeByTheWizardOnThisComputersOwnPathsIsDeleted) {
    // A plain path of this computer without a drive letter, unlike the servers of SetUp.
    const fs::path win = dir / "srv/win";
    fs::create_directories(win);
    TnewservfrmFields wiz;
    ShowNewServerWizard(ws, wiz);
    wiz.name = "gamma";
    wiz.firstzone = "zone.tld";
    ASSERT_TRUE(BitBtn3Click(ws, wiz));
    // Queued together ahead of the wizard steps that ask for them.
    p.folder(win.string()).button(Button::Yes);
    browsebtnClick(ws, wiz);
    ASSERT_TRUE(BitBtn1Click(ws, wiz));
    wiz.emailaddr = "admin@zone.tld";
    wiz.serial = "2024010101";
    ASSERT_TRUE(BitBtn6Click(ws, wiz));
    // The loopback file its boot file names, and a file it does not name.
    dir.write("srv/win/vardolin/zones/gamma.local.DNS", "loopback");
    dir.write("srv/win/vardolin/zones/zone.tld.DNS", "zone");
    ASSERT_EQ(ws.main.serverItems, (Lines{"alpha", "alphabet", "gamma"}));
    // Forgets the wizard's own questions, so that only those of the deletion are compared.
    p.transcript.clear();

    p.button(Button::Yes);
    EXPECT_TRUE(deleteEntry("gamma"));
    EXPECT_EQ(told(), (Lines{"asked", kDeleted}));
    EXPECT_FALSE(fs::exists(win / "named.boot"));
    EXPECT_TRUE(fs::is_directory(win / "vardolin/zones"));
    EXPECT_EQ(filesIn("srv/win/vardolin/zones"), Lines{"zone.tld.DNS"});
    EXPECT_TRUE(fs::exists(win / "cache.dns"));  // the Windows directory's other files stay
    EXPECT_EQ(ws.main.serverItems, (Lines{"alpha", "alphabet"}));
    EXPECT_EQ(ws.main.servername, "Not Loaded");
}

// A boot file naming a folder of keys as its data directory: only the files
// it names go; every other file of that folder stays.
TEST_F(DeleteServerTest, FilesTheBootFileDoesNotNameStayInTheFolderItNames) {
    for (const std::string name : {"id_rsa", "id_rsa.pub", "authorized_keys", "known_hosts"})
        dir.write("c/HOME/.ssh/" + name, "key " + name);
    dir.write("c/HOME/.ssh/zone.tld.DNS", "zone");
    // cache.dns is named here but does not exist in that folder. The list below leaves it out
    // without a note.
    dir.write("c/ALPHA/named.boot",
              "directory     C:\\\\HOME\\\\.ssh \r\nprimary zone.tld zone.tld.DNS\r\ncache . cache.dns\r\n");
    p.button(Button::Yes);
    EXPECT_TRUE(deleteEntry("alpha"));
    EXPECT_EQ(p.transcript, (Lines{"box|Delete Server|These files of the server will be deleted:\n"
                                   "\nThe boot file C:\\ALPHA\\named.boot\n"
                                   "\nFrom the data directory C:\\HOME\\.ssh:\n"
                                   "    zone.tld.DNS\n"
                                   "\nNo other file and no folder is touched. Delete these files?|Yes,No",
                                   kDeleted}));
    EXPECT_EQ(filesIn("c/HOME/.ssh"), (Lines{"authorized_keys", "id_rsa", "id_rsa.pub", "known_hosts"}));
    EXPECT_EQ(dir.read("c/HOME/.ssh/id_rsa"), "key id_rsa");
}

// The list comes before anything is deleted. "No" leaves the server as it
// was; a file that was replaced after it was shown is not the one agreed to.
TEST_F(DeleteServerTest, TheListIsShownBeforeAnythingGoes) {
    std::vector<DeletionPlan> shown;
    // The callback takes the place of the question box, which is why the transcript stays empty.
    // Its checks run at the moment of asking and so prove that nothing has been deleted by then;
    // returning false is the answer No.
    f.confirm = [&](const DeletionPlan& plan) {
        shown.push_back(plan);
        EXPECT_TRUE(fs::exists(dir / "c/ALPHA/named.boot"));
        EXPECT_EQ(filesIn("c/ALPHA/zones").size(), 4u);
        return false;
    };
    // After a No the click fails, the dialog stays open, and files, store and selector are as
    // before.
    EXPECT_FALSE(deleteEntry("alpha"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].bootFile, "C:\\ALPHA\\named.boot");
    EXPECT_EQ(shown[0].folder, "C:\\ALPHA\\zones");
    // The order of the lines in the boot file: server() writes the cache line before the primary
    // line.
    EXPECT_EQ(shown[0].files, (Lines{"cache.dns", "zone.tld.DNS"}));
    EXPECT_EQ(p.transcript, Lines{});
    EXPECT_TRUE(f.visible);
    EXPECT_TRUE(fs::exists(dir / "c/ALPHA/named.boot"));
    EXPECT_EQ(filesIn("c/ALPHA/zones").size(), 4u);
    EXPECT_EQ(settings().text("Servers", "Number of Servers"), "2");
    EXPECT_EQ(ws.main.serverItems, (Lines{"alpha", "alphabet"}));

    // The write happens after the plan was made and before the deletion begins. The changed file
    // is kept and reported, while cache.dns, the boot file and the server's entry still go, so one
    // kept file does not stop the rest.
    f.confirm = [&](const DeletionPlan&) {
        dir.write("c/ALPHA/zones/zone.tld.DNS", "put there after the list was shown");
        return true;
    };
    EXPECT_TRUE(deleteEntry("alpha"));
    EXPECT_EQ(p.transcript,
              (Lines{"message|Attention!|Some files in C:\\ALPHA\\zones could not be deleted.", kDeleted}));
    EXPECT_EQ(filesIn("c/ALPHA/zones"), (Lines{"README", "dnsbackup", "zone.tld.DNS"}));
    EXPECT_FALSE(fs::exists(dir / "c/ALPHA/named.boot"));
}

TEST_F(DeleteServerTest, ADataDirectoryOfAnotherAccountIsRefused) {
    // Only root may give a folder away, so for other users the test is skipped and not failed.
    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another account needs root";
    ASSERT_EQ(::chown((dir / "c/ALPHA/zones").c_str(), 65534, 65534), 0);  // nobody
    p.button(Button::Yes);
    EXPECT_TRUE(deleteEntry("alpha"));
    // The refusal covers the data directory only; the boot file is still listed and deleted, and
    // the server is removed.
    EXPECT_EQ(told(), (Lines{"message|Attention!|C:\\ALPHA\\zones belongs to another account. Its files have not "
                             "been deleted.",
                             "asked", kDeleted}));
    EXPECT_EQ(filesIn("c/ALPHA/zones").size(), 4u);
    EXPECT_FALSE(fs::exists(dir / "c/ALPHA/named.boot"));
}

// Names that lead out of the data directory, or to something other than a
// file, are shown as left alone; a link goes itself, never what it points to.
TEST_F(DeleteServerTest, OnlyFilesInsideTheDataDirectoryGo) {
    const std::string abs = (dir / "c/outside.db").string();
    dir.write("c/outside.db", "outside");
    dir.write("c/ALPHA/outside.db", "beside the boot file");
    dir.write("c/elsewhere/x.DNS", "through a linked folder");
    dir.write("c/ALPHA/zones/sub/inner.DNS", "in a subfolder");
    dir.write("c/ALPHA/zones/abs.DNS", "named by its whole path");
    // A link's target counts from the folder the link is in, so this one leads to
    // c/ALPHA/outside.db, and linkdir below leads to c/elsewhere.
    fs::create_symlink("../outside.db", dir / "c/ALPHA/zones/link.DNS");
    fs::create_directory_symlink("../../elsewhere", dir / "c/ALPHA/zones/linkdir");
    fs::create_directories(dir / "c/ALPHA/zones/folder.DNS");
    // A named pipe has an ordinary file name but is no regular file; opening one to read would
    // wait for a writer.
    ASSERT_EQ(::mkfifo((dir / "c/ALPHA/zones/fifo.DNS").c_str(), 0600), 0);
    // Lines a, b, c and j lead outside by four spellings. In j, "sub\..\..\outside.db" enters sub,
    // returns to zones and climbs to C:\ALPHA. Line i is a whole path too, but it lies inside the
    // data directory and is accepted.
    dir.write("c/ALPHA/named.boot",
              "directory     C:\\\\ALPHA\\\\zones \r\n"
              "primary a ../outside.db\r\n"
              "primary b " +
                  abs +
                  "\r\n"
                  "primary c C:\\outside.db\r\n"
                  "primary d link.DNS\r\n"
                  "primary e sub\\inner.DNS\r\n"
                  "primary f linkdir\\x.DNS\r\n"
                  "primary g folder.DNS\r\n"
                  "primary h fifo.DNS\r\n"
                  "primary i C:\\ALPHA\\zones\\abs.DNS\r\n"
                  "secondary j 10.0.0.1 sub\\..\\..\\outside.db\r\n");
    p.button(Button::Yes);
    EXPECT_TRUE(deleteEntry("alpha"));
    // Accepted names follow the order of their lines and are shown relative to the folder, so
    // sub\inner.DNS becomes sub/inner.DNS. Names left alone are shown as written, and those
    // outside the directory come last although lines a, b and c stand first in the boot file.
    EXPECT_EQ(p.transcript, (Lines{"box|Delete Server|These files of the server will be deleted:\n"
                                   "\nThe boot file C:\\ALPHA\\named.boot\n"
                                   "\nFrom the data directory C:\\ALPHA\\zones:\n"
                                   "    link.DNS (a link: only the link is removed)\n"
                                   "    sub/inner.DNS\n"
                                   "    abs.DNS\n"
                                   "\nNamed in the boot file, but left as they are:\n"
                                   "    linkdir\\x.DNS: reached through a link or a file, not a folder\n"
                                   "    folder.DNS: a folder\n"
                                   "    fifo.DNS: not a regular file\n"
                                   "    ../outside.db: outside the data directory\n"
                                   "    " +
                                       abs +
                                       ": outside the data directory\n"
                                       "    C:\\outside.db: outside the data directory\n"
                                       "    sub\\..\\..\\outside.db: outside the data directory\n"
                                       "\nNo other file and no folder is touched. Delete these files?|Yes,No",
                                   kDeleted}));
    // cache.dns and zone.tld.DNS from SetUp stay because this boot file no longer names them. The
    // link, abs.DNS and the file in sub are gone.
    EXPECT_EQ(filesIn("c/ALPHA/zones"),
              (Lines{"README", "cache.dns", "dnsbackup", "fifo.DNS", "folder.DNS", "linkdir", "sub", "zone.tld.DNS"}));
    // The list above contains sub, so this empty result means an emptied folder and not a missing
    // one.
    EXPECT_EQ(filesIn("c/ALPHA/zones/sub"), Lines{});
    EXPECT_EQ(dir.read("c/outside.db"), "outside");
    EXPECT_EQ(dir.read("c/ALPHA/outside.db"), "beside the boot file");
    EXPECT_EQ(dir.read("c/elsewhere/x.DNS"), "through a linked folder");
}

}  // namespace
