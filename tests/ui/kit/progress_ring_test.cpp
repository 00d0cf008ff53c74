/*
 * Checks the ring's percentage text, its animated value and its painted pixels, with an orb
 * sharing the animation test. Most checks read the value or a grabbed image straight after show()
 * or a setter, so they need animations to finish at once. The speed factor is static state shared
 * by the whole process: the sweep test raises it to 1 and must put it back to 0, or the tests that
 * run after it would read values in mid-sweep.
 */
#include "ui/kit/progress_ring.h"

#include "support/widget_events.h"
#include "ui/kit/animations.h"
#include "ui/kit/pulsing_orb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>

#include <cmath>
#include <limits>

namespace orvanta {
namespace {

TEST(ProgressRing, PercentageTextCutsTowardZero)
{
    struct Case {
        double progress;
        const char* text;
    };
    // Truncation, not rounding: 0.999 gives 99.9 and shows 99, while -0.005 gives -0.5 and shows 0
    // without a minus sign. Values that are not finite become 0%, and 1e300 is held at 2000000000
    // so that it never overflows an integer.
    const Case cases[] = {
        {0.426, "42%"},
        {1.0, "100%"},
        {0.0, "0%"},
        {0.999, "99%"},
        {-0.005, "0%"},
        {std::numeric_limits<double>::quiet_NaN(), "0%"},
        {std::numeric_limits<double>::infinity(), "0%"},
        {1e300, "2000000000%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressRing::percentageText(c.progress), QString::fromLatin1(c.text))
            << c.progress;
}

TEST(ProgressRing, StartsEmptyAndFollowsProgressOnceShown)
{
    ProgressRing ring(0.426, 6, 80, true, Qt::gray, Qt::green);
    EXPECT_EQ(ring.sizeHint(), QSize(80, 80));
    EXPECT_EQ(ring.animatedProgress(), 0.0) << "a new ring starts empty";
    ring.show();
    EXPECT_DOUBLE_EQ(ring.animatedProgress(), 0.426);
    ring.setProgress(1.0);
    EXPECT_DOUBLE_EQ(ring.animatedProgress(), 1.0);
    // A value that is not finite is drawn as an empty ring without stopping anything.
    ring.setProgress(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(ring.grab().isNull());
}

TEST(ProgressRing, SweepsToItsValueWhenAnimated)
{
    Animations::setSpeedFactor(1);
    ProgressRing ring(0.8, 6, 80, true, Qt::gray, Qt::green);
    ring.show();
    EXPECT_LT(ring.animatedProgress(), 0.8) << "the sweep takes time";
    // The exact comparison demands that the sweep lands on the target itself, not merely close to
    // it.
    EXPECT_TRUE(test::waitUntil([&] { return ring.animatedProgress() == 0.8; }));
    ring.setProgress(0.3);
    EXPECT_TRUE(test::waitUntil([&] { return ring.animatedProgress() == 0.3; }));

    PulsingOrb orb(Qt::cyan, 60);
    orb.show();
    EXPECT_TRUE(orb.isAnimating());
    EXPECT_TRUE(test::waitUntil([&] { return orb.phase() > 0.2; }));
    orb.hide();
    EXPECT_FALSE(orb.isAnimating()) << "nothing breathes off screen";
    Animations::setSpeedFactor(0);
}

TEST(ProgressRing, PercentageIsDrawnOnlyWhenAsked)
{
    // Both ring colours are transparent, so light pixels in the central 50 by 30 area can only
    // come from the text.
    auto centreInk = [](bool showPercentage) {
        ProgressRing ring(0.5, 4, 100, showPercentage, Qt::transparent, Qt::transparent);
        ring.show();
        const QImage image = ring.grab().toImage();
        int ink = 0;
        for (int y = 35; y < 65; ++y)
            for (int x = 25; x < 75; ++x)
                ink += qAlpha(image.pixel(x, y)) > 0 && QColor(image.pixel(x, y)).lightness() > 128;
        return ink;
    };
    EXPECT_GT(centreInk(true), 0);
    EXPECT_EQ(centreInk(false), 0);
}

TEST(ProgressRing, KeepsNoStalePicture)
{
    // 100 × 100 with a line of 10: the arc runs on the circle of radius 45 about the centre.
    ProgressRing ring(0.5, 10, 100, false, Qt::blue, Qt::green);
    ring.show();
    // Angles run clockwise from the top: 135 degrees gives pixel (82, 82), which is filled at 0.5
    // (up to 180 degrees) but not at 0.25 (up to 90).
    const auto onArc = [&ring](double degreesFromTop) {
        const double a = degreesFromTop * M_PI / 180.0;
        const QImage image = ring.grab().toImage();
        return QColor(image.pixel(int(std::lround(50 + 45 * std::sin(a))),
                                  int(std::lround(50 - 45 * std::cos(a)))));
    };
    EXPECT_EQ(onArc(135), QColor(Qt::green)) << "half the ring is filled";
    ring.setProgress(0.25);
    EXPECT_EQ(onArc(135), QColor(Qt::blue)) << "a smaller value shows the track there";
    EXPECT_EQ(onArc(45), QColor(Qt::green));
    ring.setColors(Qt::red, Qt::yellow);
    EXPECT_EQ(onArc(45), QColor(Qt::yellow)) << "new colours are drawn at once";
    EXPECT_EQ(onArc(270), QColor(Qt::red));
}

} // namespace
} // namespace orvanta
