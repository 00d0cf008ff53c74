/*
 * Converts between QDateTime and seconds counted from the start of 2001 in UTC, and writes doubles
 * as short text that no locale changes. Both conversions go through whole milliseconds, so finer
 * fractions are lost. referenceSecondsText joins the two halves: date to seconds, then seconds to
 * text.
 */
#include "common/reference_date.h"

#include <charconv>
#include <cmath>

namespace orvanta {

namespace {
const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}
} // namespace

double secondsSinceReferenceDate(const QDateTime& date)
{
    return static_cast<double>(date.toMSecsSinceEpoch() - referenceDate().toMSecsSinceEpoch()) /
           1000.0;
}

QDateTime dateFromReferenceSeconds(double seconds)
{
    // NaN and infinity have no qint64 value to cast to below, so they give an invalid date.
    if (!std::isfinite(seconds))
        return {};
    const double ms = std::round(seconds * 1000.0);
    // Beyond what QDateTime can hold there is no date.
    if (std::fabs(ms) > 8.0e15)
        return {};
    return referenceDate().addMSecs(static_cast<qint64>(ms));
}

QString shortestDecimalText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");

    char buffer[64];
    const double magnitude = std::fabs(value);
    // Zero is below 1e-4 too, but stays in fixed form and ends as "0.0".
    const bool scientific = magnitude != 0.0 && (magnitude >= 1e16 || magnitude < 1e-4);
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value,
                      scientific ? std::chars_format::scientific : std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (scientific) {
        // Two-digit exponent at least, as "1e-05".
        const qsizetype e = text.indexOf(u'e');
        if (e >= 0 && text.size() - (e + 2) == 1)
            text.insert(e + 2, u'0');
    } else if (!text.contains(u'.')) {
        // Fixed form writes 12 as "12", which becomes "12.0" here.
        text += QStringLiteral(".0");
    }
    return text;
}

QString referenceSecondsText(const std::optional<QDateTime>& date)
{
    // An invalid date reads like an absent one.
    if (!date || !date->isValid())
        return QStringLiteral("0.0");
    return shortestDecimalText(secondsSinceReferenceDate(*date));
}

} // namespace orvanta
