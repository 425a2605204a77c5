// The vardolin-cli commands past the new user's script, each against a server
// in a temporary folder: output, files, exit codes, refusals, --dry-run.
#include "tests/cli/cli_fixture.h"

#include "tests/ops/ops_support.h"
#include "tests/support/checkzone.h"

namespace fs = std::filesystem;
using namespace vardolin;

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class CliCommands : public Cli {
protected:
    // These paths fit a server made with --boot-dir D/ns1 and --data-dir D/ns1/zones, as
    // buildServer(true) makes it. A test that uses other folders cannot use these helpers.
    fs::path zones() const { return work() / "D/ns1/zones"; }
    fs::path boot() const { return work() / "D/ns1/named.boot"; }
    std::string bootText() const { return platform::readFile(boot()).value_or(""); }
    std::string show(const std::string& zone = "example.com") { return cli({"zone", "show", zone}).out; }

    // A command's refusal: the code, a message on stderr, and not one file changed.
    void expectRefused(const std::vector<std::string>& args, int code, const std::string& message) {
        // The settings store lies under work() as well, so a refused command that still saved a
        // setting is caught, not just a changed zone or boot file.
        const auto before = snapshot(work());
        CliRun r = cli(args);
        std::string line;
        for (const auto& a : args) line += a + " ";
        EXPECT_EQ(r.code, code) << line << "\n" << r.err;
        // An empty message is found in any text. The --no cases pass one, and for them only the
        // exit code and the unchanged files count.
        EXPECT_TRUE(has(r.err, message)) << line << "\n" << r.err;
        EXPECT_TRUE(snapshot(work()) == before) << line << ": files changed";
    }

    // --dry-run of a command that writes: a diff naming `file`, nothing written.
    void expectDryRun(std::vector<std::string> args, const std::string& file, const std::string& diffLine = {}) {
        const auto before = snapshot(work());
        // The option goes in front of the command, which is why args is taken by value. From here
        // on args[1] is the first word the caller gave, and the failure messages name that.
        args.insert(args.begin(), "--dry-run");
        CliRun r = cli(args);
        EXPECT_EQ(r.code, 0) << args[1] << "\n" << r.err;
        EXPECT_TRUE(has(r.out, file)) << args[1] << "\n" << r.out;
        if (!diffLine.empty()) {
            EXPECT_TRUE(has(r.out, diffLine)) << args[1] << "\n" << r.out;
        }
        EXPECT_TRUE(snapshot(work()) == before) << args[1] << ": files changed";
    }

    void expectZoneLoads(const std::string& zone, const std::string& file) {
        // The zone name is passed along with the file because relative names in a zone file need
        // an origin to be complete.
        auto check = vardolin::testing::checkZone(zone, (zones() / file).string());
        EXPECT_TRUE(check.ok()) << file << ": " << check.output;
    }
};

TEST_F(CliCommands, SetupDriveSetsShowsAndRemovesAnEntry) {
    // Nothing creates this folder, and the command still takes it: the entry needs a full path,
    // not an existing folder.
    const std::string folder = (work() / "q").string();
    expectDryRun({"setup", "drive", "q", folder}, "settings.ini", folder);
    expectRuns({"setup", "drive", "q", folder});
    // The letter was set as q and is asked for as Q, so case does not matter; listings show it in
    // upper case.
    CliRun one = cli({"setup", "drive", "Q"});
    EXPECT_EQ(one.code, 0);
    EXPECT_EQ(one.out, folder + "\n");
    EXPECT_TRUE(has(cli({"setup"}).out, "drive Q=" + folder + "\n"));

    expectRefused({"setup", "drive", "Q", "relative/folder"}, 1, "Enter the full path of a folder");
    // A drive is a single letter. Two letters get the usage text instead of the message about the
    // path.
    expectRefused({"setup", "drive", "QQ", "/x"}, 1, "setup drive LETTER");

    expectRuns({"setup", "drive", "q", "--remove"});
    // Asking for a removed entry is an error with exit code 1, not an empty line with code 0.
    expectRefused({"setup", "drive", "q"}, 1, "The drive Q: has no folder in the drive table.");
    EXPECT_FALSE(has(cli({"setup"}).out, "drive Q="));
}

TEST_F(CliCommands, ServerSelectShowAndDelete) {
    expectRuns({"setup", "email", "hostmaster@example.com"});
    expectRuns(
        {"server", "create", "ns1", "--domain", "example.com", "--boot-dir", "D/ns1", "--data-dir", "D/ns1/zones"});
    // The second server has a domain and folders of its own, so a command that works on the wrong
    // server shows up in the wrong folder.
    expectRuns(
        {"server", "create", "ns2", "--domain", "example.org", "--boot-dir", "D/ns2", "--data-dir", "D/ns2/zones"});
    EXPECT_TRUE(has(cli({"servers"}).out, "* ns2 ")) << "the new server is selected";

    expectRuns({"server", "select", "ns1"});
    EXPECT_TRUE(fs::exists(zones() / "dnsbackup/named.boot")) << "the automatic backup after the load";
    CliRun list = cli({"servers"});
    EXPECT_TRUE(has(list.out, "* ns1 ")) << list.out;
    EXPECT_TRUE(has(list.out, "  ns2 ")) << list.out;
    expectRuns({"zone", "create", "example.com", "--ns", "ns1.example.com.", "--host", "ns1=192.0.2.1"});
    EXPECT_TRUE(fs::exists(zones() / "example.com.DNS")) << "later commands work on the selected server";

    const auto beforeShow = snapshot(work());
    // ns2 is not the selected server here. Showing it must leave no dnsbackup folder in its data
    // folder, unlike server select, which left one for ns1 above.
    CliRun shown = cli({"server", "show", "ns2"});
    EXPECT_TRUE(snapshot(work()) == beforeShow) << "show writes nothing";
    EXPECT_FALSE(fs::exists(work() / "D/ns2/zones/dnsbackup"));
    shown = cli({"server", "show", "ns1"});
    EXPECT_EQ(shown.code, 0) << shown.err;
    // The one primary zone is the example.com created above, which proves again that the zone went
    // to ns1.
    for (const std::string& line : std::vector<std::string>{"name: ns1\n", "boot file: " + boot().string() + "\n",
                                                            "primary zones: 1\n", "secondary zones: 0\n"})
        EXPECT_TRUE(has(shown.out, line)) << line << "\n" << shown.out;
    EXPECT_TRUE(has(cli({"servers"}).out, "* ns1 ")) << "show selects nothing";

    expectRefused({"server", "select", "nosuch"}, 1, "Error: Server record not found.");
    expectRefused({"server", "delete", "nosuch", "--yes"}, 1, "Server record not found.");
    // Deleting asks first, and lists the files.
    expectRefused({"server", "delete", "ns2"}, 2, "Delete these files?");
    expectRefused({"--no", "server", "delete", "ns2"}, 1, "");
    const auto before = snapshot(work());
    CliRun dry = cli({"--dry-run", "--yes", "server", "delete", "ns2"});
    EXPECT_EQ(dry.code, 0) << dry.err;
    // In a unified diff, /dev/null as the new name marks a file that would be deleted.
    EXPECT_TRUE(has(dry.out, "+++ /dev/null")) << dry.out;
    EXPECT_EQ(snapshot(work()), before);

    expectRuns({"--yes", "server", "delete", "ns2"});
    // Only the deleted server's boot file goes; the one of ns1 has to survive.
    EXPECT_FALSE(fs::exists(work() / "D/ns2/named.boot"));
    EXPECT_TRUE(fs::exists(boot()));
    list = cli({"servers"});
    EXPECT_FALSE(has(list.out, "ns2")) << list.out;
    // The selected server goes too; the one left is used.
    expectRuns({"--yes", "server", "delete", "ns1"});
    EXPECT_EQ(cli({"servers"}).out, "");
    // With no server left, a command that needs one fails instead of printing an empty list.
    expectRefused({"zones"}, 1, "No server is selected.");
}

TEST_F(CliCommands, FastAddMakesZonesThatLoadAndRefusesATakenName) {
    buildServer(true);
    // buildServer sets an e-mail address but no default name server, so fast add has nothing to
    // put into the new zones until the setup command below.
    expectRefused({"zone", "fastadd", "example.net"}, 1,
                  "You must at least have a default name server entered in the Setup area of Vardolin in order to "
                  "use the Fast Add feature.");
    expectRuns({"setup", "ns1", "ns1.example.com."});
    // The plus sign makes this an added line of the diff, here the one for the boot file, while
    // the file name checked is that of the new zone.
    expectDryRun({"zone", "fastadd", "example.net", "example.org"}, "example.net.DNS", "+primary     example.net");
    expectRuns({"zone", "fastadd", "example.net", "example.org"});
    const std::string list = cli({"zones"}).out;
    for (const char* z : {"example.net", "example.org"}) {
        // The two blanks after the name tie the match to the name column of the list, so a longer
        // name that merely starts the same does not pass.
        EXPECT_TRUE(has(list, std::string(z) + "  ")) << list;
        EXPECT_TRUE(has(bootText(), z)) << bootText();
        expectZoneLoads(z, std::string(z) + ".DNS");
    }
    // One taken name stops the whole run before any file is written.
    expectRefused({"zone", "fastadd", "example.edu", "Example.COM."}, 1, "A Zone by that name already exists.");
    expectRefused({"zone", "fastadd", "example.invalidtld"}, 1, "You have entered an invalid name for a zone.");
    EXPECT_FALSE(fs::exists(zones() / "example.edu.DNS"));
}

// Name-server, mail-server and responsible-person records: added through their
// editors, shown, loadable, refused with the editors' messages, deleted.
TEST_F(CliCommands, NsMxAndRpRecordsAddAndDelete) {
    buildServer(true);
    struct Case {
        // The add and delete words differ for some types, so each case carries both. An RP record
        // is added with an e-mail address and a person's name but deleted by its mailbox name
        // alone.
        std::vector<std::string> add;  // after "record add example.com"
        std::string shown;             // its line in "zone show"
        std::vector<std::string> del;  // after "record delete example.com"
    };
    const Case cases[] = {
        {{"NS", "@", "ns2.example.net."}, "example.com. NS ns2.example.net.\n", {"NS", "@", "ns2.example.net."}},
        {{"MX", "@", "20", "mx2.example.net."},
         "example.com. MX 20 mx2.example.net.\n",
         {"MX", "example.com.", "20", "mx2.example.net."}},
        {{"RP", "john", "john@example.com", "John", "Smith"},
         "john.example.com. RP john.example.com. john.example.com.\n",
         {"RP", "john", "john.example.com."}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> add{"record", "add", "example.com"};
        add.insert(add.end(), c.add.begin(), c.add.end());
        // The dry run must come before the real one, since the same record added twice would be
        // refused.
        expectDryRun(add, "example.com.DNS");
        expectRuns(add);
        EXPECT_TRUE(has(show(), c.shown)) << c.shown << show();
    }
    // The two name arguments of the RP command end up joined in a text record of their own, which
    // the RP record points to.
    EXPECT_TRUE(has(show(), "john.example.com. TXT \"John Smith\"\n")) << show();
    expectZoneLoads("example.com", "example.com.DNS");
    // The short form: the priority from --priority.
    expectRuns({"record", "add", "example.com", "MX", "@", "mx4.example.net.", "--priority", "40"});
    EXPECT_TRUE(has(show(), "example.com. MX 40 mx4.example.net.\n")) << show();
    expectRuns({"--yes", "record", "delete", "example.com", "MX", "@", "40", "mx4.example.net."});

    // The editors' refusals, and the command line's own for NS / MX owners.
    expectRefused({"record", "add", "example.com", "NS", "@", "ns2.example.net."}, 1,
                  "Re-Enter.: You already have entered this name server.");
    // Priority 10 is taken by mail.example.com., the mail server that buildServer gave the zone.
    expectRefused({"record", "add", "example.com", "MX", "@", "10", "mx3.example.net."}, 1,
                  "You have entered the same mail server priority for 2 servers. Please Re-Enter.");
    expectRefused({"record", "add", "example.com", "MX", "@", "x y", "mx3.example.net."}, 1,
                  "Attention!: You have illegal characters in value field (MX).");
    // A lone 30 could be a priority or a host; without the second word the command shows its
    // usage.
    expectRefused({"record", "add", "example.com", "MX", "@", "30"}, 1, "record add ZONE MX @ PRIORITY HOST");
    expectRefused({"record", "add", "example.com", "NS", "www", "ns3.example.net."}, 1,
                  "NS records are the zone's own");
    expectRefused({"record", "add", "example.com", "RP", "ann", "ann.example.com"}, 1, "record add ZONE RP");
    expectRefused({"record", "add", "example.com", "RP", "ann", "nodot", "Ann"}, 1,
                  "Attention!: Your e-mail address is entered improperly.");
    // mx2.example.net. exists with priority 20. Asking for 30 finds nothing, because host and
    // priority must both match.
    expectRefused({"record", "delete", "example.com", "MX", "@", "30", "mx2.example.net.", "--yes"}, 1,
                  "The zone example.com has no such MX record.");

    for (const Case& c : cases) {
        std::vector<std::string> del{"record", "delete", "example.com"};
        del.insert(del.end(), c.del.begin(), c.del.end());
        // The same words are tried first without --yes, which must stop with code 2, and then with
        // it. The option is inserted into del itself, so the order of the two calls matters.
        expectRefused(del, 2, "--yes");
        del.insert(del.begin(), "--yes");
        expectRuns(del);
        EXPECT_FALSE(has(show(), c.shown)) << c.shown << show();
    }
    const std::string left = show();
    EXPECT_FALSE(has(left, " TXT ")) << "the person's text goes with the record: " << left;
    // The name server and mail server from buildServer must outlive the deletion of their
    // neighbours of the same type and owner.
    EXPECT_TRUE(has(left, "example.com. NS ns1.example.com.\n")) << left;
    EXPECT_TRUE(has(left, "example.com. MX 10 mail.example.com.\n")) << left;
    expectZoneLoads("example.com", "example.com.DNS");
}

TEST_F(CliCommands, SoaSetChangesOneValueThroughTheEditor) {
    buildServer(true);
    expectDryRun({"soa", "set", "example.com", "refresh", "7200"}, "example.com.DNS", "7200");
    expectRuns({"soa", "set", "example.com", "refresh", "7200"});
    expectRuns({"soa", "set", "example.com", "user", "dnsadmin.example.com."});
    // The value set as user comes back in the JSON under the key contact, and numbers come back as
    // strings.
    CliRun json = cli({"zone", "show", "example.com", "--json"});
    EXPECT_TRUE(has(json.out, "\"refresh\": \"7200\"")) << json.out;
    EXPECT_TRUE(has(json.out, "\"contact\": \"dnsadmin.example.com.\"")) << json.out;
    expectZoneLoads("example.com", "example.com.DNS");

    expectRefused({"soa", "set", "example.com", "retry", "12x"}, 1, "contains invalid character(s). Re-Enter");
    // ttl is not among the names this command takes, so the answer lists the valid ones, whatever
    // the value is.
    expectRefused({"soa", "set", "example.com", "ttl", "1"}, 1, "SOA fields:");
    expectRefused({"soa", "set", "nosuch.example", "retry", "60"}, 1,
                  "The zone nosuch.example is not a primary zone of the server ns1.");
}

TEST_F(CliCommands, SecondaryZonesAddAndDelete) {
    buildServer(true);
    // Adding a secondary zone changes the boot file, which is where the dry run has to show it.
    expectDryRun({"secondary", "add", "example.org", "192.0.2.53"}, "named.boot", "example.org");
    expectRuns({"secondary", "add", "example.org", "192.0.2.53"});
    CliRun list = cli({"zones", "--secondary"});
    EXPECT_TRUE(has(list.out, "example.org")) << list.out;
    EXPECT_TRUE(has(list.out, "192.0.2.53")) << list.out;
    EXPECT_TRUE(has(bootText(), "secondary")) << bootText();

    expectRefused({"secondary", "add", "example.net", "192.0.2"}, 1,
                  "You have entered an invalid IP address. Re-Enter.");
    // The name alone decides: another primary address does not make example.org a new zone.
    expectRefused({"secondary", "add", "example.org", "192.0.2.54"}, 1, "A Zone by that name already exists.");
    expectRefused({"secondary", "add", "bad_name!", "192.0.2.54"}, 1, "bad characters in the name field");
    // Here --yes stands at the end of the line and elsewhere in front; the command accepts both
    // places. With it given, the missing zone is the only reason left to refuse.
    expectRefused({"secondary", "delete", "nosuch.example", "--yes"}, 1,
                  "The zone nosuch.example is not a secondary zone of the server ns1.");
    expectRefused({"secondary", "delete", "example.org"}, 2, "--yes");

    expectRuns({"--yes", "secondary", "delete", "example.org"});
    EXPECT_EQ(cli({"zones", "--secondary"}).out, "");
    EXPECT_FALSE(has(bootText(), "example.org")) << bootText();
}

TEST_F(CliCommands, ReverseRangesAddListAndDelete) {
    buildServer(true);
    expectDryRun({"reverse", "ranges", "add", "10.1.2.0", "10.1.2.255", "192.0.2.53"}, "named.boot");
    expectRuns({"reverse", "ranges", "add", "10.1.2.0", "10.1.2.255", "192.0.2.53"});
    CliRun list = cli({"reverse", "ranges"});
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.out, "2.1.10.IN-ADDR.ARPA  10.1.2.0 <--> 10.1.2.255 on server: 192.0.2.53\n");
    EXPECT_TRUE(has(bootText(), "2.1.10.IN-ADDR.ARPA")) << bootText();

    struct Refusal {
        std::vector<std::string> args;
        std::string message;
    };
    // The first three cases each spoil one of the three addresses, so each message must name the
    // right one. In the fourth all are well formed, but the range runs from 10 to 11.
    const Refusal refusals[] = {
        {{"add", "10.1.2", "10.1.2.255", "192.0.2.53"}, "Re-Enter: Your first IP is entered incorrectly."},
        {{"add", "10.1.2.0", "10.1..255", "192.0.2.53"}, "Re-Enter: Your second IP is entered incorrectly."},
        {{"add", "10.1.2.0", "10.1.2.255", "192.0.2"}, "Re-Enter: Your primary server IP is entered incorrectly."},
        {{"add", "10.1.2.0", "11.1.2.255", "192.0.2.53"}, "Your first and second IP must begin with the same number."},
        {{"delete", "3.1.10.IN-ADDR.ARPA", "--yes"}, "No reverse range of the zone 3.1.10.IN-ADDR.ARPA."},
        // Not a part of another zone's name.
        {{"delete", "1.10.IN-ADDR.ARPA", "--yes"}, "No reverse range of the zone 1.10.IN-ADDR.ARPA."},
    };
    for (const Refusal& r : refusals) {
        std::vector<std::string> args{"reverse", "ranges"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        expectRefused(args, 1, r.message);
    }
    // The name is given in lower case while the listing has IN-ADDR.ARPA, so finding the range
    // ignores case.
    expectRefused({"reverse", "ranges", "delete", "2.1.10.in-addr.arpa"}, 2, "Are you sure you want to delete");
    expectRuns({"--yes", "reverse", "ranges", "delete", "2.1.10.in-addr.arpa"});
    EXPECT_EQ(cli({"reverse", "ranges"}).out, "");
    EXPECT_FALSE(has(bootText(), "2.1.10.IN-ADDR.ARPA")) << bootText();
}

// The server commands run ndc.exe (a stand-in on PATH that records its
// arguments) and change no file.
TEST_F(CliCommands, ServerCommandsRunNdcWithTheServersArguments) {
    buildServer(true);
    const fs::path log = dir / "calls.log";
    vardolin::testing::writeNdcStandIn(dir / "bin", log);
    vardolin::testing::EnvVar ndc("VARDOLIN_NDC", (dir / "bin" / "ndc.exe").string());
    // The server writes its dump and statistics beside the boot file.
    const fs::path dump = work() / "D/ns1/system32";
    fs::create_directories(dump);

    struct Case {
        const char* command;
        const char* call;
        const char* status;
        const char* written;  // the file the stand-in writes, or null
    };
    const Case cases[] = {
        {"start", "call|START|\\\\ns1", "Status: Server Started.", nullptr},
        {"stop", "call|STOP|\\\\ns1", "Status: Server Stopped.", nullptr},
        {"reload", "call|RELOAD|\\\\ns1", "Status: Database Reloaded.", nullptr},
        {"restart", "call|restart|\\\\ns1", "Status: Server Restarted.", nullptr},
        {"dump", "call|DUMPDB|\\\\ns1", "Status: Now Displaying Database.", "namdump.db"},
        {"stats", "call|STATS|\\\\ns1", "Status: Now Displaying Statistics.", "named.sts"},
    };
    for (const Case& c : cases) {
        // Each round starts without a log, so the exact comparison below also proves that the
        // program was called just once.
        fs::remove(log);
        std::optional<vardolin::testing::EnvVar> write;
        if (c.written) write.emplace("NDC_WRITE", (dump / c.written).string());
        const auto before = snapshot(work());
        CliRun r = cli({"server", c.command});
        EXPECT_EQ(r.code, 0) << c.command << "\n" << r.err;
        EXPECT_EQ(platform::readFile(log).value_or(""), std::string(c.call) + "\n") << c.command;
        // The status goes to standard error, which leaves standard output to the dump or
        // statistics text alone.
        EXPECT_TRUE(has(r.err, c.status)) << c.command << "\n" << r.err;
        if (c.written) {
            EXPECT_EQ(r.out, "dump line 1\ndump line 2\n") << c.command;
        } else {
            EXPECT_EQ(r.out, "") << c.command;
            EXPECT_EQ(snapshot(work()), before) << c.command;
        }
    }

    // A dump the server did not write is an error, not an old one shown.
    {
        fs::remove(log);
        CliRun r = cli({"server", "dump"});
        EXPECT_EQ(r.code, 3) << r.err;
        EXPECT_TRUE(has(r.err, "Error: Cannot open file " + (work() / "D/ns1/system32/namdump.db").string())) << r.err;
        // The loop had namdump.db written once already, so this also shows that the earlier file
        // is no longer lying around to be mistaken for a new dump.
        EXPECT_FALSE(fs::exists(dump / "namdump.db"));
    }
    expectRefused({"--dry-run", "server", "reload"}, 1, "writes no files; --dry-run does not apply");
    {
        vardolin::testing::EnvVar noNdc("VARDOLIN_NDC", (dir / "empty" / "ndc.exe").string());
        fs::remove(log);
        CliRun r = cli({"server", "reload"});
        EXPECT_EQ(r.code, 3) << r.err;
        EXPECT_TRUE(has(r.err, "The server control program ndc.exe could not be started")) << r.err;
        EXPECT_FALSE(fs::exists(log));
    }
}

TEST_F(CliCommands, ServerCommandsOfAWindows95Server) {
    expectRuns({"setup", "email", "hostmaster@example.com"});
    expectRuns({"server", "create", "far-away-host", "--domain", "example.com", "--boot-dir", "D/ns1", "--data-dir",
                "D/ns1/zones", "--os", "Windows 95"});
    const fs::path log = dir / "calls.log";
    vardolin::testing::writeNdcStandIn(dir / "bin", log);
    vardolin::testing::EnvVar ndc("VARDOLIN_NDC", (dir / "bin" / "ndc.exe").string());
    // The refusal comes before the program is started, as the missing log shows.
    expectRefused({"server", "dump"}, 1, "is running Windows 95, which does not support this feature.");
    EXPECT_FALSE(fs::exists(log));
    // This computer counts as a Windows NT one: the local form, no machine.
    expectRuns({"server", "start"});
    // For this server the call is START alone, where the test above has the machine name after it.
    EXPECT_EQ(platform::readFile(log).value_or(""), "call|START\n");
}

TEST_F(CliCommands, BackupAndRestore) {
    buildServer(true);
    const fs::path backup = zones() / "dnsbackup";
    expectDryRun({"backup"}, "dnsbackup/example.com.DNS");
    EXPECT_FALSE(fs::exists(backup));
    expectRuns({"backup"});
    const std::string saved = platform::readFile(zones() / "example.com.DNS").value_or("");
    // The fallbacks differ, an empty text for the original and a question mark for the copy, so
    // two missing files do not pass as equal.
    EXPECT_EQ(platform::readFile(backup / "example.com.DNS").value_or("?"), saved);
    EXPECT_EQ(platform::readFile(backup / "named.boot").value_or("?"), bootText());

    expectRuns({"record", "add", "example.com", "A", "db", "192.0.2.30"});
    // If the added record had not changed the file, the comparison after the restore would prove
    // nothing, so the test stops here.
    ASSERT_NE(platform::readFile(zones() / "example.com.DNS").value_or(""), saved);
    // Restoring asks first.
    expectRefused({"restore"}, 2, "--yes");
    expectRefused({"--no", "restore"}, 1, "");
    // The minus sign marks the host added after the backup as a line that the restore would take
    // out.
    expectDryRun({"--yes", "restore"}, "example.com.DNS", "-db.example.com.");
    expectRuns({"--yes", "restore"});
    EXPECT_EQ(platform::readFile(zones() / "example.com.DNS").value_or(""), saved);
    EXPECT_FALSE(has(show(), "db.example.com.")) << show();
}

}  // namespace
