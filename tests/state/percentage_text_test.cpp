/*
 * Checks how a level given as a double becomes a whole-number percentage text, including values
 * outside the range of a 64-bit integer.
 */
#include "state/percentage_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvanta {
namespace {

TEST(PercentageText, CutsTowardZeroAndPinsWhatNoIntegerHolds)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Fractions are cut, not rounded: 87.9 gives 87 and -12.7 gives -12. -0.5 gives 0 without a
    // minus sign, NaN counts as 0, and values too large either way take the nearest 64-bit limit.
    const struct {
        double level;
        const char* text;
    } cases[] = {
        {85.0, "85%"},
        {87.9, "87%"},
        {0.0, "0%"},
        {100.0, "100%"},
        {-0.5, "0%"},
        {-12.7, "-12%"},
        {std::numeric_limits<double>::quiet_NaN(), "0%"},
        {inf, "9223372036854775807%"},
        {-inf, "-9223372036854775808%"},
        {1e300, "9223372036854775807%"},
        {-1e300, "-9223372036854775808%"},
        {9223372036854775808.0, "9223372036854775807%"}, // 2^63, one past the range
        {-9223372036854775808.0, "-9223372036854775808%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentageText(c.level), QString::fromLatin1(c.text)) << c.level;
}

} // namespace
} // namespace orvanta
