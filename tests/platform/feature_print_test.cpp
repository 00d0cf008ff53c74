/*
 * Checks that prints of altered copies of a picture lie near each other and that prints of
 * different pictures lie far apart. Distances are turned into a similarity from 0 to 1, and both
 * real-picture tests compare at each of five thumbnail sizes, so the bounds 0.85 and 0.5 have to
 * hold at the coarsest size too. The copy test goes through JPEG files and the thumbnail reader,
 * the unrelated test scales decoded images in memory, and the last two tests use generated images
 * for edge cases.
 */
#include "platform/feature_print.h"
#include "platform/image_io.h"
#include "support/fixtures.h"
#include "support/real_photos.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Prints are made from thumbnails of the sizes the comparison offers.
constexpr int kThumbnailSizes[] = {16, 32, 48, 64, 96};
// The pictures are used at this size: far more than any thumbnail needs, and quick to decode.
constexpr int kPictureSize = 640;

// Distance 0 gives 1 and the value falls towards 0 as the distance grows, so a bound on similarity
// is a bound on distance: at least 0.85 allows a distance up to about 1.63, and below 0.5 needs
// one above about 6.93.
double similarity(float distance)
{
    return std::exp(-double(distance) / 10.0);
}

// Multiplies each channel and clips at 255: with a factor of 1.1, 100 becomes 110, while 240 would
// become 264 and ends at 255.
QImage brightened(const QImage& image, double factor)
{
    // The cast of each row to QRgb below needs 32 bits per pixel, whatever format the caller's
    // image has.
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        // The non-const scanLine detaches the pixel data, so the caller's image stays as it was
        // even if it was RGB32 already and the conversion only shared its data.
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const auto scale = [&](int c) { return std::min(255, int(std::lround(c * factor))); };
            line[x] = qRgb(scale(qRed(line[x])), scale(qGreen(line[x])), scale(qBlue(line[x])));
        }
    }
    return out;
}

// A null thumbnail ends as an empty optional, as the last test shows for null images, so callers
// assert on the result before they dereference it.
std::optional<FeaturePrint> printOf(const QString& path, int size)
{
    return FeaturePrint::of(ImageIo::thumbnail(path, size));
}

QString nameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

TEST(FeaturePrintTest, CopiesOfAPictureStayClose)
{
    const QStringList pictures = realPictures();
    // A non-empty note stops the test here; with an empty list the loops below would pass without
    // comparing anything.
    ASSERT_TRUE(missingRealPicturesNote().isEmpty()) << qPrintable(missingRealPicturesNote());
    QTemporaryDir dir;
    double lowest = 1;
    for (int index = 0; index < pictures.size(); ++index) {
        const QImage picture = loadRealPicture(pictures[index], kPictureSize);
        ASSERT_FALSE(picture.isNull()) << qPrintable(pictures[index]);
        const int w = picture.width();
        const int h = picture.height();
        const QString stem = dir.filePath(QStringLiteral("p%1-").arg(index));
        const QString original = stem + QStringLiteral("original.jpg");
        // Written at quality 92 like three of the copies, so for those the distance comes from the
        // edit and not from a different compression.
        ASSERT_TRUE(writeJpeg(original, picture, {}, 92));
        // Filled in the order of kThumbnailSizes: originalPrints[k] is later compared with the
        // copy's print at the same size k.
        QList<FeaturePrint> originalPrints;
        for (int size : kThumbnailSizes) {
            const auto print = printOf(original, size);
            ASSERT_TRUE(print);
            originalPrints.append(*print);
        }
        // Integer division sets the sizes: with w at 640, the half copy is 320 wide and the crop
        // starts at x 32 and is 608 wide, ending at the right edge.
        const struct {
            const char* what;
            QImage image;
            int quality;
        } copies[] = {
            {"quality40", picture, 40},
            {"half", picture.scaled(w / 2, h / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
             92},
            // 5 % off each dimension, all of it from one side: the hardest crop for a grid.
            {"cropped", picture.copy(w / 20, h / 20, w - w / 20, h - h / 20), 92},
            {"brightened", brightened(picture, 1.1), 92},
        };
        for (const auto& copy : copies) {
            const QString path = stem + QString::fromLatin1(copy.what) + QStringLiteral(".jpg");
            ASSERT_TRUE(writeJpeg(path, copy.image, {}, copy.quality));
            for (std::size_t k = 0; k < std::size(kThumbnailSizes); ++k) {
                const auto print = printOf(path, kThumbnailSizes[k]);
                ASSERT_TRUE(print);
                const double s = similarity(originalPrints[k].distance(*print));
                lowest = std::min(lowest, s);
                EXPECT_GE(s, 0.85) << qPrintable(nameOf(pictures[index])) << ' ' << copy.what
                                   << " at " << kThumbnailSizes[k] << " px";
            }
        }
    }
    // Recorded for the test report only; the bound itself was checked for each comparison above.
    RecordProperty("lowestSimilarityOfACopy", QString::number(lowest).toStdString());
}

TEST(FeaturePrintTest, UnrelatedPicturesStayApart)
{
    const QStringList pictures = realPictures();
    ASSERT_TRUE(missingRealPicturesNote().isEmpty()) << qPrintable(missingRealPicturesNote());
    QList<QImage> images;
    for (const QString& path : pictures) {
        images.append(loadRealPicture(path, kPictureSize));
        ASSERT_FALSE(images.last().isNull()) << qPrintable(path);
    }
    double highest = 0;
    for (int size : kThumbnailSizes) {
        QList<FeaturePrint> prints;
        // KeepAspectRatio fits the image into the square, so 640 by 480 at size 16 becomes 16 by
        // 12.
        for (const QImage& image : images) {
            const auto print = FeaturePrint::of(
                image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            ASSERT_TRUE(print);
            prints.append(*print);
        }
        // Each pair is compared once, and j starts after i because a print compared with itself
        // would have a similarity of 1. Four pictures would give six pairs at each size.
        for (qsizetype i = 0; i < prints.size(); ++i) {
            for (qsizetype j = i + 1; j < prints.size(); ++j) {
                const double s = similarity(prints[i].distance(prints[j]));
                highest = std::max(highest, s);
                EXPECT_LT(s, 0.5) << qPrintable(nameOf(pictures[i])) << " and "
                                  << qPrintable(nameOf(pictures[j])) << " at " << size << " px";
            }
        }
    }
    RecordProperty("highestSimilarityOfUnrelated", QString::number(highest).toStdString());
}

TEST(FeaturePrintTest, DistanceIsAFiniteSymmetricMeasure)
{
    // A picture of one colour has no contrast, which would make NaN of a print that divided by it;
    // the finite checks below would show that.
    const QImage flat = [] {
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(QColor(90, 120, 200));
        return image;
    }();
    QImage transparent(8, 8, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    // The first entry is used again at the end of the test, so it has to stay a picture with
    // detail.
    const QImage inputs[] = {
        patternImage(96, 64, 1),
        patternImage(96, 64, 2),
        patternImage(1, 1, 3),
        patternImage(400, 30, 4, true),
        flat,
        transparent,
        patternImage(64, 96, 5).convertToFormat(QImage::Format_Grayscale8),
    };
    QList<FeaturePrint> prints;
    for (const QImage& image : inputs) {
        const auto print = FeaturePrint::of(image);
        ASSERT_TRUE(print);
        for (float v : print->values())
            ASSERT_TRUE(std::isfinite(v));
        prints.append(*print);
    }
    for (const FeaturePrint& a : prints) {
        // Exact comparison is meant here and for the symmetry below: a picture has no distance at
        // all to itself, and swapping the two prints may not change even the last bit.
        EXPECT_EQ(a.distance(a), 0.0f);
        for (const FeaturePrint& b : prints) {
            const float d = a.distance(b);
            EXPECT_TRUE(std::isfinite(d));
            EXPECT_GE(d, 0.0f);
            EXPECT_EQ(d, b.distance(a));
        }
    }
    // The same picture at another size or in another pixel format is the same print, nearly.
    const auto big = FeaturePrint::of(inputs[0]);
    // Halving both sides of 96 by 64 gives 48 by 32, so ignoring the aspect ratio distorts
    // nothing.
    const auto small =
        FeaturePrint::of(inputs[0]
                             .scaled(48, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB888));
    EXPECT_GE(similarity(big->distance(*small)), 0.85);
}

TEST(FeaturePrintTest, NoPrintOfAnEmptyImage)
{
    EXPECT_FALSE(FeaturePrint::of(QImage()));
    // Qt makes a null image of one with zero width, so this reaches the same case through another
    // constructor.
    EXPECT_FALSE(FeaturePrint::of(QImage(0, 5, QImage::Format_RGB32)));
}
