// Marking many photos at once, as the cleanup screens' "mark all" actions do.
#include "state/app_state.h"

namespace orvanta {

QList<QString> AppState::markPhotos(const QList<QString>& photoIDs)
{
    QList<QString> marked;
    bool groupsTouched = false;
    for (const QString& id : photoIDs) {
        const auto position = m_markIndex.photoPosition(m_photos, id);
        if (!position)
            continue;
        const PhotoItem& current = std::as_const(m_photos).at(*position);
        // A second mention of a marked id stops here too, so each id is named once.
        if (current.isLocked || current.isMarked)
            continue;
        m_photos[*position].isMarked = true;
        for (const auto& [g, p] : m_markIndex.firstGroupCopies(m_groups, id)) {
            m_groups[g].photos[p].isMarked = true;
            groupsTouched = true;
        }
        marked.append(id);
    }
    if (marked.isEmpty())
        return marked;
    m_markIndex.marksChanged();
    announceFlags(marked, true, groupsTouched);
    return marked;
}

} // namespace orvanta
