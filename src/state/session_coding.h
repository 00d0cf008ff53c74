#pragma once

// What the two forms of the session file share: the key names and the coding of dates and
// bookmarks. Only the session files include this.

#include "common/json_codec.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvanta::session_coding {

using namespace Qt::StringLiterals;

// The keys of the file, sorted as they are written.
namespace key {
inline const QString autoMarkRules = u"autoMarkRules"_s;
inline const QString comparisonSettings = u"comparisonSettings"_s;
inline const QString currentScreen = u"currentScreen"_s;
inline const QString fileSourceBookmarks = u"fileSourceBookmarks"_s;
inline const QString filterSettings = u"filterSettings"_s;
inline const QString groups = u"groups"_s;
inline const QString leftPhotoAssetIdentifiers = u"leftPhotoAssetIdentifiers"_s;
inline const QString leftPhotoFileURLs = u"leftPhotoFileURLs"_s;
inline const QString lockedAssetIdentifiers = u"lockedAssetIdentifiers"_s;
inline const QString lockedFileURLs = u"lockedFileURLs"_s;
inline const QString lockedPhotoIDs = u"lockedPhotoIDs"_s;
inline const QString markedAssetIdentifiers = u"markedAssetIdentifiers"_s;
inline const QString markedFileURLs = u"markedFileURLs"_s;
inline const QString markedPhotoIDs = u"markedPhotoIDs"_s;
inline const QString operatingMode = u"operatingMode"_s;
inline const QString photoAssetIdentifiers = u"photoAssetIdentifiers"_s;
inline const QString photoFileURLs = u"photoFileURLs"_s;
inline const QString resultViewMode = u"resultViewMode"_s;
inline const QString rightPhotoAssetIdentifiers = u"rightPhotoAssetIdentifiers"_s;
inline const QString rightPhotoFileURLs = u"rightPhotoFileURLs"_s;
inline const QString savedAt = u"savedAt"_s;
// SessionGroup (besides id, photoFileURLs, markedPhotoIDs and lockedPhotoIDs)
inline const QString bestPhotoID = u"bestPhotoID"_s;
inline const QString comparisonMode = u"comparisonMode"_s;
inline const QString id = u"id"_s;
inline const QString photoIDs = u"photoIDs"_s;
inline const QString similarityScore = u"similarityScore"_s;
} // namespace key

QDateTime wholeSecondsUTC(const QDateTime& date);
// "2025-03-14T09:26:53Z".
QString dateText(const QDateTime& date);
// Internet date-time text: "2025-03-14T09:26:53Z" or with an offset ("+01:00"), whole seconds.
std::optional<QDateTime> parseInternetDate(const QString& text);
Decoded<QDateTime> readSavedAt(const QJsonValue& value, const QString& path);
// Standard base64 with its padding, as written; nothing for any other text.
std::optional<QByteArray> decodeBase64(const QString& text);
Decoded<QByteArray> readBookmark(const QJsonValue& value, const QString& path);
QStringList bookmarkTexts(const QList<QByteArray>& bookmarks);

} // namespace orvanta::session_coding
