// Work on a numbered run of items whose heavy part is independent from item
// to item (reading and parsing files, formatting texts) while what follows
// from each must still happen one item at a time and in order (messages,
// progress, writing files, a stop point per item).
//
// runOrdered(n, threads, ahead, work, take) calls work(i) for each i on up to
// `threads` worker threads, at most `ahead` items in front of the one being
// taken, and take(i, result) on the calling thread for i = 0, 1, ... in
// order. take returns false to stop: no item after it is taken, no new work
// starts, and the workers end before runOrdered returns. Fewer than two
// threads, or fewer than two items, run everything on the calling thread,
// work(i) then take(i) for each in turn.
//
// work must not touch what take changes. An exception thrown by work(i) is
// thrown again on the calling thread in place of take(i); one thrown by take
// stops the run the same way and goes on to the caller.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace vardolin::platform {

// The threads worth using for such work on this computer: its processors, at
// most `most`, at least one.
inline unsigned workThreads(unsigned most = 8) {
    const unsigned n = std::thread::hardware_concurrency();
    return std::max(1u, std::min(n == 0 ? 1u : n, most));
}

template <class Work, class Take>
bool runOrdered(size_t n, unsigned threads, size_t ahead, Work&& work, Take&& take) {
    using Result = decltype(work(size_t{0}));
    const auto inTurn = [&] {
        for (size_t i = 0; i < n; ++i) {
            Result r = work(i);
            if (!take(i, r)) return false;
        }
        return true;
    };
    if (threads < 2 || n < 2) return inTurn();
    ahead = std::max<size_t>(ahead, threads);
    threads = static_cast<unsigned>(std::min<size_t>(threads, n));

    struct Slot {
        std::optional<Result> result;
        std::exception_ptr error;
        bool ready = false;
    };
    std::vector<Slot> slots(ahead);
    std::mutex m;
    std::condition_variable room, done;  // a slot freed / a result ready
    size_t next = 0;                     // the next item to start
    size_t taken = 0;                    // items taken so far
    bool stop = false;

    auto worker = [&] {
        std::unique_lock<std::mutex> lock(m);
        while (true) {
            room.wait(lock, [&] { return stop || next >= n || next < taken + ahead; });
            if (stop || next >= n) return;
            const size_t i = next++;
            lock.unlock();
            std::optional<Result> r;
            std::exception_ptr error;
            try {
                r.emplace(work(i));
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            Slot& s = slots[i % ahead];
            s.result = std::move(r);
            s.error = error;
            s.ready = true;
            done.notify_one();  // only the taker waits for results
        }
    };

    std::vector<std::thread> pool;
    pool.reserve(threads);
    try {
        for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    } catch (...) {
        // Fewer threads than asked for: the ones there do the work.
    }
    if (pool.empty()) return inTurn();
    bool all = true;
    std::exception_ptr thrown;
    try {
        for (size_t i = 0; i < n; ++i) {
            std::optional<Result> r;
            {
                std::unique_lock<std::mutex> lock(m);
                Slot& s = slots[i % ahead];
                done.wait(lock, [&] { return s.ready; });
                if (s.error) std::rethrow_exception(s.error);
                r = std::move(s.result);
                s = Slot{};
            }
            const bool more = take(i, *r);
            {
                std::lock_guard<std::mutex> lock(m);
                ++taken;
            }
            room.notify_one();  // one slot freed: one more item may start
            if (!more) {
                all = false;
                break;
            }
        }
    } catch (...) {
        thrown = std::current_exception();
        all = false;
    }
    {
        std::lock_guard<std::mutex> lock(m);
        stop = true;
    }
    room.notify_all();
    for (auto& t : pool) t.join();
    if (thrown) std::rethrow_exception(thrown);
    return all;
}

}  // namespace vardolin::platform
