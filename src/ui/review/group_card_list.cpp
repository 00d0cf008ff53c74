/*
 * Lays out a virtual column of cards from a list of group positions, a set of collapsed ids and
 * the scroll value. State changes flow one way: rebuildTops() computes the card tops,
 * updateScrollRange() fits the scroll bar to them, and layoutCards() binds widgets to the groups
 * in view and requests their thumbnails. That order matters, because changing the range can clamp
 * the scroll value, which runs layoutCards() at once on whatever tops exist. Cards leaving the
 * view are hidden and pooled for reuse. Scrolling runs only the last step, resizing the last two.
 */
#include "ui/review/group_card_list.h"

#include "state/app_state.h"
#include "ui/browse/photo_tile_geometry.h"
#include "ui/browse/thumbnail_requester.h"
#include "ui/kit/animations.h"
#include "ui/review/group_card_geometry.h"
#include "ui/review/group_card_widget.h"
#include "ui/review/group_tile_delegate.h"

#include <QEasingCurve>
#include <QListView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>

namespace orvanta {

using G = GroupCardGeometry;

GroupCardList::GroupCardList(AppState& appState, ThumbnailRequester* requester, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_appState(appState)
    , m_requester(requester)
    , m_delegate(new GroupTileDelegate(appState, requester, this))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
    if (requester)
        connect(requester, &ThumbnailRequester::thumbnailChanged, this, [this](const QString& id) {
            // A photo's thumbnail matters only to open cards that hold it; cards bound later paint
            // the current image anyway.
            for (GroupCardWidget* card : std::as_const(m_bound))
                if (card->isExpanded() && card->containsPhoto(id))
                    card->strip()->viewport()->update();
        });
    connect(&appState, &AppState::selectedPhotoIDsChanged, this, [this] {
        for (GroupCardWidget* card : std::as_const(m_bound))
            card->strip()->viewport()->update();
    });
}

GroupCardList::~GroupCardList()
{
    // The QPointer is null if the requester was destroyed first, so clear() is called only on a
    // live object.
    if (m_requester)
        m_requester->clear();
}

void GroupCardList::setDisplayed(std::vector<qsizetype> positions)
{
    m_positions = std::move(positions);
    // The id lookup is rebuilt on the next displayIndexOf() call, not here, so several changes in
    // a row cost one rebuild.
    m_indexStale = true;
    rebuildTops();
    updateScrollRange();
    // Cards keep their widgets only while they show the same group at the same place.
    for (GroupCardWidget* card : std::as_const(m_bound))
        card->hide();
    // Pooling happens before layoutCards(), so the new layout draws on these widgets instead of
    // creating more.
    m_pool.append(m_bound.values());
    m_bound.clear();
    layoutCards();
}

// Builds the hash from id to display index on first use after setDisplayed(), then answers from
// it. The casts let this const method fill its cache. Positions beyond the end of the groups are
// left out, so their cards cannot be found by id.
int GroupCardList::displayIndexOf(const QString& groupID) const
{
    if (m_indexStale) {
        auto& index = const_cast<QHash<QString, int>&>(m_indexOfID);
        index.clear();
        index.reserve(static_cast<qsizetype>(m_positions.size()));
        const GroupList& groups = m_appState.groups();
        for (std::size_t i = 0; i < m_positions.size(); ++i)
            if (m_positions[i] < groups.size())
                index.insert(groups.at(m_positions[i]).id, static_cast<int>(i));
        const_cast<bool&>(m_indexStale) = false;
    }
    return m_indexOfID.value(groupID, -1);
}

void GroupCardList::rebuildTops()
{
    std::vector<bool> expanded(m_positions.size(), true);
    if (!m_collapsed.isEmpty()) {
        const GroupList& groups = m_appState.groups();
        for (std::size_t i = 0; i < m_positions.size(); ++i)
            expanded[i] = !m_collapsed.contains(groups.at(m_positions[i]).id);
    }
    m_tops = G::tops(expanded);
    // A height of -1 means that no card is opening or closing, and the tops stand as computed.
    if (m_resizingHeight < 0)
        return;
    const int index = displayIndexOf(m_resizingGroup);
    if (index < 0)
        return;
    const auto card = static_cast<std::size_t>(index);
    // m_collapsed already holds the state the card is heading for, so the tops assume its final
    // height. The difference moves everything below: with a final height of 300 and a current one
    // of 180, the shift is -120. The last entry of m_tops is the content height and is shifted
    // too, which keeps the scroll range in step.
    const int shift = m_resizingHeight - G::cardHeight(expanded[card]);
    for (std::size_t i = card + 1; i < m_tops.size(); ++i)
        m_tops[i] += shift;
}

int GroupCardList::cardTop(int displayIndex) const
{
    if (displayIndex < 0 || displayIndex >= static_cast<int>(m_positions.size()))
        return 0;
    return m_tops[static_cast<std::size_t>(displayIndex)];
}

int GroupCardList::contentHeight() const
{
    return m_positions.empty() ? 2 * G::listPadding : m_tops.back();
}

void GroupCardList::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // The largest scroll value puts the content's end at the bottom of the view: content of 1000
    // in a view of 600 gives 0 to 400. Shorter content gives 0 to 0.
    bar->setRange(0, std::max(0, contentHeight() - viewport()->height()));
}

GroupCardWidget* GroupCardList::takeCard()
{
    if (!m_pool.isEmpty())
        return m_pool.takeLast();
    // Connections are made once, at creation, and stay valid in the pool because the signals carry
    // the id of the group bound at that time. The viewport owns the card.
    auto* card = new GroupCardWidget(m_appState, m_delegate, viewport());
    connect(card, &GroupCardWidget::activated, this, &GroupCardList::cardActivated);
    connect(card, &GroupCardWidget::lockedPhotoClicked, this, &GroupCardList::lockedPhotoClicked);
    connect(card, &GroupCardWidget::expandToggled, this, &GroupCardList::toggleExpanded);
    return card;
}

void GroupCardList::layoutCards()
{
    const int scroll = verticalScrollBar()->value();
    const int viewHeight = viewport()->height();
    const int width = std::max(0, viewport()->width() - 2 * G::listPadding);
    const GroupList& groups = m_appState.groups();

    QHash<int, GroupCardWidget*> bound;
    const std::size_t count = m_positions.size();
    std::size_t first = G::firstVisible(m_tops, scroll);
    // Stops at the first card whose top is at or below the lower edge of the view; a card cut by
    // either edge is still included.
    for (std::size_t i = first; i < count && m_tops[i] < scroll + viewHeight; ++i) {
        const int index = static_cast<int>(i);
        // Taking the card out of m_bound keeps the same widget at the same index, and leaves
        // behind only cards that are no longer in view.
        GroupCardWidget* card = m_bound.take(index);
        const qsizetype position = m_positions[i];
        if (position >= groups.size())
            continue;
        const PhotoGroup& group = groups.at(position);
        if (!card)
            card = takeCard();
        // This is the target state even during the animation, so a closing card hides its strip at
        // once while its height still shrinks.
        const bool expanded = !m_collapsed.contains(group.id);
        card->bind(group, index, position, expanded, m_active && *m_active == group.id);
        const int height = m_resizingHeight >= 0 && group.id == m_resizingGroup
                               ? m_resizingHeight
                               : G::cardHeight(expanded);
        card->setGeometry(G::listPadding, m_tops[i] - scroll, width, height);
        card->show();
        bound.insert(index, card);
    }
    // These cards reach the pool only after the loop, so a long jump may create a few new ones
    // first.
    for (GroupCardWidget* card : std::as_const(m_bound)) {
        card->hide();
        m_pool.append(card);
    }
    m_bound = std::move(bound);
    requestThumbnails();
}

void GroupCardList::requestThumbnails()
{
    if (!m_requester)
        return;
    QList<ThumbnailRequester::Want> wants;
    const int pixels = PhotoTileGeometry::requestPixels(G::tileSize);
    // Every photo of an open card is wanted, including tiles outside the strip's horizontal view.
    // The list replaces no order of display, since m_bound is a hash.
    for (GroupCardWidget* card : std::as_const(m_bound)) {
        if (!card->isExpanded())
            continue;
        for (const PhotoItem& item : card->group().photos)
            wants.append({ThumbnailSubject::of(item), pixels});
    }
    m_requester->setWanted(wants, m_appState.fileAccessGeneration());
}

void GroupCardList::refreshCards(const QSet<QString>& photoIDs, bool all)
{
    const GroupList& groups = m_appState.groups();
    for (auto it = m_bound.cbegin(); it != m_bound.cend(); ++it) {
        GroupCardWidget* card = it.value();
        bool affected = all;
        for (const PhotoItem& item : card->group().photos)
            if (!affected && photoIDs.contains(item.id))
                affected = true;
        if (!affected)
            continue;
        const qsizetype position = m_positions[static_cast<std::size_t>(it.key())];
        // The position may now hold another group; such a card keeps its old content rather than
        // showing the wrong group under this index.
        if (position < groups.size() && groups.at(position).id == card->groupID())
            card->bind(groups.at(position), it.key(), position, card->isExpanded(),
                       card->isActive());
    }
}

void GroupCardList::setActiveGroup(const std::optional<QString>& id)
{
    // Stored as well as applied, because cards that scroll into view later take their active state
    // from here in layoutCards().
    m_active = id;
    for (GroupCardWidget* card : std::as_const(m_bound))
        card->setActive(id && *id == card->groupID());
}

void GroupCardList::toggleExpanded(const QString& groupID)
{
    const bool wasExpanded = !m_collapsed.contains(groupID);
    if (wasExpanded)
        m_collapsed.insert(groupID);
    else
        m_collapsed.remove(groupID);

    // A card toggled again mid-way turns back from the height it has reached.
    const int from = m_resizingHeight >= 0 && m_resizingGroup == groupID
                         ? m_resizingHeight
                         : G::cardHeight(wasExpanded);
    if (m_expandAnimation)
        m_expandAnimation->stop();
    // Stopping an animation partway does not emit finished, so its state is cleared by hand. If
    // another card was moving, it jumps to its final height, as only one can be resizing at a
    // time.
    m_resizingGroup.clear();
    m_resizingHeight = -1;
    const int duration = Animations::durationMs(0.2);
    if (duration > 0) {
        m_resizingGroup = groupID;
        m_resizingHeight = from;
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(from);
        animation->setEndValue(G::cardHeight(!wasExpanded));
        animation->setDuration(duration);
        animation->setEasingCurve(Animations::easeInOut());
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_resizingHeight = value.toInt();
            rebuildTops();
            updateScrollRange();
            layoutCards();
        });
        connect(animation, &QVariantAnimation::finished, this, [this] {
            m_resizingGroup.clear();
            m_resizingHeight = -1;
            rebuildTops();
            updateScrollRange();
            layoutCards();
        });
        m_expandAnimation = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // Applies the new state now: the final height when animations are off, or the starting height
    // until the first step arrives.
    rebuildTops();
    updateScrollRange();
    layoutCards();
}

void GroupCardList::scrollToGroup(const QString& groupID, bool animated)
{
    const int index = displayIndexOf(groupID);
    if (index < 0)
        return;
    // Cards near the end cannot reach the top of the view: with a maximum of 1400, a card at 1700
    // scrolls to 1400.
    const int target = std::min(cardTop(index), verticalScrollBar()->maximum());
    // Two running animations would both write to the scroll bar.
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    if (!animated || Animations::speedFactor() <= 0) {
        verticalScrollBar()->setValue(target);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(verticalScrollBar()->value());
    animation->setEndValue(target);
    animation->setDuration(200);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });
    m_scrollAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QList<GroupCardWidget*> GroupCardList::visibleCards() const
{
    QList<int> keys = m_bound.keys();
    std::sort(keys.begin(), keys.end());
    QList<GroupCardWidget*> cards;
    for (int key : keys)
        cards.append(m_bound.value(key));
    return cards;
}

GroupCardWidget* GroupCardList::cardFor(const QString& groupID) const
{
    for (GroupCardWidget* card : std::as_const(m_bound))
        if (card->groupID() == groupID)
            return card;
    return nullptr;
}

void GroupCardList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    layoutCards();
}

// The deltas are not needed, as layoutCards() places the cards from the scroll bar's value. This
// replaces the default handling of the scroll.
void GroupCardList::scrollContentsBy(int, int)
{
    layoutCards();
}

bool GroupCardList::viewportEvent(QEvent* event)
{
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace orvanta
