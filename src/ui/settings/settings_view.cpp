/*
 * Puts five settings pages into a tab widget of fixed size and brings the hosting window forward
 * on request. The pages that edit application state share the one AppState reference, which must
 * outlive this view, while the environment is handed on to the advanced page alone. Tabs are
 * selected by position, so the order in which pages are added is part of the interface.
 */
#include "ui/settings/settings_view.h"

#include "ui/kit/symbols.h"
#include "ui/kit/theme.h"
#include "ui/settings/advanced_settings_tab.h"
#include "ui/settings/auto_mark_rules_tab.h"
#include "ui/settings/comparison_settings_tab.h"
#include "ui/settings/general_settings_tab.h"
#include "ui/settings/import_filter_tab.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvanta {

SettingsView::SettingsView(AppState& state, SettingsEnvironment environment, QWidget* parent)
    : QWidget(parent)
    , m_tabs(new QTabWidget(this))
    , m_general(new GeneralSettingsTab)
    , m_autoMark(new AutoMarkRulesTab(state))
    , m_comparison(new ComparisonSettingsTab(state))
    , m_import(new ImportFilterTab(state))
    , m_advanced(new AdvancedSettingsTab(state, std::move(environment)))
{
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(fixedWidth, fixedHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs->setDocumentMode(true);
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setIconSize(QSize(14, 14));
    // Five tabs side by side in the fixed width.
    m_tabs->tabBar()->setExpanding(true);
    m_tabs->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 5px 4px; }"));
    const QColor iconColor = Theme::textSecondary();
    const auto add = [&](QWidget* page, const char* symbol, const QString& title) {
        // The pages are created without a parent; adding them here gives them to the tab widget,
        // which then owns them.
        m_tabs->addTab(page, Symbols::icon(QString::fromLatin1(symbol), iconColor, 16), title);
    };
    // The order must match the Tab enum, because showTab() uses the enum's value as the index:
    // Tab::import is 3 and so the fourth page added.
    add(m_general, "gear", QStringLiteral("General"));
    add(m_autoMark, "wand.and.stars", QStringLiteral("Auto Mark"));
    add(m_comparison, "photo.on.rectangle", QStringLiteral("Comparison"));
    add(m_import, "square.and.arrow.down", QStringLiteral("Import"));
    add(m_advanced, "gearshape.2", QStringLiteral("Advanced"));
    layout->addWidget(m_tabs);
}

void SettingsView::present()
{
    // This is the view itself when it has no parent.
    QWidget* host = window();
    host->show();
    // show() alone leaves a minimized window minimized.
    if (host->isMinimized())
        host->showNormal();
    host->raise();
    host->activateWindow();
}

void SettingsView::showTab(Tab tab)
{
    m_tabs->setCurrentIndex(static_cast<int>(tab));
}

} // namespace orvanta
