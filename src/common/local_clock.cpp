/*
 * Shifts an instant by the zone's UTC offset, looking the offset up only when the instant falls
 * outside the span cached for this thread. localWallClock() first primes the cache again if TZ
 * differs from the remembered value, then refills the span if needed, and finally adds the offset.
 * Each thread has its own cache, so no lock is needed.
 */
#include "common/local_clock.h"

#include <QTimeZone>

#include <cstdlib>
#include <limits>
#include <string>

namespace orvanta {

namespace {

struct ZoneCache {
    bool primed = false;
    // Tells an unset TZ from an empty one, which tz alone would store alike.
    bool hadTz = false;
    std::string tz;
    QTimeZone zone;
    // The offset holds for instants in [from, to), milliseconds since 1970.
    qint64 from = 0;
    qint64 to = 0;
    int offsetSeconds = 0;
};

thread_local ZoneCache t_cache;

bool zoneStillCurrent(const ZoneCache& cache)
{
    const char* tz = std::getenv("TZ");
    return cache.primed && cache.hadTz == (tz != nullptr) && (!tz || cache.tz == tz);
}

void prime(ZoneCache& cache)
{
    const char* tz = std::getenv("TZ");
    cache.primed = true;
    cache.hadTz = tz != nullptr;
    cache.tz = tz ? tz : "";
    cache.zone = QTimeZone::systemTimeZone();
    cache.from = 0;
    cache.to = 0; // empty span: the first lookup fills it
}

} // namespace

QDateTime localWallClock(const QDateTime& instant)
{
    if (!instant.isValid())
        return instant.toLocalTime();
    ZoneCache& cache = t_cache;
    if (!zoneStillCurrent(cache))
        prime(cache);
    if (!cache.zone.isValid())
        return instant.toLocalTime();

    const qint64 ms = instant.toMSecsSinceEpoch();
    if (ms < cache.from || ms >= cache.to) {
        constexpr qint64 kMin = std::numeric_limits<qint64>::min();
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        const QDateTime utc = instant.toUTC();
        const int offset = cache.zone.offsetFromUtc(utc);
        qint64 from = ms;
        qint64 to = ms + 1;
        if (cache.zone.hasTransitions()) {
            const QTimeZone::OffsetData previous = cache.zone.previousTransition(utc);
            const QTimeZone::OffsetData next = cache.zone.nextTransition(utc);
            // A missing transition on either side leaves the span open to that end.
            from = previous.atUtc.isValid() ? previous.atUtc.toMSecsSinceEpoch() : kMin;
            to = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : kMax;
            // An instant right on a transition: the span starts with it.
            if (from != kMin && cache.zone.offsetFromUtc(previous.atUtc) != offset)
                from = ms;
            if (to <= ms)
                to = ms + 1;
        } else {
            from = kMin;
            to = kMax;
        }
        cache.from = from;
        cache.to = to;
        cache.offsetSeconds = offset;
    }
    // The result is labelled UTC but carries the local reading, so it no longer names the original
    // instant: with an offset of 3600, midnight UTC reads 01:00.
    return QDateTime::fromMSecsSinceEpoch(ms + qint64(cache.offsetSeconds) * 1000, Qt::UTC);
}

} // namespace orvanta
