/*
 * Checks that the comparison tab and AppState stay in step in both directions, and that the tab
 * measures and clears the thumbnail cache on disk. Each control edits one field of the shared
 * settings and triggers one change signal, while a change made in the state refills the controls
 * without being written back. Cache sizes arrive later through a signal, so those checks wait for
 * it before they read the text.
 */
#include "ui/settings/comparison_settings_tab.h"

#include "common/app_paths.h"
#include "common/byte_count_formatter.h"
#include "state/app_state.h"
#include "ui/kit/action_button.h"
#include "ui/kit/text_label.h"
#include "ui/settings/switch_toggle.h"

#include "settings_test_support.h"
#include "support/widget_events.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSlider>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(ComparisonSettingsTab, ControlsWriteTheirFieldInPlaceAndLeaveTheRestAlone)
{
    AppState state;
    state.modifyComparisonSettings([](ComparisonSettings& s) {
        s.mode = ComparisonMode::seriesOfShots;
        s.timeGap = 12;
        s.matchingLevel = 70;
    });
    // A copy, not a reference, so the later comparison sees the values from before the tab was
    // built. The three fields set above have no control exercised here and must come through
    // unchanged.
    const ComparisonSettings before = state.comparisonSettings();
    ComparisonSettingsTab tab(state);
    tab.show();
    EXPECT_EQ(tab.blurRadiusText()->text(), "0.0");
    EXPECT_EQ(tab.methodPicker()->currentText(), "Bitmaps");
    EXPECT_EQ(tab.bitmapSizePicker()->currentText(), QString::fromUtf8("32×32"));
    QSignalSpy changes(&state, &AppState::comparisonSettingsChanged);

    tab.methodPicker()->setCurrentIndex(2);
    EXPECT_EQ(state.comparisonSettings().method, ComparisonMethod::subjects);
    EXPECT_EQ(tab.methodDescription()->text(), description(ComparisonMethod::subjects));
    tab.bitmapSizePicker()->setCurrentIndex(4);
    EXPECT_EQ(state.comparisonSettings().bitmapSize, BitmapSize::size96);
    // One slider step is 0.5, so five steps from 0.0 give 2.5.
    for (int step = 0; step < 5; ++step)
        tab.blurRadiusSlider()->triggerAction(QSlider::SliderSingleStepAdd);
    EXPECT_EQ(state.comparisonSettings().blurRadius, 2.5);
    EXPECT_EQ(tab.blurRadiusText()->text(), "2.5");
    tab.blurRadiusSlider()->triggerAction(QSlider::SliderToMaximum);
    EXPECT_EQ(tab.blurRadiusText()->text(), "10.0");
    test::click(tab.alignColorsSwitch());
    test::click(tab.grayscaleSwitch());
    EXPECT_TRUE(state.comparisonSettings().alignColors);
    EXPECT_TRUE(state.comparisonSettings().grayscale);
    // Two pickers, five slider steps, one jump to the maximum and two switches make 10 signals,
    // one for each edit. A control that wrote twice or echoed its own change would raise the
    // count.
    EXPECT_EQ(changes.count(), 2 + 5 + 1 + 2);

    const ComparisonSettings& after = state.comparisonSettings();
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.timeGap, before.timeGap);
    EXPECT_EQ(after.matchingLevel, before.matchingLevel);

    // Changes made elsewhere show at once, and filling the controls writes nothing back.
    changes.clear();
    state.modifyComparisonSettings([](ComparisonSettings& s) {
        s.method = ComparisonMethod::histograms;
        // 0.3 lies between two slider steps of 0.5. If filling the slider wrote its position back,
        // the stored value would snap to a step and a second signal would follow.
        s.blurRadius = 0.3;
    });
    EXPECT_EQ(tab.methodPicker()->currentText(), "Histograms");
    EXPECT_EQ(tab.blurRadiusText()->text(), "0.3");
    EXPECT_EQ(state.comparisonSettings().blurRadius, 0.3);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(test::storedPreferenceKeys().isEmpty());
}

TEST(ComparisonSettingsTab, ClearingAMissingCacheFolderLeavesAnEmptyOneAndShowsItsSize)
{
    AppState state;
    const QString folder = AppPaths::dataRoot() + "/ThumbnailCache";
    ComparisonSettingsTab tab(state);
    // Connected before the tab is shown, because showing it starts the first measurement and a
    // later spy could miss the result.
    QSignalSpy shown(&tab, &ComparisonSettingsTab::cacheSizeShown);
    QDir().mkpath(folder + "/ab");
    QFile file(folder + "/ab/thumb.bin");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(250'000, 'x'));
    file.close();
    tab.show();
    ASSERT_TRUE(test::waitUntil([&] { return shown.count() == 1; }));
    EXPECT_EQ(tab.cacheSizeText()->text(), ByteCountFormatter::string(250'000));

    // Takes the folder away behind the tab's back, so clearing has to cope with a missing folder
    // and create it again.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    test::click(tab.clearCacheButton());
    test::click(tab.clearCacheButton()); // twice in a row is harmless
    // One report from showing the tab and one from each click make three. Waiting for the last
    // ensures that both clears are done before the folder is inspected.
    ASSERT_TRUE(test::waitUntil([&] { return shown.count() == 3; }));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Hidden entries are included, so a leftover dot file would also make this fail.
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_EQ(tab.cacheSizeText()->text(), ByteCountFormatter::string(0));
}

} // namespace
} // namespace orvanta
