// Driver of the boot file benchmark: one process that loads a server's boot
// file as a server selection does (every zone file looked for, the file
// written back).
//
//   drive_bootload ROOT
#include <cstdio>

#include "bench/drive.h"
#include "server/bootfile.h"

int main(int argc, char** argv) {
    using namespace vardolin;
    if (argc < 2) bench::fail("usage: drive_bootload ROOT");
    bench::QuietPrompter p;
    Workspace ws(p);
    bench::selectServer(ws, argv[1]);
    if (!LoadBootFile(ws, false)) bench::fail("the boot file did not load");
    std::printf("primary=%zu secondary=%zu\n", ws.maindata.primdns.size(), ws.maindata.secdns.size());
    return 0;
}
