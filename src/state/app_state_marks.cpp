// Marks, locks and selection, and keeping the list's and the groups' copies of a photo in step.
#include "state/app_state.h"

#include <algorithm>
#include <utility>

namespace orvanta {

void AppState::toggleMark(const QString& photoID)
{
    const auto position = m_markIndex.photoPosition(m_photos, photoID);
    if (!position || m_photos.at(*position).isLocked)
        return;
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
    for (const auto& [g, p] : copies) {
        PhotoItem& copy = m_groups[g].photos[p];
        copy.isLocked = locked;
        copy.isMarked = marked;
    }
    m_markIndex.endToggle(m_photos, m_groups, photoID);
    announceFlags({photoID}, true, !copies.empty());
}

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
    announceFlags(flipped, true, false);
    syncMarksToGroups();
}

void AppState::unmarkAll()
{
    QList<QString> unmarked;
    for (PhotoItem& item : m_photos)
        if (std::exchange(item.isMarked, false))
            unmarked.append(item.id);
    announceFlags(unmarked, true, false);
    unmarked.clear();
    QSet<QString> named;
    for (PhotoGroup& group : m_groups)
        for (PhotoItem& copy : group.photos)
            if (std::exchange(copy.isMarked, false) && !named.contains(copy.id)) {
                named.insert(copy.id);
                unmarked.append(copy.id);
            }
    m_markIndex.marksCleared();
    announceFlags(unmarked, false, true);
}

void AppState::syncMarksFromGroups()
{
    QHash<QString, std::pair<bool, bool>> flags;
    for (const PhotoGroup& group : std::as_const(m_groups))
        for (const PhotoItem& copy : group.photos)
            flags.insert(copy.id, {copy.isMarked, copy.isLocked});
    if (flags.isEmpty())
        return;

    // Written in place, and only where a flag differs: copying the list to compare it would
    // copy every photo of a long list.
    bool keptLocked = false;
    QList<QString> changed;
    for (qsizetype p = 0; p < m_photos.size(); ++p) {
        const PhotoItem& item = std::as_const(m_photos)[p];
        const auto found = flags.constFind(item.id);
        if (found == flags.cend())
            continue;
        // A lock set in the list outranks a group copy made before it.
        if (item.isLocked) {
            keptLocked = true;
            continue;
        }
        if (item.isMarked == found->first && item.isLocked == found->second)
            continue;
        PhotoItem& writable = m_photos[p];
        writable.isMarked = found->first;
        writable.isLocked = found->second;
        changed.append(writable.id);
    }
    if (!changed.isEmpty()) {
        m_markIndex.marksChanged();
        announceFlags(changed, true, false);
    }

    if (keptLocked && protectGroups(m_groups)) {
        m_markIndex.marksChanged();
        announceGroups();
    }
}

void AppState::syncMarksToGroups()
{
    PhotoIDSet marked;
    PhotoIDSet locked;
    for (const PhotoItem& item : std::as_const(m_photos)) {
        if (item.isMarked)
            marked.insert(item.id);
        if (item.isLocked)
            locked.insert(item.id);
    }
    if (marked.isEmpty() && locked.isEmpty())
        return;

    GroupList updated = m_groups;
    for (PhotoGroup& group : updated)
        for (PhotoItem& copy : group.photos) {
            copy.isMarked = marked.contains(copy.id);
            copy.isLocked = locked.contains(copy.id);
        }
    setGroups(std::move(updated));
}

void AppState::selectInSameFolder()
{
    const auto folderOf = [](const QUrl& url) {
        const QString path = url.path();
        const qsizetype slash = path.lastIndexOf(u'/');
        return slash <= 0 ? QStringLiteral("/") : path.left(slash);
    };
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
    qsizetype position =
        previousActivePosition && *previousActivePosition >= 1 ? *previousActivePosition : 0;
    position = std::min(position, m_groups.size() - 1);
    setActiveResultGroupID(m_groups.at(position).id);
}

void AppState::removeSmallGroups()
{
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
