#pragma once

#include "state/screen.h"
#include "ui/shell/sidebar_tooltip_bubble.h" // the bubble accessor converts a QPointer

#include <QPointer>
#include <QToolBar>

#include <optional>

namespace orvanta {

class AppState;
class SidebarTooltipBubble;
class TextLabel;
class ToolbarButton;

// The main window's toolbar: the screen's title with the photo count in the middle, a place
// for the current screen's own widget, and the five actions (add, compare, auto mark, trash,
// clear) with their tooltip bubbles. The actions are only reported; the window carries them out.
class MainToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit MainToolbar(AppState& appState, QWidget* parent = nullptr);

    ToolbarButton* button(const QString& id) const;
    QList<ToolbarButton*> buttons() const { return m_buttons; }
    std::optional<QString> hoveredToolbarButton() const { return m_hovered; }
    SidebarTooltipBubble* tooltipBubble() const { return m_bubble; }

    QString titleText() const;
    QString countText() const;
    // "Large Videos" on the video screen with a Photos-library source, else the screen's title.
    static QString screenTitle(Screen screen, bool photosLibrarySource);

    // Puts a screen's widget before the buttons (owned by the toolbar from then on); nullptr
    // removes and deletes the one there.
    void setAccessory(QWidget* widget);
    QWidget* accessory() const { return m_accessory; }

Q_SIGNALS:
    void actionTriggered(const QString& id);

private:
    void refresh();
    void setHovered(ToolbarButton* button, bool hovered);

    AppState& m_appState;
    TextLabel* m_title;
    TextLabel* m_count;
    QList<ToolbarButton*> m_buttons;
    QAction* m_accessorySlot = nullptr;
    QPointer<QWidget> m_accessory;
    QAction* m_accessoryAction = nullptr;
    std::optional<QString> m_hovered;
    QPointer<SidebarTooltipBubble> m_bubble;
};

} // namespace orvanta
