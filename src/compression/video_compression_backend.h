#pragma once

#include "compression/video_compression_service.h"

#include <QImage>
#include <QList>
#include <QString>

#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace orvanta {

class TrashService;

// What the video compression screen asks of the file system and the video service: exports,
// codecs, stills and whether a file is there. Every call blocks and belongs on a worker thread;
// tests put fakes in its place.
class VideoCompressionBackend {
public:
    virtual ~VideoCompressionBackend() = default;

    virtual std::expected<VideoExport, VideoCompressionFailure>
    compress(const PhotoItem& item, CompressionPreset preset,
             const VideoCompressionService::Options& options) = 0;
    virtual QList<CompressionResult>
    compressBatch(const QList<PhotoItem>& items, CompressionPreset preset,
                  const std::function<void(int done, int total)>& progress,
                  const VideoCompressionService::BatchOptions& options) = 0;
    virtual std::optional<QString> videoCodec(const PhotoItem& item) = 0;
    virtual std::optional<QImage> thumbnail(const PhotoItem& item) = 0;
    virtual bool fileExists(const QString& path) = 0;

    // The video service over the given Trash (the system's when null), and the file system.
    static std::shared_ptr<VideoCompressionBackend>
    system(std::shared_ptr<TrashService> trash = {});
};

// Counts of the blocking work the screen starts, and how much of it ran on the GUI thread
// (which must stay at zero).
struct VideoScreenWork {
    enum class Kind { frameDecode, codecProbe, fileCheck };

    // Called by whoever does one piece of work, on the thread doing it.
    static void note(Kind kind);
    static qint64 total(Kind kind);
    static qint64 onGuiThread(Kind kind);
    static void reset();
};

} // namespace orvanta
