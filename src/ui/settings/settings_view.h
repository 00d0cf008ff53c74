#pragma once

#include "ui/settings/settings_environment.h"

#include <QWidget>

class QTabWidget;

namespace orvanta {

class AdvancedSettingsTab;
class AppState;
class AutoMarkRulesTab;
class ComparisonSettingsTab;
class GeneralSettingsTab;
class ImportFilterTab;

// The content of the settings window: five tabs ("General", "Auto Mark", "Comparison",
// "Import", "Advanced") in a fixed 500 × 400 frame, without OK, Cancel or Apply: every change
// lands at once in the user defaults or in `state`.
//
// The window that hosts it passes the one AppState of the application, so that edits show at
// once in the main window:
//   auto* settings = new SettingsView(appState, {}, settingsWindow);
// The window is not modal and may be closed and opened any number of times; closing it saves
// and discards nothing. The settings command calls present(), which shows the window if needed
// and brings it to the front.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    enum class Tab { general, autoMark, comparison, import, advanced };

    static constexpr int fixedWidth = 500;
    static constexpr int fixedHeight = 400;

    explicit SettingsView(AppState& state, SettingsEnvironment environment = {},
                          QWidget* parent = nullptr);

    // Shows the window this view is in, raises it and gives it the focus.
    void present();

    void showTab(Tab tab);
    QTabWidget* tabs() const { return m_tabs; }
    GeneralSettingsTab* generalTab() const { return m_general; }
    AutoMarkRulesTab* autoMarkTab() const { return m_autoMark; }
    ComparisonSettingsTab* comparisonTab() const { return m_comparison; }
    ImportFilterTab* importTab() const { return m_import; }
    AdvancedSettingsTab* advancedTab() const { return m_advanced; }

private:
    QTabWidget* m_tabs;
    GeneralSettingsTab* m_general;
    AutoMarkRulesTab* m_autoMark;
    ComparisonSettingsTab* m_comparison;
    ImportFilterTab* m_import;
    AdvancedSettingsTab* m_advanced;
};

} // namespace orvanta
