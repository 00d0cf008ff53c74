/*
 * Shows photos in collapsible sections, with headers drawn by a delegate and real button widgets
 * placed over them. relayout() turns the model's photos into cell heights and builds the section
 * layout; painting, hit testing and button placement then read that layout in content coordinates
 * and subtract or add the vertical scroll offset. Layout rows are used directly as model rows, so
 * both must number the photos in the same order. Whatever moves the sections or the viewport has
 * to end in placeButtons(), because the buttons do not follow the painted headers by themselves.
 */
#include "ui/browse/sectioned_photo_grid_view.h"

#include "model/photo_item.h"
#include "ui/browse/photo_tile_geometry.h"
#include "ui/browse/photo_tile_painter.h"
#include "ui/browse/sectioned_photo_model.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvanta {

QRect SectionHeaderDelegate::buttonRect(const QRect& header, const QAbstractButton& button) const
{
    // QRect::right() is the last pixel inside, hence the + 1: in a header 300 wide from x = 0, a
    // button 60 wide starts at 299 - 12 - 60 + 1 = 228 and leaves 12 pixels free.
    const QSize size = button.sizeHint();
    return QRect(header.right() - 12 - size.width() + 1,
                 header.top() + (header.height() - size.height()) / 2, size.width(), size.height());
}

SectionedPhotoGridView::SectionedPhotoGridView(const Spec& spec, QWidget* parent)
    : PhotoTileGridView(parent)
    , m_spec(spec)
{
}

// The pooled buttons are children of the viewport, so Qt deletes them with it.
SectionedPhotoGridView::~SectionedPhotoGridView() = default;

void SectionedPhotoGridView::setSectionedModel(SectionedPhotoModel* model)
{
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, this, nullptr);
    // Set before the base call because Qt's setModel() resets the view, and reset() here lays out
    // from m_model.
    m_model = model;
    PhotoTileGridView::setModel(model);
    relayout();
}

// The pooled buttons were made and bound by the previous delegate, so they are deleted and
// placeButtons() asks the new one for its own. The delegate is used again at each paint and
// placement and must stay alive while it is set. With null, neither headers nor buttons appear.
void SectionedPhotoGridView::setHeaderDelegate(const SectionHeaderDelegate* delegate)
{
    m_headers = delegate;
    for (PooledButton& slot : m_buttons)
        delete slot.button;
    m_buttons.clear();
    placeButtons();
    viewport()->update();
}

void SectionedPhotoGridView::setExpanded(const std::vector<bool>& expanded)
{
    m_expanded = expanded;
    m_layout.setExpanded(m_expanded);
    forgetHover();
    forgetPress();
    // Comes before placeButtons(), which reads the scroll offset: closing sections can shorten the
    // content and so move it.
    updateGeometries();
    placeButtons();
    scheduleWanted();
    viewport()->update();
}

double SectionedPhotoGridView::cellWidth() const
{
    // Takes off the column's padding just as SectionedGridLayout::build() does, so this equals the
    // width the cells are given there. It depends only on the viewport and the spec, so relayout()
    // can use it before building.
    return RowGridLayout::cellWidthFor(
        std::max(1.0, viewport()->width() - 2 * m_spec.layout.padding), m_spec.layout.grid);
}

int SectionedPhotoGridView::requestPixels() const
{
    return PhotoTileGeometry::requestPixels(
        PhotoTileGeometry::clampedSize(cellWidth() - 2 * m_spec.tileInset));
}

int SectionedPhotoGridView::wantedPixels() const
{
    // Tested separately because cellWidth() clamps its input to at least 1 and so would report a
    // width even with no room between the paddings.
    return viewport()->width() <= 2 * m_spec.layout.padding ? 0 : requestPixels();
}

void SectionedPhotoGridView::relayout()
{
    const double width = viewport()->width();
    const double tile = PhotoTileGeometry::clampedSize(cellWidth() - 2 * m_spec.tileInset);
    // What a cell holds besides the tile; tileRect() takes the same amounts off again. With an
    // inset of 4 and a caption of 20, a tile 100 high gets a cell of 128, from which tileRect()
    // removes 4 above and 24 below.
    const double extra = 2 * m_spec.tileInset + m_spec.captionHeight;
    std::vector<std::vector<double>> heights;
    const int sections = m_model ? m_model->sectionCount() : 0;
    heights.resize(std::size_t(sections));
    for (int s = 0; s < sections; ++s) {
        const QList<PhotoItem>& items = m_model->section(s);
        auto& column = heights[std::size_t(s)];
        column.reserve(std::size_t(items.size()));
        for (const PhotoItem& item : items)
            column.push_back(PhotoTileGeometry::tileHeight(item, tile, m_spec.squareCrop) + extra);
    }
    m_layout.build(heights, width, m_spec.layout);
    // build() has opened every section, so the remembered state is applied again. Sections without
    // an entry start open: one stored false and three sections give closed, open, open.
    if (m_expanded.size() < std::size_t(sections))
        m_expanded.resize(std::size_t(sections), true);
    m_layout.setExpanded(m_expanded);
    // Recorded before updateGeometries(), which may change the scroll bars and so resize the
    // viewport; resizeEvent() compares with this value to decide whether to lay out again.
    m_laidOutWidth = width;
    forgetHover();
    m_hoveredHeader.reset();
    updateGeometries();
    placeButtons();
    scheduleWanted();
    viewport()->update();
}

void SectionedPhotoGridView::reset()
{
    PhotoTileGridView::reset();
    relayout();
}

void SectionedPhotoGridView::doItemsLayout()
{
    PhotoTileGridView::doItemsLayout();
    relayout();
}

QRectF SectionedPhotoGridView::tileRect(int row) const
{
    const QRectF cell = m_layout.itemRect(row);
    // A row in a closed section, or one out of range, has no cell; shrinking its empty rectangle
    // would give negative sizes.
    if (cell.isEmpty())
        return cell;
    const double inset = m_spec.tileInset;
    return cell.adjusted(inset, inset, -inset, -inset - m_spec.captionHeight);
}

std::optional<int> SectionedPhotoGridView::tileAt(QPointF point) const
{
    const auto row = m_layout.itemAt(point);
    // The cell also covers the inset and the caption, and a point there counts as no tile.
    if (row && tileRect(*row).contains(point))
        return row;
    return std::nullopt;
}

QRect SectionedPhotoGridView::headerRectInViewport(int section) const
{
    // Rounded outwards, so a repaint of this rectangle covers the header's fractional edges.
    return m_layout.headerRect(section).translated(0, -verticalOffset()).toAlignedRect();
}

// Follows the order of the pool, which can differ from the order on screen once buttons have been
// reused.
QList<QAbstractButton*> SectionedPhotoGridView::visibleButtons() const
{
    QList<QAbstractButton*> buttons;
    for (const PooledButton& slot : m_buttons)
        if (slot.section >= 0)
            buttons.append(slot.button);
    return buttons;
}

QAbstractButton* SectionedPhotoGridView::buttonOfSection(int section) const
{
    for (const PooledButton& slot : m_buttons)
        if (slot.section == section)
            return slot.button;
    return nullptr;
}

// Gives each header in view a button from a pool that grows only when no button is free, so its
// size follows the most headers seen at once, not the number of sections. It first frees the slots
// whose header left the view, then finds or makes a button for each wanted section, and finally
// hides the unused ones. A slot with section -1 is free.
void SectionedPhotoGridView::placeButtons()
{
    if (!m_headers) {
        return;
    }
    const double top = verticalOffset();
    std::vector<int> sections;
    m_layout.sectionsIn(top, top + viewport()->height(), sections);
    std::vector<int> wanted;
    // sectionsIn() also reports sections of which only the grid is in view; those need no button.
    for (int s : sections)
        if (m_layout.headerRect(s).bottom() >= top &&
            m_layout.headerRect(s).top() <= top + viewport()->height())
            wanted.push_back(s);
    const auto isWanted = [&](int s) {
        return std::find(wanted.begin(), wanted.end(), s) != wanted.end();
    };
    // Buttons keep the section they hold while it stays in view; the others are free.
    for (PooledButton& slot : m_buttons)
        if (slot.section >= m_layout.sectionCount() || !isWanted(slot.section))
            slot.section = -1;
    for (int s : wanted) {
        PooledButton* holder = nullptr;
        for (PooledButton& slot : m_buttons)
            if (slot.section == s)
                holder = &slot;
        if (!holder) {
            for (PooledButton& slot : m_buttons)
                if (slot.section < 0 && !holder)
                    holder = &slot;
        }
        if (!holder) {
            QAbstractButton* button = m_headers->makeButton();
            // Without a button the pass ends here; no slot is free at this point, so none is
            // waiting to be hidden.
            if (!button)
                return;
            button->setParent(viewport());
            m_buttons.push_back({button, -1});
            const std::size_t index = m_buttons.size() - 1;
            // Captures the slot's index and reads its section at the click, since the same button
            // serves different sections over time. Slots are never removed one by one, so the
            // index stays valid while the button lives.
            connect(button, &QAbstractButton::clicked, this, [this, index] {
                if (index < m_buttons.size() && m_buttons[index].section >= 0)
                    Q_EMIT headerButtonClicked(m_buttons[index].section);
            });
            holder = &m_buttons.back();
        }
        // Binding happens only when the slot changes section; a button whose header merely scrolls
        // is just moved.
        if (holder->section != s) {
            holder->section = s;
            m_headers->bindButton(*holder->button, s);
        }
        holder->button->setGeometry(
            m_headers->buttonRect(headerRectInViewport(s), *holder->button));
        // Needed for new buttons too, as setParent() leaves a widget hidden.
        holder->button->show();
    }
    for (PooledButton& slot : m_buttons)
        if (slot.section < 0)
            slot.button->hide();
}

void SectionedPhotoGridView::paintEvent(QPaintEvent* event)
{
    if (!m_model)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = event->rect();
    const double top = verticalOffset();
    // The ring is stroked along the tile's outline and reaches outside it, so the band is widened
    // to include tiles just beyond the area. For an area of y 0 to 99 at offset 200 it runs from
    // 197 to 303; the + 1 below makes up for QRect::bottom() being the last pixel inside.
    const double bandTop = top + area.top() - PhotoTilePainter::ringWidth;
    const double bandBottom = top + area.bottom() + 1 + PhotoTilePainter::ringWidth;

    std::vector<int> sections;
    m_layout.sectionsIn(bandTop, bandBottom, sections);
    for (int s : sections) {
        const QRectF grid = m_layout.gridRect(s).translated(0, -top);
        // The rectangle of a closed section stays empty when translated, so only open sections get
        // a background. Backgrounds and headers are painted before the tiles, which therefore lie
        // on top.
        if (!grid.isEmpty() && m_spec.gridBackground.alpha() > 0) {
            QPainterPath shape;
            shape.addRoundedRect(grid, m_spec.gridCornerRadius, m_spec.gridCornerRadius);
            painter.fillPath(shape, m_spec.gridBackground);
        }
        if (m_headers) {
            painter.save();
            m_headers->paintHeader(painter, m_layout.headerRect(s).translated(0, -top), s,
                                   m_layout.isExpanded(s), m_hoveredHeader == s);
            painter.restore();
        }
    }

    if (!itemDelegate())
        return;
    std::vector<int> rows;
    m_layout.itemsIn(bandTop, bandBottom, rows);
    QStyleOptionViewItem option = plainTileOption();
    const QStyle::State base = option.state;
    for (int row : rows) {
        const PhotoItem* item = m_model->photoAtRow(row);
        option.rect = itemRectInViewport(row).toRect();
        // The option is shared by all rows, so its state starts over here; otherwise one hovered
        // or selected tile would mark those after it.
        option.state = base;
        if (hoveredRow() == row)
            option.state |= QStyle::State_MouseOver;
        if (m_isSelected && item && m_isSelected(item->id))
            option.state |= QStyle::State_Selected;
        itemDelegate()->paint(&painter, option, m_model->index(row, 0));
        if (m_captionPainter && item && m_spec.captionHeight > 0) {
            const QRectF tile = itemRectInViewport(row);
            painter.save();
            m_captionPainter(painter,
                             QRectF(tile.left(), tile.bottom(), tile.width(), m_spec.captionHeight),
                             *item);
            painter.restore();
        }
    }
}

void SectionedPhotoGridView::resizeEvent(QResizeEvent* event)
{
    PhotoTileGridView::resizeEvent(event);
    // Column widths and tile heights depend on the width alone. A change of height only alters the
    // scroll range and which headers are in view.
    if (viewport()->width() != m_laidOutWidth)
        relayout();
    else {
        updateGeometries();
        placeButtons();
    }
    scheduleWanted();
}

void SectionedPhotoGridView::scrollContentsBy(int dx, int dy)
{
    PhotoTileGridView::scrollContentsBy(dx, dy);
    // Another header may now lie under a resting pointer; the next mouse move finds it.
    m_hoveredHeader.reset();
    placeButtons();
}

void SectionedPhotoGridView::mousePressEvent(QMouseEvent* event)
{
    m_pressedHeader.reset();
    if (event->button() == Qt::LeftButton) {
        const QPointF content = event->position() + QPointF(0, verticalOffset());
        if (const auto header = m_layout.headerAt(content)) {
            m_pressedHeader = header;
            // A press on a header is kept from the base class, so it cannot also begin a press on
            // a tile.
            forgetPress();
            return;
        }
    }
    PhotoTileGridView::mousePressEvent(event);
}

void SectionedPhotoGridView::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared whatever the outcome, so one press gives at most one click. The click counts only if
    // the left button is released over the same header; released elsewhere, headerAt() gives
    // another section or nothing, and the event is still used up.
    if (const auto pressed = std::exchange(m_pressedHeader, std::nullopt)) {
        const QPointF content = event->position() + QPointF(0, verticalOffset());
        if (event->button() == Qt::LeftButton && m_layout.headerAt(content) == pressed)
            Q_EMIT headerClicked(*pressed);
        return;
    }
    PhotoTileGridView::mouseReleaseEvent(event);
}

void SectionedPhotoGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF content = event->position() + QPointF(0, verticalOffset());
    const auto header = m_layout.headerAt(content);
    if (header != m_hoveredHeader) {
        // Both the header left and the one entered are repainted, since paintHeader() is told
        // which one is hovered.
        if (m_hoveredHeader)
            viewport()->update(headerRectInViewport(*m_hoveredHeader));
        m_hoveredHeader = header;
        if (header)
            viewport()->update(headerRectInViewport(*header));
    }
    PhotoTileGridView::mouseMoveEvent(event);
}

} // namespace orvanta
