#include "platform/orderedwork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using vardolin::platform::runOrdered;

namespace {

// Items are taken in order and each once, on the calling thread, whatever
// order the workers finish in; no item starts more than `ahead` in front of
// the last one taken.
TEST(OrderedWork, TakesEveryResultInOrderOnTheCallingThread) {
    for (unsigned threads : {1u, 2u, 8u}) {
        for (size_t n : {0u, 1u, 2u, 7u, 500u}) {
            const size_t ahead = 5;
            std::atomic<size_t> taken{0};
            std::atomic<bool> tooFar{false};
            std::vector<std::string> got;
            const auto caller = std::this_thread::get_id();
            bool onCaller = true;
            const bool all = runOrdered(
                n, threads, ahead,
                [&](size_t i) {
                    if (i >= taken.load() + std::max<size_t>(ahead, threads)) tooFar = true;
                    // Later items finish first now and then.
                    if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
                    return std::to_string(i);
                },
                [&](size_t i, std::string& r) {
                    onCaller = onCaller && std::this_thread::get_id() == caller;
                    EXPECT_EQ(r, std::to_string(i));
                    got.push_back(std::move(r));
                    ++taken;
                    return true;
                });
            EXPECT_TRUE(all);
            ASSERT_EQ(got.size(), n) << threads;
            for (size_t i = 0; i < n; ++i) EXPECT_EQ(got[i], std::to_string(i));
            EXPECT_TRUE(onCaller);
            EXPECT_FALSE(tooFar) << threads << " threads, " << n << " items";
        }
    }
}

// A take that says stop ends the run there: nothing after it is taken, work
// stops within the window, and the call comes back false.
TEST(OrderedWork, AStopTakesNothingAfterItAndStartsLittleMore) {
    for (unsigned threads : {1u, 4u}) {
        std::atomic<size_t> started{0};
        size_t last = 0;
        const bool all = runOrdered(
            1000, threads, 8,
            [&](size_t i) {
                ++started;
                return i;
            },
            [&](size_t i, size_t&) {
                last = i;
                return i < 10;
            });
        EXPECT_FALSE(all);
        EXPECT_EQ(last, 10u);
        EXPECT_LE(started.load(), 10u + 1 + 8) << threads;
    }
}

// A failed item is reported where it would have been taken: the items before
// it are taken, none after it.
TEST(OrderedWork, AWorkFailureIsThrownInPlaceOfItsItem) {
    for (unsigned threads : {1u, 4u}) {
        std::vector<size_t> got;
        EXPECT_THROW(runOrdered(
                         100, threads, 8,
                         [](size_t i) {
                             if (i == 42) throw std::runtime_error("no room");
                             return i;
                         },
                         [&](size_t i, size_t&) {
                             got.push_back(i);
                             return true;
                         }),
                     std::runtime_error);
        ASSERT_EQ(got.size(), 42u) << threads;
        EXPECT_EQ(got.back(), 41u);
    }
}

}  // namespace
