// The blur scan over JPEGs of every kind a camera or an editor writes: every EXIF orientation,
// odd and one-pixel-wide sizes, baseline, progressive and restart-marker coding, grey, YCbCr and
// CMYK, all in one scan as a collection mixes them.
#include "comparison/blur_detection_service.h"

#include "comparison/comparison_analysis_cache.h"
#include "platform/image_orientation.h"
#include "sources/metadata_service.h"
#include "support/comparison_run_fixture.h"
#include "support/fixtures.h"
#include "support/photo_builder.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Detail in the brightness and smooth colour, so that turning the pixels before coding them
// changes little of what the coder keeps: the measure, not the coder, is under test.
QImage photograph(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(quint32(w * 31 + h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int detail = ((x / 3 + y / 3) % 2 ? 60 : -60) + int(random.bounded(41)) - 20;
            const int base = 128 + detail;
            image.setPixel(x, y,
                           qRgb(std::clamp(base + x * 40 / w, 0, 255),
                                std::clamp(base + y * 40 / h, 0, 255), std::clamp(base, 0, 255)));
        }
    return image;
}

// The orientation whose turn undoes `orientation`'s.
int inverseOrientation(int orientation)
{
    return orientation == 6 ? 8 : orientation == 8 ? 6 : orientation;
}

struct Coding {
    const char* name;
    JpegCoding coding;
};

} // namespace

class BlurDetectionCodingsTest : public ::testing::Test, protected ComparisonRunFixture {};

TEST_F(BlurDetectionCodingsTest, EveryOrientationSizeAndCodingScansAndTurnedCopiesMeasureAlike)
{
    using Colour = JpegCoding::Colour;
    const QList<QSize> sizes = {{1, 31}, {31, 1}, {17, 9}, {9, 17}, {1031, 773}};
    const QList<Coding> codings = {
        {"baseline-grey", {.colour = Colour::grey, .quality = 100}},
        {"baseline-ycc", {.colour = Colour::ycbcr, .quality = 100}},
        {"baseline-cmyk", {.colour = Colour::cmyk, .quality = 100}},
        {"progressive-grey", {.colour = Colour::grey, .progressive = true, .quality = 100}},
        {"progressive-ycc", {.colour = Colour::ycbcr, .progressive = true, .quality = 100}},
        {"progressive-cmyk", {.colour = Colour::cmyk, .progressive = true, .quality = 100}},
        {"restart-grey", {.colour = Colour::grey, .restartRows = 1, .quality = 100}},
        {"restart-ycc", {.colour = Colour::ycbcr, .restartRows = 1, .quality = 100}},
        {"restart-cmyk", {.colour = Colour::cmyk, .restartRows = 1, .quality = 100}},
    };

    // Each picture stored turned by each orientation's inverse, so that it shows upright, as an
    // editor that turns the pixels saves it, at the highest quality. Coded again, a turned picture
    // meets the coder's blocks and colour samples elsewhere, and a decoder that shrinks an odd size
    // pairs other pixels: the general decoder's own turned copies differ by up to 1.5 % on these,
    // so turned copies agree within 3 %, half what the two decode paths may differ by. (The same
    // pixels under another orientation tag measure alike within 1 %: the service's own test.)
    QList<PhotoItem> photos;
    for (const QSize size : sizes) {
        const QImage upright = photograph(size.width(), size.height());
        QList<QImage> stored;
        for (int orientation = 1; orientation <= 8; ++orientation) {
            stored.append(orientedImage(upright, inverseOrientation(orientation)));
            ASSERT_EQ(orientedImage(stored.last(), orientation), upright);
        }
        for (const Coding& coding : codings)
            for (int orientation = 1; orientation <= 8; ++orientation) {
                const QString id = QStringLiteral("%1x%2-%3-o%4")
                                       .arg(size.width())
                                       .arg(size.height())
                                       .arg(coding.name)
                                       .arg(orientation);
                const QString path = dir.filePath(id + QStringLiteral(".jpg"));
                ExifFields exif;
                exif.orientation = orientation;
                ASSERT_TRUE(writeCodedJpeg(path, stored[orientation - 1], coding.coding, exif))
                    << qPrintable(id);
                photos.append(filePhoto(id, path));
            }
    }

    // One scan, 8 at a time, as the screens run it: every photo is measured.
    const BlurDetectionService service(&cache);
    const QHash<QString, double> scores = service.scanBlurScores(photos, nullptr, 8);
    QStringList keys;
    for (const PhotoItem& item : photos)
        keys.append(BlurDetectionService::blurCacheKey(item));
    const QHash<QString, double> variances = cache.blurVariances(keys);
    ASSERT_EQ(scores.size(), photos.size());
    ASSERT_EQ(variances.size(), photos.size());

    const auto varianceOf = [&](const PhotoItem& item) {
        return variances.value(BlurDetectionService::blurCacheKey(item));
    };
    for (qsizetype i = 0; i < photos.size(); i += 8) {
        const PhotoItem& upright = photos[i];
        const double reference = varianceOf(upright);
        EXPECT_GT(reference, 0) << qPrintable(upright.id);
        // The general decoder's upright thumbnail measures the same picture alike.
        const auto general =
            BlurDetectionService::laplacianVariance(MetadataService::decodedThumbnail(
                upright.fileURL->toLocalFile(), BlurDetectionService::kMeasuredPixelSize));
        ASSERT_TRUE(general) << qPrintable(upright.id);
        EXPECT_NEAR(reference / *general, 1.0, 0.06) << qPrintable(upright.id);
        for (int turn = 1; turn < 8; ++turn) {
            const PhotoItem& turned = photos[i + turn];
            EXPECT_NEAR(varianceOf(turned) / reference, 1.0, 0.03) << qPrintable(turned.id);
            // As far apart as 3 % of the measure moves a score.
            EXPECT_NEAR(scores.value(turned.id), scores.value(upright.id),
                        100 * std::log10(1.03) / BlurDetectionService::kScoreWidth)
                << qPrintable(turned.id);
        }
    }
}

TEST_F(BlurDetectionCodingsTest, PhotosWhoseSizesShareASideMeasureInOneScanAsEachAlone)
{
    // One measuring thread meets these in this order: the third shares its height and its
    // measured height with the first, whose reduction weights the second made the thread keep
    // at the end of its turn. Each must measure as on a thread that met no other photo.
    QList<PhotoItem> photos;
    ExifFields turned;
    turned.orientation = 6;
    for (const QSize size : {QSize(600, 400), QSize(300, 500), QSize(599, 400), QSize(400, 599),
                             QSize(1031, 773), QSize(773, 1031), QSize(1031, 771)}) {
        const QString id = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        const QString path = dir.filePath(id + QStringLiteral(".jpg"));
        ASSERT_TRUE(writeJpeg(path, photograph(size.width(), size.height()), turned));
        photos.append(filePhoto(id, path));
    }
    const BlurDetectionService service(&cache);
    const QHash<QString, double> scores = service.scanBlurScores(photos, nullptr, 1);
    ASSERT_EQ(scores.size(), photos.size());
    QStringList keys;
    for (const PhotoItem& item : photos)
        keys.append(BlurDetectionService::blurCacheKey(item));
    const QHash<QString, double> variances = cache.blurVariances(keys);
    for (const PhotoItem& item : photos) {
        std::optional<double> alone;
        std::thread([&] { alone = service.blurScore(item, nullptr); }).join();
        ASSERT_TRUE(alone) << qPrintable(item.id);
        EXPECT_EQ(variances.value(BlurDetectionService::blurCacheKey(item)), *alone)
            << qPrintable(item.id);
    }
}
