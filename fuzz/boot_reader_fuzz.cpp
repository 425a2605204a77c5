// A boot file of any bytes: the load never crashes, and when it loads, the
// file the program writes back loads again and is written again unchanged.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "server/bootfile.h"

using namespace vardolin;

namespace {
std::optional<std::string> loadAndSave() {
    fuzzing::QuietPrompter p;
    Workspace ws{p};
    fuzzing::setUpServer(ws);
    if (!LoadBootFile(ws, true)) return std::nullopt;
    if (!SaveBootFile(ws)) return std::nullopt;
    return platform::readFile(fuzzing::scratchRoot() / "c/WINNT/named.boot");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::writeScratch("c/WINNT/named.boot", std::string_view(reinterpret_cast<const char*>(data), size));
    const auto first = loadAndSave();
    if (!first) return 0;
    const auto second = loadAndSave();
    if (!second || *second != *first) std::abort();
    return 0;
}
