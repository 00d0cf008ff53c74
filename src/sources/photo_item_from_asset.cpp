/*
 * Maps a library asset to a PhotoItem from the facts the asset already holds, without touching
 * image data. photoItemFromAsset picks one primary resource, which supplies the name and the first
 * choice of file size; the helpers above it reduce the asset's type and flags to the item's single
 * kind and subtype. Nothing is kept between calls.
 */
#include "sources/photo_item_from_asset.h"

#include <algorithm>

namespace orvanta {

namespace {

// Takes the first resource of a photo or video type in list order, with no ranking among the four
// types, and falls back to the first of any type. The pointer leads into the given list, so it is
// valid only while that list lives unchanged; it is null for an empty list.
const PhotoAssetResource* primaryResource(const QList<PhotoAssetResource>& resources)
{
    const auto isPrimaryType = [](const PhotoAssetResource& r) {
        switch (r.type) {
        case PhotoAssetResourceType::photo:
        case PhotoAssetResourceType::video:
        case PhotoAssetResourceType::fullSizePhoto:
        case PhotoAssetResourceType::fullSizeVideo:
            return true;
        default:
            return false;
        }
    };
    const auto it = std::find_if(resources.cbegin(), resources.cend(), isPrimaryType);
    if (it != resources.cend())
        return &*it;
    return resources.isEmpty() ? nullptr : &resources.first();
}

// Tries three sources in turn: the primary resource's size, the largest size of any resource, then
// width × height. Sizes of zero or less count as unknown. With no sizes, 4000 × 3000 gives
// 12000000; without usable dimensions the result is 0.
std::int64_t fileSizeOf(const PhotoAsset& asset, const PhotoAssetResource* primary)
{
    if (primary && primary->fileSize.value_or(0) > 0)
        return *primary->fileSize;
    std::int64_t largest = 0;
    for (const PhotoAssetResource& r : asset.resources)
        largest = std::max(largest, r.fileSize.value_or(0));
    if (largest > 0)
        return largest;
    // A pixel count stands in for the byte count; a product that does not fit gives none.
    std::int64_t pixels = 0;
    if (asset.pixelWidth >= 1 && asset.pixelHeight >= 1 &&
        !__builtin_mul_overflow(asset.pixelWidth, asset.pixelHeight, &pixels))
        return pixels;
    return 0;
}

PhotoItem::MediaType mediaTypeOf(const PhotoAsset& asset)
{
    switch (asset.mediaType) {
    case PhotoAssetMediaType::video:
        return PhotoItem::MediaType::video;
    case PhotoAssetMediaType::image:
        // The live flag is looked at for images only, so a video that carries it stays a video.
        return asset.mediaSubtypes.testFlag(PhotoAssetMediaSubtype::photoLive)
                   ? PhotoItem::MediaType::livePhoto
                   : PhotoItem::MediaType::image;
    default:
        return PhotoItem::MediaType::unknown;
    }
}

// An asset can carry several flags but the item holds one subtype, so the order of the tests is
// the ranking. A live photo that is also HDR gets the subtype hdr, while mediaTypeOf still makes
// it a livePhoto.
PhotoItem::MediaSubtype mediaSubtypeOf(PhotoAssetMediaSubtypes subtypes)
{
    if (subtypes.testFlag(PhotoAssetMediaSubtype::photoScreenshot))
        return PhotoItem::MediaSubtype::screenshot;
    if (subtypes.testFlag(PhotoAssetMediaSubtype::photoHDR))
        return PhotoItem::MediaSubtype::hdr;
    if (subtypes.testFlag(PhotoAssetMediaSubtype::photoPanorama))
        return PhotoItem::MediaSubtype::panorama;
    if (subtypes.testFlag(PhotoAssetMediaSubtype::photoLive))
        return PhotoItem::MediaSubtype::livePhoto;
    if (subtypes.testFlag(PhotoAssetMediaSubtype::photoDepthEffect))
        return PhotoItem::MediaSubtype::depthEffect;
    return PhotoItem::MediaSubtype::none;
}

} // namespace

PhotoItem photoItemFromAsset(const PhotoAsset& asset)
{
    const PhotoAssetResource* primary = primaryResource(asset.resources);
    PhotoItem item;
    item.id = asset.localIdentifier;
    item.assetIdentifier = asset.localIdentifier;
    item.fileName = primary ? primary->originalFilename : QStringLiteral("Unknown");
    item.fileSize = fileSizeOf(asset, primary);
    item.pixelWidth = asset.pixelWidth;
    item.pixelHeight = asset.pixelHeight;
    item.creationDate = asset.creationDate;
    // The absent date is tested first, so an asset without a date is unknown whatever its file
    // system flag says.
    item.creationDateOrigin = !item.creationDate                 ? PhotoItem::DateOrigin::unknown
                              : asset.creationDateFromFileSystem ? PhotoItem::DateOrigin::fileSystem
                                                                 : PhotoItem::DateOrigin::metadata;
    item.modificationDate = asset.modificationDate;
    item.mediaType = mediaTypeOf(asset);
    item.mediaSubtype = mediaSubtypeOf(asset.mediaSubtypes);
    item.isFavorite = asset.isFavorite;
    item.isFromLibrary = true;
    item.duration = asset.duration;
    item.assetResources = asset.resources;
    return item;
}

} // namespace orvanta
