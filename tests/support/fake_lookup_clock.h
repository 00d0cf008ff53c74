#pragma once

#include "platform/geocoder.h"
#include "sources/location_grouping_service.h"

#include <QList>
#include <QString>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace orvanta::test {

// A lookup clock that never sleeps: a wait moves its time on to the deadline at once.
class FakeLookupClock final : public LookupClock {
public:
    TimePoint now() override
    {
        std::lock_guard lock(m_mutex);
        return m_now;
    }

    bool waitUntil(TimePoint deadline, std::stop_token stop) override
    {
        std::function<void()> hook;
        {
            std::lock_guard lock(m_mutex);
            m_waits.append(deadline - m_now);
            hook = m_onWait;
        }
        if (hook)
            hook();
        if (stop.stop_requested())
            return false;
        std::lock_guard lock(m_mutex);
        m_now = std::max(m_now, deadline);
        return true;
    }

    void advance(std::chrono::milliseconds by)
    {
        std::lock_guard lock(m_mutex);
        m_now += by;
    }

    // Called at the start of every wait (to request a stop meanwhile, say).
    void onWait(std::function<void()> hook)
    {
        std::lock_guard lock(m_mutex);
        m_onWait = std::move(hook);
    }

    QList<std::chrono::steady_clock::duration> waits() const
    {
        std::lock_guard lock(m_mutex);
        return m_waits;
    }

private:
    mutable std::mutex m_mutex;
    TimePoint m_now{std::chrono::hours(1000)};
    QList<std::chrono::steady_clock::duration> m_waits;
    std::function<void()> m_onWait;
};

// A geocoder with a chosen spacing that answers from a function of the coordinate and notes
// when (by the fake clock) and where it was asked.
class ScriptedGeocoder final : public ReverseGeocoder {
public:
    using Answer = std::expected<QList<Placemark>, QString>;
    using Script = std::function<Answer(double latitude, double longitude)>;

    ScriptedGeocoder(std::shared_ptr<FakeLookupClock> clock, std::chrono::milliseconds spacing,
                     Script script)
        : m_clock(std::move(clock))
        , m_spacing(spacing)
        , m_script(std::move(script))
    {
    }

    std::chrono::milliseconds minimumLookupSpacing() const override { return m_spacing; }

    Answer reverseGeocode(double latitude, double longitude) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_requests.append({latitude, longitude});
            m_times.append(m_clock->now());
        }
        return m_script(latitude, longitude);
    }

    QList<std::pair<double, double>> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    QList<LookupClock::TimePoint> times() const
    {
        std::lock_guard lock(m_mutex);
        return m_times;
    }

private:
    std::shared_ptr<FakeLookupClock> m_clock;
    std::chrono::milliseconds m_spacing;
    Script m_script;
    mutable std::mutex m_mutex;
    QList<std::pair<double, double>> m_requests;
    QList<LookupClock::TimePoint> m_times;
};

} // namespace orvanta::test
