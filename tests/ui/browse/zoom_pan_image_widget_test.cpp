/*
 * Drives the zooming and panning image widget with mouse and trackpad events sent straight to it,
 * and checks the resulting zoom state and image rectangle. The helpers send whole gestures, from
 * press to release or from begin to end, because the widget settles its state when a gesture ends.
 * Each test starts with a fresh widget, in which a 1200 × 800 picture is fitted at half size.
 */
#include "ui/browse/zoom_pan_image_widget.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>

namespace orvanta {
namespace {

void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
}

void drag(QWidget* widget, QPointF from, QPointF by)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Two moves, each measured from the press: a widget that added them up would pan one and a
    // half times too far.
    sendMouse(widget, QEvent::MouseMove, from + by / 2, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, from + by, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, from + by, Qt::NoButton);
}

// A trackpad pinch: each step multiplies the magnification by 1 + step.
void pinch(QWidget* widget, const QList<double>& steps)
{
    const QPointF at = widget->rect().center();
    auto send = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, at, at,
                              widget->mapToGlobal(at), value, QPointF());
        QApplication::sendEvent(widget, &e);
    };
    // The end event matters as much as the steps: it is there that a scale below 1 springs back.
    send(Qt::BeginNativeGesture, 0);
    for (double step : steps)
        send(Qt::ZoomNativeGesture, step);
    send(Qt::EndNativeGesture, 0);
}

struct Photo {
    ZoomPanImageWidget widget;
    Photo()
    {
        widget.resize(636, 436);
        widget.setImage(ImagePyramid::build(test::patternImage(1200, 800)));
        widget.show();
    }
};

TEST(ZoomPanImageWidget, FitsThePhotoWithinItsMargin)
{
    Photo p;
    // 600 × 400 is what is left of 636 × 436 after 18 points on every side.
    EXPECT_EQ(p.widget.fittedRect(), QRectF(18, 18, 600, 400));
    EXPECT_EQ(p.widget.imageRect(), p.widget.fittedRect());
    p.widget.zoomIn();
    // One step is a factor of 1.25: 600 × 400 becomes 750 × 500 about the centre (318, 218), so
    // the photo now reaches past the widget on every side.
    EXPECT_EQ(p.widget.imageRect(), QRectF(318 - 375, 218 - 250, 750, 500)) << "about the centre";
}

TEST(ZoomPanImageWidget, DragsPanFromTenPointsOnAtAnyScale)
{
    Photo p;
    // √(6² + 7²) is about 9.2, just short of the ten points at which a drag begins to pan.
    drag(&p.widget, {200, 200}, {6, 7}); // 9.2 points
    EXPECT_EQ(p.widget.zoomState(), ZoomState());
    drag(&p.widget, {200, 200}, {10, 0});
    // The ten points of the threshold are not lost: the offset counts from the press.
    EXPECT_EQ(p.widget.zoomState().offset, QPointF(10, 0));
    EXPECT_EQ(p.widget.zoomState().lastOffset, QPointF(10, 0));
    // The photo follows the pointer one to one, also when zoomed.
    p.widget.zoomIn();
    p.widget.zoomIn();
    // Compared with the rectangle before the drag, since the earlier pan of 10 is still in it.
    const QRectF before = p.widget.imageRect();
    drag(&p.widget, {300, 300}, {-30, 40});
    EXPECT_EQ(p.widget.imageRect(), before.translated(-30, 40));

    p.widget.resetView();
    EXPECT_EQ(p.widget.zoomState(), ZoomState());
    EXPECT_EQ(p.widget.imageRect(), p.widget.fittedRect());
}

TEST(ZoomPanImageWidget, DoubleClickTogglesBetweenThreeTimesAndFitted)
{
    Photo p;
    drag(&p.widget, {200, 200}, {20, 0});
    sendMouse(&p.widget, QEvent::MouseButtonDblClick, {50, 50}, Qt::LeftButton);
    EXPECT_EQ(p.widget.zoomState().percentText(), "300%");
    // The click at (50, 50) does not shift the photo towards itself.
    EXPECT_EQ(p.widget.zoomState().offset, QPointF(20, 0)) << "the pan stays";
    sendMouse(&p.widget, QEvent::MouseButtonDblClick, {50, 50}, Qt::LeftButton);
    // The second double click clears the pan as well as the scale.
    EXPECT_EQ(p.widget.zoomState(), ZoomState());
}

TEST(ZoomPanImageWidget, PinchesSpringBackBelowOneAndStayAboveEight)
{
    Photo p;
    pinch(&p.widget, {-0.5});
    EXPECT_EQ(p.widget.zoomState(), ZoomState()) << "0.5 springs back to fitted";
    EXPECT_EQ(p.widget.shownScale(), 1);

    pinch(&p.widget, {1.0, 2.0}); // 2, then 6
    EXPECT_EQ(p.widget.zoomState().percentText(), "600%");
    // Goes on from the 6 the last pinch left: 6 · (1 + 1) = 12. A pinch may pass 8, though zooming
    // in by step is then no longer offered.
    pinch(&p.widget, {1.0});
    EXPECT_EQ(p.widget.zoomState().percentText(), "1200%");
    EXPECT_FALSE(p.widget.zoomState().canZoomIn());
    // One step out from 1200% lands on 800%, not at 12 / 1.25 = 960%.
    p.widget.zoomOut();
    EXPECT_EQ(p.widget.zoomState().percentText(), "800%");
}

} // namespace
} // namespace orvanta
