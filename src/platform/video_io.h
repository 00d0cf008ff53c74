#pragma once

#include "platform/video_info.h"

#include <QString>

#include <optional>

namespace orvanta {

class VideoIo final {
public:
    // Reads the container of a video file. Absent when the file cannot be opened as a video
    // container at all; a truncated or damaged file gives what could be read. Reading gives up
    // after a bounded time instead of hanging on a broken file.
    static std::optional<VideoInfo> probe(const QString& path);
    // What an import needs: the duration, the tracks, the first video track's natural size and
    // rotation, the creation date and a Live Photo's content identifier, as probe() gives them; the
    // other fields stay absent. An MP4 or QuickTime movie is read from its own header without
    // loading the video library, which takes longer than reading a folder of such movies; any other
    // file as probe() reads it.
    static std::optional<VideoInfo> probeBasics(const QString& path);
};

} // namespace orvanta
