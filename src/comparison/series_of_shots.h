#pragma once

#include "comparison/comparison_progress.h"
#include "model/photo_group.h"
#include "model/photo_item.h"

#include <QList>

#include <vector>

namespace orvanta {

// Groups photos taken one shortly after another: sorted by capture time, a photo joins the
// current series when it was taken at most `timeGap` seconds after the previous one. Series of
// two or more become groups scoring 1.0, largest first, equal sizes earliest first.
// Only photos whose capture time is their own (PhotoItem::ownCaptureDate) take part: a date
// from the file system or none at all forms no series. Nor do photos marked in `repeated` (the
// same file as an earlier photo).
// Publishes photosProcessed and progress after every photo.
QList<PhotoGroup> groupSeriesOfShots(const QList<PhotoItem>& photos, double timeGap,
                                     ComparisonProgress& progress,
                                     const std::vector<bool>& repeated = {});

} // namespace orvanta
