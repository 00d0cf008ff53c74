/*
 * Shows a short list of photos as one row of equal square tiles that scrolls sideways. setPhotos
 * fills the model and asks the thumbnail feed for a pass; scrolling and resizing ask for one too.
 * The feed calls back into wantedTiles, which works out the rows near the viewport and the pixel
 * size they need. Right clicks leave as a signal carrying a photo id, and the wheel is shared with
 * the surrounding page.
 */
#include "ui/places/photo_strip_view.h"

#include "state/app_state.h"
#include "ui/browse/photo_list_model.h"
#include "ui/browse/photo_row_source.h"
#include "ui/browse/photo_tile_actions.h"
#include "ui/browse/photo_tile_delegate.h"
#include "ui/browse/thumbnail_requester.h"

#include <QContextMenuEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace orvanta {

namespace {

constexpr int kSpacing = 8;

// The shared tile at one fixed size.
class FixedTileDelegate final : public PhotoTileDelegate {
public:
    FixedTileDelegate(AppState& appState, ThumbnailRequester* requester, int size, QObject* parent)
        : PhotoTileDelegate(appState, requester, parent)
        , m_size(size)
    {
        setSquareCrop(true);
    }

    // The same answer for every index, which setUniformItemSizes(true) in the strip relies on: Qt
    // may measure one tile and reuse its size for the rest.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {m_size, m_size};
    }

private:
    int m_size;
};

} // namespace

PhotoStripView::PhotoStripView(AppState& appState, int tileSize,
                               std::shared_ptr<ThumbnailSource> thumbnails, QWidget* parent)
    : QListView(parent)
    , m_appState(appState)
    , m_tileSize(tileSize)
    , m_model(new PhotoListModel(appState, PhotoListModel::OwnList{}, this))
    , m_requester(new ThumbnailRequester(
          thumbnails ? std::move(thumbnails) : MediaThumbnailSource::gridTiles(), this))
{
    setModel(m_model);
    setModelColumn(0);
    setItemDelegate(new FixedTileDelegate(appState, m_requester, tileSize, this));
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setUniformItemSizes(true);
    // Item spacing is padding around a tile, so each side gets half of kSpacing.
    setSpacing(kSpacing / 2);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
    // Transparent over the year's plate. A style sheet would do the same but send every tile
    // through the style sheet engine, which costs a strip its frame rate.
    viewport()->setAutoFillBackground(false);
    // The extra 10 pixels hold the padding above and below the tiles; 120 pixel tiles give a strip
    // 130 high.
    setFixedHeight(tileSize + 10);
    // The preview button drawn on the hovered tile opens the full-size viewer.
    PhotoTileActions::attach(*this, appState, {.previewButton = true, .photoMenu = false});

    // The feed calls wantedTiles, so it is created once the model is in place. It starts from the
    // current access generation and then follows each change.
    m_feed = new VisibleThumbnailFeed(*this, m_requester, [this] { return wantedTiles(); });
    m_feed->setGeneration(appState.fileAccessGeneration());
    connect(&appState, &AppState::fileAccessGenerationChanged, m_feed,
            [this] { m_feed->setGeneration(m_appState.fileAccessGeneration()); });
}

PhotoStripView::~PhotoStripView() = default;

// New photos need not scroll or resize the strip, so the feed is scheduled here explicitly.
void PhotoStripView::setPhotos(QList<PhotoItem> photos)
{
    m_model->setPhotos(std::move(photos));
    m_feed->schedule();
}

QString PhotoStripView::idOfRow(int row) const
{
    const PhotoItem* item = m_model->photoAtRow(row);
    return item ? item->id : QString();
}

QList<VisibleThumbnailFeed::Wanted> PhotoStripView::wantedTiles() const
{
    // Device pixels, rounded up so a thumbnail is not short of its tile: 90 at a ratio of 1.25 is
    // 112.5, giving 113.
    const int pixels = int(std::ceil(m_tileSize * devicePixelRatioF()));
    // The tiles in view and one view's width either side.
    const QRect reach =
        viewport()->rect().adjusted(-viewport()->width(), 0, viewport()->width(), 0);
    QList<VisibleThumbnailFeed::Wanted> wants;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // visualRect is in viewport coordinates and so already follows the scroll position. With a
        // viewport 600 wide, tiles touching -600 to 1200 are wanted.
        if (!visualRect(m_model->index(row, 0)).intersects(reach))
            continue;
        if (const PhotoItem* item = m_model->photoAtRow(row))
            wants.append({{ThumbnailSubject::of(*item), pixels}, row});
    }
    return wants;
}

void PhotoStripView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    Q_EMIT photoContextMenuRequested(idOfRow(index.row()), event->globalPos());
    event->accept();
}

void PhotoStripView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    m_feed->schedule();
}

void PhotoStripView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    m_feed->schedule();
}

// A delta of 120 moves the bar back by 120 pixels, as scrolling is per pixel. Ignoring the event
// is what lets Qt offer it to the parent.
void PhotoStripView::wheelEvent(QWheelEvent* event)
{
    // Across with a sideways wheel; a plain wheel is left to the page around the strip.
    if (event->angleDelta().x() != 0) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - event->angleDelta().x());
        event->accept();
        return;
    }
    event->ignore();
}

} // namespace orvanta
