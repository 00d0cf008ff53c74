/*
 * Ties a review's life as the shown one to its show and hide events: showing enters it with
 * AppState and takes the focus, hiding or destroying leaves. The subclass's appeared runs on the
 * first show alone.
 */
#include "ui/review/review_mode_view.h"

#include "state/app_state.h"
#include "ui/review/review_navigator.h"

namespace orvanta {

ReviewModeView::ReviewModeView(AppState& appState, const ReviewNavigator* navigator,
                               QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_groupNavigator(navigator)
{
    setFocusPolicy(Qt::StrongFocus);
}

ReviewModeView::~ReviewModeView()
{
    // Needed besides hideEvent, since an event sent during QWidget's destructor no longer reaches
    // this class's override.
    ShownReview::leave(m_appState, this);
}

std::optional<QString> ReviewModeView::shownGroupID() const
{
    const PhotoGroup* group =
        m_groupNavigator ? m_groupNavigator->currentGroup(m_appState.groups()) : nullptr;
    return group ? std::optional<QString>(group->id) : std::nullopt;
}

void ReviewModeView::stepGroup(bool forward)
{
    if (forward)
        nextGroup();
    else
        previousGroup();
}

void ReviewModeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ShownReview::enter(m_appState, this);
    // The keys act on what the review shows, wherever the focus was before.
    setFocus(Qt::OtherFocusReason);
    if (m_appeared)
        return;
    // Set before the call, so a nested show event cannot begin the review twice.
    m_appeared = true;
    appeared();
}

void ReviewModeView::hideEvent(QHideEvent* event)
{
    ShownReview::leave(m_appState, this);
    QWidget::hideEvent(event);
}

} // namespace orvanta
