#include "sources/thumbnail_load_limiter.h"

#include <QLoggingCategory>

#include <algorithm>
#include <condition_variable>
#include <optional>

namespace orvanta {

namespace {
// Debug-level messages, shown only when asked for (QT_LOGGING_RULES="ThumbnailLoading.debug=true"):
// a fast scroll discards hundreds of requests a second.
Q_LOGGING_CATEGORY(lcThumbnailLoading, "ThumbnailLoading", QtInfoMsg)
} // namespace

ThumbnailLoadLimiter& ThumbnailLoadLimiter::shared()
{
    static ThumbnailLoadLimiter instance;
    return instance;
}

bool ThumbnailLoadLimiter::acquirePermit(std::stop_token stop)
{
    struct Outcome {
        std::mutex lock;
        std::condition_variable ready;
        std::optional<bool> granted;
    };
    auto outcome = std::make_shared<Outcome>();
    acquirePermit(std::move(stop), [outcome](bool granted) {
        std::lock_guard lock(outcome->lock);
        outcome->granted = granted;
        outcome->ready.notify_one();
    });
    std::unique_lock lock(outcome->lock);
    outcome->ready.wait(lock, [&] { return outcome->granted.has_value(); });
    return *outcome->granted;
}

void ThumbnailLoadLimiter::acquirePermit(std::stop_token stop, std::function<void(bool)> resume)
{
    std::unique_lock lock(m_lock);
    if (stop.stop_requested()) {
        lock.unlock();
        resume(false);
        return;
    }
    if (m_availablePermits > 0) {
        --m_availablePermits;
        lock.unlock();
        resume(true);
        return;
    }
    const QUuid id = QUuid::createUuid();
    m_waiters.push_back(Waiter{id, std::move(resume), nullptr});
    lock.unlock();

    if (!stop.stop_possible())
        return;
    // Registered outside the lock: when the stop was requested in the meantime the callback runs
    // right here and takes the waiter out again.
    auto onStop = std::make_unique<StopCallback>(
        stop, std::function<void()>([this, id] { cancelWaiter(id); }));
    lock.lock();
    const auto queued = std::find_if(m_waiters.begin(), m_waiters.end(),
                                     [&](const Waiter& w) { return w.id == id; });
    if (queued != m_waiters.end())
        queued->onStop = std::move(onStop);
    lock.unlock();
    // A waiter already served or discarded: onStop is dropped here, outside the lock.
}

void ThumbnailLoadLimiter::releasePermit()
{
    std::unique_lock lock(m_lock);
    if (m_waiters.empty()) {
        m_availablePermits = std::min(limit, m_availablePermits + 1);
        return;
    }
    // The permit passes straight to the oldest waiter.
    Waiter served = std::move(m_waiters.front());
    m_waiters.pop_front();
    lock.unlock();
    served.resume(true);
}

void ThumbnailLoadLimiter::cancelWaiter(const QUuid& id)
{
    std::unique_lock lock(m_lock);
    const auto queued = std::find_if(m_waiters.begin(), m_waiters.end(),
                                     [&](const Waiter& w) { return w.id == id; });
    if (queued == m_waiters.end())
        return;
    Waiter discarded = std::move(*queued);
    m_waiters.erase(queued);
    const long depth = static_cast<long>(m_waiters.size());
    lock.unlock();
    discarded.resume(false);
    qCDebug(lcThumbnailLoading, "Discarded an off-screen thumbnail request; queue depth %ld",
            depth);
}

int ThumbnailLoadLimiter::availablePermits() const
{
    std::lock_guard lock(m_lock);
    return m_availablePermits;
}

int ThumbnailLoadLimiter::waiterCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_waiters.size());
}

} // namespace orvanta
