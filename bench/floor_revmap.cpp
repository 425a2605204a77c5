// Floor of the reverse mapping benchmark: the I/O of a run and nothing more.
// Reads the boot file and every zone file it names, then writes the files a
// run writes (their bytes taken from REF, a copy of a run's output: the
// reverse zone files and named.boot), each once, flushed and renamed into
// place as the program writes them.
//
//   floor_revmap ROOT REF
#include <dirent.h>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/floor.h"

int main(int argc, char** argv) {
    using namespace vardolin::bench;
    if (argc < 3) return 2;
    const std::string root = argv[1], ref = argv[2];
    std::string boot, text;
    if (!readWhole(root + "/WINNT/named.boot", boot)) return 1;
    size_t read = 0;
    for (size_t b = 0; b < boot.size();) {
        size_t e = boot.find('\n', b);
        if (e == std::string::npos) e = boot.size();
        std::string_view l(boot.data() + b, e - b);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        if (l.starts_with("primary")) {
            const size_t sp = l.rfind(' ');
            const std::string file(l.substr(sp + 1));
            if (!isReverseName(file) && readWhole(root + "/DNS/" + file, text)) read += text.size();
        }
        b = e + 1;
    }
    size_t written = 0;
    for (const char* sub : {"DNS", "WINNT"}) {
        const std::string from = ref + "/" + sub, to = root + "/" + sub;
        DIR* d = ::opendir(from.c_str());
        if (!d) continue;
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.') continue;
            if (!readWhole(from + "/" + e->d_name, text)) continue;
            if (!writeReplacing(to, e->d_name, text)) return 1;
            ++written;
        }
        ::closedir(d);
    }
    std::printf("read_bytes=%zu files_written=%zu\n", read, written);
    return 0;
}
