#pragma once

#include "ui/shell/sidebar_navigation.h"
#include "ui/shell/sidebar_tooltip_bubble.h" // the bubble accessors convert QPointers

#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace orvanta {

class AppState;
class SidebarRow;
class SidebarToggle;

// The navigation column on the left of the main window. A click on a row makes its screen
// current; the toggle at the top switches between the icon column and the expanded list. Rows,
// titles and badges follow the application state; the sidebar itself keeps only hover state.
class SidebarView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool isExpanded READ isExpanded WRITE setExpanded NOTIFY isExpandedChanged)
public:
    static constexpr int collapsedWidth = 56;
    static constexpr int expandedWidth = 200;

    SidebarView(AppState& appState, bool isExpanded, QWidget* parent = nullptr);
    ~SidebarView() override;

    bool isExpanded() const { return m_isExpanded; }
    // The owner's flag; the toggle writes it back through isExpandedChanged.
    void setExpanded(bool expanded);

    std::optional<Screen> hoveredScreen() const { return m_hoveredScreen; }
    bool isToggleHovered() const { return m_isToggleHovered; }
    QPointF tooltipAnchor() const { return m_tooltipAnchor; }
    qreal toggleTooltipY() const { return m_toggleTooltipY; }

    // What is listed now, and the widgets that show it.
    const QList<SidebarItem>& shownItems() const { return m_items; }
    QList<SidebarRow*> rows() const;
    SidebarRow* row(Screen screen) const;
    SidebarToggle* toggle() const { return m_toggle; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The bubbles while they exist (created on first use in the sidebar's window).
    SidebarTooltipBubble* rowTooltip() const { return m_rowTooltip; }
    SidebarTooltipBubble* toggleTooltip() const { return m_toggleTooltip; }

Q_SIGNALS:
    void isExpandedChanged(bool isExpanded);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void rebuildList();
    void applyRowStates();
    void rowEntered(SidebarRow* row);
    void rowExited();
    void toggleEntered();
    void toggleExited();
    void updateTooltips();
    void animateWidth();
    SidebarTooltipBubble* bubble(QPointer<SidebarTooltipBubble>& slot);
    QPoint bubblePosition(qreal anchorY) const;

    AppState& m_appState;
    bool m_isExpanded;
    std::optional<Screen> m_hoveredScreen;
    std::optional<Screen> m_scrolledTo; // the current screen whose row was last scrolled to
    bool m_isToggleHovered = false;
    QPointF m_tooltipAnchor{0, 0};
    qreal m_toggleTooltipY = 0;

    std::optional<SidebarNavigation::Inputs> m_inputs; // those m_items were made from
    QList<SidebarItem> m_items;
    QList<QWidget*> m_itemWidgets;
    SidebarToggle* m_toggle;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QPointer<SidebarTooltipBubble> m_rowTooltip;
    QPointer<SidebarTooltipBubble> m_toggleTooltip;
    QPointer<QVariantAnimation> m_widthAnimation;
};

} // namespace orvanta
