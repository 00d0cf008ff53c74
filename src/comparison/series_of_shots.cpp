#include "comparison/series_of_shots.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace orvanta {

namespace {

// The capture time a series can rest on, in ms since 1970: only a date the photo carries
// itself. A file's creation date says when it was copied, and a folder copied in one go would
// chain into one "series" of unrelated photos, as would photos with no date at all.
std::optional<std::int64_t> captureMsecs(const PhotoItem& photo)
{
    const std::optional<QDateTime> taken = photo.ownCaptureDate();
    if (!taken)
        return std::nullopt;
    return taken->toMSecsSinceEpoch();
}

} // namespace

QList<PhotoGroup> groupSeriesOfShots(const QList<PhotoItem>& photos, double timeGap,
                                     ComparisonProgress& progress,
                                     const std::vector<bool>& repeated)
{
    const qsizetype n = photos.size();
    std::vector<std::optional<std::int64_t>> times(static_cast<std::size_t>(n));
    for (qsizetype k = 0; k < n; ++k)
        times[k] = captureMsecs(photos[k]);
    // Photos without a time of their own sort first; they take no part.
    std::vector<qsizetype> sorted(static_cast<std::size_t>(n));
    std::iota(sorted.begin(), sorted.end(), qsizetype{0});
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](qsizetype a, qsizetype b) { return times[a] < times[b]; });

    QList<PhotoGroup> groups;
    QList<PhotoItem> series;
    std::int64_t lastTime = 0;
    auto close = [&] {
        if (series.size() >= 2)
            groups.append(PhotoGroup(series, 1.0, ComparisonMode::seriesOfShots));
        series.clear();
    };
    for (qsizetype p = 0; p < n; ++p) {
        const qsizetype index = sorted[p];
        const bool isRepeat = static_cast<std::size_t>(index) < repeated.size() && repeated[index];
        if (!isRepeat && times[index]) {
            const std::int64_t time = *times[index];
            if (!series.isEmpty()) {
                const double gap = std::abs(static_cast<double>(time - lastTime)) / 1000.0;
                // A NaN or negative gap lets nothing join.
                if (!(timeGap >= gap))
                    close();
            }
            series.append(photos[index]);
            lastTime = time;
        }
        progress.setPhotosProcessed(p + 1);
        progress.setProgress(static_cast<double>(p + 1) / static_cast<double>(n));
    }
    close();
    PhotoGroup::sortBySize(groups);
    return groups;
}

} // namespace orvanta
