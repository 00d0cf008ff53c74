#pragma once

#include "cleanup/smart_cleanup_controller.h"
#include "ui/cleanup/smart_cleanup_content.h"

#include <QWidget>

namespace orvanta {

class AppState;
class DialogService;
class EmptyStateView;
class SmartCleanupAnalysingCard;
class SmartCleanupResultView;
class SmartCleanupStartCard;
class TransitionStack;

// The Smart Cleanup screen: with no photos an empty state, while analysing its progress card,
// with a result the freeable space by category, otherwise the start card.
class SmartCleanupView : public QWidget {
    Q_OBJECT
public:
    SmartCleanupView(AppState& appState, DialogService& dialogs,
                     SmartCleanupController::Services services = {}, QWidget* parent = nullptr);
    ~SmartCleanupView() override;

    SmartCleanupController& controller() const { return *m_controller; }
    SmartCleanupContent::Page page() const { return m_content.page; }
    const SmartCleanupContent& content() const { return m_content; }
    EmptyStateView* emptyState() const { return m_empty; }
    SmartCleanupStartCard* startCard() const { return m_start; }
    SmartCleanupAnalysingCard* analysingCard() const { return m_analysing; }
    SmartCleanupResultView* resultView() const { return m_result; }
    // The widget the pages switch in, animated when animations are on.
    TransitionStack* pages() const { return m_pages; }

    // "Clean All Recommended": asks, then marks the recommended items of the summary shown.
    void askToCleanAll();

private:
    void refresh();
    void refreshResult();

    AppState& m_appState;
    DialogService& m_dialogs;
    SmartCleanupController* m_controller;
    SmartCleanupContent m_content;
    TransitionStack* m_pages;
    EmptyStateView* m_empty;
    SmartCleanupStartCard* m_start;
    SmartCleanupAnalysingCard* m_analysing;
    SmartCleanupResultView* m_result;
};

} // namespace orvanta
