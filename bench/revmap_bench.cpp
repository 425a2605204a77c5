// The reverse mapping generator on a large server: 100 primary zones holding
// N host records over 1,000 networks, with 10 name servers (and one address in
// a thousand shared by a second name, answered in Treversequest).
//
// BM_ReverseFloor measures the least any run must do: load every zone file
// through the zone reader and write the same reverse files and boot file,
// with nothing else. BM_GenerateReverseMapping is the whole run. The run may
// cost at most twice the floor, and 100,000 records at most 2.5 times what
// 50,000 cost; both ratios are printed at the end, from the fastest
// iteration of each.
//
// The server lives in a temporary folder under TMPDIR. On a disk, the flushes
// of the 1,001 atomic writes dominate both figures; with TMPDIR=/dev/shm the
// figures show the computing work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/tld.h"
#include "platform/files.h"
#include "reverse/revmap.h"
#include "server/bootfile.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"
#include "zones/zonefile.h"

// The scripted dialog port of the tests, compiled in here so that it follows
// the port's interface.
#include "tests/support/scripted_prompter.cpp"

namespace {

using namespace vardolin;
namespace fs = std::filesystem;

constexpr int kZones = 100;
constexpr int kNetworks = 1000;
constexpr int kNameServers = 10;

// Keeps the first name offered for a shared address; records nothing else.
class BenchPrompter : public testing::ScriptedPrompter {
public:
    ListPick choose(const ListRequest& r) override {
        if (r.dialog == kReverseHostname) return {true, 0};
        return ScriptedPrompter::choose(r);
    }
    void progress(const Progress& change) override {
        if (change.window == Progress::Window::Bar) ScriptedPrompter::progress(change);
    }
    void setBusy(bool) override {}
};

struct Server {
    testing::TempDir dir;
    BenchPrompter prompter;
    Workspace ws{prompter};
    std::map<fs::path, std::string> outputs;  // every file a run writes, with its bytes
};

void loadServer(Server& s) {
    s.ws.maindata.tobeloaded = "C:\\WINNT\\named.boot";
    s.ws.maindata.tobelname = "alpha@alpha.zone0.com.";
    s.ws.maindata.firstzone = "alpha.zone0.com.";
    if (!LoadBootFile(s.ws, false)) throw std::runtime_error("boot file did not load");
}

Server& serverWith(int records) {
    static std::map<int, std::unique_ptr<Server>> made;
    auto& slot = made[records];
    if (slot) return *slot;
    slot = std::make_unique<Server>();
    Server& s = *slot;
    Workspace& ws = s.ws;
    ws.drives.set('C', s.dir.path().string());
    ws.settingsFile = s.dir / "settings.ini";
    ws.main.emailaddr = "hostmaster@zone0.com";
    ws.main.defaultserial = "2024061501";
    ws.main.defaultrefresh = "10800";
    ws.main.defaultretry = "3600";
    ws.main.defaultexpire = "604800";
    ws.main.defaultminimum = "86400";
    RebuildTopList(ws.tldform);

    std::vector<std::string> zoneText(kZones);
    for (int z = 0; z < kZones; ++z) {
        std::string& t = zoneText[size_t(z)];
        t = ";[*-Vardolin-*]\r\n;[SOA]\r\n@ IN     SOA     ns0.zone0.com. hostmaster.zone0.com. (\r\n"
            "1\r\n10800\r\n3600\r\n604800\r\n86400 )\r\n;\r\n;[Name Servers]\r\n";
        for (int n = 0; n < 2; ++n)
            t += "@     IN     NS     ns" + std::to_string((z + n) % kNameServers) + ".zone0.com.\r\n";
        t += ";\r\n;[Host Addresses]\r\n";
    }
    for (int n = 0; n < kNameServers; ++n)
        zoneText[0] += "ns" + std::to_string(n) + "     IN     A     10.250.0." + std::to_string(n + 1) + " \r\n";
    for (int k = 0; k < records; ++k) {
        const int net = k % kNetworks;
        const std::string addr = "10." + std::to_string(net / 250) + "." + std::to_string(net % 250) + "." +
                                 std::to_string(k / kNetworks % 250 + 1);
        std::string& t = zoneText[size_t(k % kZones)];
        t += "h" + std::to_string(k) + "     IN     A     " + addr + " \r\n";
        if (k % 1000 == 999) t += "alias" + std::to_string(k) + "     IN     A     " + addr + " \r\n";
    }
    std::string boot = "directory C:\\\\DNS\r\ncache . cache.dns\r\n";
    fs::create_directories(s.dir / "DNS");
    platform::writeFileAtomic(s.dir / "DNS/cache.dns", "");
    for (int z = 0; z < kZones; ++z) {
        zoneText[size_t(z)] += ";\r\n";
        const std::string name = "zone" + std::to_string(z) + ".com";
        platform::writeFileAtomic(s.dir / ("DNS/" + name + ".DNS"), zoneText[size_t(z)]);
        boot += "primary " + name + " " + name + ".DNS\r\n";
    }
    fs::create_directories(s.dir / "WINNT");
    platform::writeFileAtomic(s.dir / "WINNT/named.boot", boot);
    loadServer(s);

    // One run to learn what the output files are.
    if (!GenerateReverseMapping(ws)) throw std::runtime_error("reverse mapping failed");
    for (const auto& e : fs::directory_iterator(s.dir / "DNS")) {
        const std::string name = e.path().filename().string();
        if (name.find(".reverse.DNS") != std::string::npos || name.find(".local.DNS") != std::string::npos)
            s.outputs[e.path()] = *platform::readFile(e.path());
    }
    s.outputs[s.dir / "WINNT/named.boot"] = *platform::readFile(s.dir / "WINNT/named.boot");
    return s;
}

// Benchmark name -> the fastest iteration, in seconds: the ratios printed at
// the end compare fastest runs, which other work on the machine disturbs least.
std::map<std::string, double> seconds;

void record(benchmark::State& state, const std::string& name) {
    state.counters["records"] = double(state.range(0));
    state.SetLabel(name);
}

void BM_ReverseFloor(benchmark::State& state) {
    Server& s = serverWith(int(state.range(0)));
    auto& md = s.ws.maindata;
    double best = 1e9;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < md.primfiles.size(); ++i) LoadZone(s.ws, md.primfiles[i], md.primdns[i]);
        for (const auto& [path, bytes] : s.outputs)
            if (!platform::writeFileAtomic(path, bytes)) state.SkipWithError("write failed");
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    seconds["floor/" + std::to_string(state.range(0))] = best;
    record(state, "floor");
}

void BM_GenerateReverseMapping(benchmark::State& state) {
    Server& s = serverWith(int(state.range(0)));
    double best = 1e9;
    for (auto _ : state) {
        s.ws.maindata.reverseignore.clear();  // every run answers the same questions
        auto t0 = std::chrono::steady_clock::now();
        if (!GenerateReverseMapping(s.ws)) state.SkipWithError("reverse mapping failed");
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    seconds["run/" + std::to_string(state.range(0))] = best;
    record(state, "generator");
}

BENCHMARK(BM_ReverseFloor)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_GenerateReverseMapping)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto get = [](const std::string& k) { return seconds.count(k) ? seconds[k] : 0.0; };
    if (get("floor/100000") > 0 && get("run/100000") > 0)
        std::printf("fastest run %.1f ms, fastest floor %.1f ms at 100,000 records: %.2f times (limit 2.0)\n",
                    1e3 * get("run/100000"), 1e3 * get("floor/100000"), get("run/100000") / get("floor/100000"));
    if (get("run/50000") > 0 && get("run/100000") > 0)
        std::printf("fastest run %.1f ms at 100,000 records, %.1f ms at 50,000: %.2f times (limit 2.5)\n",
                    1e3 * get("run/100000"), 1e3 * get("run/50000"), get("run/100000") / get("run/50000"));
    return 0;
}
