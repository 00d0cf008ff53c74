#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace orvanta {

class AppState;
struct PhotoItem;

// What one scan of the photo list did.
struct PhotoScanOutcome {
    int found = 0;       // items the scan found, whether or not still listed at its end
    int total = 0;       // items listed when it began
    QStringList written; // ids whose records the scan changed
};

// A scan's reports, (processed, total), as it makes them on its worker.
using PhotoScanProgress = std::function<void(int processed, int total)>;

// Runs `scan` on a worker, then writes its finds back by id with `write`, in one change, and
// prints `logFormat` with the found and total counts ("%1", "%2"). The run outlives the screen
// that started it: progress and the end are told to `view` only while it lives, the write-back
// happens while `state` lives.
void runPhotoScan(AppState* state, QObject* view, int total,
                  std::function<QStringList(const PhotoScanProgress&)> scan,
                  std::function<void(PhotoItem&)> write, const QString& logFormat,
                  std::function<void(int processed, int total)> onProgress,
                  std::function<void(const PhotoScanOutcome&)> onFinished);

} // namespace orvanta
