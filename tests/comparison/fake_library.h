#pragma once

// A photo library held in memory and an image manager that answers from a table, for tests of
// the comparison code that reads library photos through PhotoLibraryService.

#include "platform/photos/image_manager.h"
#include "sources/photo_library_service.h"
#include "support/asset_table_library.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvanta::test {

// The library of these tests: assets added by identifier, the sizes of its fetches recorded.
using FakePhotoLibrary = AssetTableLibrary;

// Answers each image request with the image stored for the asset (an error when there is
// none) before requestImage returns, so that no test that races a time limit depends on how
// quickly a thread gets to run on a busy machine. Assets in `silent` are never answered, only
// cancelled.
class TableImageManager final : public ImageManager {
public:
    struct Request {
        QString localIdentifier;
        QSizeF targetSize;
        ImageContentMode contentMode = ImageContentMode::aspectFit;
        ImageRequestOptions options;
    };
    struct Caching {
        bool start = true;
        qsizetype assets = 0;
        QSizeF targetSize;
    };

    ~TableImageManager() override
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(m_mutex);
            threads.swap(m_threads);
        }
        for (std::thread& thread : threads)
            thread.join();
    }

    void setImage(const QString& identifier, const QImage& image)
    {
        std::lock_guard lock(m_mutex);
        m_images.insert(identifier, image);
    }
    void setSilent(const QString& identifier)
    {
        std::lock_guard lock(m_mutex);
        m_silent.insert(identifier);
    }

    QList<Request> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    QList<Caching> caching() const
    {
        std::lock_guard lock(m_mutex);
        return m_caching;
    }
    int cancelledCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }

    ImageRequestID requestImage(const PhotoAsset& asset, QSizeF targetSize,
                                ImageContentMode contentMode, const ImageRequestOptions& options,
                                ImageResultHandler resultHandler) override
    {
        std::unique_lock lock(m_mutex);
        const ImageRequestID id = ++m_nextID;
        m_requests.append({asset.localIdentifier, targetSize, contentMode, options});
        if (m_silent.contains(asset.localIdentifier)) {
            m_pending.insert(id, std::move(resultHandler));
            return id;
        }
        const auto image = m_images.constFind(asset.localIdentifier);
        std::optional<QImage> answer;
        ImageResultInfo info;
        if (image != m_images.cend())
            answer = *image;
        else
            info.error = QStringLiteral("no image");
        lock.unlock();
        resultHandler(answer, info);
        return id;
    }
    void cancelImageRequest(ImageRequestID requestID) override
    {
        std::lock_guard lock(m_mutex);
        ++m_cancelled;
        auto handler = m_pending.take(requestID);
        if (!handler)
            return;
        m_threads.emplace_back([handler = std::move(handler)] {
            ImageResultInfo info;
            info.cancelled = true;
            handler(std::nullopt, info);
        });
    }
    ImageRequestID requestLivePhoto(const PhotoAsset&, QSizeF, ImageContentMode,
                                    const LivePhotoRequestOptions&,
                                    LivePhotoResultHandler handler) override
    {
        std::lock_guard lock(m_mutex);
        m_threads.emplace_back([handler = std::move(handler)] { handler(std::nullopt, {}); });
        return ++m_nextID;
    }
    ImageRequestID requestImageData(const PhotoAsset&, const ImageRequestOptions&,
                                    ImageDataResultHandler handler) override
    {
        std::lock_guard lock(m_mutex);
        m_threads.emplace_back([handler = std::move(handler)] { handler(std::nullopt, {}); });
        return ++m_nextID;
    }
    void startCachingImages(const QList<PhotoAsset>& assets, QSizeF targetSize, ImageContentMode,
                            const ImageRequestOptions&) override
    {
        std::lock_guard lock(m_mutex);
        m_caching.append({true, assets.size(), targetSize});
    }
    void stopCachingImages(const QList<PhotoAsset>& assets, QSizeF targetSize, ImageContentMode,
                           const ImageRequestOptions&) override
    {
        std::lock_guard lock(m_mutex);
        m_caching.append({false, assets.size(), targetSize});
    }

private:
    mutable std::mutex m_mutex;
    QHash<QString, QImage> m_images;
    QSet<QString> m_silent;
    QList<Request> m_requests;
    QList<Caching> m_caching;
    QHash<ImageRequestID, ImageResultHandler> m_pending;
    std::vector<std::thread> m_threads;
    ImageRequestID m_nextID = 0;
    int m_cancelled = 0;
};

// A gateway over a fake library and image table.
struct FakeLibrarySetup {
    std::shared_ptr<FakePhotoLibrary> library = std::make_shared<FakePhotoLibrary>();
    std::shared_ptr<TableImageManager> images = std::make_shared<TableImageManager>();
    std::shared_ptr<PhotoLibraryService> service =
        std::make_shared<PhotoLibraryService>(library, images);
};

} // namespace orvanta::test
