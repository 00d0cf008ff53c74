#pragma once

#include "state/screen.h"
#include "ui/review/results_presentation.h"

#include <QPointer>
#include <QStackedWidget>

#include <functional>

namespace orvanta {

class AppState;
class EmptyStateView;
class ResultsProgressView;
class ResultsReviewFrame;
class ThumbnailRequester;

// The results screen: the progress of a running comparison, the review of a smart-cleanup
// result, the groups of the last comparison in the chosen review mode, or an empty state,
// chosen from AppState alone (in that order of precedence).
//
// Made by the main window's screen switch for Screen::results with the one AppState. Thumbnails
// come from `requester` when given (not owned), else from a requester of its own over the grid
// tiles' source. The trash confirmation goes through DialogService::instance().
class ResultsContainerView : public QStackedWidget {
    Q_OBJECT

public:
    // Builds the page of a smart-cleanup category that is a screen of its own (the large videos'
    // compression screen); null where it has none, which shows a placeholder.
    using CategoryPageFactory =
        std::function<QWidget*(SmartCleanupReviewCategory category, QWidget* parent)>;

    explicit ResultsContainerView(AppState& appState, ThumbnailRequester* requester = nullptr,
                                  QWidget* parent = nullptr, CategoryPageFactory pages = {});
    // Leaving the screen ends a smart-cleanup review.
    ~ResultsContainerView() override;

    results::State state() const { return m_state; }
    ResultsProgressView* progressPage() const { return m_progress; }
    ResultsReviewFrame* reviewPage() const { return m_review; }
    ResultsReviewFrame* normalPage() const { return m_normal; }
    EmptyStateView* emptyPage() const { return m_empty; }

private:
    void scheduleRefresh();
    void refresh();

    AppState& m_appState;
    ThumbnailRequester* m_requester;
    results::State m_state = results::State::empty;
    bool m_firstRefresh = true;
    bool m_pending = false;
    ResultsProgressView* m_progress;
    ResultsReviewFrame* m_review;
    ResultsReviewFrame* m_normal;
    EmptyStateView* m_empty;
};

} // namespace orvanta
