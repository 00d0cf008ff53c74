/*
 * Turns rollback manifests and the records inside them into JSON objects and back. Writing builds
 * each nested record with its own toJson and leaves out optional values that are not set. Reading
 * sends the needed keys through one ObjectReader per object and asks it once, after the last read,
 * whether they all succeeded. For a manifest the extra keys follow in a second pass that works on
 * the raw object and cannot fail the load.
 */
#include "organizer/rollback_manifest.h"

#include "organizer/organizer_json.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace orvanta {

namespace json {

// Going through whole seconds since the epoch drops the fraction, and Qt::UTC gives the text its
// closing "Z": 12:20:30.750 at +02:00 becomes "10:20:30Z" on the same day. A timestamp that had a
// fraction therefore does not compare equal after being stored and read back.
QJsonValue secondsDateValue(const QDateTime& date)
{
    const QDateTime utc = date.toUTC();
    return QDateTime::fromSecsSinceEpoch(utc.toSecsSinceEpoch(), Qt::UTC).toString(Qt::ISODate);
}

Decoded<QDateTime> readSecondsDate(const QJsonValue& value, const QString& path)
{
    auto text = readString(value, path);
    // The error of readString is replaced, so that a number or null here is reported as a missing
    // date rather than a missing string.
    if (!text)
        return std::unexpected(wrongKind(path, u"a date"_s));
    // Exactly "yyyy-MM-ddTHH:mm:ssZ": no fraction, no offset.
    static const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    // The form is checked by hand before Qt parses the text, because Qt::ISODate also takes other
    // forms, such as one with an offset. The loop stops at the first wrong character, and the size
    // test keeps at(i) in range.
    bool shaped = text->size() == 20;
    for (qsizetype i = 0; shaped && i < 20; ++i) {
        const QChar c = text->at(i);
        switch (i) {
        case 4:
        case 7:
            shaped = c == u'-';
            break;
        case 10:
            shaped = c == u'T';
            break;
        case 13:
        case 16:
            shaped = c == u':';
            break;
        case 19:
            shaped = c == u'Z';
            break;
        default:
            shaped = isDigit(c);
        }
    }
    // The shape says nothing about the values: "2024-13-01T10:20:30Z" passes the loop, but month
    // 13 gives an invalid date, which is refused below together with the misshapen texts.
    const QDateTime date = shaped ? QDateTime::fromString(*text, Qt::ISODate) : QDateTime();
    if (!date.isValid())
        return std::unexpected(
            invalidValue(path, u"\"%1\" is not an ISO-8601 date to the second"_s.arg(*text)));
    return date.toUTC();
}

} // namespace json

namespace {

// The value under `key` when it is present and readable; nothing otherwise.
template <class F>
std::optional<json::ReadResult<F>> lenient(const QJsonObject& object, const QString& key, F read)
{
    // A missing key gives an undefined value, so missing, null and unreadable all end as nothing,
    // and the caller cannot tell them apart.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    auto result = read(value, key);
    if (!result)
        return std::nullopt;
    return std::move(*result);
}

} // namespace

QJsonObject toJson(const RollbackMove& move)
{
    return QJsonObject{{u"originalPath"_s, json::urlValue(move.originalPath)},
                       {u"newPath"_s, json::urlValue(move.newPath)}};
}

QJsonObject toJson(const DeletedDuplicate& duplicate)
{
    QJsonObject o{{u"originalPath"_s, json::urlValue(duplicate.originalPath)}};
    if (duplicate.trashedPath)
        o.insert(u"trashedPath"_s, json::urlValue(*duplicate.trashedPath));
    return o;
}

// Owner and group stay out when unknown, so that a reader does not take a default such as 0 for a
// recorded id.
QJsonObject toJson(const RemovedFolder& folder)
{
    // The mode is written as octal text because JSON numbers are decimal: 0755 becomes "0755" and
    // 01777 becomes "01777". The mask drops file type bits, which readMode would refuse as being
    // above 07777.
    QJsonObject o{{u"path"_s, json::urlValue(folder.path)},
                  {u"mode"_s, u'0' + QString::number(folder.mode & 07777, 8)}};
    // Ids are unsigned 32-bit values, and the upper half of their range does not fit an int, hence
    // the 64-bit number.
    if (folder.owner)
        o.insert(u"owner"_s, qint64(*folder.owner));
    if (folder.group)
        o.insert(u"group"_s, qint64(*folder.group));
    return o;
}

QJsonObject toJson(const RollbackManifest& m)
{
    QJsonObject o;
    o.insert(u"id"_s, json::uuidValue(m.id));
    o.insert(u"timestamp"_s, json::secondsDateValue(m.timestamp));
    o.insert(u"system"_s, json::enumValue(m.system));
    o.insert(u"sourceFolder"_s, json::urlValue(m.sourceFolder));
    o.insert(u"destinationFolder"_s, json::urlValue(m.destinationFolder));
    QJsonArray moves;
    for (const RollbackMove& move : m.moves)
        moves.append(toJson(move));
    o.insert(u"moves"_s, moves);
    o.insert(u"createdFolders"_s, json::arrayOf(m.createdFolders, json::urlValue));
    QJsonArray duplicates;
    for (const DeletedDuplicate& duplicate : m.deletedDuplicates)
        duplicates.append(toJson(duplicate));
    o.insert(u"deletedDuplicates"_s, duplicates);
    // The keys above are written in every case, empty lists as [], because reading requires them.
    // From here on a key appears only when there is something to say.
    if (m.operationMode)
        o.insert(u"operationMode"_s, json::enumValue(*m.operationMode));
    if (m.sourceRoot)
        o.insert(u"sourceRoot"_s, json::urlValue(*m.sourceRoot));
    if (m.sourceVolume)
        o.insert(u"sourceVolume"_s, *m.sourceVolume);
    if (m.destinationVolume)
        o.insert(u"destinationVolume"_s, *m.destinationVolume);
    if (!m.removedFolders.isEmpty()) {
        QJsonArray removed;
        for (const RemovedFolder& folder : m.removedFolders)
            removed.append(toJson(folder));
        o.insert(u"removedFolders"_s, removed);
    }
    return o;
}

template <>
Decoded<RollbackMove> fromJson<RollbackMove>(const QJsonObject& object)
{
    // A failed read is not noticed at its own line: the fields are filled first, and the record is
    // given out only if in.ok() holds at the end.
    json::ObjectReader in(object);
    RollbackMove move;
    move.originalPath = in.required(u"originalPath"_s, json::readUrl);
    move.newPath = in.required(u"newPath"_s, json::readUrl);
    if (!in.ok())
        return std::unexpected(in.error());
    return move;
}

template <>
Decoded<DeletedDuplicate> fromJson<DeletedDuplicate>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    DeletedDuplicate duplicate;
    duplicate.originalPath = in.required(u"originalPath"_s, json::readUrl);
    duplicate.trashedPath = in.optional(u"trashedPath"_s, json::readUrl);
    if (!in.ok())
        return std::unexpected(in.error());
    return duplicate;
}

namespace {

// Reads the octal text that toJson writes: "0755" gives 493, and "755" gives the same. "0799"
// fails because 9 is no octal digit, and "010000" (4096) fails because it is above 07777 (4095).
Decoded<unsigned> readMode(const QJsonValue& value, const QString& path)
{
    auto text = json::readString(value, path);
    if (!text)
        return std::unexpected(text.error());
    bool ok = false;
    const uint mode = text->toUInt(&ok, 8);
    if (!ok || text->isEmpty() || mode > 07777)
        return std::unexpected(
            json::invalidValue(path, u"\"%1\" is not a permission mode"_s.arg(*text)));
    return unsigned(mode);
}

// The number is read as 64 bits and checked before it is narrowed. A direct cast would turn
// 4294967296 into 0, which is the id of root.
Decoded<std::uint32_t> readId(const QJsonValue& value, const QString& path)
{
    auto number = json::readInt64(value, path);
    if (!number)
        return std::unexpected(number.error());
    if (*number < 0 || *number > std::int64_t(UINT32_MAX))
        return std::unexpected(json::invalidValue(path, u"not a user or group id"_s));
    return std::uint32_t(*number);
}

} // namespace

template <>
Decoded<RemovedFolder> fromJson<RemovedFolder>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    RemovedFolder folder;
    folder.path = in.required(u"path"_s, json::readUrl);
    folder.mode = in.required(u"mode"_s, readMode);
    folder.owner = in.optional(u"owner"_s, readId);
    folder.group = in.optional(u"group"_s, readId);
    if (!in.ok())
        return std::unexpected(in.error());
    return folder;
}

// Only the keys read through `in` can make this fail. A "removedFolders" value that is missing or
// not an array counts as an empty array, so the loop at the end adds nothing.
template <>
Decoded<RollbackManifest> fromJson<RollbackManifest>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    RollbackManifest m;
    m.id = in.required(u"id"_s, json::readUuid);
    m.timestamp = in.required(u"timestamp"_s, json::readSecondsDate);
    m.system = in.required(u"system"_s, json::readEnum<OrganizationSystem>);
    m.sourceFolder = in.required(u"sourceFolder"_s, json::readUrl);
    m.destinationFolder = in.required(u"destinationFolder"_s, json::readUrl);
    m.moves = in.required(u"moves"_s, json::listOf(json::readRecord<RollbackMove>));
    m.createdFolders = in.required(u"createdFolders"_s, json::listOf(json::readUrl));
    m.deletedDuplicates =
        in.required(u"deletedDuplicates"_s, json::listOf(json::readRecord<DeletedDuplicate>));
    // This has to come after the last required key, since no later line asks the reader for
    // errors.
    if (!in.ok())
        return std::unexpected(in.error());
    // The keys of our own are a help to the undo, never a reason to lose the whole record.
    m.operationMode =
        lenient(object, u"operationMode"_s, json::readEnum<OrganizationConfig::OperationMode>);
    m.sourceRoot = lenient(object, u"sourceRoot"_s, json::readUrl);
    m.sourceVolume = lenient(object, u"sourceVolume"_s, json::readString);
    m.destinationVolume = lenient(object, u"destinationVolume"_s, json::readString);
    // Each folder on its own: one entry that cannot be read costs only itself.
    for (const QJsonValue& value : object.value(u"removedFolders"_s).toArray())
        if (auto folder = json::readRecord<RemovedFolder>(value, u"removedFolders"_s))
            m.removedFolders.append(std::move(*folder));
    return m;
}

} // namespace orvanta
