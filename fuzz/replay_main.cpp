// Runs a fuzz target over files and folders of inputs, once each, for builds
// without libFuzzer (the corpus replay of the test run).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Defined by the fuzz target linked in, so one build replays one target.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
int runFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", p.c_str());
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    int failures = 0, runs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            std::vector<std::filesystem::path> files;
            for (const auto& e : std::filesystem::recursive_directory_iterator(arg))
                if (e.is_regular_file()) files.push_back(e.path());
            // Directory iteration has no specified order; sorting makes each replay run the inputs
            // in the same sequence.
            std::sort(files.begin(), files.end());
            // The comma keeps both updates in the loop body; an unreadable file counts as a run
            // and as a failure.
            for (const auto& f : files) failures += runFile(f), ++runs;
        } else {
            failures += runFile(arg), ++runs;
        }
    }
    std::fprintf(stderr, "replayed %d inputs\n", runs);
    // The target's return value is ignored and a broken property aborts the process, so 1 here
    // means that some input could not be read.
    return failures ? 1 : 0;
}
