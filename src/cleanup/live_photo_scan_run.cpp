/*
 * Retypes movie files wrongly held as Live Photos, copies the candidates and gives the shared
 * photo scan its detector, its write-back and its console text. Everything up to the hand-over
 * happens on the calling thread.
 */
#include "cleanup/live_photo_scan_run.h"

#include "cleanup/live_photo_scan.h"
#include "platform/photos/photo_library.h"
#include "state/app_state.h"

namespace orvanta {

void startLivePhotoScan(AppState* state, QObject* view, std::function<void(int, int)> onProgress,
                        std::function<void(const LivePhotoScanOutcome&)> onFinished,
                        std::shared_ptr<PhotoLibrary> library)
{
    if (!library)
        library = PhotoLibrary::shared();
    // Clears the subtype as well, since a leftover Live Photo subtype would still mark the item as
    // one. Candidate selection skips both videos and Live Photos, so these items are not examined.
    state->modifyPhotosWithIDs(movieFilesTypedLivePhoto(state->photos()), [](PhotoItem& item) {
        item.mediaType = PhotoItem::MediaType::video;
        item.mediaSubtype = PhotoItem::MediaSubtype::none;
    });
    LivePhotoCandidates candidates = livePhotoCandidates(state->photos());
    const int total = candidates.total;
    // Called directly, before the worker starts, so the view learns the total even when there are
    // no candidates and no batch reports.
    if (view && onProgress)
        onProgress(0, total);
    runPhotoScan(
        state, view, total,
        [library, candidates = std::move(candidates)](const PhotoScanProgress& progress) {
            return detectLivePhotos(*library, candidates, progress);
        },
        [](PhotoItem& item) {
            item.mediaType = PhotoItem::MediaType::livePhoto;
            item.mediaSubtype = PhotoItem::MediaSubtype::livePhoto;
        },
        QStringLiteral("[LivePhotoScan] Found %1 live photos out of %2"), std::move(onProgress),
        std::move(onFinished));
}

} // namespace orvanta
