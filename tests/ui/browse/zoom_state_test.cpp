/*
 * Checks the arithmetic behind zooming and panning a picture, with no widget involved. The cases
 * feed a ZoomState with button steps, pinches, drags and double clicks, or set its fields
 * directly, and read the result back. The live scale and offset move during a gesture, while
 * lastScale and lastOffset hold the values the next gesture starts from.
 */
#include "ui/browse/zoom_state.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace orvanta {
namespace {

TEST(ZoomState, ButtonsStepBetweenFittedAndEightTimes)
{
    ZoomState state;
    EXPECT_EQ(state.percentText(), "100%");
    EXPECT_FALSE(state.canZoomOut());
    EXPECT_TRUE(state.canZoomIn());

    QStringList shown;
    // Each step multiplies by 1.25 and the text is rounded, so the third, 1.953, reads 195%. The
    // tenth would give 9.31 and is held at 8.
    for (int i = 0; i < 10; ++i) {
        state.zoom(ZoomState::kZoomInFactor);
        shown << state.percentText();
    }
    EXPECT_EQ(shown, QStringList({"125%", "156%", "195%", "244%", "305%", "381%", "477%", "596%",
                                  "745%", "800%"}));
    EXPECT_FALSE(state.canZoomIn());
    EXPECT_EQ(state.lastScale, 8);

    state.dragChanged({30, -40});
    state.dragEnded();
    // Ten steps of 0.8 from 8 would end at 0.86; the scale stops at 1 instead.
    for (int i = 0; i < 10; ++i)
        state.zoom(ZoomState::kZoomOutFactor);
    EXPECT_EQ(state, ZoomState()) << "back to fitted, the pan cleared";
}

TEST(ZoomState, ZoomingOutToAtMostOnePointZeroZeroOneClearsThePan)
{
    struct Case {
        double scale;
        bool clears;
    };
    // Times 0.8, 1.2512 becomes 1.00096 and counts as fitted, while 1.2513 becomes 1.00104 and
    // keeps its pan.
    for (const Case& c : {Case{1.2512, true}, Case{1.2513, false}, Case{1.25, true}}) {
        ZoomState state;
        state.scale = state.lastScale = c.scale;
        state.dragChanged({5, 5});
        state.dragEnded();
        state.zoom(ZoomState::kZoomOutFactor);
        EXPECT_EQ(state.offset.isNull(), c.clears) << c.scale;
        EXPECT_EQ(state.lastOffset.isNull(), c.clears) << c.scale;
    }
}

TEST(ZoomState, PinchesAreUnboundedAndSpringBackOnlyBelowOne)
{
    ZoomState state;
    state.pinchChanged(0.5);
    EXPECT_EQ(state.percentText(), "50%");
    // A true result asks for the spring back; the test then calls reset() itself to reach the
    // fitted state.
    EXPECT_TRUE(state.pinchEnded()) << "a pinch ending below 1 springs back";
    state.reset();
    EXPECT_EQ(state, ZoomState());

    state.pinchChanged(2);
    EXPECT_FALSE(state.pinchEnded());
    state.pinchChanged(6); // from the last scale: 2 × 6
    EXPECT_EQ(state.percentText(), "1200%");
    EXPECT_FALSE(state.pinchEnded()) << "above 8 it stays";
    EXPECT_EQ(state.lastScale, 12);
    EXPECT_FALSE(state.canZoomIn());
    state.zoom(ZoomState::kZoomOutFactor);
    EXPECT_EQ(state.scale, 8) << "min(8, 9.6)";
}

TEST(ZoomState, DoubleClickZoomsToThreeTimesOrBackToFitted)
{
    ZoomState state;
    state.dragChanged({20, 0});
    state.dragEnded();
    state.doubleClick();
    EXPECT_EQ(state.scale, 3);
    EXPECT_EQ(state.lastScale, 3);
    EXPECT_EQ(state.offset, QPointF(20, 0)) << "the pan stays";
    state.doubleClick();
    EXPECT_EQ(state, ZoomState());
}

TEST(ZoomState, CountsAsAdjustedBeyondItsTolerances)
{
    struct Case {
        double scale;
        QPointF offset;
        bool adjusted;
    };
    // A scale off by 0.0009 still passes as fitted and one off by 0.002 does not, above or below
    // 1. For the pan, 0.5 on an axis passes and 0.51 does not, whatever its sign.
    for (const Case& c :
         {Case{1, {}, false}, Case{1.0009, {0.5, -0.5}, false}, Case{1.002, {}, true},
          Case{1, {0.6, 0}, true}, Case{0.998, {}, true}, Case{1, {0, -0.51}, true}}) {
        ZoomState state;
        state.scale = c.scale;
        state.offset = c.offset;
        EXPECT_EQ(state.isZoomedOrPanned(), c.adjusted) << c.scale << " " << c.offset.x();
    }
}

} // namespace
} // namespace orvanta
