/*
 * Compares whole strings, so rounding, digit grouping, signs and the singular "byte" are fixed
 * together, first with the default choice of unit and then with a largest unit passed in.
 */
#include "common/byte_count_formatter.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvanta {
namespace {

using Unit = ByteCountFormatter::Unit;

TEST(ByteCountFormatter, FileStyleTable)
{
    struct Case {
        qint64 bytes;
        const char* text;
    };
    // KB shows no decimals, MB up to one and GB up to two, with trailing zeros dropped.
    // 999'950'000 bytes is 999.95 MB, which rounds to 1000.0 and so moves up to 1 GB.
    const Case cases[] = {
        {0, "0 KB"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"}, // rounding up into the next unit
        {1'000'000, "1 MB"},
        {2'500'000, "2.5 MB"},
        {12'345'678, "12.3 MB"},
        {999'950'000, "1 GB"},
        {1'000'000'000, "1 GB"},
        {1'200'000'000, "1.2 GB"},
        {1'234'567'890, "1.23 GB"},
        {1'235'000'000, "1.24 GB"},
        {5'000'000'000'000, "5 TB"},
        {std::numeric_limits<qint64>::max(), "9.22 EB"},
        {-2'500'000, "-2.5 MB"},
        {-1, "-1 byte"},
        {std::numeric_limits<qint64>::min(), "-9.22 EB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ByteCountFormatter::string(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST(ByteCountFormatter, LargestUnitKeepsBiggerCountsInThatUnit)
{
    EXPECT_EQ(ByteCountFormatter::string(2'500'000'000'000, Unit::gigabytes), "2,500 GB");
    // Rounds to 1,000 GB and stays there, because the cap rules out TB.
    EXPECT_EQ(ByteCountFormatter::string(999'999'999'999, Unit::gigabytes), "1,000 GB");
    EXPECT_EQ(ByteCountFormatter::string(2'500'000, Unit::gigabytes), "2.5 MB");
    EXPECT_EQ(ByteCountFormatter::string(0, Unit::gigabytes), "0 KB");
    EXPECT_EQ(ByteCountFormatter::string(1'500'000, Unit::kilobytes), "1,500 KB");
}

} // namespace
} // namespace orvanta
