#pragma once

#include "common/json_codec.h"
#include "common/keeper_order.h"
#include "model/comparison_mode.h"
#include "model/photo_item.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvanta {

// One result of a comparison: photos found to be duplicates, similar, or one series, with the
// photo to keep. Holds its own copies of the photos. A plain value.
struct PhotoGroup {
    QString id;
    QList<PhotoItem> photos;
    double similarityScore = 0;
    ComparisonMode comparisonMode = ComparisonMode::similarPhotos;
    std::optional<QString> bestPhotoID;

    PhotoGroup() = default;
    // A fresh id; the best photo chosen now; every photo's groupID set to the new id.
    PhotoGroup(QList<PhotoItem> photos, double similarityScore, ComparisonMode comparisonMode);

    // Whether `a` comes before `b` in the best-photo order: higher composite score, more
    // pixels, larger file, favourite; then, for copies that tie on all of these, keepsBefore.
    static bool comesBefore(const PhotoItem& a, const PhotoItem& b);

    // Id of the first photo in the best-photo order (photos that tie on every point keep
    // their list order); empty for a group without photos.
    QString bestPhotoCandidate() const;

    // Marks every unlocked photo except the best one, which ends unmarked; fixes bestPhotoID.
    void markAllExceptBest();
    // Clears every mark, locked photos included.
    void unmarkAll();
    // Flips the mark of the first photo with this id unless it is locked.
    void toggleMark(const QString& photoID);
    // Flips the lock of the first photo with this id; locking clears its mark.
    void toggleLock(const QString& photoID);
    // Bytes of the marked photos.
    std::int64_t markedSize() const;

    // Largest groups first; groups of equal size keep their order.
    static void sortBySize(QList<PhotoGroup>& groups);
    // Highest similarity score first; groups of equal score keep their order.
    static void sortBySimilarity(QList<PhotoGroup>& groups);

    // Photo lists compare by PhotoItem::listsEqual; a NaN score never compares equal.
    friend bool operator==(const PhotoGroup& a, const PhotoGroup& b);
};

// Whether `a` is the copy to keep before `b` where every rule ties (common/keeper_order.h):
// earlier modification time, shorter file name, then the path (the asset identifier of a
// library item) in natural order.
bool keepsBefore(const PhotoItem& a, const PhotoItem& b);
KeeperKey keeperKey(const PhotoItem& photo);

QJsonObject toJson(const PhotoGroup& group);
template <>
Decoded<PhotoGroup> fromJson<PhotoGroup>(const QJsonObject& object);

} // namespace orvanta
