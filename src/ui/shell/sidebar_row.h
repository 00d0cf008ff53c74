#pragma once

#include "ui/shell/sidebar_box_button.h"
#include "ui/shell/sidebar_navigation.h"

namespace orvanta {

// One navigation row: symbol, title and badge when the column is expanded; a 36 × 36 symbol box
// with a small corner badge when it is collapsed.
class SidebarRow : public SidebarBoxButton {
    Q_OBJECT
public:
    SidebarRow(const SidebarRowItem& item, bool expanded, QWidget* parent = nullptr);

    const SidebarRowItem& item() const { return m_item; }
    void setItem(const SidebarRowItem& item);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // Hover as the sidebar records it (one hovered row for the whole column).
    void setHovered(bool hovered);
    bool isHovered() const { return m_hovered; }

    QRectF box() const override;
    // The badge text shown, or empty when there is none.
    QString shownBadge() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintExpanded(QPainter& painter);
    void paintCollapsed(QPainter& painter);
    void paintSymbol(QPainter& painter, const QRectF& frame, qreal size);

    SidebarRowItem m_item;
    bool m_expanded;
    bool m_selected = false;
    bool m_hovered = false;
};

} // namespace orvanta
