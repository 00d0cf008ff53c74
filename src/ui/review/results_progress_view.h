#pragma once

#include <QWidget>

class QProgressBar;

namespace orvanta {

class ActionButton;
class AppState;
class ProgressRing;
class TextLabel;

// The progress of a running comparison on the results screen: a ring, the phase, the counts,
// the time left while there is an estimate, a bar and "Cancel", on a glass card in the middle.
class ResultsProgressView : public QWidget {
    Q_OBJECT

public:
    explicit ResultsProgressView(AppState& appState, QWidget* parent = nullptr);

    void refresh();

    ProgressRing* ring() const { return m_ring; }
    TextLabel* phaseLabel() const { return m_phase; }
    TextLabel* detailLabel() const { return m_detail; }
    TextLabel* etaLabel() const { return m_eta; }
    QProgressBar* bar() const { return m_bar; }
    ActionButton* cancelButton() const { return m_cancel; }

private:
    AppState& m_appState;
    ProgressRing* m_ring;
    TextLabel* m_phase;
    TextLabel* m_detail;
    TextLabel* m_eta;
    QProgressBar* m_bar;
    ActionButton* m_cancel;
};

} // namespace orvanta
