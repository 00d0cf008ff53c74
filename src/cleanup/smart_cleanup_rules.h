#pragma once

#include "model/photo_group.h"
#include "model/photo_item.h"
#include "state/cleanup_summary.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// What a smart-cleanup analysis counts as removable, and how its summary is put together.
namespace orvanta::smart_cleanup {

inline constexpr double kBlurryBelow = 15.0;
inline constexpr std::int64_t kLargeVideoAbove = 50'000'000; // bytes
inline constexpr auto kCompressedMarker = u"_compressed";

// Every photo of every group but its first (the best duplicate, or the photo a similar group
// grew from), group after group.
QList<PhotoItem> removableItems(const QList<PhotoGroup>& groups);
// In list order: photos, not favourites, whose score is below 15 (a photo without a score is
// not blurry).
QList<PhotoItem> blurryItems(const QList<PhotoItem>& photos, const QHash<QString, double>& scores);
// Videos above 50,000,000 bytes whose name does not hold "_compressed" (the compression tools'
// copies), largest first, equal sizes in list order.
QList<PhotoItem> largeVideoItems(const QList<PhotoItem>& photos);
// The entry of a category; none for no items.
std::optional<CleanupCategoryEntry> entryOf(CleanupCategory category, QList<PhotoItem> items);

// The counts and the space of a summary from its entries; `complete` false gives the space 0,
// as a summary cut short by cancellation shows it.
void settle(CleanupSummary& summary, bool complete);

} // namespace orvanta::smart_cleanup
