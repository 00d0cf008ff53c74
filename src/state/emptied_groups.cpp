/*
 * Works out which photo groups would lose all their photos if a given set of ids went to the
 * Trash. The ids are first reduced to those that can really go, then the review's groups are
 * tested, then the groups of the last smart cleanup. It only reads the state.
 */
#include "state/emptied_groups.h"

#include "state/app_state.h"

namespace orvanta {

namespace {

bool emptiedBy(const PhotoGroup& group, const QSet<QString>& going)
{
    // Without this check a group with no photos would pass the loop below and count as emptied.
    if (group.photos.size() < 2)
        return false;
    for (const PhotoItem& photo : group.photos)
        if (!going.contains(photo.id))
            return false;
    return true;
}

EmptiedGroup describe(const PhotoGroup& group, qsizetype position)
{
    EmptiedGroup emptied{group.id, position, group.comparisonMode, {}};
    for (const PhotoItem& photo : group.photos)
        emptied.fileNames.append(photo.fileName);
    return emptied;
}

} // namespace

QList<EmptiedGroup> groupsEmptiedBy(const AppState& state, const QSet<QString>& ids)
{
    // An id the photo list does not know stays in the set, since only a listed photo can be held
    // back by its lock.
    QSet<QString> going;
    for (const QString& id : ids) {
        const PhotoItem* listed = state.photoWithID(id);
        if (!listed || !listed->isLocked)
            going.insert(id);
    }
    QList<EmptiedGroup> emptied;
    if (going.isEmpty())
        return emptied;
    // Ids of all review groups, emptied or not: where the cleanup found a group with the same id,
    // the review's version alone decides.
    QSet<QString> seen;
    // The same photos found twice (exact copies are similar photos too) are named once.
    QSet<QStringList> named;
    const auto add = [&](const PhotoGroup& group, qsizetype position) {
        QStringList members;
        for (const PhotoItem& photo : group.photos)
            members.append(photo.id);
        // Sorting makes the key independent of the group's order: photos b, a and photos a, b give
        // the same key, so only the first group is reported.
        members.sort();
        if (!named.contains(members)) {
            named.insert(members);
            emptied.append(describe(group, position));
        }
    };
    const GroupList& groups = state.groups();
    for (qsizetype i = 0; i < groups.size(); ++i) {
        seen.insert(groups[i].id);
        if (emptiedBy(groups[i], going))
            add(groups[i], i);
    }
    if (const auto& summary = state.cleanupSummary())
        for (const QList<PhotoGroup>* found : {&summary->duplicateGroups, &summary->similarGroups})
            for (const PhotoGroup& group : *found)
                if (!seen.contains(group.id) && emptiedBy(group, going)) {
                    seen.insert(group.id);
                    add(group, -1);
                }
    return emptied;
}

} // namespace orvanta
