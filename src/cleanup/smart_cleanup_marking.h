#pragma once

#include "model/photo_group.h"
#include "model/photo_item.h"
#include "state/cleanup_summary.h"

#include <QList>
#include <QString>

namespace orvanta {
class AppState;
}

// Marking what a smart-cleanup summary recommends, and the summary's groups as the photo list
// has them now.
namespace orvanta::smart_cleanup {

// The ids of `items` (taken from `summary`) that marking the recommended items marks, in order:
// not locked or a favourite as the summary recorded them, still listed, neither marked nor
// locked in the list now, each once. An item is also left out when marking it would leave a
// duplicate or similar group of the summary without an unmarked photo still in the list, so
// that every scene keeps a copy whichever photo each category chose to keep.
QList<QString> recommendedMarks(const AppState& appState, const CleanupSummary& summary,
                                const QList<PhotoItem>& items);
// Marks them in one change; returns the ids marked.
QList<QString> markRecommended(AppState& appState, const CleanupSummary& summary,
                               const QList<PhotoItem>& items);
// The same over the items of every category, category after category.
QList<QString> markAllRecommended(AppState& appState, const CleanupSummary& summary);

// `groups` as the list has them now: only photos still listed, each with the list's current
// mark and lock (a photo locked in the list unmarked), a best photo only while it is in its
// group; groups left with fewer than two photos are dropped.
QList<PhotoGroup> listedGroups(const AppState& appState, QList<PhotoGroup> groups);

} // namespace orvanta::smart_cleanup
