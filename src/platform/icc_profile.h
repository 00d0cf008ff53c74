#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvanta {

// The description of an ICC colour profile ("sRGB IEC61966-2.1", "Display P3"), read from its
// 'desc' tag in either the version 2 (ASCII) or the version 4 (multi-localised) form.
// Absent for a malformed profile or one without a description.
std::optional<QString> iccProfileDescription(const QByteArray& profile);

// The colour space of the pixels a profile describes, from its header.
enum class IccColourSpace { rgb, grey, cmyk, other };
// Absent for bytes too short to be a profile.
std::optional<IccColourSpace> iccProfileColourSpace(const QByteArray& profile);

} // namespace orvanta
