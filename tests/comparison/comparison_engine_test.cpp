/*
 * Runs the comparison engine from compare to the finished groups, and checks regrouping, stopped
 * and superseded runs, the time estimate and the change signals. The fixture can put its own
 * function in place of the feature phase, so features are known in advance and a Gate can hold a
 * run at that point while the test acts. A test has to keep processing events while a run is under
 * way, mostly through await, before it reads the engine's final state. The fixture also gives the
 * engine a cache in a temporary tree, apart from the shared one.
 */
#include "comparison/comparison_engine.h"

#include "comparison/comparison_analysis_cache.h"
#include "support/file_tree.h"
#include "support/photo_builder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cmath>
#include <condition_variable>
#include <mutex>

namespace orvanta {
namespace {

using namespace std::chrono_literals;

// A print whose distance to another is read from a table of similarities by photo position.
class TablePrint : public FeaturePrintObservation {
public:
    TablePrint(int index, std::shared_ptr<const std::map<std::pair<int, int>, double>> table)
        : m_index(index)
        , m_table(std::move(table))
    {
    }
    // Turns the table's similarity into a distance as -10 · ln(s), the inverse of s = exp(-d /
    // 10), so the scores in the tests come out as the numbers in the table: 0.95 becomes about
    // 0.51, and 0.1 about 23.
    std::optional<float> computeDistance(const FeaturePrintObservation& other) const override
    {
        const int j = static_cast<const TablePrint&>(other).m_index;
        // The table holds each pair with the smaller index first, so sorting the two makes the
        // distance the same from either side.
        const auto it = m_table->find({std::min(m_index, j), std::max(m_index, j)});
        const double similarity = it == m_table->end() ? 0.1 : it->second;
        return static_cast<float>(-10 * std::log(similarity));
    }

private:
    int m_index;
    std::shared_ptr<const std::map<std::pair<int, int>, double>> m_table;
};

// Opens when told to; lets a test hold a run in its feature phase.
class Gate {
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // The gate stays open once opened, and the flag is checked under the lock, so it does not
    // matter whether open or wait comes first. The 60 seconds keep a failed test from hanging for
    // good.
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, 60s, [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Counts the emissions of one signal.
struct SignalCount {
    // The slot keeps this object's address, so the counter must stay where it is for as long as
    // the engine may emit the signal.
    template <class Signal>
    SignalCount(ComparisonEngine* engine, Signal signal)
    {
        QObject::connect(engine, signal, engine, [this] { ++value; });
    }
    int count() const { return value; }
    int value = 0;
};

// Processes events while waiting, so that whatever a run posts to this thread can be delivered. A
// cancelled or overdue future gives an empty T instead of asking for a result that may not exist;
// a caller that must tell this from an empty answer has to check the future itself.
template <class T>
T await(const QFuture<T>& future)
{
    QDeadlineTimer deadline(60s);
    while (!future.isFinished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    EXPECT_TRUE(future.isFinished());
    return future.isFinished() && !future.isCanceled() ? future.result() : T{};
}

// Taken at noon on New Year's Day 2024, plus the given seconds.
PhotoItem photo(const QString& id, PhotoItem::MediaType type = PhotoItem::MediaType::image,
                qint64 secondsAfterNoon = 0)
{
    return test::photo(
        {.id = id,
         .mediaType = type,
         .created = QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC).addSecs(secondsAfterNoon)});
}

// Keeps the order of the groups and of the photos in them, so the comparisons also fix which photo
// leads a group.
QList<QStringList> members(const QList<PhotoGroup>& groups)
{
    QList<QStringList> result;
    for (const PhotoGroup& group : groups) {
        QStringList ids;
        for (const PhotoItem& p : group.photos)
            ids << p.id;
        result << ids;
    }
    return result;
}

// The order of the members matters: the cache takes its path from tree, and the engine is declared
// after the cache it points to, so it is destroyed first.
class Engine : public testing::Test {
protected:
    // Six photos whose similarities are set by a table: 0, 1, 2 alike; 3–4 and 4–5 less so.
    void useSimilarityTable()
    {
        auto table = std::make_shared<std::map<std::pair<int, int>, double>>(
            std::map<std::pair<int, int>, double>{{{0, 1}, 0.95},
                                                  {{0, 2}, 0.9},
                                                  {{1, 2}, 0.88},
                                                  {{3, 4}, 0.7},
                                                  {{4, 5}, 0.6},
                                                  {{3, 5}, 0.45}});
        for (int k = 0; k < 6; ++k) {
            photos << photo(QStringLiteral("p%1").arg(k));
            features.insert(photos.last().id, std::make_shared<const TablePrint>(k, table));
        }
        settings.method = ComparisonMethod::subjects;
        settings.timeGap = 0;
        engine.setFeaturePhase(
            [this](const QList<PhotoItem>&, const ComparisonSettings&, ComparisonRunContext&) {
                if (gate)
                    gate->wait();
                return features;
            });
    }

    QStringList phases() { return phaseLog; }

    void SetUp() override
    {
        engine.setAnalysisCache(&cache);
        // Also records the empty phase at the end of a run, which is why the expected lists close
        // with an empty string.
        QObject::connect(&engine, &ComparisonEngine::currentPhaseChanged, &engine,
                         [this] { phaseLog << engine.currentPhase(); });
    }

    test::FileTree tree;
    ComparisonAnalysisCache cache{ComparisonAnalysisCache::kDefaultMaxStoredBytes,
                                  tree.path("cache.plist")};
    ComparisonEngine engine;
    ComparisonSettings settings;
    QList<PhotoItem> photos;
    FeatureMap features;
    std::shared_ptr<Gate> gate;
    QStringList phaseLog;
};

TEST_F(Engine, StartsIdle)
{
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(engine.progress(), 0);
    EXPECT_EQ(engine.photosProcessed(), 0);
    EXPECT_EQ(engine.totalPhotos(), 0);
    EXPECT_EQ(engine.estimatedTimeRemaining(), 0);
    EXPECT_EQ(engine.currentPhase(), "");
    EXPECT_FALSE(engine.startTime());
    EXPECT_FALSE(engine.currentTask());
    EXPECT_TRUE(engine.pairwiseSimilarities().isEmpty());
    EXPECT_TRUE(engine.lastComparedPhotos().isEmpty());
    EXPECT_EQ(engine.lastMode(), ComparisonMode::similarPhotos);
    EXPECT_TRUE(engine.computedHashes().isEmpty());
    EXPECT_TRUE(engine.regroup(50).isEmpty());
}

TEST_F(Engine, SimilarRunStoresPairsFromHalfUpAndGroupsAtTheLevel)
{
    useSimilarityTable();
    photos << photo("clip", PhotoItem::MediaType::video);
    // The level is a percentage: 85 means 0.85, which the pairs at 0.95, 0.9 and 0.88 reach and
    // the one at 0.7 does not.
    settings.matchingLevel = 85;
    const QList<PhotoGroup> groups = await(engine.compare(photos, settings));

    EXPECT_EQ(members(groups), (QList<QStringList>{{"p0", "p1", "p2"}}));
    // The score averages the leading photo's similarities to the others, here 0.925; the 0.88
    // between p1 and p2 does not enter.
    EXPECT_NEAR(groups.value(0).similarityScore, (0.95 + 0.9) / 2, 1e-6);
    EXPECT_EQ(engine.lastComparedPhotos().size(), 6) << "videos are left out";
    EXPECT_EQ(engine.pairwiseSimilarities().size(), 5);
    // The totals count pairs in this mode: six photos give 6 × 5 / 2 = 15.
    EXPECT_EQ(engine.totalPhotos(), 15);
    EXPECT_EQ(engine.photosProcessed(), 15);
    EXPECT_EQ(engine.progress(), 1.0);
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(phases(), (QStringList{"Analyzing photos…", "Comparing pairs…", ""}));
    ASSERT_TRUE(engine.currentTask());
    EXPECT_TRUE(engine.currentTask()->result.isFinished());

    // Regrouping uses the stored pairs alone.
    engine.setFeaturePhase({});
    // p3 and p5 have no stored pair, as 0.45 is below half, but they share a group because both
    // match p4, which leads it.
    EXPECT_EQ(members(engine.regroup(50)),
              (QList<QStringList>{{"p0", "p1", "p2"}, {"p4", "p3", "p5"}}));
    // Going below 50 adds nothing, since pairs under one half were not kept by the run.
    EXPECT_EQ(members(engine.regroup(30)), members(engine.regroup(50)));
    EXPECT_EQ(members(engine.regroup(65)), (QList<QStringList>{{"p0", "p1", "p2"}, {"p3", "p4"}}));
    EXPECT_TRUE(engine.regroup(99).isEmpty());
    EXPECT_EQ(engine.pairwiseSimilarities().size(), 5);
}

TEST_F(Engine, SimilarPhotosNeverGroupAFileWithItself)
{
    // The photos in this test all get this same feature, so nothing but the identity of the file
    // can keep two of them apart.
    QByteArray ramp(64, Qt::Uninitialized);
    for (int k = 0; k < 64; ++k)
        ramp[k] = static_cast<char>(k * 3);
    auto filePhoto = [&](const QString& id, const QString& path) {
        PhotoItem item = photo(id);
        item.fileURL = QUrl::fromLocalFile(path);
        features.insert(id, ramp);
        return item;
    };
    const QString original = tree.file("a/IMG_1.JPG", "x");
    const QString copy = tree.file("b/IMG_1.JPG", "x");
    // Three ways to name one file: its plain path, a hard link and a path with a dot segment.
    // Comparing path texts would not show that they are the same.
    photos = {filePhoto("original", original),
              filePhoto("hard link", tree.hardLink("c/IMG_1.JPG", "a/IMG_1.JPG")),
              filePhoto("dotted", tree.path("a/./IMG_1.JPG"))};
    settings.timeGap = 0;
    engine.setFeaturePhase([this](const QList<PhotoItem>&, const ComparisonSettings&,
                                  ComparisonRunContext&) { return features; });
    EXPECT_TRUE(await(engine.compare(photos, settings)).isEmpty());
    EXPECT_EQ(engine.totalPhotos(), 3) << "still visited";

    photos << filePhoto("copy", copy);
    // The copy has equal bytes but is a file of its own, so it groups with the original, while the
    // other names of the original stay out.
    EXPECT_EQ(members(await(engine.compare(photos, settings))),
              (QList<QStringList>{{"original", "copy"}}));
}

TEST_F(Engine, DropsVideosOnlyWhenLookingForSimilarPhotos)
{
    const QList<PhotoItem> videos = {photo("v1", PhotoItem::MediaType::video, 0),
                                     photo("v2", PhotoItem::MediaType::video, 10)};
    EXPECT_TRUE(await(engine.compare(videos, settings)).isEmpty());
    EXPECT_EQ(engine.totalPhotos(), 0);
    EXPECT_TRUE(engine.lastComparedPhotos().isEmpty());

    settings.mode = ComparisonMode::seriesOfShots;
    // The videos are 10 seconds apart, within the default gap of 60, so they form one series.
    const QList<PhotoGroup> groups = await(engine.compare(videos, settings));
    EXPECT_EQ(members(groups), (QList<QStringList>{{"v1", "v2"}}));
    EXPECT_EQ(engine.lastComparedPhotos().size(), 2);
    EXPECT_EQ(engine.lastMode(), ComparisonMode::seriesOfShots);
    // A series run stores no pairs, so there is nothing to regroup.
    EXPECT_TRUE(engine.regroup(50).isEmpty());
}

TEST_F(Engine, ANewRunStartsFromEmptyPairsAndHashes)
{
    useSimilarityTable();
    await(engine.compare(photos, settings));
    ASSERT_FALSE(engine.pairwiseSimilarities().isEmpty());
    const QString file = tree.file("a.jpg", "bytes");
    PhotoItem item = photo("file");
    item.fileURL = QUrl::fromLocalFile(file);
    item.fileSize = 5;
    settings.mode = ComparisonMode::duplicateFiles;
    await(engine.compare({item}, settings));
    ASSERT_EQ(engine.computedHashes().size(), 1);

    SignalCount pairsSpy(&engine, &ComparisonEngine::pairwiseSimilaritiesChanged);
    settings.mode = ComparisonMode::seriesOfShots;
    const QFuture<QList<PhotoGroup>> result = engine.compare(photos, settings);
    // These checks come before the test processes any event, so compare itself must clear the old
    // results and set the new total before it returns.
    EXPECT_TRUE(engine.isRunning());
    EXPECT_TRUE(engine.pairwiseSimilarities().isEmpty());
    EXPECT_TRUE(engine.computedHashes().isEmpty());
    EXPECT_EQ(pairsSpy.count(), 1);
    EXPECT_EQ(engine.totalPhotos(), 6);
    await(result);
}

TEST_F(Engine, DuplicateRunLeavesComputedHashesAndClearsThePhase)
{
    const QString a = tree.file("a.jpg", "twin");
    const QString b = tree.file("b.jpg", "twin");
    QList<PhotoItem> files;
    for (const QString& path : {a, b}) {
        PhotoItem item = photo(QFileInfo(path).fileName());
        item.fileURL = QUrl::fromLocalFile(path);
        item.fileSize = 4;
        files << item;
    }
    settings.mode = ComparisonMode::duplicateFiles;
    QFuture<QList<PhotoGroup>> result = engine.compare(files, settings);
    result.cancel(); // the caller stops waiting; the run goes on to its end
    QDeadlineTimer deadline(60s);
    while (engine.isRunning() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(engine.computedHashes().size(), 2);
    EXPECT_EQ(engine.computedHashes().value("a.jpg"), engine.computedHashes().value("b.jpg"));
    EXPECT_EQ(phases(), (QStringList{"Computing file hashes…", "Hashing 2 files…", ""}));
    EXPECT_EQ(engine.progress(), 1.0);
    EXPECT_EQ(engine.photosProcessed(), 2);
}

TEST_F(Engine, ARunStoppedThroughItsTaskKeepsWhatItScored)
{
    useSimilarityTable();
    gate = std::make_shared<Gate>();
    const QFuture<QList<PhotoGroup>> result = engine.compare(photos, settings);
    // The gate is still shut, so the stop arrives before a pair is scored and the kept result is
    // empty. Even so the run ends in the finished state, with progress at 1.
    engine.currentTask()->cancel();
    gate->open();
    EXPECT_TRUE(await(result).isEmpty());
    EXPECT_TRUE(engine.pairwiseSimilarities().isEmpty());
    EXPECT_EQ(engine.progress(), 1.0);
    EXPECT_FALSE(engine.isRunning());
}

TEST_F(Engine, ASupersededRunWritesNothing)
{
    useSimilarityTable();
    gate = std::make_shared<Gate>();
    const QFuture<QList<PhotoGroup>> first = engine.compare(photos, settings);
    // The first run's gate is kept here so that clearing the member lets the second run pass while
    // the first can still be released later.
    const auto holdFirst = gate;
    gate.reset();

    ComparisonSettings series = settings;
    series.mode = ComparisonMode::seriesOfShots;
    series.timeGap = 1;
    const QFuture<QList<PhotoGroup>> second = engine.compare(photos, series);
    EXPECT_EQ(members(await(second)).size(), 1);
    // Releasing the first run after the second has ended makes it finish last, when its late
    // results must not replace the newer state.
    holdFirst->open();
    EXPECT_EQ(await(first).size(), 1) << "the caller still gets the first run's groups";

    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(engine.currentPhase(), "");
    EXPECT_EQ(engine.lastMode(), ComparisonMode::seriesOfShots);
    EXPECT_TRUE(engine.pairwiseSimilarities().isEmpty());
    EXPECT_EQ(engine.totalPhotos(), 6);
    EXPECT_FALSE(phases().contains("Comparing pairs…"));
}

TEST_F(Engine, AnEngineDestroyedDuringItsRunCancelsTheResult)
{
    auto doomed = std::make_unique<ComparisonEngine>();
    doomed->setAnalysisCache(&cache);
    // The function shares ownership of the gate and uses nothing of the engine, so it can go on
    // waiting after the engine is gone.
    auto hold = std::make_shared<Gate>();
    doomed->setFeaturePhase(
        [hold](const QList<PhotoItem>&, const ComparisonSettings&, ComparisonRunContext&) {
            hold->wait();
            return FeatureMap{};
        });
    const QFuture<QList<PhotoGroup>> result = doomed->compare({photo("a"), photo("b")}, settings);
    doomed.reset();
    hold->open();
    await(result);
    EXPECT_TRUE(result.isCanceled());
}

TEST(EngineEstimate, IsRemainingItemsTimesTimePerItem)
{
    using Clock = ComparisonEngine::Clock;
    const Clock::time_point start{};
    // No start time or no finished item gives 0, as there is no time per item to work with.
    // Otherwise 5 s / 10 = 0.5 s for each of the 30 left gives 15, and 6 s / 3 = 2 s for each of
    // the 2 left gives 4.
    EXPECT_EQ(ComparisonEngine::estimateRemainingSeconds(std::nullopt, start + 5s, 10, 40), 0);
    EXPECT_EQ(ComparisonEngine::estimateRemainingSeconds(start, start + 5s, 0, 40), 0);
    EXPECT_DOUBLE_EQ(ComparisonEngine::estimateRemainingSeconds(start, start + 5s, 10, 40), 15);
    EXPECT_DOUBLE_EQ(ComparisonEngine::estimateRemainingSeconds(start, start + 6s, 3, 5), 4);

    ComparisonEngine engine;
    Clock::time_point now = start;
    // The clock function captures now by reference, so adding 5 s below moves the engine's time
    // without any waiting.
    engine.setClock([&] { return now; });
    engine.setStartTime(engine.now());
    engine.setTotalPhotos(40);
    engine.setPhotosProcessed(10);
    now += 5s;
    engine.updateEstimatedTimeRemaining();
    EXPECT_DOUBLE_EQ(engine.estimatedTimeRemaining(), 15);
}

TEST(EngineFields, NotifyOnlyWhenTheValueDiffers)
{
    ComparisonEngine engine;
    SignalCount progress(&engine, &ComparisonEngine::progressChanged);
    engine.setProgress(0);
    EXPECT_EQ(progress.count(), 0);
    engine.setProgress(0.5);
    // 0.5 and the two NaN values make three signals; the opening 0 equals the starting value and
    // makes none.
    engine.setProgress(std::nan(""));
    engine.setProgress(std::nan(""));
    EXPECT_EQ(progress.count(), 3) << "NaN never equals itself";

    SignalCount photos(&engine, &ComparisonEngine::lastComparedPhotosChanged);
    PhotoItem item = photo("a");
    engine.setLastComparedPhotos({item});
    item.fileSize = 99;
    // File size does not take part in the check for a difference, so no signal is sent, yet the
    // new list is stored. The mark set below does take part.
    engine.setLastComparedPhotos({item});
    EXPECT_EQ(photos.count(), 1);
    EXPECT_EQ(engine.lastComparedPhotos().value(0).fileSize, 99) << "stored without a notice";
    item.isMarked = true;
    engine.setLastComparedPhotos({item});
    EXPECT_EQ(photos.count(), 2);

    SignalCount pairs(&engine, &ComparisonEngine::pairwiseSimilaritiesChanged);
    engine.setPairwiseSimilarities({});
    // Pairs are announced even when an empty map replaces an empty one. The hashes below are
    // compared first, so their three sets give two signals.
    engine.setPairwiseSimilarities({});
    EXPECT_EQ(pairs.count(), 2);

    SignalCount hashes(&engine, &ComparisonEngine::computedHashesChanged);
    engine.setComputedHashes({{"a", "x"}});
    engine.setComputedHashes({{"a", "x"}});
    engine.setComputedHashes({{"a", "y"}});
    EXPECT_EQ(hashes.count(), 2);

    SignalCount start(&engine, &ComparisonEngine::startTimeChanged);
    engine.setStartTime(std::nullopt);
    engine.setStartTime(ComparisonEngine::Clock::time_point{});
    engine.setStartTime(ComparisonEngine::Clock::time_point{});
    EXPECT_EQ(start.count(), 1);
}

} // namespace
} // namespace orvanta
