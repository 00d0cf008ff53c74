/*
 * Checks the comparison of two photo lists in which matches form only between a left and a right
 * photo. Each body test calls compareLeftVsRightBody directly and reads the groups it returns and
 * the pairs, phases and counts left in the progress recorder. Pair indices refer to one combined
 * list, the left photos first and the right ones after them. Depending on the mode, the photos are
 * first hashed, turned into features, or not analysed at all, and then the cross pairs are scored
 * and grouped. The last case runs the engine on top of this and regroups its stored pairs.
 */
#include "comparison/left_vs_right.h"

#include "comparison/comparison_analysis_cache.h"
#include "comparison/comparison_engine.h"
#include "sources/hashing_service.h"
#include "support/comparison_run_fixture.h"
#include "support/fixtures.h"
#include "support/photo_builder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::test;

namespace {

QList<PhotoItem> photos(const QString& prefix, int count)
{
    // Ids count up from 0 behind the prefix, as in L0, L1. The photos have no file, which is
    // enough for cases that look at pairs and progress.
    QList<PhotoItem> list;
    for (int i = 0; i < count; ++i)
        list.append(photo(prefix + QString::number(i)));
    return list;
}

// Ids of the group members, in member order.
QList<QStringList> members(const QList<PhotoGroup>& groups)
{
    QList<QStringList> result;
    for (const PhotoGroup& group : groups) {
        QStringList ids;
        for (const PhotoItem& p : group.photos)
            ids.append(p.id);
        result.append(ids);
    }
    return result;
}

// Stops the run when photosProcessed reaches a chosen value.
class StoppingProgress : public RecordingProgress {
public:
    // Keeps a reference to the stop source, which must outlive this object.
    StoppingProgress(std::stop_source& stop, std::int64_t at)
        : m_stop(stop)
        , m_at(at)
    {
    }
    void setPhotosProcessed(std::int64_t processed) override
    {
        // Recorded before the stop is requested, so the value that triggers it is still in the
        // list.
        RecordingProgress::setPhotosProcessed(processed);
        // Tests for equality, so the chosen value must be one that the run really reports. In a
        // mode that publishes in larger steps a value in between would never stop it.
        if (processed == m_at)
            m_stop.request_stop();
    }

private:
    std::stop_source& m_stop;
    std::int64_t m_at;
};

class LeftVsRight : public ::testing::Test, protected ComparisonRunFixture {
protected:
    // Fresh for each test. A case sets the mode before it compares or builds cache keys.
    ComparisonSettings settings;

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        // An EXPECT, since the fatal ASSERT form cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }

    // Thumbnails by file name: "same-…" files show one picture, every other file its own.
    FeatureSources pictureSources()
    {
        FeatureSources sources;
        sources.activeProcessorCount = 2;
        // Looks at the name alone, so the files need not exist. Names that start with "unreadable"
        // give a null image, which stands for a file without a thumbnail.
        sources.fileThumbnail = [](const QString& path, int size) {
            const QString name = path.section(u'/', -1);
            if (name.startsWith("unreadable"))
                return QImage();
            // Hashed seeds run from 2 to 998 and so never meet the 1 kept for the "same" files. A
            // different name can therefore not get the shared picture by chance.
            const int seed = name.startsWith("same") ? 1 : int(qHash(name) % 997) + 2;
            return patternImage(size * 4 / 3, size, seed);
        };
        return sources;
    }

    // The progress values published from the start of the cross-pair phase on.
    std::vector<double> crossProgress() const
    {
        std::vector<double> values;
        std::size_t p = 0;
        // The cross-pair phase announces its own total, so the last "total" entry marks its start.
        // With the calls total, progress, total, progress, progress, the last two values are
        // returned.
        const qsizetype start = progress.calls.lastIndexOf(QStringLiteral("total"));
        for (qsizetype c = 0; c < progress.calls.size(); ++c) {
            const bool cross = c > start;
            if (progress.calls[c] == "progress") {
                if (cross)
                    values.push_back(progress.progressValues[p]);
                // Moves on for values before the phase too, or the later ones would be read from
                // the wrong position.
                ++p;
            }
        }
        return values;
    }
};

template <class T>
T await(const QFuture<T>& future)
{
    QDeadlineTimer deadline(std::chrono::seconds(60));
    // Events are processed between the checks, so work queued to this thread can run while the
    // test waits.
    while (!future.isFinished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    EXPECT_TRUE(future.isFinished());
    // result() would block on an unfinished future, so a timeout or a cancelled run gives an empty
    // value, and the timeout has already been reported as a failure.
    return future.isFinished() && !future.isCanceled() ? future.result() : T{};
}

} // namespace

TEST_F(LeftVsRight, DuplicatesMatchOnlyAcrossTheSides)
{
    settings.mode = ComparisonMode::duplicateFiles;
    const QList<PhotoItem> left = {filePhoto("L-a", write("a.jpg", "alpha")),
                                   filePhoto("L-a2", write("a2.jpg", "alpha")),
                                   filePhoto("L-b", write("b.jpg", "beta"))};
    const QList<PhotoItem> right = {filePhoto("R-c", write("c.jpg", "gamma")),
                                    filePhoto("R-b", write("b-copy.jpg", "beta"))};
    const QList<PhotoGroup> groups = compareLeftVsRightBody(left, right, settings, run);

    // The two "alpha" files are on the same side: no group. "beta" is on both.
    EXPECT_EQ(members(groups), (QList<QStringList>{{"L-b", "R-b"}}));
    EXPECT_EQ(groups.first().similarityScore, 1.0);
    EXPECT_EQ(groups.first().comparisonMode, ComparisonMode::duplicateFiles);
    // In the combined list L-b is at 2 and R-b at 4, after the three left photos and R-c.
    EXPECT_EQ(progress.pairs, (ScoredPairs{{2, 4, 1.0}}));
    EXPECT_EQ(progress.phases,
              (QStringList{"Computing file hashes…", "Comparing left vs. right…"}));
    // Three left photos times two right ones: the total of this phase counts pairs, not photos.
    EXPECT_EQ(progress.totals.back(), 6);
    EXPECT_EQ(crossProgress(), (std::vector<double>{0.0, 1.0}));
    // All five files are hashed, those without a partner on the other side included.
    EXPECT_EQ(progress.computedHashes.size(), 5);
}

TEST_F(LeftVsRight, DuplicateKeysCompareUnderCanonicalEquivalence)
{
    settings.mode = ComparisonMode::duplicateFiles;
    const auto libraryPhoto = [](const QString& id, const QString& name) {
        // Everything but the id and the asset is equal, so the spelling of the name is all that
        // could keep the two apart.
        return photo({.id = id,
                      .name = name,
                      .asset = id + QStringLiteral("/L0/001"),
                      .size = 1234,
                      .width = 40,
                      .height = 30,
                      .created = QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC)});
    };
    const QList<PhotoGroup> groups = compareLeftVsRightBody(
        {libraryPhoto("left", QString::fromUtf8("Caf\u00e9.HEIC"))},
        {libraryPhoto("right", QString::fromUtf8("Cafe\u0301.HEIC"))}, settings, run);
    EXPECT_EQ(members(groups), (QList<QStringList>{{"left", "right"}}));
}

TEST_F(LeftVsRight, SimilarPhotosArePairedAtTheLevelWithoutTheHalfFloor)
{
    settings.mode = ComparisonMode::similarPhotos;
    const QList<PhotoItem> left = {filePhoto("L-same", dir.filePath("same-1.jpg")),
                                   filePhoto("L-other", dir.filePath("other.jpg"))};
    const QList<PhotoItem> right = {filePhoto("R-unreadable", dir.filePath("unreadable.jpg")),
                                    filePhoto("R-same", dir.filePath("same-2.jpg")),
                                    filePhoto("R-third", dir.filePath("third.jpg"))};
    // The two "same" pictures are identical and pass this level. The remaining pairs show
    // different pictures or lack a feature.
    settings.matchingLevel = 85;
    const QList<PhotoGroup> groups =
        compareLeftVsRightBody(left, right, settings, run, pictureSources());
    EXPECT_EQ(members(groups), (QList<QStringList>{{"L-same", "R-same"}}));
    ASSERT_EQ(progress.pairs.size(), 1);
    EXPECT_EQ(progress.pairs.first().i, 0);
    // The right side starts at 2, so R-same, its second photo, has index 3.
    EXPECT_EQ(progress.pairs.first().j, 3);
    EXPECT_EQ(progress.phases, (QStringList{"Computing features…", "Comparing left vs. right…"}));
    // First five photos to analyse, then two times three pairs to compare.
    EXPECT_EQ(progress.totals, (std::vector<std::int64_t>{5, 6}));
    EXPECT_EQ(crossProgress(), (std::vector<double>{0.0, 1.0}));

    // At level 0 every cross pair is kept, the one without a feature included, in loop order.
    RecordingProgress all;
    ComparisonRunContext context{.progress = all, .analysisCache = &cache};
    settings.matchingLevel = 0;
    compareLeftVsRightBody(left, right, settings, context, pictureSources());
    ASSERT_EQ(all.pairs.size(), 6);
    for (qsizetype k = 0; k < 6; ++k) {
        EXPECT_EQ(all.pairs[k].i, k / 3);
        // The left index moves slowest and the right one starts again for each left photo: k = 4
        // is the pair 1 and 3.
        EXPECT_EQ(all.pairs[k].j, 2 + k % 3);
    }
    EXPECT_EQ(all.pairs[0].similarity, 0.0); // no feature for the unreadable file
}

TEST_F(LeftVsRight, TheSameFileOnBothSidesIsNoMatchOfItself)
{
    const QString path = dir.filePath("same-1.jpg");
    ASSERT_TRUE(writeJpeg(path, patternImage(64, 48, 1)));
    // Both paths now lead to one file on disk. Comparing the path strings would not reveal that,
    // so the link has to be resolved.
    ASSERT_TRUE(QFile::link(path, dir.filePath("same-link.jpg")));
    const QList<PhotoItem> left = {filePhoto("left", path)};
    // The link's name also starts with "same", so by its picture it would match just as well as
    // the copy does.
    const QList<PhotoItem> right = {filePhoto("right", dir.filePath("same-link.jpg")),
                                    filePhoto("copy", dir.filePath("same-2.jpg"))};
    for (ComparisonMode mode : {ComparisonMode::similarPhotos, ComparisonMode::seriesOfShots}) {
        settings.mode = mode;
        // At level 0 no similarity is too low, so the linked file can be missing from the group
        // only because it is the same file.
        settings.matchingLevel = 0;
        RecordingProgress recorded;
        ComparisonRunContext context{.progress = recorded, .analysisCache = &cache};
        const QList<PhotoGroup> groups =
            compareLeftVsRightBody(left, right, settings, context, pictureSources());
        EXPECT_EQ(members(groups), (QList<QStringList>{{"left", "copy"}}))
            << toRaw(mode).toStdString();
    }
}

TEST_F(LeftVsRight, SeriesLinksEverySideAtHalfUpToLevelFifty)
{
    settings.mode = ComparisonMode::seriesOfShots;
    // A cross pair in this mode scores 0.5, just below the 0.505 asked for here, so no pair is
    // even recorded.
    settings.matchingLevel = 50.5;
    EXPECT_TRUE(compareLeftVsRightBody(photos("L", 2), photos("R", 3), settings, run).isEmpty());
    EXPECT_TRUE(progress.pairs.isEmpty());

    RecordingProgress pairs;
    ComparisonRunContext context{.progress = pairs, .analysisCache = &cache};
    settings.matchingLevel = 50;
    const QList<PhotoGroup> groups =
        compareLeftVsRightBody(photos("L", 2), photos("R", 3), settings, context);
    // All six cross pairs score 0.5, yet L0 takes just R0 and R1 and leaves R2 to L1. No photo is
    // in two groups.
    EXPECT_EQ(members(groups), (QList<QStringList>{{"L0", "R0", "R1"}, {"L1", "R2"}}));
    for (const PhotoGroup& group : groups) {
        EXPECT_EQ(group.similarityScore, 0.5);
        EXPECT_EQ(group.comparisonMode, ComparisonMode::seriesOfShots);
    }
    EXPECT_EQ(pairs.pairs.size(), 6);
    // Published at every pair; no phase of its own.
    EXPECT_EQ(pairs.processedValues, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(pairs.progressValues.back(), 1.0);
    EXPECT_TRUE(pairs.phases.isEmpty());

    RecordingProgress single;
    // The smallest input: one pair, which is first and last at once, still forms a group.
    ComparisonRunContext one{.progress = single, .analysisCache = &cache};
    EXPECT_EQ(members(compareLeftVsRightBody(photos("L", 1), photos("R", 1), settings, one)),
              (QList<QStringList>{{"L0", "R0"}}));
}

TEST_F(LeftVsRight, ProgressReachesOneExactlyAtTheLastPair)
{
    // 3 × 1000 pairs: published at 2000 and at 3000.
    settings.mode = ComparisonMode::duplicateFiles;
    // The leading 0.0 is the start of the phase. 2000 of 3000 pairs gives two thirds, and the last
    // pair brings the value to exactly 1.
    compareLeftVsRightBody(photos("L", 3), photos("R", 1000), settings, run);
    EXPECT_EQ(crossProgress(), (std::vector<double>{0.0, 2000.0 / 3000, 1.0}));
    EXPECT_EQ(progress.processedValues.back(), 3000);
}

TEST_F(LeftVsRight, AnEmptySideFormsNothingButStillAnalysesTheOther)
{
    for (ComparisonMode mode : {ComparisonMode::duplicateFiles, ComparisonMode::similarPhotos}) {
        settings.mode = mode;
        RecordingProgress recorded;
        ComparisonRunContext context{.progress = recorded, .analysisCache = &cache};
        int thumbnails = 0;
        FeatureSources sources = pictureSources();
        // A copy of the original function. The wrapper replaces the member it came from, so
        // calling through that member would make it call itself.
        const auto inner = sources.fileThumbnail;
        sources.fileThumbnail = [&](const QString& path, int size) {
            // A plain int is enough, because the single left photo leads to one call.
            ++thumbnails;
            return inner(path, size);
        };
        const QList<PhotoItem> left = {filePhoto("a", write("a.jpg", "alpha"))};
        EXPECT_TRUE(compareLeftVsRightBody(left, {}, settings, context, sources).isEmpty());
        EXPECT_TRUE(recorded.pairs.isEmpty());
        // One photo times none gives a total of 0. No pair completes, so the progress stays at the
        // 0.0 of the phase's start and does not jump to 1.
        EXPECT_EQ(recorded.progressValues.back(), 0.0);
        EXPECT_EQ(recorded.totals.back(), 0);
        // The left photo still goes through the analysis of its mode: one hash for duplicates, one
        // thumbnail for similar photos.
        if (mode == ComparisonMode::duplicateFiles)
            EXPECT_EQ(recorded.computedHashes.size(), 1);
        else
            EXPECT_EQ(thumbnails, 1);
    }
}

TEST_F(LeftVsRight, AStoppedRunGroupsThePairsGatheredSoFar)
{
    std::stop_source stop;
    // This mode reports each pair, so the value 4 surely occurs, in the middle of the second left
    // photo's row.
    StoppingProgress stopping(stop, 4);
    ComparisonRunContext context{
        .progress = stopping, .stop = stop.get_token(), .analysisCache = &cache};
    settings.mode = ComparisonMode::seriesOfShots;
    settings.matchingLevel = 50;
    const QList<PhotoGroup> groups =
        compareLeftVsRightBody(photos("L", 3), photos("R", 3), settings, context);
    // The fourth pair is recorded before its count is reported, so it is kept, and the five that
    // remain are never scored.
    EXPECT_EQ(stopping.pairs, (ScoredPairs{{0, 3, 0.5}, {0, 4, 0.5}, {0, 5, 0.5}, {1, 3, 0.5}}));
    // The pair of L0 and R2 was gathered, but R2 stays out of the group as it does in a full run.
    // L1 has only its pair with R0, which L0 already holds, so it forms no group.
    EXPECT_EQ(members(groups), (QList<QStringList>{{"L0", "R0", "R1"}}));
    // The progress stays where the run stopped, at 4 of 9 pairs.
    EXPECT_EQ(stopping.progressValues.back(), 4.0 / 9);
}

TEST_F(LeftVsRight, TheEngineKeepsTheCombinedListForRegrouping)
{
    ComparisonEngine engine;
    engine.setAnalysisCache(&cache);
    settings.mode = ComparisonMode::similarPhotos;
    settings.method = ComparisonMethod::bitmaps;
    settings.matchingLevel = 85;

    // Features from the cache: a left photo and two right photos correlating about 0.92 and 0.84.
    QByteArray base(64, 0), close(64, 0), farther(64, 0);
    for (int k = 0; k < 64; ++k) {
        // Both variants add uneven steps to the same ramp, up to 50 for the close one and up to 80
        // for the farther one. For k = 1 the three values are 2, 22 and 17, and for k = 2 they are
        // 4, 44 and 34.
        base[k] = char(k * 2);
        close[k] = char(k * 2 + ((k * 37) % 11) * 5);
        farther[k] = char(k * 2 + ((k * 37) % 17) * 5);
    }
    const double closeScore = HashingService::bitmapSimilarity(base, close);
    const double fartherScore = HashingService::bitmapSimilarity(base, farther);
    // These conditions place the two scores on either side of the run's level of 85. The farther
    // one must also reach 0.80, or the regrouping at 80 below would prove nothing.
    ASSERT_GE(closeScore, 0.85);
    ASSERT_GE(fartherScore, 0.80);
    ASSERT_LT(fartherScore, 0.85);
    const QList<PhotoItem> left = {photo("L")};
    const QList<PhotoItem> right = {photo("R-close"), photo("R-far")};
    // The keys include the method and the size, so the settings must be final by now. The photos
    // have no files, and the run can get their features from these entries alone.
    cache.storeImageFeatures({{imageFeatureCacheKey(left[0], settings), base},
                              {imageFeatureCacheKey(right[0], settings), close},
                              {imageFeatureCacheKey(right[1], settings), farther}});

    const QList<PhotoGroup> groups = await(engine.compareLeftVsRight(left, right, settings));
    EXPECT_EQ(members(groups), (QList<QStringList>{{"L", "R-close"}}));
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(engine.currentPhase(), QStringLiteral("Comparing left vs. right…"));
    EXPECT_EQ(engine.progress(), 1.0);
    // Counts the pairs of the last phase, one left photo times two right ones, not the three
    // photos.
    EXPECT_EQ(engine.totalPhotos(), 2);
    EXPECT_EQ(engine.lastMode(), ComparisonMode::similarPhotos);
    // The stored pairs are indices into this list, left photos first, so regrouping needs it in
    // the same order as during the run.
    ASSERT_EQ(engine.lastComparedPhotos().size(), 3);
    EXPECT_EQ(engine.lastComparedPhotos()[2].id, QStringLiteral("R-far"));
    EXPECT_EQ(engine.pairwiseSimilarities(), (ScoredPairs{{0, 1, closeScore}}));
    // The pair under the run's level was never stored: a lower level brings nothing back.
    EXPECT_EQ(members(engine.regroup(80)), (QList<QStringList>{{"L", "R-close"}}));
    // The kept pair scores below 0.95, so raising the level dissolves its group.
    EXPECT_TRUE(engine.regroup(95).isEmpty());

    // An empty side ends without pairs, not running, its progress at 0.
    ComparisonEngine empty;
    empty.setAnalysisCache(&cache);
    EXPECT_TRUE(await(empty.compareLeftVsRight(left, {}, settings)).isEmpty());
    EXPECT_FALSE(empty.isRunning());
    EXPECT_EQ(empty.progress(), 0.0);
}
