/*
 * Lists the result groups of two or more photos as cards, with a toolbar for marking, clearing and
 * sorting. AppState owns the groups, the marks and the active group; this view keeps a sorted list
 * of positions into them and the matching ids. A change to the groups queues a relayout, while a
 * change of flags alone is collected and queued as a refresh of the cards concerned. Changes of
 * the active group come back through AppState's signal, whether they began with a click or with
 * stepGroup, and move the highlight and the scroll position.
 */
#include "ui/review/all_in_one_view.h"

#include "state/app_state.h"
#include "state/mark_questions.h"
#include "ui/kit/action_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/review/group_card_list.h"
#include "ui/review/review_texts.h"
#include "ui/review/review_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace orvanta {

namespace {
// Beyond this many photos in one turn, every card in view reads its group again.
constexpr qsizetype kMostNamedPhotos = 512;
} // namespace

QString AllInOneView::title(SortOrder order)
{
    return order == SortOrder::groupSize ? QStringLiteral("Group Size")
                                         : QStringLiteral("Similarity");
}

AllInOneView::AllInOneView(AppState& appState, ThumbnailRequester* requester, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("allInOneToolbar"));
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    m_markAll =
        new ActionButton(QStringLiteral("Mark All Recommended"), ActionButton::Style::bordered,
                         ActionButton::ControlSize::small, toolbar);
    m_markAll->setSymbol(QStringLiteral("wand.and.stars"));
    m_clearAll = new ActionButton(QStringLiteral("Clear All Marks"), ActionButton::Style::bordered,
                                  ActionButton::ControlSize::small, toolbar);
    m_clearAll->setSymbol(QStringLiteral("xmark.circle"));
    row->addWidget(m_markAll);
    row->addWidget(m_clearAll);
    row->addStretch();
    auto* sortLabel = new TextLabel(QStringLiteral("Sort:"), TextStyles::font(TextStyle::callout),
                                    Theme::textSecondary(), toolbar);
    m_sortPicker = new QComboBox(toolbar);
    m_sortPicker->setFixedWidth(130);
    auto* sortRow = new QHBoxLayout;
    sortRow->setSpacing(6);
    sortRow->addWidget(sortLabel);
    sortRow->addWidget(m_sortPicker);
    row->addLayout(sortRow);
    column->addWidget(toolbar);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,26); border: none;"));
    column->addWidget(divider);

    m_list = new GroupCardList(appState, requester, this);
    column->addWidget(m_list, 1);
    m_notice = new ReviewNotice(m_list);
    connect(m_list, &GroupCardList::lockedPhotoClicked, this, [this] {
        m_notice->showMessage(reviewText::lockedCannotBeMarked(), QStringLiteral("lock.fill"));
    });

    connect(m_markAll, &ActionButton::clicked, this, &AllInOneView::markAllRecommended);
    connect(m_clearAll, &ActionButton::clicked, this, &AllInOneView::confirmClearAllMarks);
    // activated is sent for the user's choice, not when code changes the index, so refilling the
    // picker cannot start a sort. The item's data holds the SortOrder, because the index depends
    // on which orders are on offer.
    connect(m_sortPicker, &QComboBox::activated, this, [this](int index) {
        setSortOrder(static_cast<SortOrder>(m_sortPicker->itemData(index).toInt()));
    });
    connect(m_list, &GroupCardList::cardActivated, this,
            [this](const QString& id) { m_appState.setActiveResultGroupID(id); });

    // Marks do not change which groups are shown or their order, so a change of flags alone is
    // left to photoFlagsChanged.
    connect(&appState, &AppState::groupsChanged, this, [this] {
        if (!m_appState.isFlagsOnlyChange())
            scheduleRelayout();
    });
    connect(&appState, &AppState::photoFlagsChanged, this, [this](const QList<QString>& ids) {
        if (!m_allFlagsDirty) {
            // The sum may count a photo twice, which at worst brings the full refresh sooner. With
            // 500 ids held and 20 arriving, 520 passes the limit of 512: the ids are dropped, and
            // no more are collected until the flag is reset.
            if (m_flaggedIDs.size() + ids.size() > kMostNamedPhotos) {
                m_allFlagsDirty = true;
                m_flaggedIDs.clear();
            } else {
                for (const QString& id : ids)
                    m_flaggedIDs.insert(id);
            }
        }
        // However many signals arrive in one turn, one flush is queued.
        if (!m_flagsPending) {
            m_flagsPending = true;
            QMetaObject::invokeMethod(this, &AllInOneView::flushFlagChanges, Qt::QueuedConnection);
        }
    });
    connect(&appState, &AppState::comparisonSettingsChanged, this, &AllInOneView::fillSortPicker);
    connect(&appState, &AppState::activeResultGroupIDChanged, this, [this] {
        m_list->setActiveGroup(m_appState.activeResultGroupID());
        // Until the first scroll has been settled, a change only moves the highlight, so no
        // animation competes with the opening position.
        if (m_restored)
            scrollToActiveGroup(true);
    });

    fillSortPicker();
    // The cards must be in the list before the active one is set on it.
    relayout();
    m_list->setActiveGroup(appState.activeResultGroupID());
}

// If the view is destroyed while shown, the hideEvent override is no longer reached from the base
// destructor, so leaving is done here as well.
AllInOneView::~AllInOneView()
{
    ShownReview::leave(m_appState, this);
}

// The active group may have no card here, for instance when it holds a single photo. Callers get
// an empty result then and must not act on it.
std::optional<QString> AllInOneView::shownGroupID() const
{
    const auto& active = m_appState.activeResultGroupID();
    if (active && m_displayedIDs.contains(*active))
        return active;
    return std::nullopt;
}

void AllInOneView::stepGroup(bool forward)
{
    if (m_displayedIDs.isEmpty())
        return;
    const auto& active = m_appState.activeResultGroupID();
    const qsizetype at = active ? m_displayedIDs.indexOf(*active) : -1;
    // Without an active card on screen, either way starts at the first card.
    qsizetype target = 0;
    // Clamping stops at the ends instead of wrapping: with five cards, forward from position 4
    // gives 5, clamped back to 4.
    if (at >= 0)
        target = std::clamp<qsizetype>(at + (forward ? 1 : -1), 0, m_displayedIDs.size() - 1);
    m_appState.setActiveResultGroupID(m_displayedIDs.at(target));
    // The card is brought into view even when it was the active one already.
    if (target == at)
        scrollToActiveGroup(true);
}

QList<AllInOneView::SortOrder> AllInOneView::availableOrders() const
{
    if (m_appState.comparisonSettings().mode == ComparisonMode::duplicateFiles)
        return {SortOrder::groupSize};
    return {SortOrder::groupSize, SortOrder::similarity};
}

// Rebuilds the choices for the current comparison mode and selects the one matching m_sortOrder,
// so the picker also follows an order set by code.
void AllInOneView::fillSortPicker()
{
    const QSignalBlocker blocker(m_sortPicker);
    m_sortPicker->clear();
    for (SortOrder order : availableOrders())
        m_sortPicker->addItem(title(order), static_cast<int>(order));
    m_sortPicker->setCurrentIndex(m_sortPicker->findData(static_cast<int>(m_sortOrder)));
}

void AllInOneView::setSortOrder(SortOrder order)
{
    if (order == m_sortOrder)
        return;
    // Stored first, because both fillSortPicker and relayout read it.
    m_sortOrder = order;
    fillSortPicker();
    relayout();
    scrollToActiveGroup(true);
}

// Returns positions into groups, not copies. Groups of fewer than two photos are left out, and
// ties keep their order in the list. By size, groups of 2, 1, 5 and 2 photos give the positions 2,
// 0, 3.
std::vector<qsizetype> AllInOneView::sortedPositions(const QList<PhotoGroup>& groups,
                                                     SortOrder order)
{
    std::vector<qsizetype> positions;
    positions.reserve(static_cast<std::size_t>(groups.size()));
    for (qsizetype g = 0; g < groups.size(); ++g)
        if (groups.at(g).photos.size() > 1)
            positions.push_back(g);
    if (order == SortOrder::similarity)
        std::stable_sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
            return groups.at(a).similarityScore > groups.at(b).similarityScore;
        });
    else
        std::stable_sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
            return groups.at(a).photos.size() > groups.at(b).photos.size();
        });
    return positions;
}

QStringList AllInOneView::displayedGroupIDs() const
{
    return m_displayedIDs;
}

// Several changes in one turn of the event loop share a single queued relayout.
void AllInOneView::scheduleRelayout()
{
    if (m_relayoutPending)
        return;
    m_relayoutPending = true;
    QMetaObject::invokeMethod(this, &AllInOneView::relayout, Qt::QueuedConnection);
}

// Positions are only good for the group list they were made from, so they are worked out afresh
// whenever the groups change. The ids are kept beside them for finding a group again later.
void AllInOneView::relayout()
{
    m_relayoutPending = false;
    const GroupList& groups = m_appState.groups();
    m_sorted = sortedPositions(groups, m_sortOrder);
    QStringList ids;
    ids.reserve(static_cast<qsizetype>(m_sorted.size()));
    for (qsizetype position : m_sorted)
        ids.append(groups.at(position).id);
    // Compared before the new ids are moved in. An unchanged order leaves the user's scroll
    // position alone.
    const bool idsChanged = ids != m_displayedIDs;
    m_displayedIDs = std::move(ids);
    m_list->setDisplayed(m_sorted);
    // The collected flag changes are dropped without a refresh, so setDisplayed has to bring the
    // cards up to date by itself.
    m_flaggedIDs.clear();
    m_allFlagsDirty = false;
    if (idsChanged && m_initialScrollDone)
        scrollToActiveGroup(true);
}

void AllInOneView::flushFlagChanges()
{
    m_flagsPending = false;
    // The waiting relayout covers these changes and clears the collected ids, and the positions
    // held now may no longer fit the groups.
    if (m_relayoutPending)
        return;
    m_list->refreshCards(m_flaggedIDs, m_allFlagsDirty);
    m_flaggedIDs.clear();
    m_allFlagsDirty = false;
}

// Goes through every group in AppState, not just those with a card. The count is read once, so
// modifyGroupAt must not add or remove groups.
void AllInOneView::markAllRecommended()
{
    const qsizetype count = m_appState.groups().size();
    for (qsizetype g = 0; g < count; ++g)
        m_appState.modifyGroupAt(g, [](PhotoGroup& group) { group.markAllExceptBest(); });
}

// modifyGroupAt takes a position in AppState's list, not in the sorted one, so the group is looked
// up by id. The loop ends right after the change and does not read the list again.
void AllInOneView::markActiveGroup()
{
    const std::optional<QString> active = shownGroupID();
    if (!active)
        return;
    const GroupList& groups = m_appState.groups();
    for (qsizetype g = 0; g < groups.size(); ++g)
        if (groups.at(g).id == *active) {
            m_appState.modifyGroupAt(g, [](PhotoGroup& group) { group.markAllExceptBest(); });
            return;
        }
}

// Qt sends ShortcutOverride before it tries shortcuts; claiming it there makes the key arrive as
// an ordinary press in keyPressEvent. With no active card shown, the key is left to the menu.
bool AllInOneView::event(QEvent* event)
{
    // Return marks the active group here, not the menu's Mark, which has no photo to act on.
    if (event->type() == QEvent::ShortcutOverride && shownGroupID() &&
        claimReviewKey(event, {Qt::Key_Return, Qt::Key_Enter}))
        return true;
    return QWidget::event(event);
}

// Return with a modifier, like every other key, goes on to the base class.
void AllInOneView::keyPressEvent(QKeyEvent* event)
{
    if (isPlainKey(event) && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        markActiveGroup();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AllInOneView::confirmClearAllMarks()
{
    // The answer may come after the view is gone; the guarded pointer is then null and nothing is
    // cleared.
    QPointer<AllInOneView> self(this);
    const qsizetype marked = m_appState.markedCount();
    markQuestions::askThen(marked, markQuestions::clearAllMarks(marked), [self] {
        if (self)
            self->clearAllMarks();
    });
}

void AllInOneView::clearAllMarks()
{
    // Every mark the question counted, also those made outside the groups.
    m_appState.unmarkAll();
}

void AllInOneView::scrollToActiveGroup(bool animated)
{
    const auto& active = m_appState.activeResultGroupID();
    if (!active || !m_displayedIDs.contains(*active)) {
        // With nothing to scroll to, the opening position still counts as settled, so later
        // changes of the active group do scroll.
        m_restored = true;
        return;
    }
    // After one turn of the event loop, when the list has its size and its cards.
    QTimer::singleShot(0, this, [this, animated, id = *active] {
        m_list->scrollToGroup(id, animated);
        m_restored = true;
    });
}

void AllInOneView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ShownReview::enter(m_appState, this);
    // Up and Down move the active card wherever the focus was before.
    m_list->setFocus(Qt::OtherFocusReason);
    // Only the first showing jumps to the active card, without animation; later ones keep the
    // scroll position the user left.
    if (m_initialScrollDone)
        return;
    m_initialScrollDone = true;
    scrollToActiveGroup(false);
}

void AllInOneView::hideEvent(QHideEvent* event)
{
    ShownReview::leave(m_appState, this);
    QWidget::hideEvent(event);
}

void AllInOneView::paintEvent(QPaintEvent*)
{
    // The toolbar's band.
    QPainter p(this);
    // Found by the object name set in the constructor. If the two names differ, the band is
    // silently not drawn.
    const QWidget* toolbar = findChild<QWidget*>(QStringLiteral("allInOneToolbar"));
    if (toolbar)
        p.fillRect(toolbar->geometry(), white(0.07));
}

} // namespace orvanta
