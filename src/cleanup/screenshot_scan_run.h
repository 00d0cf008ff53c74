#pragma once

#include "cleanup/photo_scan_run.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;

namespace orvanta {

class AppState;
class PhotoLibrary;

using ScreenshotScanOutcome = PhotoScanOutcome;

// Scans the state's photo list for screenshots on a worker and writes the finds back by id, in
// one change, with the console line "[ScreenshotScan] Found …". The scan outlives the screen
// that started it: progress and the end are told to `view` only while it lives, the write-back
// happens while `state` lives. The library defaults to the desktop's.
void startScreenshotScan(AppState* state, QObject* view,
                         std::function<void(int processed, int total)> onProgress,
                         std::function<void(const ScreenshotScanOutcome&)> onFinished,
                         std::shared_ptr<PhotoLibrary> library = {});

} // namespace orvanta
