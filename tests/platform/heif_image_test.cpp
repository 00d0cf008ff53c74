#include "platform/heif_image.h"
#include "platform/heif_items.h"
#include "platform/image_io.h"
#include "support/fixtures.h"
#include "support/real_photos.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace orvanta;
using namespace orvanta::test;

namespace {

// A photograph when the wallpaper packages are there (its detail is what the codec sees in
// photos), else a generated pattern.
QImage picture(QSize size)
{
    const QStringList photographs = realPhotographs();
    QImage image =
        photographs.isEmpty() ? QImage() : loadRealPicture(photographs.first(), 2 * size.width());
    if (image.isNull())
        image = patternImage(size.width(), size.height(), 3);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

// The mean difference of two pictures of one size, per channel, in levels of 255.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull())
        return 255;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

// The container turned a quarter: the picture's pixel-information property, which nothing here
// needs, is rewritten in place as a rotation property of the same length.
QByteArray turnedAQuarter(QByteArray heic)
{
    const qsizetype at = heic.indexOf("pixi");
    if (at < 4 || heic.mid(at - 4, 4) != QByteArray("\0\0\0\x10", 4))
        return {};
    heic.replace(at, 5, QByteArray("irot\x01", 5)); // 90° anticlockwise
    return heic;
}

QByteArray primaryTypeOf(const QByteArray& bytes)
{
    return heifPrimaryItemType(
        [&](std::int64_t offset, qsizetype length) {
            return offset >= bytes.size() ? QByteArray() : bytes.mid(qsizetype(offset), length);
        },
        bytes.size());
}

class HeifImageTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }
    QTemporaryDir dir;
};

} // namespace

// A picture wanted small is shrunk while it is decoded (a single coded picture) or after (a
// picture the container makes of a tile, as it does for sizes the codec cannot code); either
// way it shows what the whole picture shows.
TEST_F(HeifImageTest, APictureDecodedSmallShowsWhatTheWholeOneShows)
{
    const struct {
        QSize size;
        const char* primaryType;
    } cases[] = {
        {{512, 384}, "hvc1"},
        {{384, 512}, "hvc1"},
        {{501, 375}, "grid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height()).toStdString());
        const QByteArray bytes = ImageIo::encodeHeic(picture(c.size), 80);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_EQ(primaryTypeOf(bytes), c.primaryType);
        const QString path = write("a.heic", bytes);
        const QImage whole = ImageIo::decode(path);
        ASSERT_EQ(whole.size(), c.size);
        for (const int side : {32, 96}) {
            const QImage small = ImageIo::decodedThumbnail(path, side);
            const QImage expected =
                whole.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            ASSERT_EQ(small.size(), expected.size());
            EXPECT_LT(meanDifference(small, expected), 3.0);
            EXPECT_EQ(ImageIo::thumbnail(path, side).size(), expected.size());
        }
        // Encoded data in memory takes the same road as a file.
        EXPECT_LT(meanDifference(ImageIo::decodedThumbnail(bytes, 32),
                                 ImageIo::decodedThumbnail(path, 32)),
                  0.01);
    }
}

TEST_F(HeifImageTest, TheContainersTurnAppliesToAShrunkPicture)
{
    const QImage upright = picture({512, 384});
    const QByteArray turned = turnedAQuarter(ImageIo::encodeHeic(upright, 80));
    ASSERT_FALSE(turned.isEmpty());
    const QString path = write("turned.heic", turned);
    const QImage whole = ImageIo::decode(path);
    ASSERT_EQ(whole.size(), QSize(384, 512));
    // A quarter turn anticlockwise: the picture's right edge is now its top.
    const QImage expected = upright.transformed(QTransform().rotate(-90));
    EXPECT_LT(meanDifference(whole, expected), 3.0);
    const QImage small = ImageIo::decodedThumbnail(path, 64);
    ASSERT_EQ(small.size(), QSize(48, 64));
    EXPECT_LT(meanDifference(
                  small, expected.scaled(48, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
              3.0);
}

TEST_F(HeifImageTest, APictureWithAlphaKeepsIt)
{
    const QString path =
        write("alpha.heic", ImageIo::encodeHeic(patternImage(640, 480, 1, true), 80));
    const QImage small = ImageIo::decodedThumbnail(path, 32);
    EXPECT_EQ(small.size(), QSize(32, 24));
    EXPECT_TRUE(small.hasAlphaChannel());
}

TEST(HeifItems, ThePrimaryItemTypeIsEmptyWhenTheBoxesCannotBeRead)
{
    const QByteArray heic = ImageIo::encodeHeic(patternImage(640, 480), 60);
    ASSERT_EQ(primaryTypeOf(heic), "hvc1");
    const qsizetype meta = heic.indexOf("meta");
    ASSERT_GT(meta, 4);
    const QByteArray cases[] = {
        {},
        heic.left(meta + 40), // cut inside the item boxes
        QByteArray(heic).replace(meta - 4, 4, QByteArray("\x7f\0\0\0", 4)), // a box past the end
        QByteArray(heic).replace(heic.indexOf("pitm"), 4, "xxxx"),          // no primary item
        QByteArray(4096, '\xff'),
    };
    for (const QByteArray& bytes : cases)
        EXPECT_EQ(primaryTypeOf(bytes), QByteArray());
}
