/*
 * Drives CachingImageManager and its ImageCache with real files in a photo folder. A test writes a
 * picture, fetches its asset, sends a request and then waits, because the answers come to a
 * handler that may run on a worker thread. What handler and test share is therefore guarded by a
 * mutex, and must outlive the request. The checks cover how many answers arrive, in what order, at
 * what size, and what stays cached afterwards.
 */
#include "platform/photos/caching_image_manager.h"
#include "support/photo_library_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace orvanta {
namespace {

using test::PhotoLibraryFolder;

// Collects the deliveries of one request.
struct Deliveries {
    struct One {
        std::optional<QImage> image;
        ImageResultInfo info;
    };
    std::mutex mutex;
    std::condition_variable changed;
    QList<One> list;

    // The returned handler holds this object's address, so the Deliveries must stay alive until
    // the last answer of the request is in.
    ImageResultHandler handler()
    {
        return [this](std::optional<QImage> image, const ImageResultInfo& info) {
            std::lock_guard lock(mutex);
            list.append({std::move(image), info});
            changed.notify_all();
        };
    }
    // Waits for a delivery that is neither degraded nor followed by more.
    QList<One> waitForFinal()
    {
        std::unique_lock lock(mutex);
        // The last entry decides: full quality ends the wait, and so does a cancellation, even one
        // marked degraded. The predicate is tested before sleeping, so answers that came earlier
        // are not missed. After 60 seconds the list is returned as it is, and the caller's checks
        // show what is lacking.
        changed.wait_for(lock, std::chrono::seconds(60), [this] {
            return !list.isEmpty() && (!list.last().info.degraded || list.last().info.cancelled);
        });
        // A copy taken under the lock; answers that arrive later do not show up in it.
        return list;
    }
};

// Gives the image asset at a path relative to the folder, as a copy independent of the library
// opened here. When there is none, the test is marked failed but goes on with an empty asset.
PhotoAsset assetOf(PhotoLibraryFolder& folder, const QString& relative)
{
    // Needed before the fetch: a library without permission returns no assets.
    folder.authorize();
    for (const PhotoAsset& a : folder.open()->fetchAssets(PhotoAssetMediaType::image, {}))
        if (test::relativePathOf(a, folder.root()) == relative)
            return a;
    ADD_FAILURE() << "no asset " << relative.toStdString();
    return {};
}

// Checks the arithmetic alone, with no files: the result is the length of the picture's long side
// in pixels.
TEST(PhotosImageManager, PixelSizeFollowsTheContentMode)
{
    PhotoAsset landscape;
    landscape.pixelWidth = 4000;
    landscape.pixelHeight = 3000;
    PhotoAsset unknown;
    // For 4000 × 3000 filling 200 × 200, the short side must reach 200, so the long side is 200 *
    // 4000 / 3000 = 266.7, rounded up to 267. Fitting makes the long side itself 200. The maximum
    // size gives 0, and an asset without dimensions falls back on the longer side of the target,
    // 96.
    struct Case {
        const PhotoAsset* asset;
        QSizeF target;
        ImageContentMode mode;
        int pixels;
    } cases[] = {
        {&landscape, {200, 200}, ImageContentMode::aspectFill, 267}, // the short side fills 200
        {&landscape, {200, 200}, ImageContentMode::aspectFit, 200},
        {&landscape, {8000, 8000}, ImageContentMode::aspectFit, 4000}, // never enlarged
        {&landscape, kImageManagerMaximumSize, ImageContentMode::aspectFit, 0},
        {&unknown, {96, 64}, ImageContentMode::aspectFill, 96},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CachingImageManager::pixelSizeFor(*c.asset, c.target, c.mode), c.pixels)
            << c.target.width() << "x" << c.target.height();
}

TEST(PhotosImageManager, DeliversOnceInFastFormatAndDegradedFirstOnceCached)
{
    PhotoLibraryFolder folder;
    test::StillFields fields;
    fields.size = QSize(400, 300);
    folder.jpeg("a.jpg", fields);
    const PhotoAsset asset = assetOf(folder, "a.jpg");
    CachingImageManager manager;
    const ImageRequestOptions fast{ImageDeliveryMode::fastFormat, ImageResizeMode::fast, false,
                                   false};

    Deliveries once;
    manager.requestImage(asset, {64, 64}, ImageContentMode::aspectFill, fast, once.handler());
    const auto fastList = once.waitForFinal();
    // Nothing is cached yet, and fast format must not send a second, better picture.
    ASSERT_EQ(fastList.size(), 1);
    ASSERT_TRUE(fastList[0].image);
    // Bounds instead of an exact size: fast resizing may give more pixels than asked for, but the
    // short side must cover the 64 and the long side cannot pass the original's 400.
    EXPECT_GE(std::min(fastList[0].image->width(), fastList[0].image->height()), 64);
    EXPECT_LE(std::max(fastList[0].image->width(), fastList[0].image->height()), 400);

    manager.startCachingImages({asset}, {64, 64}, ImageContentMode::aspectFill, fast);
    // Caching goes on in the background; without this wait the count below could be taken too
    // early.
    manager.waitForIdle();
    EXPECT_EQ(manager.cache().imageCount(), 1);

    Deliveries twice;
    const ImageRequestOptions high{ImageDeliveryMode::highQualityFormat, ImageResizeMode::fast,
                                   true, false};
    // The same size and content mode as the images cached above, so that the cached picture can be
    // found and sent first.
    manager.requestImage(asset, {64, 64}, ImageContentMode::aspectFill, high, twice.handler());
    const auto highList = twice.waitForFinal();
    // The cached picture comes at once, marked degraded, and the full-quality one follows as the
    // final answer.
    ASSERT_EQ(highList.size(), 2);
    EXPECT_TRUE(highList[0].info.degraded);
    EXPECT_FALSE(highList[1].info.degraded);
    ASSERT_TRUE(highList[1].image);

    // Takes the same arguments as the start call. Count and cost both return to 0, which also
    // shows that the plain requests before it left nothing in the cache.
    manager.stopCachingImages({asset}, {64, 64}, ImageContentMode::aspectFill, fast);
    EXPECT_EQ(manager.cache().imageCount(), 0);
    EXPECT_EQ(manager.cache().totalCost(), 0);
}

TEST(PhotosImageManager, ExactResizeAndFullSize)
{
    PhotoLibraryFolder folder;
    test::StillFields fields;
    fields.size = QSize(400, 300);
    folder.jpeg("a.jpg", fields);
    const PhotoAsset asset = assetOf(folder, "a.jpg");
    CachingImageManager manager;
    const ImageRequestOptions exact{ImageDeliveryMode::highQualityFormat, ImageResizeMode::exact,
                                    true, false};

    Deliveries fitted;
    manager.requestImage(asset, {100, 100}, ImageContentMode::aspectFit, exact, fitted.handler());
    const auto fit = fitted.waitForFinal();
    ASSERT_TRUE(fit.last().image);
    // The scale is the smaller of 100 / 400 and 100 / 300, so 0.25, and 300 rows become 75.
    EXPECT_EQ(fit.last().image->size(), QSize(100, 75));

    Deliveries whole;
    manager.requestImage(asset, kImageManagerMaximumSize, ImageContentMode::aspectFit, exact,
                         whole.handler());
    const auto full = whole.waitForFinal();
    ASSERT_TRUE(full.last().image);
    // With the maximum size as target even the exact mode leaves the picture at its own 400 × 300.
    EXPECT_EQ(full.last().image->size(), QSize(400, 300));
}

TEST(PhotosImageManager, FailuresAndCancellationAreDeliveredOnce)
{
    PhotoLibraryFolder folder;
    folder.jpeg("a.jpg");
    const PhotoAsset asset = assetOf(folder, "a.jpg");
    CachingImageManager manager;
    const ImageRequestOptions high{ImageDeliveryMode::highQualityFormat, ImageResizeMode::fast,
                                   true, false};

    PhotoAsset gone = asset;
    // Only the path is changed. The resource keeps its original file name, so the error below
    // speaks of "a.jpg" and not of "gone.jpg".
    gone.resources[0].filePath = folder.path("gone.jpg");
    Deliveries failed;
    manager.requestImage(gone, {64, 64}, ImageContentMode::aspectFill, high, failed.handler());
    const auto failure = failed.waitForFinal();
    ASSERT_EQ(failure.size(), 1);
    EXPECT_FALSE(failure[0].image);
    EXPECT_EQ(failure[0].info.error,
              QStringLiteral("The file \u201Ca.jpg\u201D could not be read."));

    // A request cancelled before it runs still answers once, as cancelled. The one worker is
    // held inside the first request's handler meanwhile.
    CachingImageManager single(CachingImageManager::kDefaultCacheCostLimit, 1);
    const ImageRequestOptions fast{ImageDeliveryMode::fastFormat, ImageResizeMode::fast, false,
                                   false};
    std::mutex gate;
    // Locked before the first request is sent. The first handler blocks on the gate and keeps the
    // only worker busy, so the second request cannot start before it is cancelled.
    std::unique_lock held(gate);
    Deliveries first;
    single.requestImage(asset, {32, 32}, ImageContentMode::aspectFill, fast,
                        [&](std::optional<QImage> image, const ImageResultInfo& info) {
                            std::lock_guard wait(gate);
                            // Makes a new handler at each call, but it appends to the same list.
                            first.handler()(std::move(image), info);
                        });
    Deliveries queued;
    const ImageRequestID id =
        single.requestImage(asset, {32, 32}, ImageContentMode::aspectFill, fast, queued.handler());
    single.cancelImageRequest(id);
    // Must come before waitForIdle: the worker is waiting for this gate, and the manager would
    // never become idle.
    held.unlock();
    single.waitForIdle();
    // Holding up the first request must not change its result: one answer, with a picture.
    ASSERT_EQ(first.list.size(), 1);
    EXPECT_TRUE(first.list[0].image);
    ASSERT_EQ(queued.list.size(), 1);
    EXPECT_TRUE(queued.list[0].info.cancelled);
    EXPECT_FALSE(queued.list[0].image);
}

TEST(PhotosImageManager, ImageDataIsTheStillsBytesAndLivePhotosCarryTheirMovie)
{
    PhotoLibraryFolder folder;
    folder.jpeg("IMG_5.jpg");
    // Not a playable movie. The pair is made from the file names, and the test only asks for the
    // movie's path.
    folder.bytes("IMG_5.mov", "movie");
    const PhotoAsset asset = assetOf(folder, "IMG_5.jpg");
    CachingImageManager manager;

    // Shared by the two requests of this test, and captured by reference; each handler fills them
    // in under the mutex.
    std::optional<QByteArray> data;
    std::mutex mutex;
    std::condition_variable done;
    bool answered = false;
    manager.requestImageData(asset, {},
                             [&](std::optional<QByteArray> bytes, const ImageResultInfo&) {
                                 std::lock_guard lock(mutex);
                                 data = std::move(bytes);
                                 answered = true;
                                 done.notify_all();
                             });
    {
        std::unique_lock lock(mutex);
        // Waiting on the flag and not on the signal alone covers an answer that arrives before the
        // wait begins.
        done.wait_for(lock, std::chrono::seconds(60), [&] { return answered; });
    }
    QFile file(folder.path("IMG_5.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The still's bytes must arrive unchanged. An optional without a value does not equal any
    // array, so a missing answer fails here too.
    EXPECT_EQ(data, file.readAll());

    std::optional<LivePhoto> live;
    // Without this reset the second wait would see the first request's flag and return at once,
    // with no live photo yet.
    answered = false;
    manager.requestLivePhoto(asset, {640, 640}, ImageContentMode::aspectFit, {},
                             [&](std::optional<LivePhoto> result, const ImageResultInfo&) {
                                 std::lock_guard lock(mutex);
                                 live = std::move(result);
                                 answered = true;
                                 done.notify_all();
                             });
    {
        std::unique_lock lock(mutex);
        done.wait_for(lock, std::chrono::seconds(60), [&] { return answered; });
    }
    ASSERT_TRUE(live);
    EXPECT_EQ(live->pairedVideoPath, folder.path("IMG_5.mov"));
    EXPECT_FALSE(live->stillImage.isNull());
}

// The 64 × 48 video is shown turned as 48 × 64. Fitted into 24 × 24 its scale is 24 / 64, which
// gives 18 × 24; an unturned picture would be 24 × 18.
TEST(PhotosImageManager, AVideoShowsItsFirstPictureTurnedAsShown)
{
    if (!test::ffmpegAvailable())
        GTEST_SKIP() << "ffmpeg is not installed";
    PhotoLibraryFolder folder;
    test::VideoFields fields;
    fields.width = 64;
    fields.height = 48;
    fields.rotationDegrees = 90;
    folder.video("clip.mov", fields);
    folder.authorize();
    const QList<PhotoAsset> videos = folder.open()->fetchAssets(PhotoAssetMediaType::video, {});
    ASSERT_EQ(videos.size(), 1);
    CachingImageManager manager;
    Deliveries poster;
    manager.requestImage(videos[0], {24, 24}, ImageContentMode::aspectFit,
                         ImageRequestOptions{ImageDeliveryMode::highQualityFormat,
                                             ImageResizeMode::exact, false, false},
                         poster.handler());
    const auto list = poster.waitForFinal();
    // Prints the request's error when there is no picture, or an empty text when it carried none.
    ASSERT_TRUE(list.last().image) << list.last().info.error.value_or(QString()).toStdString();
    EXPECT_EQ(list.last().image->size(), QSize(18, 24));
}

TEST(PhotosImageManager, TheCacheStaysWithinItsBound)
{
    // At 4 bytes a pixel one image costs 40,000, so the bound is 80,000 and a third image would
    // bring the total to 120,000.
    ImageCache cache(100 * 100 * 4 * 2); // room for two 100 × 100 images
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (const char* key : {"a", "b", "c"}) {
        // The order matters: a key is retained first, and the cache then keeps the image inserted
        // under it. The last insert below skips this step and is not kept.
        EXPECT_TRUE(cache.retain(key));
        cache.insert(key, image);
    }
    EXPECT_EQ(cache.imageCount(), 2);
    EXPECT_FALSE(cache.find("a")); // the least recently used went first
    EXPECT_TRUE(cache.find("c"));
    cache.insert("unretained", image);
    EXPECT_FALSE(cache.find("unretained"));
    cache.release("b");
    cache.release("c");
    // The key "a" is still retained here, but its image was dropped, so it adds no cost.
    EXPECT_EQ(cache.totalCost(), 0);
}

} // namespace
} // namespace orvanta
