/*
 * Keeps a position in a list of groups, as a group index and one or two photo indexes, without
 * holding the list itself. Callers pass the current list to the methods that need it, so after a
 * change to it groupsReshaped has to run to bring the indexes and the id lookup up to date. follow
 * then moves to a group made active elsewhere, and groupToPublish names the group to announce in
 * return.
 */
#include "ui/review/review_navigator.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace orvanta {

ReviewNavigator::ReviewNavigator(Stepping stepping)
    : m_stepping(stepping)
    , m_rightIndex(stepping == Stepping::pair ? 1 : 0)
{
}

// Gives null for an index outside the list and also for a group of fewer than two photos, which
// has nothing to compare. The photo getters and the count build on this, so they come out null or
// 0 in both cases.
const PhotoGroup* ReviewNavigator::currentGroup(const GroupList& groups) const
{
    if (m_groupIndex < 0 || m_groupIndex >= groups.size())
        return nullptr;
    const PhotoGroup& group = groups.at(m_groupIndex);
    return group.photos.size() >= 2 ? &group : nullptr;
}

const PhotoItem* ReviewNavigator::leftPhoto(const GroupList& groups) const
{
    const PhotoGroup* group = currentGroup(groups);
    if (!group || m_photoIndex < 0 || m_photoIndex >= group->photos.size())
        return nullptr;
    return &group->photos.at(m_photoIndex);
}

const PhotoItem* ReviewNavigator::rightPhoto(const GroupList& groups) const
{
    const PhotoGroup* group = currentGroup(groups);
    if (m_stepping != Stepping::pair || !group || m_rightIndex < 0 ||
        m_rightIndex >= group->photos.size())
        return nullptr;
    return &group->photos.at(m_rightIndex);
}

qsizetype ReviewNavigator::photoCount(const GroupList& groups) const
{
    const PhotoGroup* group = currentGroup(groups);
    return group ? group->photos.size() : 0;
}

// Starts the group at its first photo or pair and does not check the index. The stored key must
// follow the move, or the next groupsReshaped would report a change that did not happen.
void ReviewNavigator::setGroupIndex(qsizetype index, const GroupList& groups)
{
    m_groupIndex = index;
    m_photoIndex = 0;
    m_rightIndex = m_stepping == Stepping::pair ? 1 : 0;
    m_key = groupKey(currentGroup(groups));
}

bool ReviewNavigator::canGoToNextGroup(const GroupList& groups) const
{
    return m_groupIndex < groups.size() - 1;
}

// In pair stepping the right photo is the one that reaches the end: with 4 photos the last pair is
// 2 and 3, so stepping stops with the left index at 2.
bool ReviewNavigator::canGoToNextPhoto(const GroupList& groups) const
{
    const qsizetype last = photoCount(groups) - 1;
    return m_stepping == Stepping::pair ? m_rightIndex < last : m_photoIndex < last;
}

bool ReviewNavigator::previousGroup(const GroupList& groups)
{
    if (!canGoToPreviousGroup())
        return false;
    setGroupIndex(m_groupIndex - 1, groups);
    return true;
}

bool ReviewNavigator::nextGroup(const GroupList& groups)
{
    if (!canGoToNextGroup(groups))
        return false;
    setGroupIndex(m_groupIndex + 1, groups);
    return true;
}

bool ReviewNavigator::previousPhoto()
{
    if (!canGoToPreviousPhoto())
        return false;
    --m_photoIndex;
    if (m_stepping == Stepping::pair)
        m_rightIndex = m_photoIndex + 1;
    return true;
}

bool ReviewNavigator::nextPhoto(const GroupList& groups)
{
    if (!currentGroup(groups) || !canGoToNextPhoto(groups))
        return false;
    ++m_photoIndex;
    if (m_stepping == Stepping::pair)
        m_rightIndex = m_photoIndex + 1;
    return true;
}

// Pulls the indexes back into a list that may have shrunk, keeping the position where it still
// exists. For a pair in a group cut to 3 photos, left 4 and right 5 become left 1 and right 2.
void ReviewNavigator::clampIndexes(const GroupList& groups)
{
    const bool pair = m_stepping == Stepping::pair;
    if (groups.isEmpty()) {
        setGroupIndex(0, groups);
        return;
    }
    m_groupIndex = std::clamp<qsizetype>(m_groupIndex, 0, groups.size() - 1);
    const PhotoGroup* group = currentGroup(groups);
    if (!group) {
        m_photoIndex = 0;
        m_rightIndex = pair ? 1 : 0;
        return;
    }
    const qsizetype n = group->photos.size();
    if (pair) {
        m_photoIndex =
            std::min(std::max<qsizetype>(m_photoIndex, 0), std::max<qsizetype>(n - 2, 0));
        m_rightIndex =
            std::min(std::max(m_rightIndex, m_photoIndex + 1), std::max<qsizetype>(n - 1, 1));
    } else {
        m_photoIndex = std::min(std::max<qsizetype>(m_photoIndex, 0), n - 1);
    }
}

// Returns true when the group at the current index has another id or other photos, so a change of
// marks alone does not count. The id lookup is rebuilt before that test, because other groups may
// have moved while this one stayed the same.
bool ReviewNavigator::groupsReshaped(const GroupList& groups)
{
    m_positions.clear();
    m_positions.reserve(groups.size());
    // Should an id occur twice, its first position is kept.
    for (qsizetype g = 0; g < groups.size(); ++g)
        if (!m_positions.contains(groups.at(g).id))
            m_positions.insert(groups.at(g).id, g);
    const QString key = groupKey(currentGroup(groups));
    if (key == m_key)
        return false;
    clampIndexes(groups);
    // Taken again after clamping, which may have moved to a different group.
    m_key = groupKey(currentGroup(groups));
    return true;
}

std::optional<qsizetype> ReviewNavigator::positionOf(const QString& groupID) const
{
    const auto found = m_positions.constFind(groupID);
    if (found == m_positions.cend())
        return std::nullopt;
    return *found;
}

// Returns true only if it moved. An unknown id or the group already shown leaves the photo
// position alone.
bool ReviewNavigator::follow(const std::optional<QString>& activeGroupID, const GroupList& groups)
{
    if (!activeGroupID)
        return false;
    const auto position = positionOf(*activeGroupID);
    if (!position || *position == m_groupIndex)
        return false;
    setGroupIndex(*position, groups);
    return true;
}

// Gives nothing when the shown group is already the active one, so following and publishing do not
// keep answering each other.
std::optional<QString>
ReviewNavigator::groupToPublish(const GroupList& groups,
                                const std::optional<QString>& activeGroupID) const
{
    const PhotoGroup* group = currentGroup(groups);
    if (!group || activeGroupID == group->id)
        return std::nullopt;
    return group->id;
}

// Joins the group id and its photo ids in order, as in "g1|a,b,c", so adding, removing or
// reordering photos changes the key.
QString ReviewNavigator::groupKey(const PhotoGroup* group)
{
    if (!group)
        return QStringLiteral("none");
    QString key = group->id + u'|';
    for (qsizetype p = 0; p < group->photos.size(); ++p) {
        if (p > 0)
            key += u',';
        key += group->photos.at(p).id;
    }
    return key;
}

QString ReviewNavigator::groupText(const GroupList& groups) const
{
    return QStringLiteral("Group %1 of %2").arg(m_groupIndex + 1).arg(groups.size());
}

QString ReviewNavigator::photoText(const GroupList& groups) const
{
    return QStringLiteral("Photo %1 of %2").arg(m_photoIndex + 1).arg(photoCount(groups));
}

// Neighbouring photos form the pairs, one fewer than the photos: with 4 photos and the left index
// at 1 this reads "Pair 2 of 3".
QString ReviewNavigator::pairText(const GroupList& groups) const
{
    const qsizetype pairs = std::max<qsizetype>(photoCount(groups) - 1, 1);
    return QStringLiteral("Pair %1 of %2").arg(m_photoIndex + 1).arg(pairs);
}

// A score of 0.873 reads "87% similar". NaN is caught first because clamp would pass it through.
QString similarityText(double score)
{
    const double percent = std::isnan(score) ? 0 : std::clamp(score * 100, 0.0, 100.0);
    return QString::asprintf("%.0f%% similar", percent);
}

} // namespace orvanta
