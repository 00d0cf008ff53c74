#pragma once

#include "ui/shell/sidebar_box_button.h"

namespace orvanta {

// The button at the top of the sidebar that expands and collapses the column.
class SidebarToggle : public SidebarBoxButton {
    Q_OBJECT
public:
    SidebarToggle(bool expanded, QWidget* parent = nullptr);

    void setExpanded(bool expanded);
    void setHovered(bool hovered);
    bool isHovered() const { return m_hovered; }

    QRectF box() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_expanded;
    bool m_hovered = false;
};

} // namespace orvanta
