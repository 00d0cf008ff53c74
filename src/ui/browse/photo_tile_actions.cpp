/*
 * Adds hover tracking, a preview button and a photo menu to an item view without subclassing it.
 * An event filter on the viewport sees pointer events before the view does and consumes those that
 * belong to the button or the menu. The static functions let other code ask a view for its hover
 * state and button position by finding the object among the viewport's children. Two persistent
 * indexes, the hovered and the pressed item, carry the state between events.
 */
#include "ui/browse/photo_tile_actions.h"

#include "state/app_state.h"
#include "ui/browse/photo_detail_view.h"
#include "ui/browse/photo_menu.h"
#include "ui/browse/photo_row_source.h"
#include "ui/browse/photo_tile_delegate.h"
#include "ui/browse/photo_tile_painter.h"
#include "ui/browse/thumbnail_requester.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <utility>

namespace orvanta {

// The viewport is the parent, so this object is destroyed with it and attach needs no owner for
// what it returns.
PhotoTileActions::PhotoTileActions(QAbstractItemView& view, AppState& appState, Options options)
    : QObject(view.viewport())
    , m_view(view)
    , m_viewport(view.viewport())
    , m_appState(&appState)
    , m_options(options)
{
    m_viewport->installEventFilter(this);
    if (m_options.hover != Hover::none) {
        // What was under the pointer moves away with the scroll.
        for (QScrollBar* bar : {view.verticalScrollBar(), view.horizontalScrollBar()})
            connect(bar, &QScrollBar::valueChanged, this, [this] { setHovered({}); });
    }
}

PhotoTileActions* PhotoTileActions::attach(QAbstractItemView& view, AppState& appState)
{
    return attach(view, appState, Options{});
}

PhotoTileActions* PhotoTileActions::attach(QAbstractItemView& view, AppState& appState,
                                           Options options)
{
    return new PhotoTileActions(view, appState, options);
}

// Finds the object through its parent, so it works for a view that has had attach called on it;
// for others it gives null, and the callers below allow for that.
const PhotoTileActions* PhotoTileActions::of(const QAbstractItemView& view)
{
    return view.viewport() ? view.viewport()->findChild<const PhotoTileActions*>(
                                 QString(), Qt::FindDirectChildrenOnly)
                           : nullptr;
}

QRectF PhotoTileActions::previewButtonRect(const QAbstractItemView& view, const QModelIndex& index)
{
    // The delegate paints the tile in the item's rectangle unless the view says otherwise, the
    // button in the tile's top-right corner.
    const PhotoTileActions* actions = of(view);
    // Views whose tile does not fill the item's rectangle supply tileRect; without it the button
    // is placed by the whole rectangle.
    const QRectF tile = actions && actions->m_options.tileRect ? actions->m_options.tileRect(index)
                                                               : QRectF(view.visualRect(index));
    return PhotoTilePainter::previewButtonRect(tile);
}

bool PhotoTileActions::isHovered(const QAbstractItemView& view, const QModelIndex& index)
{
    const PhotoTileActions* actions = of(view);
    return actions && index.isValid() && actions->m_hovered == index;
}

// Repaints the item the pointer left and the one it entered. Moves within one item return early,
// so they cause no painting. An invalid index clears the hover.
void PhotoTileActions::setHovered(const QModelIndex& index)
{
    if (index == m_hovered)
        return;
    for (const QModelIndex& changed : {QModelIndex(m_hovered), index})
        if (changed.isValid())
            m_viewport->update(m_view.visualRect(changed));
    m_hovered = index;
}

// With overItem the whole item counts. In the other mode the pointer must be inside the tile
// itself when the view supplies tileRect, so the empty space around a tile does not count as
// hovering.
void PhotoTileActions::trackHover(const QPoint& point)
{
    const QModelIndex index = m_view.indexAt(point);
    const bool over =
        index.isValid() && (m_options.hover == Hover::overItem || !m_options.tileRect ||
                            m_options.tileRect(index).contains(point));
    setHovered(over ? index : QModelIndex());
}

bool PhotoTileActions::onPreviewButton(const QAbstractItemView& view, const QModelIndex& index,
                                       const QPoint& point)
{
    return index.isValid() && previewButtonRect(view, index).contains(point);
}

// Gives the item whose preview button is under the point, or an invalid index when there is none
// or the button is turned off.
QModelIndex PhotoTileActions::buttonAt(const QPoint& point) const
{
    if (!m_options.previewButton)
        return {};
    const QModelIndex index = m_view.indexAt(point);
    return onPreviewButton(m_view, index, point) ? index : QModelIndex();
}

bool PhotoTileActions::eventFilter(QObject* watched, QEvent* event)
{
    // Only the viewport's pointer events; the view is not asked anything before (it may be
    // going away while its viewport sends its last events).
    const QEvent::Type type = event->type();
    // Hover is followed without consuming the event, so the view still receives moves and leaves.
    if (watched == m_viewport && m_options.hover != Hover::none) {
        if (type == QEvent::MouseMove)
            trackHover(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (type == QEvent::Leave && m_hovered.isValid()) {
            // The view may be going away: the viewport is repainted whole.
            m_hovered = QPersistentModelIndex();
            m_viewport->update();
        }
    }
    if (watched != m_viewport || !m_appState ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
         type != QEvent::MouseButtonRelease && type != QEvent::ContextMenu))
        return false;
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A new press with whichever button forgets the earlier one, so a release cannot complete
        // an outdated press.
        m_pressed = QPersistentModelIndex();
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QModelIndex index = buttonAt(mouse->position().toPoint());
        if (!index.isValid())
            return false;
        // Kept as a persistent index: it follows the row if others are inserted or removed before
        // the release, and turns invalid if the row itself goes.
        m_pressed = index;
        // Consumed, so the view does not select or drag the item. Double clicks take this path
        // too, since Qt sends them in place of the second press.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressed.isValid() || mouse->button() != Qt::LeftButton)
            return false;
        // Cleared before the viewer opens, so the press is finished whatever happens there.
        const QModelIndex pressed = std::exchange(m_pressed, QPersistentModelIndex());
        // Completed on the button it was pressed on: the viewer; elsewhere: nothing at all.
        if (buttonAt(mouse->position().toPoint()) == pressed) {
            const auto* tiles = qobject_cast<const PhotoTileDelegate*>(m_view.itemDelegate());
            const QString id = pressed.data(PhotoIDRole).toString();
            // Prefers the photo as the tile delegate currently has it. With another delegate, or
            // when it has none, the viewer is opened by id.
            if (const auto item = tiles ? tiles->currentItem(pressed) : std::nullopt)
                PhotoDetailView::openViewer(*m_appState, *item, &m_view);
            else if (!id.isEmpty())
                PhotoDetailView::openViewer(*m_appState, id, &m_view);
        }
        // The view did not see the press, so the release is kept from it as well, even when it
        // ends away from the button.
        return true;
    }
    case QEvent::ContextMenu: {
        if (!m_options.photoMenu)
            return false;
        auto* request = static_cast<QContextMenuEvent*>(event);
        const QModelIndex index = m_view.indexAt(request->pos());
        if (!index.isValid())
            return false;
        // build gives null for a photo that is no longer listed; no menu appears then, but the
        // event still counts as handled. popup returns at once, and the menu deletes itself when
        // closed.
        if (QMenu* menu =
                PhotoMenu::build(*m_appState, index.data(PhotoIDRole).toString(), &m_view))
            menu->popup(request->globalPos());
        return true;
    }
    default:
        return false;
    }
}

} // namespace orvanta
