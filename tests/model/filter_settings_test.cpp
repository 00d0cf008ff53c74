/*
 * Pins down the import filter settings: their defaults, their equality and their JSON form.
 * Settings are written to an object, passed through JSON text and read back, and then a good
 * object is spoiled one key at a time to see that reading fails and names the key.
 */
#include "model/filter_settings.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace orvanta {
namespace {

TEST(FilterSettings, StartsWithTheImportDefaults)
{
    const FilterSettings settings;
    EXPECT_EQ(settings.minWidth, 100);
    EXPECT_EQ(settings.minHeight, 100);
    EXPECT_FALSE(settings.skipVideos);
    EXPECT_FALSE(settings.skipScreenshots);
    EXPECT_TRUE(settings.enableSidecarHandling);
    EXPECT_TRUE(settings.skippedFormats.isEmpty());
}

TEST(FilterSettings, WritesAllSixKeysAndReadsThemBack)
{
    FilterSettings settings;
    settings.minWidth = -3;
    // Beyond 32 bits, yet exact as a double, which is how a JSON number is held; the negative
    // width shows that reading does not clamp.
    settings.minHeight = 9'000'000'000;
    settings.skipVideos = true;
    settings.skipScreenshots = true;
    settings.enableSidecarHandling = false;
    settings.skippedFormats = {"dng", "gif", "heic"};

    const QJsonObject object = toJson(settings);
    // QJsonObject lists its keys sorted by character code, so the capitals in "skipScreenshots"
    // and "skipVideos" come before the second "p" of "skippedFormats".
    EXPECT_EQ(object.keys(), QStringList({"enableSidecarHandling", "minHeight", "minWidth",
                                          "skipScreenshots", "skipVideos", "skippedFormats"}));
    EXPECT_TRUE(object.value("minHeight").isDouble());
    EXPECT_TRUE(object.value("skipVideos").isBool());
    EXPECT_EQ(object.value("skippedFormats").toArray().size(), 3);

    // Through text, as the saved session stores it.
    const auto reread = QJsonDocument::fromJson(QJsonDocument(object).toJson()).object();
    const auto decoded = fromJson<FilterSettings>(reread);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().userMessage().toStdString();
    EXPECT_EQ(*decoded, settings);
    EXPECT_EQ(fromJson<FilterSettings>(toJson(FilterSettings{})), FilterSettings{});
}

TEST(FilterSettings, EqualityComparesTheFormatsAsASet)
{
    FilterSettings a, b;
    a.skippedFormats = {"jpg", "png"};
    // The order and the repeated "png" vanish in the set, while "JPG" below is a further member
    // because case counts.
    b.skippedFormats = {"png", "jpg", "png"};
    EXPECT_EQ(a, b);
    b.skippedFormats.insert("JPG");
    EXPECT_NE(a, b);
    b = a;
    b.minHeight = 99;
    EXPECT_NE(a, b);
}

TEST(FilterSettings, ReadingIsStrictAboutTheSixKeysAndIgnoresOthers)
{
    const QJsonObject good = toJson(FilterSettings{});
    QJsonObject extra = good;
    extra.insert("futureKey", 42);
    EXPECT_TRUE(fromJson<FilterSettings>(extra).has_value());

    struct Case {
        const char* key;
        QJsonValue value; // undefined: the key is removed
    };
    // Covers missing keys, wrong types, null, a fraction where a whole number is needed, and a
    // list with one bad element.
    const Case cases[] = {
        {"minWidth", QJsonValue::Undefined},
        {"minWidth", "100"},
        {"minWidth", 100.5},
        {"minHeight", QJsonValue::Null},
        {"skipVideos", 0},
        {"skipScreenshots", "false"},
        {"enableSidecarHandling", QJsonValue::Undefined},
        {"skippedFormats", "jpg"},
        {"skippedFormats", QJsonArray{"jpg", 3}},
        {"skippedFormats", QJsonValue::Undefined},
    };
    for (const Case& c : cases) {
        // Starting from a fresh good object leaves one fault per case, so the error can be tied to
        // its key.
        QJsonObject bad = good;
        if (c.value.isUndefined())
            bad.remove(c.key);
        else
            bad.insert(c.key, c.value);
        const auto decoded = fromJson<FilterSettings>(bad);
        ASSERT_FALSE(decoded.has_value())
            << c.key << " " << QJsonDocument(bad).toJson().toStdString();
        // A prefix is enough, since the path of a bad list element may go on past the key.
        EXPECT_TRUE(decoded.error().path.startsWith(c.key)) << decoded.error().path.toStdString();
    }
}

} // namespace
} // namespace orvanta
