#pragma once

#include "cleanup/photo_scan_run.h"

#include <QStringList>

#include <functional>
#include <memory>

class QObject;

namespace orvanta {

class AppState;
class PhotoLibrary;

using LivePhotoScanOutcome = PhotoScanOutcome;

// The Live Photo scan of the state's photo list: first, on the calling (GUI) thread, file items
// typed as Live Photos whose file is a movie become plain videos; then the detection runs on a
// worker and its finds are written back by id, in one change, with the console line
// "[LivePhotoScan] Found …". Like the screenshot scan it outlives its screen: `view` hears of
// progress and the end only while it lives; the write-back happens while `state` lives.
void startLivePhotoScan(AppState* state, QObject* view,
                        std::function<void(int processed, int total)> onProgress,
                        std::function<void(const LivePhotoScanOutcome&)> onFinished,
                        std::shared_ptr<PhotoLibrary> library = {});

} // namespace orvanta
