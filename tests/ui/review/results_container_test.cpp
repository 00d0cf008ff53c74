/*
 * Checks the results screen from its plain functions up to its widgets: the choice of page, the
 * progress texts, the review frames and the footer. The widget tests change an AppState and look
 * at how the pages follow it. A page change arrives through the event loop and is awaited, while
 * labels and visibility on a page are mostly checked straight after the change. Tests that expect
 * grouped digits set the default locale to US English and end by setting it to C, because it is
 * shared by the whole process.
 */
#include "common/byte_count_formatter.h"
#include "state/app_state.h"
#include "state/state_fakes.h"
#include "support/file_tree.h"
#include "support/photo_builder.h"
#include "support/widget_events.h"
#include "ui/kit/action_button.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/text_label.h"
#include "ui/review/matching_level_slider.h"
#include "ui/review/results_container_view.h"
#include "ui/review/results_footer.h"
#include "ui/review/results_presentation.h"
#include "ui/review/results_progress_view.h"
#include "ui/review/results_review_frame.h"
#include "ui/review/segmented_picker.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace orvanta {
namespace {

using results::State;

// A maximum width may not cut a title short. 400 leaves room, while 120 is meant to be too tight
// for all the segments together.
TEST(SegmentedPicker, ShowsEveryTitleWholeEvenUnderATightMaximum)
{
    QList<SegmentedPicker::Segment> segments;
    for (const auto& segment : results::viewModeSegments())
        segments.append({segment.title, segment.symbol});
    for (const int maximum : {400, 120}) {
        SegmentedPicker picker(QStringLiteral("View Mode"));
        picker.setSegments(segments);
        picker.setMaximumPickerWidth(maximum);
        // No layout holds the picker here, so it gets the size it asks for itself. The segment
        // rectangles are measured at that size.
        picker.resize(picker.sizeHint());
        for (int i = 0; i < picker.count(); ++i) {
            // The title, its symbol and the margin the paint keeps beside them.
            const int needed = picker.fontMetrics().horizontalAdvance(segments[i].title) +
                               (segments[i].symbol.isEmpty() ? 0 : 18) + 8;
            // A title 60 pixels wide with a symbol needs 60 + 18 + 8 = 86 pixels, and one without
            // a symbol 68.
            EXPECT_GE(picker.segmentRect(i).width(), needed)
                << segments[i].title.toStdString() << " under " << maximum;
        }
    }
}

// Comparing wins over everything, then reviewing, and only then does it matter whether there are
// groups. A review without groups is still a review, not the empty state.
TEST(ResultsPresentation, ChoosesTheStateInOrderOfPrecedence)
{
    struct Case {
        bool comparing, reviewing, groups;
        State expected;
    };
    const Case cases[] = {
        {true, true, true, State::progress}, {true, false, false, State::progress},
        {false, true, true, State::review},  {false, true, false, State::review},
        {false, false, true, State::normal}, {false, false, false, State::empty},
    };
    for (const Case& c : cases)
        EXPECT_EQ(results::chooseState({c.comparing, c.reviewing, c.groups}), c.expected)
            << c.comparing << c.reviewing << c.groups;
}

// Fractions are cut off, not rounded: 59.9 stays at 59s. From one hour on the seconds are dropped,
// so 3725 (1 h 2 min 5 s) gives "1h 2m". Hours run past 24 instead of turning into days.
TEST(ResultsPresentation, FormatsTheTimeLeft)
{
    const std::pair<double, const char*> cases[] = {
        {42.7, "42s"},     {59.9, "59s"},   {60, "1m 0s"},   {205, "3m 25s"},
        {3599, "59m 59s"}, {3600, "1h 0m"}, {3725, "1h 2m"}, {25 * 3600 + 75, "25h 1m"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(results::formatETA(seconds), QString::fromUtf8(text)) << seconds;
}

// The unit depends on the exact phase text. Without the ellipsis character the same words count
// photos, as does an empty phase.
TEST(ResultsPresentation, CountsPairsOnlyWhileComparingPairs)
{
    // The commas in 12,345 come from the default locale, so it has to be fixed before any text is
    // formed.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(results::progressDetailText(QStringLiteral("Comparing pairs…"), 12345, 1000000),
              QStringLiteral("12,345 of 1,000,000 comparisons"));
    EXPECT_EQ(results::progressDetailText(QStringLiteral("Comparing pairs"), 1, 2),
              QStringLiteral("1 of 2 photos"));
    EXPECT_EQ(results::progressDetailText(QString(), 1500, 2000),
              QStringLiteral("1,500 of 2,000 photos"));
    EXPECT_EQ(results::phaseText(QString()), QStringLiteral("Preparing comparison…"));
    // The footer's counts are plain digits.
    EXPECT_EQ(results::groupCountText(1234), QStringLiteral("1234 groups"));
    EXPECT_EQ(results::markedText(0, 0), QStringLiteral("No photos marked"));
    QLocale::setDefault(QLocale::c());
}

struct ContainerFixture : ::testing::Test {
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};

    // Photo a is in both groups, while d is only in g2 and e in none. This lets tests tell counts
    // over groups from counts over photos.
    void loadGroups()
    {
        state.addPhotos(
            {test::photo({.id = "a", .size = 1000}), test::photo({.id = "b", .size = 2000}),
             test::photo({.id = "c", .size = 3000}), test::photo("d"), test::photo("e")});
        setGroups({{"g1", {"a", "b"}}, {"g2", {"c", "d", "a"}}});
    }

    // Groups of copies of the listed photos.
    void setGroups(const QList<std::pair<QString, QStringList>>& groups)
    {
        GroupList list;
        for (const auto& [id, members] : groups) {
            PhotoList copies;
            // Each member must already be in the state, as the lookup is dereferenced unchecked.
            // Copies are taken as they are now, with their size and any mark.
            for (const QString& member : members)
                copies.append(*state.photoWithID(member));
            list.append(test::groupOf(id, copies));
        }
        state.setGroups(list);
    }
};

// Walks through the pages in turn: empty, progress, empty again after cancelling, normal once
// there are groups, and review.
TEST_F(ContainerFixture, FollowsTheStateAndShowsTheProgressLine)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ResultsContainerView view(state, nullptr);
    EXPECT_EQ(view.currentWidget(), view.emptyPage());

    state.setIsComparing(true);
    state.setComparisonPhase(QStringLiteral("Comparing pairs…"));
    state.setPhotosProcessed(1234);
    state.setTotalPhotosToProcess(56789);
    state.setComparisonETA(205);
    // All the progress values are set before the event loop runs, so the page must show them from
    // the moment it appears.
    ASSERT_TRUE(test::waitUntil([&] { return view.currentWidget() == view.progressPage(); }));
    ResultsProgressView* progress = view.progressPage();
    EXPECT_EQ(progress->detailLabel()->text(), QStringLiteral("1,234 of 56,789 comparisons"));
    EXPECT_EQ(progress->etaLabel()->text(), QStringLiteral("ETA: 3m 25s"));
    // Zero means no estimate: the label is hidden rather than showing "0s". isHidden works here
    // although the view itself is never shown.
    state.setComparisonETA(0);
    EXPECT_TRUE(progress->etaLabel()->isHidden());

    // Cancel stops the comparison; without groups the empty state follows.
    test::click(progress->cancelButton());
    // Cancelling changes the state at once, and clears the phase as well. Only the switch of page
    // has to be awaited.
    EXPECT_FALSE(state.isComparing());
    EXPECT_EQ(state.comparisonPhase(), QString());
    ASSERT_TRUE(test::waitUntil([&] { return view.currentWidget() == view.emptyPage(); }));

    loadGroups();
    ASSERT_TRUE(test::waitUntil([&] { return view.currentWidget() == view.normalPage(); }));
    // The groups are still there, so this also shows that a review takes precedence over the
    // normal page.
    state.setIsReviewingSmartCleanup(true);
    ASSERT_TRUE(test::waitUntil([&] { return view.currentWidget() == view.reviewPage(); }));
    QLocale::setDefault(QLocale::c());
}

TEST_F(ContainerFixture, ShowsTheSliderOnlyWhereSimilarityApplies)
{
    loadGroups();
    ComparisonSettings settings = state.comparisonSettings();
    ResultsContainerView view(state, nullptr);
    view.resize(1000, 700);
    view.show();
    ResultsReviewFrame* normal = view.normalPage();
    for (ComparisonMode mode : {ComparisonMode::duplicateFiles, ComparisonMode::seriesOfShots,
                                ComparisonMode::similarPhotos}) {
        settings.mode = mode;
        state.setComparisonSettings(settings);
        // isVisibleTo asks whether the slider would show if the view did, which takes in hidden
        // parents between the two.
        EXPECT_EQ(normal->slider()->isVisibleTo(&view), mode == ComparisonMode::similarPhotos);
    }

    // The loop ended on similarPhotos, so from here a hidden slider can only be due to the
    // category under review.
    state.setIsReviewingSmartCleanup(true);
    ASSERT_TRUE(test::waitUntil([&] { return view.currentWidget() == view.reviewPage(); }));
    ResultsReviewFrame* review = view.reviewPage();
    for (auto category :
         {SmartCleanupReviewCategory::duplicates, SmartCleanupReviewCategory::similar,
          SmartCleanupReviewCategory::blurry, SmartCleanupReviewCategory::largeVideos}) {
        state.setSmartCleanupReviewCategory(category);
        // The view mode picker and the footer go by this one answer, as both make sense only for a
        // category shown in groups.
        const bool groups = results::reviewShowsGroups(category);
        EXPECT_EQ(review->slider()->isVisibleTo(&view),
                  category == SmartCleanupReviewCategory::similar);
        EXPECT_EQ(review->viewModePicker()->isVisibleTo(&view), groups);
        EXPECT_EQ(review->footer()->isVisibleTo(&view), groups);
        // Fewer than two categories: the label of the one under review.
        EXPECT_EQ(review->categoryLabel()->text(), results::reviewCategoryLabel(category));
    }
    state.setSmartCleanupReviewCategory(SmartCleanupReviewCategory::similar);
    state.setGroups({});
    // The content is replaced later, so the test waits for an empty state that already has labels
    // to read.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* empty = qobject_cast<EmptyStateView*>(review->content());
        return empty && empty->findChild<QLabel*>() != nullptr;
    }));
    // All label texts are gathered so that the check does not depend on which label holds the
    // title or where it sits.
    QStringList texts;
    for (QLabel* label : review->content()->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("No Similar Found")))
        << texts.join('|').toStdString();

    // Back ends the review and returns to the smart cleanup.
    test::click(review->backButton());
    EXPECT_FALSE(state.isReviewingSmartCleanup());
    EXPECT_EQ(state.currentScreen(), Screen::smartCleanup);
}

// The photo count adds up group sizes, 2 + 3 = 5. The marked b and c have 2000 and 3000 bytes,
// which gives the 5000 on the button.
TEST_F(ContainerFixture, TheFooterCountsGroupsPhotosAndMarks)
{
    loadGroups();
    ResultsFooter footer(state);
    EXPECT_EQ(footer.groupsLabel()->text(), QStringLiteral("2 groups"));
    EXPECT_EQ(footer.photosLabel()->text(), QStringLiteral("5 photos")); // "a" counts twice
    EXPECT_FALSE(footer.noneMarkedLabel()->isHidden());
    EXPECT_TRUE(footer.trashButton()->isHidden());
    state.toggleMark(QStringLiteral("b"));
    state.toggleMark(QStringLiteral("c"));
    // The footer is brought up to date by hand, since no event loop runs between the marks and the
    // checks.
    footer.refresh();
    EXPECT_TRUE(footer.noneMarkedLabel()->isHidden());
    EXPECT_EQ(footer.trashButton()->text(), QStringLiteral("2 marked (") +
                                                ByteCountFormatter::string(5000) +
                                                QStringLiteral(") — Move to Trash"));
}

// Answers every question with one button, at once or when told.
class AnsweringDialogs final : public DialogService {
public:
    // Registers itself as the service for the whole process, and the destructor sets that to null.
    // It must therefore live until the last question of a test has been asked.
    explicit AnsweringDialogs(int answer)
        : m_answer(answer)
    {
        DialogService::setInstance(this);
    }
    ~AnsweringDialogs() override { DialogService::setInstance(nullptr); }
    void chooseFolders(const FolderChoiceRequest&, std::function<void(QStringList)> done) override
    {
        // Answers with no folders, as if the choice had been cancelled, so that the caller is not
        // left waiting.
        done({});
    }
    void ask(const QuestionRequest& request, std::function<void(int)> done) override
    {
        // The request is recorded before the answer is given, because done runs the caller's next
        // step right here.
        questions.append(request);
        done(m_answer);
    }
    QList<QuestionRequest> questions;

private:
    int m_answer;
};

// The gate holds the fake trash in the middle of its move, so the test can look at the state while
// the move is still running.
TEST_F(ContainerFixture, OneMoveToTheTrashAtATimeThenSmallGroupsGo)
{
    test::FileTree tree;
    auto trash = std::make_shared<test::FakeTrash>();
    trash->gate = std::make_shared<test::Gate>();
    state.setTrashService(trash);
    PhotoList photos;
    for (const char* id : {"a", "b", "c"})
        photos.append(test::filePhoto(id, tree.file(QString::fromLatin1(id) + ".jpg")));
    state.addPhotos(photos);
    // Photo a is in both groups. Once b is gone, g1 has only a left, while g2 keeps a and c.
    setGroups({{"g1", {"a", "b"}}, {"g2", {"a", "c"}}});
    state.toggleMark(QStringLiteral("b"));

    AnsweringDialogs dialogs(1); // "Move to Trash"
    ResultsFooter footer(state);
    footer.requestTrash();
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(state.isTrashing());
    // The mark on b is still there, so the button is disabled because of the running move and not
    // for want of marks.
    footer.refresh();
    EXPECT_FALSE(footer.trashButton()->isEnabled());
    // A second request while the first runs asks nothing and moves nothing.
    footer.requestTrash();
    EXPECT_EQ(dialogs.questions.size(), 1);

    trash->gate->open();
    // The flag falls first and the groups may shrink later, so each has its own wait.
    ASSERT_TRUE(test::waitUntil([&] { return !state.isTrashing(); }));
    EXPECT_EQ(trash->asked.size(), 1);
    // g1 lost "b" and, left with one photo, went with it.
    ASSERT_TRUE(test::waitUntil([&] { return state.groups().size() == 1; }));
    EXPECT_EQ(state.groups().first().id, QStringLiteral("g2"));
}

} // namespace
} // namespace orvanta
