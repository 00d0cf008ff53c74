#pragma once

#include <QWidget>

namespace orvanta {

// The thin line between the sidebar's sections.
class SidebarDivider : public QWidget {
    Q_OBJECT
public:
    SidebarDivider(bool expanded, QWidget* parent = nullptr);

    void setExpanded(bool expanded);
    // The line's rectangle inside the widget.
    QRectF line() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_expanded;
};

} // namespace orvanta
