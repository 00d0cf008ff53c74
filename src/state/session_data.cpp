#include "state/session_data.h"

#include "common/json_reader.h"
#include "common/json_writer.h"
#include "state/app_state.h"

#include <QJsonArray>

#include <array>

namespace orvanta {

using namespace Qt::StringLiterals;

namespace {

// The keys of the file, sorted as they are written.
namespace key {
const QString autoMarkRules = u"autoMarkRules"_s;
const QString comparisonSettings = u"comparisonSettings"_s;
const QString currentScreen = u"currentScreen"_s;
const QString fileSourceBookmarks = u"fileSourceBookmarks"_s;
const QString filterSettings = u"filterSettings"_s;
const QString groups = u"groups"_s;
const QString leftPhotoAssetIdentifiers = u"leftPhotoAssetIdentifiers"_s;
const QString leftPhotoFileURLs = u"leftPhotoFileURLs"_s;
const QString lockedAssetIdentifiers = u"lockedAssetIdentifiers"_s;
const QString lockedFileURLs = u"lockedFileURLs"_s;
const QString lockedPhotoIDs = u"lockedPhotoIDs"_s;
const QString markedAssetIdentifiers = u"markedAssetIdentifiers"_s;
const QString markedFileURLs = u"markedFileURLs"_s;
const QString markedPhotoIDs = u"markedPhotoIDs"_s;
const QString operatingMode = u"operatingMode"_s;
const QString photoAssetIdentifiers = u"photoAssetIdentifiers"_s;
const QString photoFileURLs = u"photoFileURLs"_s;
const QString resultViewMode = u"resultViewMode"_s;
const QString rightPhotoAssetIdentifiers = u"rightPhotoAssetIdentifiers"_s;
const QString rightPhotoFileURLs = u"rightPhotoFileURLs"_s;
const QString savedAt = u"savedAt"_s;
// SessionGroup
const QString comparisonMode = u"comparisonMode"_s;
const QString id = u"id"_s;
const QString photoIDs = u"photoIDs"_s;
const QString similarityScore = u"similarityScore"_s;
} // namespace key

QDateTime wholeSecondsUTC(const QDateTime& date)
{
    const QDateTime utc = date.toUTC();
    return QDateTime::fromSecsSinceEpoch(utc.toSecsSinceEpoch(), Qt::UTC);
}

QString dateText(const QDateTime& date)
{
    return wholeSecondsUTC(date).toString(Qt::ISODate); // "2025-03-14T09:26:53Z"
}

// Internet date-time text: "2025-03-14T09:26:53Z" or with an offset ("+01:00"), whole seconds.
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

QJsonArray stringArray(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

const auto readStrings = json::listOf(json::readString);

// The references of one list: the URL text of every item with a file URL, the identifier of
// every item with one.
void collectReferences(const QList<PhotoItem>& items, QStringList& urls, QStringList& identifiers)
{
    urls.reserve(items.size());
    for (const PhotoItem& item : items) {
        if (item.fileURL)
            urls.append(SessionData::urlText(*item.fileURL));
        if (item.assetIdentifier)
            identifiers.append(*item.assetIdentifier);
    }
}

} // namespace

std::optional<SessionSnapshot> SessionSnapshot::take(const AppState& state,
                                                     QList<QByteArray> fileSourceBookmarks)
{
    if (state.photos().isEmpty() && state.leftPhotos().isEmpty() && state.rightPhotos().isEmpty())
        return std::nullopt;
    SessionSnapshot s;
    s.savedAt = QDateTime::currentDateTimeUtc();
    s.photos = state.photos();
    s.leftPhotos = state.leftPhotos();
    s.rightPhotos = state.rightPhotos();
    s.groups = state.groups();
    s.comparisonSettings = state.comparisonSettings();
    s.filterSettings = state.filterSettings();
    s.operatingMode = state.operatingMode();
    s.currentScreen = state.currentScreen();
    s.resultViewMode = state.resultViewMode();
    s.autoMarkRules = state.autoMarkRules();
    s.fileSourceBookmarks = std::move(fileSourceBookmarks);
    return s;
}

QString SessionData::urlText(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

std::optional<QUrl> SessionData::localFileURL(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"file" || !url.host().isEmpty() || url.hasQuery() ||
        url.hasFragment() || !url.userInfo().isEmpty() || url.port() != -1)
        return std::nullopt;
    const QString path = url.toLocalFile();
    if (!path.startsWith(u'/') || path.contains(QChar(0)))
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

SessionData SessionData::build(const SessionSnapshot& snapshot)
{
    SessionData d;
    d.savedAt = wholeSecondsUTC(snapshot.savedAt);
    d.photoAssetIdentifiers.emplace();
    d.leftPhotoAssetIdentifiers.emplace();
    d.rightPhotoAssetIdentifiers.emplace();
    collectReferences(snapshot.leftPhotos, d.leftPhotoFileURLs, *d.leftPhotoAssetIdentifiers);
    collectReferences(snapshot.rightPhotos, d.rightPhotoFileURLs, *d.rightPhotoAssetIdentifiers);

    QStringList markedURLs, markedAssets, lockedURLs, lockedAssets;
    d.photoFileURLs.reserve(snapshot.photos.size());
    for (const PhotoItem& item : snapshot.photos) {
        // One URL text per item, shared by every list it appears in.
        const QString url = item.fileURL ? urlText(*item.fileURL) : QString();
        if (item.fileURL)
            d.photoFileURLs.append(url);
        if (item.assetIdentifier)
            d.photoAssetIdentifiers->append(*item.assetIdentifier);
        if (item.isMarked) {
            d.markedPhotoIDs.append(item.id);
            if (item.fileURL)
                markedURLs.append(url);
            if (item.assetIdentifier)
                markedAssets.append(*item.assetIdentifier);
        }
        if (item.isLocked) {
            d.lockedPhotoIDs.append(item.id);
            if (item.fileURL)
                lockedURLs.append(url);
            if (item.assetIdentifier)
                lockedAssets.append(*item.assetIdentifier);
        }
    }
    d.markedFileURLs = std::move(markedURLs);
    d.markedAssetIdentifiers = std::move(markedAssets);
    d.lockedFileURLs = std::move(lockedURLs);
    d.lockedAssetIdentifiers = std::move(lockedAssets);

    for (const PhotoGroup& group : snapshot.groups) {
        if (group.photos.size() < 2)
            continue;
        SessionGroup saved{group.id, {}, group.similarityScore, group.comparisonMode};
        saved.photoIDs.reserve(group.photos.size());
        for (const PhotoItem& item : group.photos)
            saved.photoIDs.append(item.id);
        d.groups.append(std::move(saved));
    }

    d.comparisonSettings = snapshot.comparisonSettings;
    d.filterSettings = snapshot.filterSettings;
    d.operatingMode = snapshot.operatingMode;
    d.currentScreen = snapshot.currentScreen;
    d.resultViewMode = snapshot.resultViewMode;
    d.autoMarkRules = snapshot.autoMarkRules;
    d.fileSourceBookmarks = snapshot.fileSourceBookmarks;
    return d;
}

qsizetype SessionData::referenceCount() const
{
    auto length = [](const std::optional<QStringList>& list) { return list ? list->size() : 0; };
    return photoFileURLs.size() + length(photoAssetIdentifiers) + leftPhotoFileURLs.size() +
           length(leftPhotoAssetIdentifiers) + rightPhotoFileURLs.size() +
           length(rightPhotoAssetIdentifiers);
}

bool SessionData::hasFileReferences() const
{
    return !photoFileURLs.isEmpty() || !leftPhotoFileURLs.isEmpty() ||
           !rightPhotoFileURLs.isEmpty();
}

// ---- QJsonObject form ----

QJsonObject toJson(const SessionGroup& group)
{
    return QJsonObject{
        {key::comparisonMode, json::enumValue(group.comparisonMode)},
        {key::id, group.id},
        {key::photoIDs, stringArray(group.photoIDs)},
        {key::similarityScore, group.similarityScore},
    };
}

template <>
Decoded<SessionGroup> fromJson<SessionGroup>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    SessionGroup g;
    g.id = in.required(key::id, json::readString);
    g.photoIDs = in.required(key::photoIDs, readStrings);
    g.similarityScore = in.required(key::similarityScore, json::readDouble);
    g.comparisonMode = in.required(key::comparisonMode, json::readEnum<ComparisonMode>);
    if (!in.ok())
        return std::unexpected(in.error());
    return g;
}

QJsonObject toJson(const SessionData& d)
{
    auto optionalList = [](const std::optional<QStringList>& list) {
        return stringArray(list.value_or(QStringList()));
    };
    QJsonObject o;
    o.insert(key::savedAt, dateText(d.savedAt));
    o.insert(key::photoFileURLs, stringArray(d.photoFileURLs));
    o.insert(key::photoAssetIdentifiers, optionalList(d.photoAssetIdentifiers));
    o.insert(key::leftPhotoFileURLs, stringArray(d.leftPhotoFileURLs));
    o.insert(key::leftPhotoAssetIdentifiers, optionalList(d.leftPhotoAssetIdentifiers));
    o.insert(key::rightPhotoFileURLs, stringArray(d.rightPhotoFileURLs));
    o.insert(key::rightPhotoAssetIdentifiers, optionalList(d.rightPhotoAssetIdentifiers));
    o.insert(key::markedPhotoIDs, stringArray(d.markedPhotoIDs));
    o.insert(key::markedFileURLs, optionalList(d.markedFileURLs));
    o.insert(key::markedAssetIdentifiers, optionalList(d.markedAssetIdentifiers));
    o.insert(key::lockedPhotoIDs, stringArray(d.lockedPhotoIDs));
    o.insert(key::lockedFileURLs, optionalList(d.lockedFileURLs));
    o.insert(key::lockedAssetIdentifiers, optionalList(d.lockedAssetIdentifiers));
    o.insert(key::groups, json::arrayOf(d.groups, [](const SessionGroup& g) { return toJson(g); }));
    o.insert(key::comparisonSettings, toJson(d.comparisonSettings));
    o.insert(key::filterSettings, toJson(d.filterSettings));
    o.insert(key::operatingMode, json::enumValue(d.operatingMode));
    o.insert(key::currentScreen, json::enumValue(d.currentScreen));
    o.insert(key::resultViewMode, json::enumValue(d.resultViewMode));
    o.insert(key::autoMarkRules,
             json::arrayOf(d.autoMarkRules, [](const AutoMarkRule& r) { return toJson(r); }));
    o.insert(key::fileSourceBookmarks,
             stringArray(bookmarkTexts(d.fileSourceBookmarks.value_or(QList<QByteArray>()))));
    return o;
}

template <>
Decoded<SessionData> fromJson<SessionData>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    SessionData d;
    d.savedAt = in.required(key::savedAt, readSavedAt);
    d.photoFileURLs = in.required(key::photoFileURLs, readStrings);
    d.photoAssetIdentifiers = in.optional(key::photoAssetIdentifiers, readStrings);
    d.leftPhotoFileURLs = in.required(key::leftPhotoFileURLs, readStrings);
    d.leftPhotoAssetIdentifiers = in.optional(key::leftPhotoAssetIdentifiers, readStrings);
    d.rightPhotoFileURLs = in.required(key::rightPhotoFileURLs, readStrings);
    d.rightPhotoAssetIdentifiers = in.optional(key::rightPhotoAssetIdentifiers, readStrings);
    d.markedPhotoIDs = in.required(key::markedPhotoIDs, readStrings);
    d.markedFileURLs = in.optional(key::markedFileURLs, readStrings);
    d.markedAssetIdentifiers = in.optional(key::markedAssetIdentifiers, readStrings);
    d.lockedPhotoIDs = in.required(key::lockedPhotoIDs, readStrings);
    d.lockedFileURLs = in.optional(key::lockedFileURLs, readStrings);
    d.lockedAssetIdentifiers = in.optional(key::lockedAssetIdentifiers, readStrings);
    d.groups = in.required(key::groups, json::listOf(json::readRecord<SessionGroup>));
    d.comparisonSettings =
        in.required(key::comparisonSettings, json::readRecord<ComparisonSettings>);
    d.filterSettings = in.required(key::filterSettings, json::readRecord<FilterSettings>);
    d.operatingMode = in.required(key::operatingMode, json::readEnum<OperatingMode>);
    d.currentScreen = in.required(key::currentScreen, json::readEnum<Screen>);
    d.resultViewMode = in.required(key::resultViewMode, json::readEnum<ResultViewMode>);
    d.autoMarkRules = in.required(key::autoMarkRules, json::listOf(json::readRecord<AutoMarkRule>));
    d.fileSourceBookmarks = in.optional(key::fileSourceBookmarks, json::listOf(readBookmark));
    if (!in.ok())
        return std::unexpected(in.error());
    return d;
}

// ---- The file's bytes ----

std::expected<QByteArray, QString> encodeSession(const SessionData& d)
{
    // About 90 bytes per reference and group member.
    qsizetype estimate =
        4096 + d.referenceCount() * 90 + (d.markedPhotoIDs.size() + d.lockedPhotoIDs.size()) * 140;
    for (const SessionGroup& g : d.groups)
        estimate += 200 + g.photoIDs.size() * 50;

    QByteArray out;
    out.reserve(estimate);
    JsonWriter w(out);
    auto optionalList = [&](const std::optional<QStringList>& list) {
        w.strings(list.value_or(QStringList()));
    };

    w.beginObject();
    w.key(key::autoMarkRules);
    w.beginArray();
    for (const AutoMarkRule& rule : d.autoMarkRules)
        w.value(toJson(rule));
    w.endArray();
    w.key(key::comparisonSettings);
    w.value(toJson(d.comparisonSettings));
    w.key(key::currentScreen);
    w.string(toRaw(d.currentScreen));
    w.key(key::fileSourceBookmarks);
    w.strings(bookmarkTexts(d.fileSourceBookmarks.value_or(QList<QByteArray>())));
    w.key(key::filterSettings);
    w.value(toJson(d.filterSettings));
    w.key(key::groups);
    w.beginArray();
    for (const SessionGroup& g : d.groups) {
        w.beginObject();
        w.key(key::comparisonMode);
        w.string(toRaw(g.comparisonMode));
        w.key(key::id);
        w.string(g.id);
        w.key(key::photoIDs);
        w.strings(g.photoIDs);
        w.key(key::similarityScore);
        w.number(g.similarityScore);
        w.endObject();
    }
    w.endArray();
    w.key(key::leftPhotoAssetIdentifiers);
    optionalList(d.leftPhotoAssetIdentifiers);
    w.key(key::leftPhotoFileURLs);
    w.strings(d.leftPhotoFileURLs);
    w.key(key::lockedAssetIdentifiers);
    optionalList(d.lockedAssetIdentifiers);
    w.key(key::lockedFileURLs);
    optionalList(d.lockedFileURLs);
    w.key(key::lockedPhotoIDs);
    w.strings(d.lockedPhotoIDs);
    w.key(key::markedAssetIdentifiers);
    optionalList(d.markedAssetIdentifiers);
    w.key(key::markedFileURLs);
    optionalList(d.markedFileURLs);
    w.key(key::markedPhotoIDs);
    w.strings(d.markedPhotoIDs);
    w.key(key::operatingMode);
    w.string(toRaw(d.operatingMode));
    w.key(key::photoAssetIdentifiers);
    optionalList(d.photoAssetIdentifiers);
    w.key(key::photoFileURLs);
    w.strings(d.photoFileURLs);
    w.key(key::resultViewMode);
    w.string(toRaw(d.resultViewMode));
    w.key(key::rightPhotoAssetIdentifiers);
    optionalList(d.rightPhotoAssetIdentifiers);
    w.key(key::rightPhotoFileURLs);
    w.strings(d.rightPhotoFileURLs);
    w.key(key::savedAt);
    w.string(dateText(d.savedAt));
    w.endObject();
    out.append('\n');
    if (w.failed())
        return std::unexpected(w.error());
    return out;
}

namespace {

// Reads the top-level members straight from the bytes; the small nested records go through
// their QJsonObject readers so that one set of rules decides what they accept.
class SessionDecoder {
public:
    explicit SessionDecoder(QByteArrayView bytes)
        : m_in(bytes)
    {
    }

    Decoded<SessionData> decode();

private:
    // Wraps the first failure, syntax or content, into one DecodeError.
    bool syntaxOK()
    {
        if (m_error)
            return false;
        if (m_in.failed()) {
            m_error = json::invalidValue(QString(), m_in.error());
            return false;
        }
        return true;
    }
    void failWith(DecodeError error)
    {
        if (!m_error)
            m_error = std::move(error);
    }
    bool expectKind(JsonReader::Kind kind, const QString& path, const QString& what)
    {
        const JsonReader::Kind found = m_in.peek();
        if (!syntaxOK())
            return false;
        if (found != kind) {
            failWith(json::wrongKind(path, what));
            return false;
        }
        return true;
    }

    std::optional<QString> string(const QString& path)
    {
        if (!expectKind(JsonReader::Kind::string, path, u"a text"_s))
            return std::nullopt;
        auto text = m_in.readString();
        if (!syntaxOK())
            return std::nullopt;
        return text;
    }

    std::optional<QStringList> strings(const QString& path)
    {
        if (!expectKind(JsonReader::Kind::array, path, u"a list"_s))
            return std::nullopt;
        QStringList list;
        m_in.beginArray();
        for (qsizetype i = 0; m_in.nextElement(); ++i) {
            if (m_in.peek() != JsonReader::Kind::string) {
                if (syntaxOK())
                    failWith(json::wrongKind(u"%1[%2]"_s.arg(path).arg(i), u"a text"_s));
                return std::nullopt;
            }
            list.append(*m_in.readString());
        }
        if (!syntaxOK())
            return std::nullopt;
        return list;
    }

    // Absent (handled by the caller) or null gives an empty optional.
    bool optionalStrings(const QString& path, std::optional<QStringList>& field)
    {
        if (m_in.peek() == JsonReader::Kind::null) {
            m_in.readNull();
            field.reset();
            return syntaxOK();
        }
        field = strings(path);
        return field.has_value();
    }

    std::optional<QJsonValue> value()
    {
        auto v = m_in.readValue();
        if (!syntaxOK())
            return std::nullopt;
        return v;
    }

    template <class F>
    auto viaValue(const QString& path, F read) -> std::optional<json::ReadResult<F>>
    {
        auto v = value();
        if (!v)
            return std::nullopt;
        auto result = read(*v, path);
        if (!result) {
            failWith(result.error());
            return std::nullopt;
        }
        return std::move(*result);
    }

    std::optional<QList<SessionGroup>> groups();

    JsonReader m_in;
    std::optional<DecodeError> m_error;
};

std::optional<QList<SessionGroup>> SessionDecoder::groups()
{
    if (!expectKind(JsonReader::Kind::array, key::groups, u"a list"_s))
        return std::nullopt;
    QList<SessionGroup> list;
    m_in.beginArray();
    for (qsizetype i = 0; m_in.nextElement(); ++i) {
        const QString path = u"%1[%2]"_s.arg(key::groups).arg(i);
        if (!expectKind(JsonReader::Kind::object, path, u"a keyed container"_s))
            return std::nullopt;
        SessionGroup g;
        bool seen[4] = {};
        m_in.beginObject();
        while (auto name = m_in.nextKey()) {
            if (*name == key::id) {
                auto id = string(path + u'.' + key::id);
                if (!id)
                    return std::nullopt;
                g.id = *id;
                seen[0] = true;
            } else if (*name == key::photoIDs) {
                auto ids = strings(path + u'.' + key::photoIDs);
                if (!ids)
                    return std::nullopt;
                g.photoIDs = std::move(*ids);
                seen[1] = true;
            } else if (*name == key::similarityScore) {
                const QString at = path + u'.' + key::similarityScore;
                if (!expectKind(JsonReader::Kind::number, at, u"a number"_s))
                    return std::nullopt;
                g.similarityScore = m_in.readNumber().value_or(0);
                seen[2] = true;
            } else if (*name == key::comparisonMode) {
                auto mode =
                    viaValue(path + u'.' + key::comparisonMode, json::readEnum<ComparisonMode>);
                if (!mode)
                    return std::nullopt;
                g.comparisonMode = *mode;
                seen[3] = true;
            } else {
                m_in.skipValue();
            }
            if (!syntaxOK())
                return std::nullopt;
        }
        if (!syntaxOK())
            return std::nullopt;
        const QString* names[] = {&key::id, &key::photoIDs, &key::similarityScore,
                                  &key::comparisonMode};
        for (int k = 0; k < 4; ++k)
            if (!seen[k]) {
                failWith(DecodeError{DecodeError::Reason::missingKey, path + u'.' + *names[k],
                                     u"missing"_s});
                return std::nullopt;
            }
        list.append(std::move(g));
    }
    if (!syntaxOK())
        return std::nullopt;
    return list;
}

Decoded<SessionData> SessionDecoder::decode()
{
    SessionData d;
    // The required keys, in the order a missing one is reported.
    enum Required {
        savedAt,
        photoFileURLs,
        leftPhotoFileURLs,
        rightPhotoFileURLs,
        markedPhotoIDs,
        lockedPhotoIDs,
        groups,
        comparisonSettings,
        filterSettings,
        operatingMode,
        currentScreen,
        resultViewMode,
        autoMarkRules,
        requiredCount
    };
    static const std::array<const QString*, requiredCount> requiredNames = {
        &key::savedAt,
        &key::photoFileURLs,
        &key::leftPhotoFileURLs,
        &key::rightPhotoFileURLs,
        &key::markedPhotoIDs,
        &key::lockedPhotoIDs,
        &key::groups,
        &key::comparisonSettings,
        &key::filterSettings,
        &key::operatingMode,
        &key::currentScreen,
        &key::resultViewMode,
        &key::autoMarkRules};
    std::array<bool, requiredCount> seen{};

    if (!expectKind(JsonReader::Kind::object, QString(), u"a keyed container"_s))
        return std::unexpected(*m_error);
    m_in.beginObject();
    while (auto name = m_in.nextKey()) {
        const QString& k = *name;
        bool ok = true;
        auto requiredStrings = [&](QStringList& field, Required which) {
            auto list = strings(k);
            ok = list.has_value();
            if (ok) {
                field = std::move(*list);
                seen[which] = true;
            }
        };
        if (k == key::savedAt) {
            auto date = viaValue(k, readSavedAt);
            ok = date.has_value();
            if (ok) {
                d.savedAt = *date;
                seen[savedAt] = true;
            }
        } else if (k == key::photoFileURLs) {
            requiredStrings(d.photoFileURLs, photoFileURLs);
        } else if (k == key::leftPhotoFileURLs) {
            requiredStrings(d.leftPhotoFileURLs, leftPhotoFileURLs);
        } else if (k == key::rightPhotoFileURLs) {
            requiredStrings(d.rightPhotoFileURLs, rightPhotoFileURLs);
        } else if (k == key::markedPhotoIDs) {
            requiredStrings(d.markedPhotoIDs, markedPhotoIDs);
        } else if (k == key::lockedPhotoIDs) {
            requiredStrings(d.lockedPhotoIDs, lockedPhotoIDs);
        } else if (k == key::photoAssetIdentifiers) {
            ok = optionalStrings(k, d.photoAssetIdentifiers);
        } else if (k == key::leftPhotoAssetIdentifiers) {
            ok = optionalStrings(k, d.leftPhotoAssetIdentifiers);
        } else if (k == key::rightPhotoAssetIdentifiers) {
            ok = optionalStrings(k, d.rightPhotoAssetIdentifiers);
        } else if (k == key::markedFileURLs) {
            ok = optionalStrings(k, d.markedFileURLs);
        } else if (k == key::markedAssetIdentifiers) {
            ok = optionalStrings(k, d.markedAssetIdentifiers);
        } else if (k == key::lockedFileURLs) {
            ok = optionalStrings(k, d.lockedFileURLs);
        } else if (k == key::lockedAssetIdentifiers) {
            ok = optionalStrings(k, d.lockedAssetIdentifiers);
        } else if (k == key::groups) {
            auto list = this->groups();
            ok = list.has_value();
            if (ok) {
                d.groups = std::move(*list);
                seen[groups] = true;
            }
        } else if (k == key::comparisonSettings) {
            auto s = viaValue(k, json::readRecord<ComparisonSettings>);
            ok = s.has_value();
            if (ok) {
                d.comparisonSettings = *s;
                seen[comparisonSettings] = true;
            }
        } else if (k == key::filterSettings) {
            auto s = viaValue(k, json::readRecord<FilterSettings>);
            ok = s.has_value();
            if (ok) {
                d.filterSettings = std::move(*s);
                seen[filterSettings] = true;
            }
        } else if (k == key::operatingMode) {
            auto v = viaValue(k, json::readEnum<OperatingMode>);
            ok = v.has_value();
            if (ok) {
                d.operatingMode = *v;
                seen[operatingMode] = true;
            }
        } else if (k == key::currentScreen) {
            auto v = viaValue(k, json::readEnum<Screen>);
            ok = v.has_value();
            if (ok) {
                d.currentScreen = *v;
                seen[currentScreen] = true;
            }
        } else if (k == key::resultViewMode) {
            auto v = viaValue(k, json::readEnum<ResultViewMode>);
            ok = v.has_value();
            if (ok) {
                d.resultViewMode = *v;
                seen[resultViewMode] = true;
            }
        } else if (k == key::autoMarkRules) {
            auto v = viaValue(k, json::listOf(json::readRecord<AutoMarkRule>));
            ok = v.has_value();
            if (ok) {
                d.autoMarkRules = std::move(*v);
                seen[autoMarkRules] = true;
            }
        } else if (k == key::fileSourceBookmarks) {
            if (m_in.peek() == JsonReader::Kind::null) {
                m_in.readNull();
                d.fileSourceBookmarks.reset();
            } else {
                d.fileSourceBookmarks = viaValue(k, json::listOf(readBookmark));
                ok = d.fileSourceBookmarks.has_value();
            }
        } else {
            m_in.skipValue(); // a key this version does not know
        }
        if (!ok || !syntaxOK())
            return std::unexpected(*m_error);
    }
    m_in.finish();
    if (!syntaxOK())
        return std::unexpected(*m_error);
    for (int i = 0; i < requiredCount; ++i)
        if (!seen[i])
            return std::unexpected(
                DecodeError{DecodeError::Reason::missingKey, *requiredNames[i], u"missing"_s});
    return d;
}

} // namespace

Decoded<SessionData> decodeSession(QByteArrayView bytes)
{
    return SessionDecoder(bytes).decode();
}

} // namespace orvanta
