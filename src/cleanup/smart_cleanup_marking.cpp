#include "cleanup/smart_cleanup_marking.h"

#include "common/shared_stretches.h"
#include "state/app_state.h"

#include <QHash>

#include <algorithm>
#include <span>
#include <vector>

namespace orvanta::smart_cleanup {

namespace {

// A hundred thousand lookups by id are shared with a few helper threads.
constexpr qsizetype kLookupStretch = 4096;
constexpr qsizetype kGroupStretch = 1024;
constexpr int kHelpers = 3;

// Where each of `items` sits in the list, or -1 when it is not listed.
std::vector<qsizetype> positionsOf(const QHash<QString, qsizetype>& positions,
                                   std::span<const PhotoItem* const> items)
{
    std::vector<qsizetype> found(items.size(), -1);
    forEachStretch(qsizetype(items.size()), kLookupStretch, kHelpers,
                   [&](qsizetype, qsizetype begin, qsizetype end) {
                       for (qsizetype i = begin; i < end; ++i) {
                           const auto at = positions.constFind(items[std::size_t(i)]->id);
                           if (at != positions.cend())
                               found[std::size_t(i)] = *at;
                       }
                   });
    return found;
}

// Which summary groups hold each listed photo (by list position), and how many of each group's
// listed photos are unmarked.
class GroupGuard {
public:
    GroupGuard(const AppState& appState, const CleanupSummary& summary)
        : m_head(std::size_t(appState.photos().size()), -1)
    {
        std::vector<const PhotoItem*> copies;
        std::vector<qsizetype> groupOf;
        qsizetype g = 0;
        for (const auto* groups : {&summary.duplicateGroups, &summary.similarGroups})
            for (const PhotoGroup& group : *groups) {
                for (const PhotoItem& copy : group.photos) {
                    copies.push_back(&copy);
                    groupOf.push_back(g);
                }
                ++g;
            }
        m_unmarked.assign(std::size_t(g), 0);
        const std::vector<qsizetype> at = positionsOf(appState.photoPositions(), copies);
        const QList<PhotoItem>& photos = appState.photos();
        for (std::size_t c = 0; c < copies.size(); ++c) {
            const qsizetype position = at[c];
            if (position < 0)
                continue; // an unlisted photo is never marked here
            qsizetype& head = m_head[std::size_t(position)];
            if (head >= 0 && m_links[std::size_t(head)].group == groupOf[c])
                continue; // the same photo twice in one group counts once
            m_links.push_back(Link{groupOf[c], head});
            head = qsizetype(m_links.size()) - 1;
            if (!photos[position].isMarked)
                ++m_unmarked[std::size_t(groupOf[c])];
        }
    }

    // Marks the photo at `position` unless that leaves one of its groups without an unmarked
    // listed photo.
    bool take(qsizetype position)
    {
        const qsizetype head = m_head[std::size_t(position)];
        for (qsizetype l = head; l >= 0; l = m_links[std::size_t(l)].next)
            if (m_unmarked[std::size_t(m_links[std::size_t(l)].group)] <= 1)
                return false;
        for (qsizetype l = head; l >= 0; l = m_links[std::size_t(l)].next)
            --m_unmarked[std::size_t(m_links[std::size_t(l)].group)];
        return true;
    }

private:
    struct Link {
        qsizetype group = 0;
        qsizetype next = -1;
    };
    std::vector<qsizetype> m_head;
    std::vector<Link> m_links;
    std::vector<int> m_unmarked;
};

QList<QString> recommendedMarksOf(const AppState& appState, const CleanupSummary& summary,
                                  std::span<const QList<PhotoItem>* const> lists)
{
    std::vector<const PhotoItem*> items;
    for (const QList<PhotoItem>* list : lists)
        for (const PhotoItem& item : *list)
            items.push_back(&item);
    const std::vector<qsizetype> at = positionsOf(appState.photoPositions(), items);
    const QList<PhotoItem>& photos = appState.photos();
    GroupGuard guard(appState, summary);
    std::vector<bool> chosen(std::size_t(photos.size()), false);
    QList<QString> ids;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PhotoItem& item = *items[i];
        const qsizetype position = at[i];
        if (item.isLocked || item.isFavorite || position < 0 || chosen[std::size_t(position)])
            continue;
        const PhotoItem& listed = photos[position];
        if (listed.isMarked || listed.isLocked || !guard.take(position))
            continue;
        chosen[std::size_t(position)] = true;
        ids.append(item.id);
    }
    return ids;
}

// `group` as the list has it now. Its photos stay shared with the group it was copied from
// while every one of them is listed with the flags it has there.
void keepListed(PhotoGroup& group, const QHash<QString, qsizetype>& positions,
                const QList<PhotoItem>& photos)
{
    const QList<PhotoItem>& members = std::as_const(group.photos);
    const auto listed = [&](const PhotoItem& member) -> const PhotoItem* {
        const auto found = positions.constFind(member.id);
        return found == positions.cend() ? nullptr : &photos[*found];
    };
    // A copy takes the list's flags; a photo locked in the list is never marked in a group.
    const auto markedNow = [](const PhotoItem& now) { return now.isMarked && !now.isLocked; };
    const bool current = std::all_of(members.cbegin(), members.cend(), [&](const PhotoItem& m) {
        const PhotoItem* now = listed(m);
        return now && markedNow(*now) == m.isMarked && now->isLocked == m.isLocked;
    });
    if (!current) {
        QList<PhotoItem> kept;
        kept.reserve(members.size());
        for (const PhotoItem& member : members) {
            const PhotoItem* now = listed(member);
            if (!now)
                continue;
            PhotoItem copy = member;
            copy.isMarked = markedNow(*now);
            copy.isLocked = now->isLocked;
            kept.append(std::move(copy));
        }
        group.photos = std::move(kept);
    }
    // A best photo that is not in the group is no best photo at all.
    if (group.bestPhotoID &&
        std::none_of(group.photos.cbegin(), group.photos.cend(),
                     [&](const PhotoItem& m) { return m.id == *group.bestPhotoID; }))
        group.bestPhotoID.reset();
}

} // namespace

QList<QString> recommendedMarks(const AppState& appState, const CleanupSummary& summary,
                                const QList<PhotoItem>& items)
{
    const QList<PhotoItem>* lists[] = {&items};
    return recommendedMarksOf(appState, summary, lists);
}

QList<QString> markRecommended(AppState& appState, const CleanupSummary& summary,
                               const QList<PhotoItem>& items)
{
    return appState.markPhotos(recommendedMarks(appState, summary, items));
}

QList<QString> markAllRecommended(AppState& appState, const CleanupSummary& summary)
{
    std::vector<const QList<PhotoItem>*> lists;
    for (const CleanupCategoryEntry& entry : summary.categories)
        lists.push_back(&entry.items);
    return appState.markPhotos(recommendedMarksOf(appState, summary, lists));
}

QList<PhotoGroup> listedGroups(const AppState& appState, QList<PhotoGroup> groups)
{
    const QHash<QString, qsizetype>& positions = appState.photoPositions();
    const QList<PhotoItem>& photos = appState.photos();
    QList<PhotoGroup> kept = std::move(groups);
    PhotoGroup* writable = kept.data();
    forEachStretch(kept.size(), kGroupStretch, kHelpers,
                   [&](qsizetype, qsizetype begin, qsizetype end) {
                       for (qsizetype g = begin; g < end; ++g)
                           keepListed(writable[g], positions, photos);
                   });
    kept.removeIf([](const PhotoGroup& group) { return group.photos.size() < 2; });
    return kept;
}

} // namespace orvanta::smart_cleanup
