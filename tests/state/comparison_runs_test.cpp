/*
 * Runs whole comparisons through AppState and checks what reaches the state during a run, at its
 * end, and after a cancel. RunFixture gives the state engines whose feature phase is scripted: a
 * phase may block on a Gate while the test changes the state, then go on once the gate opens. The
 * clusters map decides which photos come out alike. Tests start a run, act while it is held, open
 * the gate, call waitIdle() and only then look at groups and hashes.
 */
#include "state/app_state.h"

#include "comparison/comparison_analysis_cache.h"
#include "comparison/comparison_engine.h"
#include "state_fakes.h"
#include "state_fixtures.h"
#include "support/file_tree.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>

namespace orvanta {
namespace {

using test::Gate;
using test::spinUntil;

// Prints that are alike exactly when they carry the same cluster number.
class ClusterPrint : public FeaturePrintObservation {
public:
    explicit ClusterPrint(int cluster)
        : m_cluster(cluster)
    {
    }
    std::optional<float> computeDistance(const FeaturePrintObservation& other) const override
    {
        // The cast is unchecked and holds because the scripted phase makes only ClusterPrint
        // objects. Equal numbers give distance 0, others 100, with nothing in between.
        return static_cast<const ClusterPrint&>(other).m_cluster == m_cluster ? 0.0f : 100.0f;
    }

private:
    int m_cluster;
};

PhotoItem image(const QString& id, PhotoItem::MediaType type = PhotoItem::MediaType::image)
{
    PhotoItem item = test::photo(id);
    item.mediaType = type;
    return item;
}

QList<QStringList> members(const GroupList& groups)
{
    QList<QStringList> result;
    for (const PhotoGroup& group : groups) {
        QStringList ids = test::idsOf(group.photos);
        // Ids are sorted within a group, but the groups keep their order, so expectations still
        // depend on which group comes first.
        ids.sort();
        result.append(ids);
    }
    return result;
}

// A state whose runs use engines with a scripted feature phase: `phases[k]` serves the k-th
// run (the last one serves the rest). A phase makes one print per photo from `clusters`.
struct RunFixture {
    using Phase = std::function<void(const QList<PhotoItem>&, ComparisonRunContext&)>;

    RunFixture()
    {
        state.setComparisonEngineFactory([this] {
            auto engine = std::make_shared<ComparisonEngine>();
            // The cache file lies in the fixture's own tree, so one test's stored analyses do not
            // reach another.
            engine->setAnalysisCache(&cache);
            // The number is fixed when the engine is made, so an engine keeps its own phase even
            // if a later run starts before it reaches that phase.
            const int k = runCount++;
            engine->setFeaturePhase([this, k](const QList<PhotoItem>& photos,
                                              const ComparisonSettings&,
                                              ComparisonRunContext& run) {
                // With two phases, the third engine has k = 2 and is held to index 1, the last.
                // With no phases the script is skipped and only prints are made.
                if (!phases.isEmpty())
                    phases[std::min<qsizetype>(k, phases.size() - 1)](photos, run);
                FeatureMap features;
                // A photo missing from the map gets a negative number that depends on how many
                // prints exist already: -1 for the first print, -3 for the third. A constant
                // default would make all unlisted photos alike and group them.
                for (const PhotoItem& photo : photos)
                    features.insert(photo.id, std::make_shared<const ClusterPrint>(
                                                  clusters.value(photo.id, -1 - features.size())));
                return features;
            });
            engines.append(engine);
            return engine;
        });
        ComparisonSettings settings = state.comparisonSettings();
        settings.method = ComparisonMethod::subjects;
        settings.timeGap = 0;
        state.setComparisonSettings(settings);
    }

    bool waitIdle()
    {
        // isComparing() alone is not enough: after a stop or restart the state has let go of an
        // engine that may still be working, so each engine made so far must have ended too.
        return spinUntil([&] {
            if (state.isComparing())
                return false;
            for (const auto& engine : engines)
                if (engine->isRunning())
                    return false;
            return true;
        });
    }

    // Order matters here: the cache needs the tree's path, and the engines hold a pointer to the
    // cache. Phases and clusters are read while a run is at work and are destroyed before the
    // state, so a test has to be idle before the fixture goes away.
    test::FileTree tree;
    ComparisonAnalysisCache cache{ComparisonAnalysisCache::kDefaultMaxStoredBytes,
                                  tree.path("cache.plist")};
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    QList<Phase> phases;
    QHash<QString, int> clusters;
    std::atomic<int> runCount = 0;
    QList<ComparisonEnginePtr> engines;
};

TEST(ComparisonRuns, ASimilarRunLeavesVideosOutAndEndsWithItsFigures)
{
    RunFixture f;
    PhotoList list;
    // p0 to p2 are videos, which leaves seven of the ten for the comparison.
    for (int i = 0; i < 10; ++i)
        list.append(image(QStringLiteral("p%1").arg(i),
                          i < 3 ? PhotoItem::MediaType::video : PhotoItem::MediaType::image));
    f.state.addPhotos(list);
    f.clusters = {{"p3", 1}, {"p4", 1}, {"p5", 2}, {"p6", 2}};
    // Starts at a value no list size can have, so a phase that never ran is told apart from an
    // empty one.
    qsizetype compared = -1;
    f.phases = {
        [&](const QList<PhotoItem>& photos, ComparisonRunContext&) { compared = photos.size(); }};
    // An old group and a summary are put in place so that their clearing at the start can be seen.
    f.state.setGroups({test::group("old", {"p3", "p4"})});
    f.state.setCleanupSummary(CleanupSummary{});

    f.state.startComparison(ComparisonMode::similarPhotos);
    // From here to the wait, the checks run straight after the start call, so these values must be
    // set by the call itself and not by the run's later progress.
    EXPECT_TRUE(f.state.isComparing());
    EXPECT_EQ(f.state.totalPhotosToProcess(), 7);
    EXPECT_EQ(f.state.comparisonPhase(), "Preparing comparison…");
    EXPECT_TRUE(f.state.groups().isEmpty());
    EXPECT_FALSE(f.state.cleanupSummary());
    EXPECT_EQ(f.state.currentScreen(), Screen::results);
    EXPECT_TRUE(f.state.currentComparisonTask());
    EXPECT_TRUE(f.state.currentProgressTask());

    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(compared, 7);
    EXPECT_EQ(f.state.photosProcessed(), 7);
    EXPECT_EQ(f.state.comparisonProgress(), 1.0);
    EXPECT_EQ(f.state.comparisonPhase(), "");
    // p7 to p9 have no cluster number and thus no partner, so they appear in no group.
    EXPECT_EQ(members(f.state.groups()), (QList<QStringList>{{"p3", "p4"}, {"p5", "p6"}}));
    EXPECT_EQ(f.state.lastComparisonEngine(), f.engines.last());
    EXPECT_EQ(f.state.comparisonSettings().mode, ComparisonMode::similarPhotos);
}

TEST(ComparisonRuns, ARestartCancelsTheFirstRunAndNothingOfItIsWritten)
{
    RunFixture f;
    f.state.addPhotos({image("a"), image("b"), image("c"), image("d")});
    auto gate = std::make_shared<Gate>();
    // The first phase is held at the gate until after the restart, and then still reports a hash
    // for "a", which must not reach the list.
    f.phases = {[&](const QList<PhotoItem>&, ComparisonRunContext& run) {
                    gate->wait();
                    run.progress.addComputedHashes({{"a", "first"}});
                },
                [&](const QList<PhotoItem>&, ComparisonRunContext& run) {
                    run.progress.addComputedHashes({{"c", "second"}});
                }};
    f.clusters = {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}};

    f.state.startComparison(ComparisonMode::similarPhotos);
    // Waiting for the first engine pins it to phase 0. Without this the second run could be the
    // one to take the gated phase, and engines[1] below would not be the second run's.
    ASSERT_TRUE(spinUntil([&] { return f.runCount == 1; })) << "the first engine is at work";
    const TaskHandlePtr firstTask = f.state.currentComparisonTask();
    const TaskHandlePtr firstProgress = f.state.currentProgressTask();
    // The first phase reads this map only after the gate opens, so it can be replaced while that
    // run is held.
    f.clusters = {{"c", 2}, {"d", 2}};
    f.state.startComparison(ComparisonMode::similarPhotos);
    EXPECT_TRUE(firstTask->isCancelled());
    EXPECT_TRUE(firstProgress->isCancelled());
    EXPECT_NE(f.state.currentComparisonTask(), firstTask);
    EXPECT_NE(f.state.currentProgressTask(), firstProgress);

    // The first run ends once cancelled, before the second is waited for: with one thread in
    // the pool (one core), the second starts only when the first has let its thread go.
    gate->open();
    ASSERT_TRUE(spinUntil([&] { return !f.state.isComparing(); }));
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(members(f.state.groups()), (QList<QStringList>{{"c", "d"}}));
    EXPECT_FALSE(f.state.photos()[0].sha256) << "the first run's hash never arrives";
    EXPECT_EQ(f.state.photos()[2].sha256, "second");
    EXPECT_EQ(f.state.lastComparisonEngine(), f.engines[1]);
}

TEST(ComparisonRuns, ProgressIsCopiedAtMostTenTimesASecondAndOnlyWhenItChanged)
{
    RunFixture f;
    f.state.addPhotos({image("a"), image("b")});
    f.phases = {[&](const QList<PhotoItem>&, ComparisonRunContext& run) {
        // At least 300 ms of work with a new value about every millisecond, far faster than the
        // state is meant to copy.
        for (int i = 1; i <= 300; ++i) {
            run.progress.setProgress(i / 1000.0);
            QThread::msleep(1);
        }
    }};
    int stateProgress = 0;
    int engineUpdates = 0;
    QObject::connect(&f.state, &AppState::comparisonProgressChanged, [&] { ++stateProgress; });

    // Started before the run, so the measured time covers all of it. If 350 ms pass, the limit
    // below is 3 + 3 = 6 changes, against some 300 steps in the engine.
    QElapsedTimer elapsed;
    elapsed.start();
    f.state.startComparison(ComparisonMode::similarPhotos);
    ASSERT_TRUE(spinUntil([&] { return f.runCount == 1; }));
    // The engine exists only once the factory has been called, so its earliest updates may go
    // uncounted; the check below therefore asks for just over 100 of the 300.
    QObject::connect(f.engines.last().get(), &ComparisonEngine::progressChanged,
                     [&] { ++engineUpdates; });
    ASSERT_TRUE(f.waitIdle());

    EXPECT_GT(engineUpdates, 100);
    // Start, one copy per tick, end.
    EXPECT_LE(stateProgress, elapsed.elapsed() / 100 + 3);
    EXPECT_GE(stateProgress, 2);
}

TEST(ComparisonRuns, ADuplicateRunKeepsTheLastSimilarEngineAndAnEmptyListStillSwitches)
{
    RunFixture f;
    f.state.addPhotos({image("a"), image("b")});
    f.state.startComparison(ComparisonMode::similarPhotos);
    ASSERT_TRUE(f.waitIdle());
    const ComparisonEnginePtr similar = f.state.lastComparisonEngine();
    ASSERT_TRUE(similar);

    f.state.startComparison(ComparisonMode::duplicateFiles);
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(f.state.lastComparisonEngine(), similar);
    EXPECT_EQ(f.state.comparisonSettings().mode, ComparisonMode::duplicateFiles);

    f.state.clearPhotoList();
    // Leaves the results screen, and the next line adds a group, so that the start on an empty
    // list has something to switch and something to clear.
    f.state.setCurrentScreen(Screen::dashboard);
    f.state.setGroups({test::group("g", {"x", "y"})});
    f.state.startComparison(ComparisonMode::seriesOfShots);
    EXPECT_TRUE(f.state.groups().isEmpty());
    EXPECT_EQ(f.state.currentScreen(), Screen::results);
    ASSERT_TRUE(f.waitIdle());
    EXPECT_TRUE(f.state.groups().isEmpty());
}

TEST(ComparisonRuns, StoppingOrClearingTheListEndsTheRunWithoutResult)
{
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "clear" : "stop");
        RunFixture f;
        f.state.addPhotos({image("a"), image("b")});
        f.clusters = {{"a", 1}, {"b", 1}};
        auto gate = std::make_shared<Gate>();
        f.phases = {[&](const QList<PhotoItem>&, ComparisonRunContext& run) {
            // Reported before the wait, so the test can see 0.5 arrive in the state and know the
            // run is under way when it is stopped.
            run.progress.setProgress(0.5);
            gate->wait();
            // Comes after the stop or the clearing, so this hash belongs to a run that no longer
            // counts.
            run.progress.addComputedHashes({{"a", "hash"}});
        }};
        f.state.startComparison(ComparisonMode::similarPhotos);
        ASSERT_TRUE(spinUntil([&] { return f.state.comparisonProgress() == 0.5; }));

        if (clear) {
            f.state.clearPhotoList();
        } else {
            f.state.stopComparison();
            EXPECT_EQ(f.state.comparisonETA(), 0);
            EXPECT_EQ(f.state.totalPhotosToProcess(), 0);
        }
        EXPECT_FALSE(f.state.isComparing());
        EXPECT_EQ(f.state.comparisonProgress(), 0);
        EXPECT_EQ(f.state.photosProcessed(), 0);
        EXPECT_EQ(f.state.comparisonPhase(), "");
        EXPECT_FALSE(f.state.currentComparisonTask());
        EXPECT_EQ(f.state.currentScreen(), Screen::results);

        gate->open();
        ASSERT_TRUE(f.waitIdle());
        // Delivers what the ended run may still have queued, so a late result would show up before
        // the checks and not after them.
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.state.groups().isEmpty());
        EXPECT_FALSE(f.state.lastComparisonEngine());
        EXPECT_EQ(f.state.comparisonProgress(), 0);
        // After clearing there is no first photo to look at.
        if (!clear) {
            EXPECT_FALSE(f.state.photos()[0].sha256);
        }
    }
}

TEST(ComparisonRuns, ChangesToTheListDuringARunHoldInItsGroupsAndHashes)
{
    RunFixture f;
    f.state.addPhotos({image("a"), image("b"), image("c"), image("d")});
    f.clusters = {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 2}};
    auto gate = std::make_shared<Gate>();
    f.phases = {[&](const QList<PhotoItem>&, ComparisonRunContext& run) {
        gate->wait();
        run.progress.addComputedHashes({{"a", "ha"}, {"b", "hb"}, {"d", "hd"}});
    }};
    f.state.startComparison(ComparisonMode::similarPhotos);
    // Done while the run is held at the gate, so the engine still works on the list as it was at
    // the start.
    f.state.removePhotos({"b"});
    f.state.toggleLock("c");
    gate->open();
    ASSERT_TRUE(f.waitIdle());

    // Cluster 1 held a, b and c; without the removed "b" it is {a, c}. "d" is alone in cluster 2
    // and forms no group.
    EXPECT_EQ(members(f.state.groups()), (QList<QStringList>{{"a", "c"}}));
    for (const PhotoItem& copy : f.state.groups()[0].photos)
        EXPECT_EQ(copy.isLocked, copy.id == u"c") << "a lock set meanwhile holds";
    EXPECT_EQ(test::idsOf(f.state.photos()), (QStringList{"a", "c", "d"}));
    EXPECT_EQ(f.state.photos()[0].sha256, "ha");
    // "d" was at position 3 when the run began and is at 2 now, so hashes have to be matched by id
    // and not by position. The hash of "b" finds no photo.
    EXPECT_EQ(f.state.photos()[2].sha256, "hd");
}

TEST(ComparisonRuns, ALockSetByAListenerOfTheHashesHoldsInTheGroups)
{
    RunFixture f;
    f.state.addPhotos({image("a"), image("b"), image("c")});
    f.clusters = {{"a", 1}, {"b", 1}, {"c", 1}};
    f.phases = {[&](const QList<PhotoItem>&, ComparisonRunContext& run) {
        run.progress.addComputedHashes({{"a", "ha"}});
    }};
    // Locks c as the hashes are announced, before the groups are stored.
    QObject::connect(&f.state, &AppState::photosChanged, [&] {
        // Waits for the first hash, and the lock test ends the recursion: toggleLock emits
        // photosChanged again, and a second toggle would undo the lock.
        if (f.state.photos()[0].sha256 && !f.state.photos()[2].isLocked)
            f.state.toggleLock("c");
    });
    f.state.startComparison(ComparisonMode::similarPhotos);
    ASSERT_TRUE(f.waitIdle());

    // Must be fatal, since the loop below reads the first group.
    ASSERT_EQ(members(f.state.groups()), (QList<QStringList>{{"a", "b", "c"}}));
    for (const PhotoItem& copy : f.state.groups()[0].photos)
        EXPECT_EQ(copy.isLocked, copy.id == u"c") << copy.id.toStdString();
}

TEST(ComparisonRuns, TheSheetComparesLeftAgainstRightInTheTwoListWay)
{
    RunFixture f;
    // Equal contents on one side only are no match; across the sides they are.
    const auto file = [&](const QString& id, const QByteArray& bytes, PhotoItem::SourceSide side) {
        PhotoItem item = image(id);
        item.fileURL = QUrl::fromLocalFile(f.tree.file(id + ".jpg", bytes));
        // Both contents used below are four bytes long, so the sizes cannot tell the files apart
        // and the bytes must decide.
        item.fileSize = bytes.size();
        item.sourceSide = side;
        return item;
    };
    using Side = PhotoItem::SourceSide;
    f.state.setLeftPhotos({file("l1", "same", Side::left), file("l2", "same", Side::left)});
    f.state.setRightPhotos({file("r1", "else", Side::right), file("r2", "else", Side::right),
                            file("r3", "same", Side::right)});
    f.state.setOperatingMode(OperatingMode::sideToSide);
    // The sheet's start takes no mode argument, so the mode is set through the settings first.
    ComparisonSettings settings = f.state.comparisonSettings();
    settings.mode = ComparisonMode::duplicateFiles;
    f.state.setComparisonSettings(settings);

    f.state.compareFromSheet();
    EXPECT_TRUE(f.state.isComparing());
    EXPECT_EQ(f.state.currentScreen(), Screen::results);
    // Unlike startComparison, this way creates no progress task, which is why the progress is
    // still 0 at the end.
    EXPECT_FALSE(f.state.currentProgressTask());
    ASSERT_TRUE(f.waitIdle());

    // r3 matches l1 and l2 across the sides and brings both into one group; r1 and r2 equal each
    // other but have no partner on the left.
    EXPECT_EQ(members(f.state.groups()), (QList<QStringList>{{"l1", "l2", "r3"}}));
    EXPECT_FALSE(f.state.lastComparisonEngine()) << "a duplicate run keeps the previous engine";
    EXPECT_EQ(f.state.comparisonProgress(), 0) << "the sheet's run copies no progress";
}

} // namespace
} // namespace orvanta
