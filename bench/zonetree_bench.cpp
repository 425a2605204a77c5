// Opening a zone node of the primary tree: the zone is loaded, its display
// lists refreshed and its record nodes built, for zones of 1,000, 10,000 and
// 100,000 host records (plus a few of every other kind). Target: a zone of
// 100,000 hosts opens in well under one second, and the cost per record stays
// flat from size to size.
//
// Also: rebuilding the tree for 1,000 and 10,000 zones (FillPrimaryTree), and
// the record-node changes of the editors at the end of a large category.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"
#include "zones/zonefile.h"
#include "zones/zonetree.h"

// The scripted dialog port of the tests; with no answers queued, any box
// shown during a run throws and stops the benchmark.
#include "tests/support/scripted_prompter.cpp"

namespace {

using namespace vardolin;

std::string zoneText(int hosts) {
    std::string t;
    t.reserve(size_t(hosts) * 48 + 1024);
    auto put = [&](const std::string& l) { t += l + "\r\n"; };
    put(";[SOA]");
    put("big.tld. IN     SOA     ns1.big.tld. admin.big.tld. (");
    for (const char* n : {"1", "3600", "600", "86400", "3600 )"}) put(n);
    put("big.tld.     IN     NS     ns1.big.tld.");
    put("big.tld.     IN     MX     10     mail.big.tld. ");
    for (int i = 0; i < hosts; ++i)
        put("h" + std::to_string(i) + ".big.tld.     IN     A     10." + std::to_string((i >> 16) & 255) + "." +
            std::to_string((i >> 8) & 255) + "." + std::to_string(i & 255) + " ");
    put("www.big.tld.     IN     CNAME     h0.big.tld. ");
    put("john     IN     RP     john.big.tld.  john.big.tld. ");
    put("john     IN     TXT     \"ext1234\" ");
    return t;
}

struct Server {
    testing::TempDir dir;
    testing::ScriptedPrompter p;
    Workspace ws{p};
    PrimaryTree tree;
    std::vector<Subscription> follow;

    explicit Server(int hosts) {
        ws.drives.set('C', (dir / "c").string());
        ws.maindata.datapath = "C:\\dns\\";
        dir.write("c/dns/big.tld.DNS", zoneText(hosts));
        ws.maindata.primdns = {"big.tld"};
        ws.maindata.primfiles = {"big.tld.dns"};
        follow = FollowPrimaryTree(ws, tree);
        FillPrimaryTree(ws, tree);
    }
};

void BM_OpenZone(benchmark::State& state) {
    const int hosts = int(state.range(0));
    Server s(hosts);
    for (auto _ : state) {
        TreeView1Expanding(s.ws, s.tree, NodeRef{0});
        benchmark::DoNotOptimize(s.tree.TreeView1[0].children[3].children.data());
    }
    if (s.tree.TreeView1[0].children[3].children.size() != size_t(hosts)) state.SkipWithError("wrong node count");
    state.SetItemsProcessed(state.iterations() * hosts);
    state.counters["ns_per_host"] =
        benchmark::Counter(double(hosts), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenZone)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FillPrimaryTree(benchmark::State& state) {
    testing::ScriptedPrompter p;
    Workspace ws{p};
    PrimaryTree tree;
    for (int i = 0; i < state.range(0); ++i) {
        ws.maindata.primdns.push_back("zone" + std::to_string(i * 7919 % 100003) + ".tld");
        ws.maindata.primfiles.push_back(ws.maindata.primdns.back() + ".dns");
    }
    for (auto _ : state) FillPrimaryTree(ws, tree);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillPrimaryTree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A record node added at the end of 100,000 siblings and removed again, as
// New and Delete through an editor do.
void BM_AddAndRemoveRecordNode(benchmark::State& state) {
    Server s(100000);
    TreeView1Expanding(s.ws, s.tree, NodeRef{0});
    const int last = int(s.tree.TreeView1[0].children[3].children.size());
    for (auto _ : state) {
        TreeView1MouseDown(s.ws, s.tree, true, 0, 0, NodeRef{0, 3, -1});
        AddRecordNode(s.tree, "new.big.tld.");
        TreeView1MouseDown(s.ws, s.tree, true, 0, 0, NodeRef{0, 3, last});
        RemoveClickedNode(s.tree);
    }
}
BENCHMARK(BM_AddAndRemoveRecordNode)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
