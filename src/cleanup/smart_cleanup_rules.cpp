/*
 * Picks removable items out of photo lists and comparison groups, and turns them into summary
 * figures. The three list functions copy matching items and leave their input unchanged. entryOf
 * packs one such list with its count and byte total, and settle derives the summary's own figures
 * from the entries in its categories, so it has to run after the last entry is added.
 */
#include "cleanup/smart_cleanup_rules.h"

#include <algorithm>

namespace orvanta::smart_cleanup {

QList<PhotoItem> removableItems(const QList<PhotoGroup>& groups)
{
    QList<PhotoItem> items;
    // Starting at index 1 means a group of three gives two items, and a group of one or none gives
    // nothing.
    for (const PhotoGroup& group : groups)
        for (qsizetype p = 1; p < group.photos.size(); ++p)
            items.append(group.photos.at(p));
    return items;
}

QList<PhotoItem> blurryItems(const QList<PhotoItem>& photos, const QHash<QString, double>& scores)
{
    QList<PhotoItem> items;
    if (scores.isEmpty())
        return items;
    for (const PhotoItem& photo : photos) {
        if (photo.mediaType == PhotoItem::MediaType::video || photo.isFavorite)
            continue;
        const auto score = scores.constFind(photo.id);
        // The limit itself is not blurry: 14.9 is listed, 15.0 is not.
        if (score != scores.cend() && *score < kBlurryBelow)
            items.append(photo);
    }
    return items;
}

QList<PhotoItem> largeVideoItems(const QList<PhotoItem>& photos)
{
    QList<PhotoItem> items;
    for (const PhotoItem& photo : photos)
        if (photo.mediaType == PhotoItem::MediaType::video && photo.fileSize > kLargeVideoAbove &&
            !photo.fileName.contains(QStringView(kCompressedMarker), Qt::CaseSensitive))
            items.append(photo);
    std::stable_sort(items.begin(), items.end(), [](const PhotoItem& a, const PhotoItem& b) {
        return a.fileSize > b.fileSize;
    });
    return items;
}

std::optional<CleanupCategoryEntry> entryOf(CleanupCategory category, QList<PhotoItem> items)
{
    if (items.isEmpty())
        return std::nullopt;
    CleanupCategoryEntry entry;
    entry.category = category;
    entry.count = int(items.size());
    // The sizes must be summed before the list is moved into the entry, which may leave it empty.
    for (const PhotoItem& item : std::as_const(items))
        entry.size += item.fileSize;
    entry.items = std::move(items);
    return entry;
}

void settle(CleanupSummary& summary, bool complete)
{
    // Clearing first makes a category without an entry read 0 and lets settle run again on the
    // same summary.
    summary.duplicateCount = summary.similarCount = summary.blurryCount = 0;
    summary.screenshotCount = summary.livePhotoCount = summary.largeVideoCount = 0;
    std::int64_t space = 0;
    for (const CleanupCategoryEntry& entry : std::as_const(summary.categories)) {
        space += entry.size;
        switch (entry.category) {
        case CleanupCategory::duplicates:
            summary.duplicateCount = entry.count;
            break;
        case CleanupCategory::similar:
            summary.similarCount = entry.count;
            break;
        case CleanupCategory::blurry:
            summary.blurryCount = entry.count;
            break;
        case CleanupCategory::screenshots:
            summary.screenshotCount = entry.count;
            break;
        case CleanupCategory::livePhotos:
            summary.livePhotoCount = entry.count;
            break;
        case CleanupCategory::largeVideos:
            summary.largeVideoCount = entry.count;
            break;
        }
    }
    // Only the space depends on `complete`; the counts above stay filled in either way.
    summary.totalRecoverableSpace = complete ? space : 0;
}

} // namespace orvanta::smart_cleanup
