#pragma once

#include "model/photo_item.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QUuid>
#include <QWidget>

#include <stop_token>

namespace orvanta {

class ActivitySpinner;
class PhotoLibraryService;

// The red, green and blue brightness of a photo as three overlaid smooth curves of 32 bins,
// measured on a 256-pixel render of it. Loads once, when first shown, off the GUI thread (a
// file decode holds a permit of the shared thumbnail limiter); shows a spinner until the bins
// are there, and for good when the photo cannot be read.
class HistogramView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBinsPerChannel = 32;
    static constexpr int kRenderSize = 256;

    struct HistogramBin {
        QUuid id;
        int bin = 0;
        float value = 0;
        QString channel; // "Red", "Green" or "Blue"
        QColor color;
    };

    explicit HistogramView(PhotoItem item, QWidget* parent = nullptr);
    ~HistogramView() override;

    const QList<HistogramBin>& histogramData() const { return m_histogramData; }
    // True once the load has ended, with bins or without.
    bool hasFinishedLoading() const { return m_finished; }

    // The 96 bins of 3 × 32 fractions (red bins 0–31, then green, then blue), ordered by bin
    // and within a bin red, green, blue, each with a new id.
    static QList<HistogramBin> makeBins(const QList<float>& fractions);
    // A centripetal Catmull–Rom curve (α 0.5) through the points, as cubic Béziers.
    static QPainterPath smoothCurve(const QList<QPointF>& points);

    // The one library service of every histogram, made on first use.
    static PhotoLibraryService& libraryService();

    QSize sizeHint() const override { return {300, 100}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startLoading();
    void finish(QList<float> fractions);

    PhotoItem m_item;
    QList<HistogramBin> m_histogramData;
    bool m_started = false;
    bool m_finished = false;
    std::stop_source m_loading;
    ActivitySpinner* m_spinner;
};

} // namespace orvanta
