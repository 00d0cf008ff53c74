#include "cleanup/smart_cleanup_controller.h"
#include "cleanup/smart_cleanup_marking.h"
#include "cleanup/smart_cleanup_orchestrator.h"
#include "cleanup/smart_cleanup_rules.h"
#include "comparison/blur_detection_service.h"
#include "comparison/comparison_engine.h"
#include "state/app_state.h"
#include "state/state_fakes.h"
#include "support/photo_builder.h"

#include "smart_cleanup_fakes.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::group;
using test::photo;

PhotoItem screenshot(const QString& id)
{
    PhotoItem item = photo({.id = id, .size = 10});
    item.mediaSubtype = PhotoItem::MediaSubtype::screenshot;
    return item;
}

// A state, and screens' controllers whose runs are scripted.
struct ScreenUnderTest {
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    test::ScriptedAnalysis script;
    QSet<QString> vaulted;

    std::unique_ptr<SmartCleanupController> makeController()
    {
        SmartCleanupController::Services services;
        services.loadVaultedPhotoIDs = [this] { return vaulted; };
        services.makeLibrary = [] { return std::shared_ptr<PhotoLibraryService>(); };
        services.makeThumbnails = [] { return std::shared_ptr<ThumbnailCache>(); };
        services.prepareOrchestrator = [this](SmartCleanupOrchestrator& o) { script.install(o); };
        return std::make_unique<SmartCleanupController>(state, services);
    }
};

CleanupSummary summaryWith(QList<CleanupCategoryEntry> entries, QList<PhotoGroup> duplicates = {},
                           QList<PhotoGroup> similar = {})
{
    CleanupSummary summary;
    summary.categories = std::move(entries);
    summary.duplicateGroups = std::move(duplicates);
    summary.similarGroups = std::move(similar);
    smart_cleanup::settle(summary, true);
    return summary;
}

CleanupCategoryEntry entry(CleanupCategory category, const QList<PhotoItem>& items)
{
    return *smart_cleanup::entryOf(category, items);
}

QStringList markedIDs(const AppState& state)
{
    QStringList ids;
    for (const PhotoItem& item : state.photos())
        if (item.isMarked)
            ids.append(item.id);
    return ids;
}

TEST(SmartCleanupScreen, AnalysesTheUnvaultedPhotosAndStoresTheResult)
{
    ScreenUnderTest s;
    // The first photo is a vaulted library photo: it names the source but is not analysed.
    s.state.addPhotos({test::libraryPhoto("v"), test::libraryPhoto("a"), test::libraryPhoto("b")});
    s.vaulted = {"v"};
    s.state.setSmartCleanupSimilarMatchingLevel(88);
    s.script.duplicateHashes = {{"a", "ha"}, {"b", "ha"}, {"gone", "hx"}};
    s.script.blur = [](const QList<PhotoItem>&, const BlurDetectionService::ProgressCallback&) {
        return QHash<QString, double>{{"a", 90}, {"b", 5}};
    };
    auto controller = s.makeController();
    controller->startAnalysis();
    SmartCleanupOrchestrator& o = controller->orchestrator();
    EXPECT_TRUE(o.isAnalyzing());
    EXPECT_EQ(s.state.vaultedPhotoIDs(), QSet<QString>{"v"});
    ASSERT_TRUE(s.script.waitForCompare(1));
    EXPECT_EQ(test::idsOf(s.script.compares.at(0).photos), (QStringList{"a", "b"}));
    s.script.finish(0, {group("d", {"a", "b"})});
    ASSERT_TRUE(s.script.waitForCompare(2));
    EXPECT_EQ(s.script.compares.at(1).settings.matchingLevel, 88);
    s.script.finish(1, {});
    ASSERT_TRUE(test::spinUntil([&] { return !o.isAnalyzing(); }));

    ASSERT_TRUE(s.state.cleanupSummary());
    const CleanupSummary& summary = *s.state.cleanupSummary();
    EXPECT_EQ(summary.largeVideoCount, 0) << "a library source has no large-video phase";
    EXPECT_EQ(summary.duplicateCount, 1);
    EXPECT_EQ(summary.blurryCount, 1);
    EXPECT_EQ(o.currentPhase(), QString());
    EXPECT_EQ(s.state.photoWithID("a")->sha256, "ha");
    EXPECT_EQ(s.state.blurScores().value("b"), 5);
    EXPECT_EQ(s.state.blurScoreVersion(), BlurDetectionService::kScoreVersion);
    ASSERT_EQ(s.state.groups().size(), 1);
    EXPECT_EQ(s.state.lastComparisonEngine(), s.script.compares.at(1).engine);
}

TEST(SmartCleanupScreen, ApplyingKeepsWhatTheSummaryLacksAndTheListsTruth)
{
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    state.addPhotos({photo("a"), photo("b", true), photo("c")});
    state.setGroups({group("old", {"a", "c"})});
    state.setBlurScores({{"a", 50}});
    state.setBlurScoreVersion(2);
    auto engine = std::make_shared<ComparisonEngine>();
    state.setLastComparisonEngine(engine);
    SmartCleanupOrchestrator none;

    // No hashes, scores, groups or engine: all of it stays.
    SmartCleanupController::applySummary(state, CleanupSummary{}, none);
    EXPECT_TRUE(state.cleanupSummary());
    EXPECT_EQ(state.groups().at(0).id, "old");
    EXPECT_EQ(state.blurScoreVersion(), 2);
    EXPECT_EQ(state.blurScores().size(), 1);
    EXPECT_EQ(state.lastComparisonEngine(), engine);
    EXPECT_FALSE(state.photoWithID("a")->sha256);

    // Hashes alone still reach the list.
    CleanupSummary hashed;
    hashed.computedHashes = {{"c", "hc"}, {"gone", "hx"}};
    SmartCleanupController::applySummary(state, hashed, none);
    EXPECT_EQ(state.photoWithID("c")->sha256, "hc");

    // Groups come as the list has them now: "b" was marked meanwhile, the analysis saw it
    // unmarked; "gone" left the list; a group left with one photo is dropped. A copy recorded
    // marked whose photo is unmarked now comes back unmarked.
    PhotoItem staleMark = photo("a", true);
    CleanupSummary grouped;
    grouped.duplicateGroups = {test::groupOf("d", {staleMark, photo("b")}),
                               group("e", {"c", "gone"})};
    SmartCleanupController::applySummary(state, grouped, none);
    ASSERT_EQ(state.groups().size(), 1);
    const PhotoGroup& kept = state.groups().at(0);
    EXPECT_EQ(kept.id, "d");
    EXPECT_FALSE(kept.photos.at(0).isMarked);
    EXPECT_TRUE(kept.photos.at(1).isMarked);
    EXPECT_EQ(state.markedCount(), 1);

    // A photo locked in the list comes back locked and unmarked in every group, and a best
    // photo that left the list is no best photo; one still listed stays the best.
    state.toggleLock("c");
    PhotoGroup bestGone = test::groupOf("f", {photo("a"), photo("c", true), photo("gone")});
    bestGone.bestPhotoID = QStringLiteral("gone");
    PhotoGroup bestKept = group("g", {"c", "a"});
    bestKept.bestPhotoID = QStringLiteral("a");
    CleanupSummary locked;
    locked.similarGroups = {bestGone, bestKept};
    SmartCleanupController::applySummary(state, locked, none);
    ASSERT_EQ(state.groups().size(), 2);
    for (const PhotoGroup& g : state.groups()) {
        ASSERT_EQ(g.photos.size(), 2) << g.id.toStdString();
        const PhotoItem& c = g.photos.at(g.photos.at(0).id == "c" ? 0 : 1);
        EXPECT_TRUE(c.isLocked) << g.id.toStdString();
        EXPECT_FALSE(c.isMarked) << g.id.toStdString();
    }
    EXPECT_FALSE(state.groups().at(0).bestPhotoID);
    EXPECT_EQ(state.groups().at(1).bestPhotoID, "a");
}

TEST(SmartCleanupScreen, CancelEndsTheAnalysingStateAndThePartialResultFollows)
{
    ScreenUnderTest s;
    s.state.addPhotos({photo("a"), photo("b"), screenshot("s")});
    s.state.setLastComparisonEngine(std::make_shared<ComparisonEngine>());
    auto controller = s.makeController();
    controller->startAnalysis();
    ASSERT_TRUE(s.script.waitForCompare(1));
    controller->cancelAnalysis();
    EXPECT_FALSE(controller->orchestrator().isAnalyzing());
    EXPECT_TRUE(controller->analysisTask()->isCancelled());
    EXPECT_FALSE(s.state.lastComparisonEngine());
    EXPECT_FALSE(s.state.cleanupSummary());

    s.script.finish(0, {group("d", {"a", "b"})});
    ASSERT_TRUE(test::spinUntil([&] { return s.state.cleanupSummary().has_value(); }));
    EXPECT_EQ(s.state.cleanupSummary()->duplicateCount, 1);
    EXPECT_EQ(s.state.cleanupSummary()->screenshotCount, 0);
    EXPECT_EQ(s.state.cleanupSummary()->totalRecoverableSpace, 0);
    EXPECT_EQ(s.state.groups().size(), 1);
    EXPECT_EQ(s.script.compares.size(), 1);

    // Re-Analyze clears the summary, the scores and the engine before it starts.
    s.state.setBlurScores({{"a", 1}});
    controller->reanalyze();
    EXPECT_FALSE(s.state.cleanupSummary());
    EXPECT_TRUE(s.state.blurScores().isEmpty());
    EXPECT_TRUE(controller->orchestrator().isAnalyzing());
}

TEST(SmartCleanupScreen, TheNewestRunWinsAndAClearedListGetsNothing)
{
    ScreenUnderTest s;
    s.state.addPhotos({photo("a"), photo("b")});
    // A run from a screen since left, then one from the screen shown now.
    auto left = s.makeController();
    left->startAnalysis();
    ASSERT_TRUE(s.script.waitForCompare(1));
    auto shown = s.makeController();
    shown->startAnalysis();
    ASSERT_TRUE(s.script.waitForCompare(2));
    left.reset();

    s.script.finish(0, {group("old", {"a", "b"})}); // the earlier run stops after duplicates
    test::spinFor(50);
    EXPECT_FALSE(s.state.cleanupSummary());
    EXPECT_TRUE(shown->orchestrator().isAnalyzing());

    s.script.finish(1, {});
    ASSERT_TRUE(s.script.waitForCompare(3));
    s.script.finish(2, {});
    ASSERT_TRUE(test::spinUntil([&] { return s.state.cleanupSummary().has_value(); }));
    EXPECT_EQ(s.state.cleanupSummary()->duplicateCount, 0);
    EXPECT_EQ(s.script.compares.size(), 3);

    // The list is cleared while a run goes on: it ends, and stores nothing.
    shown->reanalyze();
    ASSERT_TRUE(s.script.waitForCompare(4));
    s.state.clearPhotoList();
    s.script.finish(3, {group("d", {"a", "b"})});
    ASSERT_TRUE(s.script.waitForCompare(5));
    s.script.finish(4, {});
    ASSERT_TRUE(test::spinUntil([&] { return !shown->orchestrator().isAnalyzing(); }));
    EXPECT_FALSE(s.state.cleanupSummary());
    EXPECT_TRUE(s.state.groups().isEmpty());
}

TEST(SmartCleanupMarking, MarksTheRecommendedItemsButNeverEveryCopyOfAScene)
{
    // Duplicates {A, A2} keep A; similar {A2, A, B} grew from A2. A blurry S heads the similar
    // group {S, X, Y}. The summary recorded L locked and F a favourite; N left the list; M is
    // marked already; K was locked in the list since.
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    state.addPhotos({photo("A"), photo("A2"), photo("B"), photo("S"), photo("X"), photo("Y"),
                     photo("L"), photo("F"), photo("M", true), photo({.id = "K", .locked = true}),
                     screenshot("T")});
    const CleanupSummary summary = summaryWith(
        {entry(CleanupCategory::duplicates, {photo("A2")}),
         entry(CleanupCategory::blurry,
               {photo("S"), photo({.id = "L", .locked = true}),
                photo({.id = "F", .favorite = true}), photo("N"), photo("M"), photo("K")}),
         entry(CleanupCategory::screenshots, {screenshot("T")}),
         entry(CleanupCategory::similar, {photo("A"), photo("B"), photo("X"), photo("Y")})},
        {group("d", {"A", "A2"})}, {group("s1", {"A2", "A", "B"}), group("s2", {"S", "X", "Y"})});

    EXPECT_EQ(SmartCleanupController::markAllRecommended(state, summary),
              (QList<QString>{"A2", "S", "T", "B", "X"}));
    EXPECT_EQ(markedIDs(state), (QStringList{"A2", "B", "S", "X", "M", "T"}));
    // Every group of the summary keeps an unmarked photo: A, and Y.
    EXPECT_FALSE(state.photoWithID("A")->isMarked);
    EXPECT_FALSE(state.photoWithID("Y")->isMarked);

    // Twice changes nothing; a category's own Mark All follows the same rule.
    EXPECT_TRUE(SmartCleanupController::markAllRecommended(state, summary).isEmpty());
    state.toggleMark("X");
    EXPECT_EQ(smart_cleanup::markRecommended(state, summary, summary.categories.at(3).items),
              QList<QString>{"X"});
    EXPECT_FALSE(state.photoWithID("Y")->isMarked);
}

TEST(SmartCleanupScreen, OpenReviewShowsTheCategoryWithTheListsMarks)
{
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    state.addPhotos({photo("a"), photo("b", true), photo("c"), photo("d")});
    state.setGroups({group("old", {"c", "d"})});
    state.setCleanupSummary(
        summaryWith({}, {group("dup", {"a", "b"})}, {group("sim", {"c", "b"})}));

    struct Case {
        CleanupCategory category;
        SmartCleanupReviewCategory review;
        QString groupID;
    };
    for (const Case& c :
         {Case{CleanupCategory::blurry, SmartCleanupReviewCategory::blurry, "old"},
          Case{CleanupCategory::duplicates, SmartCleanupReviewCategory::duplicates, "dup"},
          Case{CleanupCategory::similar, SmartCleanupReviewCategory::similar, "sim"}}) {
        state.setCurrentScreen(Screen::smartCleanup);
        state.setIsReviewingSmartCleanup(false);
        SmartCleanupController::openReview(state, c.category);
        EXPECT_EQ(state.smartCleanupReviewCategory(), c.review);
        EXPECT_TRUE(state.isReviewingSmartCleanup());
        EXPECT_EQ(state.currentScreen(), Screen::results);
        ASSERT_EQ(state.groups().size(), 1);
        EXPECT_EQ(state.groups().at(0).id, c.groupID);
        for (const PhotoItem& copy : state.groups().at(0).photos)
            EXPECT_EQ(copy.isMarked, copy.id == "b") << copy.id.toStdString();
    }
}

} // namespace
} // namespace orvanta
