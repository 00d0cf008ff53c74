/*
 * Builds the sidebar column and keeps it in step with the application state. State signals lead to
 * refresh(), which compares a snapshot with the last one and then does the least that is needed:
 * restyle the rows, update them in place, or rebuild the list. Clicks on rows go to the
 * application state and come back as a signal, so selection is read from there and not set by the
 * click. Hover is kept here rather than in the rows, which lets it drive both the highlights and
 * the tooltip bubbles.
 */
#include "ui/shell/sidebar_view.h"

#include "state/app_state.h"
#include "ui/kit/animations.h"
#include "ui/kit/theme.h"
#include "ui/shell/sidebar_divider.h"
#include "ui/shell/sidebar_row.h"
#include "ui/shell/sidebar_toggle.h"
#include "ui/shell/sidebar_tooltip_bubble.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvanta {

namespace {
// The structure of a list: which rows in which order, separators included.
QList<std::optional<Screen>> shapeOf(const QList<SidebarItem>& items)
{
    // Titles and badge counts are left out, so lists that differ only in those compare as equal.
    QList<std::optional<Screen>> shape;
    for (const SidebarItem& item : items)
        shape.append(item.row ? std::optional<Screen>(item.row->screen) : std::nullopt);
    return shape;
}
} // namespace

SidebarView::SidebarView(AppState& appState, bool isExpanded, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_isExpanded(isExpanded)
    , m_toggle(new SidebarToggle(isExpanded, this))
    , m_scroll(new QScrollArea(this))
    , m_list(new QWidget)
    , m_listLayout(new QVBoxLayout(m_list))
{
    setObjectName(QStringLiteral("sidebar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The first width is set directly; only later changes are animated.
    setFixedWidth(isExpanded ? expandedWidth : collapsedWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The toggle, 4 below the top (its 8 of side padding is part of its box).
    column->addSpacing(4);
    column->addWidget(m_toggle);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // On a short window the list scrolls, with a slim bar that leaves the icon column its width.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->verticalScrollBar()->setObjectName(QStringLiteral("sidebarScrollBar"));
    m_scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,70); border-radius: 3px;"
        " min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_listLayout->setContentsMargins(0, 12, 0, 12);
    m_listLayout->setSpacing(isExpanded ? 2 : 4);
    // The stretch stays last and takes up the spare height, which keeps the rows at the top.
    // rebuildList() inserts in front of it.
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_list);
    // The column's own tint shows through the list (setWidget turns filling on).
    m_list->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    connect(m_toggle, &QAbstractButton::clicked, this, [this] { setExpanded(!m_isExpanded); });
    connect(m_toggle, &SidebarBoxButton::pointerEntered, this, &SidebarView::toggleEntered);
    connect(m_toggle, &SidebarBoxButton::pointerExited, this, &SidebarView::toggleExited);

    // One slot serves all four signals, as refresh() works out for itself what has changed.
    for (auto signal : {&AppState::photosChanged, &AppState::groupsChanged,
                        &AppState::cleanupSummaryChanged, &AppState::currentScreenChanged})
        connect(&m_appState, signal, this, &SidebarView::refresh);
    refresh();
}

SidebarView::~SidebarView()
{
    // Children still report hover changes while QWidget takes them down; by then this object is
    // no longer a sidebar, so nothing of theirs may reach it.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    // The bubbles live in the window, which may outlive the sidebar.
    delete m_rowTooltip.data();
    // The guarded pointers read null if the window has already deleted the bubbles, and deleting
    // null does nothing.
    delete m_toggleTooltip.data();
}

void SidebarView::setExpanded(bool expanded)
{
    if (expanded == m_isExpanded)
        return;
    // Stored before the steps below, since animateWidth() and updateTooltips() read the member and
    // not the argument.
    m_isExpanded = expanded;
    m_toggle->setExpanded(expanded);
    m_listLayout->setSpacing(expanded ? 2 : 4);
    for (QWidget* w : m_itemWidgets) {
        if (auto* r = qobject_cast<SidebarRow*>(w))
            r->setExpanded(expanded);
        else if (auto* d = qobject_cast<SidebarDivider*>(w))
            d->setExpanded(expanded);
    }
    animateWidth();
    updateTooltips();
    // Sent last, when the children already have their new layout; the width may still be on its
    // way.
    Q_EMIT isExpandedChanged(expanded);
}

void SidebarView::animateWidth()
{
    const int target = m_isExpanded ? expandedWidth : collapsedWidth;
    // The new animation starts from the width reached so far, so toggling in mid-movement turns
    // round without a jump.
    if (m_widthAnimation)
        m_widthAnimation->stop();
    const int duration = Animations::durationMs(0.2);
    // The fixed width is set even when it already matches, because the constraint has to end up at
    // exactly the target.
    if (duration == 0 || width() == target) {
        setFixedWidth(target);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(width());
    animation->setEndValue(target);
    animation->setDuration(duration);
    animation->setEasingCurve(Animations::easeInOut());
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setFixedWidth(v.toInt()); });
    m_widthAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QList<SidebarRow*> SidebarView::rows() const
{
    QList<SidebarRow*> list;
    for (QWidget* w : m_itemWidgets)
        if (auto* r = qobject_cast<SidebarRow*>(w))
            list.append(r);
    return list;
}

// Null when the screen has no row at present, as with Live Photos while the photo library is the
// source.
SidebarRow* SidebarView::row(Screen screen) const
{
    for (SidebarRow* r : rows())
        if (r->item().screen == screen)
            return r;
    return nullptr;
}

void SidebarView::refresh()
{
    // The list follows from the inputs alone; a mark toggle leaves them unchanged but for the
    // marked count, and the second signal of a toggle leaves them unchanged altogether.
    const SidebarNavigation::Inputs inputs = SidebarNavigation::inputsFrom(m_appState);
    // Equal inputs still need the row states applied: the current screen is not among the inputs,
    // so a plain change of screen ends here.
    if (inputs == m_inputs) {
        applyRowStates();
        return;
    }
    m_inputs = inputs;
    const QList<SidebarItem> items = SidebarNavigation::items(inputs);
    // Compared before m_items is overwritten, as it needs the old list.
    const bool sameShape = shapeOf(items) == shapeOf(m_items);
    m_items = items;
    if (sameShape && m_itemWidgets.size() == items.size()) {
        // With equal shapes, the widget at an index is a row exactly where the item has one, which
        // the cast relies on. Updating in place keeps the widgets, with their selection and hover;
        // a new marked count, for example, changes just one badge.
        for (int i = 0; i < items.size(); ++i)
            if (items[i].row)
                static_cast<SidebarRow*>(m_itemWidgets[i])->setItem(*items[i].row);
    } else {
        rebuildList();
    }
    applyRowStates();
}

void SidebarView::rebuildList()
{
    for (QWidget* w : m_itemWidgets)
        delete w;
    m_itemWidgets.clear();
    // A hovered row that is no longer listed is no longer hovered.
    if (m_hoveredScreen && !shapeOf(m_items).contains(std::optional<Screen>(*m_hoveredScreen)))
        m_hoveredScreen.reset();

    // Counting from 0 puts the widgets in list order ahead of the stretch, and keeps m_itemWidgets
    // index for index with m_items.
    int position = 0;
    for (const SidebarItem& item : m_items) {
        QWidget* widget = nullptr;
        if (item.row) {
            auto* r = new SidebarRow(*item.row, m_isExpanded, m_list);
            // The screen is read from the row at the time of the click, so it follows any later
            // setItem(). The connection ends when the row is deleted.
            connect(r, &QAbstractButton::clicked, this,
                    [this, r] { m_appState.setCurrentScreen(r->item().screen); });
            connect(r, &SidebarBoxButton::pointerEntered, this, [this, r] { rowEntered(r); });
            connect(r, &SidebarBoxButton::pointerExited, this, &SidebarView::rowExited);
            widget = r;
        } else {
            widget = new SidebarDivider(m_isExpanded, m_list);
        }
        m_listLayout->insertWidget(position++, widget);
        m_itemWidgets.append(widget);
    }
    // The hovered screen may just have been cleared, in which case its bubble has to go.
    updateTooltips();
}

void SidebarView::applyRowStates()
{
    const Screen current = m_appState.currentScreen();
    for (SidebarRow* r : rows()) {
        r->setSelected(r->item().screen == current);
        // An empty optional equals no screen, so without a hovered screen every row is set to not
        // hovered.
        r->setHovered(m_hoveredScreen == r->item().screen);
    }
    // A screen made current elsewhere (the menu, a dashboard tile) shows its row.
    if (current != m_scrolledTo) {
        // Remembered so that the list scrolls once per change of screen; otherwise a later
        // refresh, such as for a new badge count, would undo the user's own scrolling.
        m_scrolledTo = current;
        if (SidebarRow* r = row(current))
            m_scroll->ensureWidgetVisible(r, 0, 12);
    }
    m_toggle->setHovered(m_isToggleHovered);
}

void SidebarView::rowEntered(SidebarRow* row)
{
    // The hover is stored as a screen and not as a widget, so it survives a rebuild that replaces
    // the rows.
    m_hoveredScreen = row->item().screen;
    // Only collapsed rows report where their bubble goes; the anchor keeps its last value.
    if (!m_isExpanded)
        m_tooltipAnchor = QPointF(0, row->boxMiddleIn(this));
    applyRowStates();
    updateTooltips();
}

void SidebarView::rowExited()
{
    // An exit clears the hover whichever row it names, as the pointer events arrive.
    m_hoveredScreen.reset();
    applyRowStates();
    updateTooltips();
}

void SidebarView::toggleEntered()
{
    m_isToggleHovered = true;
    // The toggle has its own anchor, separate from that of the rows, because it has its own
    // bubble.
    if (!m_isExpanded)
        m_toggleTooltipY = m_toggle->boxMiddleIn(this);
    applyRowStates();
    updateTooltips();
}

void SidebarView::toggleExited()
{
    m_isToggleHovered = false;
    applyRowStates();
    updateTooltips();
}

SidebarTooltipBubble* SidebarView::bubble(QPointer<SidebarTooltipBubble>& slot)
{
    // The bubble must be a child of the window to reach beyond the sidebar's edge. If the sidebar
    // has moved to another window, the old bubble is deleted, which empties the slot, and a new
    // one is made below.
    QWidget* host = window();
    if (slot && slot->parentWidget() != host)
        delete slot.data();
    if (!slot)
        slot = new SidebarTooltipBubble(host);
    return slot;
}

QPoint SidebarView::bubblePosition(qreal anchorY) const
{
    // The bubble starts 4 to the right of the sidebar's current edge and 11 above the anchor: an
    // anchor at 100 gives a top of 89.
    const QPoint inSidebar(width() + 4, static_cast<int>(std::lround(anchorY - 11)));
    // The bubble's parent is the window, so the point is converted to its coordinates unless the
    // sidebar is itself that window.
    return window() == this ? inSidebar : mapTo(window(), inSidebar);
}

void SidebarView::updateTooltips()
{
    // At most one of the two flags is true: a hovered row takes precedence over the toggle, and an
    // expanded sidebar shows neither bubble. Each bubble that is not wanted is dismissed, so this
    // can be called after any change of hover, layout or list.
    const bool showRow = !m_isExpanded && m_hoveredScreen.has_value();
    const bool showToggle = !m_isExpanded && m_isToggleHovered && !m_hoveredScreen.has_value();
    if (showRow)
        bubble(m_rowTooltip)
            ->present(SidebarNavigation::tooltipText(*m_hoveredScreen),
                      bubblePosition(m_tooltipAnchor.y()));
    else if (m_rowTooltip)
        m_rowTooltip->dismiss();
    // Bubbles are created on first use; one that was never shown has nothing to dismiss.
    if (showToggle)
        bubble(m_toggleTooltip)
            ->present(SidebarNavigation::toggleTooltipText(), bubblePosition(m_toggleTooltipY));
    else if (m_toggleTooltip)
        m_toggleTooltip->dismiss();
}

void SidebarView::hideEvent(QHideEvent* event)
{
    // The bubbles belong to the window, so hiding the sidebar inside it would otherwise leave them
    // on screen.
    if (m_rowTooltip)
        m_rowTooltip->dismiss();
    if (m_toggleTooltip)
        m_toggleTooltip->dismiss();
    QWidget::hideEvent(event);
}

void SidebarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A translucent black darkens whatever lies behind the column; the scroll area and list are
    // left unfilled so that this tint shows evenly.
    painter.fillRect(rect(), black(0.15));
}

} // namespace orvanta
