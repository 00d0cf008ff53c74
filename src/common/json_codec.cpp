/*
 * Converts between QJsonValue and C++ values, refusing a value of the wrong kind instead of
 * coercing it. Each reader checks the JSON kind first, then any finer rule on the content, and
 * returns either the value or a DecodeError that carries the caller's path. Containers extend that
 * path with DecodeError::within as the error travels outwards, and userMessage turns the result
 * into text. The writers at the end produce forms that the matching readers accept, so the two
 * sides have to change together.
 */
#include "common/json_codec.h"

#include <limits>

namespace orvanta {

QString DecodeError::userMessage() const
{
    switch (reason) {
    case Reason::missingKey:
        return QStringLiteral("The data could not be read: the value \"%1\" is missing.").arg(path);
    case Reason::wrongKind:
        // Passing both texts in one arg call fills the placeholders in a single pass, so a "%2"
        // inside a key name is left as it is.
        return QStringLiteral("The data could not be read: the value \"%1\" is not %2.")
            .arg(path, detail);
    case Reason::invalidValue:
        break;
    }
    return QStringLiteral("The data could not be read: the value \"%1\" is invalid (%2).")
        .arg(path, detail);
}

// Puts the outer name in front of the inner path: "photos[2]" and "sourceSide" give
// "photos[2].sourceSide", while an inner path that starts with an index, such as "[2]", is joined
// to "photos" without a dot.
DecodeError DecodeError::within(const QString& outer) const
{
    DecodeError nested = *this;
    if (path.isEmpty())
        nested.path = outer;
    else if (path.startsWith(u'['))
        nested.path = outer + path;
    else
        nested.path = outer + u'.' + path;
    return nested;
}

namespace json {

DecodeError wrongKind(const QString& path, const QString& expected)
{
    return DecodeError{DecodeError::Reason::wrongKind, path, expected};
}

DecodeError invalidValue(const QString& path, const QString& detail)
{
    return DecodeError{DecodeError::Reason::invalidValue, path, detail};
}

Decoded<QString> readString(const QJsonValue& value, const QString& path)
{
    if (!value.isString())
        return std::unexpected(wrongKind(path, QStringLiteral("a text")));
    return value.toString();
}

Decoded<bool> readBool(const QJsonValue& value, const QString& path)
{
    if (!value.isBool())
        return std::unexpected(wrongKind(path, QStringLiteral("a Boolean")));
    return value.toBool();
}

Decoded<double> readDouble(const QJsonValue& value, const QString& path)
{
    // Qt reports integers as doubles here too, so a whole number passes this test.
    if (!value.isDouble())
        return std::unexpected(wrongKind(path, QStringLiteral("a number")));
    return value.toDouble();
}

namespace {
// toInteger gives the fallback for anything that is not a whole number within qint64, so two
// different fallbacks tell "no exact integer" apart from a stored value that equals one of them.
std::optional<qint64> exactInteger(const QJsonValue& value)
{
    // A stored 2.5 gives 0 and then 1, which differ, so there is no integer. A stored 1 gives 1
    // both times and is returned.
    const qint64 a = value.toInteger(0);
    const qint64 b = value.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}
} // namespace

Decoded<std::int64_t> readInt64(const QJsonValue& value, const QString& path)
{
    if (!value.isDouble())
        return std::unexpected(wrongKind(path, QStringLiteral("an integer")));
    if (auto integer = exactInteger(value))
        return *integer;
    return std::unexpected(wrongKind(path, QStringLiteral("an integer")));
}

Decoded<std::uint64_t> readUInt64(const QJsonValue& value, const QString& path)
{
    const auto expected = QStringLiteral("an unsigned integer");
    if (value.isDouble()) {
        auto integer = exactInteger(value);
        // A negative number would wrap to a huge value in the cast below.
        if (!integer || *integer < 0)
            return std::unexpected(wrongKind(path, expected));
        return static_cast<std::uint64_t>(*integer);
    }
    // Above the signed range a JSON number would only hold an approximation, so such values
    // travel as decimal text; only that canonical form is accepted.
    if (value.isString()) {
        const QString text = value.toString();
        // No sign, space or leading zero may pass, so each value has one spelling. Even "0" is
        // refused as text, since small values are written as numbers.
        bool digitsOnly = !text.isEmpty() && !text.startsWith(u'0');
        for (QChar c : text)
            digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
        bool ok = false;
        const qulonglong parsed = digitsOnly ? text.toULongLong(&ok) : 0;
        // "9223372036854775808" is accepted, but "9223372036854775807" is refused because it fits
        // a JSON number. Text beyond 64 bits, such as "18446744073709551616", leaves ok false.
        if (ok && parsed > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return static_cast<std::uint64_t>(parsed);
    }
    return std::unexpected(wrongKind(path, expected));
}

Decoded<QDateTime> readDate(const QJsonValue& value, const QString& path)
{
    auto text = readString(value, path);
    // The error from readString is replaced so that the message asks for a date and not just a
    // text.
    if (!text)
        return std::unexpected(wrongKind(path, QStringLiteral("a date")));
    const QDateTime date = QDateTime::fromString(*text, Qt::ISODateWithMs);
    // Without "Z" or an offset the text names no single instant.
    if (!date.isValid() || date.timeSpec() == Qt::LocalTime || !text->contains(u'T'))
        return std::unexpected(
            invalidValue(path, QStringLiteral("\"%1\" is not an ISO-8601 date").arg(*text)));
    // An offset is folded in: "2024-05-01T12:00:00+02:00" becomes 10:00 UTC.
    return date.toUTC();
}

Decoded<QUrl> readUrl(const QJsonValue& value, const QString& path)
{
    auto text = readString(value, path);
    if (!text)
        return std::unexpected(wrongKind(path, QStringLiteral("a URL")));
    // Strict mode refuses malformed input that Qt's default tolerant mode would try to repair.
    const QUrl url(*text, QUrl::StrictMode);
    // An unpaired surrogate ("\ud800") reads, but is written back as U+FFFD: the URL saved would
    // name another file than the one read.
    if (text->isEmpty() || !text->isValidUtf16() || !url.isValid())
        return std::unexpected(
            invalidValue(path, QStringLiteral("\"%1\" is not a URL").arg(*text)));
    return url;
}

Decoded<QJsonArray> readArray(const QJsonValue& value, const QString& path)
{
    if (!value.isArray())
        return std::unexpected(wrongKind(path, QStringLiteral("a list")));
    return value.toArray();
}

Decoded<QJsonObject> readObject(const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        return std::unexpected(wrongKind(path, QStringLiteral("a keyed container")));
    return value.toObject();
}

QJsonValue dateValue(const QDateTime& date)
{
    const QDateTime utc = date.toUTC();
    // Converting to UTC first makes the text end in "Z", the zone designator readDate insists on.
    return utc.toString(utc.time().msec() == 0 ? Qt::ISODate : Qt::ISODateWithMs);
}

QJsonValue urlValue(const QUrl& url)
{
    // The encoded form is plain ASCII with percent escapes, so it can be parsed again in strict
    // mode.
    return QString::fromUtf8(url.toEncoded());
}

QJsonValue uint64Value(std::uint64_t value)
{
    // The limit is the same one readUInt64 tests: 9223372036854775807 goes out as a number, the
    // next value up as text.
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
        return QJsonValue(static_cast<qint64>(value));
    return QString::number(static_cast<qulonglong>(value));
}

} // namespace json
} // namespace orvanta
