#pragma once

#include <QImage>
#include <QString>

namespace orvanta {

// The first picture of a video file, turned as the video is shown and scaled so that its
// longer side is at most maxPixelSize (0: full size). Null when no picture can be decoded;
// gives up after a bounded time on a broken file.
QImage videoPosterFrame(const QString& path, int maxPixelSize);

// The picture shown at `seconds` into the video (the first one at or after that time), turned
// and scaled as above. Null when the video is shorter or no picture there can be decoded.
QImage videoFrameAt(const QString& path, double seconds, int maxPixelSize);

// What a thumbnail of a video shows: the picture at 1 s, else the first picture.
QImage videoThumbnailFrame(const QString& path, int maxPixelSize);

} // namespace orvanta
