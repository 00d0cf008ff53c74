#include "state/session_coding.h"

namespace orvanta::session_coding {

QDateTime wholeSecondsUTC(const QDateTime& date)
{
    const QDateTime utc = date.toUTC();
    return QDateTime::fromSecsSinceEpoch(utc.toSecsSinceEpoch(), Qt::UTC);
}

QString dateText(const QDateTime& date)
{
    return wholeSecondsUTC(date).toString(Qt::ISODate);
}

std::optional<QDateTime> parseInternetDate(const QString& text)
{
    static constexpr char pattern[] = "dddd-dd-ddTdd:dd:dd";
    const qsizetype n = sizeof pattern - 1;
    if (text.size() != n + 1 && text.size() != n + 6)
        return std::nullopt;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (pattern[i] == 'd' ? !(c >= u'0' && c <= u'9') : c != QLatin1Char(pattern[i]))
            return std::nullopt;
    }
    const QStringView zone = QStringView(text).mid(n);
    if (zone.size() == 6) {
        const bool shape = (zone[0] == u'+' || zone[0] == u'-') && zone[1].isDigit() &&
                           zone[2].isDigit() && zone[3] == u':' && zone[4].isDigit() &&
                           zone[5].isDigit();
        if (!shape || zone.mid(1, 2).toInt() > 23 || zone.mid(4, 2).toInt() > 59)
            return std::nullopt;
    } else if (zone != u"Z") {
        return std::nullopt;
    }
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

Decoded<QDateTime> readSavedAt(const QJsonValue& value, const QString& path)
{
    auto text = json::readString(value, path);
    if (!text)
        return std::unexpected(json::wrongKind(path, u"a date"_s));
    if (auto date = parseInternetDate(*text))
        return *date;
    return std::unexpected(
        json::invalidValue(path, u"\"%1\" is not an internet date-time"_s.arg(*text)));
}

std::optional<QByteArray> decodeBase64(const QString& text)
{
    auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Only the standard alphabet with its padding, as written.
    if (!decoded || decoded.decoded.toBase64() != text.toLatin1())
        return std::nullopt;
    return decoded.decoded;
}

Decoded<QByteArray> readBookmark(const QJsonValue& value, const QString& path)
{
    auto text = json::readString(value, path);
    if (!text)
        return std::unexpected(text.error());
    if (auto data = decodeBase64(*text))
        return *data;
    return std::unexpected(json::invalidValue(path, u"not base64 text"_s));
}

QStringList bookmarkTexts(const QList<QByteArray>& bookmarks)
{
    QStringList texts;
    texts.reserve(bookmarks.size());
    for (const QByteArray& data : bookmarks)
        texts.append(QString::fromLatin1(data.toBase64()));
    return texts;
}

} // namespace orvanta::session_coding
