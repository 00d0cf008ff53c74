/*
 * Ties the Smart Cleanup screen together: it reads the state and the orchestrator, has
 * SmartCleanupContent turn them into a page and texts, and hands these to the matching child
 * views. Requests go the other way, from the cards' signals to the controller, the state or a
 * confirmation dialog. Updates come in two sizes: refresh is the light one for progress, threshold
 * and photo changes, while refreshResult also rebuilds the result cards and runs only at the start
 * and when the summary changes.
 */
#include "ui/cleanup/smart_cleanup_view.h"

#include "cleanup/smart_cleanup_orchestrator.h"
#include "common/dialog_service.h"
#include "state/app_state.h"
#include "ui/cleanup/smart_cleanup_cards.h"
#include "ui/cleanup/smart_cleanup_result_view.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/transition_stack.h"

#include <QVBoxLayout>

namespace orvanta {

namespace {

// The enum's value is used directly as an index into m_pages, so the addPage calls in the
// constructor must follow the order noPhotos, analysing, result, start.
int pageIndex(SmartCleanupContent::Page page)
{
    return int(page);
}

} // namespace

SmartCleanupView::SmartCleanupView(AppState& appState, DialogService& dialogs,
                                   SmartCleanupController::Services services, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_dialogs(dialogs)
    , m_controller(new SmartCleanupController(appState, std::move(services), this))
    , m_pages(new TransitionStack(this))
    , m_empty(new EmptyStateView(
          QStringLiteral("wand.and.stars"), QStringLiteral("No Photos to Analyze"),
          QStringLiteral("Add photos to your library first, then Smart Cleanup will find what you "
                         "can safely remove."),
          QStringLiteral("Open Browser"),
          [&appState] { appState.setCurrentScreen(Screen::browser); }))
    , m_start(new SmartCleanupStartCard(appState))
    , m_analysing(new SmartCleanupAnalysingCard)
    , m_result(new SmartCleanupResultView)
{
    setObjectName(QStringLiteral("smartCleanup"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_pages);
    // In the order of SmartCleanupContent::Page.
    // The result grows into place as it fades in; the other pages only fade.
    m_pages->addPage(m_empty);
    m_pages->addPage(m_analysing);
    m_pages->addPage(m_result, TransitionStack::Entrance::scaleAndFade);
    m_pages->addPage(m_start);

    // The controller is a child of this view, so it and these connections end with the view.
    SmartCleanupController* controller = m_controller;
    connect(m_start, &SmartCleanupStartCard::startRequested, controller,
            &SmartCleanupController::startAnalysis);
    connect(m_analysing, &SmartCleanupAnalysingCard::cancelRequested, controller,
            &SmartCleanupController::cancelAnalysis);
    connect(m_result, &SmartCleanupResultView::reanalyzeRequested, controller,
            &SmartCleanupController::reanalyze);
    connect(m_result, &SmartCleanupResultView::cleanAllRequested, this,
            &SmartCleanupView::askToCleanAll);
    connect(m_result, &SmartCleanupResultView::reviewRequested, this,
            [this] { m_appState.setCurrentScreen(Screen::categoryReview); });
    connect(m_result, &SmartCleanupResultView::categoryClicked, this,
            [this](CleanupCategory category) {
                SmartCleanupController::openReview(m_appState, category);
            });

    const SmartCleanupOrchestrator& orchestrator = controller->orchestrator();
    // A running analysis can fire these often, so they lead to refresh, which leaves the result
    // cards untouched.
    for (auto signal :
         {&SmartCleanupOrchestrator::isAnalyzingChanged, &SmartCleanupOrchestrator::progressChanged,
          &SmartCleanupOrchestrator::currentPhaseChanged})
        connect(&orchestrator, signal, this, &SmartCleanupView::refresh);
    connect(&appState, &AppState::photosChanged, this, [this] {
        // Marks change nothing here; only an emptied or filled list does.
        if (!m_appState.isFlagsOnlyChange())
            refresh();
    });
    connect(&appState, &AppState::smartCleanupSimilarMatchingLevelChanged, this,
            &SmartCleanupView::refresh);
    // Only a new or cleared summary changes the cards, so this is the one signal that rebuilds
    // them.
    connect(&appState, &AppState::cleanupSummaryChanged, this, &SmartCleanupView::refreshResult);
    // No signal has arrived yet, so the first page, texts and cards are filled in here.
    refreshResult();
}

SmartCleanupView::~SmartCleanupView() = default;

void SmartCleanupView::refresh()
{
    const SmartCleanupOrchestrator& o = m_controller->orchestrator();
    SmartCleanupContent::Inputs in;
    in.hasPhotos = !m_appState.photos().isEmpty();
    in.isAnalyzing = o.isAnalyzing();
    in.progress = o.progress();
    in.currentPhase = o.currentPhase();
    in.similarMatchingLevel = m_appState.smartCleanupSimilarMatchingLevel();
    // The summary is lent to make by pointer. The content it returns holds only texts and values,
    // so nothing points at the summary afterwards.
    in.summary = m_appState.cleanupSummary() ? &*m_appState.cleanupSummary() : nullptr;
    m_content = SmartCleanupContent::make(in);
    // Every page is refreshed below, not just the current one, so a page already has its present
    // texts when it comes into view.
    m_pages->setCurrentIndex(pageIndex(m_content.page));
    m_start->refresh(m_content.thresholdText);
    m_analysing->refresh(in.progress, m_content.phaseText, m_content.percentText);
}

void SmartCleanupView::refreshResult()
{
    // refresh has to come first, because it works out the m_content that the result view is then
    // given.
    refresh();
    m_result->refresh(m_content);
}

void SmartCleanupView::askToCleanAll()
{
    // The question's text is built from the summary, so without one there is nothing to ask about.
    if (!m_appState.cleanupSummary())
        return;
    QuestionRequest question;
    question.title = QStringLiteral("Clean All Recommended?");
    question.text = m_content.confirmationText;
    question.buttons = {QStringLiteral("Cancel"), QStringLiteral("Mark for Cleanup")};
    // Both numbers are positions in the button list above, and the answer is compared with the
    // same positions: 1 is "Mark for Cleanup".
    question.defaultButton = 1;
    question.cancelButton = 0;
    // The summary the question was asked about is the one marked, even if another arrives.
    auto summary = std::make_shared<CleanupSummary>(*m_appState.cleanupSummary());
    // The callback holds the state and the shared summary but not this view, so an answer can
    // still be handled after the view is gone. The state must outlive the question.
    AppState* appState = &m_appState;
    m_dialogs.ask(question, [appState, summary](int answer) {
        if (answer == 1)
            SmartCleanupController::markAllRecommended(*appState, *summary);
    });
}

} // namespace orvanta
