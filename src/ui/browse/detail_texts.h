#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace orvanta {

// The texts the viewer and the information panel show for a photo's facts.
namespace DetailTexts {
// "4032 × 3024"
QString pixelSize(std::int64_t width, std::int64_t height);
// A file-style byte count in bytes, KB, MB or GB ("2.5 MB").
QString fileSize(std::int64_t bytes);
// "Friday, July 14, 2023 at 6:30 PM" in local time and the default locale.
QString longDate(const QDateTime& date);
// "This file is no longer at /home/ana/Pictures/IMG_1.JPG.", for a file that vanished after it
// was listed.
QString fileGone(const QString& path);
} // namespace DetailTexts

} // namespace orvanta
