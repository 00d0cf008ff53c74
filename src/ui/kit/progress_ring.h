#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace orvanta {

// A circular progress indicator: a track, an arc from the top running clockwise, and optionally
// the percentage in the middle. The arc sweeps smoothly to each new value.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    ProgressRing(double progress, qreal lineWidth, qreal size, bool showPercentage,
                 const QColor& trackColor, const QColor& progressColor, QWidget* parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);
    // The value drawn right now (it follows `progress` with an animation).
    double animatedProgress() const { return m_animatedProgress; }
    bool showsPercentage() const { return m_showPercentage; }
    void setShowPercentage(bool show);
    void setColors(const QColor& trackColor, const QColor& progressColor);

    // "42%" for 0.426: the value × 100 cut toward zero. A value that is not finite reads "0%".
    static QString percentageText(double progress);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void animateTo(double target);

    double m_progress;
    qreal m_lineWidth;
    qreal m_size;
    bool m_showPercentage;
    QColor m_trackColor;
    QColor m_progressColor;
    double m_animatedProgress = 0;
    QPointer<QVariantAnimation> m_animation;
};

} // namespace orvanta
