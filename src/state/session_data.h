#pragma once

#include "common/json_codec.h"
#include "comparison/auto_mark_rule.h"
#include "comparison/comparison_settings.h"
#include "model/comparison_mode.h"
#include "model/filter_settings.h"
#include "model/operating_mode.h"
#include "model/photo_group.h"
#include "model/photo_item.h"
#include "state/screen.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace orvanta {

class AppState;

// One saved group: the ids of its photos, not the photos.
struct SessionGroup {
    QString id;
    QStringList photoIDs;
    double similarityScore = 0;
    ComparisonMode comparisonMode = ComparisonMode::similarPhotos;
    // The file URL text of each photo, in the order of photoIDs, empty for a photo without a
    // file URL: file items come back with fresh ids, so a restore finds them by these. Absent
    // in files of earlier versions, whose groups of files cannot come back.
    std::optional<QStringList> photoFileURLs;
    // The id of the group's best photo (one of photoIDs); absent when none was chosen.
    std::optional<QString> bestPhotoID;
    // The ids of the photos marked and locked in the group itself (a review in groups and the
    // auto-mark rules mark the groups, not the list). Absent in files of earlier versions, whose
    // groups take the marks of the list.
    std::optional<QStringList> markedPhotoIDs;
    std::optional<QStringList> lockedPhotoIDs;

    friend bool operator==(const SessionGroup&, const SessionGroup&) = default;
};

// What a save takes from AppState on the GUI thread: the lists are implicitly shared, so taking
// it costs next to nothing; the saved record is built from it on the writer.
struct SessionSnapshot {
    QDateTime savedAt;
    QList<PhotoItem> photos;
    QList<PhotoItem> leftPhotos;
    QList<PhotoItem> rightPhotos;
    QList<PhotoGroup> groups;
    ComparisonSettings comparisonSettings;
    FilterSettings filterSettings;
    OperatingMode operatingMode = OperatingMode::singleList;
    Screen currentScreen = Screen::dashboard;
    ResultViewMode resultViewMode = ResultViewMode::allInOne;
    QList<AutoMarkRule> autoMarkRules;
    QList<QByteArray> fileSourceBookmarks;

    // Nothing when all three lists are empty: there is nothing to save.
    static std::optional<SessionSnapshot> take(const AppState& state,
                                               QList<QByteArray> fileSourceBookmarks);
};

// The saved session: the three photo lists by reference (file URL text and library
// identifiers), the marks and locks of the main list, the groups, the photo settings, the
// screen, the review mode and the folder bookmarks.
struct SessionData {
    QDateTime savedAt; // whole seconds, UTC
    QStringList photoFileURLs;
    std::optional<QStringList> photoAssetIdentifiers;
    QStringList leftPhotoFileURLs;
    std::optional<QStringList> leftPhotoAssetIdentifiers;
    QStringList rightPhotoFileURLs;
    std::optional<QStringList> rightPhotoAssetIdentifiers;
    QStringList markedPhotoIDs;
    std::optional<QStringList> markedFileURLs;
    std::optional<QStringList> markedAssetIdentifiers;
    QStringList lockedPhotoIDs;
    std::optional<QStringList> lockedFileURLs;
    std::optional<QStringList> lockedAssetIdentifiers;
    QList<SessionGroup> groups;
    ComparisonSettings comparisonSettings;
    FilterSettings filterSettings;
    OperatingMode operatingMode = OperatingMode::singleList;
    Screen currentScreen = Screen::dashboard;
    ResultViewMode resultViewMode = ResultViewMode::allInOne;
    QList<AutoMarkRule> autoMarkRules;
    std::optional<QList<QByteArray>> fileSourceBookmarks;

    friend bool operator==(const SessionData&, const SessionData&) = default;

    // The record of a snapshot, every optional list filled (possibly empty).
    static SessionData build(const SessionSnapshot& snapshot);

    // The text under which a file URL is saved and matched.
    static QString urlText(const QUrl& url);
    // A saved URL text as a local file URL; nothing unless it parses strictly as an absolute
    // local file: URL (no host, query or fragment).
    static std::optional<QUrl> localFileURL(const QString& text);

    // The sum of the lengths of the six reference lists (absent lists count 0).
    qsizetype referenceCount() const;
    bool hasFileReferences() const;
};

QJsonObject toJson(const SessionGroup& group);
template <>
Decoded<SessionGroup> fromJson<SessionGroup>(const QJsonObject& object);

QJsonObject toJson(const SessionData& data);
template <>
Decoded<SessionData> fromJson<SessionData>(const QJsonObject& object);

} // namespace orvanta
