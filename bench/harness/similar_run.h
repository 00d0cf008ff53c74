#pragma once

// A similar-photos run as the application starts one, timed, with the peak resident memory of the
// process while it ran.

#include "model/photo_group.h"
#include "model/photo_item.h"

#include <QList>
#include <QString>

namespace orvanta::bench {

struct MeasuredRun {
    double seconds = 0;
    double beforeMiB = 0; // resident when the run started
    double peakMiB = 0;   // the most resident while it ran
    QList<PhotoGroup> groups;
};

// The run with the default settings and a fresh analysis cache at `cachePath`. Memory the
// set-up freed goes back to the system first, so the peak is the run's own.
MeasuredRun measureSimilarRun(const QList<PhotoItem>& photos, const QString& cachePath);

} // namespace orvanta::bench
