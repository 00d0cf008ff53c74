#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <vector>

class QPainter;
class QVariantAnimation;

namespace orvanta {

// A soft glow that breathes while work runs: a halo and a core, both growing and brightening
// together, 1.8 s each way, for as long as the orb is on screen.
class PulsingOrb : public QWidget {
    Q_OBJECT
public:
    PulsingOrb(const QColor& color, qreal size, QWidget* parent = nullptr);

    bool pulse() const { return m_pulse; }
    // 0 at rest ("pulse" false), 1 at the peak ("pulse" true).
    double phase() const { return m_phase; }
    bool isAnimating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Steps from rest to peak that are drawn; the phase itself moves smoothly, the picture
    // shows its nearest step.
    static constexpr int kSteps = 30;

    void setPhase(double phase);
    const QPixmap& frame(int step);
    void paintOrb(QPainter& painter, QPointF center, double phase) const;

    QColor m_color;
    qreal m_size;
    bool m_pulse = false;
    double m_phase = 0;
    int m_step = 0;
    std::vector<QPixmap> m_frames; // by step, drawn on first use
    qreal m_framesDpr = 0;
    QPointer<QVariantAnimation> m_animation;
};

} // namespace orvanta
