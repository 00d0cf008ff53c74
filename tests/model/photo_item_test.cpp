/*
 * Checks how a photo record compares, labels itself and survives being written to JSON and read
 * back. Most tests walk a table of cases, set a few fields of a sample record and name the failing
 * case in the message. fullItem() supplies a record with nothing left at its initial value, so
 * that expectSameFields() notices whatever the coding drops, and throughText() puts real JSON text
 * between writing and reading. The decoding tests damage the same coded object one key at a time.
 */
#include "model/operating_mode.h"
#include "model/photo_item.h"
#include "support/photo_builder.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <concepts>
#include <limits>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace orvanta {
namespace {

using MediaType = PhotoItem::MediaType;
using MediaSubtype = PhotoItem::MediaSubtype;
using SourceSide = PhotoItem::SourceSide;

using test::photo;

// Every field set to something other than its initial value.
PhotoItem fullItem()
{
    PhotoItem item;
    item.id = u"0B7C9A52-6A7E-4B1B-9B0E-1F2E3D4C5B6A/L0/001"_s;
    item.assetIdentifier = item.id;
    item.fileURL = QUrl::fromLocalFile(u"/data/Ferien 2024/IMG_0001.HEIC"_s);
    item.fileName = u"IMG_0001.HEIC"_s;
    // Above the 32-bit range, so a narrowing anywhere in the coding would change it.
    item.fileSize = 5'000'000'000;
    item.pixelWidth = 4032;
    item.pixelHeight = 3024;
    // The 125 ms catch a text form that stops at whole seconds.
    item.creationDate = QDateTime(QDate(2023, 7, 14), QTime(9, 30, 0, 125), Qt::UTC);
    item.modificationDate = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
    item.mediaType = MediaType::livePhoto;
    item.mediaSubtype = MediaSubtype::depthEffect;
    item.isFavorite = true;
    item.isFromLibrary = true;
    item.duration = 2.75;
    item.isMarked = true;
    item.isLocked = true;
    item.isSensitive = true;
    item.blurScore = 0.125;
    item.exposureScore = -1.5;
    // 0.1 has no exact binary form, and 1e-300 below needs an exponent. Both are compared exactly
    // after the round trip, so the text must hold enough digits to give back the same double.
    item.faceQualityScore = 0.1;
    item.compositeScore = 1e-300;
    item.groupID = u"G"_s;
    // The largest 64-bit value fits neither a signed 64-bit integer nor, exactly, a double.
    item.pHash = std::numeric_limits<std::uint64_t>::max();
    // Zero is a real hash and must stay distinct from an absent one, whose key is left out of the
    // coded form.
    item.aHash = 0;
    // 2^53 + 1 = 9007199254740993 is the first whole number a double cannot hold; passed through
    // one it would come back as 9007199254740992.
    item.dHash = (1ull << 53) + 1;
    item.sha256 = QString(64, u'a');
    item.sidecarFileURLs = {QUrl::fromLocalFile(u"/data/IMG_0001.xmp"_s),
                            QUrl::fromLocalFile(u"/data/IMG_0001.AAE"_s)};
    item.sourceSide = SourceSide::right;
    item.creationDateOrigin = PhotoItem::DateOrigin::metadata;
    return item;
}

// Goes field by field because PhotoItem has no == and sameIdentityAndFlags() passes over most
// fields. A new field needs a line here too, or its loss in the coding goes unnoticed. Doubles are
// compared exactly, so a NaN would fail even against itself.
void expectSameFields(const PhotoItem& a, const PhotoItem& b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.assetIdentifier, b.assetIdentifier);
    EXPECT_EQ(a.fileURL, b.fileURL);
    EXPECT_EQ(a.fileName, b.fileName);
    EXPECT_EQ(a.fileSize, b.fileSize);
    EXPECT_EQ(a.pixelWidth, b.pixelWidth);
    EXPECT_EQ(a.pixelHeight, b.pixelHeight);
    EXPECT_EQ(a.creationDate, b.creationDate);
    EXPECT_EQ(a.modificationDate, b.modificationDate);
    EXPECT_EQ(a.mediaType, b.mediaType);
    EXPECT_EQ(a.mediaSubtype, b.mediaSubtype);
    EXPECT_EQ(a.isFavorite, b.isFavorite);
    EXPECT_EQ(a.isFromLibrary, b.isFromLibrary);
    EXPECT_EQ(a.duration, b.duration);
    EXPECT_EQ(a.isMarked, b.isMarked);
    EXPECT_EQ(a.isLocked, b.isLocked);
    EXPECT_EQ(a.isSensitive, b.isSensitive);
    EXPECT_EQ(a.blurScore, b.blurScore);
    EXPECT_EQ(a.exposureScore, b.exposureScore);
    EXPECT_EQ(a.faceQualityScore, b.faceQualityScore);
    EXPECT_EQ(a.compositeScore, b.compositeScore);
    EXPECT_EQ(a.groupID, b.groupID);
    EXPECT_EQ(a.pHash, b.pHash);
    EXPECT_EQ(a.aHash, b.aHash);
    EXPECT_EQ(a.dHash, b.dHash);
    EXPECT_EQ(a.sha256, b.sha256);
    EXPECT_EQ(a.sidecarFileURLs, b.sidecarFileURLs);
    EXPECT_EQ(a.sourceSide, b.sourceSide);
    EXPECT_EQ(a.creationDateOrigin, b.creationDateOrigin);
}

// Tests the number and string forms of real JSON text and not just objects in memory. Text that
// fails to parse gives an empty object, which the decoder then rejects for its missing keys.
QJsonObject throughText(const QJsonObject& object)
{
    return QJsonDocument::fromJson(QJsonDocument(object).toJson(QJsonDocument::Indented)).object();
}

// The partial equality has a name of its own; == would let two photos of different sizes and
// dates pass as equal.
static_assert(!std::equality_comparable<PhotoItem>);

TEST(PhotoItem, EqualityLooksAtIdAndTheThreeFlagsOnly)
{
    const PhotoItem base = fullItem();
    struct Case {
        const char* change;
        void (*apply)(PhotoItem&);
        bool equal;
    };
    // Each row sets a value that fullItem() does not have; with the same value, a row expecting
    // equality would prove nothing.
    const Case cases[] = {
        {"fileSize", [](PhotoItem& p) { p.fileSize = 1; }, true},
        {"creationDate", [](PhotoItem& p) { p.creationDate.reset(); }, true},
        {"compositeScore", [](PhotoItem& p) { p.compositeScore = 99; }, true},
        {"sha256", [](PhotoItem& p) { p.sha256 = u"b"_s; }, true},
        {"groupID", [](PhotoItem& p) { p.groupID.reset(); }, true},
        {"id", [](PhotoItem& p) { p.id = u"other"_s; }, false},
        {"isMarked", [](PhotoItem& p) { p.isMarked = false; }, false},
        {"isLocked", [](PhotoItem& p) { p.isLocked = false; }, false},
        {"isSensitive", [](PhotoItem& p) { p.isSensitive = false; }, false},
    };
    for (const Case& c : cases) {
        PhotoItem changed = base;
        c.apply(changed);
        EXPECT_EQ(sameIdentityAndFlags(changed, base), c.equal) << c.change;
        // Different ids may or may not collide, so the hash is compared just for copies that keep
        // theirs. It has to match even where a changed flag makes the two unequal: equal items
        // must share a hash, unequal ones may.
        if (changed.id == base.id) {
            EXPECT_EQ(qHash(changed), qHash(base)) << c.change;
        }
    }
    using Alike =
        decltype([](const PhotoItem& a, const PhotoItem& b) { return sameIdentityAndFlags(a, b); });
    // Without an == the set needs an equality type of its own. A lambda without captures can be
    // default-constructed, which lets the set make one from the type alone.
    std::unordered_set<PhotoItem, std::hash<PhotoItem>, Alike> set{base};
    PhotoItem unmarked = base;
    unmarked.isMarked = false;
    EXPECT_FALSE(set.contains(unmarked)) << "unequal although the hash is shared";
    unmarked.isMarked = true;
    unmarked.fileSize = 7;
    EXPECT_TRUE(set.contains(unmarked));
}

TEST(PhotoItem, ListsAreEqualPositionByPosition)
{
    const QList<PhotoItem> list{photo(u"a"_s), photo(u"b"_s)};
    QList<PhotoItem> resized = list;
    resized[1].fileSize = 123;
    QList<PhotoItem> marked = list;
    marked[1].isMarked = true;

    EXPECT_TRUE(PhotoItem::listsEqual(list, list));
    EXPECT_TRUE(PhotoItem::listsEqual(list, resized));
    EXPECT_TRUE(PhotoItem::listsEqual({}, {}));
    EXPECT_FALSE(PhotoItem::listsEqual(list, marked));
    // The same items swapped, then a shorter list, then an empty one: order and length both count,
    // and a common beginning is not enough.
    EXPECT_FALSE(PhotoItem::listsEqual(list, {list[1], list[0]}));
    EXPECT_FALSE(PhotoItem::listsEqual(list, {list[0]}));
    EXPECT_FALSE(PhotoItem::listsEqual(list, {}));
}

// Seconds are cut, not rounded, and hours appear from 3600 on: 59.9 gives 0:59, and 3725 = 1 h + 2
// min + 5 s gives 1:02:05. A length above zero but under a second still counts as usable and shows
// 0:00.
TEST(PhotoItem, DurationTextIsEmptyForNoUsableLength)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double duration;
        const char16_t* text;
    };
    // 9223372036854775808 is 2^63, one past the largest signed 64-bit integer, and gives no text.
    // 9.2e18 is still below it: 2555555555555555 hours take 9199999999999998000 seconds, and the
    // remaining 2000 are 33:20.
    const Case cases[] = {
        {0, u""},
        {-5, u""},
        {std::nan(""), u""},
        {inf, u""},
        {-inf, u""},
        {1e300, u""},
        {9223372036854775808.0, u""},
        {0.4, u"0:00"},
        {59.9, u"0:59"},
        {75, u"1:15"},
        {3599, u"59:59"},
        {3600, u"1:00:00"},
        {3725, u"1:02:05"},
        {360000.5, u"100:00:00"},
        {9.2e18, u"2555555555555555:33:20"},
    };
    for (const Case& c : cases) {
        PhotoItem item = photo(u"v"_s);
        item.duration = c.duration;
        EXPECT_EQ(item.durationText(), QString::fromUtf16(c.text)) << c.duration;
    }
}

// The format is the upper-case extension after the last dot, or the media type's name when there
// is none; a trailing dot or a dot in a folder name gives no extension. The type label adds the
// duration for videos alone: 75 s gives 1:15, while 0 or NaN adds neither text nor separator.
TEST(PhotoItem, LabelsFollowNameAndMediaType)
{
    struct Case {
        QString fileName;
        MediaType type;
        double duration;
        QString format;
        QString typeLabel;
    };
    const Case cases[] = {
        {u"IMG_1.heic"_s, MediaType::image, 0, u"HEIC"_s, u"Image"_s},
        {u"clip.mov"_s, MediaType::video, 75, u"MOV"_s, u"Video \u00B7 1:15"_s},
        {u"clip.mov"_s, MediaType::video, 0, u"MOV"_s, u"Video"_s},
        {u"clip"_s, MediaType::video, std::nan(""), u"Video"_s, u"Video"_s},
        {u"live"_s, MediaType::livePhoto, 3, u"Live Photo"_s, u"Live Photo"_s},
        {u"thing"_s, MediaType::unknown, 0, u"Unknown"_s, u"Unknown"_s},
        {u"photo"_s, MediaType::image, 75, u"Image"_s, u"Image"_s},
        {u"archive.tar.gz"_s, MediaType::unknown, 0, u"GZ"_s, u"Unknown"_s},
        {u"ends with dot."_s, MediaType::image, 0, u"Image"_s, u"Image"_s},
        {u"folder.d/name"_s, MediaType::image, 0, u"Image"_s, u"Image"_s},
    };
    for (const Case& c : cases) {
        PhotoItem item = photo(u"x"_s);
        item.fileName = c.fileName;
        item.mediaType = c.type;
        item.duration = c.duration;
        EXPECT_EQ(item.formatLabel(), c.format) << c.fileName.toStdString();
        EXPECT_EQ(item.typeLabel(), c.typeLabel) << c.fileName.toStdString();
    }
}

TEST(PhotoItem, LivePhotoByTypeOrSubtype)
{
    PhotoItem item = photo(u"x"_s);
    EXPECT_FALSE(item.isLivePhoto());
    item.mediaSubtype = MediaSubtype::livePhoto;
    EXPECT_TRUE(item.isLivePhoto());
    // Takes the live subtype away again, so that the media type alone has to give the answer.
    item.mediaSubtype = MediaSubtype::hdr;
    item.mediaType = MediaType::livePhoto;
    EXPECT_TRUE(item.isLivePhoto());
}

// A library item is named after the first non-empty part of its asset identifier plus the
// lower-cased extension of its file name: ABC-1/L0/001 with IMG_0001.HEIC gives ABC-1.heic. An
// identifier of slashes alone falls back to the file name. Outside the library the identifier is
// ignored; the last part of the URL counts, and without a URL the file name.
TEST(PhotoItem, PhysicalFileName)
{
    struct Case {
        const char* what;
        bool fromLibrary;
        std::optional<QString> asset;
        std::optional<QUrl> url;
        QString fileName;
        QString expected;
    };
    const Case cases[] = {
        {"library", true, u"ABC-1/L0/001"_s, {}, u"IMG_0001.HEIC"_s, u"ABC-1.heic"_s},
        {"library, no extension", true, u"ABC-1/L0/001"_s, {}, u"IMG_0001"_s, u"ABC-1"_s},
        {"library, no slash", true, u"ABC-1"_s, {}, u"a.JPG"_s, u"ABC-1.jpg"_s},
        {"library, leading slashes", true, u"//ABC-1/L0"_s, {}, u"a.png"_s, u"ABC-1.png"_s},
        {"library, only slashes", true, u"///"_s, {}, u"a.png"_s, u"a.png"_s},
        {"file",
         false,
         {},
         QUrl::fromLocalFile(u"/p/on disk.jpg"_s),
         u"shown.jpg"_s,
         u"on disk.jpg"_s},
        {"asset but not from library", false, u"ABC/L0"_s, QUrl::fromLocalFile(u"/p/f.jpg"_s),
         u"n"_s, u"f.jpg"_s},
        {"neither", false, {}, {}, u"name.jpg"_s, u"name.jpg"_s},
    };
    for (const Case& c : cases) {
        PhotoItem item = photo(u"x"_s);
        // The row's empty values are assigned too, so nothing set by the builder can stand in for
        // them.
        item.isFromLibrary = c.fromLibrary;
        item.assetIdentifier = c.asset;
        item.fileURL = c.url;
        item.fileName = c.fileName;
        EXPECT_EQ(item.physicalFileName(), c.expected) << c.what;
    }
}

TEST(PhotoItem, CodedFormRoundTripsEveryField)
{
    const PhotoItem item = fullItem();
    const QJsonObject coded = toJson(item);
    EXPECT_EQ(coded.size(), 29);
    const auto back = fromJson<PhotoItem>(throughText(coded));
    ASSERT_TRUE(back.has_value()) << back.error().userMessage().toStdString();
    expectSameFields(*back, item);

    PhotoItem bare = photo(u"F"_s);
    const QJsonObject bareCoded = toJson(bare);
    // An absent value leaves its key out instead of writing null, so 29 - 10 = 19 keys remain.
    for (const char* key : {"assetIdentifier", "fileURL", "creationDate", "modificationDate",
                            "groupID", "pHash", "aHash", "dHash", "sha256", "creationDateOrigin"})
        EXPECT_FALSE(bareCoded.contains(QLatin1String(key))) << key;
    EXPECT_EQ(bareCoded.size(), 19);
    const auto bareBack = fromJson<PhotoItem>(throughText(bareCoded));
    ASSERT_TRUE(bareBack.has_value());
    expectSameFields(*bareBack, bare);
}

// A form written before the origin was kept reads with an unknown origin, whose date then
// counts as nobody's capture time.
TEST(PhotoItem, OwnCaptureDateOnlyFromThePhotosOwnMetadata)
{
    QJsonObject older = toJson(fullItem());
    older.remove(u"creationDateOrigin"_s);
    const auto read = fromJson<PhotoItem>(older);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->creationDateOrigin, PhotoItem::DateOrigin::unknown);
    EXPECT_TRUE(read->creationDate);
    EXPECT_FALSE(read->ownCaptureDate());

    PhotoItem item = fullItem();
    // Two conditions have to hold: the origin is metadata and there is a date. The changes below
    // break one at a time.
    EXPECT_EQ(item.ownCaptureDate(), item.creationDate);
    item.creationDateOrigin = PhotoItem::DateOrigin::fileSystem;
    EXPECT_FALSE(item.ownCaptureDate());
    item.creationDateOrigin = PhotoItem::DateOrigin::metadata;
    item.creationDate.reset();
    EXPECT_FALSE(item.ownCaptureDate());
}

TEST(PhotoItem, DecodingFailsOnAnyMissingRequiredKey)
{
    // The full record has the optional keys in its coded form as well, so the loop visits all 29.
    const QJsonObject coded = toJson(fullItem());
    // A key not listed here is taken as required, so a new optional field has to be added.
    const QStringList optionalKeys{u"assetIdentifier"_s, u"fileURL"_s,
                                   u"creationDate"_s,    u"modificationDate"_s,
                                   u"groupID"_s,         u"pHash"_s,
                                   u"aHash"_s,           u"dHash"_s,
                                   u"sha256"_s,          u"creationDateOrigin"_s};
    for (const QString& key : coded.keys()) {
        QJsonObject without = coded;
        without.remove(key);
        const auto result = fromJson<PhotoItem>(without);
        if (optionalKeys.contains(key)) {
            EXPECT_TRUE(result.has_value()) << key.toStdString();
            // Null counts as absent for these keys. A required key gets no such leave: the next
            // test expects a null duration to fail.
            QJsonObject nulled = coded;
            nulled.insert(key, QJsonValue::Null);
            EXPECT_TRUE(fromJson<PhotoItem>(nulled).has_value()) << key.toStdString();
        } else {
            ASSERT_FALSE(result.has_value()) << key.toStdString();
            EXPECT_EQ(result.error().reason, DecodeError::Reason::missingKey);
            EXPECT_EQ(result.error().path, key);
        }
    }
}

TEST(PhotoItem, DecodingFailsOnWrongKindsAndUnknownCases)
{
    const QJsonObject coded = toJson(fullItem());
    struct Case {
        QString key;
        QJsonValue value;
    };
    // Values of the wrong kind are not converted: 1 is no bool, true is no number and a size may
    // not be text. The whole-number fields here refuse fractions, a hash refuses a negative value,
    // and a date without a time is not enough.
    const Case cases[] = {
        {u"id"_s, 5},
        {u"fileSize"_s, 1.5},
        {u"fileSize"_s, u"100"_s},
        {u"pixelWidth"_s, true},
        {u"duration"_s, u"2"_s},
        {u"duration"_s, QJsonValue::Null},
        {u"isMarked"_s, 1},
        {u"mediaType"_s, u"Video"_s},
        {u"mediaSubtype"_s, u""_s},
        {u"sourceSide"_s, u"center"_s},
        {u"creationDateOrigin"_s, u"exif"_s},
        {u"sidecarFileURLs"_s, u"file:///a.xmp"_s},
        {u"sidecarFileURLs"_s, QJsonArray{u"file:///a.xmp"_s, 3}},
        {u"fileURL"_s, 3},
        {u"creationDate"_s, u"2024-01-02"_s},
        {u"pHash"_s, -1},
        {u"aHash"_s, 0.5},
        {u"groupID"_s, QJsonArray{}},
    };
    for (const Case& c : cases) {
        QJsonObject broken = coded;
        broken.insert(c.key, c.value);
        const auto result = fromJson<PhotoItem>(broken);
        ASSERT_FALSE(result.has_value()) << c.key.toStdString();
        // A prefix is enough because a fault inside a list, such as the 3 after a good URL, may be
        // reported with more than the key in its path.
        EXPECT_TRUE(result.error().path.startsWith(c.key)) << result.error().path.toStdString();
    }
}

TEST(PhotoItem, EnumerationsMatchTheirCaseNamesExactly)
{
    EXPECT_EQ(fromRaw<MediaType>(u"video"), MediaType::video);
    EXPECT_EQ(fromRaw<MediaType>(u"Video"), std::nullopt);
    EXPECT_EQ(fromRaw<MediaSubtype>(u"depthEffect"), MediaSubtype::depthEffect);
    EXPECT_EQ(fromRaw<MediaSubtype>(u"depth"), std::nullopt);
    EXPECT_EQ(fromRaw<SourceSide>(u"left"), SourceSide::left);
    EXPECT_EQ(allRawTexts<MediaType>(),
              QStringList({u"image"_s, u"video"_s, u"livePhoto"_s, u"unknown"_s}));

    EXPECT_EQ(allRawTexts<OperatingMode>(), QStringList({u"singleList"_s, u"sideToSide"_s}));
    // Walks all the cases, so a mode added later has its round trip checked without a change here.
    for (OperatingMode mode : allCases<OperatingMode>())
        EXPECT_EQ(fromRaw<OperatingMode>(toRaw(mode)), mode);
    EXPECT_EQ(fromRaw<OperatingMode>(u"SingleList"), std::nullopt);
    EXPECT_EQ(fromRaw<OperatingMode>(u"twoLists"), std::nullopt);
    EXPECT_EQ(displayName(OperatingMode::sideToSide), u"Side to Side"_s);
    EXPECT_EQ(displayName(OperatingMode::singleList), u"Single List"_s);
}

} // namespace
} // namespace orvanta
