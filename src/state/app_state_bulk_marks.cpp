// Marking many photos at once, as the cleanup screens' "mark all" actions do.
#include "state/app_state.h"

#include "common/shared_stretches.h"

namespace orvanta {

QList<QString> AppState::markPhotos(const QList<QString>& photoIDs)
{
    const std::vector<MarkIndex::Location> where = m_markIndex.locate(m_photos, m_groups, photoIDs);
    m_markIndex.reserveMarks(photoIDs.size());
    QList<QString> marked;
    bool groupsTouched = false;
    bool detached = false;
    for (qsizetype i = 0; i < photoIDs.size(); ++i) {
        const MarkIndex::Location& at = where[static_cast<size_t>(i)];
        if (at.position < 0)
            continue;
        const PhotoItem& current = std::as_const(m_photos).at(at.position);
        // A second mention of a marked id stops here too, so each id is named once.
        if (current.isLocked || current.isMarked)
            continue;
        const QString& id = photoIDs[i];
        const std::int64_t listSize = current.fileSize;
        if (!std::exchange(detached, true))
            detachInStretches(m_photos, kBulkStretch, kBulkHelpers);
        m_photos[at.position].isMarked = true;
        // The groups' copies mirror the list.
        m_markIndex.forEachFirstGroupCopy(at.slot, [&](qsizetype g, qsizetype p) {
            groupsTouched = true;
            if (std::as_const(m_groups).at(g).photos.at(p).isMarked)
                return; // left as it is: a group still shared with another copy stays shared
            m_groups[g].photos[p].isMarked = true;
        });
        m_markIndex.photoMarked(id, listSize);
        marked.append(id);
    }
    if (marked.isEmpty())
        return marked;
    announceFlags(marked, true, groupsTouched);
    return marked;
}

} // namespace orvanta
