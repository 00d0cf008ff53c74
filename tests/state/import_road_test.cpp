/*
 * Drives imports from a folder and from a photo library into an AppState and checks what the state
 * shows during the import and after it. The tests start an import and then process events
 * themselves, so that the worker's results can arrive; callbacks in the options note the outcome
 * in local variables. PhaseLog has to be attached before the import starts, because the first
 * phase is set inside that call.
 */
#include "sources/photo_library_service.h"
#include "state/app_state.h"
#include "state/import_road.h"
#include "support/fixtures.h"
#include "support/photo_library_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace orvanta {
namespace {

using namespace std::chrono_literals;

// Processes events in slices of up to 20 ms until the condition holds or 20 seconds have passed.
// The last call to done() decides the result, so a condition met during the final slice still
// counts.
bool waitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

// Every phase text the road shows, in order, without repeats.
struct PhaseLog {
    explicit PhaseLog(AppState& state)
    {
        // The lambda keeps the address of this log, so the log has to stay in place, neither
        // copied nor moved, while phases can still change.
        QObject::connect(&state, &AppState::scanPhaseChanged, &state,
                         [this, &state] { phases.append(state.scanPhase()); });
    }
    QStringList phases;
};

TEST(ImportRoad, FoldersAreScannedOffTheGuiThreadAddedAndTheScanEnds)
{
    const QString folder = QDir::homePath() + "/Pictures/trip";
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(test::writeJpeg(folder + QStringLiteral("/IMG_%1.jpg").arg(i),
                                    test::patternImage(200, 150, i)));
    AppState state;
    PhaseLog log(state);
    // No list has -1 photos, so a hook that never ran differs from one that saw an empty list.
    int photosWhenAfterAdd = -1;
    std::optional<bool> ended;
    ImportRoadOptions options;
    options.settle = 10ms;
    options.openBrowserWhenDone = true;
    options.afterAdd = [&](AppState& s) {
        photosWhenAfterAdd = static_cast<int>(s.photos().size());
    };
    options.done = [&](bool scanned) { ended = scanned; };

    ImportRoad::importFolders(state, {QUrl::fromLocalFile(folder)}, options);
    // The test has processed no events since the call, so the scanning flag and first phase must
    // be set before importFolders returns.
    EXPECT_TRUE(state.isScanning());
    EXPECT_EQ(state.scanPhase(), ImportRoad::discoveringPhase());
    ASSERT_TRUE(waitFor([&] { return ended.has_value(); }));

    EXPECT_TRUE(*ended);
    EXPECT_EQ(state.photos().size(), 3);
    EXPECT_EQ(photosWhenAfterAdd, 3) << "the owner's refresh and save follow the add";
    EXPECT_FALSE(state.isScanning());
    EXPECT_TRUE(state.scanPhase().isEmpty());
    EXPECT_EQ(state.scanDiscoveredCount(), 3);
    EXPECT_EQ(state.scanLoadedCount(), 3);
    EXPECT_EQ(state.currentScreen(), Screen::browser);
    EXPECT_EQ(log.phases, (QStringList{ImportRoad::discoveringPhase(), ImportRoad::scanningPhase(),
                                       ImportRoad::loadingImagesPhase(), QString()}));
}

TEST(ImportRoad, AnAppStateGoneBeforeTheScanEndsReceivesNothing)
{
    const QString folder = QDir::homePath() + "/Pictures/many";
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(test::writeJpeg(folder + QStringLiteral("/IMG_%1.jpg").arg(i),
                                    test::patternImage(64, 48, i)));
    bool ended = false;
    {
        // The state dies at the end of this block, right after the import starts, while ended
        // lives on outside it and would still record a late done call.
        AppState state;
        ImportRoadOptions options;
        options.done = [&](bool) { ended = true; };
        ImportRoad::importFolders(state, {QUrl::fromLocalFile(folder)}, options);
    }
    // The worker finishes on its own; its progress and result find no state to write into.
    QThread::msleep(300);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
}

TEST(ImportRoad, TheLibraryIsLoadedOnlyWithAccess)
{
    test::PhotoLibraryFolder folder;
    folder.jpeg("2024/IMG_1.jpg");
    folder.jpeg("2024/IMG_2.jpg");

    {
        folder.deny();
        AppState state;
        // Empty means done has not been called. False is a real answer here, so the wait asks for
        // has_value() and not for the value.
        std::optional<bool> ended;
        ImportRoadOptions options;
        options.done = [&](bool scanned) { ended = scanned; };
        ImportRoad::importPhotosLibrary(state, std::make_shared<PhotoLibraryService>(folder.open()),
                                        options);
        ASSERT_TRUE(waitFor([&] { return ended.has_value(); }));
        EXPECT_FALSE(*ended);
        EXPECT_FALSE(state.isScanning()) << "a refusal changes nothing";
        EXPECT_TRUE(state.photos().isEmpty());
    }

    folder.authorize();
    AppState state;
    PhaseLog log(state);
    std::optional<bool> ended;
    ImportRoadOptions options;
    options.settle = 10ms;
    options.done = [&](bool scanned) { ended = scanned; };
    ImportRoad::importPhotosLibrary(state, std::make_shared<PhotoLibraryService>(folder.open()),
                                    options);
    ASSERT_TRUE(waitFor([&] { return ended.has_value(); }));
    EXPECT_TRUE(*ended);
    ASSERT_EQ(state.photos().size(), 2);
    EXPECT_TRUE(state.photos().first().isFromLibrary);
    EXPECT_EQ(state.scanDiscoveredCount(), 2);
    EXPECT_EQ(state.scanLoadedCount(), 2);
    // openBrowserWhenDone is not set here, unlike in the folder test, so the screen must not move
    // when the import ends.
    EXPECT_EQ(state.currentScreen(), Screen::dashboard) << "the browser's road stays put";
    EXPECT_EQ(log.phases,
              (QStringList{ImportRoad::loadingLibraryPhase(), ImportRoad::preparingPhase(),
                           ImportRoad::loadingImagesPhase(), QString()}));
}

} // namespace
} // namespace orvanta
