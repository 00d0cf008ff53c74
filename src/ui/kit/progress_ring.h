#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QStaticText>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace orvanta {

// A circular progress indicator: a track, an arc from the top running clockwise, and optionally
// the percentage in the middle. The arc sweeps smoothly to each new value.
//
// A ring often sits over other animated views and follows reports several times a second, so
// it keeps its last picture and draws a new one only when the arc or the percentage changed,
// and a sweep draws at most about 30 frames a second.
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
    // What a picture of the ring depends on.
    struct Look {
        int span = 0; // the arc, in 1/16 degree clockwise from the top
        QString text; // empty without the percentage
        friend bool operator==(const Look&, const Look&) = default;
    };
    Look look(double progress) const;
    void animateTo(double target);
    // Asks for a repaint when the sweep has moved the picture, no more often than its frame rate
    // unless `now`.
    void showAnimated(bool now);
    QRectF circle() const;
    // A new picture with only the track drawn.
    QImage track(qreal dpr);
    void drawProgress(QPainter& painter, const Look& look);
    void dropPicture();

    double m_progress;
    qreal m_lineWidth;
    qreal m_size;
    bool m_showPercentage;
    QColor m_trackColor;
    QColor m_progressColor;
    double m_animatedProgress = 0;
    QPointer<QVariantAnimation> m_animation;
    QElapsedTimer m_sinceFrame; // since the sweep last asked for a repaint
    QPixmap m_picture;          // the ring as last drawn
    std::optional<Look> m_pictureLook;
    QImage m_track;
    QStaticText m_percentText;
    QFont m_percentFont;
};

} // namespace orvanta
