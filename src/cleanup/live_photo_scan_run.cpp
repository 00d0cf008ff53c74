#include "cleanup/live_photo_scan_run.h"

#include "cleanup/live_photo_scan.h"
#include "common/post_to.h"
#include "common/when_finished.h"
#include "platform/photos/photo_library.h"
#include "state/app_state.h"

#include <QPointer>
#include <QtConcurrent>

namespace orvanta {

void startLivePhotoScan(AppState* state, QObject* view, std::function<void(int, int)> onProgress,
                        std::function<void(const LivePhotoScanOutcome&)> onFinished,
                        std::shared_ptr<PhotoLibrary> library)
{
    if (!library)
        library = PhotoLibrary::shared();
    state->modifyPhotosWithIDs(movieFilesTypedLivePhoto(state->photos()), [](PhotoItem& item) {
        item.mediaType = PhotoItem::MediaType::video;
        item.mediaSubtype = PhotoItem::MediaSubtype::none;
    });
    LivePhotoCandidates candidates = livePhotoCandidates(state->photos());
    const int total = candidates.total;
    if (view && onProgress)
        onProgress(0, total);
    const std::shared_ptr<PostBox> progressBox = PostBox::to(view);
    auto future =
        QtConcurrent::run([library, candidates = std::move(candidates), progressBox, onProgress]() {
            return detectLivePhotos(*library, candidates, [&](int processed, int all) {
                progressBox->post([onProgress, processed, all] {
                    if (onProgress)
                        onProgress(processed, all);
                });
            });
        });
    const QPointer<QObject> viewGuard(view);
    whenFinished(future, state,
                 [state, total, viewGuard, onFinished = std::move(onFinished)](QStringList found) {
                     LivePhotoScanOutcome outcome;
                     outcome.found = int(found.size());
                     outcome.total = total;
                     outcome.written = state->modifyPhotosWithIDs(found, [](PhotoItem& item) {
                         item.mediaType = PhotoItem::MediaType::livePhoto;
                         item.mediaSubtype = PhotoItem::MediaSubtype::livePhoto;
                     });
                     qInfo().noquote()
                         << QStringLiteral("[LivePhotoScan] Found %1 live photos out of %2")
                                .arg(outcome.found)
                                .arg(outcome.total);
                     if (viewGuard && onFinished)
                         onFinished(outcome);
                 });
}

} // namespace orvanta
