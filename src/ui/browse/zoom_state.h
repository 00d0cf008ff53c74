#pragma once

#include <QPointF>
#include <QString>

namespace orvanta {

// Zoom and pan of the full-size viewer, without widgets. `scale` and `offset` are what is drawn
// (1 and zero: the photo fitted); `lastScale` and `lastOffset` are where the next gesture starts
// from. Each operation writes exactly the fields its comment names.
struct ZoomState {
    static constexpr double kMinButtonScale = 1;
    static constexpr double kMaxButtonScale = 8;
    static constexpr double kZoomInFactor = 1.25;
    static constexpr double kZoomOutFactor = 0.8;
    static constexpr double kDoubleClickScale = 3;
    // Scales this close to 1 count as fitted.
    static constexpr double kFittedTolerance = 0.001;
    static constexpr double kPanTolerance = 0.5;

    double scale = 1;
    QPointF offset;
    double lastScale = 1;
    QPointF lastOffset;

    bool isZoomedOrPanned() const;
    bool canZoomIn() const { return scale < kMaxButtonScale; }
    bool canZoomOut() const { return scale > 1 + kFittedTolerance; }
    // "156%": the scale in percent, rounded half away from zero.
    QString percentText() const;

    // A zoom button: scale (and lastScale) := f × scale within 1…8; a scale that ends at most
    // 1.001 also clears the pan (offset and lastOffset).
    void zoom(double factor);
    // A pinch with magnification m since it began: scale := lastScale × m, unbounded.
    void pinchChanged(double magnification);
    // The pinch ended: lastScale := scale. Returns true when the photo must spring back to
    // fitted (the pinch ended below 1); the caller then resets with the spring animation.
    bool pinchEnded();
    // A drag by `translation` since it began: offset := lastOffset + translation.
    void dragChanged(QPointF translation);
    // The drag ended: lastOffset := offset.
    void dragEnded();
    // Back to fitted: all four fields.
    void reset();
    // A double-click: fitted again when zoomed in, else scale and lastScale := 3 (pan kept).
    void doubleClick();

    friend bool operator==(const ZoomState&, const ZoomState&) = default;
};

} // namespace orvanta
