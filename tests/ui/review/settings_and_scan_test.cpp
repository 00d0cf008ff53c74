#include "comparison/comparison_engine.h"
#include "state/app_state.h"
#include "state/matching_level_applier.h"
#include "state/state_fakes.h"
#include "support/photo_builder.h"
#include "support/widget_events.h"
#include "ui/kit/action_button.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/text_label.h"
#include "ui/review/compare_settings_sheet.h"
#include "ui/review/find_duplicates_view.h"
#include "ui/review/matching_level_slider.h"
#include "ui/review/segmented_picker.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace orvanta {
namespace {

struct Fixture : ::testing::Test {
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};

    void setLevel(double level)
    {
        ComparisonSettings settings = state.comparisonSettings();
        settings.matchingLevel = level;
        state.setComparisonSettings(settings);
    }
};

TEST_F(Fixture, TheSliderClampsWhatItShowsAndWritesTheLastLevelOnce)
{
    setLevel(30);
    {
        MatchingLevelSlider slider(state);
        EXPECT_EQ(slider.localLevel(), 50);
        EXPECT_EQ(slider.levelLabel()->text(), QStringLiteral("50%"));
        // Disabled and dimmed without an engine; the count still shows.
        EXPECT_FALSE(slider.isEnabled());
        EXPECT_DOUBLE_EQ(slider.rowOpacity(), 0.4);
        EXPECT_EQ(slider.countLabel()->text(), QStringLiteral("(0 groups)"));
    }
    EXPECT_EQ(state.comparisonSettings().matchingLevel, 30); // nothing written back
    setLevel(120);
    EXPECT_EQ(MatchingLevelSlider(state).localLevel(), 100);

    state.setLastComparisonEngine(std::make_shared<ComparisonEngine>());
    int writes = 0;
    QObject::connect(&state, &AppState::comparisonSettingsChanged, [&] { ++writes; });
    auto slider = std::make_unique<MatchingLevelSlider>(state);
    EXPECT_TRUE(slider->isEnabled());
    slider->setLocalLevel(85);
    slider->setLocalLevel(90);
    slider->setLocalLevel(92);
    // The pending write outlives the slider.
    slider.reset();
    ASSERT_TRUE(test::waitUntil([&] { return writes > 0; }));
    QTest::qWait(MatchingLevelApplier::debounceMs + 100);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(state.comparisonSettings().matchingLevel, 92);
}

TEST_F(Fixture, InTheSmartCleanupReviewTheSliderEditsTheReviewLevel)
{
    state.setIsReviewingSmartCleanup(true);
    MatchingLevelSlider slider(state);
    EXPECT_EQ(slider.localLevel(), 92);
    MatchingLevelApplier::of(state).applyMatchingLevel(70);
    EXPECT_EQ(state.smartCleanupSimilarMatchingLevel(), 70);
    EXPECT_EQ(state.comparisonSettings().matchingLevel, 85);
}

TEST_F(Fixture, TheSheetShowsTheBoxesOfTheModeAndWritesThrough)
{
    CompareSettingsSheet sheet(state, [] {});
    EXPECT_EQ(sheet.size(), QSize(520, 620));
    const QStringList similar = {"Comparison Mode", "Comparison Method", "Bitmap Settings",
                                 "Preprocessing",   "Matching Level",    "Time Gap"};
    EXPECT_EQ(sheet.visibleBoxes(), similar);

    sheet.methodPicker()->setCurrentIndex(2);
    Q_EMIT sheet.methodPicker()->activated(2);
    EXPECT_EQ(state.comparisonSettings().method, ComparisonMethod::subjects);
    EXPECT_FALSE(sheet.visibleBoxes().contains("Bitmap Settings"));

    sheet.modeGroup()->button(0)->click();
    EXPECT_EQ(state.comparisonSettings().mode, ComparisonMode::duplicateFiles);
    EXPECT_EQ(sheet.visibleBoxes(), QStringList({"Comparison Mode"}));
    sheet.modeGroup()->button(2)->click();
    EXPECT_EQ(sheet.visibleBoxes(), QStringList({"Comparison Mode", "Time Gap"}));
    EXPECT_EQ(sheet.modeGroup()->button(2)->text(), QStringLiteral("Series of Shots"));

    sheet.blurSlider()->setValue(5);
    EXPECT_EQ(state.comparisonSettings().blurRadius, 2.5);
    EXPECT_EQ(sheet.blurValueLabel()->text(), QStringLiteral("2.5"));
    EXPECT_EQ(sheet.matchingValueLabel()->text(), QStringLiteral("85%"));

    // A gap outside the table selects no entry.
    ComparisonSettings settings = state.comparisonSettings();
    settings.timeGap = 0;
    state.setComparisonSettings(settings);
    EXPECT_EQ(sheet.timeGapPicker()->currentIndex(), -1);

    // Cancel keeps what was written.
    sheet.cancelButton()->click();
    EXPECT_FALSE(sheet.isPresented());
    EXPECT_EQ(state.comparisonSettings().blurRadius, 2.5);
}

TEST_F(Fixture, ReturnClosesTheSheetBeforeCompareRuns)
{
    bool presentedDuringCompare = true;
    int compares = 0;
    CompareSettingsSheet* sheet = nullptr;
    CompareSettingsSheet dialog(state, [&] {
        presentedDuringCompare = sheet->isPresented();
        ++compares;
    });
    sheet = &dialog;
    dialog.show();
    test::pressKey(&dialog, Qt::Key_Return);
    EXPECT_EQ(compares, 1);
    EXPECT_FALSE(presentedDuringCompare);

    CompareSettingsSheet other(state, [&] { ++compares; });
    other.show();
    test::pressKey(&other, Qt::Key_Escape);
    EXPECT_FALSE(other.isPresented());
    EXPECT_EQ(compares, 1);
}

TEST_F(Fixture, FindDuplicatesStartsTheChosenComparison)
{
    FindDuplicatesView empty(state, Qt::magenta);
    EXPECT_TRUE(empty.showsEmptyState());
    test::click(empty.emptyState()->actionButton());
    EXPECT_EQ(state.currentScreen(), Screen::browser);

    PhotoList photos;
    for (int i = 0; i < 1200; ++i)
        photos.append(test::photo(QStringLiteral("p%1").arg(i)));
    state.addPhotos(photos);
    // Runs that never finish: the test follows the start, not the result.
    auto gate = std::make_shared<test::Gate>();
    state.setComparisonEngineFactory([gate] {
        auto engine = std::make_shared<ComparisonEngine>();
        engine->setFeaturePhase(
            [gate](const QList<PhotoItem>&, const ComparisonSettings&, ComparisonRunContext&) {
                gate->wait();
                return FeatureMap{};
            });
        return engine;
    });
    setLevel(91);
    FindDuplicatesView view(state, Qt::magenta);
    EXPECT_FALSE(view.showsEmptyState());
    EXPECT_EQ(view.subtitleLabel()->text(),
              QStringLiteral("Scan 1200 photos for exact duplicates or visually similar images."));
    EXPECT_EQ(view.scanButton()->text(), QStringLiteral("Scan Exact Duplicates"));
    test::click(view.similarCard());
    EXPECT_EQ(view.scanButton()->text(), QStringLiteral("Scan Similar Photos"));
    EXPECT_EQ(view.descriptionLabel()->text(),
              FindDuplicatesView::descriptionText(ComparisonMode::similarPhotos));
    test::click(view.scanButton());
    EXPECT_TRUE(state.isComparing());
    EXPECT_EQ(state.currentScreen(), Screen::results);
    EXPECT_EQ(state.comparisonSettings().mode, ComparisonMode::similarPhotos);
    EXPECT_EQ(state.comparisonSettings().matchingLevel, 91);
    state.stopComparison();
    gate->open();
}

} // namespace
} // namespace orvanta
