#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvanta {

// The description of an ICC colour profile ("sRGB IEC61966-2.1", "Display P3"), read from its
// 'desc' tag in either the version 2 (ASCII) or the version 4 (multi-localised) form.
// Absent for a malformed profile or one without a description.
std::optional<QString> iccProfileDescription(const QByteArray& profile);

} // namespace orvanta
