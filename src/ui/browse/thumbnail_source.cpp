/*
 * Turns a photo record into a thumbnail subject and fetches images for it, from the local file
 * when there is a path and otherwise from the photo library. Quick images can take either route,
 * while high-quality ones go to the library alone.
 */
#include "ui/browse/thumbnail_source.h"

#include "model/photo_item.h"
#include "platform/photos/video_poster_frame.h"
#include "sources/metadata_service.h"
#include "sources/photo_library_service.h"

namespace orvanta {

namespace {

// Turns a null image into nullopt, so a failed file decode looks the same as having no source.
std::optional<QImage> present(QImage image)
{
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

ThumbnailSubject ThumbnailSubject::of(const PhotoItem& item)
{
    ThumbnailSubject subject;
    subject.id = item.id;
    subject.assetIdentifier = item.assetIdentifier;
    // A URL that is not a local file leaves filePath unset, which sends quickImage to the library.
    if (item.fileURL && item.fileURL->isLocalFile())
        subject.filePath = item.fileURL->toLocalFile();
    subject.isVideo = item.mediaType == PhotoItem::MediaType::video;
    return subject;
}

MediaThumbnailSource::MediaThumbnailSource(std::shared_ptr<PhotoLibraryService> library)
    : m_library(std::move(library))
{
}

std::shared_ptr<ThumbnailSource> MediaThumbnailSource::gridTiles()
{
    // Made on the first call and shared by later ones; listRows keeps a separate source with its
    // own library service.
    static const auto source =
        std::make_shared<MediaThumbnailSource>(std::make_shared<PhotoLibraryService>());
    return source;
}

std::shared_ptr<ThumbnailSource> MediaThumbnailSource::listRows()
{
    static const auto source =
        std::make_shared<MediaThumbnailSource>(std::make_shared<PhotoLibraryService>());
    return source;
}

std::optional<QImage> MediaThumbnailSource::quickImage(const ThumbnailSubject& subject, int pixels,
                                                       std::stop_token stop)
{
    // The path wins even when an asset identifier is also present.
    if (!subject.filePath) {
        if (!subject.assetIdentifier || !m_library)
            return std::nullopt;
        return m_library->requestThumbnail(
            *subject.assetIdentifier, QSizeF(pixels, pixels), ImageDeliveryMode::fastFormat, false,
            PhotoLibraryService::kDefaultThumbnailTimeout, std::move(stop));
    }
    // The stop token goes to the library request only; a file decode runs to its end, and
    // ThumbnailRequester checks the token again afterwards.
    if (subject.isVideo)
        return present(videoThumbnailFrame(*subject.filePath, pixels));
    return present(MetadataService::decodedThumbnail(*subject.filePath, pixels));
}

std::optional<QImage> MediaThumbnailSource::highQualityImage(const QString& assetIdentifier,
                                                             int pixels, std::stop_token stop)
{
    if (!m_library)
        return std::nullopt;
    return m_library->requestThumbnail(
        assetIdentifier, QSizeF(pixels, pixels), ImageDeliveryMode::highQualityFormat, true,
        PhotoLibraryService::kDefaultThumbnailTimeout, std::move(stop));
}

} // namespace orvanta
