#pragma once

#include <QAbstractButton>

namespace orvanta {

// A sidebar button whose clickable and hoverable area is a box inside the widget (the widget can
// be larger so that a badge may stick out of the box).
class SidebarBoxButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SidebarBoxButton(QWidget* parent = nullptr);

    virtual QRectF box() const = 0;
    bool isPointerInside() const { return m_inside; }
    // The box's vertical middle in `ancestor`'s coordinates.
    qreal boxMiddleIn(const QWidget* ancestor) const;

Q_SIGNALS:
    void pointerEntered();
    void pointerExited();

protected:
    bool hitButton(const QPoint& pos) const override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setInside(bool inside);

    bool m_inside = false;
};

} // namespace orvanta
