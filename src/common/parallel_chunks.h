#pragma once

#include <QThreadPool>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <latch>
#include <thread>
#include <vector>

namespace orvanta {

// Runs work(from, to) over [0, count) in contiguous chunks on several threads, once there are at
// least `perThread` items for each; the calling thread takes the first chunk. For short loops of
// independent per-item steps (cache misses, system calls) that only overlap across cores.
template <typename Work>
void inParallelChunks(std::size_t count, std::size_t perThread, Work&& work)
{
    const std::size_t threads =
        std::clamp<std::size_t>(count / std::max<std::size_t>(perThread, 1), 1,
                                std::max(1u, std::thread::hardware_concurrency()));
    if (threads == 1) {
        work(std::size_t(0), count);
        return;
    }
    const std::size_t chunk = (count + threads - 1) / threads;
    std::vector<std::jthread> workers;
    workers.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t)
        workers.emplace_back(
            [&work, t, chunk, count] { work(t * chunk, std::min(count, (t + 1) * chunk)); });
    work(std::size_t(0), std::min(count, chunk));
}

// Runs a few independent tasks at once and returns when all have ended: the first on the calling
// thread, each other on an idle thread of the global pool (already running, so it starts at
// once), or on the calling thread after the first when none is idle. Never waits for a queue.
inline void sideBySide(std::initializer_list<std::function<void()>> tasks)
{
    std::latch ended(std::ptrdiff_t(tasks.size()));
    std::vector<const std::function<void()>*> left;
    bool first = true;
    for (const std::function<void()>& task : tasks) {
        if (first) {
            first = false;
            left.push_back(&task);
            continue;
        }
        const bool started = QThreadPool::globalInstance()->tryStart([&task, &ended] {
            task();
            ended.count_down();
        });
        if (!started)
            left.push_back(&task);
    }
    for (const std::function<void()>* task : left) {
        (*task)();
        ended.count_down();
    }
    ended.wait();
}

} // namespace orvanta
