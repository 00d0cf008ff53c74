#include "cleanup/screenshot_scan_run.h"

#include "cleanup/screenshot_scan.h"
#include "common/post_to.h"
#include "common/when_finished.h"
#include "platform/photos/photo_library.h"
#include "state/app_state.h"

#include <QPointer>
#include <QtConcurrent>

namespace orvanta {

void startScreenshotScan(AppState* state, QObject* view, std::function<void(int, int)> onProgress,
                         std::function<void(const ScreenshotScanOutcome&)> onFinished,
                         std::shared_ptr<PhotoLibrary> library)
{
    if (!library)
        library = PhotoLibrary::shared();
    ScreenshotCandidates candidates = screenshotCandidates(state->photos());
    const std::shared_ptr<PostBox> progressBox = PostBox::to(view);
    auto future =
        QtConcurrent::run([library, candidates = std::move(candidates), progressBox, onProgress]() {
            return scanForScreenshots(*library, candidates, [&](int processed, int total) {
                progressBox->post([onProgress, processed, total] {
                    if (onProgress)
                        onProgress(processed, total);
                });
            });
        });
    const int total = int(state->photos().size());
    const QPointer<QObject> viewGuard(view);
    whenFinished(future, state,
                 [state, total, viewGuard, onFinished = std::move(onFinished)](QStringList found) {
                     ScreenshotScanOutcome outcome;
                     outcome.found = int(found.size());
                     outcome.total = total;
                     outcome.written = state->modifyPhotosWithIDs(found, [](PhotoItem& item) {
                         item.mediaSubtype = PhotoItem::MediaSubtype::screenshot;
                     });
                     qInfo().noquote()
                         << QStringLiteral("[ScreenshotScan] Found %1 screenshots out of %2")
                                .arg(outcome.found)
                                .arg(outcome.total);
                     if (viewGuard && onFinished)
                         onFinished(outcome);
                 });
}

} // namespace orvanta
