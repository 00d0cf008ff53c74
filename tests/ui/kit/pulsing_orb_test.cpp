/*
 * Follows one orb through show and hide; a size of 120 asks for 138, which is 1.15 times as much,
 * to fit the halo.
 */
#include "ui/kit/pulsing_orb.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(PulsingOrb, PulsesWhileOnScreen)
{
    PulsingOrb orb(Qt::magenta, 120);
    EXPECT_FALSE(orb.pulse());
    EXPECT_EQ(orb.sizeHint(), QSize(138, 138)) << "room for the grown halo";
    orb.show();
    EXPECT_TRUE(orb.pulse());
    EXPECT_DOUBLE_EQ(orb.phase(), 1.0) << "without animations the orb rests at its peak";
    orb.hide();
    EXPECT_TRUE(orb.pulse()) << "pulse is never set back";
}

} // namespace
} // namespace orvanta
