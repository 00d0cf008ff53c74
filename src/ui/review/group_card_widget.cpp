/*
 * Paints one group's summary and frame by hand, and places a list view and two buttons below it
 * while the card is open. bind() stores a copy of the group, and all texts and the strip's model
 * read that copy. User actions go the other way: they look up the live group by id and change it
 * through AppState, leaving the copy as it is until bind() is called again. placeChildren() and
 * paintEvent() compute the same vertical stack separately from the shared geometry constants, so
 * they must be changed together.
 */
#include "ui/review/group_card_widget.h"

#include "common/byte_count_formatter.h"
#include "state/app_state.h"
#include "ui/browse/photo_tile_actions.h"
#include "ui/kit/action_button.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/review/group_card_geometry.h"
#include "ui/review/group_photos_model.h"
#include "ui/review/group_tile_delegate.h"

#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

using G = GroupCardGeometry;

std::int64_t totalSize(const PhotoGroup& group)
{
    std::int64_t total = 0;
    for (const PhotoItem& item : group.photos)
        total += item.fileSize;
    return total;
}

qsizetype markedCount(const PhotoGroup& group)
{
    return std::count_if(group.photos.cbegin(), group.photos.cend(),
                         [](const PhotoItem& item) { return item.isMarked; });
}

} // namespace

GroupCardWidget::GroupCardWidget(AppState& appState, GroupTileDelegate* delegate, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_strip(new QListView(this))
    , m_model(new GroupPhotosModel(appState, this))
    , m_autoMark(new ActionButton(QStringLiteral("Auto Mark"), ActionButton::Style::bordered,
                                  ActionButton::ControlSize::small, this))
    , m_clear(new ActionButton(QStringLiteral("Clear"), ActionButton::Style::bordered,
                               ActionButton::ControlSize::small, this))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_strip->setModel(m_model);
    m_strip->setItemDelegate(delegate);
    m_strip->setViewMode(QListView::ListMode);
    m_strip->setFlow(QListView::LeftToRight);
    m_strip->setWrapping(false);
    // Lets the view measure one tile and use that size for the rest.
    m_strip->setUniformItemSizes(true);
    m_strip->setSpacing(G::tileSpacing / 2);
    // A click here means mark or unmark, so the view's own selection and editing stay off.
    m_strip->setSelectionMode(QAbstractItemView::NoSelection);
    m_strip->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The hidden bar still holds the strip's horizontal offset, which bind() sets back through it.
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setMouseTracking(true);
    m_strip->setFocusPolicy(Qt::NoFocus);
    // Together with the transparent style sheet below, this lets the card's painted background
    // show through behind the tiles.
    m_strip->viewport()->setAutoFillBackground(false);
    m_strip->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(m_strip, &QListView::clicked, this,
            [this](const QModelIndex& index) { toggleMark(index.data(PhotoIDRole).toString()); });
    // A tile's preview button opens the viewer (never a mark); a right click, the photo menu.
    PhotoTileActions::attach(*m_strip, appState);
    m_autoMark->setSymbol(QStringLiteral("wand.and.stars"));
    m_clear->setSymbol(QStringLiteral("xmark"));
    connect(m_autoMark, &ActionButton::clicked, this, &GroupCardWidget::autoMark);
    connect(m_clear, &ActionButton::clicked, this, &GroupCardWidget::clearMarks);
}

void GroupCardWidget::bind(const PhotoGroup& group, int displayIndex, qsizetype groupPosition,
                           bool expanded, bool active)
{
    // Must be read before m_group is overwritten on the next line.
    const bool otherGroup = group.id != m_group.id;
    m_group = group;
    m_displayIndex = displayIndex;
    m_groupPosition = groupPosition;
    m_active = active;
    if (m_expanded != expanded) {
        m_expanded = expanded;
        placeChildren();
    }
    m_strip->setVisible(m_expanded);
    m_autoMark->setVisible(m_expanded);
    m_clear->setVisible(m_expanded);
    // A collapsed card leaves its model on the earlier group, saving the work until it opens.
    // Binding the same group again keeps the strip's offset, so marking a photo far to the right
    // does not jump back to the start.
    if (m_expanded) {
        m_model->setGroup(m_group);
        if (otherGroup)
            m_strip->horizontalScrollBar()->setValue(0);
    }
    update();
}

void GroupCardWidget::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    update();
}

bool GroupCardWidget::containsPhoto(const QString& id) const
{
    return std::any_of(m_group.photos.cbegin(), m_group.photos.cend(),
                       [&](const PhotoItem& item) { return item.id == id; });
}

// The number is the place in the displayed list, counted from 1, so a group's title changes when
// the list is filtered or reordered.
QString GroupCardWidget::titleText() const
{
    return QStringLiteral("Group %1").arg(m_displayIndex + 1);
}

QString GroupCardWidget::photoCountText() const
{
    return QStringLiteral("%1 photos").arg(m_group.photos.size());
}

QString GroupCardWidget::similarityText(double score)
{
    double percent = score * 100;
    // NaN is handled first because clamp would pass it through. A score of 0.876 gives "88%
    // similar", 1.2 gives 100%, and NaN gives 0%.
    percent = std::isnan(percent) ? 0 : std::clamp(percent, 0.0, 100.0);
    return QString::asprintf("%.0f%% similar", percent);
}

QString GroupCardWidget::similarityText() const
{
    return similarityText(m_group.similarityScore);
}

QString GroupCardWidget::totalSizeText() const
{
    return ByteCountFormatter::string(totalSize(m_group));
}

QString GroupCardWidget::markedStatusText() const
{
    const qsizetype marked = markedCount(m_group);
    if (marked < 1)
        return QStringLiteral("None marked");
    return QStringLiteral("%1 of %2 marked").arg(marked).arg(m_group.photos.size());
}

QString GroupCardWidget::savingsText() const
{
    const std::int64_t size = m_group.markedSize();
    return size >= 1 ? QStringLiteral("Saves ") + ByteCountFormatter::string(size) : QString();
}

// Tries the remembered position first and searches by id only if another group is there now. The
// card's own copy is not changed here.
bool GroupCardWidget::changeLiveGroup(const std::function<void(PhotoGroup&)>& change)
{
    const GroupList& groups = m_appState.groups();
    qsizetype position = -1;
    // The bounds are checked before the access, since the list may have become shorter since
    // bind().
    if (m_groupPosition >= 0 && m_groupPosition < groups.size() &&
        groups.at(m_groupPosition).id == m_group.id) {
        position = m_groupPosition;
    } else {
        for (qsizetype g = 0; g < groups.size(); ++g)
            if (groups.at(g).id == m_group.id) {
                position = g;
                break;
            }
    }
    if (position < 0)
        return false;
    // Remembered so that the next action finds the group without a search.
    m_groupPosition = position;
    m_appState.modifyGroupAt(position, change);
    return true;
}

void GroupCardWidget::toggleMark(const QString& photoID)
{
    // A photo locked in the list, or in the group's copy, is never marked.
    const PhotoItem* listed = m_appState.photoWithID(photoID);
    // The two sources can disagree, and either lock is enough to refuse. A photo missing from one
    // of them is judged by the other alone.
    const auto copy = std::find_if(m_group.photos.cbegin(), m_group.photos.cend(),
                                   [&](const PhotoItem& item) { return item.id == photoID; });
    if ((listed && listed->isLocked) || (copy != m_group.photos.cend() && copy->isLocked)) {
        Q_EMIT lockedPhotoClicked(photoID);
        return;
    }
    changeLiveGroup([&](PhotoGroup& group) { group.toggleMark(photoID); });
}

void GroupCardWidget::autoMark()
{
    changeLiveGroup([](PhotoGroup& group) { group.markAllExceptBest(); });
}

void GroupCardWidget::clearMarks()
{
    changeLiveGroup([](PhotoGroup& group) { group.unmarkAll(); });
}

QRect GroupCardWidget::expandButtonRect() const
{
    // The 16 pixel chevron starts at the horizontal padding, so starting 4 pixels earlier with a
    // width of 24 leaves 4 extra clickable pixels on each side.
    return QRect(G::horizontalPadding - 4, 12 - 2, 24, 24);
}

// Stacks header, 1 pixel line, strip area, 1 pixel line and action row. With a header of 40 and a
// strip area of 140, the strip runs from 51 to 171, inset by 10 at both ends, and the action row
// starts at 182. Positions do not depend on the current height, so while a card opens, its lower
// edge simply uncovers the children.
void GroupCardWidget::placeChildren()
{
    const int inner = width() - 2 * G::horizontalPadding;
    // A card narrower than its padding would otherwise get a negative width.
    m_strip->setGeometry(G::horizontalPadding, G::headerHeight + 1 + 10, std::max(0, inner),
                         G::stripHeight - 20);
    const int rowTop = G::headerHeight + 1 + G::stripHeight + 1;
    const int buttonTop = rowTop + (G::actionRowHeight - m_autoMark->sizeHint().height()) / 2;
    m_autoMark->move(G::horizontalPadding, buttonTop);
    m_autoMark->resize(m_autoMark->sizeHint());
    m_clear->move(G::horizontalPadding + m_autoMark->sizeHint().width() + 10, buttonTop);
    m_clear->resize(m_clear->sizeHint());
}

void GroupCardWidget::resizeEvent(QResizeEvent*)
{
    placeChildren();
}

void GroupCardWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The button area lies inside the card, so it is tested first; a click there must not activate
    // the group as well.
    if (expandButtonRect().contains(event->position().toPoint())) {
        Q_EMIT expandToggled(m_group.id);
        return;
    }
    Q_EMIT activated(m_group.id);
}

void GroupCardWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The Active colour group is named explicitly so that the accent stays the same when the
    // window loses focus.
    const QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
    // The inset is half of the thickest border, 1.5, which keeps the whole stroke inside the
    // widget.
    const QRectF card = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setBrush(m_active ? withOpacity(accent, 0.12) : white(0.07));
    p.setPen(m_active ? QPen(withOpacity(accent, 0.8), 1.5) : QPen(white(0.12), 0.5));
    p.drawRoundedRect(card, 8, 8);

    // The summary line.
    const int lineTop = 12;
    const int lineHeight = G::headerHeight - 12 - 8;
    int x = G::horizontalPadding;
    Symbols::paint(p, QRectF(x, lineTop + (lineHeight - 16) / 2.0, 16, 16),
                   m_expanded ? u"chevron.down" : u"chevron.right", Theme::textSecondary(),
                   TextStyles::metrics(TextStyle::caption).size + 2);
    x += 16 + 10;
    // Draws one piece of text at x and moves x past it, so the calls below must stay in left to
    // right order, with the gaps added between them. The extra pixel of width allows for rounding
    // in the measured advance.
    const auto drawText = [&](const QString& text, const QFont& font, const QColor& color) {
        p.setFont(font);
        p.setPen(color);
        const int width = QFontMetrics(font).horizontalAdvance(text);
        p.drawText(QRect(x, lineTop, width + 1, lineHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   text);
        x += width;
    };
    const QFont callout = TextStyles::font(TextStyle::callout);
    const QColor quaternary = white(0.25);
    drawText(titleText(), TextStyles::font(TextStyle::headline), Theme::textPrimary());
    x += 20;
    drawText(photoCountText(), callout, Theme::textSecondary());
    x += 10;
    drawText(QStringLiteral("\u2022"), TextStyles::font(TextStyle::body), quaternary);
    x += 10;
    drawText(similarityText(), callout, Theme::textSecondary());
    x += 10;
    drawText(QStringLiteral("\u2022"), TextStyles::font(TextStyle::body), quaternary);
    x += 10;
    drawText(totalSizeText(), callout, Theme::textSecondary());

    const bool anyMarked = markedCount(m_group) > 0;
    const QFont statusFont =
        anyMarked ? TextStyles::font(TextStyle::callout, QFont::Medium) : callout;
    p.setFont(statusFont);
    p.setPen(anyMarked ? Theme::systemRed() : Theme::textSecondary());
    // Fills what is left of the line, from 10 pixels after the summary to the right padding. With
    // a width of 600, a padding of 16 and x at 400, it starts at 410 and is 174 wide, ending at
    // 584.
    p.drawText(QRect(x + 10, lineTop, width() - G::horizontalPadding - x - 10, lineHeight),
               Qt::AlignVCenter | Qt::AlignRight, markedStatusText());

    if (!m_expanded)
        return;
    p.setPen(QPen(white(0.1), 1));
    // A 1 pixel line centred on a half coordinate covers exactly one row of pixels; on a whole
    // one, antialiasing would blur it over two.
    const qreal first = G::headerHeight + 0.5;
    const qreal second = G::headerHeight + 1 + G::stripHeight + 0.5;
    p.drawLine(QPointF(G::horizontalPadding, first),
               QPointF(width() - G::horizontalPadding, first));
    p.drawLine(QPointF(G::horizontalPadding, second),
               QPointF(width() - G::horizontalPadding, second));
    const QString savings = savingsText();
    if (!savings.isEmpty()) {
        p.setFont(TextStyles::font(TextStyle::caption));
        p.setPen(Theme::systemOrange());
        // The top equals rowTop in placeChildren(), so the text shares the row with the buttons,
        // at the opposite side.
        p.drawText(QRect(G::horizontalPadding, G::headerHeight + 2 + G::stripHeight,
                         width() - 2 * G::horizontalPadding, G::actionRowHeight),
                   Qt::AlignVCenter | Qt::AlignRight, savings);
    }
}

} // namespace orvanta
