#pragma once

#include "common/raw_enum.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvanta {

// Why a coded value could not be read. Records are read strictly: a missing required key, a
// value of the wrong kind or an unknown enumeration text fails the whole record.
struct DecodeError {
    enum class Reason { missingKey, wrongKind, invalidValue };

    Reason reason = Reason::invalidValue;
    QString path;   // where in the document, e.g. "photos[2].sourceSide"
    QString detail; // what was expected or found

    QString userMessage() const;
    // The same error seen from the container that holds the failing value under `outer`.
    DecodeError within(const QString& outer) const;

    friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

template <class T>
using Decoded = std::expected<T, DecodeError>;

// Every coded record specialises this next to its type:
//   template <> Decoded<Rec> fromJson<Rec>(const QJsonObject&);
// and offers `QJsonObject toJson(const Rec&)`.
template <class T>
Decoded<T> fromJson(const QJsonObject& object);

namespace json {

// Value readers. `path` only names the value in an error.
Decoded<QString> readString(const QJsonValue& value, const QString& path);
Decoded<bool> readBool(const QJsonValue& value, const QString& path);
Decoded<double> readDouble(const QJsonValue& value, const QString& path);
// A whole number that fits exactly (2.0 is accepted, 2.5 and 1e300 are not).
Decoded<std::int64_t> readInt64(const QJsonValue& value, const QString& path);
// The form uint64Value writes: a non-negative whole number, or the decimal text of a value
// above the signed 64-bit range.
Decoded<std::uint64_t> readUInt64(const QJsonValue& value, const QString& path);
// ISO-8601 text with a zone designator ("Z" or an offset); the result is in UTC.
Decoded<QDateTime> readDate(const QJsonValue& value, const QString& path);
Decoded<QUrl> readUrl(const QJsonValue& value, const QString& path);
Decoded<QJsonArray> readArray(const QJsonValue& value, const QString& path);
Decoded<QJsonObject> readObject(const QJsonValue& value, const QString& path);

DecodeError wrongKind(const QString& path, const QString& expected);
DecodeError invalidValue(const QString& path, const QString& detail);

template <class E>
Decoded<E> readEnum(const QJsonValue& value, const QString& path)
{
    auto text = readString(value, path);
    if (!text)
        return std::unexpected(text.error());
    if (auto parsed = fromRaw<E>(*text))
        return *parsed;
    return std::unexpected(
        invalidValue(path, QStringLiteral("\"%1\" is not a known case").arg(*text)));
}

// A coded record nested inside another one.
template <class T>
Decoded<T> readRecord(const QJsonValue& value, const QString& path)
{
    auto object = readObject(value, path);
    if (!object)
        return std::unexpected(object.error());
    auto record = fromJson<T>(*object);
    if (!record)
        return std::unexpected(record.error().within(path));
    return record;
}

template <class F>
using ReadResult = typename std::invoke_result_t<F, const QJsonValue&, const QString&>::value_type;

// A reader of a list whose every element is read by `readElement`; one bad element fails the list.
template <class F>
auto listOf(F readElement)
{
    return [readElement](const QJsonValue& value,
                         const QString& path) -> Decoded<QList<ReadResult<F>>> {
        auto array = readArray(value, path);
        if (!array)
            return std::unexpected(array.error());
        QList<ReadResult<F>> list;
        list.reserve(array->size());
        for (qsizetype i = 0; i < array->size(); ++i) {
            auto element = readElement(array->at(i), QStringLiteral("%1[%2]").arg(path).arg(i));
            if (!element)
                return std::unexpected(element.error());
            list.append(std::move(*element));
        }
        return list;
    };
}

// Value writers matching the readers above.
QJsonValue dateValue(const QDateTime& date); // "2024-05-01T10:20:30Z", milliseconds when not 0
QJsonValue urlValue(const QUrl& url);
QJsonValue uint64Value(std::uint64_t value);

template <class E>
QJsonValue enumValue(E value)
{
    return toRaw(value);
}

template <class T, class F>
QJsonArray arrayOf(const QList<T>& list, F writeElement)
{
    QJsonArray array;
    for (const auto& element : list)
        array.append(writeElement(element));
    return array;
}

// Reads the keys of one object, keeping the first error; later reads after an error return
// default values that the caller discards.
//
//   json::ObjectReader in(object);
//   rec.name = in.required(u"name"_s, json::readString);
//   rec.note = in.optional(u"note"_s, json::readString);
//   if (!in.ok()) return std::unexpected(in.error());
class ObjectReader {
public:
    explicit ObjectReader(QJsonObject object)
        : m_object(std::move(object))
    {
    }

    template <class F>
    ReadResult<F> required(const QString& key, F read)
    {
        if (m_error)
            return {};
        if (!m_object.contains(key)) {
            m_error = DecodeError{DecodeError::Reason::missingKey, key, QStringLiteral("missing")};
            return {};
        }
        return take(read(m_object.value(key), key));
    }

    // Missing or null gives no value.
    template <class F>
    std::optional<ReadResult<F>> optional(const QString& key, F read)
    {
        if (m_error)
            return std::nullopt;
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        auto result = read(value, key);
        if (!result) {
            m_error = result.error();
            return std::nullopt;
        }
        return std::move(*result);
    }

    bool ok() const { return !m_error.has_value(); }
    const DecodeError& error() const { return *m_error; }

private:
    template <class T>
    T take(Decoded<T>&& result)
    {
        if (!result) {
            m_error = std::move(result.error());
            return T{};
        }
        return std::move(*result);
    }

    QJsonObject m_object; // implicitly shared: cheap to hold, and safe when made from a temporary
    std::optional<DecodeError> m_error;
};

} // namespace json
} // namespace orvanta
