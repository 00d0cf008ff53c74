/*
 * Runs the folder import, photo library import, access restore and comparison roads of SourceRoads
 * against a real AppState and checks what the state shows during and after each one. Scripted
 * dialogs answer the folder panel, and the photos are real files below the home folder. The long
 * roads finish later through the event loop, so a test connects its recorders first, starts the
 * road with a callback that fills an optional, waits for that optional and then compares the
 * recorded values. A cancelled panel must answer before the call returns.
 */
#include "platform/bookmarks.h"
#include "sources/photo_library_service.h"
#include "sources/security_scoped_access_manager.h"
#include "state/app_state.h"
#include "state/import_routine.h"
#include "state/restore_routine.h"
#include "state/session_manager.h"
#include "state/session_writer.h"
#include "state/source_roads.h"

#include "support/fixtures.h"
#include "support/photo_builder.h"
#include "support/photo_library_fixture.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Image i is drawn from seed + i, so callers pass seeds far enough apart that two folders share no
// picture: 0 to 2 for the first folder below, 10 and 11 for the second. A failed write fails the
// test but does not stop it.
QString writePhotos(const QString& folder, int count, int seed = 0)
{
    const QString root = QDir::homePath() + u'/' + folder;
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(test::writeJpeg(root + QStringLiteral("/IMG_%1.jpg").arg(i),
                                    test::patternImage(200, 150, seed + i)));
    return root;
}

// The routines hold on to the state, so it is declared before them: it is built first and
// destroyed after them.
struct Roads {
    // The default empty list is how the panel reports that it was cancelled.
    explicit Roads(QStringList folders = {})
        : dialogs(-1, std::move(folders))
    {
        environment.pauseScale = 0;
    }
    // Gives a new object on each call. The tests use it as a temporary that is gone before a long
    // road ends, so a road must not depend on it surviving. Changes to the environment have to be
    // made before this call.
    SourceRoads roads() { return SourceRoads(state, imports, restores, environment); }

    test::ScriptedDialogs dialogs;
    AppState state;
    ImportRoutine imports{state};
    RestoreRoutine restores{state};
    SourceRoadsEnvironment environment;
};

TEST(SourceRoads, FoldersAreImportedWithTheirCountsAndTheBrowserOpens)
{
    const QString first = writePhotos(QStringLiteral("Pictures/one"), 3);
    const QString second = writePhotos(QStringLiteral("Pictures/two"), 2, 10);
    Roads f({first, second});
    f.state.setCurrentScreen(Screen::vault); // the dashboard is shown for the vault too
    QList<int> discovered;
    QList<int> loaded;
    QStringList phases;
    // The recorders read the state at the moment of each signal, which keeps the intermediate
    // values and their order; the end state alone would not show them.
    QObject::connect(&f.state, &AppState::scanDiscoveredCountChanged, &f.state,
                     [&] { discovered.append(f.state.scanDiscoveredCount()); });
    QObject::connect(&f.state, &AppState::scanLoadedCountChanged, &f.state,
                     [&] { loaded.append(f.state.scanLoadedCount()); });
    QObject::connect(&f.state, &AppState::scanPhaseChanged, &f.state,
                     [&] { phases.append(f.state.scanPhase()); });

    std::optional<qsizetype> added;
    f.roads().importFolders([&](qsizetype n) { added = n; });
    ASSERT_EQ(f.dialogs.folderRequests.size(), 1);
    EXPECT_EQ(f.dialogs.folderRequests[0].title, "Import Photos");
    EXPECT_EQ(f.dialogs.folderRequests[0].message, "Select folders containing photos to scan");
    EXPECT_EQ(f.dialogs.folderRequests[0].prompt, "Import");
    EXPECT_FALSE(f.dialogs.folderRequests[0].canChooseFiles);
    // Stops the test on a timeout, since the optional is dereferenced next.
    ASSERT_TRUE(QTest::qWaitFor([&] { return added.has_value(); }, 20'000));

    EXPECT_EQ(*added, 5);
    EXPECT_EQ(f.state.photos().size(), 5);
    EXPECT_FALSE(f.state.isScanning());
    EXPECT_EQ(f.state.currentScreen(), Screen::browser);
    // Each folder reports its own file count; the loaded count adds up over both.
    EXPECT_TRUE(discovered.contains(3) && discovered.contains(2)) << discovered.size();
    // The last 2 is looked up because a 2 may also turn up before the first folder's 3; the second
    // folder's count has to follow that 3.
    EXPECT_LT(discovered.indexOf(3), discovered.lastIndexOf(2));
    // 3 after the first folder, then 3 + 2 = 5 after the second.
    ASSERT_TRUE(loaded.contains(3) && loaded.contains(5));
    EXPECT_LT(loaded.indexOf(3), loaded.indexOf(5));
    // The dashboard's road shows no "Scanning photos…" of its own.
    EXPECT_FALSE(phases.contains("Scanning photos…"));
    EXPECT_EQ(phases.first(), "Discovering files…");
    EXPECT_TRUE(phases.contains("Loading images…"));
    // The save can still be under way when the callback runs, so the writer is drained before the
    // file is looked for.
    SessionWriter::shared().drain();
    EXPECT_TRUE(QFileInfo::exists(SessionManager::sessionFilePath())) << "saved after the add";
}

TEST(SourceRoads, ACancelledPanelChangesNothing)
{
    Roads f; // the panel answers with no folders
    std::optional<qsizetype> added;
    // Counting signals also catches a scan that starts and stops again, which the final flag would
    // hide.
    QSignalSpy scanning(&f.state, &AppState::isScanningChanged);
    f.roads().importFolders([&](qsizetype n) { added = n; });
    // No event loop runs in between: the callback must have been called, with 0, by the time the
    // road returns.
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(*added, 0);
    EXPECT_EQ(scanning.count(), 0);
    EXPECT_EQ(f.state.currentScreen(), Screen::dashboard);

    std::optional<bool> restored;
    f.roads().restoreFolderAccess([&](bool r) { restored = r; });
    ASSERT_TRUE(restored.has_value());
    EXPECT_FALSE(*restored);
    EXPECT_FALSE(f.state.isRestoringSession());
}

TEST(SourceRoads, TheLibraryReportsEveryHundredthItemAndTheLast)
{
    test::PhotoLibraryFolder library;
    for (int i = 0; i < 250; ++i)
        library.png(QStringLiteral("2024/IMG_%1.png").arg(i), {8, 6});
    library.authorize();
    Roads f;
    // The factory captures the library by reference, which works because the library is declared
    // before the fixture and outlives it.
    f.environment.makeLibraryService = [&] {
        return std::make_shared<PhotoLibraryService>(library.open());
    };
    QList<int> loaded;
    QObject::connect(&f.state, &AppState::scanLoadedCountChanged, &f.state,
                     [&] { loaded.append(f.state.scanLoadedCount()); });

    std::optional<bool> scanned;
    f.roads().importPhotosLibrary([&](bool s) { scanned = s; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanned.has_value(); }, 30'000));
    EXPECT_TRUE(*scanned);
    // Comparing the whole list also rules out a report in between, a repeated one or a leading 0.
    // 250 is no multiple of 100, so it is there as the last item.
    EXPECT_EQ(loaded, (QList<int>{100, 200, 250}));
    EXPECT_EQ(f.state.scanDiscoveredCount(), 250);
    EXPECT_EQ(f.state.photos().size(), 250);
    EXPECT_TRUE(f.state.photos().first().isFromLibrary);
    EXPECT_FALSE(f.state.isScanning());
    EXPECT_EQ(f.state.currentScreen(), Screen::browser);
}

// Fails to bookmark one folder, as a folder that went away meanwhile would.
class RefusingBookmarks final : public Bookmarks {
public:
    // Compared as a prefix, so a folder's path covers the files in it as well. Set it before use:
    // an empty prefix matches any path.
    QString refused;
    std::optional<QByteArray> bookmarkData(const QString& path) override
    {
        if (path.startsWith(refused))
            return std::nullopt;
        return Bookmarks::bookmarkData(path);
    }
};

TEST(SourceRoads, ReGrantingRegistersTheFoldersAndRestoresOverTheList)
{
    const QString kept = writePhotos(QStringLiteral("Pictures/kept"), 2);
    const QString gone = writePhotos(QStringLiteral("Pictures/gone"), 1, 20);
    RefusingBookmarks bookmarks;
    bookmarks.refused = gone;
    SecurityScopedAccessManager access(bookmarks);
    SessionEnvironment session;
    // The same manager serves both the save and the restore below, so the bookmarks made in this
    // test stay in one place.
    session.accessManager = &access;
    {
        // What the last run saved: two photos of the kept folder.
        AppState saved;
        saved.addPhotos({test::filePhoto("k0", kept + "/IMG_0.jpg"),
                         test::filePhoto("k1", kept + "/IMG_1.jpg")});
        // Waits for the file to be written, because the restore below reads it. The saving state
        // then goes out of scope, leaving the file as the source of the two photos.
        SessionManager::saveSessionAndWait(saved, session);
    }

    Roads f({kept, gone});
    f.restores.setSessionEnvironment(session);
    // A photo that is not in the saved session: had the restore merged the lists, three photos
    // would remain instead of two.
    f.state.addPhotos({test::photo({.id = "other", .path = gone + "/IMG_0.jpg"})});
    QStringList phases;
    QList<bool> restoring;
    QObject::connect(&f.state, &AppState::scanPhaseChanged, &f.state,
                     [&] { phases.append(f.state.scanPhase()); });
    QObject::connect(&f.state, &AppState::isRestoringSessionChanged, &f.state,
                     [&] { restoring.append(f.state.isRestoringSession()); });

    std::optional<bool> restored;
    f.roads().restoreFolderAccess([&](bool r) { restored = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return restored.has_value(); }, 20'000));
    EXPECT_TRUE(*restored);
    EXPECT_EQ(f.dialogs.folderRequests.at(0).title, "Import Photos");

    EXPECT_EQ(access.allBookmarks().size(), 1) << "the folder without a bookmark is left out";
    EXPECT_EQ(f.state.photos().size(), 2) << "the saved list replaces the one shown";
    // One start and one end, with no flicker in between.
    EXPECT_EQ(restoring, (QList<bool>{true, false}));
    EXPECT_EQ(phases.first(), "Restoring saved library…");
    EXPECT_TRUE(f.state.scanPhase().isEmpty());
    // Unlike an import, a restore leaves the current screen alone.
    EXPECT_EQ(f.state.currentScreen(), Screen::dashboard);
}

TEST(SourceRoads, ComparisonTilesCompareWithPhotosElseOpenFindDuplicates)
{
    AppState state;
    SourceRoads::compareOrOpenDuplicates(state, ComparisonMode::similarPhotos);
    EXPECT_EQ(state.currentScreen(), Screen::duplicates);
    EXPECT_FALSE(state.isComparing());

    // Leaves the duplicates screen, so that the next check starts from neutral ground.
    state.setCurrentScreen(Screen::dashboard);
    state.addPhotos({test::photo({.id = "a", .path = "/x/a.jpg"}),
                     test::photo({.id = "b", .path = "/x/b.jpg"})});
    SourceRoads::compareOrOpenDuplicates(state, ComparisonMode::duplicateFiles);
    EXPECT_EQ(state.currentScreen(), Screen::results);
    EXPECT_TRUE(state.isComparing());
    // Ends the comparison begun above before the state is destroyed.
    state.stopComparison();
}

} // namespace
} // namespace orvanta
