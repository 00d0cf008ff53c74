/*
 * Copies the non-video photos on the calling thread, has a pool worker score that copy, then hands
 * the scores to the state. Progress travels through a post box made for the view, while the end
 * runs in a continuation tied to the state, so the scores are stored even when the view is gone.
 * The summary function turns the finished scores into the console line.
 */
#include "cleanup/blur_scan.h"

#include "common/post_to.h"
#include "common/when_finished.h"
#include "comparison/blur_detection_service.h"
#include "sources/photo_library_service.h"
#include "state/app_state.h"

#include <QPointer>
#include <QtConcurrent>

#include <algorithm>
#include <vector>

namespace orvanta {

QString blurScanSummary(const QHash<QString, double>& scores)
{
    if (scores.isEmpty())
        return {};
    std::vector<double> v(scores.cbegin(), scores.cend());
    std::sort(v.begin(), v.end());
    // At least 1 here, so every index used below exists. With n=8 the divisions give p10=v[0],
    // p25=v[2], median=v[4], p75=v[6] and p90=v[7], which makes p10 equal min and p90 equal max in
    // small sets.
    const std::size_t n = v.size();
    const auto at = [&](std::size_t i) { return QString::number(v[i], 'f', 1); };
    // Compares the unrounded score: 14.96 prints as 15.0 and still counts as below 15.
    const auto below15 = std::count_if(v.cbegin(), v.cend(), [](double s) { return s < 15; });
    // Each arg call fills the lowest markers left, so the order matters: n takes %1, the seven
    // strings take %2 to %8 together, the count takes %9.
    return QStringLiteral("[BlurScan] n=%1 min=%2 p10=%3 p25=%4 median=%5 p75=%6 p90=%7 max=%8 "
                          "below15=%9")
        .arg(n)
        .arg(at(0), at(n / 10), at(n / 4), at(n / 2), at((3 * n) / 4), at((9 * n) / 10), at(n - 1))
        .arg(below15);
}

void startBlurScan(AppState* state, QObject* view, std::function<void(qint64, qint64)> onProgress,
                   std::function<void()> onFinished, std::shared_ptr<BlurDetectionService> service,
                   std::shared_ptr<PhotoLibraryService> library)
{
    if (!service)
        service = std::make_shared<BlurDetectionService>();
    if (!library)
        library = std::make_shared<PhotoLibraryService>();
    QList<PhotoItem> photos;
    for (const PhotoItem& item : state->photos())
        if (item.mediaType != PhotoItem::MediaType::video)
            photos.append(item);
    const std::shared_ptr<PostBox> progressBox = PostBox::to(view);
    // The closure owns the copied list and shares both services, so they live as long as the
    // worker needs them. It never touches the state.
    auto future =
        QtConcurrent::run([service, library, photos = std::move(photos), progressBox, onProgress] {
            return service->scanBlurScores(photos, library.get(), 8,
                                           [&](std::int64_t measured, std::int64_t total) {
                                               progressBox->post([onProgress, measured, total] {
                                                   if (onProgress)
                                                       onProgress(measured, total);
                                               });
                                           });
        });
    const QPointer<QObject> viewGuard(view);
    whenFinished(future, state,
                 [state, viewGuard, onFinished = std::move(onFinished)](QHash<QString, double> s) {
                     if (!s.isEmpty())
                         qInfo().noquote() << blurScanSummary(s);
                     // Comes after the summary because the move gives the scores away. An empty
                     // result is stored too and replaces the earlier scores.
                     state->setBlurScores(std::move(s));
                     state->setBlurScoreVersion(BlurDetectionService::kScoreVersion);
                     // A view that was null from the start counts as gone: the scores are stored,
                     // but onFinished is not called.
                     if (viewGuard && onFinished)
                         onFinished();
                 });
}

} // namespace orvanta
