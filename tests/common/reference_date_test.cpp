/*
 * Checks the text form of dates stored as seconds since the start of 2001 in UTC, and the way back
 * from seconds to a date.
 */
#include "common/reference_date.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <limits>
#include <optional>

namespace orvanta {
namespace {

TEST(ReferenceDate, KeyTextIsShortestRoundTripWithAFraction)
{
    struct Case {
        double value;
        const char* text;
    };
    // Whole numbers get ".0" added, but a text with an exponent stays as it is: 1e16 gives
    // "1e+16".
    const Case cases[] = {
        {1.5, "1.5"},     {12.0, "12.0"},  {0.0, "0.0"},
        {-3.25, "-3.25"}, {0.1, "0.1"},    {1234567890.125, "1234567890.125"},
        {1e16, "1e+16"},  {1e-5, "1e-05"}, {722.1234567, "722.1234567"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortestDecimalText(c.value), QString::fromLatin1(c.text)) << c.text;

    // No date gives the same text as the reference instant itself, so the two cannot be told apart
    // afterwards.
    EXPECT_EQ(referenceSecondsText(std::nullopt), "0.0");
    const QDateTime date(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC);
    EXPECT_EQ(referenceSecondsText(date), "1.5");
    EXPECT_EQ(referenceSecondsText(QDateTime(QDate(2001, 1, 1), QTime(0, 0, 12), Qt::UTC)), "12.0");
    EXPECT_EQ(dateFromReferenceSeconds(1.5), date);
    // Neither infinity nor 1e300 seconds fits a date's 64-bit millisecond count, so the result is
    // an invalid date.
    EXPECT_FALSE(dateFromReferenceSeconds(std::numeric_limits<double>::infinity()).isValid());
    EXPECT_FALSE(dateFromReferenceSeconds(1e300).isValid());
}

} // namespace
} // namespace orvanta
