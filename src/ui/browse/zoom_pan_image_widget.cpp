/*
 * Shows one photo that can be zoomed and panned by buttons, mouse and pinch. Each input copies
 * m_state, applies a ZoomState operation and passes the result to changeState, which stores it at
 * once and lets the shown scale and offset jump or glide to it. Painting uses only the shown
 * values, so input builds on the target and never on a half-finished frame. While a drag or pinch
 * moves, the animation is skipped so that the photo follows the hand.
 */
#include "ui/browse/zoom_pan_image_widget.h"

#include "ui/kit/animations.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace orvanta {

ZoomPanImageWidget::ZoomPanImageWidget(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grabGesture(Qt::PinchGesture);
    setAttribute(Qt::WA_AcceptTouchEvents, true);
}

// Zoom and pan are left as they are; a caller that wants the new photo fitted calls resetView.
void ZoomPanImageWidget::setImage(ImagePyramid image)
{
    m_image = std::move(image);
    update();
}

// Starts from the target scale, so two quick presses from 1 reach 1.5625 even if the first
// animation is still running.
void ZoomPanImageWidget::zoomIn()
{
    ZoomState next = m_state;
    next.zoom(ZoomState::kZoomInFactor);
    changeState(next, Motion::easeInOut);
}

void ZoomPanImageWidget::zoomOut()
{
    ZoomState next = m_state;
    next.zoom(ZoomState::kZoomOutFactor);
    changeState(next, Motion::easeInOut);
}

void ZoomPanImageWidget::resetView()
{
    ZoomState next = m_state;
    next.reset();
    changeState(next, Motion::spring);
}

// The animation starts from the values drawn now, so a change made midway carries on without a
// jump. The signal depends on the state alone: a second Reset View during the spring starts a new
// glide but emits nothing.
void ZoomPanImageWidget::changeState(const ZoomState& next, Motion motion)
{
    const bool changed = !(next == m_state);
    m_state = next;
    if (m_animation)
        m_animation->stop();
    const double fromScale = m_shownScale;
    const QPointF fromOffset = m_shownOffset;
    const double toScale = m_state.scale;
    const QPointF toOffset = m_state.offset;

    const SpringCurve spring{0.3, 0.825};
    const double seconds = motion == Motion::spring ? spring.settlingSeconds() : 0.15;
    const int duration = motion == Motion::none ? 0 : Animations::durationMs(seconds);
    if (duration == 0 || (fromScale == toScale && fromOffset == toOffset)) {
        m_shownScale = toScale;
        m_shownOffset = toOffset;
    } else {
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(duration);
        if (motion == Motion::easeInOut)
            animation->setEasingCurve(Animations::easeInOut());
        connect(animation, &QVariantAnimation::valueChanged, this,
                [this, motion, spring, seconds, fromScale, fromOffset, toScale,
                 toOffset](const QVariant& value) {
                    double t = value.toDouble();
                    // For the spring the animation's progress is linear, and multiplying it by the
                    // settling time gives the curve its time in seconds. A result of 0.5 between
                    // scales 1 and 3 draws 2.
                    if (motion == Motion::spring)
                        t = spring.value(t * seconds);
                    m_shownScale = fromScale + (toScale - fromScale) * t;
                    m_shownOffset = fromOffset + (toOffset - fromOffset) * t;
                    update();
                });
        connect(animation, &QVariantAnimation::finished, this, [this, toScale, toOffset] {
            m_shownScale = toScale;
            m_shownOffset = toOffset;
            update();
        });
        m_animation = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    update();
    if (changed)
        Q_EMIT zoomStateChanged();
}

QRectF ZoomPanImageWidget::fittedRect() const
{
    if (m_image.isNull())
        return {};
    // An 836 by 636 widget leaves an 800 by 600 frame, which a 4000 by 3000 photo fills from (18,
    // 18); smaller photos are enlarged to fit. The floor of 1 keeps the frame positive in a widget
    // narrower than its margins.
    const QSizeF frame(std::max<qreal>(width() - 2 * kMargin, 1),
                       std::max<qreal>(height() - 2 * kMargin, 1));
    const QSizeF fitted = QSizeF(m_image.size()).scaled(frame, Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                  fitted);
}

QRectF ZoomPanImageWidget::imageRect() const
{
    const QRectF fitted = fittedRect();
    if (fitted.isEmpty())
        return {};
    // For a photo fitted to 800 by 600 around (418, 318), scale 2 and offset (50, 0) give 1600 by
    // 1200 around (468, 318), so the left edge is at -332.
    const QSizeF size = fitted.size() * m_shownScale;
    const QPointF center = fitted.center() + m_shownOffset;
    return QRectF(center - QPointF(size.width() / 2, size.height() / 2), size);
}

void ZoomPanImageWidget::paintEvent(QPaintEvent*)
{
    const QRectF target = imageRect();
    // A pinch has no upper bound, so the width can overflow to infinity.
    if (target.isEmpty() || !std::isfinite(target.width()))
        return;
    const QRectF visible = target.intersected(QRectF(rect()));
    if (visible.isEmpty())
        return;
    QPainter painter(this);
    const qreal dpr = devicePixelRatioF();
    const qsizetype index = m_image.levelFor(target.width() * dpr);
    const QImage& level = m_image.level(index);
    // Only the visible part of the photo, in the chosen level's pixels.
    const qreal sx = level.width() / target.width();
    const qreal sy = level.height() / target.height();
    const QRectF source((visible.left() - target.left()) * sx, (visible.top() - target.top()) * sy,
                        visible.width() * sx, visible.height() * sy);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(visible, level, source);
}

void ZoomPanImageWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressAt = event->position();
    m_dragging = false;
}

void ZoomPanImageWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton))
        return;
    // Measured from the press, not from the last move: (100, 100) to (106, 108) is exactly 10
    // points, which starts the drag and pans by the full (6, 8).
    const QPointF translation = event->position() - *m_pressAt;
    if (!m_dragging) {
        if (std::hypot(translation.x(), translation.y()) < kDragThreshold)
            return;
        m_dragging = true;
        setCursor(Qt::ClosedHandCursor);
    }
    ZoomState next = m_state;
    next.dragChanged(translation);
    changeState(next, Motion::none);
}

void ZoomPanImageWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (m_dragging) {
            ZoomState next = m_state;
            // Only lastOffset changes here; without it the next drag would start from the old pan.
            next.dragEnded();
            changeState(next, Motion::none);
            unsetCursor();
        }
        m_pressAt.reset();
        m_dragging = false;
    }
    QWidget::mouseReleaseEvent(event);
}

// No press position is stored here, so moving with the button still held after a double-click does
// not pan.
void ZoomPanImageWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    ZoomState next = m_state;
    next.doubleClick();
    changeState(next, Motion::spring);
}

void ZoomPanImageWidget::pinchBegan()
{
    m_pinching = true;
    m_pinchMagnification = 1;
}

void ZoomPanImageWidget::pinchMoved(double magnification)
{
    if (!m_pinching)
        pinchBegan();
    // A bad factor leaves the last good one in place, which the trackpad product goes on building
    // from.
    if (!std::isfinite(magnification) || magnification <= 0)
        return;
    m_pinchMagnification = magnification;
    ZoomState next = m_state;
    next.pinchChanged(magnification);
    changeState(next, Motion::none);
}

void ZoomPanImageWidget::pinchFinished()
{
    if (!m_pinching)
        return;
    m_pinching = false;
    ZoomState next = m_state;
    if (next.pinchEnded()) {
        next.reset();
        changeState(next, Motion::spring);
    } else {
        changeState(next, Motion::none);
    }
}

bool ZoomPanImageWidget::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        // Trackpad pinches report steps; the magnification is their product.
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            pinchBegan();
            return true;
        case Qt::ZoomNativeGesture:
            if (!m_pinching)
                pinchBegan();
            // Steps of 0.1 and 0.1 give 1.21. The total is needed because pinchChanged multiplies
            // the scale from before the pinch.
            pinchMoved(m_pinchMagnification * (1 + gesture->value()));
            return true;
        case Qt::EndNativeGesture:
            pinchFinished();
            return true;
        default:
            break;
        }
    }
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            if (pinch->state() == Qt::GestureStarted)
                pinchBegan();
            // Qt already gives the factor since the gesture began, so no product is needed; the
            // last factor is applied before the pinch is closed.
            pinchMoved(pinch->totalScaleFactor());
            if (pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled)
                pinchFinished();
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace orvanta
