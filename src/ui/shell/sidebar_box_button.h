#pragma once

#include <QAbstractButton>
#include <QPointer>

class QVariantAnimation;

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
    // How far the hover highlight has faded in (0 to 1); it eases over 0.15 s.
    qreal hoverAmount() const { return m_hoverAmount; }
    void fadeHover(bool hovered);

    bool hitButton(const QPoint& pos) const override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setInside(bool inside);

    bool m_inside = false;
    qreal m_hoverAmount = 0;
    QPointer<QVariantAnimation> m_hoverFade;
};

} // namespace orvanta
