/*
 * Checks that a cleanup history entry survives the trip through JSON and that an object missing a
 * key or holding a wrong number is refused as a whole.
 */
#include "state/cleanup_result.h"

#include <gtest/gtest.h>

#include <QJsonObject>

namespace orvanta {
namespace {

TEST(CleanupResultCoding, RoundTripsAndRejectsWhatIsNotAnEntry)
{
    const CleanupResult result{QStringLiteral("00000000-0000-0000-0000-000000000003"),
                               QDateTime(QDate(2025, 3, 1), QTime(10, 15, 33), Qt::UTC),
                               CleanupCategory::duplicates,
                               3,
                               3000,
                               QStringLiteral("Trashed 3 photos")};
    EXPECT_EQ(fromJson<CleanupResult>(toJson(result)), result);
    // Each key is removed from a fresh object, so one missing key alone must cause the refusal.
    for (const char* key : {"id", "date", "category", "itemsRemoved", "spaceFreed", "details"}) {
        QJsonObject object = toJson(result);
        object.remove(QLatin1String(key));
        EXPECT_FALSE(fromJson<CleanupResult>(object).has_value()) << key;
    }
    QJsonObject fractional = toJson(result);
    // A count must be whole: 1.5 is refused, not rounded.
    fractional["itemsRemoved"] = 1.5;
    EXPECT_FALSE(fromJson<CleanupResult>(fractional).has_value());
}

} // namespace
} // namespace orvanta
