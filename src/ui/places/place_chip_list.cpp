/*
 * Shows places as a sideways row of chips, each with a name and a photo count. The model turns
 * clusters into ready-made texts and counts, and holds the selected id apart from them. The
 * delegate measures and paints from the model's roles, so sizeHint and paint must keep using the
 * same fonts and paddings. A click only reports the place's id; the highlight moves when
 * setSelectedID is called on the model.
 */
#include "ui/places/place_chip_list.h"

#include "ui/kit/symbols.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/places/location_cleanup_content.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace orvanta {

namespace {

constexpr qreal kPadX = 10;
constexpr qreal kPadY = 6;
constexpr qreal kSymbolSize = 12;
constexpr qreal kGap = 6;
// Caps a chip's width; paint elides a longer name at the right.
constexpr qreal kMaxTextWidth = 220;

QFont nameFont()
{
    return TextStyles::systemFont(11, QFont::Medium);
}

QFont countFont()
{
    return TextStyles::systemFont(10);
}

} // namespace

// The selected id survives the reset, so a place that is still in the new clusters stays
// highlighted.
void PlaceChipModel::setClusters(const QList<LocationCluster>& clusters)
{
    beginResetModel();
    m_chips.clear();
    m_chips.reserve(clusters.size());
    for (const LocationCluster& cluster : clusters)
        m_chips.append(
            {cluster.id, LocationCleanupContent::placeNameText(cluster), cluster.photos.size()});
    endResetModel();
}

void PlaceChipModel::setSelectedID(const QString& id)
{
    if (id == m_selectedID)
        return;
    // The old id is kept so that both chips repaint: going from "a" to "b" dims the row of "a" and
    // brightens the row of "b". Rows with other ids are left alone.
    const QString previous = std::exchange(m_selectedID, id);
    for (int row = 0; row < m_chips.size(); ++row)
        if (m_chips[row].id == previous || m_chips[row].id == id)
            Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
}

// A flat list: a valid parent is a chip, and chips have no children.
int PlaceChipModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_chips.size());
}

QVariant PlaceChipModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_chips.size())
        return {};
    const Chip& chip = m_chips[index.row()];
    switch (role) {
    case PlaceIDRole:
        return chip.id;
    case Qt::DisplayRole:
    case PlaceNameRole:
        return chip.name;
    case PhotoCountRole:
        return qlonglong(chip.count);
    case SelectedRole:
        // An empty selection matches nothing, not even a chip whose own id is empty.
        return !m_selectedID.isEmpty() && chip.id == m_selectedID;
    case Qt::ToolTipRole:
        return chip.name.toHtmlEscaped();
    default:
        return {};
    }
}

// The wider of the two texts sets the width. For a text 90 wide: 20 + 12 + 6 + 90 = 128, plus 10
// makes 138. In paint the plate is then 129 wide and leaves 91.5 for the text, so it fits without
// being elided.
QSize PlaceChipDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const QFontMetricsF name(nameFont());
    const QFontMetricsF count(countFont());
    const qreal textWidth = std::min(
        kMaxTextWidth,
        std::max(name.horizontalAdvance(index.data(PlaceChipModel::PlaceNameRole).toString()),
                 count.horizontalAdvance(LocationCleanupContent::photoCountText(
                     index.data(PlaceChipModel::PhotoCountRole).toLongLong()))));
    const qreal height = name.height() + 1 + count.height() + 2 * kPadY;
    // 8 points between chips (half on each side), and a point of slack against rounding.
    return QSize(int(std::ceil(2 * kPadX + kSymbolSize + kGap + textWidth)) + 8 + 2,
                 int(std::ceil(height)));
}

void PlaceChipDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const bool selected = index.data(PlaceChipModel::SelectedRole).toBool();
    // Each side gives up 4 for the gap between chips, and a further half point puts the 1 point
    // outline on pixel centres, where it draws sharp.
    const QRectF plate = QRectF(option.rect).adjusted(4.5, 0.5, -4.5, -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(white(selected ? 0.3 : 0.1), 1));
    painter->setBrush(white(selected ? 0.15 : 0.06));
    painter->drawRoundedRect(plate, 8, 8);

    const QFontMetricsF nameMetrics(nameFont());
    const QFontMetricsF countMetrics(countFont());
    // Takes back the plate's half point, so the symbol starts at 4 + 10 = 14 from the left of the
    // item.
    qreal x = plate.left() + kPadX - 0.5;
    Symbols::paint(*painter,
                   QRectF(x, plate.center().y() - kSymbolSize / 2, kSymbolSize, kSymbolSize),
                   u"mappin.circle.fill", Theme::textPrimary(), kSymbolSize);
    x += kSymbolSize + kGap;
    // What is left of the plate after the symbol and the right padding; both lines of text share
    // it.
    const qreal textWidth = plate.right() - kPadX - x;
    const qreal top = plate.top() + kPadY - 0.5;
    painter->setFont(nameFont());
    painter->setPen(Theme::textPrimary());
    painter->drawText(QRectF(x, top, textWidth, nameMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(index.data(PlaceChipModel::PlaceNameRole).toString(),
                                             Qt::ElideRight, textWidth));
    painter->setFont(countFont());
    painter->setPen(Theme::textSecondary());
    painter->drawText(QRectF(x, top + nameMetrics.height() + 1, textWidth, countMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      LocationCleanupContent::photoCountText(
                          index.data(PlaceChipModel::PhotoCountRole).toLongLong()));
    painter->restore();
}

PlaceChipList::PlaceChipList(QWidget* parent)
    : QListView(parent)
    , m_model(new PlaceChipModel(this))
{
    setModel(m_model);
    setItemDelegate(new PlaceChipDelegate(this));
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    // The hidden bar still keeps the scroll range and position, which wheelEvent moves.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // Chips differ in width with their texts, so each one has to be measured.
    setUniformItemSizes(false);
    // Thousands of places are measured a batch at a time, between events.
    setLayoutMode(QListView::Batched);
    // A thousand places take five batches.
    setBatchSize(200);
    // Transparent without a style sheet, which would route every chip through its engine.
    viewport()->setAutoFillBackground(false);
    const QFontMetricsF name(nameFont());
    const QFontMetricsF count(countFont());
    // The same sum as the delegate's height plus 2 points to spare. Change the two together, or
    // chips are cut off.
    setFixedHeight(int(std::ceil(name.height() + 1 + count.height() + 2 * kPadY)) + 2);
    // Selection is switched off in the view, so clicks are the way a choice gets out.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        Q_EMIT placeClicked(index.data(PlaceChipModel::PlaceIDRole).toString());
    });
}

// The vertical delta wins when both are present. The event is accepted even at either end of the
// row, so the page around it does not scroll instead.
void PlaceChipList::wheelEvent(QWheelEvent* event)
{
    // A vertical wheel scrolls the row across.
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta);
    event->accept();
}

} // namespace orvanta
