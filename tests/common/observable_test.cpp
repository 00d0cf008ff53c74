#include "common/observable.h"

#include <gtest/gtest.h>

#include <QString>

namespace orvanta {
namespace {

// Equality that looks at the name only, as some records compare a subset of their fields.
struct Tagged {
    QString name;
    int revision = 0;
};
bool sameName(const Tagged& a, const Tagged& b)
{
    return a.name == b.name;
}

TEST(Observable, StoresAlwaysAndReportsOnlyUnequalValues)
{
    int plain = 1;
    EXPECT_FALSE(setObservable(plain, 1));
    EXPECT_TRUE(setObservable(plain, 2));
    EXPECT_EQ(plain, 2);

    Tagged field{"a", 1};
    EXPECT_FALSE(setObservable(field, Tagged{"a", 2}, sameName));
    EXPECT_EQ(field.revision, 2) << "an equal value is still stored";
    EXPECT_TRUE(setObservable(field, Tagged{"b", 3}, sameName));
    EXPECT_EQ(field.name, "b");
}

} // namespace
} // namespace orvanta
