#include "platform/heif_image.h"
#include "platform/heif_items.h"
#include "platform/image_io.h"
#include "support/fixtures.h"
#include "support/heif_grid.h"
#include "support/real_photos.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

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

HeifByteReader bytesOf(const QByteArray& bytes)
{
    return [&bytes](std::int64_t offset, qsizetype length) {
        return offset >= bytes.size() ? QByteArray() : bytes.mid(qsizetype(offset), length);
    };
}

QByteArray primaryTypeOf(const QByteArray& bytes)
{
    return heifPrimaryItemType(bytesOf(bytes), bytes.size());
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

// A few hundred kilobytes can claim ten thousand tiles (41 megapixels), which the HEIF library
// takes a minute to parse and decode: such a container is refused from its own item boxes,
// before the library is given it, and a grid of a photo's size still reads.
TEST_F(HeifImageTest, AGridOfMoreTilesThanAPhotoHasIsRefusedBeforeTheLibraryReadsIt)
{
    const QImage tile = picture({64, 64});
    const QByteArray hostile = gridHeic(tile, 100, 100);
    ASSERT_FALSE(hostile.isEmpty());
    EXPECT_LT(hostile.size(), 512 * 1024);
    const QString path = write("hostile.heic", hostile);
    EXPECT_FALSE(ImageIo::properties(path));
    EXPECT_FALSE(ImageIo::itemProperties(path));
    EXPECT_TRUE(ImageIo::thumbnail(path, 256).isNull());
    EXPECT_TRUE(ImageIo::decodedThumbnail(path, 256).isNull());
    EXPECT_TRUE(ImageIo::decodedThumbnail(hostile, 256).isNull());

    // Within the item limits, but without a thumbnail of its own and more to decode for one than
    // a camera's photo: more pixels (17 megapixels), or more tiles (72).
    for (const auto& [name, bytes, width] :
         {std::tuple{"pixels.heic", gridHeic(picture({512, 512}), 8, 8), 4096},
          std::tuple{"tiles.heic", gridHeic(tile, 9, 8), 9 * 64}}) {
        SCOPED_TRACE(name);
        const QString large = write(name, bytes);
        const auto largeProperties = ImageIo::properties(large);
        ASSERT_TRUE(largeProperties);
        EXPECT_EQ(largeProperties->values.value(ImagePropertyKey::pixelWidth), qint64(width));
        EXPECT_TRUE(ImageIo::thumbnail(large, 256).isNull());
        EXPECT_TRUE(ImageIo::decodedThumbnail(large, 256).isNull());
    }

    const QByteArray grid = gridHeic(tile, 3, 2);
    const QString gridPath = write("grid.heic", grid);
    const auto properties = ImageIo::properties(gridPath);
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->values.value(ImagePropertyKey::pixelWidth), qint64(192));
    EXPECT_EQ(properties->values.value(ImagePropertyKey::pixelHeight), qint64(128));
    QImage tiled(192, 128, QImage::Format_RGB32);
    for (int y = 0; y < 128; y += 64)
        for (int x = 0; x < 192; x += 64)
            for (int row = 0; row < 64; ++row)
                for (int column = 0; column < 64; ++column)
                    tiled.setPixel(x + column, y + row, tile.pixel(column, row));
    const QImage small = ImageIo::thumbnail(gridPath, 48);
    ASSERT_EQ(small.size(), QSize(48, 32));
    EXPECT_LT(meanDifference(small,
                             tiled.scaled(48, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
              6.0);
}

// A picture of 48 x 40 whose alpha plane is a grid that states a canvas of 12,288 x 10,240 (its
// description runs one byte past the item data, as the library reads it): the library filled
// that canvas, seconds of work, for a thumbnail. Found by fuzz_heif.
TEST_F(HeifImageTest, AnAlphaGridOfAHugeCanvasIsNotDecodedForAThumbnail)
{
    const QByteArray hostile = QByteArray::fromBase64(
        "AAAAHGZ0eXBoZWljAAAAAG1pZjFoZWljbWlhZgAAAvxtZXRhAAAAAAAAACFoZGxyAAAAAAAAAABwaWN0AAAA"
        "AAAAAAAAAAAAAAAAAA5waXRtAAAAAAACAAAAGGlkYXQAAAAAADAAKAAAAAAAMAAoAAAAYGlsb2MBAAAAREAA"
        "BAABAAAAAAAAAyAAAQAAAAAAAAE7AAIAAQAAAAAAAAABAAAAAAAAAAgAAwAAAAAAAARbAAEAAAAAAAAAGQAE"
        "AAEAAAAAAAEAAQAAAAgAAAAIAAAAYmlpbmYAAAAAAAQAAAAVaW5mZQIAAAEAAQAAaHZjMQAAAAAVaW5mZQIA"
        "AAAAAgAAZ3JpZAAAAAAVaW5mZQIAAAEAAwAAaHZjMQAAAAAVaW5mZQIAAAAABAAAZ3JpZAAAAAGxaXBycAAA"
        "AYRpcGNvAAAAdmh2Y0MBA3AAAAAAAAAAAAAe8AD8/fj4AAAPAyAAAQAYQAEMAf//A3AAAAMAkAAAAwAAAwAe"
        "ugJAIQABACpCAQEDcAAAAwCQAAADAAADAB6gIIEFlurkprm4EBAwIAAAAwAgAAADACEiAAEABkQBwXPAiQAA"
        "ABRpc3BlAAAAAAAAAEAAAABAAAAAFGlzcGUAAAAAAAAAMAAAACgAAAAQcGl4aQAAAAADCAgIAAAAcWh2Y0MB"
        "BAgAAAAAAAAAAAAe8AD8/Pj4AAAPAyAAAQAXQAEMAf//BAgAAAMAn/gAAAMAAB66AkAhAAEAJkIBAQQIAAAD"
        "AJ/4AAADAAAewIIEFlurkprmwIAAAAMAgAAAAwCEIgABAAZEAcFzwIkAAAAUaXNwZQAAAAAAAABAAAAAQAAA"
        "ABRpc3BlAAAAAAAAADAAAAAoAAAADnBpeGkAAAAAAQgAAAAnYXV4QwAAAAB1cm46bXBlZzpoZXZjOjIwMTU6"
        "YXV4aWQ6MQAAAAAlaXBtYQAAAAAAAAAEAAECgQIAAgIDhAADAoUGAAQDB4iJAAAANmlyZWYAAAAAAAAADmRp"
        "bWcAAgABAAEAAAAOZGltZwAEAAEAAwAAAA5hdXhsAAQAAQACAAABXG1kYXQAAAE3KAGvE4DbhESzdLcYTwFb"
        "LTWgZX6MNBFIGQz/d7DTwzhCvM2vhpZb/09ZrgRmBMgtzi+Dos4ECnLfGHmHM/feAHDR5kxlG6I+7FBPwaN8"
        "Prg4aPQ4IWxo0dl0tFhAsJMCmo+SOHc/HGdMXI7N9gEqirGIk/9NFHZqLjjuc4pnHhzdQEcFrb7v8Yiz/vA8"
        "it5W92aPMcNXB5h+cURYQiHso7yVWH6QsnuwCo26JHRayidoFBnZAjEYsD7Go69nQV1YUWCTfGCHOWaelJbL"
        "mJVhNZBRfm4IKl3rzkFaofjOIVEAXaOV3nFm69Lcy2hfLbQ1anYq2mDb5vU9gEm85OBwWDkcmRifuxKEzPY6"
        "QYa51GCgKl6yynyaPzbkZevOQVqh+M4hUQBdo5XecWbr0tzLaF8ttDVqdiraYNvm9T2ASbzk4HBYORyZGJ+7"
        "EoTM9jpBhrnUYKAqXrLKfJo/NuRl685BWqH4ziFRAF2jld5xZuvS3MtoXy20NWp2Ktpg2+b1PYBJvOTgcFg5"
        "HJkYn7sShMz2OkGGudRgoCpessp8mj825GXrzkFaofjOIVEAXaOV3nFm69Lcy2hfLbQ1anYq2mDb5vU9gEm8"
        "5OBwWDkcmRifuxKEzPY6QYa51GCgKl6yynyaPzbkZQUDKkywpuKqIHvegUGEbY9yYoKa3mbwcYKsCb/AAAAA"
        "FSgBrifECHUPBW8Lf/2YREdXrgyGzw==");
    const std::optional<HeifLayout> layout = readHeifLayout(bytesOf(hostile), hostile.size());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->primaryGridSize, QSize(48, 40));
    EXPECT_EQ(layout->largestOtherGridSize, QSize(12288, 10240));
    const QString path = write("alpha-grid.heic", hostile);
    EXPECT_TRUE(ImageIo::thumbnail(path, 48).isNull());
    EXPECT_TRUE(ImageIo::decodedThumbnail(hostile, 48).isNull());
}

// Each limit of the item boxes, at its edge.
TEST(HeifItems, TheLayoutOfAContainerCountsItsItemsReferencesAndTiles)
{
    const QImage tile = patternImage(8, 8, 1);
    const struct {
        int columns, rows;
        qlonglong count;     // of what is over its limit
        const char* refusal; // in part, after the count; empty when admitted
    } cases[] = {
        {1, 1, 0, ""},
        {19, 20, 0, ""},
        {20, 20, 401, " items"},
        {46, 45, 2071, " items"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.columns).arg(c.rows).toStdString());
        const QByteArray grid = gridHeic(tile, c.columns, c.rows);
        ASSERT_FALSE(grid.isEmpty());
        const std::optional<HeifLayout> layout = readHeifLayout(bytesOf(grid), grid.size());
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->primaryType, "grid");
        EXPECT_EQ(layout->itemCount, 1 + c.columns * c.rows);
        EXPECT_EQ(layout->referenceCount, c.columns * c.rows);
        EXPECT_EQ(layout->primaryTiles, c.columns * c.rows);
        EXPECT_EQ(layout->primaryGridSize, QSize(8 * c.columns, 8 * c.rows));
        const QString refusal = heifLayoutRefusal(*layout);
        if (*c.refusal)
            EXPECT_TRUE(refusal.contains(QLocale().toString(c.count) + QLatin1String(c.refusal)))
                << refusal.toStdString();
        else
            EXPECT_EQ(refusal.toStdString(), "");
    }
    EXPECT_FALSE(readHeifLayout(bytesOf(QByteArray(4096, '\xff')), 4096));
}
