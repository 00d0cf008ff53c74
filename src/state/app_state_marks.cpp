// Marks, locks and selection, and keeping the list's and the groups' copies of a photo in step.
#include "state/app_state.h"

#include <algorithm>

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
    Q_EMIT photosChanged();
    if (!copies.empty())
        Q_EMIT groupsChanged();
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
    Q_EMIT photosChanged();
    if (!copies.empty())
        Q_EMIT groupsChanged();
}

void AppState::markAllExceptSelected()
{
    for (PhotoItem& item : m_photos)
        if (!item.isLocked)
            item.isMarked = !m_selectedPhotoIDs.contains(item.id);
    m_markIndex.marksChanged();
    Q_EMIT photosChanged();
    syncMarksToGroups();
}

void AppState::unmarkAll()
{
    for (PhotoItem& item : m_photos)
        item.isMarked = false;
    Q_EMIT photosChanged();
    for (PhotoGroup& group : m_groups)
        for (PhotoItem& copy : group.photos)
            copy.isMarked = false;
    m_markIndex.marksCleared();
    Q_EMIT groupsChanged();
}

void AppState::syncMarksFromGroups()
{
    QHash<QString, std::pair<bool, bool>> flags;
    for (const PhotoGroup& group : std::as_const(m_groups))
        for (const PhotoItem& copy : group.photos)
            flags.insert(copy.id, {copy.isMarked, copy.isLocked});
    if (flags.isEmpty())
        return;

    PhotoList updated = m_photos;
    bool keptLocked = false;
    for (PhotoItem& item : updated) {
        const auto found = flags.constFind(item.id);
        if (found == flags.cend())
            continue;
        // A lock set in the list outranks a group copy made before it.
        if (item.isLocked) {
            keptLocked = true;
            continue;
        }
        item.isMarked = found->first;
        item.isLocked = found->second;
    }
    setPhotos(std::move(updated));

    if (keptLocked && protectGroups(m_groups)) {
        m_markIndex.marksChanged();
        Q_EMIT groupsChanged();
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
    for (const PhotoItem& item : std::as_const(m_photos))
        if (item.fileURL && folders.contains(folderOf(*item.fileURL)))
            m_selectedPhotoIDs.insert(item.id);
    Q_EMIT selectedPhotoIDsChanged();
}

void AppState::pruneSmallGroups(std::optional<qsizetype> previousActivePosition)
{
    if (m_groups.removeIf([](const PhotoGroup& group) { return group.photos.size() < 2; }) > 0)
        m_markIndex.groupsReplaced();
    Q_EMIT groupsChanged();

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
