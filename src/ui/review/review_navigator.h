#pragma once

#include "model/photo_group.h"

#include <QHash>
#include <QString>

#include <optional>

namespace orvanta {

using GroupList = QList<PhotoGroup>;

// Where the one-by-one and the face-to-face review stand in AppState.groups: the group, and
// the photo (one by one) or the pair of neighbouring photos (face to face) inside it. Moves
// never wrap; a group of fewer than two photos is never current. Works on the groups it is
// handed, so the views keep no copy of them; only the position of each group id is cached,
// refreshed by groupsReshaped() after the membership of the groups changed.
class ReviewNavigator {
public:
    enum class Stepping { photo, pair };

    explicit ReviewNavigator(Stepping stepping);

    Stepping stepping() const { return m_stepping; }
    qsizetype groupIndex() const { return m_groupIndex; }
    // The photo shown one by one, or the left photo of the pair.
    qsizetype photoIndex() const { return m_photoIndex; }
    qsizetype rightPhotoIndex() const { return m_rightIndex; }

    const PhotoGroup* currentGroup(const GroupList& groups) const;
    const PhotoItem* currentPhoto(const GroupList& groups) const { return leftPhoto(groups); }
    const PhotoItem* leftPhoto(const GroupList& groups) const;
    const PhotoItem* rightPhoto(const GroupList& groups) const;

    // The moves of the buttons and the arrow keys; true when the position changed. Moving to
    // another group starts at its first photo (pair).
    bool previousGroup(const GroupList& groups);
    bool nextGroup(const GroupList& groups);
    bool previousPhoto();
    bool nextPhoto(const GroupList& groups);

    bool canGoToPreviousGroup() const { return m_groupIndex >= 1; }
    bool canGoToNextGroup(const GroupList& groups) const;
    bool canGoToPreviousPhoto() const { return m_photoIndex >= 1; }
    bool canGoToNextPhoto(const GroupList& groups) const;

    // After the membership of the groups changed: refreshes the cached positions and, when the
    // current group's key changed, clamps the indexes into the new groups (the photo index is
    // clamped, not reset). True when the current group's key changed.
    bool groupsReshaped(const GroupList& groups);
    void clampIndexes(const GroupList& groups);

    // Follows the active group of the review modes: true when that moved the position.
    bool follow(const std::optional<QString>& activeGroupID, const GroupList& groups);
    // The id to publish as the active group, when there is a current group and the active one
    // differs from it.
    std::optional<QString> groupToPublish(const GroupList& groups,
                                          const std::optional<QString>& activeGroupID) const;
    // The first position of a group id, from the cache.
    std::optional<qsizetype> positionOf(const QString& groupID) const;

    // The group's id and its photo ids in order; "none" without a group. Marks do not enter it.
    static QString groupKey(const PhotoGroup* group);
    QString currentKey() const { return m_key; }

    // "Group 3 of 12", "Photo 2 of 4", "Pair 1 of 1".
    QString groupText(const GroupList& groups) const;
    QString photoText(const GroupList& groups) const;
    QString pairText(const GroupList& groups) const;

private:
    void setGroupIndex(qsizetype index, const GroupList& groups);
    qsizetype photoCount(const GroupList& groups) const;

    Stepping m_stepping;
    qsizetype m_groupIndex = 0;
    qsizetype m_photoIndex = 0;
    qsizetype m_rightIndex;
    QHash<QString, qsizetype> m_positions;
    QString m_key = QStringLiteral("none");
};

// "87% similar": the score as a whole percentage, clamped to 0…100.
QString similarityText(double score);

} // namespace orvanta
