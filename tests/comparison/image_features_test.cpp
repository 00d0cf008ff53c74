/*
 * Checks how photos are turned into comparable features: the cache key, the number of workers, and
 * whole runs over files and library photos. Most runs draw pictures through ThumbnailCounter in
 * place of reading files, so a case can tell from the number of calls whether the cache answered.
 * The fixture supplies the run context, the recorded progress, the analysis cache and a temporary
 * directory, and runs within one test share that cache. Where a case needs separate progress
 * values, it builds a second context over the same cache. The last two cases read real JPEG files,
 * and the final one goes through the whole engine.
 */
#include "comparison/image_features.h"

#include "common/reference_date.h"
#include "comparison/comparison_analysis_cache.h"
#include "comparison/comparison_engine.h"
#include "fake_library.h"
#include "support/comparison_run_fixture.h"
#include "support/fixtures.h"
#include "support/photo_builder.h"
#include "support/real_photos.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>

using namespace orvanta;
using namespace orvanta::test;

namespace {

// A file image as these cases know it: the same size and date whether or not the file exists.
PhotoItem imageFile(const QString& id, const QString& path)
{
    // Size, dimensions and date all enter the cache key, so with these fixed values two files of
    // one run differ in their key by the path alone.
    return photo({.id = id,
                  .path = path,
                  .size = 1000,
                  .width = 640,
                  .height = 480,
                  .modified = dateFromReferenceSeconds(12.0)});
}

// Thumbnails of file photos drawn from their path, with a count of the calls.
struct ThumbnailCounter {
    // Thumbnails are requested from several worker threads at once, so the count is atomic and the
    // list of sizes has a mutex.
    std::atomic<int> calls = 0;
    std::mutex mutex;
    QList<int> sizes;
    // Read by the workers without the lock, so a case must fill it before it starts a run.
    QSet<QString> unreadable;
    // Called on the worker's thread and outside the lock, possibly by several workers at the same
    // time.
    std::function<void(int call)> onCall;

    // The returned sources hold a pointer to this counter, which must outlive every run that uses
    // them.
    FeatureSources sources(int processors = 4)
    {
        FeatureSources s;
        s.activeProcessorCount = processors;
        s.fileThumbnail = [this](const QString& path, int size) {
            // The incremented value is kept in a local, so each call has its own number. Reading
            // the counter again later could give a number that belongs to another worker.
            const int call = ++calls;
            {
                std::lock_guard lock(mutex);
                sizes.append(size);
            }
            if (onCall)
                onCall(call);
            if (unreadable.contains(path))
                return QImage();
            // The picture depends on the path and the size, so within one test process a file
            // looks the same each time it is asked for. It is wider than high: size 16 gives 16 by
            // 12 pixels.
            return patternImage(size, size * 3 / 4, int(qHash(path) % 1000));
        };
        return s;
    }
};

QList<PhotoItem> filePhotos(int count)
{
    QList<PhotoItem> photos;
    for (int i = 0; i < count; ++i)
        photos.append(imageFile(QString::number(i), QStringLiteral("/p/%1.jpg").arg(i)));
    return photos;
}

class ImageFeaturesTest : public ::testing::Test, protected ComparisonRunFixture {
protected:
    ThumbnailCounter thumbnails;

    // The photosProcessed values that came with a progress value, and the progress values.
    QList<std::int64_t> publishedCounts() const
    {
        QList<std::int64_t> counts;
        std::int64_t last = -1;
        // Position in processedValues, moved on once per "processed" entry so that the call log
        // and the values stay in step. For the log processed 3, progress, processed 4 to 8,
        // progress, the result is 3 and 8. A progress value with no count before it would show up
        // as -1.
        std::size_t p = 0;
        for (const QString& call : progress.calls) {
            if (call == "processed")
                last = progress.processedValues[p++];
            else if (call == "progress")
                counts.append(last);
        }
        return counts;
    }
};

} // namespace

TEST(ImageFeatureKeys, DescribeThePhotoTheMethodAndTheSize)
{
    // The date and the size are replaced by values that differ from the helper's, so the expected
    // key shows that they are taken from the photo.
    PhotoItem photo = imageFile("x", "/Volumes/Archive/IMG_0001.JPG");
    photo.modificationDate = dateFromReferenceSeconds(1.5);
    photo.fileSize = 4096;
    ComparisonSettings settings;
    settings.method = ComparisonMethod::histograms;
    settings.bitmapSize = BitmapSize::size32;
    EXPECT_EQ(
        imageFeatureCacheKey(photo, settings),
        QStringLiteral("image-feature-v2|histograms|size:32|source:/Volumes/Archive/IMG_0001.JPG|"
                       "modified:1.5|bytes:4096|dimensions:640x480"));

    // The asset identifier comes before the path, the path before the id; a missing date is 0.0.
    PhotoItem both = photo;
    // The file path is still set here, so the key shows which of the two sources wins.
    both.assetIdentifier = QStringLiteral("AB/L0/001");
    both.modificationDate.reset();
    EXPECT_EQ(imageFeatureCacheKey(both, settings),
              QStringLiteral("image-feature-v2|histograms|size:32|source:AB/L0/001|modified:0.0|"
                             "bytes:4096|dimensions:640x480"));
    // With neither asset nor path the id is the source, and the untouched fields of the item
    // appear as zeros.
    PhotoItem neither;
    neither.id = QStringLiteral("id-7");
    settings.method = ComparisonMethod::subjects;
    settings.bitmapSize = BitmapSize::size96;
    EXPECT_EQ(imageFeatureCacheKey(neither, settings),
              QStringLiteral("image-feature-v2|subjects|size:96|source:id-7|modified:0.0|bytes:0|"
                             "dimensions:0x0"));
    PhotoItem dotted = photo;
    // The "." and the "raw/.." steps cancel out and leave /Volumes/Archive/IMG_0001.JPG, so both
    // spellings must share one cache entry.
    dotted.fileURL = QUrl::fromLocalFile("/Volumes/./Archive/raw/../IMG_0001.JPG");
    EXPECT_EQ(imageFeatureCacheKey(dotted, ComparisonSettings{}),
              imageFeatureCacheKey(photo, ComparisonSettings{}));

    // Only the method and the size take part.
    const ComparisonSettings base;
    ComparisonSettings other = base;
    other.mode = ComparisonMode::seriesOfShots;
    other.blurRadius = 3;
    other.alignColors = true;
    other.grayscale = true;
    other.timeGap = 5;
    other.matchingLevel = 40;
    EXPECT_EQ(imageFeatureCacheKey(photo, other), imageFeatureCacheKey(photo, base));
    // Going back to the base first leaves one difference per check, so each inequality is due to
    // that field alone.
    other = base;
    other.bitmapSize = BitmapSize::size64;
    EXPECT_NE(imageFeatureCacheKey(photo, other), imageFeatureCacheKey(photo, base));
    other = base;
    other.method = ComparisonMethod::histograms;
    EXPECT_NE(imageFeatureCacheKey(photo, other), imageFeatureCacheKey(photo, base));
}

TEST(ImageFeatureWorkers, FilesUseTheProcessorsLibraryPhotosWaitForTheLibrary)
{
    // File workers stay at 4 up to four processors, follow the processors at 8 and 12, and stop at
    // 12 for 16. Library workers start at 16 even on one processor and reach 24 at eight.
    const struct {
        int processors;
        int files;
        int library;
    } cases[] = {{1, 4, 16}, {2, 4, 16}, {4, 4, 16}, {8, 8, 24}, {12, 12, 24}, {16, 12, 24}};
    for (const auto& c : cases) {
        EXPECT_EQ(featureWorkerCount(true, c.processors), c.files) << c.processors;
        EXPECT_EQ(featureWorkerCount(false, c.processors), c.library) << c.processors;
    }
}

TEST_F(ImageFeaturesTest, CachedFeaturesNeedNoThumbnail)
{
    const QList<PhotoItem> photos = filePhotos(10);
    ComparisonSettings settings;
    settings.bitmapSize = BitmapSize::size16;
    // The first run fills the cache: ten photos, ten thumbnails, each asked for at the chosen size
    // of 16.
    const FeatureMap first = computeFeatures(photos, settings, run, {}, thumbnails.sources());
    ASSERT_EQ(first.size(), 10);
    EXPECT_EQ(thumbnails.calls, 10);
    EXPECT_EQ(thumbnails.sizes, QList<int>(10, 16));
    // One byte per pixel of a square: 256 bytes, although the thumbnail itself was 16 by 12.
    EXPECT_EQ(std::get<QByteArray>(first.value("3")).size(), 16 * 16);

    // A fresh recorder keeps the second run's values apart from the first, while the shared cache
    // is what lets it answer.
    RecordingProgress again;
    ComparisonRunContext second{.progress = again, .analysisCache = &cache};
    const FeatureMap answered = computeFeatures(photos, settings, second, {}, thumbnails.sources());
    // Still 10, so the second run took every feature from the cache.
    EXPECT_EQ(thumbnails.calls, 10);
    ASSERT_EQ(answered.size(), 10);
    for (const PhotoItem& photo : photos)
        EXPECT_EQ(std::get<QByteArray>(answered.value(photo.id)),
                  std::get<QByteArray>(first.value(photo.id)));
    // Ten hits are counted in one step, not one by one, and the end of the run publishes the full
    // count again.
    EXPECT_EQ(again.processedValues, (std::vector<std::int64_t>{10, 10}));
    EXPECT_EQ(again.progressValues, (std::vector<double>{1.0, 1.0}));

    // Another size is another feature.
    settings.bitmapSize = BitmapSize::size32;
    // The size is part of the key, so the entries for 16 do not answer and ten more thumbnails are
    // drawn.
    computeFeatures(photos, settings, run, {}, thumbnails.sources());
    EXPECT_EQ(thumbnails.calls, 20);
}

TEST_F(ImageFeaturesTest, FeaturePrintsAreNeitherLookedUpNorStored)
{
    const QList<PhotoItem> photos = filePhotos(3);
    ComparisonSettings settings;
    settings.method = ComparisonMethod::subjects;
    // The second round would need no thumbnails if the first had stored its prints. Three photos
    // in two rounds must therefore give six calls.
    for (int round = 0; round < 2; ++round) {
        const FeatureMap features =
            computeFeatures(photos, settings, run, {}, thumbnails.sources());
        ASSERT_EQ(features.size(), 3);
        // Kept in locals because get_if returns a pointer into the variant, which must live as
        // long as the pointer is used.
        const ImageFeature first = features.value("0");
        const ImageFeature second = features.value("1");
        const auto* print = std::get_if<std::shared_ptr<const FeaturePrintObservation>>(&first);
        ASSERT_TRUE(print && *print);
        const auto* other = std::get_if<std::shared_ptr<const FeaturePrintObservation>>(&second);
        ASSERT_TRUE(other && *other);
        // The distance comes back as an optional. An empty one does not equal 0.0f, so a failed
        // computation cannot pass as identical pictures.
        EXPECT_EQ((*print)->computeDistance(**print), 0.0f);
        EXPECT_GT(*(*print)->computeDistance(**other), 0.0f);
    }
    EXPECT_EQ(thumbnails.calls, 6);
    EXPECT_FALSE(cache.isLoaded());
}

TEST_F(ImageFeaturesTest, ProgressIsPublishedEveryEighthPhotoAndAtTheLast)
{
    QList<PhotoItem> photos = filePhotos(20);
    ComparisonSettings settings;
    // Three of them are cached by an earlier run.
    {
        RecordingProgress earlier;
        ComparisonRunContext context{.progress = earlier, .analysisCache = &cache};
        // Photos 0, 1 and 2 become cache hits for the run below. Their progress goes to a recorder
        // of its own and leaves the fixture's untouched.
        computeFeatures(photos.mid(0, 3), settings, context, {}, thumbnails.sources());
    }
    // Photo 5 yields no feature but still counts as processed, which is why 19 features go with a
    // count of 20.
    thumbnails.unreadable = {"/p/5.jpg"};
    const FeatureMap features = computeFeatures(photos, settings, run, {}, thumbnails.sources());
    EXPECT_EQ(features.size(), 19);
    EXPECT_FALSE(features.contains("5"));
    // The step of eight applies to the total count, hits included: after 3 hits the next
    // publication is at 8, not at 11. The first 20 is the last photo, the second the end of the
    // run.
    EXPECT_EQ(publishedCounts(), (QList<std::int64_t>{3, 8, 16, 20, 20}));
    EXPECT_EQ(progress.progressValues.front(), 3.0 / 20);
    EXPECT_EQ(progress.progressValues.back(), 1.0);
    // Every photo is counted once, one by one after the cache hits.
    std::vector<std::int64_t> expected{3};
    for (int i = 4; i <= 20; ++i)
        expected.push_back(i);
    // The end of the run reports the full count once more.
    expected.push_back(20);
    EXPECT_EQ(progress.processedValues, expected);

    // Without any hits the first publication is at 8.
    RecordingProgress fresh;
    // Without a cache the photos stored by the runs above are not found, so counting starts from
    // nothing. Publications at 8, 16 and 20 of 20 give 0.4, 0.8 and 1.0, and the end repeats 1.0.
    ComparisonRunContext context{.progress = fresh, .analysisCache = nullptr};
    computeFeatures(filePhotos(20), settings, context, {}, thumbnails.sources());
    EXPECT_EQ(fresh.progressValues, (std::vector<double>{0.4, 0.8, 1.0, 1.0}));
}

TEST_F(ImageFeaturesTest, EmptyListPublishesTheEndOnly)
{
    FeatureSources sources = thumbnails.sources();
    // This entry point also announces the phase and the total, which computeFeatures leaves to its
    // caller.
    const FeatureMap features = findSimilarPhotoFeatures({}, ComparisonSettings{}, run, sources);
    EXPECT_TRUE(features.isEmpty());
    EXPECT_EQ(progress.phases, QStringList{"Computing features (0 photos)…"});
    EXPECT_EQ(progress.totals, std::vector<std::int64_t>{0});
    EXPECT_EQ(progress.processedValues, (std::vector<std::int64_t>{0, 0}));
    // Progress is 1.0 for an empty list rather than a quotient of zero by zero.
    EXPECT_EQ(progress.progressValues, std::vector<double>{1.0});
    EXPECT_EQ(thumbnails.calls, 0);
}

TEST_F(ImageFeaturesTest, LibraryPhotosComeInBatchesWithPreCachingAtTheRunsSize)
{
    FakeLibrarySetup library;
    run.library = library.service;
    QList<PhotoItem> photos;
    // 1025 is two full batches of 512 and one photo more, and also two fetches of 500 and 25 more,
    // so both kinds of batch end in a partial one.
    for (int i = 0; i < 1025; ++i) {
        const QString identifier = QStringLiteral("A%1/L0/001").arg(i);
        library.library->add(identifier);
        library.images->setImage(identifier, patternImage(48, 48, i));
        photos.append(photo({.id = QString::number(i), .asset = identifier}));
    }
    ComparisonSettings settings;
    // Differs from the default of 32, so the sizes checked below must have come from the settings.
    settings.bitmapSize = BitmapSize::size48;
    // Batching is what this case looks at: on a busy machine a thumbnail may take longer than
    // the usual wait, which would leave its photo out.
    FeatureSources sources = thumbnails.sources(8);
    sources.libraryThumbnailTimeout = std::chrono::minutes(1);
    const FeatureMap features = findSimilarPhotoFeatures(photos, settings, run, sources);

    EXPECT_EQ(features.size(), 1025);
    EXPECT_EQ(progress.phases,
              (QStringList{"Computing features (1025 photos)…", "Loading library assets…",
                           "Computing features (1025 photos)…"}));
    EXPECT_EQ(library.library->identifierFetchSizes(), (QList<qsizetype>{500, 500, 25}));
    const auto caching = library.images->caching();
    // Two entries per batch, a start at the even index and its stop at the odd one. Each stop must
    // cover as many assets as its start, and a batch is released before the next begins.
    ASSERT_EQ(caching.size(), 6);
    const qsizetype batchSizes[] = {512, 512, 1};
    for (int b = 0; b < 3; ++b) {
        EXPECT_TRUE(caching[2 * b].start);
        EXPECT_FALSE(caching[2 * b + 1].start);
        EXPECT_EQ(caching[2 * b].assets, batchSizes[b]);
        EXPECT_EQ(caching[2 * b + 1].assets, batchSizes[b]);
        EXPECT_EQ(caching[2 * b].targetSize, QSizeF(48, 48));
    }
    const auto requests = library.images->requests();
    ASSERT_EQ(requests.size(), 1025);
    EXPECT_EQ(requests.first().targetSize, QSizeF(48, 48));
    EXPECT_EQ(requests.first().options.deliveryMode, ImageDeliveryMode::fastFormat);
    EXPECT_EQ(requests.first().options.resizeMode, ImageResizeMode::fast);
    EXPECT_FALSE(requests.first().options.networkAccessAllowed);
    EXPECT_EQ(requests.first().contentMode, ImageContentMode::aspectFill);
    // Library photos never fall back to the file source here.
    EXPECT_EQ(thumbnails.calls, 0);
}

TEST_F(ImageFeaturesTest, LibraryPhotosWithoutAThumbnailHaveNoFeature)
{
    FakeLibrarySetup library;
    run.library = library.service;
    library.library->add("fine");
    library.images->setImage("fine", patternImage(32, 32, 1));
    library.library->add("failing"); // the library has no image for it
    library.library->add("slow");
    // A silent photo gets no answer at all, so its request can end only by the timeout.
    library.images->setSilent("slow");
    PhotoItem failing = photo({.id = "failing", .asset = "failing"});
    failing.fileURL = QUrl::fromLocalFile("/p/failing.jpg"); // not tried: the library has the photo
    // This asset was never added to the library, which is what allows its file to be used instead.
    PhotoItem goneWithFile = photo({.id = "goneWithFile", .asset = "gone-1"});
    goneWithFile.fileURL = QUrl::fromLocalFile("/p/gone.jpg");
    // One photo for each outcome: an image, no image, no answer, an unknown asset with a file, an
    // unknown asset without one, and neither asset nor file.
    const QList<PhotoItem> photos = {
        photo({.id = "fine", .asset = "fine"}),   failing,
        photo({.id = "slow", .asset = "slow"}),   goneWithFile,
        photo({.id = "gone", .asset = "gone-2"}), PhotoItem{.id = "bare"}};

    const FeatureMap features =
        findSimilarPhotoFeatures(photos, ComparisonSettings{}, run, thumbnails.sources());
    EXPECT_EQ(QSet<QString>(features.keyBegin(), features.keyEnd()),
              (QSet<QString>{"fine", "goneWithFile"}));
    EXPECT_EQ(thumbnails.calls, 1); // the file of the photo the library no longer has
    EXPECT_GE(library.images->cancelledCount(), 1); // the slow request was given up
    // All six count as processed although two have features. Otherwise the progress would stop
    // short of 1.0.
    EXPECT_EQ(progress.processedValues.back(), 6);
    EXPECT_EQ(progress.progressValues.back(), 1.0);
    // Nothing is cached for the photos without a feature, so the next run asks again.
    EXPECT_EQ(cache.imageFeatures({imageFeatureCacheKey(photos[2], ComparisonSettings{})}).size(),
              0);
    EXPECT_EQ(cache.imageFeatures({imageFeatureCacheKey(photos[0], ComparisonSettings{})}).size(),
              1);
}

TEST_F(ImageFeaturesTest, AStoppedPhaseKeepsWhatItMade)
{
    std::stop_source stop;
    run.stop = stop.get_token();
    // Runs on a worker thread and refers to the local stop source, so it must not be called after
    // this test body ends.
    thumbnails.onCall = [&](int call) {
        // Call numbers are unique, so exactly one worker asks for the stop.
        if (call == 40)
            stop.request_stop();
    };
    // More than one batch of 512, so a run that ignored the stop between batches would be noticed.
    const QList<PhotoItem> photos = filePhotos(600);
    const FeatureMap features =
        computeFeatures(photos, ComparisonSettings{}, run, {}, thumbnails.sources());

    // A range, not an exact number, because workers already under way at call 40 may or may not
    // finish their photo.
    EXPECT_GE(features.size(), 30);
    EXPECT_LT(features.size(), 60);
    EXPECT_LT(thumbnails.calls, 60); // no new worker after the stop, no second batch
    EXPECT_LT(progress.processedValues.back(), 600);
    EXPECT_LT(progress.progressValues.back(), 1.0);
    // Everything returned is in the cache.
    QStringList keys;
    for (const PhotoItem& photo : photos)
        if (features.contains(photo.id))
            keys.append(imageFeatureCacheKey(photo, ComparisonSettings{}));
    // Stopping must not lose finished work: a later run finds each returned feature under its key.
    EXPECT_EQ(cache.imageFeatures(keys).size(), features.size());
}

TEST_F(ImageFeaturesTest, RealFilesUseTheirEmbeddedThumbnails)
{
    // A camera JPEG whose EXIF thumbnail is one flat colour: a 32-pixel feature comes from it.
    ExifFields exif = cameraExif();
    // The main picture is a pattern and the thumbnail a flat colour, so the feature's bytes tell
    // which of the two was read. At 160 by 120 the thumbnail is large enough for a feature of 32.
    exif.thumbnail = ExifThumbnail{QSize(160, 120), QColor(200, 40, 40)};
    ASSERT_TRUE(writeJpeg(dir.filePath("camera.jpg"), patternImage(800, 600, 2), exif));
    ASSERT_TRUE(writeJpeg(dir.filePath("plain.jpg"), patternImage(800, 600, 2)));
    const QList<PhotoItem> photos = {imageFile("camera", dir.filePath("camera.jpg")),
                                     imageFile("plain", dir.filePath("plain.jpg")),
                                     imageFile("missing", dir.filePath("missing.jpg"))};
    // No sources are passed, so the default ones read the files. The missing file just has no
    // feature.
    const FeatureMap features = computeFeatures(photos, ComparisonSettings{}, run, {});
    ASSERT_EQ(features.size(), 2);
    const QByteArray camera = std::get<QByteArray>(features.value("camera"));
    const QByteArray plain = std::get<QByteArray>(features.value("plain"));
    ASSERT_EQ(camera.size(), 32 * 32);
    EXPECT_EQ(camera.count(camera[0]), camera.size()); // flat: the preview was used
    // The file without a thumbnail must show variation, which proves that the flat result above is
    // not what every JPEG gives.
    EXPECT_NE(plain.count(plain[0]), plain.size());
}

TEST_F(ImageFeaturesTest, TheEngineGroupsCopiesOfAPhotographBySubjects)
{
    const QStringList photographs = realPhotographs();
    // Without the real pictures the case fails with a note instead of passing unnoticed.
    ASSERT_GE(photographs.size(), 2) << qPrintable(missingRealPicturesNote());
    const QImage first = loadRealPicture(photographs[0], 480);
    const QImage second = loadRealPicture(photographs[1], 480);
    ASSERT_TRUE(writeJpeg(dir.filePath("a.jpg"), first, {}, 92));
    // The same picture at quality 40 instead of 92: the bytes differ, so only the content can
    // bring the two together.
    ASSERT_TRUE(writeJpeg(dir.filePath("a-copy.jpg"), first, {}, 40));
    ASSERT_TRUE(writeJpeg(dir.filePath("b.jpg"), second, {}, 92));
    QList<PhotoItem> photos = {imageFile("a", dir.filePath("a.jpg")),
                               imageFile("b", dir.filePath("b.jpg")),
                               imageFile("a-copy", dir.filePath("a-copy.jpg"))};
    photos[2].fileSize = 999; // another file
    // One creation time for all three, so the date cannot be what keeps the second photograph out
    // of the group.
    for (PhotoItem& photo : photos)
        photo.creationDate = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);

    ComparisonEngine engine;
    engine.setAnalysisCache(&cache);
    ComparisonSettings settings;
    settings.method = ComparisonMethod::subjects;
    const QFuture<QList<PhotoGroup>> result = engine.compare(photos, settings);
    // Events are processed while waiting, so that work queued to this thread can run. The deadline
    // turns a hang into a failure.
    QDeadlineTimer deadline(std::chrono::seconds(60));
    while (!result.isFinished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    // Must come before result(), which would block on an unfinished future.
    ASSERT_TRUE(result.isFinished());
    const QList<PhotoGroup> groups = result.result();
    ASSERT_EQ(groups.size(), 1);
    QStringList ids;
    for (const PhotoItem& photo : groups.first().photos)
        ids.append(photo.id);
    // Sorted because the order of the members is not what this case checks.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"a", "a-copy"}));
    EXPECT_GE(groups.first().similarityScore, 0.85);
}
