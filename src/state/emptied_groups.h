#pragma once

#include "model/comparison_mode.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace orvanta {

class AppState;

// A group that a move to the Trash would leave with no photo at all.
struct EmptiedGroup {
    QString groupID;
    // Its place among AppState::groups (the review's "Group 3" is position 2); -1 for a group
    // the smart cleanup found that the review does not show now.
    qsizetype position = -1;
    ComparisonMode mode = ComparisonMode::similarPhotos;
    QStringList fileNames; // its photos', in its order
};

// The groups of which every photo is among `ids` (the photos a move would take), in the order
// the review shows them, then those of the last smart cleanup that the review does not show. A
// photo locked in the list never goes, so a group holding one is never emptied; a group of
// fewer than two photos is no group; groups of the same photos are named once, the first.
QList<EmptiedGroup> groupsEmptiedBy(const AppState& state, const QSet<QString>& ids);

} // namespace orvanta
