#pragma once

#include "comparison/comparison_run.h"
#include "comparison/comparison_settings.h"
#include "comparison/image_features.h"
#include "model/photo_group.h"
#include "model/photo_item.h"

#include <QList>

#include <cstdint>

namespace orvanta {

// The two-list way of working: a left list is compared with a right list and only matches
// across the sides count, never two photos of the same side. Positions in the pairs and groups
// are positions in the combined list, the left photos followed by the right ones.

// Progress of the cross pairs is published after every this many pairs, and after the last
// (except in the series mode, which publishes every pair).
inline constexpr std::int64_t kCrossPairProgressInterval = 2000;

// The left photos followed by the right photos.
QList<PhotoItem> combinedLeftRight(const QList<PhotoItem>& left, const QList<PhotoItem>& right);

// The run's body on its worker: the mode's content keys or features of the combined list, the
// cross pairs kept by the mode (stored as the run's pairwise similarities) and their groups.
// The engine has made the common start (fields, phase, combined list) before. A stopped run
// finishes with the pairs gathered so far. `sources` serve the features of the similar mode.
QList<PhotoGroup> compareLeftVsRightBody(const QList<PhotoItem>& left,
                                         const QList<PhotoItem>& right,
                                         const ComparisonSettings& settings,
                                         ComparisonRunContext& run,
                                         const FeatureSources& sources = {});

} // namespace orvanta
