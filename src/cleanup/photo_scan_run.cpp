/*
 * Carries a photo scan from worker to state: the scan runs on a pool thread, its reports are
 * posted to the view, and its ids come back to a continuation that changes the records, logs the
 * counts and tells the view. What to look for and what to write are supplied by the caller.
 */
#include "cleanup/photo_scan_run.h"

#include "common/post_to.h"
#include "common/when_finished.h"
#include "state/app_state.h"

#include <QPointer>
#include <QtConcurrent>

namespace orvanta {

void runPhotoScan(AppState* state, QObject* view, int total,
                  std::function<QStringList(const PhotoScanProgress&)> scan,
                  std::function<void(PhotoItem&)> write, const QString& logFormat,
                  std::function<void(int processed, int total)> onProgress,
                  std::function<void(const PhotoScanOutcome&)> onFinished)
{
    const std::shared_ptr<PostBox> progressBox = PostBox::to(view);
    auto future = QtConcurrent::run([scan = std::move(scan), progressBox, onProgress]() {
        // This callback refers to values held by the worker's closure, so a scan must not keep it
        // after returning. The posted call takes its own copies.
        return scan([&](int processed, int all) {
            progressBox->post([onProgress, processed, all] {
                if (onProgress)
                    onProgress(processed, all);
            });
        });
    });
    const QPointer<QObject> viewGuard(view);
    whenFinished(future, state,
                 [state, total, viewGuard, write = std::move(write), logFormat,
                  onFinished = std::move(onFinished)](QStringList found) {
                     PhotoScanOutcome outcome;
                     outcome.found = int(found.size());
                     // The count from the start of the run, as the list may have changed since.
                     outcome.total = total;
                     // Done before onFinished, so the callback sees the updated records.
                     outcome.written = state->modifyPhotosWithIDs(found, write);
                     qInfo().noquote() << logFormat.arg(outcome.found).arg(outcome.total);
                     if (viewGuard && onFinished)
                         onFinished(outcome);
                 });
}

} // namespace orvanta
