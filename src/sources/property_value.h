#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace orvanta {

// Readers of one image property value (see ImageProperties) that take it only when it has the
// kind the caller expects; anything else, or a number that does not fit, counts as absent.

std::optional<QString> propertyText(const QVariant& value);
// Whole numbers and floating-point numbers; never texts or booleans.
std::optional<double> propertyNumber(const QVariant& value);
// Whole numbers within the 64-bit signed range, and floating-point numbers that are whole and
// within that range.
std::optional<std::int64_t> propertyInteger(const QVariant& value);
std::optional<bool> propertyBool(const QVariant& value);
std::optional<QVariantMap> propertyDictionary(const QVariant& value);
std::optional<QVariantList> propertyList(const QVariant& value);

} // namespace orvanta
