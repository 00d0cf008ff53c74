/*
 * Does the zoom and pan arithmetic of the viewer. While a gesture runs, its result is computed
 * from lastScale or lastOffset, which stay untouched; when it ends, the result is stored there as
 * the start of the next one.
 */
#include "ui/browse/zoom_state.h"

#include <algorithm>
#include <cmath>

namespace orvanta {

bool ZoomState::isZoomedOrPanned() const
{
    return std::abs(scale - 1) > kFittedTolerance || std::abs(offset.x()) > kPanTolerance ||
           std::abs(offset.y()) > kPanTolerance;
}

QString ZoomState::percentText() const
{
    const double percent = scale * 100;
    // A pinch can overflow the scale, and llround has no defined result for infinity or NaN.
    const long long rounded = std::isfinite(percent) ? std::llround(percent) : 0;
    return QStringLiteral("%1%").arg(rounded);
}

// From 7, a factor of 1.25 gives 8.75 and is held at 8; after a pinch to 20, a factor of 0.8 gives
// 16 and also lands on 8.
void ZoomState::zoom(double factor)
{
    scale = std::min(kMaxButtonScale, std::max(kMinButtonScale, factor * scale));
    lastScale = scale;
    if (scale <= 1 + kFittedTolerance) {
        offset = {};
        lastOffset = {};
    }
}

void ZoomState::pinchChanged(double magnification)
{
    scale = lastScale * magnification;
}

bool ZoomState::pinchEnded()
{
    lastScale = scale;
    return scale < 1;
}

void ZoomState::dragChanged(QPointF translation)
{
    offset = lastOffset + translation;
}

void ZoomState::dragEnded()
{
    lastOffset = offset;
}

void ZoomState::reset()
{
    scale = 1;
    offset = {};
    lastScale = 1;
    lastOffset = {};
}

void ZoomState::doubleClick()
{
    if (scale > 1) {
        reset();
        return;
    }
    scale = kDoubleClickScale;
    lastScale = kDoubleClickScale;
}

} // namespace orvanta
