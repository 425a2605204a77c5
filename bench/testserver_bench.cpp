// Test Server on a large server: 1,000 primary zones (950 forward, 50
// reverse) holding 100,000 records in all, served by a throwaway named and
// every record asked for. One whole run - configuration, start, load, the
// questions, the comparison, stop and clean-up - is timed; the goal is under
// a minute. The figure is printed at the end beside the goal.
//
// The server lives in a temporary folder under TMPDIR.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "ops/testserver.h"
#include "platform/files.h"
#include "platform/process.h"
#include "server/bootfile.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

// The scripted dialog port of the tests, compiled in here so that it follows
// the port's interface.
#include "tests/support/scripted_prompter.cpp"

namespace {

using namespace vardolin;
namespace fs = std::filesystem;

constexpr int kZones = 1000;
constexpr int kReverseZones = 50;
constexpr int kRecords = 100000;  // in all, SOA and NS included
constexpr int kPerZone = kRecords / kZones;

struct Server {
    testing::TempDir dir;
    testing::ScriptedPrompter prompter;
    Workspace ws{prompter};
};

// Every zone: SOA, NS, MX, then host addresses and aliases (forward) or PTR
// records (reverse) up to its share of the records.
std::string forwardZone(int z) {
    const std::string zone = "zone" + std::to_string(z) + ".com.";
    std::string t = "@     IN     SOA     ns1." + zone + " hostmaster." + zone + " 1 10800 3600 604800 86400\r\n";
    t += "@     IN     NS     ns1." + zone + "\r\n";
    t += "@     IN     MX     10     mail." + zone + "\r\n";
    const int hosts = kPerZone - 3;
    for (int h = 0; h < hosts; ++h) {
        if (h % 5 == 4) {
            t += "alias" + std::to_string(h) + "     IN     CNAME     host" + std::to_string(h - 1) + "." + zone +
                 "\r\n";
            continue;
        }
        const int n = z * hosts + h;
        t += (h == 0   ? std::string("ns1")
              : h == 1 ? std::string("mail")
                       : "host" + std::to_string(h)) +
             "     IN     A     10." + std::to_string(n / 65536 % 256) + "." + std::to_string(n / 256 % 256) + "." +
             std::to_string(n % 256) + "\r\n";
    }
    return t;
}

std::string reverseZone(int r) {
    std::string t = "@     IN     SOA     ns1.zone0.com. hostmaster.zone0.com. 1 10800 3600 604800 86400\r\n";
    t += "@     IN     NS     ns1.zone0.com.\r\n";
    for (int h = 1; h <= kPerZone - 2; ++h)
        t += std::to_string(h) + "     IN     PTR     host" + std::to_string(h) + ".zone" + std::to_string(r) +
             ".com.\r\n";
    return t;
}

Server& server() {
    static Server* made = nullptr;
    if (made) return *made;
    made = new Server;
    Server& s = *made;
    const fs::path dns = s.dir / "dns";
    fs::create_directories(dns);
    std::string boot = "directory " + dns.string() + "\r\n";
    for (int z = 0; z < kZones - kReverseZones; ++z) {
        const std::string name = "zone" + std::to_string(z) + ".com";
        platform::writeFileAtomic(dns / (name + ".dns"), forwardZone(z));
        boot += "primary " + name + " " + name + ".dns\r\n";
    }
    for (int r = 0; r < kReverseZones; ++r) {
        const std::string name = std::to_string(r) + ".20.10.in-addr.arpa";
        platform::writeFileAtomic(dns / (name + ".rev"), reverseZone(r));
        boot += "primary " + name + " " + name + ".rev\r\n";
    }
    platform::writeFileAtomic(s.dir / "named.boot", boot);
    s.ws.settingsFile = s.dir / "settings.ini";
    s.ws.maindata.tobeloaded = (s.dir / "named.boot").string();
    s.ws.maindata.tobelname = "alpha@alpha.zone0.com.";
    if (!LoadBootFile(s.ws, false)) throw std::runtime_error("boot file did not load");
    s.ws.main.servername = "alpha";
    return s;
}

double lastSeconds = 0;
TestReport lastReport;

void BM_TestServer(benchmark::State& state) {
    Server& s = server();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        TestReport r = TestActiveServer(s.ws);
        lastSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!r.allPassed()) {
            state.SkipWithError((r.error.empty() ? std::string("a zone failed") : r.error).c_str());
            std::fputs(TestReportText(r).substr(0, 4000).c_str(), stderr);
            return;
        }
        lastReport = std::move(r);
    }
    state.counters["zones"] = double(lastReport.zones.size());
    state.counters["questions"] = double(lastReport.questions);
}
BENCHMARK(BM_TestServer)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!platform::findProgram("named", {"/usr/sbin", "/usr/local/sbin"})) {
        std::fputs("named is not installed; nothing to measure.\n", stderr);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("Test Server, %d zones, %d records, %zu questions: %.2f s for the last whole run (goal: under 60 s)\n",
                kZones, kRecords, lastReport.questions, lastSeconds);
    return 0;
}
