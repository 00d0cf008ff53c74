// Marks, locks and selection, and keeping the list's and the groups' copies of a photo in step.
#include "state/app_state.h"

#include <algorithm>
#include <utility>

namespace orvanta {

// The list's item decides the new value, and the group copies are set to it rather than flipped,
// so a copy that disagreed falls back in step. An unknown or locked photo returns before anything
// changes or is announced.
void AppState::toggleMark(const QString& photoID)
{
    const auto position = m_markIndex.photoPosition(m_photos, photoID);
    if (!position || m_photos.at(*position).isLocked)
        return;
    // The index is told before the first flag changes and again after the last, so the writes to
    // the list and to the group copies belong between beginToggle and endToggle.
    m_markIndex.beginToggle(m_photos, m_groups, photoID);
    PhotoItem& item = m_photos[*position];
    item.isMarked = !item.isMarked;
    const bool marked = item.isMarked;
    const auto copies = m_markIndex.firstGroupCopies(m_groups, photoID);
    for (const auto& [g, p] : copies)
        m_groups[g].photos[p].isMarked = marked;
    m_markIndex.endToggle(m_photos, m_groups, photoID);
    announceFlags({photoID}, true, !copies.empty());
}

// Locking takes the mark away and unlocking does not bring it back: a marked photo that is locked
// and then unlocked ends up unmarked.
void AppState::toggleLock(const QString& photoID)
{
    const auto position = m_markIndex.photoPosition(m_photos, photoID);
    if (!position)
        return;
    m_markIndex.beginToggle(m_photos, m_groups, photoID);
    PhotoItem& item = m_photos[*position];
    item.isLocked = !item.isLocked;
    if (item.isLocked)
        item.isMarked = false;
    const bool locked = item.isLocked;
    const bool marked = item.isMarked;
    const auto copies = m_markIndex.firstGroupCopies(m_groups, photoID);
    // Both flags are written, because locking may have cleared the mark as well.
    for (const auto& [g, p] : copies) {
        PhotoItem& copy = m_groups[g].photos[p];
        copy.isLocked = locked;
        copy.isMarked = marked;
    }
    m_markIndex.endToggle(m_photos, m_groups, photoID);
    announceFlags({photoID}, true, !copies.empty());
}

// Selected photos lose their mark and the other unlocked ones gain it, while locked photos keep
// what they have. With A, B and C listed, B selected and C locked, A ends marked, B unmarked and C
// unchanged.
void AppState::markAllExceptSelected()
{
    QList<QString> flipped;
    for (PhotoItem& item : m_photos) {
        if (item.isLocked)
            continue;
        const bool marked = !m_selectedPhotoIDs.contains(item.id);
        if (item.isMarked != marked) {
            item.isMarked = marked;
            flipped.append(item.id);
        }
    }
    m_markIndex.marksChanged();
    // Only the list has changed so far; syncMarksToGroups then updates the copies and announces
    // those itself.
    announceFlags(flipped, true, false);
    syncMarksToGroups();
}

// Locks are not looked at here. The groups get a pass of their own, which also reaches copies of
// photos that are not in the list.
void AppState::unmarkAll()
{
    QList<QString> unmarked;
    for (PhotoItem& item : m_photos)
        if (std::exchange(item.isMarked, false))
            unmarked.append(item.id);
    announceFlags(unmarked, true, false);
    unmarked.clear();
    QSet<QString> named;
    // The exchange must come before the name test: a photo's second copy is then still cleared,
    // though its id is collected once.
    for (PhotoGroup& group : m_groups)
        for (PhotoItem& copy : group.photos)
            if (std::exchange(copy.isMarked, false) && !named.contains(copy.id)) {
                named.insert(copy.id);
                unmarked.append(copy.id);
            }
    m_markIndex.marksCleared();
    announceFlags(unmarked, false, true);
}

// Nothing is read back from the groups, whatever the name suggests; the pass is the same as in
// syncMarksToGroups.
void AppState::syncMarksFromGroups()
{
    // The groups' copies follow the list through every edit (takeGroupEdits), so this only
    // repairs copies that disagree: the list wins, as it holds the one truth.
    mirrorListIntoGroups(nullptr);
}

void AppState::syncMarksToGroups()
{
    mirrorListIntoGroups(nullptr);
}

// Returns the ids for which at least one copy changed. Announcing them and telling the mark index
// are left to the caller. An id given twice is returned once, as its copies already agree the
// second time.
QList<QString> AppState::mirrorIntoGroups(const QList<QString>& ids)
{
    QList<QString> changed;
    for (const QString& id : ids) {
        const auto position = m_markIndex.photoPosition(m_photos, id);
        if (!position)
            continue;
        const PhotoItem& listed = std::as_const(m_photos).at(*position);
        // A lock outranks a mark: a photo that is both in the list gets copies that are locked and
        // unmarked.
        const bool marked = listed.isMarked && !listed.isLocked;
        const bool locked = listed.isLocked;
        bool touched = false;
        for (const auto& [g, p] : m_markIndex.firstGroupCopies(m_groups, id)) {
            // Read through const access, since a plain m_groups[g] would detach shared data even
            // when no flag differs.
            const PhotoItem& copy = std::as_const(m_groups).at(g).photos.at(p);
            if (copy.isMarked == marked && copy.isLocked == locked)
                continue;
            PhotoItem& writable = m_groups[g].photos[p];
            writable.isMarked = marked;
            writable.isLocked = locked;
            touched = true;
        }
        if (touched)
            changed.append(id);
    }
    return changed;
}

// With ids, just those photos are looked up; with null, every copy in every group is compared with
// the list. When no copy differed, nothing is announced.
void AppState::mirrorListIntoGroups(const QList<QString>* ids)
{
    if (m_groups.isEmpty())
        return;
    if (ids) {
        const QList<QString> changed = mirrorIntoGroups(*ids);
        if (changed.isEmpty())
            return;
        m_markIndex.marksChanged();
        announceFlags(changed, false, true);
        return;
    }
    // Only flags change here, so views read the rows named rather than everything.
    const QHash<QString, qsizetype>& positions = m_markIndex.photoPositions(m_photos);
    QList<QString> changed;
    QSet<QString> named;
    for (qsizetype g = 0; g < m_groups.size(); ++g)
        for (qsizetype p = 0; p < m_groups.at(g).photos.size(); ++p) {
            const PhotoItem& copy = std::as_const(m_groups).at(g).photos.at(p);
            const auto found = positions.constFind(copy.id);
            if (found == positions.cend())
                continue;
            const PhotoItem& listed = std::as_const(m_photos).at(*found);
            const bool marked = listed.isMarked && !listed.isLocked;
            if (copy.isMarked == marked && copy.isLocked == listed.isLocked)
                continue;
            // Detaching here may leave `copy` referring to the old shared data, so the lines below
            // use `writable`.
            PhotoItem& writable = m_groups[g].photos[p];
            writable.isMarked = marked;
            writable.isLocked = listed.isLocked;
            if (!named.contains(writable.id)) {
                named.insert(writable.id);
                changed.append(writable.id);
            }
        }
    if (changed.isEmpty())
        return;
    m_markIndex.marksChanged();
    announceFlags(changed, false, true);
}

// Returns the ids whose flags changed in the list and announces nothing itself. Later edits of the
// same photo build on earlier ones, so an id can be returned twice.
QList<QString> AppState::takeGroupEdits(const QList<GroupEdit>& edits)
{
    QList<QString> changed;
    QList<QString> mirrored;
    for (const GroupEdit& edit : edits) {
        const auto position = m_markIndex.photoPosition(m_photos, edit.id);
        if (!position)
            continue; // a photo that is not listed keeps its flags in its group copies alone
        const PhotoItem& listed = std::as_const(m_photos).at(*position);
        bool locked = listed.isLocked;
        bool marked = listed.isMarked;
        // A flag counts as edited when it differs from its own earlier value. If the list has a
        // photo marked and the edit carries marked false before and after, the list's mark stays.
        if (edit.locked != edit.lockedBefore)
            locked = edit.locked;
        if (edit.marked != edit.markedBefore)
            marked = edit.marked;
        marked = marked && !locked;
        if (marked != listed.isMarked || locked != listed.isLocked) {
            PhotoItem& writable = m_photos[*position];
            writable.isMarked = marked;
            writable.isLocked = locked;
            changed.append(edit.id);
        }
        mirrored.append(edit.id);
    }
    if (!changed.isEmpty() || !mirrored.isEmpty())
        m_markIndex.marksChanged();
    // Every copy of an edited photo follows the list, the edited copy included when the list
    // refused the edit (a mark on a photo locked in the list).
    mirrorIntoGroups(mirrored);
    return changed;
}

void AppState::selectInSameFolder()
{
    // "/a/b.jpg" gives "/a"; "/b.jpg", or a path with no slash, gives "/". Folders are later
    // compared whole, so subfolders do not match.
    const auto folderOf = [](const QUrl& url) {
        const QString path = url.path();
        const qsizetype slash = path.lastIndexOf(u'/');
        return slash <= 0 ? QStringLiteral("/") : path.left(slash);
    };
    // Folders are gathered over the whole list first, because a selected photo may come after its
    // neighbours.
    QSet<QString> folders;
    for (const PhotoItem& item : std::as_const(m_photos))
        if (item.fileURL && m_selectedPhotoIDs.contains(item.id))
            folders.insert(folderOf(*item.fileURL));
    if (folders.isEmpty())
        return;
    QList<QString> added;
    for (const PhotoItem& item : std::as_const(m_photos))
        if (item.fileURL && folders.contains(folderOf(*item.fileURL)) &&
            !m_selectedPhotoIDs.contains(item.id)) {
            m_selectedPhotoIDs.insert(item.id);
            added.append(item.id);
        }
    if (!added.isEmpty())
        Q_EMIT photoSelectionChanged(added);
    Q_EMIT selectedPhotoIDsChanged();
}

// The active group stays active if it survives. Otherwise the group now at its former position
// takes over, or the first one when no position is given.
void AppState::pruneSmallGroups(std::optional<qsizetype> previousActivePosition)
{
    if (m_groups.removeIf([](const PhotoGroup& group) { return group.photos.size() < 2; }) > 0)
        m_markIndex.groupsReplaced();
    announceGroups();

    if (m_groups.isEmpty()) {
        setActiveResultGroupID(std::nullopt);
        return;
    }
    if (m_activeResultGroupID &&
        std::any_of(m_groups.cbegin(), m_groups.cend(),
                    [&](const PhotoGroup& group) { return group.id == *m_activeResultGroupID; }))
        return;
    // The position dates from before the removal and may lie past the end: with position 2 and two
    // groups left, min(2, 1) picks the last. The empty case has returned above, so size() - 1 is
    // never negative.
    qsizetype position =
        previousActivePosition && *previousActivePosition >= 1 ? *previousActivePosition : 0;
    position = std::min(position, m_groups.size() - 1);
    setActiveResultGroupID(m_groups.at(position).id);
}

void AppState::removeSmallGroups()
{
    // Looked up before pruning, as the active group may be among those removed and could not be
    // found afterwards.
    std::optional<qsizetype> position;
    if (m_activeResultGroupID) {
        for (qsizetype g = 0; g < m_groups.size(); ++g)
            if (m_groups.at(g).id == *m_activeResultGroupID) {
                position = g;
                break;
            }
    }
    pruneSmallGroups(position);
}

// The marked count, photos and total size are all asked of the mark index, so code that edits
// flags has to keep it informed.
qsizetype AppState::markedCount() const
{
    return m_markIndex.markedCount(m_photos, m_groups);
}

const PhotoList& AppState::markedPhotos() const
{
    return m_markIndex.markedPhotos(m_photos, m_groups);
}

std::int64_t AppState::markedPhotosTotalSize() const
{
    return m_markIndex.markedTotalSize(m_photos, m_groups);
}

} // namespace orvanta
