// Loading and writing back a boot file of many primary zones whose files all
// exist. The work must grow linearly with the number of zones: 100,000 zones
// may cost at most 12 times what 10,000 cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files.h"
#include "server/bootfile.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

// The scripted dialog port of the tests, compiled in here so that it follows
// the port's interface; with no answers queued, any dialog during a load
// throws and stops the benchmark.
#include "tests/support/scripted_prompter.cpp"

namespace {

using namespace vardolin;

struct Server {
    testing::TempDir dir;
    std::string bootText;  // the hand-written file, zones in no particular order
};

Server& serverWith(int zones) {
    static std::map<int, std::unique_ptr<Server>> made;
    auto& slot = made[zones];
    if (slot) return *slot;
    slot = std::make_unique<Server>();
    Server& s = *slot;

    std::vector<int> order(static_cast<size_t>(zones));
    for (int i = 0; i < zones; ++i) order[size_t(i)] = i;
    std::mt19937 rng(12345);
    std::shuffle(order.begin(), order.end(), rng);

    std::filesystem::create_directories(s.dir / "WINNT/zones");
    platform::writeFileAtomic(s.dir / "WINNT/zones/cache.dns", ".  IN  NS  A.ROOT-SERVERS.NET.\r\n");
    std::string text = ";hand-made\r\ndirectory C:\\\\WINNT\\\\zones\r\ncache . cache.dns\r\n;OS: Windows NT 4.X\r\n";
    for (int i : order) {
        std::string zone = "zone" + std::to_string(i) + ".example.tld";
        std::string file = zone + ".DNS";
        // Plain files: the loader only needs them to exist.
        FILE* f = std::fopen((s.dir / ("WINNT/zones/" + file)).c_str(), "wb");
        if (!f) throw std::runtime_error("cannot create zone file");
        std::fclose(f);
        text += "primary " + zone + " " + file + "\r\n";
    }
    text += "secondary other.tld 10.0.0.1 10.0.0.2 other.sec\r\nforwarders 10.0.0.1\r\n";
    s.bootText = std::move(text);
    return s;
}

void BM_LoadAndWriteBootFile(benchmark::State& state) {
    const int zones = int(state.range(0));
    Server& s = serverWith(zones);
    const auto bootFile = s.dir / "WINNT/named.boot";

    testing::ScriptedPrompter prompter;
    Workspace ws{prompter};
    ws.drives.set('C', s.dir.path().string());
    ws.settingsFile = s.dir / "settings.ini";
    ws.maindata.tobelname = "alpha@alpha.zone.tld.";
    ws.maindata.tobeloaded = "C:\\WINNT\\named.boot";

    for (auto _ : state) {
        state.PauseTiming();
        platform::writeFileAtomic(bootFile, s.bootText);
        state.ResumeTiming();
        if (!LoadBootFile(ws, false)) {
            state.SkipWithError("the load failed");
            break;
        }
        benchmark::DoNotOptimize(ws.main.primlines.data());
    }
    if (ws.main.primlines.size() != size_t(zones) || !prompter.transcript.empty())
        state.SkipWithError("the catalogue does not hold every zone");
    state.SetComplexityN(zones);
    state.counters["zones"] = zones;
}

BENCHMARK(BM_LoadAndWriteBootFile)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
