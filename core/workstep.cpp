/*
 * Holds one monitor pointer per thread, which scopes install and put back in nesting order, so
 * steps report to their own thread's innermost monitor.
 */
#include "core/workstep.h"

namespace vardolin {

namespace {
thread_local WorkMonitor* current = nullptr;
}  // namespace

WorkScope::WorkScope(WorkMonitor& monitor) : previous_(current) { current = &monitor; }

WorkScope::~WorkScope() { current = previous_; }

WorkMonitor* CurrentWorkMonitor() { return current; }

bool WorkStep(size_t done, size_t total, std::string_view what) {
    if (!current) return true;
    current->step(done, total, what);
    // Asked after the report, so a stop requested during step() counts at once.
    return !current->stopRequested();
}

bool WorkStopRequested() { return current && current->stopRequested(); }

}  // namespace vardolin
