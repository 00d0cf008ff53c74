/*
 * Checks the general tab against the user defaults, which it reads and writes directly with no
 * AppState between them. Absent keys show built-in defaults without being stored, a control writes
 * its own key as soon as it is used, and an odd stored matching level is displayed but left as it
 * is. The slider works in steps of 5 percent, so its positions run from 0 to 20.
 */
#include "ui/settings/general_settings_tab.h"

#include "common/user_defaults.h"
#include "ui/kit/text_label.h"
#include "ui/settings/switch_toggle.h"

#include "settings_test_support.h"
#include "support/widget_events.h"

#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace orvanta {
namespace {

TEST(GeneralSettingsTab, ShowsTheDefaultsOfAbsentKeysWithoutWritingThem)
{
    GeneralSettingsTab tab;
    tab.show();
    QApplication::processEvents();
    EXPECT_TRUE(tab.singleListButton()->isChecked());
    EXPECT_FALSE(tab.sideToSideButton()->isChecked());
    EXPECT_TRUE(tab.confirmBeforeTrashSwitch()->isChecked());
    EXPECT_FALSE(tab.showWelcomeSwitch()->isChecked());
    EXPECT_TRUE(tab.restoreSessionSwitch()->isChecked());
    // Position 17 times 5 gives the default of 85 percent.
    EXPECT_EQ(tab.matchingLevelSlider()->value() * 5, 85);
    EXPECT_EQ(tab.matchingLevelText()->text(), "85%");
    EXPECT_TRUE(test::storedPreferenceKeys().isEmpty());
}

TEST(GeneralSettingsTab, EachControlWritesItsOwnKeyAtOnce)
{
    GeneralSettingsTab tab;
    tab.show();
    // The order of the cases matters, because each one starts from what the previous one left.
    // Side to side comes before single list, which is already selected at first, and the single
    // step follows the jump to the bottom so that it ends at 5.
    const struct {
        const char* what;
        std::function<void()> act;
        QString key;
        QVariant stored;
    } cases[] = {
        {"side to side", [&] { test::click(tab.sideToSideButton()); }, "defaultOperatingMode",
         "sideToSide"},
        {"single list", [&] { test::click(tab.singleListButton()); }, "defaultOperatingMode",
         "singleList"},
        {"confirm off", [&] { test::click(tab.confirmBeforeTrashSwitch()); }, "confirmBeforeTrash",
         false},
        {"welcome on", [&] { test::click(tab.showWelcomeSwitch()); }, "showWelcomeOnLaunch", true},
        {"restore off", [&] { test::click(tab.restoreSessionSwitch()); }, "restoreSessionOnLaunch",
         false},
        {"restore on", [&] { test::click(tab.restoreSessionSwitch()); }, "restoreSessionOnLaunch",
         true},
        {"slider top", [&] { tab.matchingLevelSlider()->triggerAction(QSlider::SliderToMaximum); },
         "defaultMatchingLevel", 100.0},
        {"slider bottom",
         [&] { tab.matchingLevelSlider()->triggerAction(QSlider::SliderToMinimum); },
         "defaultMatchingLevel", 0.0},
        {"slider one step",
         [&] { tab.matchingLevelSlider()->triggerAction(QSlider::SliderSingleStepAdd); },
         "defaultMatchingLevel", 5.0},
    };
    for (const auto& c : cases) {
        const QStringList before = test::storedPreferenceKeys();
        c.act();
        const QVariant value = UserDefaults::value(c.key);
        // An absent key would convert to false or 0.0 and so match some of the expected values
        // without any write having happened.
        ASSERT_TRUE(value.isValid()) << c.what;
        // Compares after converting to the expected type, since a settings store may hand numbers
        // and booleans back as text.
        if (c.stored.typeId() == QMetaType::Double)
            EXPECT_EQ(value.toDouble(), c.stored.toDouble()) << c.what;
        else if (c.stored.typeId() == QMetaType::Bool)
            EXPECT_EQ(value.toBool(), c.stored.toBool()) << c.what;
        else
            EXPECT_EQ(value.toString(), c.stored.toString()) << c.what;
        QStringList added = test::storedPreferenceKeys();
        for (const QString& key : before)
            added.removeAll(key);
        // The first use of a control adds exactly its own key; a later use of the same key adds
        // none. Anything else means a control wrote a neighbour's key.
        EXPECT_TRUE(added.isEmpty() || added == QStringList{c.key}) << c.what;
    }
    EXPECT_EQ(tab.matchingLevelText()->text(), "5%");
    // Nine actions touch five different keys, as the operating mode, the restore switch and the
    // slider are used more than once.
    EXPECT_EQ(test::storedPreferenceKeys().size(), 5);
}

TEST(GeneralSettingsTab, StoredLevelsOutsideTheSliderAreShownCutAndNeverRewritten)
{
    // The text drops the fraction while the slider rounds to the nearest step and is limited to 0
    // to 20: 87.9 reads "87%", but 87.9 / 5 = 17.58 gives position 18. NaN counts as 0, and 1e300
    // shows the largest 64-bit integer instead of overflowing.
    const struct {
        double stored;
        const char* text;
        int position;
    } cases[] = {
        {87.9, "87%", 18},
        {150, "150%", 20},
        {-20, "-20%", 0},
        {std::numeric_limits<double>::quiet_NaN(), "0%", 0},
        {1e300, "9223372036854775807%", 20},
    };
    for (const auto& c : cases) {
        // Stored before the tab is built, so the tab meets the value while it first fills its
        // controls.
        UserDefaults::setValue("defaultMatchingLevel", c.stored);
        GeneralSettingsTab tab;
        tab.show();
        QApplication::processEvents();
        EXPECT_EQ(tab.matchingLevelText()->text(), c.text) << c.stored;
        EXPECT_EQ(tab.matchingLevelSlider()->value(), c.position) << c.stored;
        const double kept = UserDefaults::doubleValue("defaultMatchingLevel", 0);
        // NaN never equals itself, so it needs its own check.
        if (std::isnan(c.stored))
            EXPECT_TRUE(std::isnan(kept));
        else
            EXPECT_EQ(kept, c.stored) << "the clamp of the slider wrote nothing";
    }
}

} // namespace
} // namespace orvanta
