// One node of a tree view of the main window (the primary and the secondary
// zone trees): caption, image index, expanded state, children.
#pragma once

#include <string>
#include <vector>

namespace vardolin {

struct TreeNode {
    std::string text;
    int imageIndex = 0;
    bool expanded = false;
    std::vector<TreeNode> children;
    // An entry the primary tree shows under "Other Records": the entry as the
    // file has it, all its lines (the caption shows only the first). Empty for
    // other nodes.
    std::string detail;
};

}  // namespace vardolin
