#include "cleanup/smart_cleanup_marking.h"

#include "state/app_state.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace orvanta::smart_cleanup {

namespace {

// Which summary groups hold each photo, and how many of each group's listed photos are unmarked.
struct GroupGuard {
    QHash<QString, std::vector<qsizetype>> groupsOf;
    std::vector<int> unmarked;

    GroupGuard(const AppState& appState, const CleanupSummary& summary)
    {
        const qsizetype count = summary.duplicateGroups.size() + summary.similarGroups.size();
        unmarked.assign(std::size_t(count), 0);
        qsizetype g = 0;
        for (const auto* groups : {&summary.duplicateGroups, &summary.similarGroups})
            for (const PhotoGroup& group : *groups) {
                for (const PhotoItem& copy : group.photos) {
                    auto& holders = groupsOf[copy.id];
                    if (!holders.empty() && holders.back() == g)
                        continue; // the same photo twice in one group counts once
                    holders.push_back(g);
                    const PhotoItem* listed = appState.photoWithID(copy.id);
                    if (listed && !listed->isMarked)
                        ++unmarked[std::size_t(g)];
                }
                ++g;
            }
    }

    // Marks `id` unless that leaves one of its groups without an unmarked listed photo.
    bool take(const QString& id)
    {
        const auto found = groupsOf.constFind(id);
        if (found == groupsOf.cend())
            return true;
        for (qsizetype g : *found)
            if (unmarked[std::size_t(g)] <= 1)
                return false;
        for (qsizetype g : *found)
            --unmarked[std::size_t(g)];
        return true;
    }
};

} // namespace

QList<QString> recommendedMarks(const AppState& appState, const CleanupSummary& summary,
                                const QList<PhotoItem>& items)
{
    GroupGuard guard(appState, summary);
    QSet<QString> chosen;
    QList<QString> ids;
    for (const PhotoItem& item : items) {
        if (item.isLocked || item.isFavorite || chosen.contains(item.id))
            continue;
        const PhotoItem* listed = appState.photoWithID(item.id);
        if (!listed || listed->isMarked || listed->isLocked)
            continue;
        if (!guard.take(item.id))
            continue;
        chosen.insert(item.id);
        ids.append(item.id);
    }
    return ids;
}

QList<QString> markRecommended(AppState& appState, const CleanupSummary& summary,
                               const QList<PhotoItem>& items)
{
    return appState.markPhotos(recommendedMarks(appState, summary, items));
}

QList<QString> markAllRecommended(AppState& appState, const CleanupSummary& summary)
{
    QList<PhotoItem> items;
    for (const CleanupCategoryEntry& entry : summary.categories)
        items.append(entry.items);
    return markRecommended(appState, summary, items);
}

QList<PhotoGroup> listedGroups(const AppState& appState, const QList<PhotoGroup>& groups)
{
    QList<PhotoGroup> kept;
    kept.reserve(groups.size());
    for (const PhotoGroup& group : groups) {
        PhotoGroup copy = group;
        copy.photos.clear();
        copy.photos.reserve(group.photos.size());
        for (const PhotoItem& member : group.photos) {
            const PhotoItem* listed = appState.photoWithID(member.id);
            if (!listed)
                continue;
            PhotoItem current = member;
            current.isMarked = listed->isMarked;
            current.isLocked = listed->isLocked;
            copy.photos.append(std::move(current));
        }
        if (copy.photos.size() >= 2)
            kept.append(std::move(copy));
    }
    return kept;
}

} // namespace orvanta::smart_cleanup
