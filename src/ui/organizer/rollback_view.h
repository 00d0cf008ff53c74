#pragma once

#include <QWidget>

class QLabel;
class QListView;
class QProgressBar;
class QStackedWidget;

namespace orvanta {

class ActionButton;
class DialogService;
class EmptyStateView;
class HistoryListModel;
class HistoryRowDelegate;
class OrganizationHistoryState;

// The "Organization History" screen: the stored organisations, newest first, each with "Undo"
// and a trash button, and the progress of a running undo with its "Cancel". Lists the history
// again each time it comes into view. Its alerts go through the dialog service.
class RollbackView : public QWidget {
    Q_OBJECT
public:
    RollbackView(OrganizationHistoryState& state, DialogService& dialogs,
                 QWidget* parent = nullptr);

    OrganizationHistoryState& state() const { return m_state; }
    QListView* list() const { return m_list; }
    EmptyStateView* emptyState() const { return m_empty; }
    ActionButton* refreshButton() const { return m_refresh; }
    QWidget* progressSection() const { return m_progressSection; }
    QProgressBar* progressBar() const { return m_progressBar; }
    QLabel* progressLabel() const { return m_progressLabel; }
    ActionButton* cancelButton() const { return m_cancel; }
    HistoryRowDelegate* delegate() const { return m_delegate; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshProgress();
    void showAlert();

    OrganizationHistoryState& m_state;
    DialogService& m_dialogs;
    ActionButton* m_refresh;
    QStackedWidget* m_body;
    EmptyStateView* m_empty;
    QListView* m_list;
    HistoryListModel* m_model;
    HistoryRowDelegate* m_delegate;
    QWidget* m_progressSection;
    QProgressBar* m_progressBar;
    QLabel* m_progressLabel;
    ActionButton* m_cancel;
    bool m_alertShown = false;
};

} // namespace orvanta
