/*
 * Checks how photoItemFromAsset turns a PhotoAsset, with its list of resources, into a PhotoItem.
 * The tests build assets in memory, convert them and compare fields, so no photo library is opened
 * and no file is read. Two table tests cover the choices: which resource gives the name and size,
 * and which media type and subtype win when flags are combined. The other two cover the plain
 * copying of facts and the origin recorded with the date.
 */
#include "sources/photo_item_from_asset.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// The size is optional so that a case can tell a resource of unknown size from one that reports 0
// or less. The table expects both to be passed over when a size is chosen.
PhotoAssetResource resource(PhotoAssetResourceType type, const QString& name,
                            std::optional<std::int64_t> size)
{
    PhotoAssetResource r;
    r.type = type;
    r.originalFilename = name;
    r.fileSize = size;
    return r;
}

// The rows pin an order of choice for the size: the primary resource's own, then the largest of
// the others, then the pixel count. In the second row the photo has no size, so 900 wins over 300.
// In the fourth the first resource stands in as primary, so its 77 is taken although 88 is larger.
TEST(PhotoItemFromAsset, NameAndSizeComeFromThePrimaryResourceWithFallbacks)
{
    using T = PhotoAssetResourceType;
    struct Case {
        const char* what;
        QList<PhotoAssetResource> resources;
        const char* fileName;
        std::int64_t fileSize;
    } cases[] = {
        {"primary size",
         {resource(T::adjustmentData, "adj.plist", 10), resource(T::photo, "IMG_1.HEIC", 2000)},
         "IMG_1.HEIC",
         2000},
        {"largest other size",
         {resource(T::photo, "IMG_2.JPG", std::nullopt), resource(T::pairedVideo, "IMG_2.MOV", 900),
          resource(T::adjustmentData, "a", 300)},
         "IMG_2.JPG",
         900},
        {"pixel count",
         {resource(T::video, "clip.mov", 0), resource(T::audio, "x.m4a", -5)},
         "clip.mov",
         4000 * 3000},
        {"no primary type: the first",
         {resource(T::alternatePhoto, "alt.jpg", 77), resource(T::adjustmentData, "d", 88)},
         "alt.jpg",
         77},
        {"no resources", {}, "Unknown", 4000 * 3000},
    };
    for (const Case& c : cases) {
        PhotoAsset asset;
        asset.localIdentifier = QStringLiteral("X/L0/001");
        asset.mediaType = PhotoAssetMediaType::image;
        // With the height below this makes 12,000,000, the size expected when no resource has a
        // usable one, as with 0 and -5 in the third row.
        asset.pixelWidth = 4000;
        asset.pixelHeight = 3000;
        asset.resources = c.resources;
        const PhotoItem item = photoItemFromAsset(asset);
        EXPECT_EQ(item.fileName, c.fileName) << c.what;
        EXPECT_EQ(item.fileSize, c.fileSize) << c.what;
    }
    // No resources and one side of zero: the pixel count is 0 * 3000, so the size stays 0.
    PhotoAsset tiny;
    tiny.pixelWidth = 0;
    tiny.pixelHeight = 3000;
    EXPECT_EQ(photoItemFromAsset(tiny).fileSize, 0);
}

// Type and subtype are settled separately. photoLive makes the type livePhoto even where photoHDR
// or photoScreenshot takes the subtype, and photoHDR also wins over photoPanorama. The last row
// shows the reverse: the type is unknown, yet the panorama flag still gives a subtype.
TEST(PhotoItemFromAsset, KindsAndSubtypes)
{
    using S = PhotoAssetMediaSubtype;
    using MT = PhotoItem::MediaType;
    using MS = PhotoItem::MediaSubtype;
    struct Case {
        PhotoAssetMediaType type;
        PhotoAssetMediaSubtypes subtypes;
        MT mediaType;
        MS mediaSubtype;
    } cases[] = {
        {PhotoAssetMediaType::image, {}, MT::image, MS::none},
        {PhotoAssetMediaType::image, S::photoLive, MT::livePhoto, MS::livePhoto},
        {PhotoAssetMediaType::image, S::photoLive | S::photoHDR, MT::livePhoto, MS::hdr},
        {PhotoAssetMediaType::image, S::photoPanorama | S::photoHDR, MT::image, MS::hdr},
        {PhotoAssetMediaType::image, S::photoScreenshot | S::photoLive, MT::livePhoto,
         MS::screenshot},
        {PhotoAssetMediaType::image, S::photoDepthEffect, MT::image, MS::depthEffect},
        {PhotoAssetMediaType::video, S::videoStreamed | S::videoHighFrameRate | S::videoTimelapse,
         MT::video, MS::none},
        {PhotoAssetMediaType::audio, {}, MT::unknown, MS::none},
        {PhotoAssetMediaType::unknown, S::photoPanorama, MT::unknown, MS::panorama},
    };
    for (const Case& c : cases) {
        PhotoAsset asset;
        asset.mediaType = c.type;
        asset.mediaSubtypes = c.subtypes;
        const PhotoItem item = photoItemFromAsset(asset);
        // The raw flag bits label a failing row. The image and audio rows without flags both print
        // 0.
        EXPECT_EQ(item.mediaType, c.mediaType) << int(c.subtypes);
        EXPECT_EQ(item.mediaSubtype, c.mediaSubtype) << int(c.subtypes);
    }
}

TEST(PhotoItemFromAsset, CopiesTheAssetsFactsAndStartsEveryWorkingFieldFresh)
{
    PhotoAsset asset;
    asset.localIdentifier = QStringLiteral("4F1C2A9E-0000-4F53-9A61-2D8E5C3B7F10/L0/001");
    asset.mediaType = PhotoAssetMediaType::video;
    asset.pixelWidth = 1920;
    asset.pixelHeight = 1080;
    asset.creationDate = QDateTime(QDate(2023, 7, 14), QTime(18, 30, 5), Qt::UTC);
    asset.isFavorite = true;
    asset.duration = 75.5;
    asset.resources = {resource(PhotoAssetResourceType::video, "clip.MOV", 123)};

    const PhotoItem item = photoItemFromAsset(asset);
    EXPECT_EQ(item.id, asset.localIdentifier);
    EXPECT_EQ(item.assetIdentifier, asset.localIdentifier);
    EXPECT_FALSE(item.fileURL);
    EXPECT_EQ(item.pixelWidth, 1920);
    EXPECT_EQ(item.pixelHeight, 1080);
    EXPECT_EQ(item.creationDate, asset.creationDate);
    EXPECT_FALSE(item.modificationDate);
    EXPECT_TRUE(item.isFavorite);
    EXPECT_TRUE(item.isFromLibrary);
    // 75.5 has an exact binary form and is passed on unchanged, so comparing doubles for equality
    // works here.
    EXPECT_EQ(item.duration, 75.5);
    EXPECT_FALSE(item.isMarked || item.isLocked || item.isSensitive);
    EXPECT_EQ(item.blurScore + item.exposureScore + item.faceQualityScore + item.compositeScore, 0);
    EXPECT_FALSE(item.groupID || item.pHash || item.aHash || item.dHash || item.sha256);
    EXPECT_TRUE(item.sidecarFileURLs.isEmpty());
    EXPECT_EQ(item.sourceSide, PhotoItem::SourceSide::none);
    EXPECT_EQ(photoItemFromAsset(asset).id, item.id); // the same asset gives the same id
}

// The asset's date is the photo's own unless the library stood a file time in for it.
TEST(PhotoItemFromAsset, SaysWhereItsDateCameFrom)
{
    // One asset is changed step by step, so the order of the checks matters: no date gives
    // unknown, a date alone gives metadata, and the same date with the file system flag set gives
    // fileSystem.
    PhotoAsset asset;
    asset.localIdentifier = QStringLiteral("4F1C2A9E-0000-4F53-9A61-2D8E5C3B7F10/L0/001");
    EXPECT_EQ(photoItemFromAsset(asset).creationDateOrigin, PhotoItem::DateOrigin::unknown);
    asset.creationDate = QDateTime(QDate(2023, 7, 14), QTime(18, 30, 5), Qt::UTC);
    EXPECT_EQ(photoItemFromAsset(asset).creationDateOrigin, PhotoItem::DateOrigin::metadata);
    asset.creationDateFromFileSystem = true;
    EXPECT_EQ(photoItemFromAsset(asset).creationDateOrigin, PhotoItem::DateOrigin::fileSystem);
}

} // namespace
} // namespace orvanta
