#pragma once

#include "ui/browse/thumbnail_source.h"

#include <QSize>

#include <memory>

namespace orvanta {

class PhotoLibraryService;
class VideoCompressionBackend;

// The stills of the video list's rows: a file's frame from the video service, a library video's
// fast image without network access, both filled into 160×100 before they are cached.
class VideoPreviewSource final : public ThumbnailSource {
public:
    static constexpr QSize previewSize{160, 100};

    VideoPreviewSource(std::shared_ptr<VideoCompressionBackend> backend,
                       std::shared_ptr<PhotoLibraryService> library);

    // The key under which a video's still is kept: "video-preview-" and its id.
    static QString previewID(const QString& videoID);
    static QString videoID(const QString& previewID);
    // Scaled to cover `size` and cut to it around the centre.
    static QImage filled(const QImage& image, QSize size);

    std::optional<QImage> quickImage(const ThumbnailSubject& subject, int pixels,
                                     std::stop_token stop) override;
    std::optional<QImage> highQualityImage(const QString& assetIdentifier, int pixels,
                                           std::stop_token stop) override;

private:
    std::shared_ptr<VideoCompressionBackend> m_backend;
    std::shared_ptr<PhotoLibraryService> m_library;
};

} // namespace orvanta
