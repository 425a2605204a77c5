// Loading, refreshing and saving primary zones of 10,000, 100,000 and
// 1,000,000 records of every kind (RP and TXT pairs included), next to
// named-checkzone reading the same files.
//
// Targets: LoadZone + RefreshZoneViews take no longer than named-checkzone on
// the same file; the cost per record stays flat from size to size; the peak
// memory of load + refresh stays under four times the file's size. The
// benchmarks report the figures as counters; a summary table at the end sets
// them side by side.
//
// Peak memory is measured twice: by a counting allocator in this process
// (bytes the allocator really hands out, malloc_usable_size), and as the
// resident-set peak of a fresh child process that only loads and refreshes
// the zone (/proc/self/status VmHWM less VmRSS before the load; getrusage
// would carry the parent's peak over the exec), less what a tiny zone costs.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/checkzone.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/server_fixture.h"
#include "tests/support/tempdir.h"
#include "zones/zonefile.h"

// The scripted dialog port of the tests, compiled in here so that it follows
// the port's interface; with no answers queued, any question box during a load
// throws and stops the benchmark.
#include "tests/support/scripted_prompter.cpp"

// --- counting allocator ---

namespace {
std::atomic<long long> gLive{0};
std::atomic<long long> gPeak{0};

void* countedAlloc(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    long long now =
        gLive.fetch_add((long long)malloc_usable_size(p), std::memory_order_relaxed) + (long long)malloc_usable_size(p);
    long long peak = gPeak.load(std::memory_order_relaxed);
    while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {}
    return p;
}
void countedFree(void* p) {
    if (!p) return;
    gLive.fetch_sub((long long)malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}
}  // namespace

void* operator new(size_t n) { return countedAlloc(n); }
void* operator new[](size_t n) { return countedAlloc(n); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, size_t) noexcept { countedFree(p); }
void operator delete[](void* p, size_t) noexcept { countedFree(p); }

namespace {

using namespace vardolin;
namespace fs = std::filesystem;

const char* gSelf = nullptr;  // this program, for the child measurements

// A data directory with one zone of `records` records in the saved layout.
struct Zone {
    testing::TempDir dir;
    std::string file;  // host path of the zone file
    size_t bytes = 0;
};

// Per hundred records: 1 MX, 71 A, 14 CNAME, 7 RP + 7 TXT; plus two NS with
// their addresses.
Zone& zoneOf(int records) {
    static std::map<int, std::unique_ptr<Zone>> made;
    auto& slot = made[records];
    if (slot) return *slot;
    slot = std::make_unique<Zone>();
    Zone& zf = *slot;
    fs::create_directories(zf.dir / "DNS");
    fs::create_directories(zf.dir / "WINNT");
    platform::writeFileAtomic(zf.dir / "DNS/zone.tld.DNS", "");

    testing::ScriptedPrompter p;
    Workspace ws(p);
    testing::selectZoneTld(ws, zf.dir.path());
    auto& z = ws.createprimary;
    z.dnsname = "zone.tld";
    z.sourceofauth = {"zone.tld.", "ns1.zone.tld.", "hostmaster.zone.tld.", "1", "10800", "3600", "604800", "86400"};
    z.nameservers = {"zone.tld.     IN     NS     ns1.zone.tld.", "zone.tld.     IN     NS     ns2.zone.tld."};
    z.hostaddrs = {"ns1.zone.tld.     IN     A     10.255.0.1 ", "ns2.zone.tld.     IN     A     10.255.0.2 "};
    int hosts = 0;
    auto host = [](int i) { return "host" + std::to_string(i) + ".zone.tld."; };
    for (int i = 0; i < records; ++i) {
        const int slotNo = i % 100;
        // Mail servers all belong to the zone's own name; a name server keeps
        // one name's records under 64 KiB, so at most 1000 of them.
        if (slotNo == 0 && z.mailservers.size() < 1000) {
            z.mailservers.push_back("zone.tld.     IN     MX     " + std::to_string(i / 100 % 65536) + "     " +
                                    host(hosts ? hosts - 1 : 0) + " ");
        } else if (slotNo <= 71) {
            z.hostaddrs.push_back(host(hosts) + "     IN     A     10." + std::to_string(hosts / 65536 % 256) + "." +
                                  std::to_string(hosts / 256 % 256) + "." + std::to_string(hosts % 256) + " ");
            ++hosts;
        } else if (slotNo <= 85) {
            z.aliases.push_back("www" + std::to_string(i) + ".zone.tld.     IN     CNAME     " + host(i % (hosts + 1)) +
                                " ");
        } else if (slotNo % 2 == 0) {
            const std::string who = "person" + std::to_string(i);
            z.responsible.push_back(who + "     IN     RP     " + who + ".zone.tld.  " + who + ".zone.tld. ");
            z.textfiles.push_back(who + "     IN     TXT     \"Room " + std::to_string(i % 500) + ", ext " +
                                  std::to_string(i) + "\" ");
        }
    }
    // The first MX may name a host that comes later: make it ns1.
    if (!z.mailservers.empty()) z.mailservers[0] = "zone.tld.     IN     MX     0     ns1.zone.tld. ";
    if (!SaveZone(ws)) throw std::runtime_error("cannot write the benchmark zone");
    zf.file = (zf.dir / "DNS/zone.tld.DNS").string();
    zf.bytes = fs::file_size(zf.file);
    return zf;
}

int recordsOf(const Workspace& ws) {
    const auto& z = ws.createprimary;
    return int(z.nameservers.size() + z.mailservers.size() + z.hostaddrs.size() + z.aliases.size() +
               z.responsible.size() + z.textfiles.size());
}

void releaseZone(Workspace& ws) {
    auto& z = ws.createprimary;
    for (auto* v : {&z.sourceofauth, &z.soadisplay}) std::vector<std::string>().swap(*v);
    for (auto* v : {&z.nameservers, &z.mailservers, &z.hostaddrs, &z.aliases, &z.responsible, &z.textfiles}) v->clear();
    for (auto* v : {&z.nameserversdisplay, &z.mailserversdisplay, &z.hostaddrsdisplay, &z.aliasesdisplay,
                    &z.responsibledisplay, &z.textfilesdisplay})
        v->clear();
}

struct Figures {
    double loadNsPerRecord = 0, loadMs = 0, checkMs = 0, saveMs = 0;
    double allocPeakX = 0, rssPeakX = 0;
    size_t bytes = 0;
    int records = 0;
};
std::map<int, Figures> gFigures;

// A value of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKiB(const char* key) {
    auto text = platform::readFile("/proc/self/status");
    if (!text) return -1;
    auto p = text->find(std::string(key) + ":");
    if (p == std::string::npos) return -1;
    return std::strtol(text->c_str() + p + std::strlen(key) + 1, nullptr, 10);
}

// Growth of the resident set (KiB) of a fresh process while it loads and
// refreshes the zone under `root`: its peak (VmHWM) after the work less its
// resident set before it. A fresh process, because the peak of this one
// already holds the benchmarks' own zones.
long childPeakKiB(const std::string& root) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::execl(gSelf, gSelf, "--load-only", root.c_str(), (char*)nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    ::close(fds[0]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) return -1;
    return std::strtol(out.c_str(), nullptr, 10);
}

// Loads 'zone.tld' and fills its display lists once per iteration, the
// previous load released outside the timing. Returns the largest allocation
// peak of one load above what was live before it.
long long timeLoads(benchmark::State& state, Workspace& ws) {
    long long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        releaseZone(ws);
        const long long base = gLive.load();
        gPeak.store(base);
        state.ResumeTiming();
        if (!LoadZone(ws, "zone.tld.dns", "zone.tld")) state.SkipWithError("load failed");
        RefreshZoneViews(ws);
        state.PauseTiming();
        peak = std::max(peak, gPeak.load() - base);
        state.ResumeTiming();
    }
    return peak;
}

void BM_LoadAndRefresh(benchmark::State& state) {
    const int n = int(state.range(0));
    Zone& zf = zoneOf(n);
    testing::ScriptedPrompter p;
    Workspace ws(p);
    testing::selectZoneTld(ws, zf.dir.path());
    const long long peak = timeLoads(state, ws);
    if (!p.transcript.empty()) state.SkipWithError(("unexpected box: " + p.transcript[0]).c_str());
    const int records = recordsOf(ws);
    state.SetItemsProcessed(state.iterations() * records);
    state.SetBytesProcessed(state.iterations() * int64_t(zf.bytes));
    state.counters["records"] = records;
    state.counters["file_MB"] = double(zf.bytes) / 1e6;
    state.counters["alloc_peak_x_file"] = double(peak) / double(zf.bytes);
    auto& f = gFigures[n];
    f.bytes = zf.bytes;
    f.records = records;
    f.allocPeakX = double(peak) / double(zf.bytes);
}

void BM_NamedCheckzone(benchmark::State& state) {
    const int n = int(state.range(0));
    Zone& zf = zoneOf(n);
    for (auto _ : state) {
        auto r = testing::checkZone("zone.tld", zf.file);
        if (!r.ok()) state.SkipWithError(("named-checkzone: " + r.output).c_str());
    }
    state.counters["file_MB"] = double(zf.bytes) / 1e6;
}

void BM_SaveZone(benchmark::State& state) {
    const int n = int(state.range(0));
    Zone& zf = zoneOf(n);
    testing::ScriptedPrompter p;
    Workspace ws(p);
    testing::selectZoneTld(ws, zf.dir.path());
    if (!LoadZone(ws, "zone.tld.dns", "zone.tld")) state.SkipWithError("load failed");
    RefreshZoneViews(ws);
    long long peak = 0, extra = 0;
    for (auto _ : state) {
        const long long base = gLive.load();
        gPeak.store(base);
        if (!SaveZone(ws)) state.SkipWithError("save failed");
        peak = std::max(peak, gPeak.load());
        extra = std::max(extra, gPeak.load() - base);
    }
    state.SetItemsProcessed(state.iterations() * recordsOf(ws));
    // Everything the process holds at the save's peak (the loaded zone with
    // its display lists included), and what the save adds to it.
    state.counters["save_peak_alloc_x_file"] = double(peak) / double(zf.bytes);
    state.counters["save_extra_alloc_x_file"] = double(extra) / double(zf.bytes);
}

// A file written elsewhere: every RP line before every TXT line, so each RP
// has to look ahead for its text. The pairing must stay linear.
void BM_LoadRpBeforeTxt(benchmark::State& state) {
    const int pairs = int(state.range(0));
    testing::TempDir dir;
    fs::create_directories(dir / "DNS");
    std::string text =
        "@ IN SOA ns1.zone.tld. hostmaster.zone.tld. (\r\n1\r\n2\r\n3\r\n4\r\n5 )\r\n"
        "@     IN     NS     ns1.zone.tld.\r\n";
    for (int i = 0; i < pairs; ++i) {
        const std::string who = "person" + std::to_string(i);
        text += who + "     IN     RP     " + who + ".zone.tld.  " + who + ".zone.tld. \r\n";
    }
    for (int i = 0; i < pairs; ++i)
        text += "person" + std::to_string(i) + "     IN     TXT     \"Room 12, ext " + std::to_string(i) + "\" \r\n";
    platform::writeFileAtomic(dir / "DNS/zone.tld.DNS", text);
    testing::ScriptedPrompter p;
    Workspace ws(p);
    testing::selectZoneTld(ws, dir.path());
    const long long peak = timeLoads(state, ws);
    if (ws.createprimary.responsible.size() != size_t(pairs)) state.SkipWithError("pairs lost");
    state.SetItemsProcessed(state.iterations() * pairs);
    state.counters["alloc_peak_x_file"] = double(peak) / double(text.size());
}
BENCHMARK(BM_LoadRpBeforeTxt)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond);

constexpr int kSizes[] = {10000, 100000, 1000000};

void sizes(benchmark::internal::Benchmark* b) {
    for (int n : kSizes) b->Arg(n);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_LoadAndRefresh)->Apply(sizes);
BENCHMARK(BM_NamedCheckzone)->Apply(sizes);
BENCHMARK(BM_SaveZone)->Apply(sizes);

// Wall time of one call, best of `runs`.
template <class F>
double bestMs(int runs, F&& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

void summary() {
    std::printf("\nzone file summary (best of 3 wall-clock runs each)\n");
    std::printf("%9s %9s %12s %12s %7s %10s %9s %11s %10s\n", "records", "file MB", "load+view ms", "checkzone ms",
                "ratio", "ns/record", "save ms", "alloc peak", "rss peak");
    // What any load costs whatever the size (code and library pages touched
    // for the first time), measured on a zone of 100 records.
    const long fixedKiB = childPeakKiB(zoneOf(100).dir.path().string());
    for (int n : kSizes) {
        Zone& zf = zoneOf(n);
        testing::ScriptedPrompter p;
        Workspace ws(p);
        testing::selectZoneTld(ws, zf.dir.path());
        Figures& f = gFigures[n];
        f.bytes = zf.bytes;
        f.loadMs = bestMs(3, [&] {
            releaseZone(ws);
            LoadZone(ws, "zone.tld.dns", "zone.tld");
            RefreshZoneViews(ws);
        });
        f.records = recordsOf(ws);
        f.saveMs = bestMs(3, [&] { SaveZone(ws); });
        f.checkMs = bestMs(3, [&] { testing::checkZone("zone.tld", zf.file); });
        if (f.allocPeakX == 0) {
            releaseZone(ws);
            const long long base = gLive.load();
            gPeak.store(base);
            LoadZone(ws, "zone.tld.dns", "zone.tld");
            RefreshZoneViews(ws);
            f.allocPeakX = double(gPeak.load() - base) / double(zf.bytes);
        }
        const long kib = childPeakKiB(zf.dir.path().string());
        f.rssPeakX = kib < 0 || fixedKiB < 0 ? -1 : double(kib - fixedKiB) * 1024.0 / double(zf.bytes);
        std::printf("%9d %9.1f %12.1f %12.1f %7.3f %10.0f %9.1f %10.2fx %9.2fx\n", f.records, double(f.bytes) / 1e6,
                    f.loadMs, f.checkMs, f.loadMs / f.checkMs, f.loadMs * 1e6 / f.records, f.saveMs, f.allocPeakX,
                    f.rssPeakX);
    }
    std::printf("ratio = (LoadZone + RefreshZoneViews) / named-checkzone; peaks are multiples of the file size\n");
}

}  // namespace

int main(int argc, char** argv) {
    gSelf = argv[0];
    if (argc == 3 && std::string(argv[1]) == "--load-only") {
        testing::ScriptedPrompter p;
        Workspace ws(p);
        testing::selectZoneTld(ws, argv[2]);
        const long before = statusKiB("VmRSS");
        if (!LoadZone(ws, "zone.tld.dns", "zone.tld")) return 1;
        RefreshZoneViews(ws);
        std::printf("%ld\n", statusKiB("VmHWM") - before);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    return 0;
}
