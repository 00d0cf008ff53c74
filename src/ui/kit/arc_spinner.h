#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

namespace orvanta {

// An indeterminate progress indicator: an arc turning once a second over a faint ring while
// it is shown. Without animations (tests) the arc stands still.
class ArcSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ArcSpinner(int size = 28, QWidget* parent = nullptr);

    // The arc's colour (the ring is a faint version of it); the secondary text colour unless set.
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    bool isSpinning() const { return m_turn.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override { return {m_size, m_size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_size;
    QColor m_color;
    double m_angle = 0;
    QVariantAnimation m_turn;
};

} // namespace orvanta
