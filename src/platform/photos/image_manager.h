#pragma once

#include "platform/photos/photo_asset.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvanta {

enum class ImageDeliveryMode {
    opportunistic = 0,     // maybe a degraded image first, then the final one
    highQualityFormat = 1, // the final image
    fastFormat = 2,        // one image, as soon as possible, possibly degraded
};
enum class ImageResizeMode { none = 0, fast = 1, exact = 2 };
enum class ImageContentMode { aspectFit = 0, aspectFill = 1 };

struct ImageRequestOptions {
    ImageDeliveryMode deliveryMode = ImageDeliveryMode::opportunistic;
    ImageResizeMode resizeMode = ImageResizeMode::fast;
    bool networkAccessAllowed = false;
    bool synchronous = false;

    friend bool operator==(const ImageRequestOptions&, const ImageRequestOptions&) = default;
};

struct LivePhotoRequestOptions {
    ImageDeliveryMode deliveryMode = ImageDeliveryMode::opportunistic;
    bool networkAccessAllowed = false;
};

// A target size that asks for the whole image.
inline constexpr QSizeF kImageManagerMaximumSize{-1, -1};

// What comes with each delivery.
struct ImageResultInfo {
    bool cancelled = false;
    bool degraded = false; // a lower-quality image; a better one follows
    std::optional<QString> error;
};

// A still with its paired movie.
struct LivePhoto {
    QImage stillImage;
    QString pairedVideoPath;
    QSize size;
};

using ImageRequestID = std::int32_t; // never 0 for a started request

using ImageResultHandler = std::function<void(std::optional<QImage>, const ImageResultInfo&)>;
using LivePhotoResultHandler =
    std::function<void(std::optional<LivePhoto>, const ImageResultInfo&)>;
using ImageDataResultHandler =
    std::function<void(std::optional<QByteArray>, const ImageResultInfo&)>;

// Makes images of library assets. Handlers run on threads of the manager, never inside the
// request call; an image request may deliver more than once (degraded first), the others once.
class ImageManager {
public:
    virtual ~ImageManager() = default;

    virtual ImageRequestID requestImage(const PhotoAsset& asset, QSizeF targetSize,
                                        ImageContentMode contentMode,
                                        const ImageRequestOptions& options,
                                        ImageResultHandler resultHandler) = 0;
    // A request that has not delivered its final image yet delivers once more, cancelled.
    virtual void cancelImageRequest(ImageRequestID requestID) = 0;

    virtual ImageRequestID requestLivePhoto(const PhotoAsset& asset, QSizeF targetSize,
                                            ImageContentMode contentMode,
                                            const LivePhotoRequestOptions& options,
                                            LivePhotoResultHandler resultHandler) = 0;
    // The stored bytes of a still's primary file; videos have none.
    virtual ImageRequestID requestImageData(const PhotoAsset& asset,
                                            const ImageRequestOptions& options,
                                            ImageDataResultHandler resultHandler) = 0;

    // Prepares images for later requests of the same size, mode and options.
    virtual void startCachingImages(const QList<PhotoAsset>& assets, QSizeF targetSize,
                                    ImageContentMode contentMode,
                                    const ImageRequestOptions& options) = 0;
    // Releases what the matching start call prepared.
    virtual void stopCachingImages(const QList<PhotoAsset>& assets, QSizeF targetSize,
                                   ImageContentMode contentMode,
                                   const ImageRequestOptions& options) = 0;
};

} // namespace orvanta
