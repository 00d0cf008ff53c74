#include "state/app_state.h"
#include "state/screen.h"

#include "state_fixtures.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::photo;
using test::photos;

TEST(AppState, StartsOnTheDashboardWithEmptyListsAndSeparateMatchingLevels)
{
    AppState state;
    EXPECT_EQ(state.currentScreen(), Screen::dashboard);
    EXPECT_TRUE(state.photos().isEmpty());
    EXPECT_FALSE(state.currentSource().has_value());
    EXPECT_EQ(state.storageInfo(), state.bootStorageInfo());
    EXPECT_FALSE(state.pendingOrganizeSystem().has_value());
    EXPECT_EQ(state.comparisonSettings().matchingLevel, 85);
    EXPECT_EQ(state.smartCleanupSimilarMatchingLevel(), 92);
    EXPECT_EQ(state.autoMarkRules().size(), 8);
    EXPECT_EQ(state.filterSettings(), FilterSettings{});
}

TEST(AppState, EqualAssignmentsAreStoredSilentlyAndUnequalOnesAnnounced)
{
    AppState state;
    test::EmitCounter screen(&state, &AppState::currentScreenChanged);
    state.setCurrentScreen(Screen::dashboard);
    EXPECT_EQ(screen.count(), 0);
    state.setCurrentScreen(Screen::results);
    EXPECT_EQ(screen.count(), 1);

    state.setPhotos(photos({"a", "b"}));
    test::EmitCounter list(&state, &AppState::photosChanged);

    // Only id, mark, lock and sensitivity count: a new hash is stored without a notification.
    PhotoList hashed = state.photos();
    hashed[0].sha256 = QStringLiteral("ab12");
    state.setPhotos(hashed);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(state.photos()[0].sha256, QStringLiteral("ab12"));

    state.setPhotos(photos({"b", "a"}));
    EXPECT_EQ(list.count(), 1) << "another order is another list";
    PhotoList marked = state.photos();
    marked[1].isMarked = true;
    state.setPhotos(marked);
    EXPECT_EQ(list.count(), 2);

    test::EmitCounter groups(&state, &AppState::groupsChanged);
    state.setGroups({test::group("g", {"a", "b"})});
    state.setGroups({test::group("g", {"a", "b"})});
    EXPECT_EQ(groups.count(), 1);

    test::EmitCounter text(&state, &AppState::sourceMismatchMessageChanged);
    state.setSourceMismatchMessage(std::nullopt);
    state.setSourceMismatchMessage(QString());
    state.setSourceMismatchMessage(QString());
    EXPECT_EQ(text.count(), 1) << "an empty text is not the absent text";
}

TEST(AppState, ValuesWithoutEqualityAndInPlaceChangesAlwaysNotify)
{
    AppState state;
    test::EmitCounter summary(&state, &AppState::cleanupSummaryChanged);
    test::EmitCounter clusters(&state, &AppState::locationClustersChanged);
    test::EmitCounter engine(&state, &AppState::lastComparisonEngineChanged);
    test::EmitCounter list(&state, &AppState::photosChanged);
    test::EmitCounter task(&state, &AppState::currentComparisonTaskChanged);
    for (int i = 0; i < 2; ++i) {
        state.setCleanupSummary(std::nullopt);
        state.setLocationClusters({});
        state.setLastComparisonEngine(nullptr);
        state.modifyPhotos([](PhotoList&) {});
    }
    EXPECT_EQ(summary.count(), 2);
    EXPECT_EQ(clusters.count(), 2);
    EXPECT_EQ(engine.count(), 2);
    EXPECT_EQ(list.count(), 2);

    // A task handle is equal only to itself.
    auto handle = std::make_shared<TaskHandle>();
    state.setCurrentComparisonTask(handle);
    state.setCurrentComparisonTask(handle);
    state.setCurrentComparisonTask(std::make_shared<TaskHandle>());
    EXPECT_EQ(task.count(), 2);
}

TEST(Screens, RawTextsAndTitles)
{
    EXPECT_EQ(fromRaw<Screen>(u"organizeHistory"), Screen::organizeHistory);
    EXPECT_EQ(title(Screen::organizeHistory), QStringLiteral("Organization History"));
    EXPECT_EQ(title(Screen::browser), QStringLiteral("Photo Browser"));
    EXPECT_EQ(fromRaw<Screen>(u"history"), std::nullopt);
    for (Screen screen : allCases<Screen>()) {
        EXPECT_EQ(fromRaw<Screen>(toRaw(screen)), screen);
        EXPECT_FALSE(title(screen).isEmpty()) << toRaw(screen).toStdString();
    }
    EXPECT_EQ(allCases<Screen>().size(), 20);
    EXPECT_EQ(allRawTexts<ResultViewMode>(),
              QStringList({"allInOne", "oneByOne", "faceToFace", "swipe"}));
    EXPECT_EQ(allRawTexts<BrowserViewMode>(), QStringList({"grid", "list"}));
    EXPECT_EQ(allRawTexts<SmartCleanupReviewCategory>(), allRawTexts<CleanupCategory>());
}

} // namespace
} // namespace orvanta
