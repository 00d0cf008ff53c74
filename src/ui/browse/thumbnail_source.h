#pragma once

#include <QImage>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>

namespace orvanta {

struct PhotoItem;
class PhotoLibraryService;

// What loading a thumbnail needs to know of a photo.
struct ThumbnailSubject {
    QString id;
    std::optional<QString> assetIdentifier; // Photos-library items
    std::optional<QString> filePath;        // local files
    bool isVideo = false;

    static ThumbnailSubject of(const PhotoItem& item);
    // Library items get a high-quality pass after their quick image.
    bool hasHighQualityPass() const { return assetIdentifier.has_value(); }

    friend bool operator==(const ThumbnailSubject&, const ThumbnailSubject&) = default;
};

// Where thumbnails come from. Both calls block and run on worker threads only; `pixels` is the
// side of the square asked for. Failures give nothing.
class ThumbnailSource {
public:
    virtual ~ThumbnailSource() = default;

    // The first image: a file decoded from its full image (a video's picture at 1 s, else its
    // first), or the library's fast image without network access.
    virtual std::optional<QImage> quickImage(const ThumbnailSubject& subject, int pixels,
                                             std::stop_token stop) = 0;
    // The library's high-quality image, network access allowed.
    virtual std::optional<QImage> highQualityImage(const QString& assetIdentifier, int pixels,
                                                   std::stop_token stop) = 0;
};

// Files through the image and video readers, library items through one PhotoLibraryService.
class MediaThumbnailSource final : public ThumbnailSource {
public:
    explicit MediaThumbnailSource(std::shared_ptr<PhotoLibraryService> library);

    // The source of every grid tile and the one of every list row, each with a library service
    // of its own, made on first use and kept for the run.
    static std::shared_ptr<ThumbnailSource> gridTiles();
    static std::shared_ptr<ThumbnailSource> listRows();

    std::optional<QImage> quickImage(const ThumbnailSubject& subject, int pixels,
                                     std::stop_token stop) override;
    std::optional<QImage> highQualityImage(const QString& assetIdentifier, int pixels,
                                           std::stop_token stop) override;

private:
    std::shared_ptr<PhotoLibraryService> m_library;
};

} // namespace orvanta
