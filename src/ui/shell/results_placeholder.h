#pragma once

#include <QWidget>

class QProgressBar;

namespace orvanta {

class ActionButton;
class AppState;
class TextLabel;

// Stands for the results screen until the review modes are built: while a comparison runs, its
// phase and progress with "Stop Comparison"; afterwards the number of groups and of marked
// photos.
class ResultsPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit ResultsPlaceholder(AppState& appState, QWidget* parent = nullptr);

    QString headline() const;
    QString detail() const;
    ActionButton* stopButton() const { return m_stop; }
    QProgressBar* progressBar() const { return m_progress; }

private:
    void refresh();

    AppState& m_appState;
    TextLabel* m_headline;
    TextLabel* m_detail;
    QProgressBar* m_progress;
    ActionButton* m_stop;
};

} // namespace orvanta
