/*
 * Checks that the import tab edits the filter settings in AppState field by field and shows
 * changes made there. Number fields are parsed and formatted in the current default locale, and
 * text that is not a whole number is replaced by the stored value. Format boxes work the other way
 * round from the set behind them: a checked box means that the extension is absent from the
 * skipped formats.
 */
#include "ui/settings/import_filter_tab.h"

#include "state/app_state.h"
#include "ui/settings/switch_toggle.h"

#include "settings_test_support.h"
#include "support/photo_builder.h"
#include "support/widget_events.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Sets the default locale for one test and puts the previous one back.
class LocaleScope {
public:
    explicit LocaleScope(const QString& name) { QLocale::setDefault(QLocale(name)); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    // A default-constructed QLocale takes the current default. Members are initialised before the
    // constructor body runs, so this holds the old locale by the time setDefault() replaces it.
    QLocale m_previous;
};

// setText() alone does not emit editingFinished, so the signal is sent by hand to stand in for
// leaving the field or pressing Enter.
void type(QLineEdit* field, const QString& text)
{
    field->setText(text);
    Q_EMIT field->editingFinished();
}

TEST(ImportFilterTab, NumberFieldsParseInTheCurrentLocaleAndRestoreWhatDoesNotParse)
{
    // The rows run in order on one field, so a rejected entry expects the value of the row before.
    // After "2.500" in German has stored 2500, "12,5" is a fraction there and is refused, and the
    // field returns to "2.500". Empty text is refused too and does not become 0, while zero and
    // negative numbers are accepted.
    const struct {
        const char* locale;
        const char* typed;
        std::int64_t stored; // the value after the edit
        const char* shown;
    } cases[] = {
        {"en_US", "640", 640, "640"},      {"en_US", "1,000", 1000, "1,000"},
        {"en_US", "1.000", 1000, "1,000"}, // no integer here: the stored value stays
        {"de_DE", "1.000", 1000, "1.000"}, {"de_DE", "2.500", 2500, "2.500"},
        {"de_DE", "12,5", 2500, "2.500"},  {"en_US", "abc", 2500, "2,500"},
        {"en_US", "", 2500, "2,500"},      {"en_US", "0", 0, "0"},
        {"en_US", "-20", -20, "-20"},
    };
    AppState state;
    ImportFilterTab tab(state);
    tab.show();
    QSignalSpy changes(&state, &AppState::filterSettingsChanged);
    for (const auto& c : cases) {
        LocaleScope locale(QString::fromLatin1(c.locale));
        type(tab.minWidthField(), QString::fromUtf8(c.typed));
        EXPECT_EQ(state.filterSettings().minWidth, c.stored) << c.locale << " " << c.typed;
        EXPECT_EQ(tab.minWidthField()->text(), QString::fromUtf8(c.shown))
            << c.locale << " " << c.typed;
    }
    EXPECT_EQ(state.filterSettings().minHeight, 100) << "the other field is untouched";
    // Six of the ten entries parse: 640, 1000 twice, 2500, 0 and -20. The check is a lower bound
    // and leaves room for further signals.
    EXPECT_GE(changes.count(), 6);
    EXPECT_TRUE(test::storedPreferenceKeys().isEmpty());
}

TEST(ImportFilterTab, FormatBoxesEditOnlyTheirOwnExtension)
{
    AppState state;
    // The tab offers a box for png but none for xcf, so the set starts with one entry the boxes
    // can change and one they have to carry along.
    state.modifyFilterSettings([](FilterSettings& f) { f.skippedFormats = {"xcf", "png"}; });
    ImportFilterTab tab(state);
    tab.show();
    EXPECT_EQ(ImportFilterTab::defaultFormats().size(), 20);
    EXPECT_FALSE(tab.formatCheckbox("png")->isChecked());
    EXPECT_TRUE(tab.formatCheckbox("jpeg")->isChecked());
    EXPECT_EQ(tab.formatCheckbox("jpg")->text(), "JPG");
    EXPECT_EQ(tab.formatCheckbox("xcf"), nullptr) << "an extension it does not offer is not shown";

    // click() on the button needs no mouse position, so it also works for boxes that are scrolled
    // out of view.
    tab.formatCheckbox("jpg")->click();
    EXPECT_EQ(state.filterSettings().skippedFormats, (QSet<QString>{"xcf", "png", "jpg"}));

    for (const QString& extension : ImportFilterTab::defaultFormats())
        if (tab.formatCheckbox(extension)->isChecked())
            tab.formatCheckbox(extension)->click();
    EXPECT_EQ(state.filterSettings().skippedFormats.size(), 21);
    for (const QString& extension : ImportFilterTab::defaultFormats())
        tab.formatCheckbox(extension)->click();
    EXPECT_EQ(state.filterSettings().skippedFormats, (QSet<QString>{"xcf"}))
        << "the unknown extension survives every toggle";
}

TEST(ImportFilterTab, SwitchesWriteInPlaceAndLeaveThePhotoListAlone)
{
    AppState state;
    state.setPhotos({test::photo("a"), test::photo("b")});
    ImportFilterTab tab(state);
    tab.show();
    EXPECT_FALSE(tab.skipVideosSwitch()->isChecked());
    EXPECT_TRUE(tab.sidecarSwitch()->isChecked());
    // Created after the photos are set, so it counts only signals caused by the switches.
    QSignalSpy photos(&state, &AppState::photosChanged);
    test::click(tab.skipVideosSwitch());
    test::click(tab.skipScreenshotsSwitch());
    test::click(tab.sidecarSwitch());
    const FilterSettings& f = state.filterSettings();
    EXPECT_TRUE(f.skipVideos);
    EXPECT_TRUE(f.skipScreenshots);
    EXPECT_FALSE(f.enableSidecarHandling);
    EXPECT_EQ(photos.count(), 0);
    EXPECT_EQ(state.photos().size(), 2);

    // A session restore shows at once.
    state.setFilterSettings(FilterSettings{});
    EXPECT_FALSE(tab.skipVideosSwitch()->isChecked());
    EXPECT_TRUE(tab.sidecarSwitch()->isChecked());
}

} // namespace
} // namespace orvanta
