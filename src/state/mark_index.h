#pragma once

#include "model/photo_group.h"
#include "model/photo_item.h"
#include "state/mark_tally.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace orvanta {

// What the application state derives from its photo list and groups to make marking cheap:
// where each id sits in the list and in the groups, and the marked photos counted once each
// with their byte total. Everything is rebuilt lazily after a bulk change; a single toggle
// is bracketed by beginToggle/endToggle and adjusts the counts in O(copies of that photo).
//
// What counts as marked: a listed photo that is marked and not locked. The list is the one store
// of marks; the groups' copies only mirror it. A group copy counts only for a photo that is not
// listed at all (a left-against-right run over lists restored apart), where it is the only store.
class MarkIndex {
public:
    struct GroupSlot {
        qsizetype group = 0;
        qsizetype photo = 0;
        qsizetype next = -1; // the same id in an earlier group, or earlier in the same group
        bool firstInGroup = true;
    };
    // The group side of the index: where each id sits in the groups and the marked copies of
    // the groups counted. A value of its own so that it can be built on the worker thread that
    // made the groups and handed over with them.
    struct GroupIndex {
        QHash<QString, qsizetype> slotHeads;
        std::vector<GroupSlot> slots;
        MarkTally marks;
    };
    // Indexes `groups`; `listed` tells whether an id is in the list (its copies then never
    // count). Touches nothing shared, so it may run on any thread.
    static GroupIndex indexGroups(const QList<PhotoGroup>& groups,
                                  const std::function<bool(const QString&)>& listed);

    // Membership or order of the list changed.
    void photosReplaced();
    // The photos at `positions` (ascending, one per removed photo) left the list and the
    // others kept their order; the positions of the others move up instead of being rebuilt.
    void photosRemoved(const std::vector<qsizetype>& positions, const QSet<QString>& ids);
    // The list grew at its end; positions of the earlier items still hold.
    void photosAppended(const QList<PhotoItem>& photos, qsizetype firstNew);
    // Membership or order of the groups changed.
    void groupsReplaced();
    // The groups were replaced by ones `index` was built from, against the list as it is now.
    void adoptGroups(GroupIndex index);
    // Flags changed in bulk: counts are stale, positions still hold.
    void marksChanged();
    // The list was replaced by one whose ids map to their first positions as in `positions`.
    void photosListed(QHash<QString, qsizetype> positions);
    // Fields other than the flags and sizes of listed photos changed: counts still hold.
    void photosEdited() { m_markedPhotos.reset(); }
    // Every mark was cleared, in the list and in the groups.
    void marksCleared();
    // Builds the lookups now rather than on the next toggle.
    void prepare(const QList<PhotoItem>& photos, const QList<PhotoGroup>& groups);

    // The first position of `id` in the list.
    std::optional<qsizetype> photoPosition(const QList<PhotoItem>& photos, const QString& id);
    // Id → first position, for every id of the list; valid until the list changes. Reading it
    // from several threads at once is safe.
    const QHash<QString, qsizetype>& photoPositions(const QList<PhotoItem>& photos);
    // Where each of `ids` sits: its first list position and the newest of its group slots (-1
    // for none). For bulk changes: the lookups are shared with a few helper threads.
    struct Location {
        qsizetype position = -1;
        qsizetype slot = -1;
    };
    std::vector<Location> locate(const QList<PhotoItem>& photos, const QList<PhotoGroup>& groups,
                                 const QList<QString>& ids);
    // Calls visit(group index, photo index) for the first copy in every group of the id whose
    // newest slot `slot` is, as located above while the groups stay as they are.
    template <typename Visit>
    void forEachFirstGroupCopy(qsizetype slot, Visit&& visit) const
    {
        for (qsizetype s = slot; s >= 0; s = m_slots[static_cast<size_t>(s)].next)
            if (m_slots[static_cast<size_t>(s)].firstInGroup)
                visit(m_slots[static_cast<size_t>(s)].group, m_slots[static_cast<size_t>(s)].photo);
    }
    // One listed photo was marked in bulk: it now counts (of `listSize` bytes). Counts stay
    // valid, so the next reader does not recount the whole list.
    void photoMarked(const QString& id, std::int64_t listSize);
    // Before up to `count` calls of photoMarked: the counts make room at once.
    void reserveMarks(qsizetype count);

    // (group index, photo index) of the first copy of `id` in every group that holds it.
    std::vector<std::pair<qsizetype, qsizetype>> firstGroupCopies(const QList<PhotoGroup>& groups,
                                                                  const QString& id);

    // Around a change of the flags of one photo's copies (list and groups).
    void beginToggle(const QList<PhotoItem>& photos, const QList<PhotoGroup>& groups,
                     const QString& id);
    void endToggle(const QList<PhotoItem>& photos, const QList<PhotoGroup>& groups,
                   const QString& id);

    qsizetype markedCount(const QList<PhotoItem>& photos, const QList<PhotoGroup>& groups);
    std::int64_t markedTotalSize(const QList<PhotoItem>& photos, const QList<PhotoGroup>& groups);
    const QList<PhotoItem>& markedPhotos(const QList<PhotoItem>& photos,
                                         const QList<PhotoGroup>& groups);

private:
    struct Contribution {
        bool tracked = false;
        int listCopy = 0; // 1 when the first list copy counts
        int groupCopies = 0;
        std::int64_t listSize = 0;
        std::int64_t groupSize = 0;
    };

    void ensurePositions(const QList<PhotoItem>& photos);
    void ensureSlots(const QList<PhotoGroup>& groups);
    void ensureTallies(const QList<PhotoItem>& photos, const QList<PhotoGroup>& groups);
    Contribution contribution(const QList<PhotoItem>& photos, const QList<PhotoGroup>& groups,
                              const QString& id);
    static bool counts(const PhotoItem& copy) { return copy.isMarked && !copy.isLocked; }

    // An empty list and no groups: everything starts out valid.
    QHash<QString, qsizetype> m_positions;
    bool m_positionsValid = true;

    QHash<QString, qsizetype> m_slotHeads;
    std::vector<GroupSlot> m_slots;
    bool m_slotsValid = true;

    // The list's count does not depend on the groups, so it outlives a change of the groups.
    MarkTally m_listMarks;
    bool m_listMarksValid = true;
    // Marked group copies of photos that are not listed.
    MarkTally m_groupMarks;
    bool m_groupMarksValid = true;

    std::optional<QList<PhotoItem>> m_markedPhotos;
    Contribution m_before;
};

} // namespace orvanta
