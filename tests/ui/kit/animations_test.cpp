/*
 * Samples a spring curve at small time steps and holds its overshoot, settling time and end value
 * within fixed bounds.
 */
#include "ui/kit/animations.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvanta {
namespace {

TEST(SpringCurve, SettlesOnItsEndAfterAtMostASmallOvershoot)
{
    const SpringCurve spring{0.3, 0.825};
    EXPECT_DOUBLE_EQ(spring.value(0), 0);
    double peak = 0;
    // The settling time ends this loop and is held below half a second further down, so at most
    // about 100 samples are taken.
    for (double t = 0; t < spring.settlingSeconds(); t += 0.005)
        peak = std::max(peak, spring.value(t));
    EXPECT_GT(peak, 1.0) << "a damping fraction below 1 overshoots";
    EXPECT_LT(peak, 1.02);
    EXPECT_NEAR(spring.value(spring.settlingSeconds()), 1, 1e-3);
    EXPECT_LT(spring.settlingSeconds(), 0.5);
    const SpringCurve critical{0.3, 1.0};
    for (double t = 0; t < 1; t += 0.01)
        EXPECT_LE(critical.value(t), 1.0);
}

} // namespace
} // namespace orvanta
