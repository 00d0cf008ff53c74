/*
 * Fixes the JSON form of the comparison settings, the rules for their equality and the raw values
 * of the enumerations. Settings are coded to JSON, sent through text by throughText and decoded
 * again, which must give back an equal value; damaged input must fail and name the key at fault.
 */
#include "comparison/comparison_settings.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvanta {
namespace {

QJsonObject throughText(const QJsonObject& object)
{
    return QJsonDocument::fromJson(QJsonDocument(object).toJson(QJsonDocument::Indented)).object();
}

TEST(ComparisonSettings, FreshValueCodesAllEightKeysAndReadsBack)
{
    const ComparisonSettings fresh;
    const QJsonObject coded = toJson(fresh);
    // QJsonObject keeps its keys sorted, so the text can be compared exactly, whatever order they
    // were inserted in.
    EXPECT_EQ(QJsonDocument(coded).toJson(QJsonDocument::Compact),
              R"({"alignColors":false,"bitmapSize":32,"blurRadius":0,"grayscale":false,)"
              R"("matchingLevel":85,"method":"bitmaps","mode":"similarPhotos","timeGap":60})");
    EXPECT_EQ(fromJson<ComparisonSettings>(throughText(coded)), fresh);

    // Every field gets a value other than its default, so one that coding or decoding skipped
    // would show.
    ComparisonSettings edited;
    edited.mode = ComparisonMode::seriesOfShots;
    edited.method = ComparisonMethod::subjects;
    edited.bitmapSize = BitmapSize::size96;
    edited.blurRadius = 2.5;
    edited.alignColors = true;
    edited.grayscale = true;
    edited.timeGap = 0.25;
    edited.matchingLevel = 97.5;
    EXPECT_EQ(fromJson<ComparisonSettings>(throughText(toJson(edited))), edited);
}

TEST(ComparisonSettings, DecodingIsStrict)
{
    const QJsonObject coded = toJson(ComparisonSettings{});
    struct Case {
        QString key;
        std::optional<QJsonValue> value; // absent: the key is removed
    };
    // An empty optional removes the key, while QJsonValue::Null leaves it present with the wrong
    // type. Text is case-sensitive, and nothing is converted: 0 is no boolean and "60" is no
    // number.
    const Case cases[] = {
        {u"mode"_s, std::nullopt},
        {u"method"_s, std::nullopt},
        {u"bitmapSize"_s, std::nullopt},
        {u"blurRadius"_s, std::nullopt},
        {u"alignColors"_s, std::nullopt},
        {u"grayscale"_s, std::nullopt},
        {u"timeGap"_s, std::nullopt},
        {u"matchingLevel"_s, std::nullopt},
        {u"bitmapSize"_s, 80},
        {u"bitmapSize"_s, 0},
        {u"bitmapSize"_s, 32.5},
        {u"bitmapSize"_s, u"32"_s},
        {u"mode"_s, u"SimilarPhotos"_s},
        {u"method"_s, u"hashes"_s},
        {u"grayscale"_s, 0},
        {u"timeGap"_s, u"60"_s},
        {u"matchingLevel"_s, QJsonValue::Null},
    };
    for (const Case& c : cases) {
        QJsonObject broken = coded;
        if (c.value)
            broken.insert(c.key, *c.value);
        else
            broken.remove(c.key);
        const auto result = fromJson<ComparisonSettings>(broken);
        // Stops the test if decoding succeeds, because error() may be asked only of a failed
        // result.
        ASSERT_FALSE(result.has_value()) << c.key.toStdString();
        EXPECT_EQ(result.error().path, c.key);
    }

    QJsonObject extra = coded;
    extra.insert(u"futureOption"_s, true);
    EXPECT_TRUE(fromJson<ComparisonSettings>(extra).has_value()) << "extra keys are ignored";
}

TEST(ComparisonSettings, EqualityComparesEveryFieldNumerically)
{
    const ComparisonSettings base;
    ComparisonSettings blur = base;
    blur.blurRadius = 0.5;
    EXPECT_NE(blur, base);
    ComparisonSettings notANumber = base;
    notANumber.timeGap = std::nan("");
    EXPECT_FALSE(notANumber == notANumber);
    ComparisonSettings negativeZero = base;
    // Negative zero equals zero as a number although its bits differ, so a byte comparison would
    // not do.
    negativeZero.blurRadius = -0.0;
    EXPECT_EQ(negativeZero, base);
}

TEST(ComparisonSettings, EnumerationsConvertOnlyFromTheirRawValues)
{
    EXPECT_EQ(allRawTexts<ComparisonMode>(),
              QStringList({u"duplicateFiles"_s, u"similarPhotos"_s, u"seriesOfShots"_s}));
    EXPECT_EQ(allRawTexts<ComparisonMethod>(),
              QStringList({u"bitmaps"_s, u"histograms"_s, u"subjects"_s}));
    EXPECT_EQ(fromRaw<ComparisonMethod>(u"Bitmaps"), std::nullopt);

    // Runs past both ends of the list, so that negatives, zero and the sizes in between are shown
    // to be refused.
    for (std::int64_t pixels = -1; pixels <= 128; ++pixels) {
        const auto size = bitmapSizeFromRaw(pixels);
        const bool listed =
            pixels == 16 || pixels == 32 || pixels == 48 || pixels == 64 || pixels == 96;
        ASSERT_EQ(size.has_value(), listed) << pixels;
        if (size) {
            EXPECT_EQ(rawValue(*size), pixels);
            // One argument fills both %1 places: 32 gives 32×32.
            EXPECT_EQ(pickerLabel(*size), u"%1\u00D7%1"_s.arg(pixels));
        }
    }
}

} // namespace
} // namespace orvanta
