#pragma once

#include "common/new_file.h"
#include "compression/compression_environment.h"
#include "compression/compression_preset.h"
#include "compression/compression_result.h"
#include "model/photo_item.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <sys/types.h>

namespace orvanta {

class TrashService;

// A copy that was written and verified.
struct VideoExport {
    QUrl outputURL;
    std::int64_t compressedSize = 0;
    FileSnapshot originalStamp; // the original when it was read
    FileSnapshot copyStamp;     // the copy as published
};

// Writes a smaller MP4 copy of a video file beside the original. The original is never
// changed. The copy is written to a hidden temporary file beside its name, checked (the
// original was read to its end; the copy plays as a video as long as the original, with sound
// when the original has it), and only then given its name, never replacing a file. A file
// already at that name goes to the Trash once the new copy is verified. A failure or cancel
// leaves nothing of the export behind. Holds no state of its own between calls; calls may run
// at the same time on any thread but the GUI's, except that two exports never write one copy
// name at once (the second is refused and touches nothing).
class VideoCompressionService {
public:
    using CompressionError = orvanta::CompressionError;

    using Environment = CompressionEnvironment;

    struct Options {
        // Where the copy goes (a name a batch reserved); empty: outputURL's.
        QString outputPath;
        // Once requested, the export stops and fails as cancelled.
        std::stop_token stop;
        // The fraction of the export done, from 0 to 1, from the exporting thread.
        std::function<void(double fraction)> progress;
    };

    struct BatchOptions {
        // The files of every video in the list: no copy is named like one of them.
        QList<QString> listedPaths;
        // Once requested, the export under way stops and no further video starts; neither
        // appears in the results.
        std::stop_token stop;
        // The fraction of the current video's export, from 0 to 1.
        std::function<void(double fraction)> exportProgress;
    };

    VideoCompressionService();
    explicit VideoCompressionService(Environment environment);

    // "<folder>/<name without extension>_compressed.mp4"; absent without a file URL.
    static std::optional<QUrl> outputURL(const PhotoItem& item);

    // Exports one video; blocks until the copy is published or the export failed.
    std::expected<VideoExport, VideoCompressionFailure>
    compress(const PhotoItem& item, CompressionPreset preset, const Options& options) const;
    std::expected<VideoExport, VideoCompressionFailure> compress(const PhotoItem& item,
                                                                 CompressionPreset preset) const
    {
        return compress(item, preset, Options{});
    }

    // Exports the videos one after another, in order, each under a name of its own (clip.mov
    // and clip.MOV get two copies). `progress(done, total)` is called after each result is
    // added, on the calling thread. Never fails as a whole.
    QList<CompressionResult> compressBatch(const QList<PhotoItem>& items, CompressionPreset preset,
                                           const std::function<void(int done, int total)>& progress,
                                           const BatchOptions& options) const;
    QList<CompressionResult>
    compressBatch(const QList<PhotoItem>& items, CompressionPreset preset,
                  const std::function<void(int done, int total)>& progress = {}) const
    {
        return compressBatch(items, preset, progress, BatchOptions{});
    }

    // The record of one export: the copy with its size and both files' stamps, or the error;
    // `originalSize` is the item's recorded size.
    static CompressionResult
    resultOf(const PhotoItem& item,
             const std::expected<VideoExport, VideoCompressionFailure>& exported);

    // The four-character code of the first video track's codec ("hvc1", "avc1", …), read from
    // the container's header; absent when there is none or it cannot be read.
    static std::optional<QString> videoCodec(const PhotoItem& item);

    // A still of the video for its row: the picture at 1 s, else the first, turned as shown,
    // inside 640×640. Absent when none can be made.
    static std::optional<QImage> thumbnail(const PhotoItem& item);

    static constexpr int thumbnailMaxPixelSize = 640;

private:
    Environment m_environment;
};

} // namespace orvanta
