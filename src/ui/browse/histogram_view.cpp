/*
 * Measures a photo's colour distribution in the background and paints it as curves. The first show
 * event starts the load; a worker obtains a small render, has its fractions computed and posts
 * them to finish(), which stores the bins, hides the spinner and asks for a repaint. paintEvent()
 * then works from m_histogramData alone. Workers carry copies and a guarded pointer, so the
 * widget's members are touched on the GUI thread only.
 */
#include "ui/browse/histogram_view.h"

#include "common/post_to.h"
#include "sources/hashing_service.h"
#include "sources/metadata_service.h"
#include "sources/photo_library_service.h"
#include "sources/thumbnail_load_limiter.h"
#include "ui/kit/activity_spinner.h"
#include "ui/kit/theme.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

// Exponent applied to the distance between neighbouring points in smoothCurve().
constexpr double kAlpha = 0.5;

struct Channel {
    const char* name;
    QColor color;
};

// The order is relied on twice: makeBins() takes a channel's position as its block in the
// fractions, and paintEvent() pairs curves with colours by index.
QList<Channel> channels()
{
    return {{"Red", Theme::systemRed()},
            {"Green", Theme::systemGreen()},
            {"Blue", Theme::systemBlue()}};
}

// A round upper end for the value axis: 1, 2, 2.5 or 5 times a power of ten.
double niceCeiling(double value)
{
    // Written as a negation so that NaN lands here too. Returning 1 keeps the division in
    // paintEvent() away from zero when all bins are empty.
    if (!(value > 0))
        return 1;
    const double magnitude = std::pow(10.0, std::floor(std::log10(value)));
    // For 0.037 the magnitude is 0.01; 0.01, 0.02 and 0.025 are too small, so the result is 0.05.
    // The tiny tolerance keeps a rounding error from pushing an exact step up to the next one.
    for (double step : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (step * magnitude >= value - 1e-12)
            return step * magnitude;
    return 10 * magnitude;
}

using Finish = std::function<void(QList<float>)>;

void deliver(const QPointer<QObject>& context, const Finish& finish, const QImage& image)
{
    // Once an image is there, the bins are computed and delivered (dropped if the view is gone).
    QList<float> fractions;
    // The bins are computed on the calling worker. A null image leaves the list empty, which is
    // still posted so that finish() can end the load.
    if (!image.isNull())
        fractions = HashingService::displayHistogram(image, HistogramView::kBinsPerChannel);
    postTo(QCoreApplication::instance(), [context, finish, fractions] {
        if (context)
            finish(fractions);
    });
}

} // namespace

HistogramView::HistogramView(PhotoItem item, QWidget* parent)
    : QWidget(parent)
    , m_item(std::move(item))
    , m_spinner(new ActivitySpinner({}, 18, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(100);
}

HistogramView::~HistogramView()
{
    // Ends a wait for a permit. A decode already running completes, and its result is dropped
    // because the guard is null by then.
    m_loading.request_stop();
}

PhotoLibraryService& HistogramView::libraryService()
{
    // Never deleted, since pool threads may still be using it at exit.
    static PhotoLibraryService* service = new PhotoLibraryService();
    return *service;
}

QList<HistogramView::HistogramBin> HistogramView::makeBins(const QList<float>& fractions)
{
    QList<HistogramBin> bins;
    // A short list would be indexed past its end below, so it yields no bins.
    if (fractions.size() < 3 * kBinsPerChannel)
        return bins;
    const QList<Channel> kinds = channels();
    bins.reserve(3 * kBinsPerChannel);
    for (int i = 0; i < kBinsPerChannel; ++i)
        for (int c = 0; c < 3; ++c)
            bins.append({QUuid::createUuid(), i, fractions[c * kBinsPerChannel + i],
                         QString::fromLatin1(kinds[c].name), kinds[c].color});
    return bins;
}

QPainterPath HistogramView::smoothCurve(const QList<QPointF>& points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    auto distance = [](QPointF a, QPointF b) {
        return std::pow(std::hypot(b.x() - a.x(), b.y() - a.y()), kAlpha);
    };
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        // At either end the missing neighbour is replaced by the end point itself, which makes d1
        // or d3 zero and puts that control point on the end point.
        const QPointF p0 = points[std::max<qsizetype>(0, i - 1)];
        const QPointF p1 = points[i];
        const QPointF p2 = points[i + 1];
        const QPointF p3 = points[std::min(points.size() - 1, i + 2)];
        const double d1 = distance(p0, p1);
        const double d2 = distance(p1, p2);
        const double d3 = distance(p2, p3);
        // Two equal points need no segment, as the path already ends there.
        if (d2 == 0)
            continue;
        // The Catmull–Rom tangents as Bézier control points; an end point repeats itself.
        const QPointF c1 =
            d1 == 0 ? p1
                    : (d1 * d1 * p2 - d2 * d2 * p0 + (2 * d1 * d1 + 3 * d1 * d2 + d2 * d2) * p1) /
                          (3 * d1 * (d1 + d2));
        // Mirrors c1, with p3 in the place of p0. When all three distances are equal, c1 comes to
        // p1 + (p2 - p0) / 6 and c2 to p2 - (p3 - p1) / 6, so the curve passes each inner point
        // parallel to the line between its neighbours.
        const QPointF c2 =
            d3 == 0 ? p2
                    : (d3 * d3 * p1 - d2 * d2 * p3 + (2 * d3 * d3 + 3 * d3 * d2 + d2 * d2) * p2) /
                          (3 * d3 * (d3 + d2));
        path.cubicTo(c1, c2, p2);
    }
    return path;
}

void HistogramView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Hiding and showing the view again must not start a second load.
    if (!m_started) {
        m_started = true;
        startLoading();
    }
}

void HistogramView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_spinner->setGeometry(rect());
}

void HistogramView::startLoading()
{
    const QPointer<QObject> guard(this);
    const std::stop_token stop = m_loading.get_token();
    // Holds a bare `this`, so it may run only after deliver() has checked the guard on the GUI
    // thread.
    const Finish finish = [this](QList<float> fractions) { this->finish(std::move(fractions)); };
    if (m_item.fileURL) {
        if (stop.stop_requested())
            return;
        const QString path = m_item.fileURL->toLocalFile();
        ThumbnailLoadLimiter::shared().acquirePermit(
            stop, [stop, guard, finish, path](bool granted) {
                if (!granted)
                    return;
                // A permit granted after the stop has to be returned here, since no worker will do
                // it.
                if (stop.stop_requested()) {
                    ThumbnailLoadLimiter::shared().releasePermit();
                    return;
                }
                (void)QtConcurrent::run([guard, finish, path] {
                    QImage image;
                    try {
                        // A throwing decode must still reach the release below, so it is turned
                        // into a null image.
                        image = MetadataService::decodedThumbnail(path, kRenderSize);
                    } catch (...) {
                        image = {};
                    }
                    // Released before the bins are computed, as only the decode needs the permit.
                    ThumbnailLoadLimiter::shared().releasePermit();
                    deliver(guard, finish, image);
                });
            });
        return;
    }
    if (!m_item.assetIdentifier) {
        m_finished = true; // nothing to measure: the spinner stays
        return;
    }
    const QString asset = *m_item.assetIdentifier;
    (void)QtConcurrent::run([stop, guard, finish, asset] {
        const std::optional<QImage> image = libraryService().requestThumbnail(
            asset, QSizeF(kRenderSize, kRenderSize), ImageDeliveryMode::highQualityFormat, true,
            PhotoLibraryService::kDefaultThumbnailTimeout, stop);
        deliver(guard, finish, image.value_or(QImage()));
    });
}

void HistogramView::finish(QList<float> fractions)
{
    // Set before the test, so a load without an image counts as ended too.
    m_finished = true;
    if (fractions.isEmpty())
        return; // no image: the spinner stays
    m_histogramData = makeBins(fractions);
    m_spinner->hide();
    update();
}

void HistogramView::paintEvent(QPaintEvent*)
{
    if (m_histogramData.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The inset of one pixel leaves room for the outlines at the widget's edges.
    const QRectF plot = QRectF(rect()).adjusted(1, 1, -1, -1);
    float highest = 0;
    for (const HistogramBin& bin : m_histogramData)
        highest = std::max(highest, bin.value);
    // All channels share one axis, so their heights can be compared. A highest bin of 0.12 gives a
    // top of 0.2 and reaches 60% of the height.
    const double top = niceCeiling(highest);

    const QList<Channel> kinds = channels();
    QList<QPainterPath> curves;
    for (const Channel& channel : kinds) {
        QList<QPointF> points;
        for (const HistogramBin& bin : m_histogramData) {
            // Filtering keeps the bin order, so the points of a curve run from left to right.
            if (bin.channel != QLatin1String(channel.name))
                continue;
            // Dividing by 31 puts bin 0 on the left edge and bin 31 on the right edge.
            const double x = plot.left() + plot.width() * bin.bin / (kBinsPerChannel - 1);
            const double y = plot.bottom() - plot.height() * std::clamp(bin.value / top, 0.0, 1.0);
            points.append({x, y});
        }
        curves.append(smoothCurve(points));
    }
    for (qsizetype c = 0; c < curves.size(); ++c) {
        QPainterPath area = curves[c];
        if (area.isEmpty())
            continue;
        // The curve ends at the right edge, so the outline drops to the baseline, runs back left
        // and closes.
        area.lineTo(plot.right(), plot.bottom());
        area.lineTo(plot.left(), plot.bottom());
        area.closeSubpath();
        painter.fillPath(area, withOpacity(kinds[c].color, 0.3));
    }
    // A second pass, so that no channel's fill covers another channel's line.
    for (qsizetype c = 0; c < curves.size(); ++c) {
        QPen pen(kinds[c].color, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.strokePath(curves[c], pen);
    }
}

} // namespace orvanta
