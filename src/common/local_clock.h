#pragma once

#include <QDateTime>

namespace orvanta {

// The wall-clock reading of `instant` in the machine's time zone, as a date whose date() and
// time() are that reading (the same as instant.toLocalTime()'s). Meant for loops over many
// dates: with TZ unset, the C library looks at /etc/localtime again for every local-time
// conversion, which dominates a pass over 100,000 files. Here the zone's offset is kept per
// thread for the span between two of its transitions; a change of TZ is noticed at once.
QDateTime localWallClock(const QDateTime& instant);

} // namespace orvanta
