// Fast Add of 1,000 zones into a server that already holds 10,000. GO writes
// one zone file and the whole boot file twice per zone, so its cost is bounded
// by those writes: the whole GO may cost at most three times what writing the
// same 1,000 zone files and 2,000 boot files alone costs, measured in the same
// run (counter "ratio"; "writes_ms" is that baseline, "go_ms" the GO).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/tld.h"
#include "platform/files.h"
#include "server/bootfile.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"
#include "zones/fastsrc.h"

// The scripted dialog port of the tests, compiled in here; with no answers
// queued, any unexpected dialog throws and stops the benchmark.
#include "tests/support/scripted_prompter.cpp"

namespace {

using namespace vardolin;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kExisting = 10000;
constexpr int kAdded = 1000;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A server with kExisting primary zones whose files exist, loaded once.
struct Server {
    testing::TempDir dir;
    testing::ScriptedPrompter prompter;
    Workspace ws{prompter};
    TdnsmainFields main;  // the catalogue as loaded, restored before each run
    TmaindataFields maindata;
    std::string bootText;            // the boot file as the load wrote it back
    std::vector<std::string> names;  // the zones to add, in the order typed

    fs::path bootFile() const { return dir / "WINNT/named.boot"; }
    fs::path zoneFile(const std::string& name) const { return dir / ("WINNT/zones/" + name + ".DNS"); }

    Server() {
        fs::create_directories(dir / "WINNT/zones");
        platform::writeFileAtomic(dir / "WINNT/zones/cache.dns", ".  IN  NS  A.ROOT-SERVERS.NET.\r\n");
        std::string text = "directory C:\\\\WINNT\\\\zones\r\ncache . cache.dns\r\n;OS: Windows NT 4.X\r\n";
        for (int i = 0; i < kExisting; ++i) {
            const std::string zone = "zone" + std::to_string(i) + ".example.tld";
            FILE* f = std::fopen(zoneFile(zone).c_str(), "wb");
            if (!f) throw std::runtime_error("cannot create zone file");
            std::fclose(f);
            text += "primary " + zone + " " + zone + ".DNS\r\n";
        }
        platform::writeFileAtomic(bootFile(), text);

        ws.drives.set('C', dir.path().string());
        ws.settingsFile = dir / "settings.ini";
        ws.maindata.tobelname = "alpha@alpha.zone.tld.";
        ws.maindata.tobeloaded = "C:\\WINNT\\named.boot";
        ws.tldform.mylist = {"tld"};
        RebuildTopList(ws.tldform);
        if (!LoadBootFile(ws, false)) throw std::runtime_error("the server did not load");
        ws.main.emailaddr = "hostmaster@example.tld";
        ws.main.defaultns1 = "ns1.isp.tld";
        ws.main.defaultserial = "1997010101";
        ws.main.defaultrefresh = "10800";
        ws.main.defaultretry = "3600";
        ws.main.defaultexpire = "604800";
        ws.main.defaultminimum = "86400";
        main = ws.main;
        maindata = ws.maindata;
        bootText = platform::readFile(bootFile()).value_or("");

        for (int i = 0; i < kAdded; ++i) names.push_back("fast" + std::to_string(i) + ".example.tld");
        std::mt19937 rng(4711);
        std::shuffle(names.begin(), names.end(), rng);
    }

    // Back to the loaded server: catalogue, boot file, no added zone files.
    void reset() {
        ws.main = main;
        ws.maindata = maindata;
        platform::writeFileAtomic(bootFile(), bootText);
        for (const auto& n : names) fs::remove(zoneFile(n));
        prompter.transcript.clear();
        prompter.events.clear();
    }
};

Server& server() {
    static std::unique_ptr<Server> s = std::make_unique<Server>();
    return *s;
}

void BM_FastAddGo(benchmark::State& state) {
    Server& s = server();
    double goTotal = 0, writesTotal = 0, addTotal = 0;

    for (auto _ : state) {
        s.reset();
        TfastaddFields form;
        FormShow(s.ws, form);
        const auto a0 = Clock::now();
        for (const auto& n : s.names) {
            form.newname = n;
            if (!AddClick(s.ws, form)) {
                state.SkipWithError("a name was refused");
                return;
            }
        }
        addTotal += seconds(Clock::now() - a0);

        // GO.
        s.prompter.button(Button::OK);  // the count box
        const auto g0 = Clock::now();
        const bool ok = GOClick(s.ws, form);
        const double go = seconds(Clock::now() - g0);
        if (!ok || s.prompter.transcript.size() != 1 || s.ws.maindata.primdns.size() != size_t(kExisting + kAdded)) {
            state.SkipWithError("GO did not make every zone");
            return;
        }

        // What GO wrote: the zone files and the final boot file, whose lines
        // give every intermediate boot file (the zones added so far).
        std::vector<std::string> zoneTexts;
        for (const auto& n : s.names) zoneTexts.push_back(platform::readFile(s.zoneFile(n)).value_or(""));
        const std::string finalBoot = platform::readFile(s.bootFile()).value_or("");
        const std::vector<std::string> lines = platform::splitLines(finalBoot);
        std::vector<int> addedAt(lines.size(), -1);  // position in the typed order, -1: not a new zone
        for (size_t k = 0; k < s.names.size(); ++k) {
            const std::string line = "primary     " + s.names[k] + "     " + s.names[k] + ".DNS";
            const auto it = std::find(lines.begin(), lines.end(), line);
            if (it == lines.end()) {
                state.SkipWithError("a new zone is missing from the boot file");
                return;
            }
            addedAt[size_t(it - lines.begin())] = int(k);
        }

        // The baseline: the same bytes written the same way, one zone file
        // and two boot files per zone, and nothing else.
        for (const auto& n : s.names) fs::remove(s.zoneFile(n));
        Clock::duration writes{};
        std::string boot;
        for (size_t k = 0; k < s.names.size(); ++k) {
            boot.clear();
            for (size_t i = 0; i < lines.size(); ++i)
                if (addedAt[i] <= int(k)) boot.append(lines[i]).append("\r\n");
            const auto w0 = Clock::now();
            bool wrote = bool(platform::writeFileAtomic(s.zoneFile(s.names[k]), zoneTexts[k]));
            wrote = bool(platform::writeFileAtomic(s.bootFile(), boot)) && wrote;
            wrote = bool(platform::writeFileAtomic(s.bootFile(), boot)) && wrote;
            writes += Clock::now() - w0;
            if (!wrote) {
                state.SkipWithError("a baseline write failed");
                return;
            }
        }
        if (boot != finalBoot) {
            state.SkipWithError("the baseline's last boot file differs from GO's");
            return;
        }

        goTotal += go;
        writesTotal += seconds(writes);
        state.SetIterationTime(go);
    }
    const double n = double(state.iterations());
    state.counters["go_ms"] = 1000 * goTotal / n;
    state.counters["writes_ms"] = 1000 * writesTotal / n;
    state.counters["ratio"] = goTotal / writesTotal;
    state.counters["add_ms"] = 1000 * addTotal / n;
    state.counters["zones"] = kAdded;
}

BENCHMARK(BM_FastAddGo)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Where GO's time goes: one SaveBootFile of the server's 10,000 zones against
// writing the same bytes alone ("save_ms" and "write_ms" per call).
void BM_SaveBootFileAgainstItsWrite(benchmark::State& state) {
    Server& s = server();
    s.reset();
    Clock::duration save{}, write{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool saved = SaveBootFile(s.ws);
        const auto t1 = Clock::now();
        const std::string bytes = platform::readFile(s.bootFile()).value_or("");
        const auto t2 = Clock::now();
        const bool wrote = bool(platform::writeFileAtomic(s.bootFile(), bytes));
        const auto t3 = Clock::now();
        if (!saved || !wrote || bytes != s.bootText) {
            state.SkipWithError("the boot file was not written as loaded");
            return;
        }
        save += t1 - t0;
        write += t3 - t2;
        state.SetIterationTime(seconds(t1 - t0));
    }
    const double n = double(state.iterations());
    state.counters["save_ms"] = 1000 * seconds(save) / n;
    state.counters["write_ms"] = 1000 * seconds(write) / n;
    state.counters["ratio"] = seconds(save) / seconds(write);
}

BENCHMARK(BM_SaveBootFileAgainstItsWrite)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
