#pragma once

#include "compression/video_row_values.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QStyledItemDelegate>

namespace orvanta {

struct PhotoItem;

// What the rows of the video list are drawn from: the screen answers for each position.
class VideoRowSource {
public:
    virtual ~VideoRowSource() = default;
    virtual int videoCount() const = 0;
    virtual const PhotoItem& videoAt(int row) const = 0;
    virtual VideoRowValues rowValues(int row) const = 0;
    virtual QImage thumbnailAt(int row) const = 0;
};

// Where the parts of one row lie, for painting and for clicks.
struct VideoRowGeometry {
    enum class Part { none, checkbox, thumbnail, action };

    static constexpr int rowHeight = 66;
    static constexpr int padding = 20;

    QRect row;
    QRect checkbox;
    QRect thumbnail;
    QRect text;
    QRect size;
    QRect action;
    // Inside the action column: the button of "Compress", the cancel control or the menu.
    QRect actionControl;

    static VideoRowGeometry of(const QRect& row, const VideoRowValues& values);
    Part partAt(const QPoint& point, const VideoRowValues& values) const;
};

// Paints one video row: checkbox, thumbnail with its play symbol, name and badges, sizes and the
// action column; nothing per row is a widget.
class VideoRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    VideoRowDelegate(const VideoRowSource& source, QColor accent, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    static QColor toneColor(RowTone tone, const QColor& accent);

private:
    // Made once: a paint of a dozen rows must not build fonts and metrics for every text.
    struct Fonts {
        QFont name, caption, caption2, subheadline;
        QFontMetrics nameMetrics, captionMetrics, caption2Metrics, subheadlineMetrics;
        QFontMetricsF captionMetricsF;
        Fonts();
    };

    void paintThumbnail(QPainter& painter, const QRect& box, const QImage& image) const;
    void paintText(QPainter& painter, const VideoRowGeometry& g, const PhotoItem& item,
                   const VideoRowValues& values) const;
    void paintSizes(QPainter& painter, const QRect& box, const VideoRowValues& values) const;
    void paintAction(QPainter& painter, const VideoRowGeometry& g,
                     const VideoRowValues& values) const;

    const VideoRowSource& m_source;
    QColor m_accent;
    Fonts m_fonts;
};

} // namespace orvanta
