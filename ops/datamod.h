// The data module's timers: `servertimer` (clears the status bar after a
// server command) and `cachetimer` (copies a downloaded root cache into the
// data directory).
//
// A Timer is the logic's view of a timer: an interval, an enabled switch and
// an OnTimer handler. What makes it fire is plugged in from outside: the
// window layer connects a real timer through `scheduler`, and tests call
// fire() themselves instead of waiting.
#pragma once

#include <functional>

namespace vardolin {

class Timer {
public:
    explicit Timer(int intervalMs) : interval_(intervalMs) {}

    int interval() const { return interval_; }
    bool enabled() const { return enabled_; }

    // Enabling a timer that is already enabled leaves its running interval
    // alone (it does not start counting again).
    void setEnabled(bool on);

    // Runs the handler when the timer is enabled (the scheduler calls this when
    // the interval has passed; tests call it directly).
    void fire();

    // The OnTimer handler.
    std::function<void()> onTimer;

    // Told of every change of the switch: start counting on true, stop on false.
    std::function<void(bool enabled)> scheduler;

private:
    int interval_;
    bool enabled_ = false;
};

struct Tdatamod {
    Timer servertimer{10000};
    Timer cachetimer{3000};
};

}  // namespace vardolin
