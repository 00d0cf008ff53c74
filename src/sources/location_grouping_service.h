#pragma once

#include "platform/geocoder.h"

#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace orvanta {

// The clock that geocoding lookups are spaced by. Tests pass one that only pretends to wait.
class LookupClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~LookupClock() = default;
    virtual TimePoint now() = 0;
    // Returns at `deadline`, or as soon as `stop` is requested: false then.
    virtual bool waitUntil(TimePoint deadline, std::stop_token stop) = 0;

    // The monotonic clock of the machine.
    static std::shared_ptr<LookupClock> steady();
};

// Names the places of coordinates for grouping by location, one lookup at a time and spaced as
// the geocoder asks. Safe to share between threads: lookups queue behind each other.
class LocationGroupingService {
public:
    // No geocoder: the offline gazetteer. No clock: the machine's.
    explicit LocationGroupingService(std::shared_ptr<ReverseGeocoder> geocoder = {},
                                     std::shared_ptr<LookupClock> clock = {});

    // The place at a coordinate: the first placemark's name, locality and administrative area
    // (each once), or its country when it has none of these, joined with ", ". Waits first
    // until the geocoder's spacing has passed since the previous lookup; when `stop` is
    // requested meanwhile it gives up without a lookup. Absent when the lookup fails or finds
    // nothing. Blocks: call it off the GUI thread.
    std::optional<QString> reverseGeocode(double latitude, double longitude,
                                          std::stop_token stop = {});

    // When the last lookup was made; absent before the first (the distant past).
    std::optional<LookupClock::TimePoint> lastGeocodeTime() const;

    static std::optional<QString> placeText(const Placemark& placemark);

private:
    std::shared_ptr<ReverseGeocoder> m_geocoder;
    std::shared_ptr<LookupClock> m_clock;
    mutable std::mutex m_mutex; // held across a lookup and its wait: one at a time
    std::optional<LookupClock::TimePoint> m_lastGeocodeTime;
};

} // namespace orvanta
