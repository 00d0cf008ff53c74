/*
 * Shows one of four pages according to AppState. Signals from the state lead to scheduleRefresh(),
 * which queues a single refresh(); that works out the state anew and switches pages only when it
 * differs from the one shown. The widget also writes back to AppState: it ends the smart-cleanup
 * review when the review page is left or the widget is destroyed.
 */
#include "ui/review/results_container_view.h"

#include "state/app_state.h"
#include "ui/browse/thumbnail_requester.h"
#include "ui/browse/thumbnail_source.h"
#include "ui/kit/empty_state_view.h"
#include "ui/review/results_progress_view.h"
#include "ui/review/results_review_frame.h"

namespace orvanta {

ResultsContainerView::ResultsContainerView(AppState& appState, ThumbnailRequester* requester,
                                           QWidget* parent, CategoryPageFactory pages)
    : QStackedWidget(parent)
    , m_appState(appState)
    , m_requester(requester ? requester
                            : new ThumbnailRequester(MediaThumbnailSource::gridTiles(), this))
{
    m_progress = new ResultsProgressView(appState, this);
    m_review = new ResultsReviewFrame(appState, m_requester, true, this, std::move(pages));
    m_normal = new ResultsReviewFrame(appState, m_requester, false, this);
    m_empty = new EmptyStateView(
        QStringLiteral("checkmark.rectangle.stack"), QStringLiteral("No Results"),
        QStringLiteral("Run a comparison first to find duplicate and similar photos."),
        QStringLiteral("Smart Cleanup"),
        [this] { m_appState.setCurrentScreen(Screen::smartCleanup); }, std::nullopt, {}, this);
    addWidget(m_progress);
    addWidget(m_review);
    addWidget(m_normal);
    addWidget(m_empty);

    connect(&appState, &AppState::isComparingChanged, this, &ResultsContainerView::scheduleRefresh);
    connect(&appState, &AppState::isReviewingSmartCleanupChanged, this,
            &ResultsContainerView::scheduleRefresh);
    // Changes to flags alone do not alter whether there are groups, so they cannot change the
    // page.
    connect(&appState, &AppState::groupsChanged, this, [this] {
        if (!m_appState.isFlagsOnlyChange())
            scheduleRefresh();
    });
    // Called directly, so a page is chosen before the constructor returns.
    refresh();
}

ResultsContainerView::~ResultsContainerView()
{
    if (m_state == results::State::review)
        m_appState.setIsReviewingSmartCleanup(false);
    // Only a requester made by the constructor has this widget as parent; one passed in is left
    // alone. Child objects are deleted after this body, so it still exists here.
    if (m_requester && m_requester->parent() == this)
        m_requester->clear();
}

void ResultsContainerView::scheduleRefresh()
{
    // A burst of changes (a comparison ending stores groups, then clears isComparing) makes one
    // switch of page.
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &ResultsContainerView::refresh, Qt::QueuedConnection);
}

// If a comparison starts during a review, the progress page comes up and the review flag is
// cleared, so the review does not return afterwards unless the flag is set again.
void ResultsContainerView::refresh()
{
    // Cleared first, so that a change arriving during this call, such as the review flag reset
    // below, can queue another refresh.
    m_pending = false;
    const results::State next = results::chooseState(results::stateInputs(m_appState));
    const results::State previous = m_state;
    // m_state starts as empty, so a first result of empty would look unchanged and leave the stack
    // on the page added first.
    const bool changed = next != previous || m_firstRefresh;
    m_firstRefresh = false;
    m_state = next;
    if (!changed)
        return;
    // The review ends when its page leaves the screen.
    if (previous == results::State::review && next != results::State::review)
        m_appState.setIsReviewingSmartCleanup(false);
    switch (next) {
    case results::State::progress:
        setCurrentWidget(m_progress);
        m_progress->refresh();
        break;
    case results::State::review:
        // Rebuilt before it is shown, so the content of an earlier visit does not appear.
        m_review->rebuildContent();
        setCurrentWidget(m_review);
        break;
    case results::State::normal:
        m_normal->rebuildContent();
        setCurrentWidget(m_normal);
        break;
    case results::State::empty:
        setCurrentWidget(m_empty);
        break;
    }
}

} // namespace orvanta
