// The lines of an output memo on the "Utilities" pages. The window shows them;
// `generation` changes whenever the memo is emptied or replaced, so a view can
// append only what is new and redraw only after a clear.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vardolin {

struct MemoLines {
    std::vector<std::string> lines;
    uint64_t generation = 0;

    void add(std::string line) { lines.push_back(std::move(line)); }
    void clear() {
        lines.clear();
        ++generation;
    }
    void assign(std::vector<std::string> replacement) {
        lines = std::move(replacement);
        ++generation;
    }
    bool empty() const { return lines.empty(); }
};

}  // namespace vardolin
