/*
 * Checks the choice between singular and plural and the optional digit grouping of the count,
 * under a fixed default locale because grouping depends on it.
 */
#include "common/plural.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(Plural, OneTakesTheSingularEveryOtherCountThePlural)
{
    // A default-constructed QLocale is a copy of the current default, so it must be taken before
    // the change to be able to restore it.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        qint64 count;
        bool grouped;
        const char* text;
    };
    // The singular belongs to exactly 1: both 0 and -1 take the plural.
    const Case cases[] = {
        {0, false, "0 photos"},   {1, false, "1 photo"},        {2, false, "2 photos"},
        {-1, false, "-1 photos"}, {1234, false, "1234 photos"}, {1234, true, "1,234 photos"},
        {1, true, "1 photo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(counted(c.count, u"photo", u"photos", c.grouped), c.text) << c.count;
    EXPECT_EQ(nounFor(1, u"Screenshot", u"Screenshots"), "Screenshot");
    EXPECT_EQ(nounFor(3, u"Screenshot", u"Screenshots"), "Screenshots");
    QLocale::setDefault(previous);
}

} // namespace
} // namespace orvanta
