#pragma once

#include "ui/browse/image_pyramid.h"
#include "ui/browse/zoom_state.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace orvanta {

// The photo of the full-size viewer: fitted into its area less an 18-point margin on each
// side, then scaled about its centre and moved by the pan of its ZoomState. The whole area
// takes the gestures: a drag of at least 10 points pans, a pinch (trackpad or touch) zooms,
// a double-click toggles between fitted and 300%. Each frame draws only the part of the photo
// that is visible, from the pyramid level nearest the size it is shown at.
class ZoomPanImageWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kMargin = 18;
    static constexpr qreal kDragThreshold = 10;

    explicit ZoomPanImageWidget(QWidget* parent = nullptr);

    void setImage(ImagePyramid image);
    const ImagePyramid& image() const { return m_image; }

    // What the state says; drawn values follow it through the animations.
    const ZoomState& zoomState() const { return m_state; }
    double shownScale() const { return m_shownScale; }
    QPointF shownOffset() const { return m_shownOffset; }

    // The zoom buttons (ease-in-out 0.15 s) and Reset View (the spring).
    void zoomIn();
    void zoomOut();
    void resetView();

    // The photo fitted, and where it is drawn now (both in widget coordinates).
    QRectF fittedRect() const;
    QRectF imageRect() const;

Q_SIGNALS:
    // The zoom state changed (not emitted for animation frames).
    void zoomStateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Motion { none, easeInOut, spring };
    void changeState(const ZoomState& next, Motion motion);
    void pinchBegan();
    void pinchMoved(double magnification);
    void pinchFinished();

    ImagePyramid m_image;
    ZoomState m_state;
    double m_shownScale = 1;
    QPointF m_shownOffset;
    QPointer<QVariantAnimation> m_animation;
    std::optional<QPointF> m_pressAt;
    bool m_dragging = false;
    bool m_pinching = false;
    double m_pinchMagnification = 1;
};

} // namespace orvanta
