/*
 * Checks how a FileAnalysis picks its date, shortens a camera name, cleans a name component and
 * survives JSON. The first three tests run through tables with the expected result beside each
 * input, and the checks inside the loops are EXPECT, so one bad row does not hide the next. The
 * JSON test builds one well-filled record, then removes or spoils one key at a time in a fresh
 * copy of its object.
 */
#include "organizer/file_analysis.h"
#include "organizer_records.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace orvanta {
namespace {

using Source = FileAnalysis::DateSource;
using test::utc;

TEST(FileAnalysisTest, BestDateFollowsTheChain)
{
    FileAnalysis a = test::analysisOf("/p/a.jpg");
    EXPECT_EQ(a.bestDate(), std::nullopt);
    EXPECT_EQ(a.dateSource(), Source::none);

    // Filled from the last resort upwards, each one takes over.
    const struct {
        // A pointer to member, so that the loop can fill a different field on each pass.
        std::optional<QDateTime> FileAnalysis::*field;
        Source source;
    } chain[] = {
        {&FileAnalysis::fileSystemModificationDate, Source::fileSystemModification},
        {&FileAnalysis::fileSystemCreationDate, Source::fileSystemCreation},
        {&FileAnalysis::dateFromFolderName, Source::parsedFromFolder},
        {&FileAnalysis::dateFromFilename, Source::parsedFromFilename},
        {&FileAnalysis::exifModifyDate, Source::exifModify},
        {&FileAnalysis::exifCreateDate, Source::exifCreate},
        {&FileAnalysis::exifDateTimeOriginal, Source::exifOriginal},
    };
    // The days run from 1 to 7, so no two fields hold the same date. Fields filled earlier stay
    // set, which makes each pass check the new one against all the weaker sources.
    int day = 1;
    for (const auto& step : chain) {
        const QDateTime date = utc(2020, 1, day++);
        a.*(step.field) = date;
        EXPECT_EQ(a.bestDate(), date);
        EXPECT_EQ(a.dateSource(), step.source);
    }
    EXPECT_EQ(toRaw(Source::parsedFromFolder), "parsedFromFolder");
}

// The maker's name appears once, even if the model repeats it, and is left out for the Sony and
// Apple rows. "EOS" is dropped in capitals but "eos" stays, while "Mark" and "MARK" both shrink to
// "Mk". An empty make counts as none: "EOS 80D" gives "80D".
TEST(FileAnalysisTest, CameraShortNames)
{
    const struct {
        std::optional<QString> make;
        std::optional<QString> model;
        const char* expected;
    } cases[] = {
        {"Canon", "Canon EOS 5D Mark IV", "Canon-5D-MkIV"},
        {"NIKON CORPORATION", "NIKON D850", "Nikon-D850"},
        {"SONY", "ILCE-7M3", "A7M3"},
        {"Canon", "canon eos r5", "Canon-eos-r5"},
        {std::nullopt, std::nullopt, "Unknown-Camera"},
        {"FUJIFILM", std::nullopt, "FUJIFILM"},
        {"Apple", "iPhone 15 Pro", "iPhone-15-Pro"},
        {std::nullopt, "X100V", "X100V"},
        {"Canon", "Canon\t EOS R6 MARK II", "Canon-R6-MkII"},
        {"", "EOS 80D", "80D"},
    };
    for (const auto& c : cases) {
        FileAnalysis a;
        a.cameraMake = c.make;
        a.cameraModel = c.model;
        EXPECT_EQ(a.cameraShortName(), c.expected) << c.expected;
    }
}

// Each run of unwanted characters becomes one hyphen, and hyphens at the ends go: "--a__b--" gives
// "a-b". Letters outside ASCII stay as they are, and a combining mark is kept without being
// composed. A slash turns into a hyphen, so a component cannot add a folder level.
TEST(FileAnalysisTest, SanitizeComponent)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"DSC_0001", "DSC-0001"},
        {"Birthday Party!", "Birthday-Party"},
        {"--a__b--", "a-b"},
        {"Zürich", "Zürich"},
        {QString::fromUtf8("Zu\xCC\x88rich"), QString::fromUtf8("Zu\xCC\x88rich")}, // decomposed
        {QString::fromUtf8("Beach \xF0\x9F\x8F\x96 Day"), "Beach-Day"},             // emoji
        {QString::fromUtf8("\xE6\x9D\xB1\xE4\xBA\xAC/2019"),
         QString::fromUtf8("\xE6\x9D\xB1\xE4\xBA\xAC-2019")},
        {"   ", ""},
        {"", ""},
        {"../..", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileAnalysis::sanitizeComponent(c.in), c.out) << c.in.toStdString();
}

TEST(FileAnalysisTest, JsonRoundTripAndRequiredKeys)
{
    FileAnalysis a = test::analysisOf("/photos/trip/IMG_0001.JPG", 123456);
    a.fileHash = QString(64, u'a');
    a.exifDateTimeOriginal = utc(2023, 1, 15, 10, 30, 45);
    // The 250 milliseconds must survive the round trip, or the comparison with the original fails.
    a.fileSystemModificationDate = utc(2023, 1, 16, 8, 0, 0, 250);
    a.cameraMake = "Apple";
    a.gpsLatitude = -33.9;
    a.gpsLongitude = 151.2;
    a.pixelWidth = 4032;
    a.apertureValue = "f2";
    a.isRAW = false;
    // The space in the name checks that the URL is encoded and decoded alike.
    a.rawPairURL = QUrl::fromLocalFile("/photos/trip/IMG 0001.DNG");
    a.sidecarURLs = {QUrl::fromLocalFile("/photos/trip/IMG_0001.xmp")};
    a.isDuplicate = true;
    a.duplicateOf = QUuid::createUuid();

    const QJsonObject o = toJson(a);
    // Unset optional fields are left out of the object altogether, not written as null.
    EXPECT_FALSE(o.contains("exifCreateDate"));
    EXPECT_FALSE(o.contains("locationCity"));
    EXPECT_EQ(o["id"].toString(), a.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(fromJson<FileAnalysis>(o), a);

    // Only the optional keys may be missing.
    const QStringList required{"id",          "sourceURL",  "filename", "fileExtension",
                               "fileSize",    "isVideo",    "isRAW",    "isScreenshot",
                               "sidecarURLs", "isDuplicate"};
    // Walks the keys that were written, so an optional field takes part only because it was given
    // a value above. Removing "cameraMake" must still decode; removing "filename" must not.
    for (const QString& key : o.keys()) {
        QJsonObject missing = o;
        missing.remove(key);
        EXPECT_EQ(fromJson<FileAnalysis>(missing).has_value(), !required.contains(key))
            << key.toStdString();
    }
    // An optional key may be absent but not malformed: "duplicateOf" as a number fails the whole
    // record instead of reading as unset. Numbers are not taken from text, and a file size must be
    // whole.
    for (const auto& [key, value] : {std::pair<const char*, QJsonValue>{"id", "not-a-uuid"},
                                     {"duplicateOf", 7},
                                     {"fileSize", 1.5},
                                     {"sidecarURLs", QJsonArray{3}},
                                     {"gpsLatitude", "1.0"},
                                     {"exifDateTimeOriginal", "2023-01-15 10:30:45"}}) {
        QJsonObject bad = o;
        bad.insert(key, value);
        EXPECT_FALSE(fromJson<FileAnalysis>(bad).has_value()) << key;
    }
}

} // namespace
} // namespace orvanta
