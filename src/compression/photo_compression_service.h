#pragma once

#include "compression/compression_environment.h"
#include "compression/compression_method.h"
#include "compression/photo_compression_result.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <sys/types.h>

namespace orvanta {

class TrashService;

// Writes a smaller copy of one photo file beside the original. The original is never changed:
// it is read once, the copy is encoded in memory, refused when it would not be smaller, written
// to a temporary file, read back, and only then given its name, never replacing a file. A file
// already at that name (an earlier copy, or a file of the user's) goes to the Trash once the
// new copy is verified; when the Trash refuses it, the photo fails and nothing changes.
// Holds no state between calls; calls may run at the same time on any thread but the GUI's.
class PhotoCompressionService {
public:
    using Environment = CompressionEnvironment;

    struct Options {
        // Where the copy goes (a name the run reserved); empty: outputURL's.
        QString outputPath;
        // Once requested, a copy not yet named is dropped and the call fails as cancelled.
        std::stop_token stop;
        // How far this photo is, 0…1, from the compressing thread, as far as its encoder tells.
        std::function<void(double fraction)> progress;
    };

    PhotoCompressionService();
    explicit PhotoCompressionService(Environment environment);

    // The copy of one photo. `maxDimension` is read by resolutionDownscale only (absent: 2048).
    std::expected<PhotoCompressionResult, PhotoCompressionFailure>
    compress(const PhotoItem& item, CompressionMethod method, double quality,
             std::optional<int> maxDimension, const Options& options) const;
    std::expected<PhotoCompressionResult, PhotoCompressionFailure>
    compress(const PhotoItem& item, CompressionMethod method, double quality,
             std::optional<int> maxDimension = std::nullopt) const
    {
        return compress(item, method, quality, maxDimension, Options{});
    }

    // "<folder>/<name without extension>_compressed.heic" (HEIF) or ".jpg"; absent without a file.
    static std::optional<QUrl> outputURL(const PhotoItem& item, CompressionMethod method);

    // A capture date as EXIF writes it, "yyyy:MM:dd HH:mm:ss" in the current time zone.
    static QString exifDateText(const QDateTime& date);

    static constexpr int defaultMaxDimension = 2048;
    // Originals above this size are not read.
    static constexpr std::int64_t maxOriginalBytes = std::int64_t(2) << 30;

private:
    Environment m_environment;
};

} // namespace orvanta
