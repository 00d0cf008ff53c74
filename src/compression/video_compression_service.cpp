#include "compression/video_compression_service.h"

#include "compression/copy_names.h"
#include "platform/photos/video_poster_frame.h"
#include "platform/trash/trash_service.h"
#include "platform/video_transcoder.h"

#include <QFileInfo>

namespace orvanta {

VideoCompressionService::VideoCompressionService() = default;

VideoCompressionService::VideoCompressionService(Environment environment)
    : m_environment(std::move(environment))
{
}

std::optional<QUrl> VideoCompressionService::outputURL(const PhotoItem& item)
{
    if (!item.fileURL || !item.fileURL->isLocalFile())
        return std::nullopt;
    return QUrl::fromLocalFile(CopyNames::plainName(item.fileURL->toLocalFile(), u"mp4"_qs));
}

std::expected<VideoExport, VideoCompressionFailure>
VideoCompressionService::compress(const PhotoItem& item, CompressionPreset, const Options&) const
{
    if (!outputURL(item))
        return std::unexpected(VideoCompressionFailure{CompressionError::noSourceFile, {}});
    return std::unexpected(VideoCompressionFailure{CompressionError::exportFailed, {}});
}

QList<CompressionResult>
VideoCompressionService::compressBatch(const QList<PhotoItem>& items, CompressionPreset preset,
                                       const std::function<void(int done, int total)>& progress,
                                       const BatchOptions& options) const
{
    QList<CompressionResult> results;
    for (const PhotoItem& item : items) {
        if (options.stop.stop_requested())
            break;
        CompressionResult result;
        result.item = item;
        result.originalSize = item.fileSize;
        const auto exported = compress(item, preset);
        if (exported) {
            result.outputURL = exported->outputURL;
            result.compressedSize = exported->compressedSize;
        } else {
            result.error = exported.error();
        }
        results.append(result);
        if (progress)
            progress(int(results.size()), int(items.size()));
    }
    return results;
}

std::optional<QString> VideoCompressionService::videoCodec(const PhotoItem& item)
{
    if (!item.fileURL || !item.fileURL->isLocalFile())
        return std::nullopt;
    const QString tag = VideoTranscoder::codecTag(item.fileURL->toLocalFile());
    if (tag.isEmpty())
        return std::nullopt;
    return tag;
}

std::optional<QImage> VideoCompressionService::thumbnail(const PhotoItem& item)
{
    if (!item.fileURL || !item.fileURL->isLocalFile())
        return std::nullopt;
    QImage frame = videoThumbnailFrame(item.fileURL->toLocalFile(), thumbnailMaxPixelSize);
    if (frame.isNull())
        return std::nullopt;
    return frame;
}

} // namespace orvanta
