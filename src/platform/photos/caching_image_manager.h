#pragma once

#include "platform/photos/image_cache.h"
#include "platform/photos/image_manager.h"

#include <QHash>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <mutex>

namespace orvanta {

// Makes images of library assets from their files on a pool of its own, and keeps the images
// that startCachingImages prepared until stopCachingImages releases them.
//
// Fast format gives one image, from the file's embedded preview when that serves; the other
// modes give the cached fast image first (marked degraded) when there is one, then the image
// decoded from the full file. A video's image is its first picture.
class CachingImageManager final : public ImageManager {
public:
    static constexpr std::int64_t kDefaultCacheCostLimit = std::int64_t(256) << 20;

    // `threads` 0: one per processor core (at least two).
    explicit CachingImageManager(std::int64_t cacheCostLimit = kDefaultCacheCostLimit,
                                 int threads = 0);
    // Cancels what is still pending and waits for running work.
    ~CachingImageManager() override;

    ImageRequestID requestImage(const PhotoAsset& asset, QSizeF targetSize,
                                ImageContentMode contentMode, const ImageRequestOptions& options,
                                ImageResultHandler resultHandler) override;
    void cancelImageRequest(ImageRequestID requestID) override;
    ImageRequestID requestLivePhoto(const PhotoAsset& asset, QSizeF targetSize,
                                    ImageContentMode contentMode,
                                    const LivePhotoRequestOptions& options,
                                    LivePhotoResultHandler resultHandler) override;
    ImageRequestID requestImageData(const PhotoAsset& asset, const ImageRequestOptions& options,
                                    ImageDataResultHandler resultHandler) override;
    void startCachingImages(const QList<PhotoAsset>& assets, QSizeF targetSize,
                            ImageContentMode contentMode,
                            const ImageRequestOptions& options) override;
    void stopCachingImages(const QList<PhotoAsset>& assets, QSizeF targetSize,
                           ImageContentMode contentMode,
                           const ImageRequestOptions& options) override;

    const ImageCache& cache() const { return m_cache; }
    // Blocks until every job queued so far has run (tests).
    void waitForIdle();

    // The longer side, in pixels, of the image that serves `targetSize`; 0 for the whole image.
    static int pixelSizeFor(const PhotoAsset& asset, QSizeF targetSize,
                            ImageContentMode contentMode);

private:
    struct Request {
        std::atomic<bool> cancelled = false;
    };
    std::pair<ImageRequestID, std::shared_ptr<Request>> startRequest();
    void endRequest(ImageRequestID id);

    QThreadPool m_pool;
    ImageCache m_cache;
    std::mutex m_mutex;
    QHash<ImageRequestID, std::shared_ptr<Request>> m_requests;
    std::atomic<ImageRequestID> m_nextID = 1;
};

} // namespace orvanta
