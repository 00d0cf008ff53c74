/*
 * Paints byte counts as a strip of rounded, coloured pieces and builds a legend beneath it. New
 * data is stored first; rebuild() then hands the total to the strip, asks for a repaint and
 * replaces the legend entries. While painting, the strip reads the segments back from its owner
 * and gets their widths from pieceWidths(). The total is the strip's own copy, so it has to be
 * passed on whenever the segments change.
 */
#include "ui/kit/storage_bar.h"

#include "common/byte_count_formatter.h"
#include "ui/kit/color_dot.h"
#include "ui/kit/shapes.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace orvanta {

namespace {

class BarStrip : public QWidget {
public:
    BarStrip(const StorageBar* owner, qreal height, QWidget* parent)
        : QWidget(parent)
        , m_owner(owner)
        , m_height(height)
    {
        // A fractional height is rounded up for the widget, 7.5 to 8, while painting keeps to 7.5;
        // a negative one becomes 0.
        setFixedHeight(static_cast<int>(std::ceil(std::max<qreal>(0, height))));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    void setTotal(std::int64_t total) { m_total = total; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QRectF bounds(0, 0, width(), m_height);
        // Besides rounding the ends, the clip cuts what runs past the right edge: gaps and the
        // 2-wide minimum come on top of proportional widths that may already fill the bar.
        painter.setClipPath(Shapes::continuousRoundedRect(bounds, m_height * 0.25));
        painter.setPen(Qt::NoPen);
        const auto& segments = m_owner->segments();
        const auto widths = StorageBar::pieceWidths(segments, m_total, bounds.width());
        qreal x = 0;
        bool first = true;
        for (int i = 0; i < segments.size(); ++i) {
            // widths has one entry per segment, so one index serves both lists; a skipped segment
            // adds no gap.
            if (!widths[i])
                continue;
            if (!first)
                x += 1; // spacing between pieces
            first = false;
            painter.setBrush(segments[i].color);
            painter.drawPath(Shapes::continuousRoundedRect(QRectF(x, 0, *widths[i], m_height), 2));
            x += *widths[i];
        }
    }

private:
    const StorageBar* m_owner;
    qreal m_height;
    std::int64_t m_total = 0;
};

} // namespace

QList<std::optional<qreal>> StorageBar::pieceWidths(const QList<StorageSegment>& segments,
                                                    std::int64_t totalSize, qreal barWidth)
{
    QList<std::optional<qreal>> widths;
    for (const StorageSegment& segment : segments) {
        if (totalSize <= 0) {
            widths.append(std::nullopt);
            continue;
        }
        const double fraction = static_cast<double>(segment.size) / static_cast<double>(totalSize);
        // With a total of 1000, a size of 5 is exactly 0.005 and gets no piece. A size of 6 in a
        // bar 200 wide would be 1.2 wide and is raised to 2.
        if (!(fraction > 0.005)) {
            widths.append(std::nullopt);
            continue;
        }
        widths.append(std::max<qreal>(fraction * barWidth, 2));
    }
    return widths;
}

StorageBar::StorageBar(QList<StorageSegment> segments, std::int64_t totalSize, qreal height,
                       QWidget* parent)
    : QWidget(parent)
    , m_segments(std::move(segments))
    , m_totalSize(totalSize)
    , m_height(height)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* bar = new BarStrip(this, height, this);
    bar->setObjectName(QStringLiteral("storageBarStrip"));
    m_bar = bar;
    column->addWidget(m_bar);
    m_legend = new QWidget(this);
    m_legend->setObjectName(QStringLiteral("storageBarLegend"));
    auto* legendLayout = new QHBoxLayout(m_legend);
    legendLayout->setContentsMargins(0, 0, 0, 0);
    legendLayout->setSpacing(16);
    column->addWidget(m_legend, 0, Qt::AlignLeft);
    // Needs the strip, the legend and the legend's layout in place, so it comes last.
    rebuild();
}

void StorageBar::setSegments(QList<StorageSegment> segments, std::int64_t totalSize)
{
    m_segments = std::move(segments);
    m_totalSize = totalSize;
    rebuild();
}

QStringList StorageBar::legendLabels() const
{
    QStringList labels;
    for (const StorageSegment& s : m_segments)
        if (s.size >= 1)
            labels.append(s.label);
    return labels;
}

void StorageBar::rebuild()
{
    static_cast<BarStrip*>(m_bar)->setTotal(m_totalSize);
    m_bar->update();

    auto* layout = static_cast<QHBoxLayout*>(m_legend->layout());
    // takeAt() gives up ownership of the item, and deleting an item does not delete its widget, so
    // both are deleted here. The entry's dot, labels and inner layout go with it as its children.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const StorageSegment& segment : m_segments) {
        // The same limit as in legendLabels(). It is independent of the piece widths, so 5 bytes
        // of 1000 have a legend entry but no piece.
        if (segment.size < 1)
            continue;
        auto* entry = new QWidget(m_legend);
        entry->setObjectName(QStringLiteral("legendEntry:") + segment.label);
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(new ColorDot(segment.color, 8, entry), 0, Qt::AlignVCenter);
        row->addWidget(new TextLabel(segment.label, TextStyles::font(TextStyle::caption),
                                     Theme::textSecondary(), entry));
        row->addWidget(new TextLabel(ByteCountFormatter::string(segment.size),
                                     TextStyles::font(TextStyle::caption, QFont::Medium),
                                     Theme::textPrimary(), entry));
        layout->addWidget(entry);
    }
}

} // namespace orvanta
