// Scratch runs: a piece of work run in a child process that sees the real
// folders it may write (settings, data folder, the servers' folders) through a
// private overlay, so that whatever it writes lands in a throw-away layer and
// the real files stay as they are. The child can compare what it wrote with
// what was there and print unified diffs.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vardolin::cli {

struct ScratchResult {
    int code = 3;         // the work's exit code; 3 when the scratch run itself failed
    std::string out;      // what the work wrote on standard output
    std::string err;      // ... and on standard error
    std::string diffs;    // unified diffs of the files it changed (when asked)
    std::string failure;  // why the scratch run could not be made; empty when it ran
};

// Runs `work` in a child process in which every folder of `guarded` (and
// everything below it) is covered by a scratch layer. A guarded folder that
// does not exist yet is covered through its nearest existing parent. With
// `wantDiffs` the child lists every file it changed, created or removed under
// the guarded folders as a unified diff (labels: the real path).
ScratchResult RunInScratch(const std::vector<std::filesystem::path>& guarded, bool wantDiffs,
                           const std::function<int()>& work);

}  // namespace vardolin::cli
