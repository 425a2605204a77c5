// A work monitor for tests of long work: it asks the work to stop once
// `limit` steps are behind.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/workstep.h"

namespace vardolin::testing {

class StopAfter : public WorkMonitor {
public:
    explicit StopAfter(size_t limit) : limit_(limit) {}
    void step(size_t done, size_t, std::string_view) override { done_ = done; }
    bool stopRequested() const override { return done_ >= limit_; }

private:
    size_t limit_;
    size_t done_ = 0;
};

}  // namespace vardolin::testing
