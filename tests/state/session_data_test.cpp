/*
 * Checks the path of a session from the application's state to bytes and back. A SessionSnapshot
 * is turned into a SessionData record of URLs, identifiers and settings, which encodeSession
 * writes as JSON text and decodeSession reads. toJson and fromJson do the same through Qt's JSON
 * objects, and the tests hold both routes to the same output, the same accepted files and the same
 * error paths. Nearly everything starts from sampleSnapshot, so a change there shifts the expected
 * values of several tests.
 */
#include "state/app_state.h"
#include "state/session_data.h"
#include "state/session_file.h"

#include "state_fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace orvanta {
namespace {

using test::photo;
using test::PhotoSpec;

PhotoItem fileItem(const QString& id, const QString& path, bool marked = false, bool locked = false)
{
    return photo(PhotoSpec{.id = id, .marked = marked, .locked = locked, .path = path});
}

PhotoItem libraryItem(const QString& id, bool marked = false, bool locked = false)
{
    PhotoItem item =
        photo(PhotoSpec{.id = id, .marked = marked, .locked = locked, .library = true});
    // The identifier equals the id, so expected lists can be written with the id alone.
    item.assetIdentifier = id;
    return item;
}

// Each value serves a check: a path with a space and a non-ASCII letter, a photo both marked and
// locked, library items beside files, and a group too small to be saved. The main list holds files
// only and the left list a library item only, which leaves their other reference lists empty.
SessionSnapshot sampleSnapshot()
{
    SessionSnapshot s;
    // The 640 ms are there to be dropped: the built record is expected to hold 9:26:53 exactly.
    s.savedAt = QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53, 640), Qt::UTC);
    s.photos = {fileItem("f1", QString::fromUtf8("/Photos/Summer trip/Ålesund 1.jpg"), true),
                fileItem("f2", "/Photos/b.jpg", true, true), fileItem("f3", "/Photos/c.jpg")};
    s.leftPhotos = {libraryItem("L1/L0/001")};
    s.rightPhotos = {fileItem("r1", "/Right/r.jpg")};
    // G2 has one photo and must vanish from the record; G3 joins a library item of the left list
    // to a file of the right one. The photos are already marked and locked here, so the groups
    // carry those flags too.
    s.groups = {test::groupOf("G1", {s.photos[0], s.photos[1]}), test::groupOf("G2", {s.photos[2]}),
                test::groupOf("G3", {s.leftPhotos[0], s.rightPhotos[0]})};
    s.groups[0].similarityScore = 0.93;
    s.groups[0].bestPhotoID = "f2";
    s.comparisonSettings.mode = ComparisonMode::duplicateFiles;
    s.filterSettings.skippedFormats = {"gif"};
    s.operatingMode = OperatingMode::sideToSide;
    s.currentScreen = Screen::results;
    s.resultViewMode = ResultViewMode::swipe;
    s.autoMarkRules = AutoMarkRule::defaultRules();
    // The second bookmark starts with a zero byte, so its length is given; without it the array
    // would end at that byte and be empty.
    s.fileSourceBookmarks = {QByteArray("bookmark/one?"), QByteArray("\x00\xff", 2)};
    return s;
}

TEST(SessionData, BuildsTheReferencesOfEachListAndTheMarksOfTheMainList)
{
    const SessionData d = SessionData::build(sampleSnapshot());
    EXPECT_EQ(d.savedAt, QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), Qt::UTC));
    ASSERT_EQ(d.photoFileURLs.size(), 3);
    // A space becomes %20, and Å becomes its two UTF-8 bytes, %C3%85.
    EXPECT_EQ(d.photoFileURLs[0], "file:///Photos/Summer%20trip/%C3%85lesund%201.jpg");
    // The field is optional, so this comparison also requires it to be present: a built record
    // holds an empty list, not a missing one.
    EXPECT_EQ(d.photoAssetIdentifiers, QStringList());
    EXPECT_EQ(d.leftPhotoFileURLs, QStringList());
    EXPECT_EQ(d.leftPhotoAssetIdentifiers, QStringList({"L1/L0/001"}));
    EXPECT_EQ(d.rightPhotoFileURLs, QStringList({"file:///Right/r.jpg"}));
    EXPECT_EQ(d.markedPhotoIDs, QStringList({"f1", "f2"}));
    EXPECT_EQ(d.markedFileURLs, QStringList({d.photoFileURLs[0], d.photoFileURLs[1]}));
    // f2 is in both lists: a lock does not take a photo out of the saved marks.
    EXPECT_EQ(d.lockedPhotoIDs, QStringList({"f2"}));
    EXPECT_EQ(d.lockedAssetIdentifiers, QStringList());
    ASSERT_EQ(d.groups.size(), 2) << "a group of fewer than two photos is not saved";
    // Each photo's file URL beside its id, so that files, which come back with fresh ids, can
    // be found again; empty for a library item.
    EXPECT_EQ(d.groups[0], (SessionGroup{"G1",
                                         {"f1", "f2"},
                                         0.93,
                                         ComparisonMode::similarPhotos,
                                         QStringList{d.photoFileURLs[0], d.photoFileURLs[1]},
                                         "f2",
                                         QStringList{"f1", "f2"},
                                         QStringList{"f2"}}));
    // The empty string keeps the URLs in step with the ids; leaving it out would put the file's
    // URL beside the library item.
    EXPECT_EQ(d.groups[1].photoFileURLs, QStringList({"", "file:///Right/r.jpg"}));
    EXPECT_FALSE(d.groups[1].bestPhotoID);
    // Three photos in the main list and one on each side; marks and groups refer to the same
    // photos and add nothing.
    EXPECT_EQ(d.referenceCount(), 5);
}

TEST(SessionData, WritesEveryKeySortedWithEscapedSlashesAndReadsBackTheSameRecord)
{
    const SessionData d = SessionData::build(sampleSnapshot());
    const auto bytes = encodeSession(d);
    ASSERT_TRUE(bytes);

    // The list has to stay sorted, since it is compared with the order in the bytes and with
    // QJsonObject::keys(), which returns sorted keys.
    const QStringList expectedKeys = {"autoMarkRules",
                                      "comparisonSettings",
                                      "currentScreen",
                                      "fileSourceBookmarks",
                                      "filterSettings",
                                      "groups",
                                      "leftPhotoAssetIdentifiers",
                                      "leftPhotoFileURLs",
                                      "lockedAssetIdentifiers",
                                      "lockedFileURLs",
                                      "lockedPhotoIDs",
                                      "markedAssetIdentifiers",
                                      "markedFileURLs",
                                      "markedPhotoIDs",
                                      "operatingMode",
                                      "photoAssetIdentifiers",
                                      "photoFileURLs",
                                      "resultViewMode",
                                      "rightPhotoAssetIdentifiers",
                                      "rightPhotoFileURLs",
                                      "savedAt"};
    // The top-level keys appear in this order, each once.
    qsizetype at = 0;
    // A line break, two spaces and a quote match top-level keys only, as nested ones are indented
    // further. A missing key gives -1 and fails, and max keeps the last good position so that the
    // keys after it are still checked against it.
    for (const QString& key : expectedKeys) {
        const qsizetype found = bytes->indexOf("\n  \"" + key.toUtf8() + "\": ");
        EXPECT_GT(found, at) << key.toStdString();
        at = std::max(at, found);
    }
    // The counts agree only if every slash has a backslash before it.
    EXPECT_EQ(bytes->count('/'), bytes->count("\\/")) << "no raw slash";
    EXPECT_TRUE(bytes->contains(R"("file:\/\/\/Photos\/Summer%20trip\/%C3%85lesund%201.jpg")"));
    EXPECT_TRUE(bytes->contains("\"bitmapSize\": 32,"));
    EXPECT_TRUE(bytes->contains("\"savedAt\": \"2025-03-14T09:26:53Z\""));
    EXPECT_TRUE(bytes->contains("\"bestPhotoID\": \"f2\",\n      \"comparisonMode\": "
                                "\"similarPhotos\",\n      \"id\": \"G1\",\n      "
                                "\"lockedPhotoIDs\": ["))
        << "nested keys sorted too";
    EXPECT_TRUE(bytes->contains("],\n      \"markedPhotoIDs\": [") &&
                bytes->contains("],\n      \"photoFileURLs\": [\n        \"file:"));

    // Qt's parser reads the bytes independently of decodeSession, so an error shared by
    // encodeSession and decodeSession would still show.
    const QJsonObject object = QJsonDocument::fromJson(*bytes).object();
    EXPECT_EQ(object.keys(), expectedKeys);
    EXPECT_EQ(object, toJson(d)) << "both writers agree";

    const auto decoded = decodeSession(*bytes);
    ASSERT_TRUE(decoded) << decoded.error().userMessage().toStdString();
    EXPECT_EQ(*decoded, d);
    EXPECT_EQ(fromJson<SessionData>(object), d);
}

TEST(SessionData, AnEmptySessionStillWritesAll21Keys)
{
    SessionSnapshot s;
    s.savedAt = QDateTime::currentDateTimeUtc();
    s.photos = {libraryItem("A/L0/001")};
    const auto bytes = encodeSession(SessionData::build(s));
    ASSERT_TRUE(bytes);
    const QJsonObject object = QJsonDocument::fromJson(*bytes).object();
    EXPECT_EQ(object.size(), 21);
    // Lists without entries must be written as [], neither left out nor null.
    for (const char* key : {"markedFileURLs", "lockedAssetIdentifiers", "fileSourceBookmarks",
                            "rightPhotoAssetIdentifiers"})
        EXPECT_TRUE(object.value(key).isArray() && object.value(key).toArray().isEmpty()) << key;
}

TEST(SessionData, TakesNoSnapshotWhenEveryListIsEmpty)
{
    AppState state;
    EXPECT_FALSE(SessionSnapshot::take(state, {}));
    // One photo on one side is enough; the main list may stay empty.
    state.setRightPhotos({photo("r")});
    EXPECT_TRUE(SessionSnapshot::take(state, {}));
}

// One change to a valid file and whether a reader must still accept it.
struct FileCase {
    const char* name;
    std::function<void(QJsonObject&)> change;
    bool accepted;
};

// Sets a key of an object inside the file, or removes it when the value is undefined. toObject()
// returns a copy, so the changed object has to be put back under its outer key.
void setNested(QJsonObject& o, const char* outer, const char* key, const QJsonValue& value)
{
    QJsonObject inner = o.value(outer).toObject();
    if (value.isUndefined())
        inner.remove(key);
    else
        inner.insert(key, value);
    o.insert(outer, inner);
}

// Applies one change at a time to a valid file and gives the result to both readers. They must
// agree on acceptance, on the record read and, when both refuse, on the place of the error.
TEST(SessionData, ReadersAcceptAndRefuseWholeFilesAlike)
{
    const QJsonObject valid = toJson(SessionData::build(sampleSnapshot()));
    // Optional lists may be missing or null, but a value of the wrong kind refuses the whole file.
    // The date must be text with a zone and whole seconds: 10:26:53+01:00 is accepted, while
    // 09:26:53.5Z is not.
    const FileCase cases[] = {
        {"unchanged", [](QJsonObject&) {}, true},
        {"no optional lists",
         [](QJsonObject& o) {
             for (const char* key : {"photoAssetIdentifiers", "markedFileURLs",
                                     "fileSourceBookmarks", "lockedAssetIdentifiers"})
                 o.remove(key);
         },
         true},
        {"optional lists null",
         [](QJsonObject& o) {
             for (const char* key :
                  {"photoAssetIdentifiers", "markedFileURLs", "fileSourceBookmarks"})
                 o.insert(key, QJsonValue::Null);
         },
         true},
        {"unknown key", [](QJsonObject& o) { o.insert("futureField", QJsonObject{}); }, true},
        {"savedAt with an offset",
         [](QJsonObject& o) { o.insert("savedAt", "2025-03-14T10:26:53+01:00"); }, true},
        {"no photoFileURLs", [](QJsonObject& o) { o.remove("photoFileURLs"); }, false},
        {"no groups", [](QJsonObject& o) { o.remove("groups"); }, false},
        {"photoFileURLs null", [](QJsonObject& o) { o.insert("photoFileURLs", QJsonValue::Null); },
         false},
        {"savedAt in seconds", [](QJsonObject& o) { o.insert("savedAt", 763637213.0); }, false},
        {"savedAt with fractions",
         [](QJsonObject& o) { o.insert("savedAt", "2025-03-14T09:26:53.5Z"); }, false},
        {"savedAt without zone", [](QJsonObject& o) { o.insert("savedAt", "2025-03-14T09:26:53"); },
         false},
        {"a URL that is a number",
         [](QJsonObject& o) {
             // One wrong element refuses the file; it is not skipped while the valid URL is kept.
             o.insert("photoFileURLs", QJsonArray{"file:///a.jpg", 3});
         },
         false},
        {"optional list of the wrong kind",
         [](QJsonObject& o) { o.insert("markedFileURLs", "file:///a.jpg"); }, false},
        {"unknown screen", [](QJsonObject& o) { o.insert("currentScreen", "gallery"); }, false},
        {"unknown review mode", [](QJsonObject& o) { o.insert("resultViewMode", "grid"); }, false},
        {"bitmap size 80",
         [](QJsonObject& o) { setNested(o, "comparisonSettings", "bitmapSize", 80); }, false},
        {"bitmap size as text",
         [](QJsonObject& o) { setNested(o, "comparisonSettings", "bitmapSize", "32"); }, false},
        {"filter settings without a key",
         [](QJsonObject& o) { setNested(o, "filterSettings", "skipVideos", QJsonValue()); }, false},
        {"group without a score",
         [](QJsonObject& o) {
             // Qt's JSON containers hand out copies, so the group is taken out, changed, and put
             // back into the array and then the array into the file. Without the last two steps
             // the file would stay unchanged.
             QJsonArray groups = o.value("groups").toArray();
             QJsonObject g = groups[0].toObject();
             g.remove("similarityScore");
             groups[0] = g;
             o.insert("groups", groups);
         },
         false},
        {"group of an unknown mode",
         [](QJsonObject& o) {
             QJsonArray groups = o.value("groups").toArray();
             QJsonObject g = groups[0].toObject();
             g.insert("comparisonMode", "similar");
             groups[0] = g;
             o.insert("groups", groups);
         },
         false},
        {"groups of an earlier version",
         [](QJsonObject& o) {
             // Every group loses both fields here, and the file must still be read: they are
             // optional, unlike similarityScore.
             QJsonArray groups = o.value("groups").toArray();
             for (qsizetype i = 0; i < groups.size(); ++i) {
                 QJsonObject group = groups[i].toObject();
                 group.remove("photoFileURLs");
                 group.remove("bestPhotoID");
                 groups[i] = group;
             }
             o.insert("groups", groups);
         },
         true},
        {"group URLs and best photo null",
         [](QJsonObject& o) {
             QJsonArray groups = o.value("groups").toArray();
             QJsonObject g = groups[0].toObject();
             g.insert("photoFileURLs", QJsonValue::Null);
             g.insert("bestPhotoID", QJsonValue::Null);
             groups[0] = g;
             o.insert("groups", groups);
         },
         true},
        {"group URLs of the wrong kind",
         [](QJsonObject& o) {
             QJsonArray groups = o.value("groups").toArray();
             QJsonObject g = groups[0].toObject();
             g.insert("photoFileURLs", QJsonArray{"file:///a.jpg", false});
             groups[0] = g;
             o.insert("groups", groups);
         },
         false},
        {"best photo a number",
         [](QJsonObject& o) {
             QJsonArray groups = o.value("groups").toArray();
             QJsonObject g = groups[0].toObject();
             g.insert("bestPhotoID", 2);
             groups[0] = g;
             o.insert("groups", groups);
         },
         false},
        {"rule without priority",
         [](QJsonObject& o) {
             QJsonArray rules = o.value("autoMarkRules").toArray();
             // Relies on the default rules having at least three entries.
             QJsonObject r = rules[2].toObject();
             r.remove("priority");
             rules[2] = r;
             o.insert("autoMarkRules", rules);
         },
         false},
        {"bookmark not base64",
         [](QJsonObject& o) { o.insert("fileSourceBookmarks", QJsonArray{"not base64!"}); }, false},
    };
    for (const FileCase& c : cases) {
        // A fresh copy for each case keeps one change from reaching the next.
        QJsonObject object = valid;
        c.change(object);
        const QByteArray bytes = QJsonDocument(object).toJson();
        const auto fast = decodeSession(bytes);
        // This reader gets the object itself, while the other one has to parse the text made from
        // it.
        const auto dom = fromJson<SessionData>(object);
        EXPECT_EQ(fast.has_value(), c.accepted) << c.name;
        EXPECT_EQ(dom.has_value(), c.accepted) << c.name;
        if (fast && dom) {
            EXPECT_EQ(*fast, *dom) << c.name;
        } else if (!fast && !dom) {
            // Where only one reader refuses, the two checks above have already failed for this
            // case, so there is nothing to compare.
            EXPECT_EQ(fast.error().path, dom.error().path) << c.name;
        }
    }

    const QJsonObject optionalsGone = [&] {
        QJsonObject o = valid;
        o.remove("photoAssetIdentifiers");
        return o;
    }();
    const auto read = decodeSession(QJsonDocument(optionalsGone).toJson());
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->photoAssetIdentifiers) << "absent stays absent";

    // Empty input, a top level that is not an object, an object cut short, and a valid file
    // followed by one extra character: the reader must consume the whole input.
    for (const QByteArray& broken :
         {QByteArray(""), QByteArray("[]"), QByteArray("{"), QJsonDocument(valid).toJson() + "x"})
        EXPECT_FALSE(decodeSession(broken)) << broken.left(20).toStdString();
}

TEST(SessionData, OnlyAbsoluteLocalFileURLsAreFollowed)
{
    struct Case {
        QString text;
        QString path; // empty: refused
    };
    // The path must be absolute, properly encoded and on this machine. A raw space is refused
    // although its %20 form is accepted, and so are a host name, a query, a fragment and an
    // encoded zero byte, even where the rest of the URL names a usable path.
    const Case cases[] = {
        {"file:///Photos/a%20b.jpg", "/Photos/a b.jpg"},
        {"file:///Photos/%C3%85.jpg", QString::fromUtf8("/Photos/Å.jpg")},
        {"file:///Photos/a b.jpg", {}},
        {"file://server/share/a.jpg", {}},
        {"file:relative/a.jpg", {}},
        {"/Photos/a.jpg", {}},
        {"https://example.com/a.jpg", {}},
        {"file:///Photos/a.jpg?x=1", {}},
        {"file:///Photos/a.jpg#f", {}},
        {"file:///Photos/a%00b.jpg", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // A refused text yields no URL and is turned into an empty string, to match the empty path
        // in the table.
        const auto url = SessionData::localFileURL(c.text);
        EXPECT_EQ(url ? url->toLocalFile() : QString(), c.path) << c.text.toStdString();
    }
}

} // namespace
} // namespace orvanta
