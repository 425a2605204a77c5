// Saves files through the atomic writes, for tests that kill it part-way or
// run it beside other saves.
//
//   atomic_save_helper zone FILE GENERATION
//       writes the zone text of that generation (zone_text.h) into FILE, line
//       by line as the zone writer does; exit status 0 when it was saved.
//   atomic_save_helper many FOLDER COUNT
//       makes COUNT small saves into files of FOLDER; exit status is the number
//       of saves that failed (at most 100).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "tests/platform/zone_text.h"

using namespace vardolin;

int main(int argc, char** argv) {
    if (argc != 4) return 100;
    const std::string mode = argv[1];
    const std::filesystem::path where = argv[2];
    const unsigned n = unsigned(std::strtoul(argv[3], nullptr, 10));
    if (mode == "zone") {
        platform::AtomicFile file(where);
        for (unsigned k = 0, lines = testing::zoneLineCount(n); k < lines; ++k) file.write(testing::zoneLine(n, k));
        auto r = file.commit();
        if (!r) std::fprintf(stderr, "%s\n", r.error.c_str());
        return r ? 0 : 1;
    }
    if (mode == "many") {
        int failed = 0;
        for (unsigned i = 0; i < n; ++i) {
            auto r = platform::writeFileAtomic(where / ("helper" + std::to_string(i % 3) + ".txt"),
                                               "save " + std::to_string(i) + "\r\n");
            if (!r) {
                std::fprintf(stderr, "%s\n", r.error.c_str());
                if (++failed == 100) break;
            }
        }
        return failed;
    }
    return 100;
}
