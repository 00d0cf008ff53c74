#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace orvanta {

class AppState;
class BlurDetectionService;
class PhotoLibraryService;

// "[BlurScan] n=8 min=0.0 p10=0.0 p25=12.5 median=48.1 p75=70.2 p90=100.0 max=100.0 below15=3":
// the spread of one scan's scores, positions counted from 0 with divisions rounded down (p75 is
// v[3n/4]), values with one decimal and a full stop whatever the user's locale. Empty for no
// scores.
QString blurScanSummary(const QHash<QString, double>& scores);

// Measures the sharpness of the state's photos (videos left out) on a worker, 8 at a time, then
// replaces the state's blur scores with the result, sets their version
// (BlurDetectionService::kScoreVersion) and logs the summary line when there are scores. Like the
// other cleanup scans it outlives its screen: `view` hears of progress (measured, total) and the
// end only while it lives; the state is written while it lives. The services default to the
// application's.
void startBlurScan(AppState* state, QObject* view,
                   std::function<void(qint64 measured, qint64 total)> onProgress,
                   std::function<void()> onFinished,
                   std::shared_ptr<BlurDetectionService> service = {},
                   std::shared_ptr<PhotoLibraryService> library = {});

} // namespace orvanta
