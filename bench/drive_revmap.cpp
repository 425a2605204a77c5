// Driver of the reverse mapping benchmark: one process that takes the
// catalogue from a server's boot file (its primary lines; the file itself is
// not rewritten by this step) and runs the reverse mapping generator.
//
//   drive_revmap ROOT
#include <cstdio>
#include <string>

#include "bench/drive.h"
#include "bench/floor.h"
#include "core/tld.h"
#include "reverse/revmap.h"

int main(int argc, char** argv) {
    using namespace vardolin;
    if (argc < 2) bench::fail("usage: drive_revmap ROOT");
    bench::QuietPrompter p;
    Workspace ws(p);
    const std::string root = argv[1];
    bench::selectServer(ws, root);
    RebuildTopList(ws.tldform);
    std::string boot;
    if (!bench::readWhole(root + "/WINNT/named.boot", boot)) bench::fail("no boot file");
    for (size_t b = 0; b < boot.size();) {
        size_t e = boot.find('\n', b);
        if (e == std::string::npos) e = boot.size();
        std::string_view l(boot.data() + b, e - b);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        if (l.starts_with("primary ")) {
            const size_t a = l.find_first_not_of(' ', 8), m = l.find(' ', a);
            const std::string zone(l.substr(a, m - a)), file(l.substr(l.find_first_not_of(' ', m)));
            if (bench::isReverseName(zone)) {
                ws.main.revprimlines.emplace_back(l);
                b = e + 1;
                continue;
            }
            ws.main.primlines.push_back(zone + "     " + file);
            ws.maindata.primdns.push_back(zone);
            ws.maindata.primfiles.push_back(file);
        } else if (l.starts_with("cache ")) {
            ws.main.commonlist.emplace_back(l.substr(l.rfind(' ') + 1));
        }
        b = e + 1;
    }
    ws.cwd = ws.maindata.datapath;
    if (!GenerateReverseMapping(ws)) bench::fail("reverse mapping stopped");
    std::printf("reverse_lines=%zu\n", ws.main.revprimlines.size());
    return 0;
}
