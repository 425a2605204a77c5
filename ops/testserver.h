// Test Server: the active server's zones served by a throwaway BIND 9 on
// 127.0.0.1 at a free high port, asked for every record the zone files hold
// (SOA, name servers, host addresses, aliases, mail servers, PTR), and each
// answer compared with the file. Zones BIND refuses to load are reported with
// its own words.
//
// The throwaway server lives in a private folder of its own; it is stopped
// (SIGTERM, then SIGKILL after a bound) and its folder removed whatever way
// the run ends: passed, failed, cancelled, or an exception.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"

namespace vardolin {

// One zone to test: its name and the file it is read from.
struct TestZone {
    std::string name;            // absolute, lower case ("example.com.")
    std::filesystem::path file;  // the zone file
    bool reverse = false;        // an in-addr.arpa zone
};

// A question whose answer differs from the zone file.
struct TestFailure {
    std::string question;               // "www.example.com. A"
    std::vector<std::string> expected;  // record data, sorted ("192.0.2.1")
    std::vector<std::string> received;  // record data, sorted
    std::string status;                 // why nothing came back ("no such name", "no answer"); "" when answered
};

struct ZoneTestResult {
    std::string zone;
    bool reverse = false;
    bool refused = false;                  // the server did not load the zone
    std::vector<std::string> serverWords;  // the server's own lines about a refused zone
    size_t questions = 0;
    std::vector<TestFailure> failures;
    bool passed() const { return !refused && failures.empty(); }
};

enum class TestStage {
    Starting,  // writing the configuration, starting the server
    Loading,   // waiting for the server to load its zones
    Started,   // the server answers; the zone files are read next
    Asking,    // questions asked (done of total)
    Stopping,
};

struct TestProgress {
    TestStage stage = TestStage::Starting;
    size_t done = 0;
    size_t total = 0;
};

// Called from the thread the test runs on, now and then; false cancels.
using TestProgressFn = std::function<bool(const TestProgress&)>;

struct TestReport {
    bool completed = false;  // every zone was asked about
    bool cancelled = false;
    bool portInUse = false;    // another program held the port: try again with another
    std::string error;         // why the test could not be run
    std::string serverOutput;  // the server's output, when it could not be started
    std::vector<ZoneTestResult> zones;
    size_t questions = 0;

    // The throwaway server's process id and folder, for a check that both are gone.
    pid_t pid = 0;
    std::filesystem::path folder;
    int port = 0;

    size_t failedZones() const;
    bool allPassed() const { return completed && error.empty() && failedZones() == 0; }
};

// Everything a run needs, made from the workspace on the thread that owns it;
// the run itself touches no workspace. Owns the throwaway folder until the run
// (or its own end) removes it.
struct TestSetup {
    TestSetup() = default;
    TestSetup(TestSetup&& o) noexcept;
    TestSetup& operator=(TestSetup&& o) noexcept;
    TestSetup(const TestSetup&) = delete;
    TestSetup& operator=(const TestSetup&) = delete;
    ~TestSetup();

    std::string error;  // why nothing can be tested
    std::vector<TestZone> zones;
    std::filesystem::path folder;      // private throwaway folder
    std::filesystem::path confFile;    // the test configuration, inside `folder`
    std::filesystem::path dataFolder;  // the server's folder: relative file names are read against it
    int port = 0;

    // Removes the folder (when there is one).
    void removeFolder();
};

// The active server's primary zones (forward and reverse) with their files.
std::vector<TestZone> TestZonesOf(const Workspace& ws);

// A private folder, a free port and the test configuration of the active
// server (its zones only: no recursion, no NOTIFY, no forwarders, no control
// channel), written into the folder.
TestSetup PrepareTestServer(const Workspace& ws);

// The same for a list of zones whose files lie in `dataFolder` (relative file
// names are read against it).
TestSetup PrepareTestServer(std::vector<TestZone> zones, const std::filesystem::path& dataFolder);

// Runs the throwaway server of `setup`, asks it, compares, stops it and
// removes the folder.
TestReport RunTestServer(TestSetup& setup, const TestProgressFn& progress = {});

// Prepare and run, with a new port when the first one turned out to be taken.
TestReport TestActiveServer(const Workspace& ws, const TestProgressFn& progress = {});

// The records of a zone file's text the test asks about, as "owner TYPE data"
// triples (owner absolute, lower case). Other record types are left out.
// `include` gives the text of a file an $INCLUDE names (nullopt: not readable).
struct ExpectedRecord {
    std::string owner;
    uint16_t type = 0;
    std::string data;
};
std::vector<ExpectedRecord> ExpectedRecords(
    std::string_view text, std::string_view zone,
    const std::function<std::optional<std::string>(std::string_view file)>& include = {});

// A plain-text account of a report, one zone a line, each failure below its
// zone (for the command line and the result window's details).
std::string TestReportText(const TestReport& report);
std::string ZoneResultText(const ZoneTestResult& zone);

}  // namespace vardolin
