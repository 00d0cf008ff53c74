// Renders each tab of the settings window, at the window's fixed size, into PNG files under
// <build>/ui-gallery/ for visual review.
#include "ui/settings/settings_view.h"

#include "common/app_paths.h"
#include "common/atomic_file.h"
#include "common/user_defaults.h"
#include "state/app_state.h"
#include "state/auto_mark_rule_edits.h"
#include "state/session_manager.h"
#include "ui/settings/advanced_settings_tab.h"
#include "ui/settings/comparison_settings_tab.h"
#include "ui/settings/import_filter_tab.h"

#include "support/gallery.h"
#include "support/widget_events.h"

#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Creates the subfolder on demand and fills the file with the given number of bytes. A failed
// ASSERT returns only from this helper, so the caller carries on, and the helper has to return
// void for the macro to compile.
void writeCache(const QString& name, qsizetype size)
{
    const QString path = AppPaths::dataRoot() + "/ThumbnailCache/" + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, '\0'));
}

// Puts state, user defaults and files in place before the view is built, so the tabs are drawn
// with varied content instead of plain defaults. Each tab is then shown in turn and saved as one
// image, with a second one for the lower part of the import tab.
TEST(SettingsGallery, EveryTab)
{
    AppState state;
    namespace edits = autoMarkRuleEdits;
    // Rows are addressed by their current position, so each edit builds on the one before. With
    // File Size on top, row 4 is Exposure and moves to row 2. That leaves Rating in row 3 to be
    // switched off and Date Created in row 7 to prefer lower values.
    edits::moveRules(state, {6}, 0); // fileSize first
    edits::moveRules(state, {4}, 2);
    edits::setEnabled(state, 3, state.autoMarkRules()[3].id, false);
    edits::setPreferHigher(state, 7, state.autoMarkRules()[7].id, false);
    state.modifyComparisonSettings([](ComparisonSettings& s) {
        s.method = ComparisonMethod::histograms;
        s.bitmapSize = BitmapSize::size48;
        s.blurRadius = 1.5;
        s.grayscale = true;
    });
    state.modifyFilterSettings([](FilterSettings& f) {
        f.minWidth = 1200;
        f.minHeight = 800;
        f.skipScreenshots = true;
        // xcf has no box on the import tab, so it is carried in the set without appearing in the
        // picture.
        f.skippedFormats = {"gif", "bmp", "tif", "xcf"};
    });
    UserDefaults::setValue("defaultOperatingMode", "sideToSide");
    UserDefaults::setValue("showWelcomeOnLaunch", true);
    UserDefaults::setValue("defaultMatchingLevel", 90.0);
    // Spreads 12 files over three subfolders; file 7, for example, is 1/thumb-7.bin with 357,000
    // bytes. Together they hold 4,266,000 bytes, so the cache size has a real figure to show.
    for (int i = 0; i < 12; ++i)
        writeCache(QStringLiteral("%1/thumb-%2.bin").arg(i % 3).arg(i), 350'000 + i * 1000);
    ASSERT_TRUE(writeFileAtomically(SessionManager::sessionFilePath(), "{}"));

    SettingsView view(state);
    // Both spies are connected before the view is shown, so a size reported early is not missed.
    QSignalSpy comparisonSize(view.comparisonTab(), &ComparisonSettingsTab::cacheSizeShown);
    QSignalSpy advancedSize(view.advancedTab(), &AdvancedSettingsTab::cacheSizeShown);
    view.show();
    const struct {
        SettingsView::Tab tab;
        const char* name;
    } tabs[] = {
        {SettingsView::Tab::general, "settings_general"},
        {SettingsView::Tab::autoMark, "settings_auto_mark"},
        {SettingsView::Tab::comparison, "settings_comparison"},
        {SettingsView::Tab::import, "settings_import"},
        {SettingsView::Tab::advanced, "settings_advanced"},
    };
    for (const auto& t : tabs) {
        view.showTab(t.tab);
        // The cache size is filled in after the tab appears. Without this wait, and the one for
        // the advanced tab below, the image could be saved before the figure is there.
        if (t.tab == SettingsView::Tab::comparison) {
            ASSERT_TRUE(test::waitUntil([&] { return comparisonSize.count() > 0; }));
        }
        if (t.tab == SettingsView::Tab::advanced) {
            ASSERT_TRUE(test::waitUntil([&] { return advancedSize.count() > 0; }));
        }
        test::saveToGallery(view, QString::fromLatin1(t.name));
        if (t.tab == SettingsView::Tab::import) {
            // The format grid, below the fold.
            auto* form = view.importTab()->findChild<QScrollArea*>();
            ASSERT_NE(form, nullptr);
            // Scrolls to the very end, as the saved image contains only what is visible inside the
            // fixed window.
            form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
            test::saveToGallery(view, "settings_import_formats");
        }
    }
}

} // namespace
} // namespace orvanta
