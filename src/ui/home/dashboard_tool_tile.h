#pragma once

#include "ui/home/dashboard_content.h"

#include <QAbstractButton>

namespace orvanta {

// One tool tile of the dashboard: the tile's gradient in a rounded rectangle with a faint white
// edge, its symbol at the top and its title and subtitle at the bottom. The whole tile is the
// button; it is never disabled.
class DashboardToolTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int tileHeight = 140;

    explicit DashboardToolTile(ToolTileSpec spec, QWidget* parent = nullptr);

    const ToolTileSpec& spec() const { return m_spec; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ToolTileSpec m_spec;
    bool m_hovered = false;
};

} // namespace orvanta
