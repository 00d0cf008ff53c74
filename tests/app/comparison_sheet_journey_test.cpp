// The comparison settings sheet agrees with the settings: it opens at the user's default
// matching level, whatever level the current results were left at, writes that level only when
// the slider moves or the user compares, and its chosen mode and options can be told at a
// glance in a dark and a light palette.

#include "state/app_state.h"
#include "support/gallery.h"
#include "support/indicator_standout.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/kit/text_label.h"
#include "ui/review/compare_settings_sheet.h"
#include "ui/review/matching_level_slider.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace orvanta {
namespace {

using test::Journey;

// Opens the sheet with the toolbar's Start Comparison, on whichever screen is shown.
CompareSettingsSheet* openComparisonSheet(Journey& journey)
{
    if (!journey.clickToolbar("Start Comparison"))
        return nullptr;
    journey.waitFor([&] { return journey.findVisible<CompareSettingsSheet>() != nullptr; });
    return journey.findVisible<CompareSettingsSheet>();
}

bool closeComparisonSheet(Journey& journey, CompareSettingsSheet* sheet)
{
    return journey.click("Cancel", sheet) &&
           journey.waitFor([&] { return !journey.findVisible<CompareSettingsSheet>(); });
}

// Scrolls the sheet's settings until `widget` is in view, as the user does.
void scrollTo(Journey& journey, CompareSettingsSheet* sheet, QWidget* widget)
{
    if (auto* scroll = sheet->findChild<QScrollArea*>())
        scroll->ensureWidgetVisible(widget);
    journey.settle();
}

double currentLevel(const Journey& journey)
{
    return journey.state().comparisonSettings().matchingLevel;
}

TEST(ComparisonSheetJourney, TheSheetOpensAtTheDefaultLevelAndWritesItOnlyWhenMovedOrCompared)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({pairs.root}));

    // A new user: the sheet, the results and the state all start at 85 %.
    ASSERT_TRUE(journey.menu("View", "Dashboard"));
    CompareSettingsSheet* sheet = openComparisonSheet(journey);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->matchingSlider()->value(), 85);
    EXPECT_EQ(sheet->matchingValueLabel()->text(), "85%");
    EXPECT_TRUE(sheet->matchingValueLabel()->isVisible());
    ASSERT_TRUE(journey.click("Compare", sheet));
    ASSERT_TRUE(journey.waitForScreen(Screen::results));
    ASSERT_TRUE(journey.waitUntilIdle());
    EXPECT_EQ(currentLevel(journey), 85);

    // The results are looked at more loosely, at 73 %; the next comparison is set up from the
    // user's default all the same, and opening or cancelling the sheet leaves the 73 % alone.
    auto* results = journey.findVisible<MatchingLevelSlider>();
    ASSERT_TRUE(results);
    ASSERT_TRUE(journey.waitFor([&] { return results->slider()->isEnabled(); }));
    ASSERT_TRUE(journey.focus(results->slider()));
    for (int press = 0; press < 20 && results->slider()->value() > 73; ++press)
        journey.key(Qt::Key_Left);
    ASSERT_TRUE(journey.waitFor([&] { return currentLevel(journey) == 73; }));
    ASSERT_TRUE(journey.waitUntilIdle());
    sheet = openComparisonSheet(journey);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->matchingSlider()->value(), 85);
    EXPECT_EQ(sheet->matchingValueLabel()->text(), "85%");
    EXPECT_EQ(currentLevel(journey), 73);
    ASSERT_TRUE(closeComparisonSheet(journey, sheet));
    EXPECT_EQ(currentLevel(journey), 73);

    // The user's default becomes 90 % in the Settings window.
    ASSERT_TRUE(journey.menu("Edit", "Settings..."));
    ASSERT_TRUE(journey.waitForShown("Default matching level:"));
    QSlider* byDefault = nullptr; // in steps of 5 %, at 85 %
    QWidget* settingsWindow = nullptr;
    for (QWidget* window : journey.openWindows())
        for (QSlider* slider : window->findChildren<QSlider*>())
            if (slider->isVisible() && slider->maximum() == 20 && slider->value() == 17) {
                byDefault = slider;
                settingsWindow = window;
            }
    ASSERT_TRUE(byDefault);
    // The click that gives it the focus may step it too; the keys take it to 90 %.
    ASSERT_TRUE(journey.focus(byDefault));
    for (int press = 0; press < 5 && byDefault->value() < 18; ++press)
        journey.key(Qt::Key_Right);
    ASSERT_TRUE(journey.waitForShown("90%"));
    ASSERT_TRUE(journey.dismiss(settingsWindow));

    // From the dashboard and from the results the sheet now opens at 90 %; Cancel writes
    // nothing, Compare writes the level the sheet showed.
    ASSERT_TRUE(journey.menu("View", "Dashboard"));
    sheet = openComparisonSheet(journey);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->matchingSlider()->value(), 90);
    EXPECT_EQ(sheet->matchingValueLabel()->text(), "90%");
    ASSERT_TRUE(closeComparisonSheet(journey, sheet));
    EXPECT_EQ(currentLevel(journey), 73);

    ASSERT_TRUE(journey.menu("View", "Results"));
    sheet = openComparisonSheet(journey);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->matchingValueLabel()->text(), "90%");
    ASSERT_TRUE(journey.click("Compare", sheet));
    ASSERT_TRUE(journey.waitForScreen(Screen::results));
    ASSERT_TRUE(journey.waitUntilIdle());
    EXPECT_EQ(currentLevel(journey), 90);
    results = journey.findVisible<MatchingLevelSlider>();
    ASSERT_TRUE(results);
    EXPECT_EQ(results->slider()->value(), 90);

    // A move of the sheet's slider, by a click and by a key, writes at once, and Cancel does
    // not take it back.
    sheet = openComparisonSheet(journey);
    ASSERT_TRUE(sheet);
    scrollTo(journey, sheet, sheet->matchingSlider());
    ASSERT_TRUE(journey.focus(sheet->matchingSlider()));
    journey.key(Qt::Key_Left);
    const int moved = sheet->matchingSlider()->value();
    EXPECT_LT(moved, 90);
    EXPECT_EQ(sheet->matchingValueLabel()->text(), QString::number(moved) + "%");
    EXPECT_EQ(currentLevel(journey), moved);
    ASSERT_TRUE(closeComparisonSheet(journey, sheet));
    EXPECT_EQ(currentLevel(journey), moved);
}

// Which mode and which options are chosen reads at a glance: every indicator's outline stands
// out from the sheet behind it, and the chosen ones are filled, in the application's dark
// palette and in a light one.
TEST(ComparisonSheetJourney, TheChosenModeAndOptionsArePlainlyVisibleInDarkAndLightPalettes)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({pairs.root}));
    const QPalette dark = QApplication::palette();
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    struct Restore {
        QPalette palette;
        ~Restore() { QApplication::setPalette(palette); }
    } restore{dark};

    for (const auto& [name, palette] :
         {std::pair{"dark", dark}, std::pair{"light", fusion->standardPalette()}}) {
        SCOPED_TRACE(name);
        QApplication::setPalette(palette);
        CompareSettingsSheet* sheet = openComparisonSheet(journey);
        ASSERT_TRUE(sheet);
        auto* chosen = qobject_cast<QRadioButton*>(sheet->modeGroup()->button(1));
        auto* other = qobject_cast<QRadioButton*>(sheet->modeGroup()->button(0));
        ASSERT_TRUE(chosen && other && chosen->isChecked());
        journey.settle();
        test::saveToGallery(*sheet->window(), QStringLiteral("comparison-sheet-modes-") + name);
        const test::IndicatorStandout on = test::indicatorStandout(chosen);
        const test::IndicatorStandout off = test::indicatorStandout(other);

        // The options are further down: scrolled to, and one of them checked by a click.
        QCheckBox* align = sheet->alignColorsToggle();
        scrollTo(journey, sheet, sheet->grayscaleToggle());
        if (!align->isChecked()) {
            QStyleOptionButton option;
            option.initFrom(align);
            const QRect box =
                align->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, align);
            ASSERT_TRUE(journey.clickAt(align, box.center()));
        }
        ASSERT_TRUE(align->isChecked());
        ASSERT_FALSE(sheet->grayscaleToggle()->isChecked());
        test::saveToGallery(*sheet->window(), QStringLiteral("comparison-sheet-options-") + name);
        const test::IndicatorStandout checked = test::indicatorStandout(align);
        const test::IndicatorStandout unchecked = test::indicatorStandout(sheet->grayscaleToggle());

        for (const test::IndicatorStandout& each : {on, off, checked, unchecked})
            EXPECT_GE(each.strongest, 3.0) << "an indicator is lost in the sheet";
        EXPECT_GE(on.inside, 0.6) << "the chosen mode is not filled";
        EXPECT_GE(checked.inside, 0.6) << "the checked option is not filled";
        EXPECT_LE(off.inside, 0.25);
        EXPECT_LE(unchecked.inside, 0.25);
        ASSERT_TRUE(closeComparisonSheet(journey, sheet));
    }
}

} // namespace
} // namespace orvanta
