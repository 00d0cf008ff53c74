#include "state/session_data.h"

#include "state/app_state.h"
#include "state/session_coding.h"

#include <QJsonArray>

namespace orvanta {

using namespace Qt::StringLiterals;
using namespace session_coding;

namespace {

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
        QStringList urls, marked, locked;
        urls.reserve(group.photos.size());
        for (const PhotoItem& item : group.photos) {
            saved.photoIDs.append(item.id);
            urls.append(item.fileURL ? urlText(*item.fileURL) : QString());
            if (item.isMarked)
                marked.append(item.id);
            if (item.isLocked)
                locked.append(item.id);
        }
        saved.photoFileURLs = std::move(urls);
        saved.bestPhotoID = group.bestPhotoID;
        saved.markedPhotoIDs = std::move(marked);
        saved.lockedPhotoIDs = std::move(locked);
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
    QJsonObject o{
        {key::comparisonMode, json::enumValue(group.comparisonMode)},
        {key::id, group.id},
        {key::photoIDs, stringArray(group.photoIDs)},
        {key::similarityScore, group.similarityScore},
    };
    if (group.photoFileURLs)
        o.insert(key::photoFileURLs, stringArray(*group.photoFileURLs));
    if (group.bestPhotoID)
        o.insert(key::bestPhotoID, *group.bestPhotoID);
    if (group.markedPhotoIDs)
        o.insert(key::markedPhotoIDs, stringArray(*group.markedPhotoIDs));
    if (group.lockedPhotoIDs)
        o.insert(key::lockedPhotoIDs, stringArray(*group.lockedPhotoIDs));
    return o;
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
    g.photoFileURLs = in.optional(key::photoFileURLs, readStrings);
    g.bestPhotoID = in.optional(key::bestPhotoID, json::readString);
    g.markedPhotoIDs = in.optional(key::markedPhotoIDs, readStrings);
    g.lockedPhotoIDs = in.optional(key::lockedPhotoIDs, readStrings);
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

} // namespace orvanta
