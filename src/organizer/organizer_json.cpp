/*
 * Turns UUIDs into JSON strings and back, with strict checks on the text read.
 */
#include "organizer/organizer_json.h"

namespace orvanta::json {

QJsonValue uuidValue(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

Decoded<QUuid> readUuid(const QJsonValue& value, const QString& path)
{
    auto text = readString(value, path);
    if (!text)
        return std::unexpected(wrongKind(path, QStringLiteral("a UUID")));
    const QUuid id = QUuid::fromString(*text);
    // fromString also returns the null id for text it cannot parse, so a genuine nil UUID is
    // recognised by its text.
    const bool nil = *text == QLatin1String("00000000-0000-0000-0000-000000000000");
    if (text->size() != 36 || (id.isNull() && !nil))
        return std::unexpected(
            invalidValue(path, QStringLiteral("\"%1\" is not a UUID").arg(*text)));
    return id;
}

} // namespace orvanta::json
