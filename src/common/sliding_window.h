#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

class QThreadPool;

namespace orvanta {

// Runs job(0) … job(count-1) with at most `width` in flight. The next job starts as soon as one
// finishes. onCompleted(i) is called on the calling thread, one call at a time, in the order the
// jobs complete. Once `stop` is requested no further job starts, jobs already running are
// waited for (they may hold references to the caller's data), and their results are not
// handed over. Returns false when it was stopped before every result was handed over.
//
// Jobs run on `pool` when given, otherwise on threads of their own; do not pass a pool whose
// threads the caller itself occupies.
bool runSlidingWindow(std::size_t count, std::size_t width,
                      const std::function<void(std::size_t)>& job,
                      const std::function<void(std::size_t)>& onCompleted,
                      std::stop_token stop = {}, QThreadPool* pool = nullptr);

// Typed form: job(i) returns a T, sink(i, T&&) receives it on the calling thread.
template <class T, class Job, class Sink>
bool slidingWindow(std::size_t count, std::size_t width, Job&& job, Sink&& sink,
                   std::stop_token stop = {}, QThreadPool* pool = nullptr)
{
    std::vector<std::optional<T>> slots(count);
    return runSlidingWindow(
        count, width, [&](std::size_t i) { slots[i].emplace(job(i)); },
        [&](std::size_t i) {
            sink(i, std::move(*slots[i]));
            slots[i].reset();
        },
        std::move(stop), pool);
}

} // namespace orvanta
