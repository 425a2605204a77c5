// Long work (a backup of thousands of files, a server load) tells whoever
// runs it how far it has come, and stops early when asked to, at the points
// where stopping leaves every file whole. The logic calls WorkStep() at such
// points; whoever runs the work (the windows run it on a worker thread with a
// progress window and Cancel) installs a WorkMonitor on that thread. Without
// one (the command line, most tests) the steps report nowhere and never stop.
#pragma once

#include <cstddef>
#include <string_view>

namespace vardolin {

class WorkMonitor {
public:
    virtual ~WorkMonitor() = default;
    // `done` of `total` steps are behind; `what` names the step ahead (may be
    // empty).
    virtual void step(size_t done, size_t total, std::string_view what) = 0;
    // True once the user asked the work to stop.
    virtual bool stopRequested() const = 0;
};

// The monitor of the work running on the calling thread for the lifetime of
// the scope (the one before it comes back afterwards).
class WorkScope {
public:
    explicit WorkScope(WorkMonitor& monitor);
    ~WorkScope();
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;

private:
    WorkMonitor* previous_;
};

// The calling thread's monitor, null when none.
WorkMonitor* CurrentWorkMonitor();

// A point where the work may stop with every file whole: reports the step and
// returns false when the work is to stop there.
bool WorkStep(size_t done, size_t total, std::string_view what = {});

// True once the work running on this thread was asked to stop.
bool WorkStopRequested();

}  // namespace vardolin
