/*
 * Reads a QVariant by its stored type instead of letting Qt convert it, so the text "5" is not
 * taken for a number. Each reader tests the type first and converts only on a match; propertyBool
 * builds on propertyInteger for flags stored as numbers.
 */
#include "sources/property_value.h"

#include <cmath>
#include <limits>

namespace orvanta {

namespace {
// 2^63 as a double: the first value above the signed 64-bit range.
constexpr double kTwoTo63 = 9223372036854775808.0;
} // namespace

std::optional<QString> propertyText(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<double> propertyNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        // Integers beyond 2^53 may be rounded, and infinities and NaN pass through.
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

std::optional<std::int64_t> propertyInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        if (v > qulonglong(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return std::int64_t(v);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // The range is tested before the cast, which is undefined for values that do not fit. 3.0
        // gives 3 and 3.5 is absent; -2^63 fits, 2^63 does not.
        if (!std::isfinite(d) || d != std::trunc(d) || d >= kTwoTo63 || d < -kTwoTo63)
            return std::nullopt;
        return std::int64_t(d);
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> propertyBool(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Accepts 0, 1 and 1.0, while 2 is absent rather than true.
    if (const auto i = propertyInteger(value); i && (*i == 0 || *i == 1))
        return *i == 1;
    return std::nullopt;
}

std::optional<QVariantMap> propertyDictionary(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

std::optional<QVariantList> propertyList(const QVariant& value)
{
    // A QStringList has another type and counts as absent.
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value.toList();
}

} // namespace orvanta
