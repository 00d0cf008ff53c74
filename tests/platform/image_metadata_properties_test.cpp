#include "platform/image_io.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace orvanta {
namespace {

// The metadata-only reading gives what the full reading gives of size and metadata blocks.
TEST(ImageMetadataPropertiesTest, AgreesWithTheFullReading)
{
    QTemporaryDir dir;
    auto path = [&](const char* name) { return dir.path() + '/' + name; };
    test::ExifFields exif = test::cameraExif();
    exif.gps = test::GpsFix{33.9, "S", 18.4, "E", std::nullopt};
    ASSERT_TRUE(test::writeJpeg(path("a.jpg"), test::patternImage(120, 80), exif));
    ASSERT_TRUE(test::writeJpeg(path("plain.jpg"), test::patternImage(90, 60)));
    ASSERT_TRUE(test::writePng(path("b.png"), test::patternImage(70, 50)));
    ASSERT_TRUE(test::writeHeic(path("c.heic"), test::patternImage(64, 48), exif));
    ASSERT_TRUE(test::writeDng(path("d.dng")));
    for (const char* name : {"a.jpg", "plain.jpg", "b.png", "c.heic", "d.dng"}) {
        SCOPED_TRACE(name);
        const auto full = ImageIo::properties(path(name));
        const auto lean = ImageIo::metadataProperties(path(name));
        ASSERT_TRUE(full.has_value());
        ASSERT_TRUE(lean.has_value());
        for (const char* key : {ImagePropertyKey::pixelWidth, ImagePropertyKey::pixelHeight,
                                ImagePropertyKey::orientation, ImagePropertyKey::exifDictionary,
                                ImagePropertyKey::tiffDictionary, ImagePropertyKey::gpsDictionary})
            EXPECT_EQ(lean->values.value(key), full->values.value(key)) << key;
        EXPECT_EQ(lean->typeIdentifier, full->typeIdentifier);
    }
    ASSERT_TRUE(test::writeBytes(path("text.jpg"), "not a picture"));
    EXPECT_FALSE(ImageIo::metadataProperties(path("text.jpg")).has_value());
    EXPECT_FALSE(ImageIo::metadataProperties(path("missing.jpg")).has_value());
}

} // namespace
} // namespace orvanta
