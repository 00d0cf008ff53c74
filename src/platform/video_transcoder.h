#pragma once

#include "platform/transcode_error.h"

#include <QSize>
#include <QString>

#include <expected>
#include <functional>
#include <stop_token>
#include <sys/types.h>

namespace orvanta {

// What a copy is encoded as.
struct TranscodeTarget {
    enum class Codec { hevc, h264 };
    Codec codec = Codec::hevc;
    // The box the picture as shown must fit in (turned with the video, aspect kept, never
    // enlarged, even sides); empty keeps the source size.
    QSize box;
};

struct TranscodeOptions {
    std::stop_token stop;
    // The fraction of the input's duration done, from 0 to 1.
    std::function<void(double fraction)> progress;
    // The write call for the output descriptor, replaceable so that tests can fill the disk.
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
};

// What the transcoder learnt of its input.
struct TranscodeSummary {
    double sourceDuration = 0; // seconds as the container states it; 0 when it does not
    bool sourceHasAudio = false;
};

// Encodes a video file into an MP4 written to `outputFd` (open for reading and writing, empty):
// picture in the target codec and size, sound as AAC (copied when it already is), the display
// rotation, colour tags, timestamps, creation date, location, make and model kept, the index at
// the front. Succeeds only when the input was read to its end.
class VideoTranscoder {
public:
    static std::expected<TranscodeSummary, TranscodeError>
    transcode(const QString& inputPath, int outputFd, const TranscodeTarget& target,
              const TranscodeOptions& options = {});

    // Whether the encoders of a target are in this build of the libraries.
    static bool encodersAvailable(TranscodeTarget::Codec codec);

    // The four-character code of the first video stream as the container's header gives it,
    // without reading the stream's packets; empty when there is none.
    static QString codecTag(const QString& path);
};

} // namespace orvanta
