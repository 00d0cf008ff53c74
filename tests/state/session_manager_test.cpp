/*
 * Exercises saving, offering and restoring of sessions against real files on disk, with a fake
 * photo library in place of the system's. The tests share a fixture that owns the access manager,
 * the library and the environment handed to the session calls. A typical test writes a session
 * file directly or through a save, restores it into a fresh AppState and compares lists, groups,
 * counters and error text. Saves and restores finish asynchronously, so a test has to drain the
 * writer or wait for the completion callback before it looks at results.
 */
#include "common/atomic_file.h"
#include "platform/bookmarks.h"
#include "platform/photos/photo_library.h"
#include "sources/security_scoped_access_manager.h"
#include "state/app_state.h"
#include "state/restore_routine.h"
#include "state/session_file.h"
#include "state/session_manager.h"
#include "state/session_writer.h"

#include "state_fixtures.h"
#include "support/console_capture.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace orvanta {
namespace {

using test::ConsoleCapture;

// A library holding fixed assets; counts the identifier fetches.
class FakeLibrary final : public PhotoLibrary {
public:
    // Fetches answer in the order of this list, whatever order the identifiers were asked in.
    // Nothing guards it, so fill it before a restore starts.
    QList<PhotoAsset> assets;
    // Counts calls, not identifiers: one fetch asking for five ids adds one. It is atomic, so a
    // fetch on a worker thread can be counted without a data race.
    std::atomic<int> identifierFetches = 0;

    PhotoAuthorizationStatus authorizationStatus() const override
    {
        return PhotoAuthorizationStatus::authorized;
    }
    void requestAuthorization(std::function<void(PhotoAuthorizationStatus)> handler) override
    {
        // The answer comes synchronously, before this method returns, so no event loop is needed
        // for it.
        handler(authorizationStatus());
    }
    QList<PhotoAsset> fetchAssets(PhotoAssetMediaType, const PhotoFetchOptions&) override
    {
        return assets;
    }
    // Identifiers without an asset are silently left out, which is how tests stage items that have
    // gone from the library: asking for A to E with D not added gives four assets.
    QList<PhotoAsset> fetchAssets(const QStringList& ids, const PhotoFetchOptions&) override
    {
        ++identifierFetches;
        QList<PhotoAsset> found;
        for (const PhotoAsset& a : assets)
            if (ids.contains(a.localIdentifier))
                found.append(a);
        return found;
    }
    QList<PhotoAssetCollection> fetchAssetCollections(PhotoAssetCollectionType) override
    {
        return {};
    }
    QList<PhotoAssetCollection> fetchAssetCollections(const QStringList&) override { return {}; }
    QList<PhotoAsset> fetchAssets(const PhotoAssetCollection&, const PhotoFetchOptions&) override
    {
        return {};
    }
    std::expected<void, PhotoLibraryError> deleteAssets(const QList<PhotoAsset>&) override
    {
        return {};
    }

    // Sets just the identifier and the media type; the other fields keep their defaults.
    void add(const QString& id)
    {
        PhotoAsset a;
        a.localIdentifier = id;
        a.mediaType = PhotoAssetMediaType::image;
        assets.append(a);
    }
};

// Answers the folder chooser with fixed folders and counts the questions.
class Sessions : public ::testing::Test {
protected:
    // The environment refers to the access manager by raw pointer, so that member is declared
    // first and destroyed last. The library is shared, so assets a test adds later are seen
    // through the environment as well.
    Sessions()
        : access(Bookmarks::system())
        , library(std::make_shared<FakeLibrary>())
    {
        environment.accessManager = &access;
        environment.library = library;
    }

    // Bypasses the save path, so tests can store contents that a normal save would not produce,
    // such as repeated references or ids nobody has. A failed ASSERT leaves this helper but not
    // the calling test.
    void writeSession(const SessionData& data)
    {
        const auto bytes = encodeSession(data);
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(writeFileAtomically(SessionManager::sessionFilePath(), *bytes));
    }

    // The fixed UTC time in whole seconds lets tests compare savedAt for equality after a trip
    // through the file.
    static SessionData emptySession()
    {
        SessionData d;
        d.savedAt = QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC);
        d.autoMarkRules = AutoMarkRule::defaultRules();
        return d;
    }

    // Creates a one-byte file and returns its path. Calling it again with the same name gives the
    // same path, which the first test relies on.
    QString photoFile(const QString& name) { return test::writeFile("photos/" + name, "x"); }
    static QString urlOf(const QString& path)
    {
        // Goes through the session's own text form, so the strings equal those that an encoded
        // session holds.
        return SessionData::urlText(QUrl::fromLocalFile(path));
    }

    // Runs a restore to its end.
    bool restore(AppState& state, bool force, std::stop_token stop = {})
    {
        // The result tells that the completion callback ran within 60 seconds, not that anything
        // was applied: a refused, stopped or failed restore also calls back. Waiting through
        // qWaitFor keeps this thread's event loop running meanwhile. The default stop token can
        // never ask for a stop.
        bool done = false;
        SessionManager::restoreSession(
            state, force, stop, [&] { done = true; }, environment);
        return QTest::qWaitFor([&] { return done; }, 60'000);
    }

    SecurityScopedAccessManager access;
    std::shared_ptr<FakeLibrary> library;
    SessionEnvironment environment;
};

// Saves one photo, then saves from a second, empty state, and expects the file to survive until it
// is deleted explicitly.
TEST_F(Sessions, SavingWritesTheFileAndASaveOfEmptyListsLeavesItInPlace)
{
    AppState state;
    state.setPhotos({test::photo({.id = "a", .path = photoFile("a.jpg")})});
    SessionManager::saveSession(state, environment);
    // saveSession returns before the write is finished; draining the shared writer makes the file
    // readable here.
    SessionWriter::shared().drain();
    QFile file(SessionManager::sessionFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    EXPECT_EQ(decodeSession(saved)->photoFileURLs, QStringList({urlOf(photoFile("a.jpg"))}));

    // A launch that restores nothing starts with empty lists; its saves keep the file.
    AppState launched;
    SessionManager::saveSessionAndWait(launched, environment);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing bytes rather than decoded lists also catches a rewrite that changed nothing but
    // the save time.
    EXPECT_EQ(file.readAll(), saved);
    const auto summary = SessionManager::savedSessionSummary(environment);
    ASSERT_TRUE(summary) << "the next launch still offers it";
    EXPECT_EQ(summary->itemCount, 1);

    SessionManager::deleteSavedSession(environment);
    EXPECT_FALSE(QFile::exists(SessionManager::sessionFilePath()));
    EXPECT_FALSE(SessionManager::savedSessionSummary(environment));
}

// Holds the first write open, queues two more snapshots behind it and checks that the newest one
// ends up on disk.
TEST_F(Sessions, OverlappingSavesLandInTheOrderTheyWereTaken)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool firstStarted = false;
    bool released = false;
    QList<QByteArray> written;
    // The write function is replaced by one that records the data and blocks on its first call.
    // Later calls find firstStarted set and pass straight through.
    SessionWriter writer([&](const QString& path, const QByteArray& data) {
        {
            std::unique_lock lock(mutex);
            if (!firstStarted) {
                firstStarted = true;
                changed.notify_all();
                // Waiting gives up the mutex, so the test thread can take it to set released.
                changed.wait(lock, [&] { return released; });
            }
            written.append(data);
        }
        // The file is really written, after the mutex is let go, so the last check can read what
        // stands on disk.
        return writeFileAtomically(path, data);
    });
    auto snapshotOf = [](const QString& id) {
        SessionSnapshot s;
        s.savedAt = QDateTime::currentDateTimeUtc();
        s.photos = {test::libraryPhoto(id)};
        s.photos[0].assetIdentifier = id;
        return s;
    };
    const QString path = SessionManager::sessionFilePath();
    writer.enqueue(snapshotOf("first"), path);
    {
        // Waits until the writer is inside the first write. Without this, a later snapshot could
        // replace the first before it was picked up, and fewer than two writes would be recorded.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return firstStarted; });
    }
    // While the first is being written, an import and a focus loss both save.
    writer.enqueue(snapshotOf("second"), path);
    // Takes the place of the second snapshot, which is still waiting, so the writes are first and
    // third.
    writer.enqueue(snapshotOf("third"), path);
    {
        std::lock_guard lock(mutex);
        // Set under the mutex so that the blocked writer cannot miss the change between testing
        // its condition and going to sleep.
        released = true;
    }
    changed.notify_all();
    // Returns once the third snapshot is written, so the list of writes can be read without the
    // lock from here on.
    writer.drain();

    ASSERT_EQ(written.size(), 2) << "the waiting older snapshot is dropped, never written last";
    EXPECT_EQ(decodeSession(written[0])->photoAssetIdentifiers, QStringList({"first"}));
    EXPECT_EQ(decodeSession(written[1])->photoAssetIdentifiers, QStringList({"third"}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(decodeSession(file.readAll())->photoAssetIdentifiers, QStringList({"third"}));
}

// The injected write function fails without touching the disk, so the error has to show on the
// console and no session file may appear.
TEST_F(Sessions, AFailedSaveIsReportedAndKeepsThePreviousFile)
{
    ConsoleCapture console;
    SessionWriter writer([](const QString&, const QByteArray&) -> std::expected<void, QString> {
        return std::unexpected(QStringLiteral("disk full"));
    });
    AppState state;
    state.setPhotos({test::libraryPhoto("x")});
    // Saves made with this environment now go to the failing writer instead of the shared one.
    environment.writer = &writer;
    SessionManager::saveSessionAndWait(state, environment);
    EXPECT_EQ(console.startingWith("Failed to save session: "),
              QStringList({"Failed to save session: disk full"}));
    EXPECT_FALSE(QFile::exists(SessionManager::sessionFilePath()));
}

// Saves 120 references in reverse name order, deletes some of the files and checks both the order
// of what comes back and the progress counts.
TEST_F(Sessions, RestoresFilesInSavedOrderAndCountsEvery50thReference)
{
    SessionData d = emptySession();
    QStringList paths;
    for (int i = 0; i < 120; ++i)
        paths.append(photoFile(QStringLiteral("p%1.jpg").arg(i, 3, 10, QChar('0'))));
    for (int i = 119; i >= 0; --i)
        d.photoFileURLs.append(urlOf(paths[i])); // saved order differs from name order
    QStringList expected;
    for (int i = 119; i >= 0; --i) {
        // Hits the indexes 3, 20, 37, 54, 71, 88 and 105, so 7 of the 120 files go and 113 remain.
        if (i % 17 == 3)
            QFile::remove(paths[i]); // 7 gone
        else
            expected.append(paths[i]);
    }
    ASSERT_EQ(expected.size(), 113);
    writeSession(d);

    AppState state;
    QList<int> loadedCounts;
    QObject::connect(&state, &AppState::scanLoadedCountChanged,
                     [&] { loadedCounts.append(state.scanLoadedCount()); });
    // A width above one makes the order worth testing: the result has to follow the saved list,
    // not the order in which loads finish.
    environment.loadWidth = 4;
    ASSERT_TRUE(restore(state, false));

    EXPECT_EQ(state.scanDiscoveredCount(), 120);
    // Progress is signalled at each 50th reference and once at the end. Missing files count too,
    // otherwise the last value would be 113.
    EXPECT_EQ(loadedCounts, QList<int>({50, 100, 120}));
    EXPECT_EQ(state.scanPhase(), "Restoring saved files…");
    QStringList restored;
    for (const PhotoItem& item : state.photos())
        restored.append(item.fileURL->toLocalFile());
    EXPECT_EQ(restored, expected);
    // The generation goes up by one when a restore is applied; the tests for refused and stopped
    // restores expect it to stay 0.
    EXPECT_EQ(state.fileAccessGeneration(), 1);
    // A session without library identifiers must not ask the library at all.
    EXPECT_EQ(library->identifierFetches, 0);
}

// File photos get new ids on loading, so marks, groups and best photos have to find their way back
// through URLs. The saved ids serve to link the saved parts with each other.
TEST_F(Sessions, FileItemsComeBackByURLWithTheirMarksGroupsAndBestPhotos)
{
    const QString a = photoFile("a.jpg"), b = photoFile(QString::fromUtf8("b é.jpg")),
                  c = photoFile("c.jpg"), d = photoFile("d.jpg");
    SessionData saved = emptySession();
    saved.photoFileURLs = {urlOf(a),   urlOf(b), urlOf(c), urlOf(d), "https://example.com/x.jpg",
                           "not a url"};
    // Photo b is both marked and locked on purpose, to show which of the two wins.
    saved.markedPhotoIDs = {"old-a", "old-b"};
    saved.markedFileURLs = QStringList{urlOf(a), urlOf(b)};
    saved.lockedPhotoIDs = {"old-b"};
    saved.lockedFileURLs = QStringList{urlOf(b)};
    // G was reviewed in the groups: its marks are its own, not the list's.
    SessionGroup g{"G", {"old-a", "old-b", "old-c"}, 0.9, ComparisonMode::similarPhotos};
    // The URLs run parallel to the group's ids: entry 0 of both lists is photo a, entry 2 is photo
    // c.
    g.photoFileURLs = QStringList{urlOf(a), urlOf(b), urlOf(c)};
    // Resolved by position: old-c is the third id, its URL is that of c.jpg, and that file comes
    // back as the third photo.
    g.bestPhotoID = "old-c";
    g.markedPhotoIDs = QStringList{"old-a"};
    g.lockedPhotoIDs = QStringList{"old-b"};
    // H comes from an earlier version: no URLs, so its files cannot be found again.
    const SessionGroup h{"H", {"old-c", "old-d"}, 0.8, ComparisonMode::similarPhotos};
    // S takes the list's marks, having none of its own.
    SessionGroup series{"S", {"old-b", "old-d"}, 1, ComparisonMode::seriesOfShots};
    series.photoFileURLs = QStringList{urlOf(b), urlOf(d)};
    saved.groups = {g, h, series};
    saved.comparisonSettings.matchingLevel = 70;
    saved.resultViewMode = ResultViewMode::faceToFace;
    saved.currentScreen = Screen::results;
    writeSession(saved);

    AppState state;
    ASSERT_TRUE(restore(state, false));
    const PhotoList& photos = state.photos();
    ASSERT_EQ(photos.size(), 4) << "texts that are no local file URL count as missing";
    EXPECT_NE(photos[0].id, "old-a") << "file items are loaded anew";
    EXPECT_TRUE(photos[0].isMarked && !photos[0].isLocked);
    EXPECT_TRUE(photos[1].isLocked && !photos[1].isMarked) << "a lock wins over a mark";
    EXPECT_FALSE(photos[2].isMarked || photos[2].isLocked);

    // G and S remain. H has ids alone, and old ids of files match nothing after loading.
    ASSERT_EQ(state.groups().size(), 2);
    const PhotoGroup& first = state.groups()[0];
    EXPECT_EQ(first.id, "G");
    EXPECT_EQ(test::idsOf(first.photos), QStringList({photos[0].id, photos[1].id, photos[2].id}));
    EXPECT_EQ(first.bestPhotoID, photos[2].id);
    EXPECT_EQ(first.similarityScore, 0.9);
    EXPECT_EQ(first.comparisonMode, ComparisonMode::similarPhotos);
    EXPECT_TRUE(first.photos[0].isMarked);
    EXPECT_TRUE(first.photos[1].isLocked && !first.photos[1].isMarked);
    EXPECT_FALSE(first.photos[2].isMarked);
    const PhotoGroup& second = state.groups()[1];
    EXPECT_EQ(second.id, "S");
    EXPECT_EQ(second.comparisonMode, ComparisonMode::seriesOfShots);
    EXPECT_FALSE(second.bestPhotoID);
    EXPECT_TRUE(second.photos[0].isLocked) << "the list's lock";
    EXPECT_FALSE(second.photos[1].isMarked);
    // Photo a in G is the one mark left: b is locked in both groups, and c and d were not marked.
    EXPECT_EQ(state.markedCount(), 1) << "counted from the groups";

    EXPECT_EQ(state.comparisonSettings().matchingLevel, 70);
    EXPECT_EQ(state.resultViewMode(), ResultViewMode::faceToFace);
    EXPECT_EQ(state.currentScreen(), Screen::results) << "the saved screen, with its groups";

    // Saved again, the groups keep what came back.
    SessionManager::saveSessionAndWait(state, environment);
    AppState again;
    ASSERT_TRUE(restore(again, false));
    ASSERT_EQ(again.groups().size(), 2);
    EXPECT_EQ(again.groups()[0].bestPhotoID, again.photos()[2].id);
    EXPECT_TRUE(again.groups()[0].photos[0].isMarked);
}

// Library items keep their identifier as photo id, so groups and marks resolve without URLs. D is
// saved but was not added to the library, so it plays the lost photo.
TEST_F(Sessions, LibraryItemsComeBackInOneFetchPerListWithTheirGroups)
{
    for (const char* id : {"A/L0/001", "B/L0/001", "C/L0/001", "E/L0/001", "R/L0/001"})
        library->add(id);
    SessionData d = emptySession();
    d.photoAssetIdentifiers =
        QStringList{"A/L0/001", "B/L0/001", "C/L0/001", "D/L0/001", "E/L0/001"};
    d.markedAssetIdentifiers = QStringList{"A/L0/001"};
    // The lock is named by photo id and the mark above by asset identifier; both have to reach the
    // restored items.
    d.lockedPhotoIDs = {"C/L0/001"};
    d.rightPhotoAssetIdentifiers = QStringList{"R/L0/001"};
    // G1 loses D and keeps two photos, G2 is left with E alone and is dropped, and G3 takes one
    // photo from each list.
    d.groups = {
        SessionGroup{
            "G1", {"A/L0/001", "D/L0/001", "C/L0/001"}, 0.8, ComparisonMode::similarPhotos},
        SessionGroup{"G2", {"D/L0/001", "E/L0/001"}, 0.9, ComparisonMode::similarPhotos},
        SessionGroup{"G3", {"E/L0/001", "R/L0/001"}, 1, ComparisonMode::duplicateFiles},
    };
    writeSession(d);

    AppState state;
    QList<int> loadedCounts;
    QObject::connect(&state, &AppState::scanLoadedCountChanged,
                     [&] { loadedCounts.append(state.scanLoadedCount()); });
    ASSERT_TRUE(restore(state, false));
    EXPECT_EQ(test::idsOf(state.photos()),
              QStringList({"A/L0/001", "B/L0/001", "C/L0/001", "E/L0/001"}));
    EXPECT_EQ(test::idsOf(state.rightPhotos()), QStringList({"R/L0/001"}));
    // One fetch for the main list and one for the right list, however many identifiers each holds.
    EXPECT_EQ(library->identifierFetches, 2);
    // Five identifiers were asked for first, although four were found; the right list then adds
    // one, giving 6.
    EXPECT_EQ(loadedCounts, QList<int>({5, 6})) << "after each fetch, by identifiers asked";
    EXPECT_EQ(state.scanPhase(), "Restoring Photos Library items…");
    EXPECT_TRUE(state.photos()[0].isMarked);
    EXPECT_TRUE(state.photos()[2].isLocked);

    ASSERT_EQ(state.groups().size(), 2) << "G2 lost one of its two photos";
    EXPECT_EQ(state.groups()[0].id, "G1");
    EXPECT_EQ(test::idsOf(state.groups()[0].photos), QStringList({"A/L0/001", "C/L0/001"}));
    EXPECT_FALSE(state.groups()[0].bestPhotoID);
    EXPECT_EQ(state.groups()[1].id, "G3") << "groups resolve across the lists";
    EXPECT_EQ(state.groups()[1].comparisonMode, ComparisonMode::duplicateFiles);
    EXPECT_TRUE(state.requiresFileSourceAccess())
        << "a restored list, no folder access and no saved bookmarks";
}

// A restore that may not touch the state still calls back, shows progress and registers the saved
// folders. Forcing it lifts the restriction.
TEST_F(Sessions, ARestoreAppliesOnlyToAnEmptyIdleDashboardUnlessForced)
{
    const QString folder = QFileInfo(photoFile("a.jpg")).path();
    SessionData d = emptySession();
    d.photoFileURLs = {urlOf(folder + "/a.jpg")};
    d.fileSourceBookmarks = QList<QByteArray>{*Bookmarks::system().bookmarkData(folder)};
    writeSession(d);

    // Each prepare function sets up one condition that by itself keeps an unforced restore from
    // being applied.
    struct Case {
        const char* name;
        std::function<void(AppState&)> prepare;
    };
    const Case cases[] = {
        {"list not empty", [](AppState& s) { s.setPhotos({test::photo("kept")}); }},
        {"import scanning", [](AppState& s) { s.setIsScanning(true); }},
        {"another screen", [](AppState& s) { s.setCurrentScreen(Screen::browser); }},
    };
    // Every case has its own state but shares the fixture's access manager, so a bookmark count of
    // 1 in each pass also shows that a folder is not registered twice.
    for (const Case& c : cases) {
        AppState state;
        c.prepare(state);
        const PhotoList before = state.photos();
        ASSERT_TRUE(restore(state, false)) << c.name;
        EXPECT_TRUE(PhotoItem::listsEqual(state.photos(), before)) << c.name;
        EXPECT_EQ(state.fileAccessGeneration(), 0) << c.name;
        EXPECT_EQ(state.scanDiscoveredCount(), 1) << c.name << ": progress still shows";
        EXPECT_EQ(access.allBookmarks().size(), 1) << c.name << ": folders still registered";
    }

    // Forced, it replaces a list and stops a running comparison first.
    AppState state;
    state.setPhotos({test::photo("kept")});
    // The test keeps its own reference to the handle, so it can still see the cancellation after
    // the state has dropped the task.
    auto comparison = std::make_shared<TaskHandle>();
    state.setCurrentComparisonTask(comparison);
    state.setIsComparing(true);
    ASSERT_TRUE(restore(state, true));
    ASSERT_EQ(state.photos().size(), 1);
    EXPECT_EQ(state.photos()[0].fileURL->toLocalFile(), folder + "/a.jpg");
    EXPECT_TRUE(comparison->isCancelled());
    EXPECT_FALSE(state.isComparing());
    EXPECT_FALSE(state.requiresFileSourceAccess()) << "the file carried bookmarks";
}

// The stop is requested before the restore begins. The callback must still come, since a caller
// waiting for it would otherwise hang.
TEST_F(Sessions, AStoppedRestoreAppliesNothing)
{
    SessionData d = emptySession();
    d.photoFileURLs = {urlOf(photoFile("a.jpg"))};
    writeSession(d);
    AppState state;
    std::stop_source stop;
    stop.request_stop();
    ASSERT_TRUE(restore(state, false, stop.get_token()));
    EXPECT_TRUE(state.photos().isEmpty());
    EXPECT_EQ(state.fileAccessGeneration(), 0);
}

// Three sessions in turn: files and library items missing, library items alone missing, and a
// session that names nothing.
TEST_F(Sessions, NothingRestoredNamesWhatWasMissing)
{
    SessionData files = emptySession();
    // With both kinds missing, the message about files is the one shown.
    files.photoFileURLs = {urlOf(QDir::homePath() + "/gone.jpg")};
    files.photoAssetIdentifiers = QStringList{"gone/L0/001"};
    writeSession(files);
    AppState state;
    ASSERT_TRUE(restore(state, false));
    EXPECT_EQ(state.sessionRestoreError(),
              "None of the saved files are currently available. Reconnect the original drive or "
              "folder, then try restoring again.");
    EXPECT_EQ(state.fileAccessGeneration(), 0);

    // Hides the fixture's library member for the rest of this test. The fake library stays empty,
    // so the identifier is not found.
    SessionData library = emptySession();
    library.leftPhotoAssetIdentifiers = QStringList{"gone/L0/001"};
    writeSession(library);
    AppState other;
    ASSERT_TRUE(restore(other, false));
    EXPECT_EQ(other.sessionRestoreError(), "None of the saved Photos Library items are available "
                                           "in the current System Photo Library.");

    // A file naming nothing at all is no failure: its settings apply.
    SessionData none = emptySession();
    none.operatingMode = OperatingMode::sideToSide;
    writeSession(none);
    AppState third;
    ASSERT_TRUE(restore(third, false));
    EXPECT_FALSE(third.sessionRestoreError());
    EXPECT_EQ(third.operatingMode(), OperatingMode::sideToSide);
    // Counts as an applied restore even though it brought no photos.
    EXPECT_EQ(third.fileAccessGeneration(), 1);
}

// Runs each kind of damage through one of the two ways a session file is read, the launch prompt
// or a restore, and expects the same outcome: an untouched copy under a new name, one message and
// an empty state.
TEST_F(Sessions, ADamagedFileIsSetAsideOnceAndReportedNeverCrashesTheApp)
{
    SessionData d = emptySession();
    const QString a = photoFile("a.jpg");
    d.photoFileURLs = {urlOf(a), urlOf(photoFile("b.jpg"))};
    d.groups = {SessionGroup{"G", {"x", "y"}, 0.9, ComparisonMode::similarPhotos}};
    const QByteArray valid = *encodeSession(d);
    // The encoded JSON writes each slash as backslash and slash, so the plain URL would not be
    // found in the bytes.
    const QByteArray url = urlOf(a).toUtf8().replace("/", "\\/");
    // Works on a copy of the valid bytes. The check that the text occurs keeps a case from passing
    // on to the test unaltered.
    auto changed = [&](const QByteArray& from, const QByteArray& to) {
        QByteArray bytes = valid;
        EXPECT_TRUE(bytes.contains(from)) << from.toStdString();
        return bytes.replace(from, to);
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        bool atLaunch; // found by the launch prompt rather than by a restore
    };
    const Case cases[] = {
        {"malformed escape in a list's text", changed(url, url + "\\q"), false},
        {"invalid UTF-8 in a list's text", changed(url, url + "\xff\xfe"), true},
        {"lone surrogate in a group's ids", changed("\"x\"", "\"\\ud800\""), false},
        {"bad \\u escape in a list's text", changed(url, url + "\\u12G4"), true},
        {"control character in a list's text", changed(url, url + "\t"), false},
        {"cut off inside a list's text", valid.left(valid.indexOf(url) + 10), true},
        {"unknown screen", changed("\"dashboard\"", "\"nowhere\""), false},
        {"not JSON", "{", true},
    };
    const QString folder = QFileInfo(SessionManager::sessionFilePath()).path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the copy left by the preceding case, so that finding exactly one later speaks
        // for this case.
        for (const QFileInfo& old : QDir(folder).entryInfoList({"session-damaged-*"}))
            QFile::remove(old.filePath());
        ASSERT_TRUE(writeFileAtomically(SessionManager::sessionFilePath(), c.bytes));
        // Confirms that the bytes really fail to decode before the handling of that failure is
        // tested.
        ASSERT_FALSE(decodeSession(c.bytes));

        // A new capture for each case, so the count of failure lines starts from zero.
        ConsoleCapture console;
        AppState state;
        if (c.atLaunch) {
            std::optional<SessionManager::LaunchOffer> offer;
            SessionManager::prepareLaunchOffer(
                state, [&](SessionManager::LaunchOffer o) { offer = o; }, environment);
            ASSERT_TRUE(QTest::qWaitFor([&] { return offer.has_value(); }, 20'000));
            EXPECT_FALSE(offer->offer) << "nothing to restore is offered";
        } else {
            ASSERT_TRUE(restore(state, false));
        }
        EXPECT_TRUE(state.photos().isEmpty());
        EXPECT_EQ(state.scanDiscoveredCount(), 0);
        EXPECT_EQ(console.startingWith("Failed to restore session: ").size(), 1);

        // Kept for the user under another name, and said once.
        const QFileInfoList aside = QDir(folder).entryInfoList({"session-damaged-*.json"});
        ASSERT_EQ(aside.size(), 1);
        QFile kept(aside[0].filePath());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.bytes);
        EXPECT_FALSE(QFile::exists(SessionManager::sessionFilePath()));
        // The name of the copy is read from the folder, as the test knows just its prefix and
        // ending.
        EXPECT_EQ(state.sessionRestoreError(),
                  "The saved library is damaged and could not be read. It was kept as \u201C" +
                      aside[0].fileName() + "\u201D in " + folder + ".");

        // With the message cleared and the file moved away, a second restore finds no session and
        // must stay quiet.
        state.setSessionRestoreError(std::nullopt);
        ASSERT_TRUE(restore(state, false));
        EXPECT_FALSE(state.sessionRestoreError()) << "not said twice";
        EXPECT_EQ(QDir(folder).entryInfoList({"session-damaged-*.json"}).size(), 1);
    }

    // What is there but cannot be read now is said, and stays where it is.
    const QString path = SessionManager::sessionFilePath();
    // A directory in place of the file exists but cannot be read as one. The path is free for it
    // because the last case had its file moved aside.
    ASSERT_TRUE(QDir().mkpath(path));
    AppState state;
    ASSERT_TRUE(restore(state, false));
    EXPECT_EQ(state.sessionRestoreError(), "The saved library could not be read: \u201C" + path +
                                               "\u201D is not a regular file.");
    EXPECT_TRUE(QFileInfo(path).isDir());
    // Clears the path again so that a session file can be written there later.
    QDir(path).removeRecursively();
}

// This file decodes, but it repeats photos, reuses a group id, names unknown ids and holds
// settings out of range. Each flaw is to be dropped or corrected without losing the rest.
TEST_F(Sessions, ADamagedButReadableFileRestoresOnlyWhatCanStand)
{
    for (const char* id : {"A/L0/001", "B/L0/001"})
        library->add(id);
    const QString a = photoFile("a.jpg"), b = photoFile("b.jpg");
    SessionData d = emptySession();
    // Four references to two files; with the two distinct items of the left list that makes 4 in
    // the summary and in the progress count.
    d.photoFileURLs = {urlOf(a), urlOf(a), urlOf(b), urlOf(a)};
    d.leftPhotoAssetIdentifiers = QStringList{"A/L0/001", "A/L0/001", "B/L0/001"};
    d.markedPhotoIDs = {"nobody"};
    // The first two entries lead to the same photo, so the group comes back with a and b, still
    // enough to stand.
    SessionGroup twice{"G", {"old-a", "old-a", "old-b"}, 0.9, ComparisonMode::similarPhotos};
    twice.photoFileURLs = QStringList{urlOf(a), urlOf(a), urlOf(b)};
    twice.bestPhotoID = "nobody";
    SessionGroup sameID{"G", {"old-b", "A/L0/001"}, 0.7, ComparisonMode::similarPhotos};
    // The first id resolves through this URL; the second has no URL beside it and resolves as a
    // library item by its own id.
    sameID.photoFileURLs = QStringList{urlOf(b)}; // shorter than the ids
    // Neither id leads to a restored photo, so this group disappears.
    const SessionGroup nothing{"N", {"x", "y"}, 0.8, ComparisonMode::similarPhotos};
    d.groups = {twice, sameID, nothing};
    d.comparisonSettings.matchingLevel = 1e300;
    d.comparisonSettings.blurRadius = -3;
    writeSession(d);

    const auto summary = SessionManager::savedSessionSummary(environment);
    ASSERT_TRUE(summary);
    AppState state;
    ASSERT_TRUE(restore(state, false));
    ASSERT_EQ(state.photos().size(), 2) << "a file named three times comes back once";
    ASSERT_EQ(state.leftPhotos().size(), 2);
    EXPECT_EQ(summary->itemCount, 4) << "the prompt counts what came back";
    EXPECT_EQ(state.scanDiscoveredCount(), 4) << "each reference followed once";
    EXPECT_FALSE(state.photos()[0].isMarked);

    ASSERT_EQ(state.groups().size(), 2);
    EXPECT_EQ(test::idsOf(state.groups()[0].photos),
              QStringList({state.photos()[0].id, state.photos()[1].id}))
        << "a photo stands once in a group";
    EXPECT_FALSE(state.groups()[0].bestPhotoID);
    EXPECT_EQ(state.groups()[0].id, "G");
    EXPECT_NE(state.groups()[1].id, "G") << "a group id taken gets a fresh one";
    EXPECT_EQ(test::idsOf(state.groups()[1].photos),
              QStringList({state.photos()[1].id, "A/L0/001"}));
    // Out-of-range values are brought to the nearest bound: 1e300 becomes 100, and the blur radius
    // of -3 becomes 0.
    EXPECT_EQ(state.comparisonSettings().matchingLevel, 100);
    EXPECT_EQ(state.comparisonSettings().blurRadius, 0);
}

// The summary looks at bookmarks and items without changing anything, so it can be asked for
// before the user has decided.
TEST_F(Sessions, TheSummaryAsksForAccessOnlyWithoutAReachableFolder)
{
    SessionData d = emptySession();
    for (int i = 0; i < 10; ++i)
        d.photoFileURLs.append(urlOf(QStringLiteral("/nowhere/%1.jpg").arg(i)));
    d.photoAssetIdentifiers = QStringList{"1", "2", "3", "4", "5"};
    const QString gone = QDir::homePath() + "/gone";
    // A bookmark is made from an existing folder, so the folder is created, bookmarked and then
    // removed. That leaves well-formed data whose target is gone.
    QDir().mkpath(gone);
    const QByteArray goneBookmark = *Bookmarks::system().bookmarkData(gone);
    QDir().rmdir(gone);
    d.fileSourceBookmarks = QList<QByteArray>{goneBookmark, "junk"};
    writeSession(d);
    auto summary = SessionManager::savedSessionSummary(environment);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->itemCount, 0) << "none of the files or library items is there";
    EXPECT_EQ(summary->savedAt, d.savedAt);
    EXPECT_TRUE(summary->needsFileSourceAccess);
    EXPECT_TRUE(access.allBookmarks().isEmpty()) << "a summary registers nothing";

    // One reachable folder is enough, even beside two useless bookmarks and though the saved files
    // lie elsewhere.
    d.fileSourceBookmarks->append(*Bookmarks::system().bookmarkData(QDir::homePath()));
    writeSession(d);
    EXPECT_FALSE(SessionManager::savedSessionSummary(environment)->needsFileSourceAccess);

    // Without file references there is nothing a folder would be needed for, so missing bookmarks
    // do not matter.
    SessionData photosOnly = emptySession();
    photosOnly.photoAssetIdentifiers = QStringList{"1"};
    writeSession(photosOnly);
    EXPECT_FALSE(SessionManager::savedSessionSummary(environment)->needsFileSourceAccess);
}

// The number in the prompt has to equal what a restore yields, so both must agree on duplicates,
// odd URLs, folders and missing files.
TEST_F(Sessions, ThePromptCountsWhatARestoreBringsBack)
{
    library->add("A/L0/001");
    QStringList paths;
    for (int i = 0; i < 4; ++i)
        paths.append(photoFile(QStringLiteral("p%1.jpg").arg(i)));
    // The accents, the spaces and the number sign test the URL encoding; a bare number sign would
    // start a fragment and cut the name short.
    const QString spaced = photoFile(QStringLiteral("Été 2024 #1.jpg"));
    // A directory with a photo's ending exists on disk but must not be counted as a photo.
    QDir().mkpath(QDir::homePath() + "/photos/folder.jpg");
    SessionData d = emptySession();
    QString respelled = urlOf(paths[2]);
    // Percent 32 is the encoded digit 2, so this text differs from the entry for p2.jpg but names
    // the same file and counts once.
    respelled.replace(QStringLiteral("p2.jpg"), QStringLiteral("p%32.jpg")); // the same file
    d.photoFileURLs = {urlOf(paths[0]),
                       urlOf(paths[1]),
                       urlOf(paths[2]),
                       urlOf(spaced),
                       respelled,
                       urlOf(QDir::homePath() + "/photos/gone.jpg"),
                       urlOf(QDir::homePath() + "/photos/folder.jpg"),
                       "file://elsewhere" + paths[0],
                       "not a url"};
    d.leftPhotoAssetIdentifiers = QStringList{"A/L0/001", "Z/L0/001"};
    d.rightPhotoFileURLs = {urlOf(paths[3]), urlOf(paths[0])};
    writeSession(d);
    // Four files in the main list, one library item on the left and two files on the right make 7.
    // The first file counts in both lists, as duplicates are dropped within a list and not across
    // them.
    ASSERT_EQ(SessionManager::savedSessionSummary(environment)->itemCount, 7);

    // A photo moved to the Trash after the last save, before a crash.
    QFile::remove(paths[1]);
    const auto summary = SessionManager::savedSessionSummary(environment);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->itemCount, 6);
    EXPECT_EQ(summary->savedAt, d.savedAt);

    AppState state;
    ASSERT_TRUE(restore(state, false));
    // After the removal it is 3 photos, 1 left and 2 right, the 6 that the summary promised.
    EXPECT_EQ(state.photos().size() + state.leftPhotos().size() + state.rightPhotos().size(),
              summary->itemCount);
}

// Clearing a list that held photos removes the saved session, in contrast to a save of lists that
// were empty from the start. It also has to win against a restore already under way.
TEST_F(Sessions, ClearingTheListLeavesNothingToRestore)
{
    AppState state;
    RestoreRoutine restores(state);
    restores.setSessionEnvironment(environment);
    state.setPhotos({test::filePhoto("a", photoFile("a.jpg"))});
    SessionManager::saveSessionAndWait(state, environment);
    ASSERT_TRUE(QFile::exists(SessionManager::sessionFilePath()));

    state.clearPhotoList();
    // A save following the clearing must not bring the file back.
    SessionManager::saveSessionAndWait(state, environment);
    EXPECT_FALSE(QFile::exists(SessionManager::sessionFilePath()));
    EXPECT_FALSE(SessionManager::savedSessionSummary(environment));
    std::optional<SessionManager::LaunchOffer> offer;
    restores.prepareLaunchOffer([&](SessionManager::LaunchOffer o) { offer = o; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return offer.has_value(); }, 20'000));
    EXPECT_FALSE(offer->offer) << "no prompt with the cleared photos";

    // Clearing a list that holds nothing leaves the saved session alone.
    SessionData saved = emptySession();
    saved.photoFileURLs = {urlOf(photoFile("b.jpg"))};
    writeSession(saved);
    state.clearPhotoList();
    EXPECT_TRUE(QFile::exists(SessionManager::sessionFilePath()));

    // A restore still loading when the list is cleared brings nothing back.
    std::mutex mutex;
    std::condition_variable changed;
    bool loading = false, released = false;
    // Stands in for loading a file and blocks until released. It has to run on another thread,
    // because the test thread sleeps on the same condition without an event loop until loading is
    // set.
    environment.load = [&](const QUrl& url) {
        std::unique_lock lock(mutex);
        loading = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        return std::optional<PhotoItem>(test::filePhoto("loaded", url.toLocalFile()));
    };
    // The routine was given its environment before the blocking load was set, so it is handed over
    // again.
    restores.setSessionEnvironment(environment);
    test::ScriptedDialogs dialogs(-1, {QDir::homePath()});
    state.setPhotos({test::filePhoto("kept", photoFile("c.jpg"))});
    restores.restoreFolderAccess();
    {
        std::unique_lock lock(mutex);
        // Makes sure a load is really in progress when the list is cleared; the time limit turns a
        // load that never starts into a failure instead of a hang.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return loading; }));
    }
    state.clearPhotoList();
    // The flag drops at once, while the load is still blocked.
    EXPECT_FALSE(state.isRestoringSession());
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    // First the held load has to finish in the pool, then the short wait lets this thread handle
    // events queued for it. Without both, the list might look empty merely because a late result
    // had not arrived yet.
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(50);
    EXPECT_TRUE(state.photos().isEmpty());
    EXPECT_FALSE(QFile::exists(SessionManager::sessionFilePath()));
}

// The question appears when saved files have no reachable folder. The steps build on each other:
// the folder registered in the middle is what the final restore relies on.
TEST_F(Sessions, WinningBackFolderAccessAsksOnlyWhenNeeded)
{
    test::ScriptedDialogs dialogs;
    std::optional<bool> result;
    // Returns the result right after the call without waiting, so it expects the callback to have
    // run by then. A callback that did not come shows as an empty value, which equals neither true
    // nor false.
    auto ensure = [&] {
        result.reset();
        SessionManager::ensureFileSourceAccess([&](bool go) { result = go; }, environment);
        return result;
    };
    EXPECT_EQ(ensure(), true) << "no saved file at all";
    EXPECT_TRUE(dialogs.folderRequests.isEmpty());

    SessionData d = emptySession();
    d.photoFileURLs = {urlOf("/nowhere/a.jpg")};
    writeSession(d);
    // The session names a file and carries no bookmark, so the chooser is asked; with no folders
    // scripted it counts as cancelled.
    EXPECT_EQ(ensure(), false) << "cancelled";
    ASSERT_EQ(dialogs.folderRequests.size(), 1);
    EXPECT_EQ(dialogs.folderRequests[0].title, "Restore Orvanta Library");
    EXPECT_EQ(dialogs.folderRequests[0].message,
              "Select the original folder containing your saved photos.");
    EXPECT_EQ(dialogs.folderRequests[0].prompt, "Restore");

    dialogs.folders = {QDir::homePath()};
    EXPECT_EQ(ensure(), true);
    EXPECT_EQ(access.allBookmarks().size(), 1) << "the chosen folder is registered";

    // A library-only restore after the user re-granted a folder needs no access.
    library->add("A");
    SessionData photosOnly = emptySession();
    photosOnly.photoAssetIdentifiers = QStringList{"A"};
    writeSession(photosOnly);
    AppState state;
    ASSERT_TRUE(restore(state, false));
    EXPECT_EQ(state.photos().size(), 1);
    // The earlier library test, with no folder registered, expects true here for a similar
    // restore. The folder chosen above makes the difference.
    EXPECT_FALSE(state.requiresFileSourceAccess());
}

} // namespace
} // namespace orvanta
