/*
 * Produces the stills for the video rows, either a file's frame from the backend or a fast
 * thumbnail from the photo library. quickImage picks the route by the subject's fields, file path
 * first, and turns the preview id back into the video's own id for the backend. Either result then
 * passes through filled, and a missing or null image is reported as no result.
 */
#include "ui/compression/video_preview_source.h"

#include "compression/video_compression_backend.h"
#include "model/photo_item.h"
#include "sources/photo_library_service.h"

namespace orvanta {

namespace {

const QString kPrefix = QStringLiteral("video-preview-");

} // namespace

VideoPreviewSource::VideoPreviewSource(std::shared_ptr<VideoCompressionBackend> backend,
                                       std::shared_ptr<PhotoLibraryService> library)
    : m_backend(std::move(backend))
    , m_library(std::move(library))
{
}

QString VideoPreviewSource::previewID(const QString& videoID)
{
    return kPrefix + videoID;
}

QString VideoPreviewSource::videoID(const QString& previewID)
{
    // An id without the prefix comes back unchanged.
    return previewID.startsWith(kPrefix) ? previewID.mid(kPrefix.size()) : previewID;
}

QImage VideoPreviewSource::filled(const QImage& image, QSize size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    const QImage scaled =
        image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // A 1920×1080 frame scales to about 177×100, so the cut starts at x = 8 and y = 0.
    return scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2,
                       size.width(), size.height());
}

std::optional<QImage> VideoPreviewSource::quickImage(const ThumbnailSubject& subject, int,
                                                     std::stop_token stop)
{
    std::optional<QImage> image;
    if (subject.filePath) {
        PhotoItem item;
        item.id = videoID(subject.id);
        item.fileURL = QUrl::fromLocalFile(*subject.filePath);
        item.mediaType = PhotoItem::MediaType::video;
        VideoScreenWork::note(VideoScreenWork::Kind::frameDecode);
        image = m_backend->thumbnail(item);
    } else if (subject.assetIdentifier && m_library) {
        image = m_library->requestThumbnail(
            *subject.assetIdentifier, QSizeF(previewSize), ImageDeliveryMode::fastFormat, false,
            PhotoLibraryService::kDefaultThumbnailTimeout, std::move(stop));
    }
    if (!image || image->isNull())
        return std::nullopt;
    return filled(*image, previewSize);
}

std::optional<QImage> VideoPreviewSource::highQualityImage(const QString&, int, std::stop_token)
{
    // The quick still is final: no sharper one follows it.
    return std::nullopt;
}

} // namespace orvanta
