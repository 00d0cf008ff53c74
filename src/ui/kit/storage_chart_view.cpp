/*
 * Turns a StorageInfo into coloured segments and shows them as a ring beside a clickable legend.
 * The same drawn segments feed both, so sectors and rows match by label. Clicks on either side end
 * in toggleSelection(), which keeps the selected label, passes it to the ring for dimming and
 * emits the change signal. New storage figures go through rebuildLegend(), which refreshes the
 * ring and replaces the legend's contents while the selection is kept.
 */
#include "ui/kit/storage_chart_view.h"

#include "common/byte_count_formatter.h"
#include "ui/kit/color_dot.h"
#include "ui/kit/storage_ring.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// A legend row: a clickable line with a colour dot, a label and a byte count.
class LegendRow : public QWidget {
public:
    // The object name carries the label, which is how legendRow() finds the row again.
    LegendRow(const StorageSegment& segment, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("legendRow:") + segment.label);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new ColorDot(segment.color, 8, this), 0, Qt::AlignVCenter);
        row->addWidget(
            new TextLabel(segment.label, TextStyles::systemFont(11), Theme::textSecondary(), this));
        row->addStretch(1);
        auto* size =
            new TextLabel(ByteCountFormatter::string(segment.size),
                          TextStyles::systemFont(11, QFont::Medium), Theme::textPrimary(), this);
        size->setObjectName(QStringLiteral("legendSize"));
        row->addWidget(size);
    }

    // Set by the owner after construction; while it is empty, a click does nothing.
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && onClick)
            onClick();
    }
};

// Empties the layout at once, nested layouts included. Labels placed in a nested layout belong to
// the surrounding widget, not to the layout, so deleting the layout alone would leave them on
// screen; hence the recursion.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            delete w;
            // The item is a separate object from its widget and has been released by takeAt(), so
            // it needs its own delete.
            delete item;
        } else if (QLayout* child = item->layout()) {
            clearLayout(child);
            delete child; // the layout is its own item
        } else {
            delete item;
        }
    }
}

} // namespace

QList<StorageSegment> StorageChartView::chartSegments(const StorageInfo& info)
{
    const QList<StorageSegment> all = {
        {QStringLiteral("Photos"), info.photoSize, rgb(0.4, 0.55, 0.95)},
        {QStringLiteral("Videos"), info.videoSize, rgb(0.65, 0.35, 0.9)},
        {QStringLiteral("Screenshots"), info.screenshotSize, rgb(0.95, 0.55, 0.2)},
        {QStringLiteral("Live Photos"), info.livePhotoSize, rgb(0.3, 0.8, 0.5)},
        {QStringLiteral("Other"), info.otherSize, white(0.25)},
    };
    QList<StorageSegment> kept;
    // Filtering keeps the order of the list above, which is also the order of sectors and legend
    // rows.
    for (const StorageSegment& s : all)
        if (s.size > 0)
            kept.append(s);
    return kept;
}

QList<StorageSegment> StorageChartView::volumeSegments(const StorageInfo& info)
{
    const QList<StorageSegment> all = {
        {QStringLiteral("Used"), info.usedSpace, rgb(0.5, 0.35, 0.9)},
        {QStringLiteral("Free"), info.freeSpace, white(0.1)},
    };
    QList<StorageSegment> kept;
    for (const StorageSegment& s : all)
        if (s.size > 0)
            kept.append(s);
    return kept;
}

QList<StorageSegment> StorageChartView::drawnSegments(const StorageInfo& info)
{
    QList<StorageSegment> segments = chartSegments(info);
    // The volume figures step in when none of the five photo sizes is above zero; a single photo
    // byte is enough to show the photo kinds instead.
    return segments.isEmpty() ? volumeSegments(info) : segments;
}

StorageChartView::StorageChartView(const StorageInfo& storageInfo, QWidget* parent)
    : QWidget(parent)
    , m_storageInfo(storageInfo)
    , m_ring(new StorageRing(this))
    , m_legend(new QVBoxLayout)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    row->addWidget(m_ring, 0, Qt::AlignVCenter);
    m_legend->setSpacing(8);
    m_legend->setContentsMargins(0, 0, 0, 0);
    row->addLayout(m_legend, 1);
    row->setAlignment(m_legend, Qt::AlignVCenter);
    // The ring reports a click without changing its own selection; toggleSelection() decides and
    // sends the result back through setSelection().
    m_ring->onSectorClicked = [this](const QString& label) { toggleSelection(label); };
    rebuildLegend();
}

void StorageChartView::setStorageInfo(const StorageInfo& storageInfo)
{
    // Equal figures leave the existing rows alone, so pointers obtained from legendRow() stay
    // valid in that case.
    if (storageInfo == m_storageInfo)
        return;
    m_storageInfo = storageInfo;
    rebuildLegend();
}

void StorageChartView::toggleSelection(const QString& label)
{
    // Clicking the selected category again clears the selection, and clicking another moves it:
    // Photos, Photos ends with none, while Photos, Videos ends with Videos.
    if (m_selectedCategory == label)
        m_selectedCategory.reset();
    else
        m_selectedCategory = label;
    // The ring is updated before the signal, so a listener that asks sectorOpacity() gets the new
    // state. The legend is not rebuilt here, which keeps the clicked row alive while its handler
    // is running.
    m_ring->setSelection(m_selectedCategory);
    Q_EMIT selectedCategoryChanged();
}

double StorageChartView::sectorOpacity(const QString& label) const
{
    return m_ring->opacityOf(label);
}

QWidget* StorageChartView::legendRow(const QString& label) const
{
    // Rows are created as children of this view, so the search finds them although they sit in a
    // nested layout. A rebuild deletes the returned row.
    return findChild<QWidget*>(QStringLiteral("legendRow:") + label);
}

void StorageChartView::rebuildLegend()
{
    const QList<StorageSegment> segments = drawnSegments(m_storageInfo);
    m_ring->setSegments(segments);
    // The centre text is the size of the whole volume, whereas the sectors divide the sum of the
    // drawn segments. Photos of 30 and videos of 10 fill three quarters and one quarter of the
    // ring even on a volume of 500.
    m_ring->setTotalText(ByteCountFormatter::string(m_storageInfo.totalSpace));
    m_ring->setSelection(m_selectedCategory);

    // Rows are deleted immediately, not on a later turn of the event loop, so this must not run
    // from inside a row's click handler.
    clearLayout(m_legend);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new TextLabel(QStringLiteral("Storage"),
                                    TextStyles::systemFont(13, QFont::DemiBold),
                                    Theme::textPrimary(), this));
    if (m_storageInfo.volumeName) {
        auto* name = new TextLabel(u'(' + *m_storageInfo.volumeName + u')',
                                   TextStyles::systemFont(11), Theme::textTertiary(), this);
        name->setObjectName(QStringLiteral("volumeName"));
        header->addWidget(name);
    }
    header->addStretch(1);
    m_legend->addLayout(header);

    for (const StorageSegment& segment : segments) {
        auto* legendRow = new LegendRow(segment, this);
        const QString label = segment.label;
        // The label is captured by value because the callback outlives this loop and the local
        // segment list.
        legendRow->onClick = [this, label] { toggleSelection(label); };
        m_legend->addWidget(legendRow);
    }

    // Recoverable space is an extra line below the segments: it has no sector in the ring and does
    // not react to clicks.
    if (m_storageInfo.recoverableSpace > 0) {
        auto* recoverable = new QWidget(this);
        recoverable->setObjectName(QStringLiteral("recoverableRow"));
        auto* line = new QHBoxLayout(recoverable);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        const QColor yellow = Theme::systemYellow();
        line->addWidget(new SymbolView(QStringLiteral("sparkles"), 8, yellow, recoverable));
        line->addWidget(new TextLabel(QStringLiteral("Recoverable"), TextStyles::systemFont(11),
                                      withOpacity(yellow, 0.8), recoverable));
        line->addStretch(1);
        line->addWidget(new TextLabel(ByteCountFormatter::string(m_storageInfo.recoverableSpace),
                                      TextStyles::systemFont(11, QFont::Bold), yellow,
                                      recoverable));
        m_legend->addWidget(recoverable);
    }
}

} // namespace orvanta
