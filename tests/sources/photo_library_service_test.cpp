/*
 * Checks that PhotoLibraryService merges, caches and summarises what a photo library returns, and
 * that its blocking image calls finish on a delivery, an error, a time limit or a stop. Most tests
 * pair a library of fixed lists with a scripted image manager that answers only when told to. A
 * request that needs a delivery runs on a second thread: the test waits until the manager has
 * recorded it, delivers by request id, then reads the future. Reading the recorded requests before
 * that wait would race with the thread. The album, cache and closing tests use real files in a
 * temporary folder instead.
 */
#include "sources/photo_library_service.h"
#include "support/photo_library_fixture.h"
#include "support/scripted_dialogs.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using test::PhotoLibraryFolder;
using test::RecordingPhotoLibrary;
using test::ScriptedImageManager;

// Noon UTC on a day of one fixed month, so that assets compare the same in any local time zone.
// The argument must be 1 to 31, since QDate is invalid outside that.
QDateTime day(int d)
{
    return QDateTime(QDate(2024, 1, d), QTime(12, 0), Qt::UTC);
}

// An asset with only the fields the service needs here. Passing std::nullopt as the date makes an
// undated asset, which the sort test places last.
PhotoAsset asset(const QString& id, std::optional<QDateTime> created,
                 PhotoAssetMediaType type = PhotoAssetMediaType::image)
{
    PhotoAsset a;
    a.localIdentifier = id;
    a.mediaType = type;
    a.creationDate = created;
    return a;
}

// A library that returns fixed lists.
class ListedLibrary final : public PhotoLibrary {
public:
    // Tests fill these directly, in any order. The fetches ignore their options and hand the lists
    // back as they stand, so an ordering seen in a result comes from the service.
    QList<PhotoAsset> images, videos;
    PhotoAuthorizationStatus authorizationStatus() const override
    {
        return PhotoAuthorizationStatus::authorized;
    }
    void requestAuthorization(std::function<void(PhotoAuthorizationStatus)> h) override
    {
        // The handler runs before this call returns, on the caller's thread.
        h(authorizationStatus());
    }
    QList<PhotoAsset> fetchAssets(PhotoAssetMediaType type, const PhotoFetchOptions&) override
    {
        // Any type other than image gets the videos.
        return type == PhotoAssetMediaType::image ? images : videos;
    }
    QList<PhotoAsset> fetchAssets(const QStringList& ids, const PhotoFetchOptions&) override
    {
        // Matches come back in library order, images before videos, and not in the order of the
        // identifiers asked for. Unknown identifiers are left out, and one given twice still
        // yields its asset once.
        QList<PhotoAsset> found;
        for (const PhotoAsset& a : images + videos)
            if (ids.contains(a.localIdentifier))
                found.append(a);
        return found;
    }
    QList<PhotoAssetCollection> fetchAssetCollections(PhotoAssetCollectionType) override
    {
        return {};
    }
    QList<PhotoAssetCollection> fetchAssetCollections(const QStringList&) override { return {}; }
    QList<PhotoAsset> fetchAssets(const PhotoAssetCollection&, const PhotoFetchOptions&) override
    {
        return {};
    }
    std::expected<void, PhotoLibraryError> deleteAssets(const QList<PhotoAsset>&) override
    {
        // Reports success but leaves both lists as they were, so a later fetch would still return
        // the assets.
        return {};
    }
};

// Reduces assets to their identifiers, keeping the order, so that one comparison checks both
// content and order.
QStringList idsOf(const QList<PhotoAsset>& assets)
{
    QStringList ids;
    for (const PhotoAsset& a : assets)
        ids.append(a.localIdentifier);
    return ids;
}

TEST(PhotoLibraryService, FetchAllIsNewestFirstWithImagesFirstOnTiesAndUndatedLast)
{
    auto library = std::make_shared<ListedLibrary>();
    // The undated image stands first and the dates are out of order, so returning the lists
    // unsorted would fail the test.
    library->images = {asset("I0", std::nullopt), asset("I1", day(2)), asset("I2", day(1))};
    library->videos = {asset("V1", day(2), PhotoAssetMediaType::video),
                       asset("V0", std::nullopt, PhotoAssetMediaType::video)};
    PhotoLibraryService service(library, std::make_shared<ScriptedImageManager>());
    // I1 and V1 share day 2, and the image wins the tie. I2 of day 1 follows, then the undated
    // pair, again with the image before the video.
    EXPECT_EQ(idsOf(service.fetchAllAssets()), (QStringList{"I1", "V1", "I2", "I0", "V0"}));
}

TEST(PhotoLibraryService, SingleIdentifierLookupsAreAnsweredFromTheAssetCache)
{
    PhotoLibraryFolder folder;
    folder.jpeg("a.jpg");
    folder.jpeg("b.jpg");
    folder.authorize();
    // Wraps the real folder library and counts lookups by identifier, which is how the test tells
    // a cached answer from a fresh one.
    auto library = std::make_shared<RecordingPhotoLibrary>(folder.open());
    PhotoLibraryService service(library, std::make_shared<ScriptedImageManager>());
    // This fetch is what fills the cache that the single lookups below rely on.
    const QList<PhotoAsset> all = service.fetchAllAssets();
    const QString a = test::identifierOf(all, folder.root(), "a.jpg");
    const QString missing = "00000000-0000-0000-0000-000000000000/L0/001";

    // An empty list is answered without asking the library, so the count stays at zero.
    EXPECT_TRUE(service.fetchAssets({}).isEmpty());
    EXPECT_EQ(library->identifierFetches, 0);

    // Two identifiers go to the library even though one of them is cached. The unknown one is
    // dropped from the answer without failing the call.
    EXPECT_EQ(idsOf(service.fetchAssets({missing, a})), QStringList{a});
    EXPECT_EQ(library->identifierFetches, 1);

    // With the file gone, only the cache can still supply this asset.
    ASSERT_TRUE(QFile::remove(folder.path("a.jpg")));
    EXPECT_EQ(idsOf(service.fetchAssets({a})), QStringList{a}); // cached, even though deleted since
    EXPECT_EQ(library->identifierFetches, 1);

    EXPECT_TRUE(service.fetchAssets({missing}).isEmpty()); // nothing was cached for it
    EXPECT_EQ(library->identifierFetches, 2);
    // The library no longer finds the deleted file, so the result is empty although the single
    // lookup above still answered from the cache.
    EXPECT_TRUE(service.fetchAssets({a, missing}).isEmpty()); // several: always asks the library
    EXPECT_EQ(library->identifierFetches, 3);
}

// One service over a one-asset library and a scripted image manager.
struct ScriptedService {
    // The library and the image manager must be declared before the service, because members are
    // initialised in declaration order and the service is built from both pointers.
    std::shared_ptr<ListedLibrary> library = std::make_shared<ListedLibrary>();
    std::shared_ptr<ScriptedImageManager> images = std::make_shared<ScriptedImageManager>();
    PhotoLibraryService service{library, images};
    // The service already exists when the list is filled. That works because it shares the library
    // object and reads the list only when it fetches.
    ScriptedService() { library->images = {asset("A", day(1))}; }

    // Runs a thumbnail request on a thread of its own.
    std::future<std::optional<QImage>>
    thumbnail(ImageDeliveryMode mode, std::optional<std::chrono::milliseconds> timeout = 60s,
              std::stop_token stop = {})
    {
        // The arguments are captured by value because they are gone once this function returns,
        // while the fixture is captured by pointer and must outlive the thread. The future of
        // std::async waits in its destructor, so a result declared after the fixture joins the
        // thread first. The default limit of 60 seconds keeps that wait finite when an assertion
        // leaves the test early.
        return std::async(std::launch::async, [=, this] {
            return service.requestThumbnail(QStringLiteral("A"), {96, 96}, mode, true, timeout,
                                            stop);
        });
    }
};

// A solid image, so the pixel at (0, 0) is enough to tell which delivery came through. Its size
// need not match the size requested.
QImage filled(Qt::GlobalColor color)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

TEST(PhotoLibraryService, ThumbnailRequestsPassTheirOptionsAndSkipDegradedImagesUnlessFast)
{
    // Each mode sees the same two deliveries, a degraded red image and then a final green one. The
    // colour that comes back shows which of them ended the request.
    struct Case {
        ImageDeliveryMode mode;
        Qt::GlobalColor expected;
    } cases[] = {
        {ImageDeliveryMode::fastFormat, Qt::red},
        {ImageDeliveryMode::highQualityFormat, Qt::green},
        {ImageDeliveryMode::opportunistic, Qt::green},
    };
    for (const Case& c : cases) {
        // A fresh service for each mode, so the first recorded request is the one made by this
        // case.
        ScriptedService s;
        auto result = s.thumbnail(c.mode);
        // The request is made on another thread, so there may be no first entry to read until this
        // returns.
        ASSERT_TRUE(s.images->waitForRequests(1));
        const auto request = s.images->requests().first();
        EXPECT_EQ(request.targetSize, QSizeF(96, 96));
        EXPECT_EQ(request.contentMode, ImageContentMode::aspectFill);
        EXPECT_EQ(request.options,
                  (ImageRequestOptions{c.mode, ImageResizeMode::fast, true, false}));
        // The second field marks the image as degraded. In fast mode this delivery ends the
        // request, and the green one that follows is ignored. The other two modes pass over it and
        // keep waiting.
        s.images->deliver(request.id, filled(Qt::red), ImageResultInfo{false, true, std::nullopt});
        s.images->deliver(request.id, filled(Qt::green), ImageResultInfo{});
        const auto image = result.get();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelColor(0, 0), QColor(c.expected)) << int(c.mode);
    }
}

TEST(PhotoLibraryService, ThumbnailRequestsFailAsAbsentResults)
{
    { // An identifier the library does not know: no image request at all.
        ScriptedService s;
        // Can run on the test's own thread because the call returns without waiting for a
        // delivery.
        EXPECT_FALSE(s.service.requestThumbnail(QStringLiteral("nope"), {96, 96},
                                                ImageDeliveryMode::fastFormat, false));
        EXPECT_TRUE(s.images->requests().isEmpty());
    }
    { // An image that comes with an error, and a cancelled delivery.
        // Both rows still carry a red image, and fast mode would accept even a degraded one. Only
        // the error text or the cancelled flag can therefore make the result absent.
        for (const ImageResultInfo& info : {ImageResultInfo{false, false, QStringLiteral("broken")},
                                            ImageResultInfo{true, false, std::nullopt}}) {
            ScriptedService s;
            auto result = s.thumbnail(ImageDeliveryMode::fastFormat);
            ASSERT_TRUE(s.images->waitForRequests(1));
            s.images->deliver(s.images->requests().first().id, filled(Qt::red), info);
            EXPECT_FALSE(result.get());
        }
    }
}

TEST(PhotoLibraryService, ARequestThatNeverCompletesEndsAtItsTimeLimitAndIsCancelled)
{
    ScriptedService s; // never delivers
    // Blocks the test's own thread for about 30 ms, as nothing but the time limit can end it.
    const auto image = s.service.requestThumbnail(QStringLiteral("A"), {96, 96},
                                                  ImageDeliveryMode::highQualityFormat, true, 30ms);
    EXPECT_FALSE(image);
    ASSERT_EQ(s.images->requests().size(), 1);
    EXPECT_EQ(s.images->cancelled(), QList<ImageRequestID>{s.images->requests().first().id});
    // A late delivery finds the request finished.
    s.images->deliver(s.images->requests().first().id, filled(Qt::red));
}

TEST(PhotoLibraryService, ACancelledCallerResumesOnceWithNoImage)
{
    ScriptedService s;
    std::stop_source stop;
    // No time limit is given, so the stop request is the only thing that can end this call.
    auto result = s.thumbnail(ImageDeliveryMode::highQualityFormat, std::nullopt, stop.get_token());
    // Without this wait the stop could arrive before the request exists, which is the separate
    // case tested further down.
    ASSERT_TRUE(s.images->waitForRequests(1));
    stop.request_stop();
    EXPECT_FALSE(result.get());
    const ImageRequestID id = s.images->requests().first().id;
    EXPECT_EQ(s.images->cancelled(), QList<ImageRequestID>{id});
    s.images->deliver(id, filled(Qt::red)); // ignored

    // Cancelled before it starts: the library request is made, then cancelled at once.
    ScriptedService early;
    std::stop_source already;
    already.request_stop();
    // Runs on the test's own thread with no time limit and no delivery, so a stop that went
    // unnoticed would hang the test instead of failing it.
    EXPECT_FALSE(early.service.requestThumbnail(QStringLiteral("A"), {96, 96},
                                                ImageDeliveryMode::fastFormat, false, std::nullopt,
                                                already.get_token()));
    ASSERT_EQ(early.images->requests().size(), 1);
    EXPECT_EQ(early.images->cancelled(),
              QList<ImageRequestID>{early.images->requests().first().id});
}

TEST(PhotoLibraryService, AnImageDeliveredBeforeTheRequestIsRegisteredIsHandedOn)
{
    ScriptedService s;
    // The handler runs inside the image manager's request call, before the service has received
    // the id of that request. A service that set up its waiting state only afterwards would lose
    // the image.
    s.images->onRequest = [](ScriptedImageManager::Request& r) {
        r.handler(filled(Qt::blue), ImageResultInfo{});
    };
    const auto image = s.service.requestThumbnail(QStringLiteral("A"), {96, 96},
                                                  ImageDeliveryMode::fastFormat, false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelColor(0, 0), QColor(Qt::blue));
    // The request finished by itself, so there is nothing left to cancel.
    EXPECT_TRUE(s.images->cancelled().isEmpty());
}

TEST(PhotoLibraryService, FullImagesAskForTheWholeImageAndResumeOnce)
{
    {
        ScriptedService s;
        auto result = std::async(std::launch::async,
                                 [&] { return s.service.requestFullImage(asset("A", day(1))); });
        ASSERT_TRUE(s.images->waitForRequests(1));
        const auto request = s.images->requests().first();
        // With no size given, the service asks for the manager's maximum size, fitted rather than
        // filled.
        EXPECT_EQ(request.targetSize, kImageManagerMaximumSize);
        EXPECT_EQ(request.contentMode, ImageContentMode::aspectFit);
        EXPECT_EQ(request.options, (ImageRequestOptions{ImageDeliveryMode::highQualityFormat,
                                                        ImageResizeMode::exact, true, false}));
        // The degraded image must not end the request, or the result below would be red.
        s.images->deliver(request.id, filled(Qt::red), ImageResultInfo{false, true, std::nullopt});
        s.images->deliver(request.id, filled(Qt::green));
        const auto image = result.get();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelColor(0, 0), QColor(Qt::green));
    }
    {
        // With an explicit size, that size replaces the maximum. The cancelled delivery has no
        // image and ends the request at once.
        ScriptedService s;
        auto result = std::async(std::launch::async, [&] {
            return s.service.requestFullImage(asset("A", day(1)), QSizeF(300, 200));
        });
        ASSERT_TRUE(s.images->waitForRequests(1));
        const auto request = s.images->requests().first();
        EXPECT_EQ(request.targetSize, QSizeF(300, 200));
        s.images->deliver(request.id, std::nullopt, ImageResultInfo{true, false, std::nullopt});
        s.images->deliver(request.id, filled(Qt::green)); // too late
        // Read only after both deliveries, so a green image replacing the absent result would show
        // up here.
        EXPECT_FALSE(result.get());
    }
}

TEST(PhotoLibraryService, CachingCallsSkipEmptyLists)
{
    ScriptedService s;
    s.service.startCachingImages({}, {64, 64});
    s.service.stopCachingImages({}, {64, 64});
    EXPECT_EQ(s.images->cachingCalls(), 0);
    s.service.startCachingImages({asset("A", day(1))}, {64, 64});
    s.service.stopCachingImages({asset("A", day(1))}, {64, 64});
    // One start and one stop. The counter covers both kinds of call.
    EXPECT_EQ(s.images->cachingCalls(), 2);
}

TEST(PhotoLibraryService, AlbumsAreSummarisedAndFetchedNewestFirst)
{
    PhotoLibraryFolder folder;
    test::StillFields older, newer;
    // The capture dates lie a year apart, so the newer photo, zoo/a.jpg, has to come first in its
    // album.
    older.exif.dateTimeOriginal = QStringLiteral("2020:01:01 10:00:00");
    newer.exif.dateTimeOriginal = QStringLiteral("2021:01:01 10:00:00");
    folder.jpeg("zoo/b.jpg", older);
    folder.jpeg("zoo/a.jpg", newer);
    // A case-sensitive sort would put Beach before apples, because capitals have lower code
    // points. The two names tell the two kinds of sort apart.
    folder.jpeg("Beach/c.jpg");
    folder.jpeg("apples/d.jpg");
    folder.authorize();
    PhotoLibraryService service(folder.open());

    const QList<UserAlbumSummary> albums = service.fetchUserAlbums();
    ASSERT_EQ(albums.size(), 3);
    EXPECT_EQ(albums[0].title, "apples"); // by title, whatever the case
    EXPECT_EQ(albums[1].title, "Beach");
    EXPECT_EQ(albums[2].title, "zoo");
    EXPECT_EQ(albums[2].count, 2);
    const QList<PhotoAsset> zoo = service.fetchAssetsInAlbum(albums[2].identifier);
    ASSERT_EQ(zoo.size(), 2);
    EXPECT_EQ(test::relativePathOf(zoo[0], folder.root()), "zoo/a.jpg");
    // An unknown album gives an empty list and not an error.
    EXPECT_TRUE(service.fetchAssetsInAlbum(QStringLiteral("no-such-album")).isEmpty());

    const QList<SmartAlbumSummary> smart = service.fetchSmartAlbums();
    ASSERT_EQ(smart.size(), 1); // only Recently Added holds anything
    EXPECT_EQ(smart[0].title, "Recently Added");
    EXPECT_EQ(smart[0].subtype, PhotoAssetCollectionSubtype::smartAlbumRecentlyAdded);
    // All four photos count, including the two with capture dates of 2020 and 2021, so membership
    // does not go by the capture date.
    EXPECT_EQ(smart[0].count, 4);
}

TEST(PhotoLibraryService, TheLibraryRoadOnARealFolder)
{
    PhotoLibraryFolder folder;
    test::StillFields fields;
    fields.size = QSize(320, 240);
    folder.jpeg("2024/IMG_1.jpg", fields);
    folder.jpeg("2024/IMG_2.jpg", fields);
    // Shares its base name with IMG_2.jpg and is treated as part of that photo, which is why three
    // files make two assets below.
    folder.bytes("2024/IMG_2.mov", "movie");
    // Built without arguments, so this test runs on the service's own library and image manager
    // and not on the scripted ones.
    PhotoLibraryService service;

    // Has to be in place before access is requested, since the future is already finished when
    // that call returns.
    test::ScriptedDialogs dialogs(1);
    QFuture<PhotoAuthorizationStatus> access = service.requestAuthorization();
    ASSERT_TRUE(access.isFinished());
    EXPECT_EQ(access.result(), PhotoAuthorizationStatus::authorized);

    const QList<PhotoAsset> all = service.fetchAllAssets();
    ASSERT_EQ(all.size(), 2);
    for (const PhotoAsset& a : all) {
        const auto thumb = service.requestThumbnail(a.localIdentifier, {96, 96},
                                                    ImageDeliveryMode::highQualityFormat, true);
        ASSERT_TRUE(thumb);
        // Filling 96x96 from a 320x240 photo scales the shorter side to at least 96, for example
        // to 128x96. The longer side may exceed the request.
        EXPECT_GE(std::min(thumb->width(), thumb->height()), 96);
        const auto data = service.requestImageData(a);
        ASSERT_TRUE(data);
        // As many bytes as the asset's first resource has on disk, so the data is the file's
        // content and not a re-encoded image.
        EXPECT_EQ(data->size(), a.resources.first().fileSize);
    }

    const auto deleted = service.deleteAssetsAsFetched(all);
    ASSERT_TRUE(deleted);
    // Counts assets, not files: two identifiers stand for the three files. The check below shows
    // that the movie goes with its photo.
    EXPECT_EQ(deleted->deletedIDs.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(folder.path("2024/IMG_2.mov")));
    EXPECT_TRUE(service.fetchAllAssets().isEmpty());
}

} // namespace
} // namespace orvanta
