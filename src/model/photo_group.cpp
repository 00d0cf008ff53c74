/*
 * Chooses the photo to keep in a group of matching photos, and marks the others. Construction
 * picks the best photo and stamps the group's id on its photos; the mark and lock methods then
 * work on the group's own copies. The choice rests on one pairwise order, which ends in the keeper
 * order when scores, pixels, size and favourite flag all tie. Groups can also be sorted, compared
 * and converted to and from JSON.
 */
#include "model/photo_group.h"

#include "common/keeper_order.h"
#include "common/uuid_text.h"

#include <QJsonArray>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvanta {

KeeperKey keeperKey(const PhotoItem& photo)
{
    // A missing or invalid modification date leaves modifiedMSecs at the key's own default.
    KeeperKey key;
    if (photo.modificationDate && photo.modificationDate->isValid())
        key.modifiedMSecs = photo.modificationDate->toMSecsSinceEpoch();
    key.name = photo.fileName;
    // A local file gives its plain path and another URL its full text. Without a URL the asset
    // identifier stands in, and without that the photo's id.
    if (photo.fileURL)
        key.path =
            photo.fileURL->isLocalFile() ? photo.fileURL->toLocalFile() : photo.fileURL->toString();
    else
        key.path = photo.assetIdentifier.value_or(photo.id);
    return key;
}

bool keepsBefore(const PhotoItem& a, const PhotoItem& b)
{
    return keepsBefore(keeperKey(a), keeperKey(b));
}

namespace {

PhotoItem* firstWithID(QList<PhotoItem>& photos, const QString& photoID)
{
    // The list is not const, so begin() detaches it from other lists sharing its data, and a write
    // through the returned pointer changes this group alone. The pointer holds only until the list
    // is changed.
    const auto it = std::ranges::find(photos, photoID, &PhotoItem::id);
    return it == photos.end() ? nullptr : &*it;
}

} // namespace

// The pixel count is taken in 128 bits so that no stored size can overflow it.
bool PhotoGroup::comesBefore(const PhotoItem& a, const PhotoItem& b)
{
    // A NaN score differs from every score yet is not greater, so the comparison ends here with
    // false in both directions.
    if (a.compositeScore != b.compositeScore)
        return a.compositeScore > b.compositeScore;
    // The cast must come before the multiplication, as widening a finished 64-bit product would be
    // too late. For example, 4000 x 3000 gives 12,000,000 and wins over 3840 x 2160 with
    // 8,294,400.
    const __int128 pixelsA = static_cast<__int128>(a.pixelWidth) * a.pixelHeight;
    const __int128 pixelsB = static_cast<__int128>(b.pixelWidth) * b.pixelHeight;
    if (pixelsA != pixelsB)
        return pixelsA > pixelsB;
    if (a.fileSize != b.fileSize)
        return a.fileSize > b.fileSize;
    if (a.isFavorite != b.isFavorite)
        return a.isFavorite;
    return keepsBefore(a, b);
}

PhotoGroup::PhotoGroup(QList<PhotoItem> photos_, double similarityScore_,
                       ComparisonMode comparisonMode_)
    : id(newUuidText())
    , photos(std::move(photos_))
    , similarityScore(similarityScore_)
    , comparisonMode(comparisonMode_)
{
    // Reads the member list, which already holds the photos; the parameter has been moved from.
    // With no photos, bestPhotoID is set to an empty text rather than left unset.
    bestPhotoID = bestPhotoCandidate();
    for (PhotoItem& photo : photos)
        photo.groupID = id;
}

QString PhotoGroup::bestPhotoCandidate() const
{
    // The first element a stable sort by comesBefore would give: the earliest photo that no
    // other photo precedes. A scan finds it without sorting, and stays well-defined when a NaN
    // score makes the order inconsistent (a sort would then have no defined result).
    if (photos.isEmpty())
        return {};
    const PhotoItem* best = &photos.first();
    // Only a photo that comes strictly before the current best replaces it, so the earlier one
    // stays on a tie. Scores 0.5, 0.9, 0.9 with all else equal give the second photo.
    for (const PhotoItem& photo : photos)
        if (comesBefore(photo, *best))
            best = &photo;
    return best->id;
}

void PhotoGroup::markAllExceptBest()
{
    // A choice already stored wins over a new calculation, so scores changed since then do not
    // move it.
    const QString best = bestPhotoID ? *bestPhotoID : bestPhotoCandidate();
    bestPhotoID = best;
    for (PhotoItem& photo : photos)
        if (!photo.isLocked)
            photo.isMarked = photo.id != best;
}

void PhotoGroup::unmarkAll()
{
    for (PhotoItem& photo : photos)
        photo.isMarked = false;
}

void PhotoGroup::toggleMark(const QString& photoID)
{
    PhotoItem* photo = firstWithID(photos, photoID);
    if (photo && !photo->isLocked)
        photo->isMarked = !photo->isMarked;
}

void PhotoGroup::toggleLock(const QString& photoID)
{
    PhotoItem* photo = firstWithID(photos, photoID);
    if (!photo)
        return;
    // Unlocking does not bring back a mark that locking cleared.
    photo->isLocked = !photo->isLocked;
    if (photo->isLocked)
        photo->isMarked = false;
}

std::int64_t PhotoGroup::markedSize() const
{
    // Sizes come from files and decoded records; the sum saturates rather than overflow.
    std::int64_t total = 0;
    for (const PhotoItem& photo : photos) {
        if (!photo.isMarked)
            continue;
        // On overflow the builtin leaves the wrapped sum in total, so it is replaced. A sum
        // overflows only when both parts have the same sign, so the sign of this size tells which
        // limit was passed: 20 added to the maximum less 10 gives the maximum.
        if (__builtin_add_overflow(total, photo.fileSize, &total))
            total = photo.fileSize > 0 ? std::numeric_limits<std::int64_t>::max()
                                       : std::numeric_limits<std::int64_t>::min();
    }
    return total;
}

void PhotoGroup::sortBySize(QList<PhotoGroup>& groups)
{
    std::stable_sort(groups.begin(), groups.end(), [](const PhotoGroup& a, const PhotoGroup& b) {
        return a.photos.size() > b.photos.size();
    });
}

void PhotoGroup::sortBySimilarity(QList<PhotoGroup>& groups)
{
    std::stable_sort(groups.begin(), groups.end(), [](const PhotoGroup& a, const PhotoGroup& b) {
        return a.similarityScore > b.similarityScore;
    });
}

bool operator==(const PhotoGroup& a, const PhotoGroup& b)
{
    // Two groups with the same photos still differ when built separately, since each construction
    // makes a new id.
    return a.id == b.id && PhotoItem::listsEqual(a.photos, b.photos) &&
           a.similarityScore == b.similarityScore && a.comparisonMode == b.comparisonMode &&
           a.bestPhotoID == b.bestPhotoID;
}

QJsonObject toJson(const PhotoGroup& group)
{
    QJsonObject o;
    o.insert(u"id"_s, group.id);
    o.insert(u"photos"_s,
             json::arrayOf(group.photos, [](const PhotoItem& p) { return toJson(p); }));
    o.insert(u"similarityScore"_s, group.similarityScore);
    o.insert(u"comparisonMode"_s, json::enumValue(group.comparisonMode));
    // An unset best photo is written as no key at all, which the reader takes back as unset.
    if (group.bestPhotoID)
        o.insert(u"bestPhotoID"_s, *group.bestPhotoID);
    return o;
}

template <>
Decoded<PhotoGroup> fromJson<PhotoGroup>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    // Starts from the default constructor because the other one would make a new id, choose the
    // best photo again and overwrite each photo's groupID.
    PhotoGroup group;
    group.id = in.required(u"id"_s, json::readString);
    group.photos = in.required(u"photos"_s, json::listOf(json::readRecord<PhotoItem>));
    group.similarityScore = in.required(u"similarityScore"_s, json::readDouble);
    group.comparisonMode = in.required(u"comparisonMode"_s, json::readEnum<ComparisonMode>);
    group.bestPhotoID = in.optional(u"bestPhotoID"_s, json::readString);
    // One check covers all the reads above; on an error the partly filled group is dropped.
    if (!in.ok())
        return std::unexpected(in.error());
    return group;
}

} // namespace orvanta
