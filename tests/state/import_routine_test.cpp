/*
 * Runs whole imports through ImportRoutine and checks the order in which the state changes, the
 * counts it reports, the choice of a side when there are two lists, and cancelling. Journal
 * listens to the state's signals and keeps screen and scanning changes in one list, so their
 * relative order can be compared, with the phases in another. The completion callback delivers the
 * number of photos added, and the tests wait for it by processing events. Journals and signal
 * connections are set up before the import, or its first changes would be missed.
 */
#include "state/app_state.h"
#include "state/import_routine.h"
#include "state/session_manager.h"
#include "support/file_tree.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <atomic>

namespace orvanta {
namespace {

// The timeout can be shortened by a caller that expects the condition to stay false and only wants
// events processed for a while.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

QList<QUrl> folderWithPhotos(test::FileTree& tree, int count)
{
    const QString folder = tree.folder(QStringLiteral("camera"));
    // ASSERT_EQ cannot stand here, because it returns without a value and this function has to
    // return a list.
    EXPECT_EQ(test::writeCameraTree(folder, count), count);
    return {QUrl::fromLocalFile(folder)};
}

// What the state went through during one import, in order.
struct Journal {
    QStringList events;
    QStringList phases;

    explicit Journal(AppState& state)
    {
        QObject::connect(&state, &AppState::currentScreenChanged, &state,
                         [this, &state] { events.append(toRaw(state.currentScreen())); });
        QObject::connect(&state, &AppState::isScanningChanged, &state, [this, &state] {
            events.append(state.isScanning() ? QStringLiteral("scanning") : QStringLiteral("idle"));
        });
        QObject::connect(&state, &AppState::scanPhaseChanged, &state,
                         [this, &state] { phases.append(state.scanPhase()); });
    }
};

TEST(ImportRoutine, PanelOpensTheBrowserBeforeThePauseAndDropAfterIt)
{
    struct Case {
        const char* name;
        ImportFinish finish;
        Screen startScreen;
        QStringList events;
        QString firstPhase;
    };
    // The finish kinds differ in when the browser opens: a panel import shows it while still
    // scanning, a drop only after going idle. A drop begun on the duplicates screen changes no
    // screen at all, hence just two events.
    const Case cases[] = {
        {"panel",
         ImportFinish::panel(0.05),
         Screen::dashboard,
         {"scanning", "browser", "idle"},
         QStringLiteral("Discovering files…")},
        {"drop",
         ImportFinish::drop(0.05),
         Screen::dashboard,
         {"scanning", "idle", "browser"},
         QStringLiteral("Discovering files…")},
        {"elsewhere",
         ImportFinish::drop(0.05),
         Screen::duplicates,
         {"scanning", "idle"},
         QStringLiteral("Discovering files…")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FileTree tree;
        const QList<QUrl> urls = folderWithPhotos(tree, 3);
        AppState state;
        state.setCurrentScreen(c.startScreen);
        ImportRoutine routine(state);
        // Attached after setCurrentScreen, so that the start screen does not appear among the
        // recorded events.
        Journal journal(state);
        // The callback can report 0, as a cancelled import does, so -1 stands for not called yet.
        qsizetype added = -1;
        routine.importAndAdd(urls, c.finish, [&](qsizetype n) { added = n; });
        ASSERT_TRUE(waitFor([&] { return added >= 0; }));

        EXPECT_EQ(added, 3);
        EXPECT_EQ(state.photos().size(), 3);
        EXPECT_EQ(journal.events, c.events);
        // The panel starts with no phase of its own, the drop with the discovery text; both go
        // through loading and end with none.
        ASSERT_FALSE(journal.phases.isEmpty());
        EXPECT_EQ(journal.phases.first(), c.firstPhase);
        EXPECT_TRUE(journal.phases.contains(QStringLiteral("Loading images…")));
        EXPECT_EQ(journal.phases.last(), QString());
        EXPECT_EQ(state.scanLoadedCount(), 0);
        // The session was saved with the new list.
        EXPECT_TRUE(waitFor([] { return QFile::exists(SessionManager::sessionFilePath()); }));
    }
}

TEST(ImportRoutine, ProgressCountsReachTheStateInOrder)
{
    test::FileTree tree;
    // 130 is more than one batch of 100, so the loaded count has to pass through a value in
    // between.
    const QList<QUrl> urls = folderWithPhotos(tree, 130);
    AppState state;
    ImportRoutine routine(state);
    QList<int> discovered;
    QList<int> loaded;
    QObject::connect(&state, &AppState::scanDiscoveredCountChanged, &state,
                     [&] { discovered.append(state.scanDiscoveredCount()); });
    QObject::connect(&state, &AppState::scanLoadedCountChanged, &state,
                     [&] { loaded.append(state.scanLoadedCount()); });
    bool finished = false;
    routine.importAndAdd(urls, ImportFinish::panel(0), [&](qsizetype) { finished = true; });
    ASSERT_TRUE(waitFor([&] { return finished; }));

    EXPECT_EQ(discovered.first(), 130);
    // Two batches (100, then 30), then the reset when the overlay goes.
    EXPECT_EQ(loaded, (QList<int>{100, 130, 0}));
}

TEST(ImportRoutine, TwoListsAskForTheSideAndRemovalTakesItemsOutOfIt)
{
    test::FileTree tree;
    const QList<QUrl> urls = folderWithPhotos(tree, 2);
    AppState state;
    state.setOperatingMode(OperatingMode::sideToSide);
    ImportRoutine routine(state);

    {
        // The answer is an index into the buttons checked below: 0 is left, 1 is right, 2 is
        // Cancel.
        test::ScriptedDialogs dialogs(/*answer=*/2); // Cancel
        qsizetype added = -1;
        routine.importAndAdd(urls, ImportFinish::drop(0), [&](qsizetype n) { added = n; });
        // There is no wait before this check: on Cancel the callback has to run before
        // importAndAdd returns.
        EXPECT_EQ(added, 0);
        EXPECT_FALSE(state.isScanning());
        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_EQ(dialogs.questions.first().buttons,
                  (QStringList{"Add to the Left List", "Add to the Right List", "Cancel"}));
    }

    test::ScriptedDialogs dialogs(/*answer=*/1); // right
    qsizetype added = -1;
    routine.importAndAdd(urls, ImportFinish::drop(0), [&](qsizetype n) { added = n; });
    ASSERT_TRUE(waitFor([&] { return added >= 0; }));
    EXPECT_EQ(added, 2);
    EXPECT_EQ(state.photos().size(), 2);
    EXPECT_TRUE(state.leftPhotos().isEmpty());
    ASSERT_EQ(state.rightPhotos().size(), 2);
    for (const PhotoItem& item : state.rightPhotos())
        EXPECT_EQ(item.sourceSide, PhotoItem::SourceSide::right);

    // Removal by id has to reach the side list as well as the main one: both go from two photos to
    // one and must keep the same one.
    state.removePhotos({state.photos().first().id});
    EXPECT_EQ(state.rightPhotos().size(), 1);
    EXPECT_EQ(state.rightPhotos().first().id, state.photos().first().id);
    state.clearPhotoList();
    EXPECT_TRUE(state.rightPhotos().isEmpty());
}

TEST(ImportRoutine, CancelLeavesTheScanningStateAtOnceAndAddsNothing)
{
    test::FileTree tree;
    const QList<QUrl> urls = folderWithPhotos(tree, 40);
    AppState state;
    ImportRoutine routine(state);
    // Atomic, so that load may run on another thread while the test reads the count.
    std::atomic<int> loads = 0;
    ImportEnvironment environment;
    environment.load = [&](const QUrl& url) -> std::optional<PhotoItem> {
        ++loads;
        // Each load takes at least 20 ms, which gives cancel time to arrive before all 40 photos
        // are through.
        QThread::msleep(20);
        PhotoItem item;
        item.id = url.fileName();
        item.fileURL = url;
        item.fileName = url.fileName();
        return item;
    };
    routine.setImportEnvironment(environment);
    qsizetype added = -1;
    routine.importAndAdd(urls, ImportFinish::drop(0), [&](qsizetype n) { added = n; });
    // Waiting for the first load makes cancel meet an import that is already loading.
    ASSERT_TRUE(waitFor([&] { return loads > 0; }));
    routine.cancel();

    // No events are processed after cancel, so it must reset the state and report 0 itself before
    // it returns.
    EXPECT_FALSE(state.isScanning());
    EXPECT_EQ(state.scanPhase(), QString());
    EXPECT_EQ(added, 0);
    EXPECT_EQ(routine.runningCount(), 0);
    // What the importer still hands back is dropped.
    const int seen = loads;
    // The condition never holds, so this just processes events for 600 ms and lets late results
    // arrive.
    waitFor([&] { return false; }, 600);
    // Fewer than 40 loads shows that the remaining ones were given up. A load under way at cancel
    // may still be counted, so the total may grow past seen.
    EXPECT_LT(loads, 40);
    EXPECT_GE(loads, seen);
    EXPECT_TRUE(state.photos().isEmpty());
    EXPECT_FALSE(state.isScanning());
}

} // namespace
} // namespace orvanta
