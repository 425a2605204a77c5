// Floor of the boot file benchmark: reads the boot file, looks for every zone
// file it names (one stat each) and writes the boot file back, flushed and
// renamed into place.
//
//   floor_bootload ROOT
#include <sys/stat.h>
#include <cstdio>
#include <string>

#include "bench/floor.h"

int main(int argc, char** argv) {
    using namespace vardolin::bench;
    if (argc < 2) return 2;
    const std::string root = argv[1];
    std::string boot;
    if (!readWhole(root + "/WINNT/named.boot", boot)) return 1;
    size_t found = 0;
    std::string path = root + "/DNS/";
    const size_t base = path.size();
    for (size_t b = 0; b < boot.size();) {
        size_t e = boot.find('\n', b);
        if (e == std::string::npos) e = boot.size();
        std::string_view l(boot.data() + b, e - b);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        if (l.starts_with("primary")) {
            path.resize(base);
            path.append(l.substr(l.rfind(' ') + 1));
            struct stat st {};
            if (::stat(path.c_str(), &st) == 0) ++found;
        }
        b = e + 1;
    }
    if (!writeReplacing(root + "/WINNT", "named.boot", boot)) return 1;
    std::printf("found=%zu\n", found);
    return 0;
}
