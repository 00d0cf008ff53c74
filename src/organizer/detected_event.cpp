/*
 * Writes an event as a JSON object and reads it back. Both directions spell out the same keys, so
 * a key renamed in one must be renamed in the other. Reading goes through a single reader that
 * gathers any failure, and an event is handed out only if no field failed.
 */
#include "organizer/detected_event.h"

#include "organizer/organizer_json.h"

using namespace Qt::StringLiterals;

namespace orvanta {

QJsonObject toJson(const DetectedEvent& e)
{
    QJsonObject o;
    o.insert(u"id"_s, json::uuidValue(e.id));
    o.insert(u"startDate"_s, json::dateValue(e.startDate));
    o.insert(u"endDate"_s, json::dateValue(e.endDate));
    // toJson is overloaded, so the lambda picks the version for FileAnalysis.
    o.insert(u"photos"_s, json::arrayOf(e.photos, [](const FileAnalysis& a) { return toJson(a); }));
    o.insert(u"suggestedName"_s, e.suggestedName);
    if (e.userEditedName)
        o.insert(u"userEditedName"_s, *e.userEditedName);
    if (e.locationName)
        o.insert(u"locationName"_s, *e.locationName);
    o.insert(u"isMultiDay"_s, e.isMultiDay);
    return o;
}

template <>
Decoded<DetectedEvent> fromJson<DetectedEvent>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    DetectedEvent e;
    e.id = in.required(u"id"_s, json::readUuid);
    e.startDate = in.required(u"startDate"_s, json::readDate);
    e.endDate = in.required(u"endDate"_s, json::readDate);
    e.photos = in.required(u"photos"_s, json::listOf(json::readRecord<FileAnalysis>));
    e.suggestedName = in.required(u"suggestedName"_s, json::readString);
    e.userEditedName = in.optional(u"userEditedName"_s, json::readString);
    e.locationName = in.optional(u"locationName"_s, json::readString);
    e.isMultiDay = in.required(u"isMultiDay"_s, json::readBool);
    // The reads above are not checked one by one, so this check has to stand before the event is
    // returned.
    if (!in.ok())
        return std::unexpected(in.error());
    return e;
}

} // namespace orvanta
