/*
 * Runs whole analyses on scripted comparisons and checks the phase texts, progress, cancellation
 * and resulting summary. Each run goes through duplicates, blur, screenshots, large videos (folder
 * sources only) and similar photos, and the test has to finish the first and last of these by
 * hand. Progress is split evenly between the phases, which explains most of the numbers expected
 * here. The last test calls the removal rules directly, without an orchestrator.
 */
#include "cleanup/smart_cleanup_orchestrator.h"
#include "cleanup/smart_cleanup_rules.h"
#include "support/photo_builder.h"

#include "smart_cleanup_fakes.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::photo;

// The file name matters as well as the size, because the large-video rule looks at it; without
// one, the id plus .mov is used.
PhotoItem video(const QString& id, std::int64_t size, const QString& name = {})
{
    PhotoItem item = photo({.id = id, .mediaType = PhotoItem::MediaType::video, .size = size});
    item.fileName = name.isEmpty() ? id + QStringLiteral(".mov") : name;
    return item;
}

PhotoItem screenshot(const QString& id, std::int64_t size = 10)
{
    PhotoItem item = photo({.id = id, .size = size});
    item.mediaSubtype = PhotoItem::MediaSubtype::screenshot;
    return item;
}

QStringList ids(const QList<PhotoItem>& items)
{
    return test::idsOf(items);
}

// Member order matters: the recorder needs a constructed orchestrator. On destruction the script
// goes before the orchestrator, a case its callbacks are prepared for.
struct Analysis {
    SmartCleanupOrchestrator orchestrator;
    test::ScriptedAnalysis script;
    test::ShownProgress shown{orchestrator};
    // Shared with the orchestrator, so a test can still see the cancelled flag after the
    // orchestrator has dropped its own handle.
    TaskHandlePtr task = std::make_shared<TaskHandle>();
    QFuture<CleanupSummary> future;

    Analysis() { script.install(orchestrator); }

    void start(const QList<PhotoItem>& photos, bool library = false)
    {
        SmartCleanupInput input;
        input.photos = photos;
        input.similarMatchingLevel = 77;
        input.isLibrarySource = library;
        // Set before the analysis starts, so that cancel() has a task to act on from the first
        // moment.
        orchestrator.setCurrentTask(task);
        future = orchestrator.analyze(input, task);
    }
    // Runs both comparisons to their end with these groups.
    CleanupSummary finish(const QList<PhotoGroup>& duplicates, const QList<PhotoGroup>& similar)
    {
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(script.waitForCompare(1));
        script.finish(0, duplicates);
        EXPECT_TRUE(script.waitForCompare(2));
        script.finish(1, similar);
        EXPECT_TRUE(test::spinUntil([&] { return future.isFinished(); }));
        return future.result();
    }
};

TEST(SmartCleanupAnalysis, PhasesAndProgressOfAFolderAndOfALibrarySource)
{
    struct Case {
        bool library;
        QStringList texts;
        QList<double> ends;
    };
    // The ends are k/5 with five phases and k/4 with four. They are compared exactly, which works
    // for a division such as 3/5 but not for a running sum: 0.2 added three times gives
    // 0.6000000000000001.
    const QList<Case> cases = {
        {false,
         {"Finding duplicates…", "Detecting blurry photos…", "Finding screenshots…",
          "Finding large videos…", "Finding similar photos…"},
         {0.2, 0.4, 0.6, 0.8, 1.0}},
        {true,
         {"Finding duplicates…", "Detecting blurry photos…", "Finding screenshots…",
          "Finding similar photos…"},
         {0.25, 0.5, 0.75, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library ? "library" : "folder");
        Analysis a;
        // One screenshot and one video above the size limit: a folder yields two categories, a
        // library only the screenshots, as categories with no items are left out.
        a.start({photo("a"), video("big", 80'000'000), screenshot("s")}, c.library);
        const CleanupSummary summary = a.finish({}, {});
        EXPECT_EQ(a.shown.phases, c.texts);
        EXPECT_EQ(a.shown.progress, c.ends);
        EXPECT_EQ(summary.largeVideoCount, c.library ? 0 : 1);
        EXPECT_EQ(summary.categories.size(), c.library ? 1 : 2);
        EXPECT_EQ(summary.livePhotoCount, 0);
        // The comparisons: duplicates with the caller's settings, similar at the given level.
        EXPECT_EQ(a.script.compares.at(0).settings.mode, ComparisonMode::duplicateFiles);
        EXPECT_EQ(a.script.compares.at(1).settings.mode, ComparisonMode::similarPhotos);
        EXPECT_EQ(a.script.compares.at(1).settings.matchingLevel, 77);
        EXPECT_EQ(a.script.compares.at(0).engine, a.script.compares.at(1).engine)
            << "one engine serves both comparisons";
        EXPECT_EQ(a.orchestrator.lastSimilarEngine(), a.script.compares.at(1).engine);
        EXPECT_EQ(a.script.blurWidth, 8);
    }

    // The empty list goes through every phase and finds nothing.
    Analysis empty;
    empty.start({});
    const CleanupSummary none = empty.finish({}, {});
    EXPECT_EQ(empty.shown.phases.size(), 5);
    EXPECT_EQ(none.totalItemCount(), 0);
    EXPECT_TRUE(none.categories.isEmpty());
    EXPECT_TRUE(none.blurScores.isEmpty() && none.computedHashes.isEmpty());
}

TEST(SmartCleanupAnalysis, TheComparisonPhasesSampleTheEngine)
{
    Analysis a;
    a.start({photo("a"), photo("b")});
    ASSERT_TRUE(a.script.waitForCompare(1));
    // Refers to the engine itself, not to the list entry, so it stays valid when the second
    // compare is appended. Both compares use this engine.
    ComparisonEngine& engine = *a.script.compares.at(0).engine;
    // Replaces the total of 2 set when the compare started. Half of the first of five phases gives
    // 0.5/5 = 0.1.
    engine.setTotalPhotos(250);
    engine.setPhotosProcessed(120);
    engine.setProgress(0.5);
    ASSERT_TRUE(test::spinUntil(
        [&] { return a.orchestrator.currentPhase() == "Finding duplicates… (120 of 250)"; }));
    EXPECT_DOUBLE_EQ(a.orchestrator.progress(), 0.1);

    a.script.finish(0, {});
    ASSERT_TRUE(a.script.waitForCompare(2));
    // The similar run starts from 0: the duplicate run's end is never sampled.
    engine.setCurrentPhase(QString());
    // Long enough for sampling to show a stale value if there were one. Four finished phases give
    // 4/5 = 0.8, and with no engine phase and nothing processed the plain text stays.
    test::spinFor(250);
    EXPECT_EQ(a.orchestrator.currentPhase(), "Finding similar photos…");
    EXPECT_DOUBLE_EQ(a.orchestrator.progress(), 0.8);
    // An engine phase text takes the place of the orchestrator's own. The total is 2 again, from
    // the compare's start, and progress is (4 + 0.5)/5 = 0.9.
    engine.setCurrentPhase("Comparing pairs…");
    engine.setPhotosProcessed(1);
    engine.setProgress(0.5);
    ASSERT_TRUE(test::spinUntil(
        [&] { return a.orchestrator.currentPhase() == "Comparing pairs… (1 of 2)"; }));
    EXPECT_DOUBLE_EQ(a.orchestrator.progress(), 0.9);
    for (double p : a.shown.progress)
        EXPECT_LE(p, 1.0);
    a.script.finish(1, {});
    ASSERT_TRUE(test::spinUntil([&] { return a.future.isFinished(); }));
}

TEST(SmartCleanupAnalysis, BlurReportsPassTheThrottleAndLandBeforeThePhaseEnds)
{
    Analysis a;
    a.script.blur = [&](const QList<PhotoItem>&, const BlurDetectionService::ProgressCallback& p) {
        p(0, 180); // at the throttle's start: dropped
        // 150 ms is past the 0.1 s limit, so 37 gets through. The clock then stands still, so 38
        // is dropped and 180 passes only because it is the last.
        a.script.nowMs += 150;
        p(37, 180);
        p(38, 180);  // within 0.1 s of the last: dropped
        p(180, 180); // the last always passes
        return QHash<QString, double>{{"a", 3}, {"b", 60}};
    };
    a.start({photo("a"), photo("b")});
    const CleanupSummary summary = a.finish({}, {});
    const QStringList expected = {"Finding duplicates…", "Detecting blurry photos…",
                                  "Detecting blurry photos… (37 of 180)",
                                  "Detecting blurry photos… (180 of 180)", "Finding screenshots…"};
    EXPECT_EQ(a.shown.phases.mid(0, 5), expected);
    // The first 0.4 comes after the 0.2 that ends the duplicates phase and the value for 37 of
    // 180, about 0.241, so its index is at least 2.
    const qsizetype end = a.shown.progress.indexOf(0.4);
    ASSERT_GE(end, 2);
    // The last report's (1 + 180/180)/5 is the phase's end; the one before is the 37 of 180.
    EXPECT_DOUBLE_EQ(a.shown.progress.at(end - 1), (1 + 37.0 / 180) / 5);
    EXPECT_EQ(summary.blurScores.size(), 2);
    // Only "a" scores below the blur limit of 15. With no duplicates found, blurry is the first
    // category.
    EXPECT_EQ(ids(summary.categories.at(0).items), QStringList{"a"});

    // No photo to measure: no report, the text stays, 0.2 goes straight to 0.4.
    Analysis quiet;
    quiet.start({video("v", 10), photo({.id = "f", .favorite = true})});
    quiet.finish({}, {});
    EXPECT_EQ(quiet.shown.phases.at(2), "Finding screenshots…");
    EXPECT_EQ(quiet.shown.progress.mid(0, 2), (QList<double>{0.2, 0.4}));
}

TEST(SmartCleanupAnalysis, CancelledDuringDuplicatesGivesThePartialSummary)
{
    Analysis a;
    a.script.duplicateHashes = {{"a", "h1"}, {"a2", "h1"}};
    a.start({photo({.id = "a", .size = 5}), photo({.id = "a2", .size = 5}), screenshot("s")});
    ASSERT_TRUE(a.script.waitForCompare(1));
    // Cancelling does not end the scripted compare, which still has to be finished before the
    // analysis can return.
    a.orchestrator.cancel();
    EXPECT_FALSE(a.orchestrator.currentTask());
    EXPECT_TRUE(a.task->isCancelled());
    a.script.finish(0, {test::group("d", {"a", "a2"})});
    ASSERT_TRUE(test::spinUntil([&] { return a.future.isFinished(); }));
    const CleanupSummary s = a.future.result();
    EXPECT_EQ(s.duplicateCount, 1);
    EXPECT_EQ(s.totalItemCount(), 1) << "the screenshot phase never ran";
    // A duplicate of 5 bytes was found, but a run that stopped early reports no recoverable space.
    EXPECT_EQ(s.totalRecoverableSpace, 0);
    EXPECT_EQ(s.duplicateGroups.size(), 1);
    EXPECT_TRUE(s.similarGroups.isEmpty());
    EXPECT_TRUE(s.blurScores.isEmpty());
    EXPECT_EQ(s.computedHashes.size(), 2);
    // The phase that was under way still counts as done, so progress ends at 1/5; no later phase
    // changes the text or starts another compare.
    EXPECT_DOUBLE_EQ(a.orchestrator.progress(), 0.2);
    EXPECT_EQ(a.orchestrator.currentPhase(), "Finding duplicates…");
    EXPECT_EQ(a.script.compares.size(), 1);
    EXPECT_FALSE(a.orchestrator.lastSimilarEngine());
}

TEST(SmartCleanupAnalysis, CancelledDuringSimilarGivesTheFullSummaryAndKeepsTheEngine)
{
    Analysis a;
    a.start({photo({.id = "a", .size = 5}), photo({.id = "b", .size = 7}), screenshot("s", 3)});
    ASSERT_TRUE(a.script.waitForCompare(1));
    a.script.finish(0, {});
    ASSERT_TRUE(a.script.waitForCompare(2));
    // The last phase is already running, so there is nothing left to skip and the result counts as
    // complete, space included.
    a.orchestrator.cancel();
    a.script.finish(
        1, {test::groupOf("g", {photo({.id = "a", .size = 5}), photo({.id = "b", .size = 7})})});
    ASSERT_TRUE(test::spinUntil([&] { return a.future.isFinished(); }));
    const CleanupSummary s = a.future.result();
    EXPECT_EQ(s.similarCount, 1);
    EXPECT_EQ(s.screenshotCount, 1);
    // The group keeps its first photo, "a", so the space is 7 for "b" plus 3 for the screenshot.
    EXPECT_EQ(s.totalRecoverableSpace, 7 + 3);
    EXPECT_EQ(a.orchestrator.lastSimilarEngine(), a.script.compares.at(1).engine);
    EXPECT_DOUBLE_EQ(a.orchestrator.progress(), 1.0);
}

TEST(SmartCleanupRules, WhatCountsAsRemovable)
{
    using namespace smart_cleanup;
    const auto sized = [](const QString& id, std::int64_t size) {
        return photo({.id = id, .size = size});
    };
    // A group of three gives its second and third photo.
    const QList<PhotoItem> removable =
        removableItems({test::groupOf("g", {sized("a", 1), sized("b", 2), sized("c", 4)}),
                        test::groupOf("h", {sized("d", 1), sized("e", 8)})});
    EXPECT_EQ(ids(removable), (QStringList{"b", "c", "e"}));
    // The first photo of each group is kept; the others add up to 2 + 4 + 8 = 14.
    EXPECT_EQ(entryOf(CleanupCategory::duplicates, removable)->size, 14);
    // An empty list gives no entry at all, so the result must be tested before it is dereferenced.
    EXPECT_FALSE(entryOf(CleanupCategory::blurry, {}));

    const QList<PhotoItem> videos = {
        video("exact", 50'000'000),
        video("over", 50'000'001),
        video("small_compressed", 80'000'000, "holiday_compressed.mov"),
        video("capital", 80'000'000, "holiday_Compressed.mov"),
        video("equal", 80'000'000),
        photo({.id = "image", .size = 90'000'000}),
    };
    // The limit is exclusive: 50,000,000 bytes stays out and one byte more gets in. A name with
    // lower-case "_compressed" is skipped, but "_Compressed" is not. The largest come first.
    EXPECT_EQ(ids(largeVideoItems(videos)), (QStringList{"capital", "equal", "over"}));

    const QList<PhotoItem> photos = {photo("sharp"),  photo("edge"),
                                     photo("blurry"), photo({.id = "fav", .favorite = true}),
                                     video("v", 1),   photo("unscored")};
    const QHash<QString, double> scores = {
        {"sharp", 50}, {"edge", 15.0}, {"blurry", 14.99}, {"fav", 1}, {"v", 1}};
    // A score of exactly 15.0 is not blurry. The favourite and the video are left out despite
    // scoring 1, and a photo without a score is not treated as scoring 0.
    EXPECT_EQ(ids(blurryItems(photos, scores)), QStringList{"blurry"});

    // A duplicate that is also blurry counts in both categories and twice in the space.
    CleanupSummary summary;
    summary.categories = {*entryOf(CleanupCategory::duplicates, {sized("x", 10)}),
                          *entryOf(CleanupCategory::blurry, {sized("x", 10)})};
    settle(summary, true);
    EXPECT_EQ(summary.totalItemCount(), 2);
    EXPECT_EQ(summary.totalRecoverableSpace, 20);
    // Settling as incomplete clears the space but keeps the counts.
    settle(summary, false);
    EXPECT_EQ(summary.totalRecoverableSpace, 0);
    EXPECT_EQ(summary.blurryCount, 1);
}

} // namespace
} // namespace orvanta
