/*
 * Writes small pictures into a temporary directory, reads them back through ImageIo, and holds
 * metadataProperties and itemProperties to what properties reports for the same file. Because the
 * full reading is the reference, the loops prove agreement rather than correctness: a mistake
 * shared by both sides passes unless a literal value is also checked. The damage test drops the
 * comparison of values and asks only that itemProperties succeeds whenever properties does. Each
 * test owns its QTemporaryDir, which removes the files when the test ends.
 */
#include "platform/image_io.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <functional>

namespace orvanta {
namespace {

// The metadata-only reading gives what the full reading gives of size and metadata blocks.
TEST(ImageMetadataPropertiesTest, AgreesWithTheFullReading)
{
    QTemporaryDir dir;
    auto path = [&](const char* name) { return dir.path() + '/' + name; };
    test::ExifFields exif = test::cameraExif();
    // Gives the GPS comparison below a block to work on in a.jpg and c.heic, the two files written
    // with these fields.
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
        // A key missing from both maps compares equal as two invalid QVariants, so plain files
        // pass, while a block found by only one reading fails.
        for (const char* key : {ImagePropertyKey::pixelWidth, ImagePropertyKey::pixelHeight,
                                ImagePropertyKey::orientation, ImagePropertyKey::exifDictionary,
                                ImagePropertyKey::tiffDictionary, ImagePropertyKey::gpsDictionary})
            EXPECT_EQ(lean->values.value(key), full->values.value(key)) << key;
        EXPECT_EQ(lean->typeIdentifier, full->typeIdentifier);
    }
    // The name ends in .jpg but the bytes are text, so the extension alone must not yield a
    // result. Failure shows as an empty optional.
    ASSERT_TRUE(test::writeBytes(path("text.jpg"), "not a picture"));
    EXPECT_FALSE(ImageIo::metadataProperties(path("text.jpg")).has_value());
    EXPECT_FALSE(ImageIo::metadataProperties(path("missing.jpg")).has_value());
}

// The facts a photo item is made from, read from a JPEG's markers or, for other kinds, from
// what their metadata states, are what the full reading gives.
TEST(ImageMetadataPropertiesTest, ItemFactsAgreeWithTheFullReading)
{
    QTemporaryDir dir;
    auto path = [&](const QString& name) { return dir.path() + '/' + name; };
    struct Case {
        const char* name;
        // Edits a fresh copy of the camera fields. An empty function means no camera fields at
        // all, which is why camera.jpg needs a lambda that does nothing: {} would turn it into a
        // second no-exif.jpg.
        std::function<void(test::ExifFields&)> change;
    };
    const Case cases[] = {
        {"camera.jpg", [](test::ExifFields&) {}},
        {"turned.jpg", [](test::ExifFields& e) { e.orientation = 6; }},
        {"live.jpg", [](test::ExifFields& e) { e.appleContentIdentifier = "A1B2"; }},
        {"empty-live.jpg", [](test::ExifFields& e) { e.appleContentIdentifier = ""; }},
        {"thumb.jpg", [](test::ExifFields& e) { e.thumbnail = test::ExifThumbnail{}; }},
        {"bad-date.jpg", [](test::ExifFields& e) { e.dateTimeOriginal = "yesterday"; }},
        {"no-date.jpg", [](test::ExifFields& e) { e.dateTimeOriginal.reset(); }},
        {"no-exif.jpg", {}},
    };
    QStringList names;
    for (const Case& c : cases) {
        test::ExifFields exif = test::cameraExif();
        if (c.change)
            c.change(exif);
        ASSERT_TRUE(test::writeJpeg(path(c.name), test::patternImage(150, 100),
                                    c.change ? exif : test::ExifFields{}));
        names.append(c.name);
    }
    // Cut before its scan: not a JPEG the marker reader takes.
    QFile whole(path("live.jpg"));
    // Needs the loop above to have written live.jpg; cut.jpg and fill.jpg are both made from its
    // bytes.
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    ASSERT_TRUE(test::writeBytes(path("cut.jpg"), bytes.left(bytes.indexOf("\xFF\xDA"))));
    // JPEG allows extra 0xFF fill bytes before a marker. Two are put right after the two-byte
    // start marker, so FF D8 FF .. becomes FF D8 FF FF FF .. and the picture stays valid.
    ASSERT_TRUE(test::writeBytes(path("fill.jpg"), bytes.left(2) + "\xFF\xFF" + bytes.mid(2)));
    ASSERT_TRUE(test::writePng(path("b.png"), test::patternImage(70, 50)));
    names << "cut.jpg"
          << "fill.jpg"
          << "b.png";
    // The other kinds an import takes, read as their metadata states them.
    ASSERT_TRUE(test::writeHeic(path("c.heic"), test::patternImage(64, 48), test::cameraExif()));
    ASSERT_TRUE(test::writeDng(path("d.dng")));
    names << "c.heic"
          << "d.dng";
    for (const char* format : {"tiff", "bmp", "webp"}) {
        const QString name = QStringLiteral("e.") + QLatin1String(format);
        QImageWriter writer(path(name), format);
        // Which formats can be written depends on the installed Qt image plugins, so a name joins
        // the list only once its file exists.
        if (writer.canWrite() && writer.write(test::patternImage(90, 70, 4)))
            names << name;
    }

    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const auto full = ImageIo::properties(path(name));
        const auto item = ImageIo::itemProperties(path(name));
        ASSERT_EQ(item.has_value(), full.has_value());
        // Both readings refusing a file counts as agreement; skipping it here keeps the empty
        // optionals from being dereferenced.
        if (!full)
            continue;
        for (const char* key :
             {ImagePropertyKey::pixelWidth, ImagePropertyKey::pixelHeight,
              ImagePropertyKey::orientation, ImagePropertyKey::makerAppleDictionary})
            EXPECT_EQ(item->values.value(key), full->values.value(key)) << key;
        // Only this date is compared, not the whole EXIF dictionary. A missing dictionary turns
        // into an empty map, so files without a date compare as invalid on both sides.
        const QString date = QStringLiteral("DateTimeOriginal");
        EXPECT_EQ(item->values.value(ImagePropertyKey::exifDictionary).toMap().value(date),
                  full->values.value(ImagePropertyKey::exifDictionary).toMap().value(date));
    }
    const auto live = ImageIo::itemProperties(path("live.jpg"));
    ASSERT_TRUE(live);
    // Pins the real value: the loop would also pass if both readings had lost the identifier.
    EXPECT_EQ(live->values.value(ImagePropertyKey::makerAppleDictionary).toMap().value("17"),
              QVariant(QStringLiteral("A1B2")));
    EXPECT_FALSE(ImageIo::itemProperties(path("missing.jpg")).has_value());
}

// Cut and damaged headers are read within their bytes (the sanitizers watch), and a file the full
// reading takes still gives facts.
TEST(ImageMetadataPropertiesTest, ItemFactsOfDamagedJpegsStayWithinTheirBytes)
{
    QTemporaryDir dir;
    test::ExifFields exif = test::cameraExif();
    exif.orientation = 6;
    exif.appleContentIdentifier = "A1B2";
    ASSERT_TRUE(test::writeJpeg(dir.path() + "/a.jpg", test::patternImage(120, 90), exif));
    QFile file(dir.path() + "/a.jpg");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const qsizetype scan = bytes.indexOf("\xFF\xDA");
    ASSERT_GT(scan, 0);
    const QString path = dir.path() + "/damaged.jpg";
    // Starts past the two-byte start marker and runs just into the scan header. With scan at 600,
    // at takes 2, 5, 8 and so on up to 602, the first length byte after the scan marker.
    for (qsizetype at = 2; at < scan + 4; at += 3) {
        // Three kinds of damage at each position: the file ends there, one byte becomes 0xFF, or
        // two bytes become 7F FF. Where the last lands on a segment length it reads as 32767,
        // which can point far past the real data. The copies leave bytes intact for the next
        // round.
        for (const QByteArray& damaged : {bytes.left(at), QByteArray(bytes).replace(at, 1, "\xFF"),
                                          QByteArray(bytes).replace(at, 2, "\x7F\xFF")}) {
            ASSERT_TRUE(test::writeBytes(path, damaged));
            const auto item = ImageIo::itemProperties(path);
            const auto full = ImageIo::properties(path);
            // The item reading has already run on the damaged file by now, so its bounds are
            // exercised even when the full reading refuses. The check goes one way: itemProperties
            // may accept a file that properties rejects.
            if (!full)
                continue;
            EXPECT_TRUE(item) << at;
        }
    }
}

} // namespace
} // namespace orvanta
