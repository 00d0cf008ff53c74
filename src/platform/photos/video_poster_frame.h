#pragma once

#include <QImage>
#include <QString>

namespace orvanta {

// The first picture of a video file, turned as the video is shown and scaled so that its
// longer side is at most maxPixelSize (0: full size). Null when no picture can be decoded;
// gives up after a bounded time on a broken file.
QImage videoPosterFrame(const QString& path, int maxPixelSize);

} // namespace orvanta
