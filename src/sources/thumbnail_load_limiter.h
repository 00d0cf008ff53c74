#pragma once

#include <QUuid>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

namespace orvanta {

// Bounds the thumbnail loads running at once in the whole application. A loader takes a permit
// before it decodes or requests an image and gives it back afterwards; loaders that find none
// wait in arrival order, and a waiter whose request is stopped (its cell scrolled away) leaves
// the queue at once without a permit.
//
// After a grant, call releasePermit() exactly once when the load is done, also when the loader
// was stopped in the meantime; after a refusal, do not.
class ThumbnailLoadLimiter {
public:
    static constexpr int limit = 3;

    ThumbnailLoadLimiter() = default;
    ThumbnailLoadLimiter(const ThumbnailLoadLimiter&) = delete;
    ThumbnailLoadLimiter& operator=(const ThumbnailLoadLimiter&) = delete;

    static ThumbnailLoadLimiter& shared();

    // Waits for a permit: true once it is held, false when `stop` was requested first.
    bool acquirePermit(std::stop_token stop = {});
    // The same without blocking: `resume` is called exactly once with the outcome, either at once
    // or later on the thread that releases a permit or requests the stop.
    void acquirePermit(std::stop_token stop, std::function<void(bool granted)> resume);
    void releasePermit();
    // Takes the waiter out of the queue and resumes it with false; nothing when it is not queued
    // (already served, or never queued).
    void cancelWaiter(const QUuid& id);

    int availablePermits() const;
    int waiterCount() const;

private:
    using StopCallback = std::stop_callback<std::function<void()>>;
    struct Waiter {
        QUuid id;
        std::function<void(bool)> resume;
        std::unique_ptr<StopCallback> onStop;
    };

    mutable std::mutex m_lock;
    int m_availablePermits = limit;
    std::deque<Waiter> m_waiters;
};

} // namespace orvanta
