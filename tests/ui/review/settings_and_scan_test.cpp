/*
 * Drives the matching level slider, the compare settings sheet and the duplicate search screen
 * against a live AppState. Input goes in as clicks, key presses or slider values, and the outcome
 * is read both from the widgets and from the state's settings, so the whole path between them is
 * covered. The slider's writes arrive after a delay and have to be waited for, while the sheet's
 * writes are read back at once. Comparison runs are held at a gate, so the checks see a run that
 * has started and cannot have ended.
 */
#include "comparison/comparison_engine.h"
#include "state/app_state.h"
#include "state/matching_level_applier.h"
#include "state/settings_preferences.h"
#include "state/state_fakes.h"
#include "support/gallery.h"
#include "support/indicator_standout.h"
#include "support/photo_builder.h"
#include "support/widget_events.h"
#include "ui/kit/action_button.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"
#include "ui/review/compare_settings_sheet.h"
#include "ui/review/find_duplicates_view.h"
#include "ui/review/matching_level_slider.h"
#include "ui/review/segmented_picker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyleFactory>
#include <QTest>

#include <cmath>
#include <memory>

namespace orvanta {
namespace {

struct Fixture : ::testing::Test {
    // Each test gets its own state, because googletest builds a new fixture object for every test;
    // levels and modes set in one do not reach the next.
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};

    // Changes the level in a copy of the current settings and hands the whole copy back, so mode,
    // method and the other fields keep their values. The level is not clamped here, which lets
    // tests store 30 or 120.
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
        // The stored 30 lies below the slider's range, so the slider shows its lowest level, 50,
        // while the state keeps 30.
        EXPECT_EQ(slider.localLevel(), 50);
        EXPECT_EQ(slider.levelLabel()->text(), QStringLiteral("50%"));
        // Disabled and dimmed without an engine; the count still shows.
        EXPECT_FALSE(slider.isEnabled());
        EXPECT_DOUBLE_EQ(slider.rowOpacity(), 0.4);
        EXPECT_EQ(slider.countLabel()->text(), QStringLiteral("(0 groups)"));
    }
    EXPECT_EQ(state.comparisonSettings().matchingLevel, 30); // nothing written back
    // The upper end works the same way: 120 in the state is shown as 100.
    setLevel(120);
    EXPECT_EQ(MatchingLevelSlider(state).localLevel(), 100);

    // With an engine present the slider becomes enabled, which the second half of the test needs.
    state.setLastComparisonEngine(std::make_shared<ComparisonEngine>());
    int writes = 0;
    // Connected after the setLevel calls above, so that only writes coming from the slider are
    // counted.
    QObject::connect(&state, &AppState::comparisonSettingsChanged, [&] { ++writes; });
    // Held by pointer so that the test can destroy the slider while its write is still pending.
    auto slider = std::make_unique<MatchingLevelSlider>(state);
    EXPECT_TRUE(slider->isEnabled());
    // Three moves in quick succession, all inside one debounce interval: 85 and 90 must be dropped
    // and only 92 written.
    slider->setLocalLevel(85);
    slider->setLocalLevel(90);
    slider->setLocalLevel(92);
    // The pending write outlives the slider.
    slider.reset();
    ASSERT_TRUE(test::waitUntil([&] { return writes > 0; }));
    // The first write ends the wait above. Another full interval plus 100 ms gives a surplus write
    // time to show up; without it the count of 1 would prove little.
    QTest::qWait(MatchingLevelApplier::debounceMs + 100);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(state.comparisonSettings().matchingLevel, 92);
}

TEST_F(Fixture, InTheSmartCleanupReviewTheSliderEditsTheReviewLevel)
{
    state.setIsReviewingSmartCleanup(true);
    MatchingLevelSlider slider(state);
    // The two levels start out different, 92 for the review and 85 for the comparison, so the
    // number shown tells which one the slider reads.
    EXPECT_EQ(slider.localLevel(), 92);
    // Goes straight to the applier that belongs to this state, so the result can be read without
    // waiting for a debounce. The 70 must land in the review level and leave the comparison's 85
    // alone.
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
    // Setting the index from code does not stand for a user's choice; the activated signal does,
    // so it is emitted by hand to make the sheet write the method.
    Q_EMIT sheet.methodPicker()->activated(2);
    EXPECT_EQ(state.comparisonSettings().method, ComparisonMethod::subjects);
    EXPECT_FALSE(sheet.visibleBoxes().contains("Bitmap Settings"));

    // Button ids follow the modes: 0 is duplicate files, 1 similar photos and 2 the series of
    // shots.
    sheet.modeGroup()->button(0)->click();
    EXPECT_EQ(state.comparisonSettings().mode, ComparisonMode::duplicateFiles);
    EXPECT_EQ(sheet.visibleBoxes(), QStringList({"Comparison Mode"}));
    sheet.modeGroup()->button(2)->click();
    EXPECT_EQ(sheet.visibleBoxes(), QStringList({"Comparison Mode", "Time Gap"}));
    EXPECT_EQ(sheet.modeGroup()->button(2)->text(), QStringLiteral("Series of Shots"));

    // The slider counts in half steps because it holds whole numbers: position 5 is a radius of
    // 2.5.
    sheet.blurSlider()->setValue(5);
    EXPECT_EQ(state.comparisonSettings().blurRadius, 2.5);
    EXPECT_EQ(sheet.blurValueLabel()->text(), QStringLiteral("2.5"));
    EXPECT_EQ(sheet.matchingValueLabel()->text(), QStringLiteral("85%"));

    // A gap outside the table selects no entry.
    ComparisonSettings settings = state.comparisonSettings();
    settings.timeGap = 0;
    // The state is changed from outside while the sheet exists, and the picker has to follow at
    // once.
    state.setComparisonSettings(settings);
    EXPECT_EQ(sheet.timeGapPicker()->currentIndex(), -1);

    // Cancel keeps what was written.
    sheet.cancelButton()->click();
    EXPECT_FALSE(sheet.isPresented());
    EXPECT_EQ(state.comparisonSettings().blurRadius, 2.5);
}

// Each showing starts at the user's default level; the current one is changed only by moving
// the slider or by comparing.
TEST_F(Fixture, TheSheetStartsAtTheDefaultMatchingLevel)
{
    // 73 differs from the default of 85, so a sheet that opened at the current level would be
    // caught.
    setLevel(73);
    UserDefaults::remove(preferences::defaultMatchingLevelKey);
    {
        CompareSettingsSheet sheet(state, [] {});
        EXPECT_EQ(sheet.matchingValueLabel()->text(), QStringLiteral("85%"));
        EXPECT_EQ(sheet.matchingSlider()->value(), 85);
        // A write of another field redraws the sheet at the level it shows.
        sheet.modeGroup()->button(2)->click();
        // Both clicks write the mode while the state still holds 73. Back in similar photos, the
        // label must not have picked that number up.
        sheet.modeGroup()->button(1)->click();
        EXPECT_EQ(sheet.matchingValueLabel()->text(), QStringLiteral("85%"));
        sheet.cancelButton()->click();
    }
    // The sheet showed 85 but was cancelled without a move of the slider, so the level in the
    // state is untouched.
    EXPECT_EQ(state.comparisonSettings().matchingLevel, 73);

    UserDefaults::setValue(preferences::defaultMatchingLevelKey, 90.0);
    {
        int compares = 0;
        CompareSettingsSheet sheet(state, [&] { ++compares; });
        EXPECT_EQ(sheet.matchingValueLabel()->text(), QStringLiteral("90%"));
        // The slider was not moved, so comparing is what carries the shown 90 into the state,
        // replacing 73.
        sheet.compareButton()->click();
        EXPECT_EQ(compares, 1);
        EXPECT_EQ(state.comparisonSettings().matchingLevel, 90);
    }
    setLevel(73);
    {
        CompareSettingsSheet sheet(state, [] {});
        // Moving the slider writes 60 immediately, and the compare that follows must keep it
        // rather than return to the default of 90.
        sheet.matchingSlider()->setValue(60);
        EXPECT_EQ(state.comparisonSettings().matchingLevel, 60);
        sheet.compareButton()->click();
        EXPECT_EQ(state.comparisonSettings().matchingLevel, 60);
    }
    // Stored defaults are not part of the fixture's state, so the key is removed by hand to keep
    // 90 from reaching later tests.
    UserDefaults::remove(preferences::defaultMatchingLevelKey);
}

// The mode's radio buttons and the preprocessing check boxes, in the dark palette the
// application uses and in a light one: every indicator shows its outline, and the chosen ones
// are filled, so that which is chosen reads at a glance.
TEST_F(Fixture, TheSheetsChosenOptionsArePlainlyVisibleInDarkAndLightPalettes)
{
    ComparisonSettings settings = state.comparisonSettings();
    // One box checked and one unchecked gives both looks to measure in the same sheet.
    settings.alignColors = true;
    settings.grayscale = false;
    state.setComparisonSettings(settings);
    // The style is created only for its standard palette and is not set on the sheet. The caller
    // owns what the factory returns, hence the unique_ptr.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const std::pair<const char*, QPalette> palettes[] = {{"dark", Theme::darkPalette()},
                                                         {"light", fusion->standardPalette()}};
    for (const auto& [name, palette] : palettes) {
        CompareSettingsSheet sheet(state, [] {});
        sheet.setPalette(palette);
        sheet.show();
        QApplication::processEvents();
        test::saveToGallery(sheet, QStringLiteral("compare-settings-indicators-") + name);
        auto* chosen = qobject_cast<QRadioButton*>(sheet.modeGroup()->button(1));
        auto* other = qobject_cast<QRadioButton*>(sheet.modeGroup()->button(0));
        ASSERT_TRUE(chosen && other && chosen->isChecked());
        const test::IndicatorStandout on = test::indicatorStandout(chosen);
        const test::IndicatorStandout off = test::indicatorStandout(other);
        // The check boxes are measured where the sheet shows them, scrolled into view.
        sheet.findChild<QScrollArea*>()->ensureWidgetVisible(sheet.grayscaleToggle());
        // Lets the scrolling take effect before the boxes are measured.
        QApplication::processEvents();
        const test::IndicatorStandout checked = test::indicatorStandout(sheet.alignColorsToggle());
        const test::IndicatorStandout unchecked = test::indicatorStandout(sheet.grayscaleToggle());
        // The outline must stand out for all four indicators, chosen or not. The fill then tells
        // them apart: at least 0.6 inside a chosen one and at most 0.25 inside the others.
        for (const test::IndicatorStandout& each : {on, off, checked, unchecked})
            EXPECT_GE(each.strongest, 3.0) << name << ": an indicator is lost in the window";
        EXPECT_GE(on.inside, 0.6) << name << ": the chosen mode is not filled";
        EXPECT_GE(checked.inside, 0.6) << name << ": the checked box is not filled";
        EXPECT_LE(off.inside, 0.25) << name;
        EXPECT_LE(unchecked.inside, 0.25) << name;
    }
}

TEST_F(Fixture, ReturnClosesTheSheetBeforeCompareRuns)
{
    // Starts as true so that the last check fails if the callback does not run.
    bool presentedDuringCompare = true;
    int compares = 0;
    // The callback has to ask the sheet it is passed to, which does not exist yet when the lambda
    // is written; the pointer is filled in before any key is pressed.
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

    // Shares the counter with the first sheet, so a compare set off by Escape would raise it to 2.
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
    // The gate is captured by value, so a run that is still waiting keeps it alive even after the
    // test body has ended.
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
    // The view opens on exact duplicates; choosing the other card changes the button and the
    // description before any scan starts.
    test::click(view.similarCard());
    EXPECT_EQ(view.scanButton()->text(), QStringLiteral("Scan Similar Photos"));
    EXPECT_EQ(view.descriptionLabel()->text(),
              FindDuplicatesView::descriptionText(ComparisonMode::similarPhotos));
    test::click(view.scanButton());
    EXPECT_TRUE(state.isComparing());
    EXPECT_EQ(state.currentScreen(), Screen::results);
    EXPECT_EQ(state.comparisonSettings().mode, ComparisonMode::similarPhotos);
    EXPECT_EQ(state.comparisonSettings().matchingLevel, 91);
    // Stopped before the gate opens, so the run cannot end normally in between. Opening it
    // afterwards releases the waiting phase, which would otherwise block for good.
    state.stopComparison();
    gate->open();
}

} // namespace
} // namespace orvanta
