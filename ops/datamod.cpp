/*
 * Gates the handler by the switch and tells the scheduler of real changes.
 */
#include "ops/datamod.h"

namespace vardolin {

void Timer::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (scheduler) scheduler(on);
}

void Timer::fire() {
    if (!enabled_) return;
    if (onTimer) onTimer();
}

}  // namespace vardolin
