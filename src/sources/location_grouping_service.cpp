#include "sources/location_grouping_service.h"

#include <QStringList>

#include <condition_variable>

namespace orvanta {

namespace {

class SteadyLookupClock final : public LookupClock {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }

    bool waitUntil(TimePoint deadline, std::stop_token stop) override
    {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        wake.wait_until(lock, stop, deadline, [] { return false; });
        return !stop.stop_requested();
    }
};

} // namespace

std::shared_ptr<LookupClock> LookupClock::steady()
{
    static const std::shared_ptr<LookupClock> clock = std::make_shared<SteadyLookupClock>();
    return clock;
}

LocationGroupingService::LocationGroupingService(std::shared_ptr<ReverseGeocoder> geocoder,
                                                 std::shared_ptr<LookupClock> clock)
    : m_geocoder(geocoder ? std::move(geocoder) : GazetteerGeocoder::shared())
    , m_clock(clock ? std::move(clock) : LookupClock::steady())
{
}

std::optional<QString> LocationGroupingService::reverseGeocode(double latitude, double longitude,
                                                               std::stop_token stop)
{
    std::lock_guard lock(m_mutex);
    const auto spacing = m_geocoder->minimumLookupSpacing();
    if (m_lastGeocodeTime && spacing.count() > 0) {
        const LookupClock::TimePoint allowed = *m_lastGeocodeTime + spacing;
        // A caller that stopped waiting makes no lookup: the service's limit still holds.
        if (m_clock->now() < allowed && !m_clock->waitUntil(allowed, stop))
            return std::nullopt;
    }
    m_lastGeocodeTime = m_clock->now();
    const auto answer = m_geocoder->reverseGeocode(latitude, longitude);
    if (!answer || answer->isEmpty())
        return std::nullopt;
    return placeText(answer->first());
}

std::optional<LookupClock::TimePoint> LocationGroupingService::lastGeocodeTime() const
{
    std::lock_guard lock(m_mutex);
    return m_lastGeocodeTime;
}

std::optional<QString> LocationGroupingService::placeText(const Placemark& placemark)
{
    QStringList parts;
    for (const auto& part : {placemark.name, placemark.locality, placemark.administrativeArea})
        if (part && !parts.contains(*part))
            parts.append(*part);
    if (parts.isEmpty() && placemark.country)
        parts.append(*placemark.country);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(", "));
}

} // namespace orvanta
