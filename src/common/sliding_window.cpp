/*
 * Keeps a bounded number of jobs running on a thread pool and hands their results to the calling
 * thread. Each worker appends its index to a queue under the mutex; the calling thread waits on
 * that queue, starts the next job and then delivers the finished one. The counters are touched by
 * the calling thread alone, so they need no lock.
 */
#include "common/sliding_window.h"

#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace orvanta {

bool runSlidingWindow(std::size_t count, std::size_t width,
                      const std::function<void(std::size_t)>& job,
                      const std::function<void(std::size_t)>& onCompleted, std::stop_token stop,
                      QThreadPool* pool)
{
    if (count == 0)
        return true;
    width = std::clamp<std::size_t>(width, 1, count);

    QThreadPool ownPool;
    if (!pool) {
        ownPool.setMaxThreadCount(static_cast<int>(width));
        ownPool.setExpiryTimeout(-1);
        pool = &ownPool;
    }

    std::mutex mutex;
    std::condition_variable finishedSignal;
    std::deque<std::size_t> finished;
    std::size_t running = 0;
    std::size_t next = 0;
    std::size_t delivered = 0;

    auto start = [&](std::size_t index) {
        ++running;
        pool->start([&, index] {
            job(index);
            std::lock_guard lock(mutex);
            finished.push_back(index);
            // Signalled while the lock is held, so the waiting thread cannot return and destroy
            // the condition variable during this call.
            finishedSignal.notify_one();
        });
    };

    for (; next < width && !stop.stop_requested(); ++next)
        start(next);

    bool stopped = false;
    while (running > 0) {
        std::size_t index;
        {
            std::unique_lock lock(mutex);
            finishedSignal.wait(lock, [&] { return !finished.empty(); });
            index = finished.front();
            finished.pop_front();
        }
        --running;
        if (stop.stop_requested())
            stopped = true;
        if (stopped)
            continue; // drain what is running; hand over nothing more
        // Started before the delivery, so that a slow onCompleted does not leave a worker idle.
        if (next < count)
            start(next++);
        onCompleted(index);
        ++delivered;
        if (stop.stop_requested())
            stopped = true;
    }
    // A stop requested during the last delivery still returns true.
    return delivered == count;
}

} // namespace orvanta
