/*
 * Checks how a Workspace is loaded from and saved to an INI settings store, and how that store
 * parses and writes its text. The fixture points a workspace at a temporary folder, a scripted
 * prompter and a fixed date, so nothing depends on the user's own settings or the clock. A test
 * typically writes store text, calls a load, save or single-value function, then compares the
 * working fields, the file read back from disk and the prompter's transcript. Workspace and
 * transcript persist through a test, so steps build on each other and the transcript is cleared
 * between them. The SettingsStoreTest cases use no workspace.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <tuple>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <filesystem>

#include "core/settings_store.h"
#include "core/tld.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

namespace vardolin {
namespace {

using testing::ScriptedPrompter;
using testing::TempDir;
using Lines = std::vector<std::string>;
using namespace std::string_literals;

// Takes calendar numbers and shifts them to what std::tm holds, years since 1900 and months from
// 0: day(2024, 3, 7) stores 124, 2 and 7. The weekday and day of the year stay zero, so code given
// this date can't rely on them.
std::tm day(int year, int month, int mday) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = mday;
    return t;
}

// Gives each test its own temporary folder, prompter and workspace. The constructor writes no
// settings file, so a test that doesn't call writeStore starts as a first run.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() : ws(prompter) {
        ws.settingsFile = dir / "config/vardolin/settings.ini";
        ws.cwd = dir.path().string();
        ws.datafolder = dir.path();
        // With the date fixed at 7 March 2024, a fresh serial is 2024030701 in every test that
        // doesn't replace this function.
        ws.today = [] { return day(2024, 3, 7); };
    }

    // Writes to the fixture's original path even after a test has pointed ws.settingsFile
    // elsewhere, whereas readStore follows ws.settingsFile.
    void writeStore(const std::string& text) { dir.write("config/vardolin/settings.ini", text); }
    // Reads from disk at each call, so it shows what was really saved and not the working state.
    // It uses EXPECT because ASSERT can't be used in a function that returns a value; after a read
    // error the test goes on with whatever store came back.
    SettingsStore readStore() const {
        auto r = ReadSettingsStore(ws.settingsFile);
        EXPECT_EQ(r.error, "");
        return r.store;
    }

    // The order of these three matters. The prompter must exist before ws, which is constructed
    // with it, and since members are destroyed in reverse, the temporary folder goes last.
    TempDir dir;
    ScriptedPrompter prompter;
    Workspace ws;
};

// No file exists here, so the load must succeed silently, fill in the defaults and clear the
// placeholder text of the server box.
TEST_F(SettingsTest, FirstRunUsesDefaultsAndFirstSaveCreatesTheStore) {
    ws.main.servercomboboxText = "Select A Server";
    LoadSettings(ws);
    EXPECT_TRUE(prompter.transcript.empty());
    EXPECT_TRUE(ws.main.serverItems.empty());
    EXPECT_EQ(ws.main.servercomboboxText, "");
    EXPECT_TRUE(ws.main.autoback);
    EXPECT_EQ(ws.main.version, "1.50");
    EXPECT_EQ(ws.main.defaultserial, "2024030701");
    // Even without servers the grid keeps one row. The save below still writes a count of 0,
    // because an empty row is not counted.
    EXPECT_EQ(ws.maindata.StringGrid1.size(), 1u);
    EXPECT_EQ(ws.tldform.toplist, BuiltinTlds());
    EXPECT_TRUE(ws.tldform.mylist.empty());

    ASSERT_TRUE(SaveSettings(ws));  // creates the missing folders
    SettingsStore st = readStore();
    EXPECT_EQ(st.value("Initialization", "Version"), "1.50");
    EXPECT_EQ(st.value("Initialization", "AutoBackup"), "true");
    EXPECT_EQ(st.value("Servers", "Number of Servers"), "0");
    EXPECT_EQ(st.value("Reverse Mapping", "Number of Ignores"), "0");
    EXPECT_EQ(st.value("Default Start of Authority", "Serial"), "2024030701");
    // value() yields an optional, so comparing with "" passes only when the name was written with
    // an empty text. A name left out would give nullopt and fail.
    EXPECT_EQ(st.value("Default Choices", "Alias Point"), "");
    EXPECT_EQ(st.value("Default Aliases", "Alias 5"), "");
    // The file is written with the names as the program spells them.
    std::string bytes = dir.read("config/vardolin/settings.ini");
    // The raw bytes are searched because lookups through the store ignore case and would not show
    // a changed spelling or a different line ending.
    EXPECT_NE(bytes.find("[Initialization]\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("First Time?=\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("[Default Start of Authority]\r\nSerial=2024030701\r\n"), std::string::npos);
}

TEST_F(SettingsTest, OnlyExactlyFalseClearsAutomaticBackup) {
    // The text is compared exactly, so neither capitals nor a leading blank count as false:
    // "FALSE" and " false" both leave the backup on, as does an empty value.
    const std::pair<const char*, bool> cases[] = {{"false", false}, {"FALSE", true}, {"no", true},
                                                  {"", true},       {"true", true},  {" false", true}};
    for (auto [text, expected] : cases) {
        writeStore(std::string("[Initialization]\nVersion=1.50\nAutoBackup=") + text + "\n");
        // Presetting the opposite value makes the case fail if the load leaves the field
        // untouched.
        ws.main.autoback = !expected;
        LoadSettings(ws);
        EXPECT_EQ(ws.main.autoback, expected) << "AutoBackup='" << text << "'";
    }
    ws.main.autoback = false;
    ASSERT_TRUE(SaveSettings(ws));
    EXPECT_EQ(readStore().value("Initialization", "AutoBackup"), "false");
}

TEST_F(SettingsTest, TldValueSplitsAtEveryColon) {
    // Empty pieces are kept between and after colons, so "biz::info" gives three entries and
    // "biz:" gives two. The empty value is the exception: it gives no entries, not one empty one.
    const std::pair<const char*, Lines> cases[] = {
        {"biz:info", {"biz", "info"}}, {"biz", {"biz"}}, {"biz::info", {"biz", "", "info"}},
        {"biz:", {"biz", ""}},         {"", {}},
    };
    for (const auto& [value, expected] : cases) {
        writeStore(std::string("[Initialization]\r\nVersion=1.50\r\nTLD=") + value + "\r\n");
        LoadSettings(ws);
        LoadSettings(ws);  // a second load in the same run gives the same lists
        EXPECT_EQ(ws.tldform.mylist, expected) << "TLD='" << value << "'";
        // The full list is the built-in entries plus the user's own. After two loads the sum holds
        // only if the load rebuilds the list instead of appending to it.
        EXPECT_EQ(ws.tldform.toplist.size(), BuiltinTlds().size() + expected.size());
        // The rebuild works on a copy, so the loaded state stays as it is for the save below.
        // Rebuilding from a loaded form must change nothing.
        TtldformFields rebuilt = ws.tldform;
        RebuildTopList(rebuilt);
        EXPECT_EQ(ws.tldform.toplist, rebuilt.toplist);
        ASSERT_TRUE(SaveSettings(ws));
        // Saving joins the entries with colons again and must give the very text that was loaded,
        // empty pieces included.
        EXPECT_EQ(readStore().value("Initialization", "TLD"), value);
    }
}

TEST_F(SettingsTest, KeyWithoutAtIsCompletedOnceByTheDomainQuestion) {
    // Key and path are separated by a run of five blanks, while the single blank in "Program
    // Files" belongs to the path. Only the first key lacks an "@" and needs a question.
    writeStore(
        "[Initialization]\r\nVersion=1.50\r\n"
        "[Servers]\r\nNumber of Servers=2\r\n"
        "Server 0=alpha     C:\\DNS\\named.boot\r\n"
        "Server 1=beta@beta.zone.tld.     C:\\Program Files\\DNS\\named.boot\r\n");
    prompter.domain("").domain("bad name").domain("zone.tld");
    LoadSettings(ws);
    EXPECT_EQ(prompter.transcript,
              (Lines{"domain|alpha", "message|Attention!|You have entered an invalid server name.", "domain|alpha",
                     "message|Attention!|You have entered an invalid server name.", "domain|alpha"}));
    ASSERT_EQ(ws.maindata.StringGrid1.size(), 2u);
    EXPECT_EQ(ws.maindata.StringGrid1[0].key, "alpha@alpha.zone.tld");
    EXPECT_EQ(ws.maindata.StringGrid1[0].path, "C:\\DNS\\named.boot");
    EXPECT_EQ(ws.maindata.StringGrid1[1].key, "beta@beta.zone.tld.");
    EXPECT_EQ(ws.maindata.StringGrid1[1].path, "C:\\Program Files\\DNS\\named.boot");
    // The list shows only the part of each key before the "@".
    EXPECT_EQ(ws.main.serverItems, (Lines{"alpha", "beta"}));

    // The completed key is saved, so the next load asks nothing (the scripted
    // prompter throws on an unexpected question).
    ASSERT_TRUE(SaveSettings(ws));
    EXPECT_EQ(readStore().value("Servers", "Server 0"), "alpha@alpha.zone.tld     C:\\DNS\\named.boot");
    prompter.transcript.clear();
    LoadSettings(ws);
    EXPECT_TRUE(prompter.transcript.empty());
    EXPECT_EQ(ws.maindata.StringGrid1[0].key, "alpha@alpha.zone.tld");
}

TEST_F(SettingsTest, EmptiedRowsAreSkippedAndStaleServerValuesStay) {
    writeStore(
        "[Servers]\r\nNumber of Servers=4\r\n"
        "Server 0=a@a.     C:\\a\\named.boot\r\nServer 1=b@b.     C:\\b\\named.boot\r\n"
        "Server 2=c@c.     C:\\c\\named.boot\r\nServer 3=d@d.     C:\\d\\named.boot\r\n");
    // The empty row in the middle must leave no gap in the numbering: the third grid row is saved
    // as "Server 1" and the count is 2. The old values "Server 2" and "Server 3" stay in the file,
    // and the count keeps a load from reading them.
    ws.maindata.StringGrid1 = {ServerRow{"alpha@alpha.zone.tld.", "C:\\WINNT\\named.boot"}, ServerRow{},
                               ServerRow{"beta@beta.zone.tld.", "F:\\WINNT\\named.boot"}};
    ASSERT_TRUE(SaveSettings(ws));
    SettingsStore st = readStore();
    EXPECT_EQ(st.value("Servers", "Number of Servers"), "2");
    EXPECT_EQ(st.value("Servers", "Server 0"), "alpha@alpha.zone.tld.     C:\\WINNT\\named.boot");
    EXPECT_EQ(st.value("Servers", "Server 1"), "beta@beta.zone.tld.     F:\\WINNT\\named.boot");
    EXPECT_EQ(st.value("Servers", "Server 3"), "d@d.     C:\\d\\named.boot");  // left unread

    // Three unrelated rows stand in the grid before the load. Ending with two proves that the load
    // replaces the rows and doesn't append or leave a tail.
    ws.maindata.StringGrid1 = {ServerRow{"x@y.", "z"}, ServerRow{"x@y.", "z"}, ServerRow{"x@y.", "z"}};
    LoadSettings(ws);
    ASSERT_EQ(ws.maindata.StringGrid1.size(), 2u);
    EXPECT_EQ(ws.main.serverItems, (Lines{"alpha", "beta"}));
}

// An accepted text stays exactly as typed, so "+60" is not rewritten as "60". A refused one is
// cleared and reported with one message that names its field.
TEST_F(SettingsTest, LeavingAnSoaDefaultFieldChecksForA32BitNumber) {
    // Each enum value is tied to its member and its message, so a check that reads, clears or
    // names the wrong field fails for that row.
    const std::tuple<SoaDefaultField, std::string TdnsmainFields::*, const char*> fields[] = {
        {SoaDefaultField::Serial, &TdnsmainFields::defaultserial,
         "You have entered an invalid character in your starting S/N on the setup page."},
        {SoaDefaultField::Refresh, &TdnsmainFields::defaultrefresh,
         "You have entered an invalid character in your refresh value on the setup page."},
        {SoaDefaultField::Retry, &TdnsmainFields::defaultretry,
         "You have entered an invalid character in your retry value on the setup page."},
        {SoaDefaultField::Expire, &TdnsmainFields::defaultexpire,
         "You have entered an invalid character in your expire value on the setup page."},
        {SoaDefaultField::Minimum, &TdnsmainFields::defaultminimum,
         "You have entered an invalid character in your time to live value on the setup page."},
    };
    // The range is that of a signed 32-bit integer, tested on both sides of each limit: 2147483647
    // passes and 2147483648 does not. The twenty-digit text exceeds 64 bits as well, so a
    // conversion that overflows a wider type is also noticed. A sign may lead but not stand alone,
    // and blanks and trailing letters are refused.
    const std::pair<const char*, bool> texts[] = {
        {"3600s", false},      {"", false},
        {"2147483647", true},  {"2147483648", false},
        {"-2147483648", true}, {"-2147483649", false},
        {"+60", true},         {" 60", false},
        {"-", false},          {"99999999999999999999", false},
        {"0", true},
    };
    for (const auto& [field, member, message] : fields) {
        for (auto [text, ok] : texts) {
            prompter.transcript.clear();
            ws.main.*member = text;
            EXPECT_EQ(CheckSoaDefaultField(ws, field), ok) << text;
            if (ok) {
                EXPECT_EQ(ws.main.*member, text);
                EXPECT_TRUE(prompter.transcript.empty());
            } else {
                EXPECT_EQ(ws.main.*member, "");
                EXPECT_EQ(prompter.transcript, Lines{std::string("message|Attention!|") + message}) << text;
            }
        }
    }
}

// A store of version 1.0 that lists servers gets one message at load, and its server list and
// reverse ignores are dropped from the working state. The version becomes 1.50 at once, so the
// save that follows marks the store as upgraded.
TEST_F(SettingsTest, FirstLayoutStoreLosesItsServerListAtTheUpgrade) {
    const char* upgrade =
        "message|Attention!|Due to changes in Vardolin, you will need to re-import your servers via the ADD "
        "SERVER option. None of your server data has been modified, however, Vardolin will not be able to "
        "access your servers until you re-import them.";
    // The empty string leaves the Version value out altogether, and such a store must be treated
    // like one marked 1.0.
    for (const char* version : {"Version=1.0\r\n", ""}) {
        prompter.transcript.clear();
        writeStore(std::string("[Initialization]\r\n") + version +
                   "[Servers]\r\nNumber of Servers=1\r\nServer 0=alpha@alpha.zone.tld.     C:\\WINNT\\named.boot\r\n"
                   "[Reverse Mapping]\r\nNumber of Ignores=1\r\nIgnore 0=printer\r\n");
        LoadSettings(ws);
        EXPECT_EQ(prompter.transcript, Lines{upgrade});
        EXPECT_TRUE(ws.main.serverItems.empty());
        EXPECT_TRUE(ws.maindata.reverseignore.empty());
        // The keys are checked instead of the number of rows, because an empty grid may still hold
        // a blank row.
        for (const ServerRow& row : ws.maindata.StringGrid1) EXPECT_EQ(row.key, "");
        EXPECT_EQ(ws.main.version, "1.50");
    }
    ASSERT_TRUE(SaveSettings(ws));
    EXPECT_EQ(readStore().value("Servers", "Number of Servers"), "0");
    EXPECT_EQ(readStore().value("Initialization", "Version"), "1.50");

    // Without servers there is nothing to re-import and no message.
    prompter.transcript.clear();
    // The same old version without servers keeps its ignore list, so it is the presence of servers
    // that decides whether the lists are dropped, not the version alone.
    writeStore("[Initialization]\r\nVersion=1.0\r\n[Reverse Mapping]\r\nNumber of Ignores=1\r\nIgnore 0=printer\r\n");
    LoadSettings(ws);
    EXPECT_TRUE(prompter.transcript.empty());
    EXPECT_EQ(ws.maindata.reverseignore, Lines{"printer"});
    EXPECT_EQ(ws.main.version, "1.50");
}

TEST_F(SettingsTest, SerialCounterStartsFromToday) {
    // A serial is kept when it begins with today's eight digits, whatever follows: "2024030799"
    // stays, and so does "20240307" without a counter. Anything else starts over at today's date
    // plus "01", including a shorter text, a word, yesterday's serial and one dated in the future.
    const std::pair<const char*, const char*> cases[] = {
        {"", "2024030701"},           {"2024030799", "2024030799"}, {"20240307", "20240307"},
        {"2024030642", "2024030701"}, {"2024030", "2024030701"},    {"serial", "2024030701"},
        {"2025010101", "2024030701"},
    };
    for (auto [before, after] : cases) {
        ws.main.defaultserial = before;
        RefreshDefaultSerial(ws);
        EXPECT_EQ(ws.main.defaultserial, after) << before;
    }
    // The four-digit year comes from the two-digit one: 51-99 in the 1900s, 00-50 in the 2000s.
    const std::pair<std::tm, const char*> years[] = {
        {day(1999, 12, 31), "1999123101"},
        {day(2000, 1, 1), "2000010101"},
        {day(2050, 6, 9), "2050060901"},
        {day(2051, 6, 9), "1951060901"},
    };
    for (const auto& [today, expected] : years) {
        // The init-capture copies the date into the function, which outlives the loop variable it
        // came from. It is also needed because C++17 doesn't let a lambda capture a structured
        // binding by name.
        ws.today = [t = today] { return t; };
        ws.main.defaultserial.clear();
        RefreshDefaultSerial(ws);
        EXPECT_EQ(ws.main.defaultserial, expected);
    }
}

TEST_F(SettingsTest, DamagedStoreReadsWhatCanBeRead) {
    // The s suffix at the end matters: the text holds a zero byte, and a plain literal turned into
    // a string would stop there, leaving nearly all of the damage and every good value out of the
    // file.
    std::string damaged =
        "garbage line without equals\n"
        "\x01\x02\xff\xfe\0binary\n"
        "[Initialization\n"
        "=no name\n"
        "[Initialization]\n"
        "Version=1.50\n"
        "E-Mail Address=admin@zone.tld\n"
        "[Servers]\n"
        "Number of Servers=1000000000\n"
        "Server 0=alpha@alpha.zone.tld.     C:\\WINNT\\named.boot\n"
        "Server 2=\n"
        "Server 3=nopath@zone.tld.\n"
        "Server 4=   gamma@zone.tld.     /srv/dns/named.boot   \n"
        "[Reverse Mapping]\n"
        "Number of Ignores=abc\n"
        "Ignore 0=never read\n"
        "[Default Start of Authority]\n"
        "Refresh=3600"s;  // no final line break
    writeStore(damaged);
    LoadSettings(ws);
    // Silence is expected because the version is current and each key that can be read has an "@",
    // so neither the upgrade message nor the domain question applies.
    EXPECT_TRUE(prompter.transcript.empty());
    EXPECT_EQ(ws.main.emailaddr, "admin@zone.tld");
    EXPECT_EQ(ws.main.defaultrefresh, "3600");
    EXPECT_TRUE(ws.maindata.reverseignore.empty());
    // The count claims a thousand million servers, yet the load must end with the entries that
    // exist. "Server 1" is missing and "Server 2" is empty; both are passed over and reading goes
    // on to 3 and 4, which gives three rows. A count that is no number, as for the ignores, reads
    // as 0, so "Ignore 0" is not loaded.
    ASSERT_EQ(ws.maindata.StringGrid1.size(), 3u);
    EXPECT_EQ(ws.maindata.StringGrid1[0].key, "alpha@alpha.zone.tld.");
    EXPECT_EQ(ws.maindata.StringGrid1[1].key, "nopath@zone.tld.");
    EXPECT_EQ(ws.maindata.StringGrid1[1].path, "");
    EXPECT_EQ(ws.maindata.StringGrid1[2].key, "gamma@zone.tld.");
    // Blanks before the key and before the path are dropped, but those at the end of the path are
    // part of the value.
    EXPECT_EQ(ws.maindata.StringGrid1[2].path, "/srv/dns/named.boot   ");
    EXPECT_EQ(ws.main.serverItems, (Lines{"alpha", "nopath", "gamma"}));
}

TEST_F(SettingsTest, UnreadableStoreIsNeverWrittenOver) {
    // A folder at the store's path exists but can't be read as a file, which is not the same as a
    // missing store: a missing one loads defaults silently, this one is reported.
    ws.settingsFile = dir / "settings-is-a-folder";
    std::filesystem::create_directories(ws.settingsFile / "inside");
    LoadSettings(ws);
    ASSERT_EQ(prompter.transcript.size(), 1u);
    // rfind with position 0 tests for a prefix, since a match may begin nowhere else. The rest of
    // the message is left open because it can carry an error text that differs between systems.
    EXPECT_EQ(prompter.transcript[0].rfind("message|Error!|Vardolin could not read its settings", 0), 0u);
    EXPECT_EQ(ws.main.version, "1.50");

    prompter.transcript.clear();
    EXPECT_FALSE(SaveSettings(ws));
    ASSERT_EQ(prompter.transcript.size(), 1u);
    EXPECT_EQ(prompter.transcript[0].rfind("message|Error!|Vardolin could not save its settings", 0), 0u);
    // The inner folder still being there shows that the refused save didn't clear the path to make
    // room for its own file.
    EXPECT_TRUE(std::filesystem::is_directory(ws.settingsFile / "inside"));
}

TEST_F(SettingsTest, SaveFailureIsReportedAndTheOldFileStays) {
    writeStore("[Initialization]\r\nVersion=1.50\r\nE-Mail Address=old@zone.tld\r\n");
    std::string before = dir.read("config/vardolin/settings.ini");
    // The folder cannot be created: its parent is a file.
    dir.write("blocker", "x");
    std::filesystem::path good = ws.settingsFile;
    // A plain file stands where a folder is needed. Creating the folder then fails even for a
    // privileged user, whom permission bits would not stop.
    ws.settingsFile = dir / "blocker/vardolin/settings.ini";
    ws.main.emailaddr = "new@zone.tld";
    EXPECT_FALSE(SaveSettings(ws));
    ASSERT_EQ(prompter.transcript.size(), 1u);
    EXPECT_EQ(prompter.transcript[0].rfind(
                  "message|Error!|Vardolin could not save its settings (cannot create the folder ", 0),
              0u)
        << prompter.transcript[0];
    // Setting a mapping letter writes the store by itself, so it must report the same failure
    // through its result.
    EXPECT_FALSE(SetMappingLetter(ws, "alpha", "F"));
    EXPECT_EQ(dir.read("config/vardolin/settings.ini"), before);
    // Once the path is good again the same workspace saves normally, so a failed save leaves no
    // state that blocks the next.
    ws.settingsFile = good;
    EXPECT_TRUE(SaveSettings(ws));
}

// A write that fails part-way over the store's own file (here: the file size
// limit) leaves that file whole and is reported.
TEST_F(SettingsTest, WriteFailingPartWayLeavesTheStoreWhole) {
    writeStore("[Initialization]\r\nVersion=1.50\r\nE-Mail Address=old@zone.tld\r\n");
    const std::string before = dir.read("config/vardolin/settings.ini");
    ws.main.emailaddr = "new@zone.tld";
    // Forty entries of the form "Ignore 10=host10.zone.tld." take some 1100 bytes with their line
    // ends, far beyond the limit of 256 set below. The write is therefore cut off whatever else
    // the store holds.
    for (int i = 0; i < 40; ++i) ws.maindata.reverseignore.push_back("host" + std::to_string(i) + ".zone.tld.");

    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write call returns an error instead, and that is the failure the save has to
    // handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Copying the old limits and lowering only the soft one keeps the hard limit, so an
    // unprivileged process may raise the soft limit again afterwards.
    struct rlimit small = old;
    small.rlim_cur = 256;  // the new store is larger
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and judged only after the limit and the handler are restored. Both belong
    // to the whole process, and a limit still in force could cut off test output that goes to a
    // file.
    const bool saved = SaveSettings(ws);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    ASSERT_EQ(prompter.transcript.size(), 1u);
    EXPECT_EQ(prompter.transcript[0].rfind("message|Error!|Vardolin could not save its settings (", 0), 0u)
        << prompter.transcript[0];
    EXPECT_EQ(dir.read("config/vardolin/settings.ini"), before);
    // Nothing but the store may remain in its folder, so a partly written helper file would fail
    // here.
    for (const auto& e : std::filesystem::directory_iterator(dir / "config/vardolin"))
        EXPECT_EQ(e.path().filename(), "settings.ini");
}

TEST_F(SettingsTest, ValuesRoundTripExactlyIncludingBlanks) {
    ws.main.emailaddr = "  admin@zone.tld  ";
    ws.main.defaultns1 = " ns1.zone.tld.";
    ws.main.defaultalias5 = "www ";
    ws.main.firsttime = "a=b=c";
    ws.main.nicname = "Line one\r\nLine two";  // a value is one line: breaks are dropped
    ws.main.defaultsecondary = "[10.0.0.1]";
    // Unlike an empty server row, an empty ignore entry is kept in its place and counted.
    ws.maindata.reverseignore = {" printer", "", "fax "};
    ws.tldform.mylist = {" biz", "info "};
    ws.createprimary.hostall = "YES";
    ASSERT_TRUE(SaveSettings(ws));

    // A second workspace starts without the values set above, so what it holds after the load can
    // only have come from the file.
    Workspace back(prompter);
    back.settingsFile = ws.settingsFile;
    back.today = ws.today;
    LoadSettings(back);
    EXPECT_EQ(back.main.emailaddr, "  admin@zone.tld  ");
    EXPECT_EQ(back.main.defaultns1, " ns1.zone.tld.");
    EXPECT_EQ(back.main.defaultalias5, "www ");
    EXPECT_EQ(back.main.firsttime, "a=b=c");
    EXPECT_EQ(back.main.nicname, "Line oneLine two");
    EXPECT_EQ(back.main.defaultsecondary, "[10.0.0.1]");
    EXPECT_EQ(back.maindata.reverseignore, (Lines{" printer", "", "fax "}));
    EXPECT_EQ(back.tldform.mylist, (Lines{" biz", "info "}));
    EXPECT_EQ(back.createprimary.hostall, "YES");
    EXPECT_EQ(back.createprimary.nameall, "");
}

// A save merges into the store on disk: it updates the values it owns and leaves other sections,
// and values it has no new text for, as they were.
TEST_F(SettingsTest, SectionsTheProgramDoesNotWriteAreKept) {
    writeStore(
        "[DomainReg]\r\nAuthScheme=MAIL-FROM\r\nOrgName= Example Org \r\n"
        "[MAPPING]\r\nalpha=F\r\n"
        "[Somebody Else]\r\nkey=value\r\n"
        "[Servers]\r\nNumber of Servers=0\r\nServer 7=old@zone.tld.     C:\\old\r\n"
        "[ContactReg]\r\nContactname=John\r\n");
    LoadSettings(ws);
    EXPECT_EQ(ws.registration.DomainReg.at("AuthScheme"), "MAIL-FROM");
    EXPECT_EQ(ws.registration.DomainReg.at("OrgName"), " Example Org ");
    // A value the file lacks is still present in the loaded map, as an empty text, so a lookup
    // with at() doesn't throw.
    EXPECT_EQ(ws.registration.DomainReg.at("FourthNSIP"), "");
    // Every value of the section, and whether its password is kept.
    EXPECT_EQ(ws.registration.DomainReg.size(), 53u + 1);
    EXPECT_EQ(ws.registration.HostReg.size(), 14u + 1);
    EXPECT_EQ(ws.registration.DomainReg.at(std::string(kKeepPasswordValue)), "false");
    EXPECT_EQ(ws.registration.ContactReg.at("Contactname"), "John");

    // The save must ignore this change in the working copy: the file keeps "MAIL-FROM". For the
    // same reason the empty entries filled in by the load don't appear in the file, and "PriNS"
    // stays absent.
    ws.registration.DomainReg["AuthScheme"] = "changed";  // the registration forms save their own defaults
    ASSERT_TRUE(SaveSettings(ws));
    SettingsStore st = readStore();
    EXPECT_EQ(st.value("DomainReg", "AuthScheme"), "MAIL-FROM");
    EXPECT_EQ(st.value("DomainReg", "OrgName"), " Example Org ");
    EXPECT_EQ(st.value("DomainReg", "PriNS"), std::nullopt);
    EXPECT_EQ(st.value("MAPPING", "alpha"), "F");
    EXPECT_EQ(st.value("Somebody Else", "key"), "value");
    EXPECT_EQ(st.value("Servers", "Server 7"), "old@zone.tld.     C:\\old");
    EXPECT_EQ(st.value("ContactReg", "Contactname"), "John");
    // Sections keep their order; new ones follow.
    ASSERT_GE(st.sections().size(), 5u);
    EXPECT_EQ(st.sections()[0].name, "DomainReg");
    EXPECT_EQ(st.sections()[1].name, "MAPPING");
}

// Mapping letters are read from and written to the file directly, without a load first. An unknown
// name, an empty name and a missing file all give an empty letter.
TEST_F(SettingsTest, MappingLettersAreReadAndWrittenInTheStore) {
    writeStore("[MAPPING]\r\nalpha=F\r\n[Initialization]\r\nVersion=1.50\r\n");
    EXPECT_EQ(MappingLetterFor(ws, "alpha"), "F");
    EXPECT_EQ(MappingLetterFor(ws, "ALPHA"), "F");  // names ignore case, as in the registry
    EXPECT_EQ(MappingLetterFor(ws, "beta"), "");
    EXPECT_EQ(MappingLetterFor(ws, ""), "");

    ASSERT_TRUE(SetMappingLetter(ws, "beta", "G"));
    EXPECT_EQ(MappingLetterFor(ws, "beta"), "G");
    EXPECT_EQ(MappingLetterFor(ws, "alpha"), "F");
    // Only the one value changes: the workspace hasn't been loaded at this point, and the stored
    // version is still there.
    EXPECT_EQ(readStore().value("Initialization", "Version"), "1.50");
    // A later save from the working state keeps both.
    LoadSettings(ws);
    ASSERT_TRUE(SaveSettings(ws));
    EXPECT_EQ(MappingLetterFor(ws, "alpha"), "F");
    EXPECT_EQ(MappingLetterFor(ws, "beta"), "G");

    ws.settingsFile = dir / "missing/settings.ini";
    EXPECT_EQ(MappingLetterFor(ws, "alpha"), "");
}

TEST_F(SettingsTest, DriveTableLivesInTheStore) {
    // A drive name must be a single letter and is folded to upper case, so "f" is found as F. "XY"
    // and "1" are passed over, and D has no folder and so makes no entry.
    writeStore("[Drives]\r\nC=/srv/c\r\nf=/mnt/f drive \r\nXY=/ignored\r\n1=/ignored\r\nD=\r\n");
    ws.drives.set('E', "/already/known");
    LoadSettings(ws);
    EXPECT_EQ(ws.drives.folder('C'), "/srv/c");
    EXPECT_EQ(ws.drives.folder('F'), "/mnt/f drive ");
    // The load adds to the drives already known instead of starting with an empty table, which
    // makes three entries: C, E and F.
    EXPECT_EQ(ws.drives.folder('E'), "/already/known");
    EXPECT_EQ(ws.drives.folder('D'), std::nullopt);
    EXPECT_EQ(ws.drives.entries().size(), 3u);

    ws.drives.remove('C');
    ASSERT_TRUE(SaveSettings(ws));
    SettingsStore st = readStore();
    ASSERT_NE(st.section("Drives"), nullptr);
    EXPECT_EQ(st.value("Drives", "C"), std::nullopt);
    EXPECT_EQ(st.value("Drives", "E"), "/already/known");
    EXPECT_EQ(st.value("Drives", "F"), "/mnt/f drive ");
    // This section is rewritten as a whole, unlike the server list. The removed C is gone from the
    // file, and so are the lines the load passed over, leaving E and F.
    EXPECT_EQ(st.section("Drives")->values.size(), 2u);
}

// The mail values land in two places, the form fields in ws.main and the sender's settings in
// ws.mail. The 300-character address is cut to 255 in both, so the two can't differ.
TEST_F(SettingsTest, MailSettingsGoToTheSenderAndAreCutTo255) {
    std::string longAddr(300, 'a');
    writeStore(
        "[Initialization]\r\nVersion=1.50\r\nNIC-Server=smtp.zone.tld\r\nNIC-Mailto=reg@nic.tld\r\n"
        "NIC-EMail=" +
        longAddr + "\r\nNIC-Name=Hostmaster\r\n");
    LoadSettings(ws);
    EXPECT_EQ(ws.main.nicserver, "smtp.zone.tld");
    EXPECT_EQ(ws.mail.server, "smtp.zone.tld");
    EXPECT_EQ(ws.main.nicmailto, "reg@nic.tld");
    EXPECT_EQ(ws.main.nicaddr, std::string(255, 'a'));
    EXPECT_EQ(ws.mail.fromAddress, std::string(255, 'a'));
    EXPECT_EQ(ws.main.nicname, "Hostmaster");
    EXPECT_EQ(ws.mail.fromName, "Hostmaster");
}

TEST_F(SettingsTest, TheRootCacheFtpServerIsKeptAndDefaultsToTheFixedOne) {
    LoadSettings(ws);
    EXPECT_EQ(ws.main.cacheserver, "ftp.internic.net");  // nothing stored yet

    ws.main.cacheserver = "127.0.0.1:2121";
    ASSERT_TRUE(SaveSettings(ws));
    EXPECT_EQ(readStore().value("Initialization", "Root Cache FTP Server"), "127.0.0.1:2121");
    Workspace back(prompter);
    back.settingsFile = ws.settingsFile;
    back.today = ws.today;
    LoadSettings(back);
    EXPECT_EQ(back.main.cacheserver, "127.0.0.1:2121");

    // A field left blank comes back as the fixed server.
    writeStore("[Initialization]\r\nVersion=1.50\r\nRoot Cache FTP Server=  \r\n");
    LoadSettings(back);
    EXPECT_EQ(back.main.cacheserver, "ftp.internic.net");
}

// The mail port, STARTTLS and where the utilities connect: defaults on the
// first run, kept by a save, and a damaged value falls back to its default.
TEST_F(SettingsTest, ConnectionSettingsRoundTripAndFallBackToTheirDefaults) {
    LoadSettings(ws);
    EXPECT_EQ(ws.mail.port, 25);
    EXPECT_FALSE(ws.mail.requireTls);
    EXPECT_EQ(ws.network.whoisServer, "whois.internic.net");
    EXPECT_EQ(ws.network.whoisPort, 43);
    EXPECT_EQ(ws.network.fingerPort, 79);
    EXPECT_EQ(ws.network.nsLookupServer, "");
    EXPECT_EQ(ws.network.nsLookupPort, 53);

    ws.mail.port = 587;
    ws.mail.requireTls = true;
    // The values are given in member order: WHOIS server and port, finger port, then name lookup
    // server and port. Each port differs, so a mix-up between them would show.
    ws.network = NetworkSettings{"whois.example.net", 4343, 7979, "10.0.0.53", 5353};
    ASSERT_TRUE(SaveSettings(ws));
    Workspace back(prompter);
    back.settingsFile = ws.settingsFile;
    back.today = ws.today;
    LoadSettings(back);
    EXPECT_EQ(back.mail.port, 587);
    EXPECT_TRUE(back.mail.requireTls);
    EXPECT_EQ(back.network.whoisServer, "whois.example.net");
    EXPECT_EQ(back.network.whoisPort, 4343);
    EXPECT_EQ(back.network.fingerPort, 7979);
    EXPECT_EQ(back.network.nsLookupServer, "10.0.0.53");
    EXPECT_EQ(back.network.nsLookupPort, 5353);

    // A port must be a whole number from 1 to 65535. "0" and "65536" lie just outside, "2x5" must
    // not be read as 2, and the last text is too large for 32 bits. On the first round the
    // workspace still holds 587 and the other custom values, so the load has to write the defaults
    // over them, not merely leave the fields alone.
    for (const std::string bad : {"0", "65536", "-25", "2x5", " ", "99999999999"}) {
        writeStore("[Initialization]\r\nVersion=1.50\r\nSMTP Port=" + bad +
                   "\r\nSMTP Require STARTTLS=yes\r\n"
                   "[Utilities]\r\nWHOIS Server= \r\nWHOIS Port=" +
                   bad + "\r\nFinger Port=" + bad + "\r\nNS LookUp Port=" + bad + "\r\n");
        LoadSettings(back);
        EXPECT_EQ(back.mail.port, 25) << bad;
        // Requiring TLS takes more than a word that sounds like consent: "yes" reads as off.
        EXPECT_FALSE(back.mail.requireTls) << bad;
        EXPECT_EQ(back.network.whoisServer, "whois.internic.net") << bad;
        EXPECT_EQ(back.network.whoisPort, 43) << bad;
        EXPECT_EQ(back.network.fingerPort, 79) << bad;
        EXPECT_EQ(back.network.nsLookupPort, 53) << bad;
    }
}

TEST_F(SettingsTest, WindowPlacementIsKeptBesideTheOtherSettings) {
    EXPECT_FALSE(StoredWindowPlacement(ws, "Main Geometry"));  // nothing kept yet
    writeStore("[Initialization]\r\nE-Mail Address=a@b.c\r\n");
    ASSERT_TRUE(StoreWindowPlacement(ws, "Main Geometry", WindowPlacement{-20, 30, 1000, 720, true}));
    // The stored form is x, y, width and height, with a fifth word only for a maximized window.
    // Positions may be negative, as on a screen to the left of the main one.
    EXPECT_EQ(readStore().value("Window", "Main Geometry"), "-20,30,1000,720,maximized");
    EXPECT_EQ(readStore().value("Initialization", "E-Mail Address"), "a@b.c");  // the rest stays
    auto back = StoredWindowPlacement(ws, "Main Geometry");
    ASSERT_TRUE(back);
    EXPECT_EQ(std::tie(back->x, back->y, back->width, back->height, back->maximized),
              std::make_tuple(-20, 30, 1000, 720, true));
    ASSERT_TRUE(StoreWindowPlacement(ws, "Main Geometry", WindowPlacement{5, 6, 700, 500, false}));
    back = StoredWindowPlacement(ws, "Main Geometry");
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->maximized);
    EXPECT_EQ(back->width, 700);

    // A placement is taken whole or not at all. Too few or too many parts, a width of zero, a
    // negative height, a letter in place of a number, or a fifth word other than "maximized" each
    // give no placement.
    for (const char* bad : {"1,2,3", "1,2,0,4", "1,2,3,-4", "a,2,3,4", "1,2,3,4,minimized", "1,2,3,4,5,6", ""}) {
        writeStore(std::string("[Window]\r\nMain Geometry=") + bad + "\r\n");
        EXPECT_FALSE(StoredWindowPlacement(ws, "Main Geometry")) << bad;
    }
}

// The lists are read from the data folder, one entry to a line with either line ending. The comma
// in "Doe, John" doesn't split the entry, and the final line break adds no empty one. A list
// without a file, like HostName here, keeps what it held.
TEST_F(SettingsTest, NameListsComeFromTheCbxFilesThatExist) {
    dir.write("domains.cbx", "zone.tld\r\nother.tld\r\n");
    dir.write("Contacts.cbx", "Doe, John\nSmith, Ann\n");
    ws.registration.HostName = {"kept"};
    LoadSettings(ws);
    EXPECT_EQ(ws.registration.DomainNameEdit, (Lines{"zone.tld", "other.tld"}));
    EXPECT_EQ(ws.registration.Contactname, (Lines{"Doe, John", "Smith, Ann"}));
    EXPECT_EQ(ws.registration.HostName, Lines{"kept"});
}

TEST_F(SettingsTest, AdminAddressIsAskedUntilValid) {
    const std::string bad = "message|Error!|You have entered an invalid character in your e-mail address.";
    // The answers are used up in order. The blank in the first is refused with a message, which
    // leads to the second question.
    prompter.email("admin user@zone.tld").email("admin@zone.tld");
    EnsureAdminAddress(ws);
    EXPECT_EQ(prompter.transcript, (Lines{"email", bad, "email"}));
    EXPECT_EQ(ws.main.emailaddr, "admin@zone.tld");

    // Already set: nothing is asked.
    prompter.transcript.clear();
    EnsureAdminAddress(ws);
    EXPECT_TRUE(prompter.transcript.empty());

    // Closed without OK, also after a refused address: no address, no loop.
    ws.main.emailaddr.clear();
    prompter.transcript.clear();
    // nullopt stands for a closed dialog and must end the loop, even straight after a refusal. The
    // address then stays empty instead of keeping the refused text.
    prompter.email("a;b@zone.tld").email(std::nullopt);
    EnsureAdminAddress(ws);
    EXPECT_EQ(prompter.transcript, (Lines{"email", bad, "email"}));
    EXPECT_EQ(ws.main.emailaddr, "");

    // OK on an empty field ends the question too.
    prompter.transcript.clear();
    prompter.email("");
    EnsureAdminAddress(ws);
    EXPECT_EQ(prompter.transcript, Lines{"email"});
    // Together with the transcripts this shows that the number of questions fits the script
    // exactly: no answer is left over.
    EXPECT_TRUE(prompter.allAnswersUsed());
}

TEST_F(SettingsTest, UpdateDefaultsSavesUnderTheProgressWindow) {
    ws.main.defaultretry = "600";
    UpdateDefaults(ws);
    // The order matters to the user: the busy state encloses the whole run, and the progress
    // window is hidden after reaching 100 and before the program turns idle.
    EXPECT_EQ(prompter.events, (Lines{"busy", "progress|50", "progress|100", "hide", "idle"}));
    EXPECT_EQ(readStore().value("Default Start of Authority", "Retry"), "600");
}

TEST_F(SettingsTest, ResetDomainDefaultsClearsTheSuppressionFlags) {
    auto& cp = ws.createprimary;
    cp.hostall = cp.nameall = cp.mailall = cp.aliasnamall = cp.aliasptall = "YES";
    ResetDomainDefaults(ws);
    EXPECT_EQ(prompter.transcript, Lines{"message|Attention!|Your domain edit defaults have been reset."});
    for (const std::string* f : {&cp.hostall, &cp.nameall, &cp.mailall, &cp.aliasnamall, &cp.aliasptall})
        EXPECT_EQ(*f, "");
}

// The store may hold the registration passwords: its folder and file are the
// user's alone, whatever the umask, also when an earlier run left them open.
TEST_F(SettingsTest, StoreFolderAndFileArePrivateAfterASaveEvenUnderAnOpenUmask) {
    // With a umask of 0 the system removes no permission bits, so the private modes checked below
    // can come only from the saving code.
    const mode_t old = ::umask(0);
    // Puts the old umask back when the test is left, also when an ASSERT returns early. The mask
    // belongs to the whole process and would otherwise affect later tests.
    struct Restore {
        mode_t m;
        ~Restore() { ::umask(m); }
    } restore{old};
    auto mode = [](const std::filesystem::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        // st_mode holds the file type as well; the mask keeps only the permission and special
        // bits, so the result can be compared with 0700 and 0600.
        return st.st_mode & 07777;
    };
    // Left open by an earlier version.
    writeStore("[Initialization]\r\nNIC-Server=mail.zone.tld\r\n");
    ::chmod(ws.settingsFile.parent_path().c_str(), 0755);
    ::chmod(ws.settingsFile.c_str(), 0644);
    LoadSettings(ws);
    ASSERT_TRUE(SaveSettings(ws));
    // A save must tighten what already exists, the folder from 0755 and the file from 0644, not
    // just choose private modes for what it creates.
    EXPECT_EQ(mode(ws.settingsFile.parent_path()), 0700u);
    EXPECT_EQ(mode(ws.settingsFile), 0600u);
    EXPECT_EQ(readStore().value("Initialization", "NIC-Server"), "mail.zone.tld");

    // A first save creates the folders on the way private too.
    ws.settingsFile = dir / "fresh/vardolin/settings.ini";
    ASSERT_TRUE(SaveSettings(ws));
    EXPECT_EQ(mode(dir / "fresh"), 0700u);
    EXPECT_EQ(mode(dir / "fresh/vardolin"), 0700u);
    EXPECT_EQ(mode(ws.settingsFile), 0600u);
    // So does a write of a mapping letter on its own.
    ::chmod(ws.settingsFile.c_str(), 0666);
    ASSERT_TRUE(SetMappingLetter(ws, "alpha", "F"));
    EXPECT_EQ(mode(ws.settingsFile), 0600u);
}

TEST_F(SettingsTest, RegistrationPasswordsComeBackOnlyWhenTheUserChoseToKeepThem) {
    // One store text with what the load should hand out and what the next save should leave. The
    // keep choice is recorded for each section, and without it a password is neither loaded nor
    // left in the file. Whether the contact value is a password depends on its type: with
    // MAIL-FROM it is an address and survives without any choice.
    struct Case {
        const char* name;
        std::string store;
        // The values as the load hands them to the forms, and as the store
        // holds them after the next save (nullopt: gone).
        std::string domainInfo, authenticationInfo;
        std::optional<std::string> storedDomainInfo, storedAuthenticationInfo;
        std::string keep;
    } cases[] = {
        {"left by an earlier version, no choice made",
         "[DomainReg]\r\nAuthInfo=s3cret\r\n[ContactReg]\r\nContactAuthenticationType=CRYPT-PW\r\n"
         "ContactAuthenticationInfo=pw2\r\n",
         "", "", std::nullopt, std::nullopt, "false"},
        {"kept on purpose",
         "[DomainReg]\r\nAuthInfo=s3cret\r\n[ContactReg]\r\nContactAuthenticationType=CRYPT-PW\r\n"
         "ContactAuthenticationInfo=pw2\r\n[Registration Passwords]\r\nDomainReg=true\r\nContactReg=true\r\n",
         "s3cret", "pw2", "s3cret", "pw2", "true"},
        {"an authentication address is no password",
         "[ContactReg]\r\nContactAuthenticationType=MAIL-FROM\r\nContactAuthenticationInfo=jo@zone.tld\r\n", "",
         "jo@zone.tld", std::nullopt, "jo@zone.tld", "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeStore(c.store);
        LoadSettings(ws);
        EXPECT_EQ(ws.registration.DomainReg.at("AuthInfo"), c.domainInfo);
        EXPECT_EQ(ws.registration.ContactReg.at("ContactAuthenticationInfo"), c.authenticationInfo);
        EXPECT_EQ(ws.registration.DomainReg.at(std::string(kKeepPasswordValue)), c.keep);
        EXPECT_EQ(KeepsRegistrationPassword(ws, "DomainReg"), c.keep == "true");
        ASSERT_TRUE(SaveSettings(ws));
        SettingsStore st = readStore();
        // Where nullopt is expected the name itself must be gone from the file; a value that was
        // merely blanked would fail.
        EXPECT_EQ(st.value("DomainReg", "AuthInfo"), c.storedDomainInfo);
        EXPECT_EQ(st.value("ContactReg", "ContactAuthenticationInfo"), c.storedAuthenticationInfo);
        // The whole text is searched, so a copy of the password left under another name or section
        // would be found too.
        EXPECT_EQ(readStore().serialize().find("s3cret") != std::string::npos, c.storedDomainInfo.has_value());
    }
}

// Blanks around a heading and around a name are dropped, but a value keeps its own: "Number of
// Servers = 3" is found without the blank and holds " 3". The first "=" ends the name, so a path
// may contain more of them. A heading that returns in another case adds to the first section.
TEST(SettingsStoreTest, ParsesHeadingsValuesAndNumbers) {
    SettingsStore st = SettingsStore::parse(
        "Loose=before any heading\n"
        "  [ Servers ]  \n"
        "Number of Servers = 3\n"
        "Path=C:\\a=b\n"
        "[servers]\n"
        "Extra=merged\n"
        "[Numbers]\nneg=-12\nbig=2147483648\nmin=-2147483648\nplus=+7\nblank= 7\nempty=\n");
    EXPECT_EQ(st.value("", "Loose"), "before any heading");
    EXPECT_EQ(st.value("Servers", "Number of Servers"), " 3");
    EXPECT_EQ(st.value("SERVERS", "path"), "C:\\a=b");
    EXPECT_EQ(st.value("Servers", "Extra"), "merged");
    EXPECT_EQ(st.number("Numbers", "neg"), -12);
    // Numbers are signed 32-bit. One beyond the range gives 0 instead of the nearest limit, and so
    // do a leading blank, an empty value and a missing name.
    EXPECT_EQ(st.number("Numbers", "big"), 0);
    EXPECT_EQ(st.number("Numbers", "min"), -2147483648LL);
    EXPECT_EQ(st.number("Numbers", "plus"), 7);
    EXPECT_EQ(st.number("Numbers", "blank"), 0);
    EXPECT_EQ(st.number("Numbers", "empty"), 0);
    EXPECT_EQ(st.number("Numbers", "missing"), 0);

    // What is written parses back to the same store.
    SettingsStore again = SettingsStore::parse(st.serialize());
    EXPECT_EQ(again.serialize(), st.serialize());
    EXPECT_EQ(again.value("", "Loose"), "before any heading");
    // Values from before any heading are written first, without a heading of their own. The merged
    // section keeps the spelling it was first seen with, minus the inner blanks.
    EXPECT_EQ(st.serialize().rfind("Loose=before any heading\r\n\r\n[Servers]\r\n", 0), 0u);
}

// Every name the store can hold, with every kind of value, reads back from
// the file: names with "=", "[", "]", "\" and blanks, values with blanks at
// either end and brackets, in sections named as oddly.
TEST(SettingsStoreTest, EveryNameAndValueReadsBackFromTheFile) {
    const std::string names[] = {"[",     "]",       "[=]",           "[Servers]", "a=b",  "=",
                                 "==",    "x\\",     "C:\\dns\\=x\\", "\\=",       "a]b[", "Number of Servers",
                                 "[ x ]", "[x]=[y]", "E-Mail Address"};
    const std::string values[] = {"]", "", "  ", " x ", "[y]", "=", "a=b", "\\", " ] ", "[", "\\="};
    // As many sections as values, each pairing the names with the values
    // shifted by one more: every name meets every value.
    const std::string sections[] = {"", "S", "[x]", "a=b", "]", "[", "=", "Default Aliases", "[[", "\\", "x]"};
    // The shifting below covers all pairs only if the two counts are equal. With eleven of each, a
    // fixed name n meets values[(n + s) % 11] for s from 0 to 10, which is each value once; name 3
    // in section 9, for example, takes values[1].
    static_assert(std::size(sections) == std::size(values));
    SettingsStore st;
    for (size_t s = 0; s < std::size(sections); ++s)
        for (size_t n = 0; n < std::size(names); ++n)
            st.set(sections[s], names[n], values[(n + s) % std::size(values)]);
    TempDir dir;
    // Writing returns an error text, and an empty one means success.
    ASSERT_EQ(WriteSettingsStore(dir / "settings.ini", st), "");
    StoreRead back = ReadSettingsStore(dir / "settings.ini");
    ASSERT_EQ(back.error, "");
    ASSERT_EQ(back.store.sections().size(), st.sections().size());
    for (const auto& s : st.sections()) {
        ASSERT_NE(back.store.section(s.name), nullptr) << "[" << s.name << "]";
        // Comparing the counts catches two odd names that fell together into one, or an extra
        // value made from a badly split line.
        EXPECT_EQ(back.store.section(s.name)->values.size(), s.values.size()) << "[" << s.name << "]";
        for (const auto& v : s.values)
            EXPECT_EQ(back.store.value(s.name, v.name), v.text) << "[" << s.name << "] " << v.name;
    }
    EXPECT_EQ(back.store.serialize(), st.serialize());

    // Only names that hold "=" or begin with "[" take the escaped form.
    SettingsStore small;
    small.set("S", "[", "]");
    small.set("S", "a=b", "c");
    small.set("S", "C:\\dns", "[x]");
    small.set("S", "x[", "y]");
    // An escaped line begins with "=", which no plain name can do. Within the name each "=" is
    // written as "\=", and the first bare "=" ends it: "a=b" with the value "c" becomes "=a\=b=c".
    // A backslash alone, or a bracket further on in the name, doesn't call for this form.
    EXPECT_EQ(small.serialize(), "[S]\r\n=[=]\r\n=a\\=b=c\r\nC:\\dns=[x]\r\nx[=y]\r\n");
    // Callers use the real name, not the escaped one, and case is ignored here as well.
    EXPECT_EQ(small.value("s", "A=B"), "c");
}

// Lines as files hold them from before the escaped form: they read as they
// always did, "[=]" as a section heading included, and backslashes in plain
// names are plain bytes.
TEST(SettingsStoreTest, FilesWithoutEscapedLinesReadAsBefore) {
    // The backslash before "=" is an escape only in a line that begins with "=". "C:\a\=b=c" does
    // not, so it splits at its first "=" into the name "C:\a\" and the value "b=c".
    SettingsStore st = SettingsStore::parse(
        "[MAPPING]\r\n"
        "C:\\a\\=b=c\r\n"
        "x[=y]\r\n"
        "[=]\r\n"
        "alpha=F\r\n"
        "  =orphan\r\n"
        "=\\\r\n");
    ASSERT_EQ(st.sections().size(), 2u);
    EXPECT_EQ(st.value("MAPPING", "C:\\a\\"), "b=c");
    EXPECT_EQ(st.value("MAPPING", "x["), "y]");
    EXPECT_EQ(st.section("MAPPING")->values.size(), 2u);
    EXPECT_EQ(st.value("=", "alpha"), "F");
    EXPECT_EQ(st.section("=")->values.size(), 1u);  // lines with no name are skipped, as ever
}

TEST(SettingsStoreTest, DefaultFileIsUnderTheConfigHome) {
    // The variable is copied into a string because setenv may invalidate the pointer from getenv.
    // The flag beside it tells an unset variable from an empty one, so the end of the test can
    // restore either state exactly.
    std::string old = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    bool had = std::getenv("XDG_CONFIG_HOME") != nullptr;
    ::setenv("XDG_CONFIG_HOME", "/tmp/vardolin-cfg", 1);
    EXPECT_EQ(DefaultSettingsFile(), std::filesystem::path("/tmp/vardolin-cfg/vardolin/settings.ini"));
    if (had) ::setenv("XDG_CONFIG_HOME", old.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace vardolin
