/*
 * Fetches an item's asset from the library and reads the recorded size of its paired video. The
 * list version repeats that lookup for each item and keeps nothing between calls.
 */
#include "cleanup/live_photo_service.h"

#include "platform/photos/photo_library.h"

namespace orvanta {

LivePhotoService::LivePhotoService(std::shared_ptr<PhotoLibrary> library)
    : m_library(library ? std::move(library) : PhotoLibrary::shared())
{
}

std::int64_t LivePhotoService::videoPortionSize(const PhotoItem& item) const
{
    if (!item.isFromLibrary || !item.assetIdentifier)
        return 0;
    const QList<PhotoAsset> assets =
        m_library->fetchAssets(QStringList{*item.assetIdentifier}, PhotoFetchOptions{});
    if (assets.isEmpty())
        return 0;
    // The first paired video decides. A missing size becomes 0, so the caller cannot tell it from
    // an asset without a video.
    for (const PhotoAssetResource& resource : assets.first().resources) {
        if (resource.type == PhotoAssetResourceType::pairedVideo)
            return resource.fileSize.value_or(0);
    }
    return 0;
}

QHash<QString, std::int64_t> LivePhotoService::videoPortionSizes(const QList<PhotoItem>& items,
                                                                 std::stop_token stop) const
{
    QHash<QString, std::int64_t> sizes;
    for (const PhotoItem& item : items) {
        // Checked between items, so a lookup under way is completed. After a stop the hash holds
        // just the items done: an absent id was not measured, while 0 is a result.
        if (stop.stop_requested())
            break;
        sizes.insert(item.id, videoPortionSize(item));
    }
    return sizes;
}

} // namespace orvanta
