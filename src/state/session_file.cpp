// The session file's bytes, written and read directly; toJson/fromJson of SessionData are the
// same rules over QJsonObject.
#include "state/session_file.h"

#include "common/json_reader.h"
#include "common/json_writer.h"
#include "state/session_coding.h"

#include <array>

namespace orvanta {

using namespace Qt::StringLiterals;
using namespace session_coding;

std::expected<QByteArray, QString> encodeSession(const SessionData& d)
{
    // About 90 bytes per reference and group member.
    qsizetype estimate =
        4096 + d.referenceCount() * 90 + (d.markedPhotoIDs.size() + d.lockedPhotoIDs.size()) * 140;
    for (const SessionGroup& g : d.groups)
        estimate += 250 + g.photoIDs.size() * 140;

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
        if (g.bestPhotoID) {
            w.key(key::bestPhotoID);
            w.string(*g.bestPhotoID);
        }
        w.key(key::comparisonMode);
        w.string(toRaw(g.comparisonMode));
        w.key(key::id);
        w.string(g.id);
        if (g.lockedPhotoIDs) {
            w.key(key::lockedPhotoIDs);
            w.strings(*g.lockedPhotoIDs);
        }
        if (g.markedPhotoIDs) {
            w.key(key::markedPhotoIDs);
            w.strings(*g.markedPhotoIDs);
        }
        if (g.photoFileURLs) {
            w.key(key::photoFileURLs);
            w.strings(*g.photoFileURLs);
        }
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
    // The first failure; a generic one should a path have stopped without naming its own.
    DecodeError error() const
    {
        return m_error.value_or(json::invalidValue(QString(), u"unreadable"_s));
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
            // A text the reader refuses (a bad escape, invalid UTF-8, no closing quote) fails
            // the whole file; its error says where.
            auto text = m_in.readString();
            if (!text) {
                if (syntaxOK())
                    failWith(json::invalidValue(u"%1[%2]"_s.arg(path).arg(i), u"unreadable"_s));
                return std::nullopt;
            }
            list.append(std::move(*text));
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
            } else if (*name == key::photoFileURLs) {
                if (!optionalStrings(path + u'.' + key::photoFileURLs, g.photoFileURLs))
                    return std::nullopt;
            } else if (*name == key::markedPhotoIDs) {
                if (!optionalStrings(path + u'.' + key::markedPhotoIDs, g.markedPhotoIDs))
                    return std::nullopt;
            } else if (*name == key::lockedPhotoIDs) {
                if (!optionalStrings(path + u'.' + key::lockedPhotoIDs, g.lockedPhotoIDs))
                    return std::nullopt;
            } else if (*name == key::bestPhotoID) {
                if (m_in.peek() == JsonReader::Kind::null) {
                    m_in.readNull();
                    g.bestPhotoID.reset();
                } else {
                    g.bestPhotoID = string(path + u'.' + key::bestPhotoID);
                    if (!g.bestPhotoID)
                        return std::nullopt;
                }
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
        return std::unexpected(error());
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
            return std::unexpected(error());
    }
    m_in.finish();
    if (!syntaxOK())
        return std::unexpected(error());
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
