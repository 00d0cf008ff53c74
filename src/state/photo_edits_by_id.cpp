// Writing fields of many listed photos by id, as the cleanup scans write back what they found.
#include "state/app_state.h"

#include "common/shared_stretches.h"

namespace orvanta {

QList<QString> AppState::modifyPhotosWithIDs(const QList<QString>& photoIDs,
                                             const std::function<void(PhotoItem&)>& change)
{
    const std::vector<MarkIndex::Location> where = m_markIndex.locate(m_photos, m_groups, photoIDs);
    std::vector<bool> seen(static_cast<size_t>(m_photos.size()), false);
    QList<QString> changed;
    bool countsKept = true;
    for (qsizetype i = 0; i < photoIDs.size(); ++i) {
        const qsizetype position = where[static_cast<size_t>(i)].position;
        if (position < 0 || seen[static_cast<size_t>(position)])
            continue;
        seen[static_cast<size_t>(position)] = true;
        if (changed.isEmpty())
            detachInStretches(m_photos, kBulkStretch, kBulkHelpers);
        const QString& id = photoIDs[i];
        PhotoItem& item = m_photos[position];
        const bool wasMarked = item.isMarked, wasLocked = item.isLocked;
        const std::int64_t size = item.fileSize;
        change(item);
        item.id = id; // the positions and every view's rows are keyed by it
        countsKept = countsKept && item.isMarked == wasMarked && item.isLocked == wasLocked &&
                     item.fileSize == size;
        changed.append(id);
    }
    if (changed.isEmpty())
        return changed;
    // A write-back of other fields leaves the marked counts as they are.
    if (countsKept)
        m_markIndex.photosEdited();
    else
        m_markIndex.marksChanged();
    announceFlags(changed, true, false);
    if (!countsKept)
        mirrorListIntoGroups(&changed);
    return changed;
}

} // namespace orvanta
