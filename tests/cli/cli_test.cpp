// vardolin-cli run as a program against servers in a temporary folder, with a
// settings store of its own (XDG_CONFIG_HOME / XDG_DATA_HOME in the folder).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "admin/newserver.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "platform/files.h"
#include "reverse/revmap.h"
#include "server/servers.h"
#include "tests/support/checkzone.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"
#include "zones/newprimfile.h"
#include "zones/notifications.h"
#include "zones/records.h"
#include "zones/wizprimzone.h"
#include "zones/zonetree.h"

#include "tests/cli/cli_fixture.h"

namespace fs = std::filesystem;
using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;

namespace {

// Works in stages on one server: first the built records and zone files are read back, then
// commands that are refused, unanswered or only rehearsed run between two snapshots, and last the
// answered deletions run. The deletions must stay at the end, because the earlier checks need www
// and the zone itself.
TEST_F(Cli, ScriptBuildsAServerWhoseZonesLoadAndRefusesAndAsksWithoutChangingFiles) {
    buildServer(true);
    const fs::path zones = work() / "D/ns1/zones";

    CliRun show = cli({"zone", "show", "example.com"});
    ASSERT_EQ(show.code, 0) << show.err;
    for (const char* line :
         {"zone example.com\n", "example.com. NS ns1.example.com.\n", "example.com. MX 10 mail.example.com.\n",
          "ns1.example.com. A 192.0.2.1\n", "www.example.com. A 192.0.2.10\n", "mail.example.com. A 192.0.2.25\n",
          "ftp.example.com. CNAME www.example.com.\n"})
        EXPECT_NE(show.out.find(line), std::string::npos) << line << "\n" << show.out;
    CliRun json = cli({"zone", "show", "example.com", "--json"});
    EXPECT_NE(json.out.find("{\"type\": \"A\", \"owner\": \"mail.example.com.\", \"value\": \"192.0.2.25\"}"),
              std::string::npos)
        << json.out;

    const std::pair<const char*, const char*> files[] = {{"example.com", "example.com.DNS"},
                                                         {"2.0.192.IN-ADDR.ARPA", "2.0.192.IN-ADDR.ARPA.reverse.DNS"},
                                                         {"0.0.127.IN-ADDR.ARPA", "ns1.local.DNS"}};
    // Each built zone is checked as a file by itself under its own zone name, so a syntax error is
    // reported with the file that holds it. The reverse zone's name is the network 192.0.2 with
    // its octets turned round, while the loopback zone's file is named after ns1.
    for (auto [zone, file] : files) {
        auto check = vardolin::testing::checkZone(zone, (zones / file).string());
        EXPECT_TRUE(check.ok()) << file << ": " << check.output;
    }
    EXPECT_NE(platform::readFile(zones / "2.0.192.IN-ADDR.ARPA.reverse.DNS")
                  .value_or("")
                  .find("25     IN     PTR     mail.example.com."),
              std::string::npos);

    // Taken before the refused and unanswered commands and compared after the dry run, so one
    // comparison covers the whole group. A new command that really changes a file must not be
    // placed between the two.
    const auto before = snapshot(work());
    // A refusal of the host editor: exit 1 with its message.
    CliRun bad = cli({"record", "add", "example.com", "A", "db", "192.0.2.300"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("Attention!: You have entered an invalid IP# in the first IP# field. Re-Enter."),
              std::string::npos)
        << bad.err;
    // Questions no flag answers: exit 2 with the question's text.
    CliRun del = cli({"zone", "delete", "example.com"});
    // Exit code 2 means that a question was left open, as opposed to 1 for a refused entry. A
    // script can tell from the code whether to add an answering option or to correct its input.
    EXPECT_EQ(del.code, 2);
    EXPECT_NE(del.err.find("Are you sure you want to delete example.com?"), std::string::npos) << del.err;
    // The dry run below adds the same record without --strict and exits 0, so the question about
    // completing db to db.example.com. normally gets an answer by itself. With --strict it counts
    // as unanswered, and the record isn't added.
    CliRun strict = cli({"--strict", "record", "add", "example.com", "A", "db", "192.0.2.30"});
    EXPECT_EQ(strict.code, 2);
    EXPECT_NE(strict.err.find("This will reference db.example.com."), std::string::npos) << strict.err;
    CliRun shared = cli({"reverse", "generate"});
    EXPECT_EQ(shared.code, 0) << "no address is shared yet: " << shared.err;
    // --dry-run: the diff of each file, nothing written.
    CliRun dry = cli({"--dry-run", "record", "add", "example.com", "A", "db", "192.0.2.30"});
    EXPECT_EQ(dry.code, 0) << dry.err;
    // The diff header shows the resolved path. Without canonical() the comparison would fail
    // wherever the temporary folder is reached through a symbolic link.
    EXPECT_NE(dry.out.find("--- " + (fs::canonical(zones) / "example.com.DNS").string()), std::string::npos) << dry.out;
    // The leading newline pins the plus sign to the start of a diff line. The space before \r\n
    // and the carriage return belong to the zone file's own line format, so the diff must show
    // them unchanged.
    EXPECT_NE(dry.out.find("\n+db.example.com.     IN     A     192.0.2.30 \r\n"), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("settings.ini"), std::string::npos) << "the serial counter moves: " << dry.out;
    EXPECT_EQ(snapshot(work()), before);

    // Answered, the same commands go through.
    expectRuns({"--yes", "record", "delete", "example.com", "A", "www", "192.0.2.10"});
    CliRun after = cli({"zone", "show", "example.com"});
    EXPECT_EQ(after.out.find("www.example.com. A"), std::string::npos) << after.out;
    // With --no the question does get an answer, so the code is 1 and not the 2 of an unanswered
    // question. The zone survives this, which gives the --yes deletion on the next line something
    // to delete.
    expectRuns({"--no", "zone", "delete", "example.com"}, 1);
    expectRuns({"--yes", "zone", "delete", "example.com"});
    EXPECT_EQ(cli({"zones"}).out, "");
}

TEST_F(Cli, SharedAddressQuestionIsAnsweredByTheSharedOption) {
    buildServer(true);
    expectRuns({"record", "add", "example.com", "A", "web", "192.0.2.10"});
    const auto before = snapshot(work());
    CliRun ask = cli({"reverse", "generate"});
    EXPECT_EQ(ask.code, 2);
    EXPECT_NE(ask.err.find("192.0.2.10"), std::string::npos) << ask.err;
    CliRun fail = cli({"reverse", "generate", "--shared", "fail"});
    EXPECT_EQ(fail.code, 1) << fail.err;
    // Covers both runs above: neither the unanswered question (exit 2) nor the chosen failure
    // (exit 1) may leave a partly generated reverse zone behind.
    EXPECT_EQ(snapshot(work()), before);
    expectRuns({"reverse", "generate", "--shared", "first"});
    const std::string rev = platform::readFile(work() / "D/ns1/zones/2.0.192.IN-ADDR.ARPA.reverse.DNS").value_or("");
    EXPECT_NE(rev.find("10     IN     PTR     "), std::string::npos) << rev;
}

TEST_F(Cli, HelpUsageAndLaterCommands) {
    CliRun help = cli({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("record add"), std::string::npos);
    CliRun one = cli({"zone", "create", "--help"});
    EXPECT_EQ(one.code, 0);
    EXPECT_NE(one.out.find("--host NAME=IP"), std::string::npos) << one.out;
    EXPECT_EQ(cli({"frobnicate"}).code, 1);
    EXPECT_EQ(cli({"export", "named-conf"}).code, 1) << "no server yet";
    EXPECT_EQ(cli({"zones"}).code, 1) << "no server yet";
    // The help texts and the failing commands alike must leave D without files. In particular,
    // asking for a server that doesn't exist must not create one.
    EXPECT_TRUE(snapshot(work() / "D").empty());
}

// The configuration printed is the one written beside the boot file, and
// printing it changes no file.
TEST_F(Cli, ExportNamedConfPrintsTheConfigurationBesideTheBootFile) {
    buildServer(true);
    const auto before = snapshot(work());
    CliRun out = cli({"export", "named-conf"});
    EXPECT_EQ(out.code, 0) << out.err;
    // The fallback text keeps a missing named.conf from passing: with an empty string instead, a
    // command that printed nothing would compare equal to a file that isn't there.
    EXPECT_EQ(out.out, platform::readFile(work() / "D/ns1/named.conf").value_or("<missing>"));
    EXPECT_NE(out.out.find("zone \"example.com\""), std::string::npos) << out.out;
    EXPECT_EQ(snapshot(work()), before);
}

// The same steps through the logic the windows drive, in-process, and through
// vardolin-cli, in the same folders one after the other: the same files.
TEST_F(Cli, WindowStepsAndCommandLineGiveTheSameFiles) {
    const fs::path boot = work() / "D/ns1";
    {
        // The block limits the life of the workspace, the tree and the subscriptions, so they are
        // gone before the folder is wiped and the command line builds its server in the same
        // place.
        ScriptedPrompter p;
        Workspace ws{p};
        ws.settingsFile = DefaultSettingsFile();
        ws.datafolder = DefaultDataFolder();
        (void)MakePrivateFolder(ws.datafolder);
        // The paths are set twice. LoadSettings needs a starting folder, and only after it has run
        // can DataFolder(ws) take the loaded settings into account.
        ws.main.exepath = ws.main.path = ws.cwd = ws.datafolder.string();
        LoadSettings(ws);
        ws.main.exepath = ws.main.path = ws.cwd = DataFolder(ws).string();
        PrimaryTree tree;
        std::vector<Subscription> follow = FollowPrimaryTree(ws, tree);
        TprimarywizFields wiz;
        // No later line opens the wizard directly. Creating the zone raises this notification, and
        // the handler passes the zone name to wiz and shows it, so the subscription must exist
        // before CreatePrimaryZone is called. It captures ws and wiz by reference, and both live
        // until the block ends.
        follow.push_back(ws.notifications<ZoneNotifications>().zoneAwaitsWizard.subscribe([&](const std::string& zone) {
            wiz.name = zone;
            FormShow(ws, wiz);
        }));

        // "Setup" tab, Update Defaults.
        ws.main.emailaddr = "hostmaster@example.com";
        UpdateDefaults(ws);
        SaveSettings(ws);

        // New Server Wizard.
        TnewservfrmFields f;
        ShowNewServerWizard(ws, f);
        f.name = "ns1";
        f.firstzone = "example.com";
        f.defaultos = "Windows NT 4.X";
        ASSERT_TRUE(BitBtn3Click(ws, f));
        fs::create_directories(boot);
        // Answers are queued before the click that asks for them, here and for the later
        // questions. The prompter can't wait for input, so the order of queued answers must match
        // the order of the questions.
        p.folder(boot.string());
        browsebtnClick(ws, f);
        p.button(Button::Yes);  // the Windows directory is the one chosen
        ASSERT_TRUE(BitBtn1Click(ws, f));
        ASSERT_TRUE(BitBtn6Click(ws, f));
        SaveSettings(ws);

        // New Primary, the wizard's five pages.
        TcreatenewprimFields create;
        createprimwizClick(ws, create);
        create.newname = "example.com";
        ASSERT_TRUE(CreatePrimaryZone(ws, create));
        wiz.hostName(1) = "ns1";
        wiz.hostAddress(1) = "192.0.2.1";
        wiz.hostName(2) = "www";
        wiz.hostAddress(2) = "192.0.2.10";
        wiz.nameServer(1) = "ns1.example.com.";
        wiz.mailServer(1) = "mail.example.com.";
        p.questionAnswer("OK").questionAnswer("OK");  // ns1, www taken against the zone
        p.button(Button::OK);                         // the mail server has no address record yet
        // The bound of five keeps a page that doesn't advance from looping forever, and the loop
        // stops early once the wizard closes. As closing alone doesn't prove success, finished is
        // checked afterwards.
        for (int page = 0; page < 5 && wiz.visible; ++page) ASSERT_TRUE(NextClick(ws, wiz)) << page;
        ASSERT_EQ(wiz.finished, "TRUE");

        // The tree's New on "Host Addresses" and on "Aliases".
        RecordEditors editors;
        // Opens an editor the way a user does: select the first zone, expand it so that its
        // categories exist, press on the category, then choose the menu entry. The result tells
        // which editor opened, 3 for hosts and 4 for aliases, and is checked before its fields are
        // filled.
        auto openCategory = [&](int category) {
            TreeView1MouseDown(ws, tree, false, 0, 0, NodeRef{0});
            TreeView1Expanding(ws, tree, NodeRef{0});
            TreeView1MouseDown(ws, tree, true, 0, 0, NodeRef{0, category});
            return Modify1Click(ws, tree, editors);
        };
        ASSERT_EQ(openCategory(3), OpenedEditor::Host);
        editors.primhostadd.first = "mail";
        editors.primhostadd.second = "192.0.2.25";
        p.questionAnswer("OK");
        ASSERT_TRUE(saveitClick(ws, editors.primhostadd));
        ASSERT_EQ(openCategory(4), OpenedEditor::Alias);
        editors.primaliasaddform.first = "ftp";
        editors.primaliasaddform.second = "www.example.com.";
        p.questionAnswer("OK");
        ASSERT_TRUE(saveitClick(ws, editors.primaliasaddform));

        ASSERT_TRUE(GenerateReverseMapping(ws));
        SaveSettings(ws);  // closing the window
        // An answer left over would mean that an expected question was not asked, even if the
        // files came out right.
        EXPECT_TRUE(p.allAnswersUsed());
    }
    auto windowFiles = snapshot(work());
    ASSERT_FALSE(windowFiles.empty());

    // The second run uses the same path as the first, so absolute paths written into the files
    // can't cause differences. The first run's files survive just as bytes in windowFiles.
    fs::remove_all(work());
    fs::create_directories(work());
    buildServer(false);
    auto cliFiles = snapshot(work());

    // The settings differ only by the server the command line keeps.
    const std::string settings = "config/vardolin/settings.ini";
    SettingsStore cliStore = SettingsStore::parse(cliFiles[settings]);
    EXPECT_EQ(cliStore.text("Command Line", "Active Server"), "ns1");
    cliStore.remove("Command Line", "Active Server");
    std::string cliSettings = cliStore.serialize();
    const std::string emptySection = "\r\n[Command Line]\r\n";
    // Removing the key leaves its section header behind, which the window run doesn't have, so the
    // header is cut out as well. The window settings also go through parse and serialize, so both
    // sides have the same layout before they are compared.
    if (auto at = cliSettings.find(emptySection); at != std::string::npos) cliSettings.erase(at, emptySection.size());
    EXPECT_EQ(cliSettings, SettingsStore::parse(windowFiles[settings]).serialize());
    cliFiles.erase(settings);
    windowFiles.erase(settings);
    // The control key is random bytes in each run: the same key statement,
    // another secret.
    const std::string key = "D/ns1/rndc.key";
    // Keeps the text before the word "secret". If the word is missing, find returns npos and the
    // whole text is kept, so two different keys would then fail the comparison.
    auto statement = [](const std::string& k) { return k.substr(0, k.find("secret")); };
    EXPECT_EQ(statement(cliFiles[key]), statement(windowFiles[key]));
    // Two missing key files would both read as empty and compare equal above, so one side must be
    // shown to have content.
    EXPECT_NE(statement(windowFiles[key]), "");
    cliFiles.erase(key);
    windowFiles.erase(key);

    std::vector<std::string> names;
    for (auto& [name, bytes] : windowFiles) names.push_back(name);
    EXPECT_GE(names.size(), 4u);
    // Indexing cliFiles adds an empty entry for a name the command line didn't write, so a missing
    // file shows here as different content. The name lists compared afterwards then reveal files
    // that only the command line wrote.
    for (const std::string& name : names) EXPECT_EQ(cliFiles[name], windowFiles[name]) << name;
    std::vector<std::string> cliNames;
    for (auto& [name, bytes] : cliFiles) cliNames.push_back(name);
    EXPECT_EQ(cliNames, names);
}

}  // namespace
