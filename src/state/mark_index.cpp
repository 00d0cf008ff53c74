/*
 * Keeps two lookups, id to list position and id to a chain of group slots, and two tallies of
 * marked photos, each with its own valid flag. Change notifications patch these parts or flag them
 * stale, and the ensure functions rebuild a stale part when a reader needs it. Readers pass in the
 * photos and groups on each call, and these must be the lists the notifications described. A flag
 * change on one photo goes between beginToggle and endToggle, which adjust the tallies by the
 * difference in what the photo contributes.
 */
#include "state/mark_index.h"

#include "common/shared_stretches.h"

#include <QSet>

#include <algorithm>

namespace orvanta {

void MarkIndex::photosReplaced()
{
    m_positionsValid = false;
    marksChanged();
}

void MarkIndex::photosRemoved(const std::vector<qsizetype>& positions, const QSet<QString>& ids)
{
    // The group tally goes stale too: marked group copies of a photo that left the list begin to
    // count for themselves.
    marksChanged();
    // A stale lookup stays stale; ensurePositions later builds it from the shortened list.
    if (!m_positionsValid)
        return;
    for (const QString& id : ids)
        m_positions.remove(id);
    // An entry moves up by the number of removed positions below it: with 2 and 5 removed, 3
    // becomes 2 and 7 becomes 5. The binary search relies on the ascending order.
    for (auto it = m_positions.begin(); it != m_positions.end(); ++it)
        *it -= std::lower_bound(positions.cbegin(), positions.cend(), *it) - positions.cbegin();
}

void MarkIndex::photosAppended(const QList<PhotoItem>& photos, qsizetype firstNew)
{
    if (m_positionsValid) {
        // An id that is already known keeps its earlier position, so the first occurrence wins
        // here as it does in a full rebuild.
        m_positions.reserve(photos.size());
        for (qsizetype i = firstNew; i < photos.size(); ++i)
            if (!m_positions.contains(photos[i].id))
                m_positions.insert(photos[i].id, i);
    }
    // Group copies of a photo that is now listed stop counting, so both tallies have to be redone.
    marksChanged();
}

void MarkIndex::photosListed(QHash<QString, qsizetype> positions)
{
    m_positions = std::move(positions);
    m_positionsValid = true;
    marksChanged();
}

void MarkIndex::groupsReplaced()
{
    m_slotsValid = false;
    m_groupMarksValid = false;
    m_markedPhotos.reset();
}

// Takes over lookups and tally ready-made, so the next reader makes no pass over the groups. The
// tally is right only if indexGroups was given a `listed` that matches the current list; without
// one it comes out empty.
void MarkIndex::adoptGroups(GroupIndex index)
{
    m_slotHeads = std::move(index.slotHeads);
    m_slots = std::move(index.slots);
    m_slotsValid = true;
    m_groupMarks = std::move(index.marks);
    m_groupMarksValid = true;
    m_markedPhotos.reset();
}

void MarkIndex::marksChanged()
{
    m_listMarksValid = false;
    m_groupMarksValid = false;
    m_markedPhotos.reset();
}

void MarkIndex::marksCleared()
{
    m_listMarks.clear();
    m_groupMarks.clear();
    // Empty tallies are the true counts when nothing is marked, so they are valid and spare a
    // recount. The cached list is set to empty for the same reason, not dropped.
    m_listMarksValid = true;
    m_groupMarksValid = true;
    m_markedPhotos = QList<PhotoItem>{};
}

void MarkIndex::prepare(const QList<PhotoItem>& photos, const QList<PhotoGroup>& groups)
{
    ensurePositions(photos);
    ensureSlots(groups);
}

void MarkIndex::ensurePositions(const QList<PhotoItem>& photos)
{
    if (m_positionsValid)
        return;
    m_positions.clear();
    m_positions.reserve(photos.size());
    // Walking backwards lets the first position of a repeated id win.
    for (qsizetype i = photos.size() - 1; i >= 0; --i)
        m_positions.insert(photos[i].id, i);
    m_positionsValid = true;
}

void MarkIndex::ensureSlots(const QList<PhotoGroup>& groups)
{
    if (m_slotsValid)
        return;
    // Without `listed` the returned tally is empty, so only the lookups are taken and the group
    // tally keeps its own state.
    GroupIndex index = indexGroups(groups, nullptr);
    m_slotHeads = std::move(index.slotHeads);
    m_slots = std::move(index.slots);
    m_slotsValid = true;
}

// Walks the groups in order and chains the slots of one id from newest to oldest, with the newest
// in slotHeads. If group 0 holds A and B and group 1 holds A, the slots are 0 (A), 1 (B) and 2 (A,
// next 0), and the head of A is 2.
MarkIndex::GroupIndex MarkIndex::indexGroups(const QList<PhotoGroup>& groups,
                                             const std::function<bool(const QString&)>& listed)
{
    GroupIndex index;
    qsizetype total = 0;
    for (const PhotoGroup& group : groups)
        total += group.photos.size();
    index.slots.reserve(static_cast<size_t>(total));
    index.slotHeads.reserve(total);
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QList<PhotoItem>& members = groups[g].photos;
        for (qsizetype p = 0; p < members.size(); ++p) {
            const PhotoItem& copy = members[p];
            // One lookup whether the id is new or not: the hash grows by one exactly for a new id.
            const qsizetype known = index.slotHeads.size();
            qsizetype& head = index.slotHeads[copy.id];
            // A new entry starts at 0, which is also a real slot number, so only the growth of the
            // hash tells a new id, whose chain must end with -1.
            const qsizetype previous = index.slotHeads.size() == known ? head : -1;
            // Groups are visited in ascending order, so the latest earlier slot alone tells
            // whether this group already holds the id.
            const bool first =
                previous < 0 || index.slots[static_cast<size_t>(previous)].group != g;
            index.slots.push_back(GroupSlot{g, p, previous, first});
            head = static_cast<qsizetype>(index.slots.size() - 1);
            if (listed && counts(copy) && !listed(copy.id))
                index.marks.adjust(copy.id, 1, copy.fileSize);
        }
    }
    return index;
}

std::optional<qsizetype> MarkIndex::photoPosition(const QList<PhotoItem>& photos, const QString& id)
{
    ensurePositions(photos);
    const auto it = m_positions.constFind(id);
    if (it == m_positions.cend())
        return std::nullopt;
    return *it;
}

const QHash<QString, qsizetype>& MarkIndex::photoPositions(const QList<PhotoItem>& photos)
{
    ensurePositions(photos);
    return m_positions;
}

std::vector<MarkIndex::Location> MarkIndex::locate(const QList<PhotoItem>& photos,
                                                   const QList<PhotoGroup>& groups,
                                                   const QList<QString>& ids)
{
    // Both lookups are complete before the helpers start, so these only read them, and each index
    // writes its own element of `found`; no lock is needed.
    prepare(photos, groups);
    constexpr qsizetype kStretch = 4096;
    constexpr int kHelpers = 3;
    std::vector<Location> found(static_cast<size_t>(ids.size()));
    forEachStretch(ids.size(), kStretch, kHelpers, [&](qsizetype, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            Location& where = found[static_cast<size_t>(i)];
            if (const auto at = m_positions.constFind(ids[i]); at != m_positions.cend())
                where.position = *at;
            if (const auto at = m_slotHeads.constFind(ids[i]); at != m_slotHeads.cend())
                where.slot = *at;
        }
    });
    return found;
}

void MarkIndex::photoMarked(const QString& id, std::int64_t listSize)
{
    m_markedPhotos.reset();
    // A stale tally is left alone, because the recount will find the mark in the list. The group
    // tally is not involved, as the photo is listed.
    if (m_listMarksValid)
        m_listMarks.adjust(id, 1, listSize);
}

void MarkIndex::reserveMarks(qsizetype count)
{
    if (m_listMarksValid)
        m_listMarks.reserve(m_listMarks.count() + count);
}

std::vector<std::pair<qsizetype, qsizetype>>
MarkIndex::firstGroupCopies(const QList<PhotoGroup>& groups, const QString& id)
{
    ensureSlots(groups);
    std::vector<std::pair<qsizetype, qsizetype>> copies;
    const auto head = m_slotHeads.constFind(id);
    if (head == m_slotHeads.cend())
        return copies;
    // The chain yields the newest group first: an id in groups 0 and 3 gives the copy in group 3
    // before the one in group 0.
    for (qsizetype s = *head; s >= 0; s = m_slots[static_cast<size_t>(s)].next) {
        const GroupSlot& slot = m_slots[static_cast<size_t>(s)];
        if (slot.firstInGroup)
            copies.emplace_back(slot.group, slot.photo);
    }
    return copies;
}

// Tells how the photo counts at this moment, so that two calls around a change give the
// difference. A listed photo reports its list side alone, even when it is unmarked, and a size
// stays 0 where no copy counts.
MarkIndex::Contribution MarkIndex::contribution(const QList<PhotoItem>& photos,
                                                const QList<PhotoGroup>& groups, const QString& id)
{
    Contribution result;
    result.tracked = true;
    if (const auto position = photoPosition(photos, id)) {
        const PhotoItem& item = photos[*position];
        if (counts(item)) {
            result.listCopy = 1;
            result.listSize = item.fileSize;
        }
        // A listed photo's group copies only mirror it.
        return result;
    }
    ensureSlots(groups);
    const auto head = m_slotHeads.constFind(id);
    if (head == m_slotHeads.cend())
        return result;
    for (qsizetype s = *head; s >= 0; s = m_slots[static_cast<size_t>(s)].next) {
        const GroupSlot& slot = m_slots[static_cast<size_t>(s)];
        const PhotoItem& copy = groups[slot.group].photos[slot.photo];
        if (counts(copy)) {
            ++result.groupCopies;
            result.groupSize = copy.fileSize;
        }
    }
    return result;
}

void MarkIndex::beginToggle(const QList<PhotoItem>& photos, const QList<PhotoGroup>& groups,
                            const QString& id)
{
    m_markedPhotos.reset();
    // With both tallies stale there is nothing to adjust, so the photo stays untracked and the
    // next reader recounts.
    m_before =
        m_listMarksValid || m_groupMarksValid ? contribution(photos, groups, id) : Contribution{};
}

void MarkIndex::endToggle(const QList<PhotoItem>& photos, const QList<PhotoGroup>& groups,
                          const QString& id)
{
    m_markedPhotos.reset();
    if (!m_before.tracked)
        return;
    const Contribution after = contribution(photos, groups, id);
    // Going from 0 to 1 adds a copy, from 1 to 0 takes one away, and a difference of 0 is ignored
    // by the tally. The size in `after` is 0 once the photo no longer counts, but the tally then
    // subtracts the size it stored itself.
    if (m_listMarksValid)
        m_listMarks.adjust(id, after.listCopy - m_before.listCopy, after.listSize);
    if (m_groupMarksValid)
        m_groupMarks.adjust(id, after.groupCopies - m_before.groupCopies, after.groupSize);
    // Untracked again, so a further endToggle without its beginToggle adjusts nothing.
    m_before = Contribution{};
}

void MarkIndex::ensureTallies(const QList<PhotoItem>& photos, const QList<PhotoGroup>& groups)
{
    if (!m_listMarksValid) {
        m_listMarks.clear();
        for (const PhotoItem& item : photos)
            if (counts(item))
                m_listMarks.adjust(item.id, 1, item.fileSize);
        m_listMarksValid = true;
    }
    if (!m_groupMarksValid) {
        m_groupMarks.clear();
        for (const PhotoGroup& group : groups)
            for (const PhotoItem& copy : group.photos)
                if (counts(copy) && !photoPosition(photos, copy.id))
                    m_groupMarks.adjust(copy.id, 1, copy.fileSize);
        m_groupMarksValid = true;
    }
}

qsizetype MarkIndex::markedCount(const QList<PhotoItem>& photos, const QList<PhotoGroup>& groups)
{
    ensureTallies(photos, groups);
    // Listed photos are kept out of the group tally, so the sum counts no photo twice.
    return m_listMarks.count() + m_groupMarks.count();
}

std::int64_t MarkIndex::markedTotalSize(const QList<PhotoItem>& photos,
                                        const QList<PhotoGroup>& groups)
{
    ensureTallies(photos, groups);
    return m_listMarks.totalSize() + m_groupMarks.totalSize();
}

const QList<PhotoItem>& MarkIndex::markedPhotos(const QList<PhotoItem>& photos,
                                                const QList<PhotoGroup>& groups)
{
    // The returned reference is to this cache, so it holds only until the next change drops or
    // replaces the list.
    if (m_markedPhotos)
        return *m_markedPhotos;
    // Listed photos come first in list order, then copies of unlisted ones in group order; `seen`
    // lets the first counting copy of an id stand for the rest.
    QList<PhotoItem> marked;
    QSet<QString> seen;
    for (const PhotoItem& item : photos)
        if (counts(item) && !seen.contains(item.id)) {
            seen.insert(item.id);
            marked.append(item);
        }
    for (const PhotoGroup& group : groups)
        for (const PhotoItem& copy : group.photos)
            if (counts(copy) && !seen.contains(copy.id) && !photoPosition(photos, copy.id)) {
                seen.insert(copy.id);
                marked.append(copy);
            }
    m_markedPhotos = std::move(marked);
    return *m_markedPhotos;
}

} // namespace orvanta
