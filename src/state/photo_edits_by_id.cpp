// Writing fields of many listed photos by id, as the cleanup scans write back what they found.
#include "state/app_state.h"

namespace orvanta {

QList<QString> AppState::modifyPhotosWithIDs(const QList<QString>& photoIDs,
                                             const std::function<void(PhotoItem&)>& change)
{
    QList<QString> changed;
    QSet<QString> seen;
    for (const QString& id : photoIDs) {
        if (seen.contains(id))
            continue;
        const auto position = m_markIndex.photoPosition(m_photos, id);
        if (!position)
            continue;
        seen.insert(id);
        PhotoItem& item = m_photos[*position];
        change(item);
        item.id = id; // the positions and every view's rows are keyed by it
        changed.append(id);
    }
    if (changed.isEmpty())
        return changed;
    m_markIndex.marksChanged();
    announceFlags(changed, true, false);
    return changed;
}

} // namespace orvanta
