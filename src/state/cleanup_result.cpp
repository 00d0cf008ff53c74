/*
 * Turns one cleanup history entry into a JSON object and back, with both directions sharing the
 * same six keys so that what one writes the other finds.
 */
#include "state/cleanup_result.h"

namespace orvanta {

namespace {
const QString kId = QStringLiteral("id");
const QString kDate = QStringLiteral("date");
const QString kCategory = QStringLiteral("category");
const QString kItemsRemoved = QStringLiteral("itemsRemoved");
const QString kSpaceFreed = QStringLiteral("spaceFreed");
const QString kDetails = QStringLiteral("details");

// Cuts the milliseconds off rather than rounding: 10:15:30.750 becomes 10:15:30.000. An entry read
// back can therefore differ from the one in memory.
QDateTime wholeSeconds(const QDateTime& date)
{
    const QDateTime utc = date.toUTC();
    return utc.addMSecs(-(utc.time().msec()));
}
} // namespace

QJsonObject toJson(const CleanupResult& result)
{
    return QJsonObject{
        {kId, result.id},
        {kDate, json::dateValue(wholeSeconds(result.date))},
        {kCategory, json::enumValue(result.category)},
        {kItemsRemoved, static_cast<qint64>(result.itemsRemoved)},
        {kSpaceFreed, static_cast<qint64>(result.spaceFreed)},
        {kDetails, result.details},
    };
}

template <>
Decoded<CleanupResult> fromJson<CleanupResult>(const QJsonObject& object)
{
    // Every field is required. The reader remembers a failure, so all six are read first and one
    // check before the return decides whether the half-filled result is dropped.
    json::ObjectReader in(object);
    CleanupResult result;
    result.id = in.required(kId, json::readString);
    result.date = in.required(kDate, json::readDate);
    result.category = in.required(kCategory, json::readEnum<CleanupCategory>);
    result.itemsRemoved = in.required(kItemsRemoved, json::readInt64);
    result.spaceFreed = in.required(kSpaceFreed, json::readInt64);
    result.details = in.required(kDetails, json::readString);
    if (!in.ok())
        return std::unexpected(in.error());
    return result;
}

} // namespace orvanta
