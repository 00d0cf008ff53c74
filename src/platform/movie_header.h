#pragma once

#include "platform/video_info.h"

#include <QDateTime>
#include <QString>

#include <expected>
#include <optional>

namespace orvanta {

class RegularFile;

// What the header of an MP4 or QuickTime movie says, read from its boxes alone, without the
// video library: the duration, which tracks there are, the first video track's natural size and
// rotation, the creation date and a Live Photo's content identifier, each as the video library
// reads it (the size from the stream's own parameter sets, as its decoder takes it). The other
// fields stay absent. An error when the file is no such movie, or holds something this reader does
// not answer for as the library would (a fragmented or compressed header, media in other files, a
// codec or track kind it does not know, chapter pictures): the caller then asks the library. The
// error names the box that decided it.
std::expected<VideoInfo, QString> readMovieHeader(const RegularFile& file);

// A date as containers write it ("2024-05-06T07:08:09Z", "…+0200", with or without fractions
// of a second), in UTC.
std::optional<QDateTime> movieDateFromText(const QString& text);

} // namespace orvanta
