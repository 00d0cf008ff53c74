#include "comparison/blur_detection_service.h"

#include "common/reference_date.h"
#include "comparison/comparison_analysis_cache.h"
#include "fake_library.h"
#include "sources/metadata_service.h"
#include "support/blurred_pictures.h"
#include "support/comparison_run_fixture.h"
#include "support/fixtures.h"
#include "support/photo_builder.h"
#include "support/real_photos.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

using namespace orvanta;
using namespace orvanta::test;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A picture full of fine detail, and the same picture blurred.
QImage noisy(int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = int(random.bounded(256));
            image.setPixel(x, y, qRgb(v, (v + 40) % 256, 255 - v));
        }
    return image;
}

QImage blurred(const QImage& image, int factor)
{
    return image
        .scaled(image.width() / factor, image.height() / factor, Qt::IgnoreAspectRatio,
                Qt::SmoothTransformation)
        .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A file image as these cases know it: the same size and date whether or not the file exists.
PhotoItem imageFile(const QString& id, const QString& path, std::int64_t size = 100)
{
    return photo(
        {.id = id, .path = path, .size = size, .modified = dateFromReferenceSeconds(12.0)});
}

// File pictures by path, with a record of which loader was asked for what.
class PictureTable {
public:
    QHash<QString, QImage> pictures;

    BlurDetectionService::ImageSources sources()
    {
        return {[this](const QString& path, int size) { return load(path, size, true); },
                [this](const QString& path, int size) { return load(path, size, false); }};
    }
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    int mostAtOnce() const { return m_mostAtOnce; }
    // Every load waits this long, so that loads overlap.
    std::chrono::milliseconds delay{0};

private:
    QImage load(const QString& path, int size, bool preview)
    {
        const int now = ++m_running;
        int seen = m_mostAtOnce.load();
        while (now > seen && !m_mostAtOnce.compare_exchange_weak(seen, now)) {
        }
        {
            std::lock_guard lock(m_mutex);
            m_calls.append(
                QStringLiteral("%1 %2 %3").arg(preview ? "preview" : "decoded", path).arg(size));
        }
        if (delay.count() > 0)
            std::this_thread::sleep_for(delay);
        --m_running;
        return pictures.value(path);
    }

    mutable std::mutex m_mutex;
    QStringList m_calls;
    std::atomic<int> m_running = 0;
    std::atomic<int> m_mostAtOnce = 0;
};

struct ProgressLog {
    QList<QPair<std::int64_t, std::int64_t>> calls;
    BlurDetectionService::ProgressCallback callback()
    {
        return [this](std::int64_t processed, std::int64_t total) {
            calls.append({processed, total});
        };
    }
};

class BlurDetectionTest : public ::testing::Test, protected ComparisonRunFixture {
protected:
    PictureTable table;
};

} // namespace

TEST(BlurScores, ScoresAreAnchoredAtTheSharpEndWithAFixedWidth)
{
    // Nine sharp photos measure 1: the sharp end. A photo half the width below it (in log10 of
    // the measure) scores 50, one a whole width below or further scores 0.
    const double width = BlurDetectionService::kScoreWidth;
    const double half = std::pow(10.0, -width / 2);
    QHash<QString, double> nineSharp;
    for (int i = 0; i < 9; ++i)
        nineSharp.insert(QStringLiteral("s%1").arg(i), 1.0);
    const auto with = [&](QHash<QString, double> more) {
        for (auto it = nineSharp.cbegin(); it != nineSharp.cend(); ++it)
            more.insert(it.key(), *it);
        return more;
    };
    QHash<QString, double> manyBlurred, manyBlurredScores;
    for (int i = 0; i < 9; ++i) {
        manyBlurred.insert(QStringLiteral("b%1").arg(i), half);
        manyBlurredScores.insert(QStringLiteral("b%1").arg(i), 50);
    }
    const struct {
        const char* what;
        QHash<QString, double> measures;
        QHash<QString, double> scores; // of the photos named; the sharp ones score 100
    } cases[] = {
        {"half a width, a width, further, nothing, above the sharp end",
         with({{"half", half},
               {"width", std::pow(10.0, -width)},
               {"far", 0.01},
               {"zero", 0},
               {"above", 3}}),
         {{"half", 50}, {"width", 0}, {"far", 0}, {"zero", 0}, {"above", 100}}},
        // However many blurred photos the scan holds, the sharp end stays where it was.
        {"one blurred", with({{"b0", half}}), {{"b0", 50}}},
        {"as many blurred as sharp", with(manyBlurred), manyBlurredScores},
        {"one positive", {{"a", 7}}, {{"a", 100}}},
        {"one zero", {{"a", 0}}, {{"a", 0}}},
        {"one positive and a zero", {{"a", 7}, {"z", 0}}, {{"a", 100}, {"z", 0}}},
        {"not numbers get no score",
         {{"a", 0.5}, {"b", 0.5}, {"n", kNaN}, {"i", std::numeric_limits<double>::infinity()}},
         {{"a", 100}, {"b", 100}}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        const QHash<QString, double> scores = BlurDetectionService::normalizeScores(c.measures);
        qsizetype expected = 0;
        for (auto it = c.measures.cbegin(); it != c.measures.cend(); ++it)
            expected += std::isfinite(*it) ? 1 : 0;
        EXPECT_EQ(scores.size(), expected) << c.what;
        for (auto it = scores.cbegin(); it != scores.cend(); ++it)
            EXPECT_NEAR(*it, c.scores.value(it.key(), 100), 1e-9)
                << c.what << ' ' << qPrintable(it.key());
    }
}

TEST(BlurScores, MeasureOfSharpBlurredDarkAndFlatPictures)
{
    const QImage sharp = noisy(300, 200, 7);
    const auto sharpMeasure = BlurDetectionService::laplacianVariance(sharp);
    const auto softMeasure = BlurDetectionService::laplacianVariance(blurred(sharp, 4));
    ASSERT_TRUE(sharpMeasure && softMeasure);
    EXPECT_GT(*softMeasure, 0);
    EXPECT_LT(std::log10(*softMeasure),
              std::log10(*sharpMeasure) - BlurDetectionService::kScoreWidth);

    // Neither the light nor the contrast moves it: the same picture at a fifth of its levels,
    // and turned by a quarter, measures as it does.
    QImage dim = sharp.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < dim.height(); ++y)
        for (int x = 0; x < dim.width(); ++x) {
            const QRgb p = dim.pixel(x, y);
            dim.setPixel(x, y, qRgb(qRed(p) / 5, qGreen(p) / 5, qBlue(p) / 5));
        }
    const auto dimMeasure = BlurDetectionService::laplacianVariance(dim);
    ASSERT_TRUE(dimMeasure);
    EXPECT_NEAR(std::log10(*dimMeasure), std::log10(*sharpMeasure), 0.02);
    const auto turned =
        BlurDetectionService::laplacianVariance(sharp.transformed(QTransform().rotate(90)));
    ASSERT_TRUE(turned);
    EXPECT_NEAR(std::log10(*turned), std::log10(*sharpMeasure), 0.01);

    // A flat picture is measured (as the blurriest possible), an image that is no image is not.
    QImage flat(40, 30, QImage::Format_ARGB32);
    flat.fill(QColor(10, 200, 30, 128));
    EXPECT_EQ(BlurDetectionService::laplacianVariance(flat), 0.0);
    EXPECT_EQ(BlurDetectionService::laplacianVariance(QImage(1, 1, QImage::Format_Grayscale8)),
              0.0);
    EXPECT_FALSE(BlurDetectionService::laplacianVariance(QImage()));

    // A large picture is measured at 1,024 pixels on its longer side: not enlarged, not skipped.
    const auto large = BlurDetectionService::laplacianVariance(noisy(2048, 1024, 3));
    ASSERT_TRUE(large);
    EXPECT_GT(*large, 0);
}

TEST(BlurScores, GreyPlanesOfManySizesInARowMeasureAsEachAlone)
{
    // A thread keeps the reduction weights of the last sizes it met. Planes that share one side
    // with an earlier one, in an order that both reuses and replaces kept weights, must each
    // measure exactly as on a thread that met no other size.
    const QList<QSize> sizes = {{600, 400},  {300, 500}, {599, 400}, {400, 599}, {1008, 756},
                                {756, 1008}, {17, 9},    {9, 17},    {1, 700},   {700, 1},
                                {600, 400},  {513, 257}, {257, 513}, {1000, 3},  {599, 400}};
    QList<GreyPlane> planes;
    for (const QSize size : sizes) {
        GreyPlane plane;
        plane.width = plane.storedWidth = size.width();
        plane.height = plane.storedHeight = size.height();
        QRandomGenerator random(quint32(size.width() * 7919 + size.height()));
        plane.values.resize(std::size_t(size.width()) * std::size_t(size.height()));
        for (float& v : plane.values)
            v = float(random.bounded(1.0));
        planes.append(plane);
    }
    QList<std::optional<double>> alone;
    for (const GreyPlane& plane : planes)
        std::thread([&] { alone.append(BlurDetectionService::laplacianVariance(plane)); }).join();
    for (int round = 0; round < 2; ++round)
        for (qsizetype i = 0; i < planes.size(); ++i) {
            const auto inARow = BlurDetectionService::laplacianVariance(planes[i]);
            ASSERT_TRUE(alone[i] && inARow) << sizes[i].width() << "x" << sizes[i].height();
            EXPECT_EQ(*inARow, *alone[i]) << sizes[i].width() << "x" << sizes[i].height();
        }
}

TEST(BlurScores, CacheKeysFollowWhatThePhotoHas)
{
    PhotoItem file = imageFile("f", QStringLiteral("/Volumes/Archive/./raw/../IMG 1.JPG"), 4096);
    file.assetIdentifier = QStringLiteral("ignored/L0/001");
    file.modificationDate = dateFromReferenceSeconds(1.5);
    EXPECT_EQ(BlurDetectionService::blurCacheKey(file),
              QStringLiteral("blur-v3|file|/Volumes/Archive/IMG 1.JPG|4096|1.5"));

    PhotoItem asset = photo({.id = "a", .asset = QStringLiteral("AB-CD/L0/001")});
    asset.fileSize = 77;
    EXPECT_EQ(BlurDetectionService::blurCacheKey(asset),
              QStringLiteral("blur-v3|asset|AB-CD/L0/001|0.0"));

    PhotoItem neither;
    neither.id = QStringLiteral("id-9");
    neither.fileSize = 5;
    neither.modificationDate = dateFromReferenceSeconds(-3.5);
    EXPECT_EQ(BlurDetectionService::blurCacheKey(neither),
              QStringLiteral("blur-v3|photo|id-9|5|-3.5"));
}

TEST_F(BlurDetectionTest, ScansFilesMeasuresEachOnceAndAnswersTheNextScanFromTheCache)
{
    const QImage sharp = noisy(120, 80, 1);
    table.pictures = {{"/p/sharp.jpg", sharp},
                      {"/p/mid.jpg", blurred(sharp, 2)},
                      {"/p/soft.png", blurred(sharp, 6)},
                      {"/p/fav.jpg", sharp},
                      {"/p/clip.mov", sharp}};
    PhotoItem favourite = imageFile("fav", "/p/fav.jpg");
    favourite.isFavorite = true;
    PhotoItem video = imageFile("video", "/p/clip.mov");
    video.mediaType = PhotoItem::MediaType::video;
    PhotoItem live = imageFile("mid", "/p/mid.jpg");
    live.mediaType = PhotoItem::MediaType::livePhoto;
    PhotoItem unknown = imageFile("soft", "/p/soft.png");
    unknown.mediaType = PhotoItem::MediaType::unknown;
    const QList<PhotoItem> photos = {
        imageFile("sharp", "/p/sharp.jpg"), favourite, video, live, unknown,
        imageFile("gone", "/p/missing.jpg")};

    const BlurDetectionService service(&cache, table.sources());
    ProgressLog first;
    const QHash<QString, double> scores =
        service.scanBlurScores(photos, nullptr, 8, first.callback());

    EXPECT_EQ(QSet<QString>(scores.keyBegin(), scores.keyEnd()),
              (QSet<QString>{"sharp", "mid", "soft"}));
    EXPECT_EQ(scores.value("sharp"), 100.0);
    EXPECT_EQ(scores.value("soft"), 0.0);
    EXPECT_GT(scores.value("mid"), 0.0);
    EXPECT_LT(scores.value("mid"), 100.0);
    ASSERT_EQ(first.calls.size(), 5);
    EXPECT_EQ(first.calls.first(), (QPair<std::int64_t, std::int64_t>{0, 4}));
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(first.calls[i], (QPair<std::int64_t, std::int64_t>{i, 4}));
    EXPECT_EQ(table.calls().size(), 4); // every file decoded, at 1,024 pixels
    for (const QString& call : table.calls())
        EXPECT_TRUE(call.startsWith("decoded ") && call.endsWith(" 1024")) << qPrintable(call);

    // Raw measures are stored, the photo that could not be loaded is not.
    const QHash<QString, double> stored =
        cache.blurVariances({BlurDetectionService::blurCacheKey(photos[0]),
                             BlurDetectionService::blurCacheKey(photos[5])});
    EXPECT_EQ(stored.size(), 1);
    EXPECT_GT(stored.value(BlurDetectionService::blurCacheKey(photos[0])), 0);

    // The second scan answers the measured photos from the cache and tries the missing one again.
    ProgressLog second;
    EXPECT_EQ(service.scanBlurScores(photos, nullptr, 8, second.callback()), scores);
    EXPECT_EQ(second.calls, (QList<QPair<std::int64_t, std::int64_t>>{{3, 4}, {4, 4}}));
    EXPECT_EQ(table.calls().size(), 5);
    EXPECT_TRUE(table.calls().last().contains("/p/missing.jpg"));

    // A file that changed (new size) is measured again under its new key.
    QList<PhotoItem> changed = photos;
    changed[0].fileSize = 101;
    service.scanBlurScores(changed, nullptr, 8);
    EXPECT_EQ(table.calls().size(), 7);
}

TEST_F(BlurDetectionTest, APictureThatCannotBeMeasuredGetsNoScore)
{
    // An image without pixels must not pass for the blurriest photo of the scan (which the
    // cleanup would offer for the Trash), nor be remembered as such.
    BlurDetectionService::ImageSources sources;
    sources.decodedThumbnail = [](const QString& path, int) {
        return path.endsWith("empty.jpg") ? QImage(0, 0, QImage::Format_RGB32) : noisy(50, 50, 2);
    };
    const BlurDetectionService service(&cache, sources);
    const QList<PhotoItem> photos = {imageFile("a", "/p/a.jpg"), imageFile("b", "/p/b.jpg"),
                                     imageFile("empty", "/p/empty.jpg")};
    const QHash<QString, double> scores = service.scanBlurScores(photos, nullptr, 8);
    EXPECT_FALSE(scores.contains("empty"));
    EXPECT_EQ(scores.size(), 2);
    EXPECT_TRUE(cache.blurVariances({BlurDetectionService::blurCacheKey(photos[2])}).isEmpty());
}

TEST_F(BlurDetectionTest, CameraRawFilesAreMeasuredFromTheirEmbeddedPreview)
{
    EXPECT_EQ(BlurDetectionService::rawImageExtensions().size(), 11);
    table.pictures = {{"/p/a.NEF", noisy(40, 40, 1)},
                      {"/p/b.dng", noisy(40, 40, 2)},
                      {"/p/c.jpg", noisy(40, 40, 3)},
                      {"/p/d.heic", noisy(40, 40, 4)}};
    const BlurDetectionService service(&cache, table.sources());
    service.scanBlurScores({imageFile("a", "/p/a.NEF"), imageFile("b", "/p/b.dng"),
                            imageFile("c", "/p/c.jpg"), imageFile("d", "/p/d.heic")},
                           nullptr, 1);
    EXPECT_EQ(table.calls(), (QStringList{"preview /p/a.NEF 1024", "preview /p/b.dng 1024",
                                          "decoded /p/c.jpg 1024", "decoded /p/d.heic 1024"}));
}

TEST_F(BlurDetectionTest, NothingEligibleTouchesNeitherCacheNorProgress)
{
    PhotoItem favourite = imageFile("fav", "/p/fav.jpg");
    favourite.isFavorite = true;
    PhotoItem video = imageFile("video", "/p/clip.mov");
    video.mediaType = PhotoItem::MediaType::video;
    const BlurDetectionService service(&cache, table.sources());
    ProgressLog progress;
    for (const QList<PhotoItem>& photos : {QList<PhotoItem>{}, QList<PhotoItem>{favourite, video}})
        EXPECT_TRUE(service.scanBlurScores(photos, nullptr, 8, progress.callback()).isEmpty());
    EXPECT_TRUE(progress.calls.isEmpty());
    EXPECT_FALSE(cache.isLoaded());
    EXPECT_TRUE(table.calls().isEmpty());
}

TEST_F(BlurDetectionTest, MeasuresAtMostTheWidthAtOnceAndNothingWithoutWidth)
{
    QList<PhotoItem> photos;
    for (int i = 0; i < 24; ++i) {
        const QString path = QStringLiteral("/p/%1.jpg").arg(i);
        table.pictures.insert(path, noisy(30, 30, quint32(i)));
        photos.append(imageFile(QString::number(i), path));
    }
    table.delay = std::chrono::milliseconds(20);
    const BlurDetectionService service(&cache, table.sources());

    // With no width only what the cache holds is answered.
    cache.storeBlurVariances({{BlurDetectionService::blurCacheKey(photos[0]), 5.0}});
    ProgressLog none;
    EXPECT_EQ(service.scanBlurScores(photos, nullptr, 0, none.callback()),
              (QHash<QString, double>{{"0", 100.0}}));
    EXPECT_EQ(none.calls, (QList<QPair<std::int64_t, std::int64_t>>{{1, 24}}));
    EXPECT_TRUE(table.calls().isEmpty());

    ProgressLog progress;
    EXPECT_EQ(service.scanBlurScores(photos, nullptr, 3, progress.callback()).size(), 24);
    EXPECT_LE(table.mostAtOnce(), 3);
    EXPECT_EQ(table.calls().size(), 23);
    EXPECT_EQ(progress.calls.last(), (QPair<std::int64_t, std::int64_t>{24, 24}));
}

TEST_F(BlurDetectionTest, LibraryPhotosAreFetchedInSlicesAndAskedForFinalThumbnails)
{
    FakeLibrarySetup library;
    QList<PhotoItem> photos;
    for (int i = 0; i < 1201; ++i) {
        const QString identifier = QStringLiteral("A%1/L0/001").arg(i);
        photos.append(photo({.id = QString::number(i), .asset = identifier}));
        if (i == 1200)
            continue; // no longer in the library
        library.library->add(identifier);
        if (i % 100 == 0)
            library.images->setImage(identifier, noisy(64, 48, quint32(i)));
    }
    const BlurDetectionService service(&cache, table.sources());
    ProgressLog progress;
    const QHash<QString, double> scores =
        service.scanBlurScores(photos, library.service.get(), 8, progress.callback());

    // Missing assets and failed requests give no score; everything is counted.
    EXPECT_EQ(scores.size(), 12);
    EXPECT_EQ(progress.calls.last(), (QPair<std::int64_t, std::int64_t>{1201, 1201}));
    // Slices of 500, then the one asset that was not found is looked up alone once more.
    EXPECT_EQ(library.library->identifierFetchSizes(), (QList<qsizetype>{500, 500, 201, 1}));
    const auto requests = library.images->requests();
    ASSERT_EQ(requests.size(), 1200);
    for (const auto& request : requests) {
        EXPECT_EQ(request.targetSize, QSizeF(1024, 1024));
        EXPECT_EQ(request.options.deliveryMode, ImageDeliveryMode::highQualityFormat);
        EXPECT_TRUE(request.options.networkAccessAllowed);
    }
}

TEST_F(BlurDetectionTest, RealFilesScoreBySharpness)
{
    const QImage sharp = patternImage(640, 480, 3);
    ASSERT_TRUE(writeJpeg(dir.filePath("sharp.jpg"), sharp, {}, 95));
    ASSERT_TRUE(writeJpeg(dir.filePath("soft.jpg"), blurred(sharp, 8), {}, 95));
    ASSERT_TRUE(writeBytes(dir.filePath("broken.jpg"), corruptJpegBytes()));
    const BlurDetectionService service(&cache);
    const QHash<QString, double> scores = service.scanBlurScores(
        {imageFile("sharp", dir.filePath("sharp.jpg")), imageFile("soft", dir.filePath("soft.jpg")),
         imageFile("broken", dir.filePath("broken.jpg")),
         imageFile("none", dir.filePath("none.jpg"))},
        nullptr, 8);
    EXPECT_EQ(scores, (QHash<QString, double>{{"sharp", 100.0}, {"soft", 0.0}}));
}

TEST_F(BlurDetectionTest, JpegsMeasureAsTheGeneralDecoderMeasuresThem)
{
    // JPEGs are decoded straight into grey at a reduced scale; other files, and the measures
    // stored before, come from the general decoder's thumbnail. A scan mixes both, so they must
    // agree: the same order, and values within a few per cent.
    const QStringList photographs = realPhotographs();
    const QImage base = photographs.isEmpty() ? patternImage(1600, 1200, 5)
                                              : loadRealPicture(photographs.first(), 1600);
    ASSERT_FALSE(base.isNull());
    ExifFields turned;
    turned.orientation = 6;
    QList<PhotoItem> items;
    for (const int factor : {1, 2, 3, 5, 8}) {
        for (const bool isTurned : {false, true}) {
            const QString path =
                dir.filePath(QStringLiteral("%1%2.jpg")
                                 .arg(factor)
                                 .arg(isTurned ? QStringLiteral("-turned") : QString()));
            ASSERT_TRUE(writeJpeg(path, factor == 1 ? base : blurred(base, factor),
                                  isTurned ? turned : ExifFields{}, 90));
            items.append(imageFile(QFileInfo(path).baseName(), path));
        }
    }
    int asked = 0;
    BlurDetectionService::ImageSources sources;
    sources.reducedGrey = [&asked](const QString& path, int side) {
        ++asked;
        return decodeJpegGreyReduced(path, side);
    };
    const BlurDetectionService service(&cache, sources);
    std::optional<double> previous;
    for (const PhotoItem& item : items) {
        const QString path = item.fileURL->toLocalFile();
        const auto general = BlurDetectionService::laplacianVariance(
            MetadataService::decodedThumbnail(path, BlurDetectionService::kMeasuredPixelSize));
        const auto scanned = service.blurScore(item, nullptr);
        ASSERT_TRUE(general && scanned) << qPrintable(item.id);
        EXPECT_NEAR(*scanned / *general, 1.0, 0.06) << qPrintable(item.id);
        // The turned copy (upright for the general decoder, as stored here) measures the same.
        if (item.id.endsWith("-turned")) {
            EXPECT_NEAR(*scanned / *previous, 1.0, 0.01) << qPrintable(item.id);
        } else if (previous) {
            EXPECT_LT(*scanned, *previous) << qPrintable(item.id); // blurrier, lower
        }
        previous = scanned;
    }
    EXPECT_EQ(asked, items.size());
}

TEST_F(BlurDetectionTest, CameraSizedPhotosScoreBySharpnessNotByTheirLightOrTheShareOfBlurred)
{
    // Photographs at their full size, as a camera writes them. A blur that shows only at full
    // size must still show in the measured copy; a dark but sharp photo is sharp; and how many
    // blurred photos a scan holds must not decide which ones it lists.
    QHash<QString, QImage> bases;
    for (const QString& path : realPhotographs())
        for (const char* name : {"picosdeeuropa", "aitzgorri", "life_by"})
            if (path.contains(QLatin1String(name)))
                bases.insert(QLatin1String(name), loadRealPicture(path, 1 << 16));
    if (bases.size() < 3)
        GTEST_SKIP() << qPrintable(missingRealPicturesNote());
    const QImage& picos = bases.value("picosdeeuropa");
    const QImage& aitzgorri = bases.value("aitzgorri");
    const QImage& life = bases.value("life_by");
    ASSERT_GE(picos.width(), 3000);

    const QList<std::pair<QString, QImage>> files = {
        {"sharp-picos", picos},
        {"sharp-aitzgorri", aitzgorri},
        {"sharp-life", life},
        {"dark-picos", darkened(picos, 1.0 / 16)},
        {"night-life", darkened(life, 1.0 / 30, 3)},
        {"blurred-aitzgorri", gaussianBlurred(aitzgorri, 3.5)},
        {"moved-life", motionBlurred(life, 12, 0)},
        {"blurred-picos", gaussianBlurred(picos, 5)},
    };
    QList<PhotoItem> items;
    for (const auto& [name, image] : files) {
        const QString path = dir.filePath(name + ".jpg");
        ASSERT_TRUE(writeJpeg(path, image, {}, 90)) << qPrintable(name);
        items.append(imageFile(name, path));
    }
    const BlurDetectionService service(&cache);

    // The dark copy measures as its bright twin.
    const auto bright = service.blurScore(items[0], nullptr);
    const auto dark = service.blurScore(items[3], nullptr);
    ASSERT_TRUE(bright && dark);
    EXPECT_NEAR(std::log10(*dark), std::log10(*bright), 0.05);

    // One blurred photo among six, then three among eight: the default threshold lists exactly
    // the blurred ones either way.
    for (const qsizetype count : {6, 8}) {
        const QHash<QString, double> scores =
            service.scanBlurScores(items.mid(0, count), nullptr, 8);
        ASSERT_EQ(scores.size(), count);
        for (auto it = scores.cbegin(); it != scores.cend(); ++it)
            EXPECT_EQ(*it < 15, it.key().startsWith("blurred") || it.key().startsWith("moved"))
                << count << " photos: " << qPrintable(it.key()) << " scores " << *it;
    }
}
