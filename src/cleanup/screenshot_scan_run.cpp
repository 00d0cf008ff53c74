/*
 * Copies the screenshot candidates from the state and passes them to the shared photo scan,
 * together with the detector, the change to make and the console text.
 */
#include "cleanup/screenshot_scan_run.h"

#include "cleanup/screenshot_scan.h"
#include "platform/photos/photo_library.h"
#include "state/app_state.h"

namespace orvanta {

void startScreenshotScan(AppState* state, QObject* view, std::function<void(int, int)> onProgress,
                         std::function<void(const ScreenshotScanOutcome&)> onFinished,
                         std::shared_ptr<PhotoLibrary> library)
{
    if (!library)
        library = PhotoLibrary::shared();
    ScreenshotCandidates candidates = screenshotCandidates(state->photos());
    const int total = candidates.total;
    // The closure owns the candidates and shares the library, so both outlast this call. The
    // write-back changes the subtype alone, which is also what makes the next scan skip the item.
    runPhotoScan(
        state, view, total,
        [library, candidates = std::move(candidates)](const PhotoScanProgress& progress) {
            return scanForScreenshots(*library, candidates, progress);
        },
        [](PhotoItem& item) { item.mediaSubtype = PhotoItem::MediaSubtype::screenshot; },
        QStringLiteral("[ScreenshotScan] Found %1 screenshots out of %2"), std::move(onProgress),
        std::move(onFinished));
}

} // namespace orvanta
