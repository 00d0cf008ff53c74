/*
 * Draws Live Photos as rows of one fixed height and schedules thumbnail requests for the rows in
 * view. The list owns the records, the video sizes and the selected ID; its model and delegate
 * keep only a reference to it and read those fields directly. A setter replaces its field and then
 * resets the model or repaints the viewport, so the next paint shows the new values. Scrolling,
 * resizing and new items schedule the feed, which learns what to load from wantedRows. Clicks
 * leave as photoTapped, while the highlighted row changes only through setSelectedID.
 */
#include "ui/cleanup/live_photo_list.h"

#include "common/byte_count_formatter.h"
#include "state/app_state.h"
#include "ui/browse/photo_row_source.h"
#include "ui/browse/photo_tile_actions.h"
#include "ui/browse/photo_tile_geometry.h"
#include "ui/browse/photo_tile_painter.h"
#include "ui/browse/thumbnail_requester.h"
#include "ui/kit/date_text.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QAbstractListModel>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace orvanta {

class LivePhotoList::Model final : public QAbstractListModel, public PhotoRowSource {
public:
    // Only the reference may be stored here: the model is created in the list's initializers
    // before m_items is constructed, so reading records through it at this point would touch an
    // unbuilt member.
    explicit Model(const LivePhotoList& list)
        : m_list(list)
    {
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    void rowsChanged() { Q_EMIT dataChanged(index(0), index(rowCount() - 1)); }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_list.m_items.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // An invalid index has row -1, for which photoAtRow returns null and the caller gets an
        // empty QVariant.
        const PhotoItem* item = photoAtRow(index.row());
        if (!item)
            return {};
        if (role == Qt::DisplayRole || role == PhotoIDRole)
            return item->id;
        if (role == PhotoItemRole)
            return QVariant::fromValue(*item);
        return {};
    }
    const PhotoItem* photoAtRow(int row) const override
    {
        // The pointer goes into the list's own storage, so it must not be kept across a call to
        // setItems.
        return row >= 0 && row < m_list.m_items.size() ? &m_list.m_items[row] : nullptr;
    }

private:
    const LivePhotoList& m_list;
};

class LivePhotoList::Delegate final : public QStyledItemDelegate {
public:
    explicit Delegate(const LivePhotoList& list)
        : m_list(list)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), kRowHeight};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const int row = index.row();
        if (row < 0 || row >= m_list.m_items.size())
            return;
        const PhotoItem& record = m_list.m_items[row];
        // The rows hold copies taken at the last setItems, so their mark may be out of date. The
        // record in AppState decides; the copy is used only when AppState has no record with this
        // ID.
        const PhotoItem* current = m_list.m_appState.photoWithID(record.id);
        const bool marked = current ? current->isMarked : record.isMarked;
        QPainter& p = *painter;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF full(option.rect);
        if (row % 2 == 1)
            p.fillRect(full, white(0.04));
        const QRectF inner = full.adjusted(16, 0, -16, 0);
        // The view's own selection is switched off, so the highlight depends on this ID comparison
        // alone.
        if (record.id == m_list.m_selectedID) {
            QPainterPath shape;
            shape.addRoundedRect(inner, 6, 6);
            p.fillPath(shape, withOpacity(option.palette.color(QPalette::Highlight), 0.15));
        }
        const QRectF content = inner.adjusted(4, 4, -4, -4);

        // Thumbnail, clipped round, with the Live Photo badge in its lower-left corner.
        const QRectF thumb = thumbnailRect(full);
        QPainterPath clip;
        clip.addRoundedRect(thumb, 6, 6);
        p.fillPath(clip, white(0.08));
        const QImage image = m_list.m_requester ? m_list.m_requester->image(record.id) : QImage();
        if (!image.isNull()) {
            p.save();
            p.setClipPath(clip);
            // Expanding fills the square and lets the longer side hang over. A 400 by 300 image
            // becomes about 85.3 by 64, is centered, and loses about 10.7 on the left and right to
            // the clip.
            const QSizeF filled =
                QSizeF(image.size()).scaled(thumb.size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(thumb.center().x() - filled.width() / 2,
                               thumb.center().y() - filled.height() / 2, filled.width(),
                               filled.height()),
                        image);
            p.restore();
        }
        const QRectF badge(thumb.left() + 4, thumb.bottom() - 4 - 16, 16, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(black(0.5));
        p.drawEllipse(badge);
        Symbols::paint(p, badge, u"livephoto", Qt::white, 10, QFont::Bold);

        // Name, sizes and date.
        double x = thumb.right() + 16;
        // A marked row gives up 32 on the right: 22 for the checkmark drawn below and 10 as a gap,
        // so a long name is elided before it reaches the mark.
        const double right = content.right() - (marked ? 32 : 0);
        const QFont name = TextStyles::font(TextStyle::body, QFont::Medium);
        const QFont caption = TextStyles::font(TextStyle::caption);
        const QFont caption2 = TextStyles::font(TextStyle::caption2);
        const QFontMetricsF nameMetrics(name);
        const QFontMetricsF captionMetrics(caption);
        const QFontMetricsF caption2Metrics(caption2);
        const bool dated = record.creationDate.has_value();
        // The text lines are centered as one block. With line heights of 16, 12 and 10 the block
        // is 16 + 4 + 12 + 4 + 10 = 46 high and starts 23 above the middle; without a date it is
        // 32 high.
        const double block = nameMetrics.height() + 4 + captionMetrics.height() +
                             (dated ? 4 + caption2Metrics.height() : 0);
        double y = content.center().y() - block / 2;
        p.setFont(name);
        p.setPen(Theme::textPrimary());
        p.drawText(QRectF(x, y, right - x, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   nameMetrics.elidedText(record.fileName, Qt::ElideMiddle, right - x));
        y += nameMetrics.height() + 4;
        // Draws one symbol with its text and moves the shared x past both, so the next call
        // continues on the same line. With a line height of 14 and text 60 wide, x advances by 14
        // + 4 + 60 + 16 = 94.
        const auto label = [&](const QString& symbol, const QColor& tint, const QString& text) {
            const double side = captionMetrics.height();
            Symbols::paint(p, QRectF(x, y, side, side), symbol, tint, side);
            x += side + 4;
            p.setFont(caption);
            p.setPen(Theme::textSecondary());
            const double width = captionMetrics.horizontalAdvance(text);
            p.drawText(QRectF(x, y, width + 1, side), Qt::AlignLeft | Qt::AlignVCenter, text);
            x += width + 16;
        };
        label(QStringLiteral("photo"), Theme::systemBlue(),
              QStringLiteral("Photo: ") +
                  ByteCountFormatter::string(record.fileSize, ByteCountFormatter::Unit::gigabytes));
        // A record without a known size and one with size zero both yield 0 and get no video
        // label.
        const std::int64_t video = m_list.m_videoSizes.value(record.id, 0);
        if (video > 0)
            label(QStringLiteral("video"), Theme::systemOrange(),
                  QStringLiteral("Video: ") + ByteCountFormatter::string(video));
        if (dated) {
            y += captionMetrics.height() + 4;
            p.setFont(caption2);
            p.setPen(Theme::textTertiary());
            // The labels have moved x to the right, so the date line starts again from the
            // thumbnail's edge.
            p.drawText(
                QRectF(thumb.right() + 16, y, right - thumb.right() - 16, caption2Metrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter, shortDateText(*record.creationDate));
        }
        if (marked)
            Symbols::paint(p, QRectF(content.right() - 22, content.center().y() - 11, 22, 22),
                           u"checkmark.circle.fill", Theme::systemRed(), 20);
        // The pointer over a row shows the button that opens the viewer, as on every tile.
        if (PhotoTileActions::isHovered(m_list, index))
            PhotoTilePainter::paintPreviewButton(p, thumb);
        p.restore();
    }

private:
    const LivePhotoList& m_list;
};

LivePhotoList::LivePhotoList(AppState& appState, ThumbnailRequester* requester, QWidget* parent)
    : QListView(parent)
    , m_appState(appState)
    , m_requester(requester)
    , m_model(new Model(*this))
    , m_delegate(new Delegate(*this))
{
    // A view does not take ownership of its model or delegate, so parenting them here is what
    // deletes them with the list.
    m_model->setParent(this);
    m_delegate->setParent(this);
    setObjectName(QStringLiteral("livePhotoList"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    // Holds because sizeHint gives every row kRowHeight; rows of differing heights would be laid
    // out wrongly with this set.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    // Mouse moves arrive at the viewport, and without tracking they would come only while a button
    // is held, which would leave hovering unnoticed.
    viewport()->setMouseTracking(true);
    PhotoTileActions::attach(*this, appState,
                             {.previewButton = true,
                              .photoMenu = false,
                              .hover = PhotoTileActions::Hover::overItem,
                              .tileRect = [this](const QModelIndex& index) {
                                  return thumbnailRect(QRectF(visualRect(index)));
                              }});
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    viewport()->setAutoFillBackground(false);
    // The signal carries a reference into m_items, so a receiver that keeps the record or causes
    // setItems to run must copy it first.
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.row() >= 0 && index.row() < m_items.size())
            Q_EMIT photoTapped(m_items[index.row()]);
    });
    m_feed = new VisibleThumbnailFeed(*this, requester, [this] { return wantedRows(); });
    // Marks are looked up in AppState during painting, so a changed flag needs a repaint and no
    // new items.
    connect(&appState, &AppState::photoFlagsChanged, viewport(), qOverload<>(&QWidget::update));
}

QRectF LivePhotoList::thumbnailRect(const QRectF& row)
{
    return QRectF(row.left() + 16 + 4, row.top() + 4, 64, 64);
}

void LivePhotoList::setItems(QList<PhotoItem> items)
{
    m_items = std::move(items);
    m_model->reset();
    // Scheduled after the swap, because wantedRows must index the new records.
    m_feed->schedule();
}

void LivePhotoList::setVideoSizes(QHash<QString, std::int64_t> sizes)
{
    m_videoSizes = std::move(sizes);
    // Sizes change only text inside a row, never the number or height of rows, so a repaint is
    // enough.
    viewport()->update();
}

void LivePhotoList::setSelectedID(const QString& id)
{
    m_selectedID = id;
    viewport()->update();
}

void LivePhotoList::setFileAccessGeneration(int generation)
{
    m_feed->setGeneration(generation);
}

QList<int> LivePhotoList::rowsInView() const
{
    QList<int> rows;
    if (m_items.isEmpty())
        return rows;
    const int first = std::max(0, verticalScrollBar()->value() / kRowHeight);
    // The end is capped at the last record, so a viewport taller than the list adds no rows past
    // it. wantedRows relies on this when it indexes m_items without a check.
    const int last = std::min(int(m_items.size()) - 1,
                              (verticalScrollBar()->value() + viewport()->height()) / kRowHeight);
    for (int row = first; row <= last; ++row)
        rows.append(row);
    return rows;
}

QList<VisibleThumbnailFeed::Wanted> LivePhotoList::wantedRows() const
{
    QList<VisibleThumbnailFeed::Wanted> wants;
    for (int row : rowsInView())
        wants.append({{ThumbnailSubject::of(m_items[row]), PhotoTileGeometry::listRowPixels}, row});
    return wants;
}

void LivePhotoList::scrollContentsBy(int dx, int dy)
{
    // The base class moves the content first; the feed is then scheduled because other rows may
    // have come into view.
    QListView::scrollContentsBy(dx, dy);
    m_feed->schedule();
}

void LivePhotoList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    m_feed->schedule();
}

} // namespace orvanta
