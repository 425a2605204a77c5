// One long run at a time: a run that dispatches window events while it works
// (the reverse mapping generator, an import) holds Workspace::busy for its
// length, and a second run refuses to start while the flag is held.
#pragma once

namespace vardolin {

class BusyRun {
public:
    // Holds `flag` unless it is already set (refused()).
    explicit BusyRun(bool& flag) : flag_(flag), held_(!flag) {
        if (held_) flag_ = true;
    }
    ~BusyRun() {
        if (held_) flag_ = false;
    }
    BusyRun(const BusyRun&) = delete;
    BusyRun& operator=(const BusyRun&) = delete;

    // True when another run held the flag: this one must not start.
    bool refused() const { return !held_; }

private:
    bool& flag_;
    bool held_;
};

}  // namespace vardolin
