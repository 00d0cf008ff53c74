#pragma once

#include "comparison/comparison_progress.h"
#include "model/photo_group.h"
#include "model/photo_item.h"

#include <QList>

#include <vector>

namespace orvanta {

// Groups photos taken one shortly after another: sorted by capture time (photos without a
// date first, as if taken at the earliest representable moment), a photo joins the current
// series when it was taken at most `timeGap` seconds after the previous one. Series of two or
// more become groups scoring 1.0, largest first, equal sizes earliest first.
// Photos marked in `repeated` (the same file as an earlier photo) take no part.
// Publishes photosProcessed and progress after every photo.
QList<PhotoGroup> groupSeriesOfShots(const QList<PhotoItem>& photos, double timeGap,
                                     ComparisonProgress& progress,
                                     const std::vector<bool>& repeated = {});

} // namespace orvanta
