#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvanta {

// Seconds between 2001-01-01 00:00:00 UTC and `date` (negative before it).
double secondsSinceReferenceDate(const QDateTime& date);
QDateTime dateFromReferenceSeconds(double seconds);

// The text of a number as cache keys embed it: the shortest decimal that reads back to the same
// double, always with a fractional part, in the C locale (1.5 → "1.5", 12 → "12.0").
// Very large or very small magnitudes use an exponent ("1e+16", "1e-05").
QString shortestDecimalText(double value);

// shortestDecimalText of the date's reference seconds; an absent date is "0.0".
QString referenceSecondsText(const std::optional<QDateTime>& date);

} // namespace orvanta
