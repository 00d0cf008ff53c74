/*
 * Shows photos as a wrapping grid of square tiles with a label and, where the method cannot take a
 * photo, a dimmed look and a check mark. The owner pushes in the photos, the selected ids and the
 * method; a click only reports the photo's id, and the selection changes when the owner calls
 * back. The delegate reads this state from the grid while painting, so a change needs just a
 * repaint. Thumbnails are pulled for the rows near the viewport, scheduled anew after new photos,
 * a resize or a scroll.
 */
#include "ui/compression/compression_photo_grid.h"

#include "common/byte_count_formatter.h"
#include "compression/photo_compression_selection.h"
#include "state/app_state.h"
#include "ui/browse/photo_list_model.h"
#include "ui/browse/photo_row_source.h"
#include "ui/browse/photo_tile_actions.h"
#include "ui/browse/photo_tile_delegate.h"
#include "ui/browse/thumbnail_requester.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

namespace orvanta {

namespace {

// Where a photo shows inside its square: fitted, never cropped.
QRectF fittedRect(const QRectF& box, const PhotoItem& item)
{
    // Without known dimensions the photo gets the full square, as there is no ratio to keep.
    if (item.pixelWidth <= 0 || item.pixelHeight <= 0)
        return box;
    QSizeF size(double(item.pixelWidth), double(item.pixelHeight));
    // Scales up as well as down. A photo of 4000 × 3000 in a square of 90 becomes 90 × 67.5, with
    // 11.25 free above and below.
    size.scale(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                  size.width(), size.height());
}

} // namespace

// Lets the base class draw the tile from an altered option, then paints the label and mark over
// it. It holds no copy of the method or selection that could go stale.
class CompressionPhotoGrid::Delegate : public PhotoTileDelegate {
public:
    Delegate(AppState& appState, ThumbnailRequester* requester, CompressionPhotoGrid* grid)
        : PhotoTileDelegate(appState, requester, grid)
        , m_grid(grid)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The same cell size that squareAt assumes, the grid step less the gap; the two must
        // change together.
        return m_grid->gridSize() - QSize(spacing, spacing);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const auto item = currentItem(index);
        if (!item)
            return;
        const CompressionMethod method = m_grid->method();
        const bool unavailable = PhotoCompressionSelection::isUnavailable(*item, method);
        // Only the corner is taken from the option. squareAt works out the rest, so painting and
        // tileRect arrive at the same square.
        const QRectF square = m_grid->squareAt(option.rect.topLeft());
        const QRectF tile = fittedRect(square, *item);

        // Opacity, font and pen are changed below and would otherwise carry over to the tiles
        // painted next.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (unavailable)
            painter->setOpacity(0.6);
        QStyleOptionViewItem look(option);
        // Rounds outwards to whole pixels: a photo from 11.25 to 78.75 gets a rectangle from 11 to
        // 79.
        look.rect = tile.toAlignedRect();
        // The view's own flags don't fit here: its selection mode is off and its hover covers the
        // whole cell. Selection and hover are put back from the grid's ids and the tile actions;
        // focus stays off.
        look.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
        if (m_grid->selection().contains(item->id))
            look.state |= QStyle::State_Selected;
        // The pointer over a tile shows its button that opens the viewer.
        if (PhotoTileActions::isHovered(*m_grid, index))
            look.state |= QStyle::State_MouseOver;
        PhotoTileDelegate::paint(painter, look, index);

        // The label at the bottom.
        const QString label = labelOf(*item, method);
        QFont font = TextStyles::font(TextStyle::caption2);
        painter->setFont(font);
        const QFontMetricsF metrics(font);
        // A label longer than the tile takes two lines.
        const double room = square.width() - 2;
        // In a square of 90 the room is 88. A text 60 wide gives a chip of 68 on one line; one of
        // 100 would need 108, so the chip stops at 88 and takes two lines.
        const bool wraps = metrics.horizontalAdvance(label) + 8 > room;
        const double width = std::min(metrics.horizontalAdvance(label) + 8, room);
        const double height = metrics.height() * (wraps ? 2 : 1) + 2;
        // Centred on the square but placed 4 above the photo's lower edge, so on a narrow portrait
        // photo the chip may reach past its sides.
        const QRectF chip(square.center().x() - width / 2, tile.bottom() - height - 4, width,
                          height);
        // Tests for a missing file first, in the same order as labelOf, so that colour and text
        // agree.
        QColor fill = !item->fileURL ? black(0.45)
                      : unavailable  ? withOpacity(Theme::systemGreen(), 0.5)
                                     : black(0.35);
        QPainterPath path;
        path.addRoundedRect(chip, 3, 3);
        painter->fillPath(path, fill);
        painter->setPen(white());
        painter->drawText(chip.adjusted(2, 0, -2, 0),
                          Qt::AlignCenter | (wraps ? Qt::TextWordWrap : 0), label);

        // Placed in the fitted photo's top right corner, not the square's.
        if (unavailable) {
            const double s = TextStyles::metrics(TextStyle::caption).size;
            Symbols::paint(*painter, QRectF(tile.right() - s - 4, tile.top() + 4, s, s),
                           u"checkmark.circle.fill", Theme::systemGreen(), s);
        }
        painter->restore();
    }

private:
    CompressionPhotoGrid* m_grid;
};

CompressionPhotoGrid::CompressionPhotoGrid(AppState& appState, ThumbnailRequester* requester,
                                           QWidget* parent)
    : QListView(parent)
    , m_appState(appState)
    , m_requester(requester)
    , m_model(new PhotoListModel(appState, PhotoListModel::OwnList{}, this))
    , m_delegate(new Delegate(appState, requester, this))
{
    // List mode with left-to-right flow and wrapping fills one line after another, the order on
    // which the arithmetic in rowsInView rests.
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    // The selection lives in `m_selected`, set by the owner. Qt's own would be a second one,
    // changing on a click before the owner had decided.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(20 - spacing / 2, 8, 20 - spacing / 2, 8);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // tileRect hands over the fitted photo's rectangle, as painted, instead of the whole cell.
    PhotoTileActions::attach(
        *this, appState,
        {.previewButton = true,
         .photoMenu = false,
         .hover = PhotoTileActions::Hover::overTile,
         .tileRect = [this](const QModelIndex& index) { return tileRect(index); }});

    m_feed = new VisibleThumbnailFeed(*this, requester, [this] { return wantedTiles(); },
                                      {.delay = std::chrono::milliseconds(30)});
    // The signal below reports only later changes, so the current generation is passed once by
    // hand.
    m_feed->setGeneration(appState.fileAccessGeneration());
    connect(&appState, &AppState::fileAccessGenerationChanged, m_feed,
            [this] { m_feed->setGeneration(m_appState.fileAccessGeneration()); });
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        const QString id = index.data(PhotoIDRole).toString();
        if (!id.isEmpty())
            Q_EMIT photoClicked(id);
    });
    // Gives the list a grid size before the first resize; until there is one, rowsInView returns
    // nothing.
    updateGrid();
}

CompressionPhotoGrid::~CompressionPhotoGrid() = default;

// A photo without a file URL gets the export text even if the method would also make it
// unavailable.
QString CompressionPhotoGrid::labelOf(const PhotoItem& item, CompressionMethod method)
{
    if (!item.fileURL)
        return QStringLiteral("Export from Photos first");
    if (PhotoCompressionSelection::isUnavailable(item, method))
        return QStringLiteral("Already processed");
    return ByteCountFormatter::string(item.fileSize, ByteCountFormatter::Unit::gigabytes);
}

QRectF CompressionPhotoGrid::squareAt(QPoint cellTopLeft) const
{
    // The cell is the grid's; the tile's square sits at its centre.
    const QRectF cell(cellTopLeft, gridSize() - QSize(spacing, spacing));
    // With a cell 100 wide and a tile of 90, 5 points stay free on each side. There is no vertical
    // offset, because updateGrid makes cells exactly one tile high.
    return QRectF(cell.center().x() - tileSize / 2.0, cell.top(), tileSize, tileSize);
}

// Empty for an index without a photo. visualRect is in viewport coordinates, like the rectangle
// given to the delegate, so the result matches what is painted.
QRectF CompressionPhotoGrid::tileRect(const QModelIndex& index) const
{
    const PhotoItem* item = m_model->photoAtRow(index.row());
    if (!index.isValid() || !item)
        return {};
    return fittedRect(squareAt(visualRect(index).topLeft()), *item);
}

// New rows can appear without a scroll or resize, so thumbnails are requested here too. The
// selection is left alone; ids not in the list simply match no tile.
void CompressionPhotoGrid::setPhotos(QList<PhotoItem> photos)
{
    m_model->setPhotos(std::move(photos));
    m_feed->schedule();
}

// A repaint is enough, since neither the rows nor the cell sizes depend on the selection.
void CompressionPhotoGrid::setSelection(const QSet<QString>& selectedIDs)
{
    if (m_selected == selectedIDs)
        return;
    m_selected = selectedIDs;
    viewport()->update();
}

// The method affects labels, dimming and marks but not the layout, so no new thumbnails or grid
// are needed.
void CompressionPhotoGrid::setMethod(CompressionMethod method)
{
    if (m_method == method)
        return;
    m_method = method;
    viewport()->update();
}

void CompressionPhotoGrid::updateGrid()
{
    // Adaptive columns: as many 90-point cells as fit, widened up to 110 to fill the row.
    // The list keeps room for a scroll bar that may appear.
    const int scrollBar = verticalScrollBar()->isVisible()
                              ? 0
                              : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // A visible bar has already narrowed the viewport, so its width is taken off only while it is
    // hidden. The result is then the same either way, and the bar's appearance does not change the
    // columns. The lower bound covers a viewport narrower than one tile.
    const int available = std::max(tileSize, viewport()->width() - scrollBar - 1);
    const int columns = std::max(1, (available + spacing) / (tileSize + spacing));
    const int cell = std::clamp((available + spacing) / columns - spacing, tileSize, 110);
    const QSize grid(cell + spacing, tileSize + spacing);
    if (gridSize() != grid)
        setGridSize(grid);
}

// Works out the rows from the scroll offset and grid size instead of asking for each item's
// rectangle. The early return also guards the divisions below against an empty grid size.
QList<int> CompressionPhotoGrid::rowsInView() const
{
    QList<int> rows;
    const int count = m_model->rowCount();
    if (count == 0 || gridSize().isEmpty())
        return rows;
    const int columns = std::max(1, viewport()->width() / gridSize().width());
    // The offset is in pixels because the list scrolls per pixel.
    const int top = verticalScrollBar()->value();
    const int firstLine = std::max(0, top / gridSize().height() - 1);
    const int lastLine = (top + viewport()->height()) / gridSize().height() + 1;
    for (int row = firstLine * columns; row < std::min(count, (lastLine + 1) * columns); ++row)
        rows.append(row);
    return rows;
}

QList<VisibleThumbnailFeed::Wanted> CompressionPhotoGrid::wantedTiles() const
{
    QList<VisibleThumbnailFeed::Wanted> wants;
    // Device pixels, rounded up for fractional ratios: 90 at 1.25 is 112.5 and asks for 113.
    const int pixels = int(std::ceil(tileSize * devicePixelRatioF()));
    for (const int row : rowsInView())
        if (const PhotoItem* item = m_model->photoAtRow(row))
            wants.append({{ThumbnailSubject::of(*item), pixels}, row});
    return wants;
}

// The grid is settled before thumbnails are scheduled, as the wanted rows depend on the column
// width.
void CompressionPhotoGrid::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    updateGrid();
    m_feed->schedule();
}

// Scrolling brings in rows that no other event announces, so the wanted tiles are asked for again.
void CompressionPhotoGrid::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    m_feed->schedule();
}

} // namespace orvanta
