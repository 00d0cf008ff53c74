#pragma once

#include <QWidget>

class QProgressBar;
class QVariantAnimation;

namespace orvanta {

class ActionButton;
class ArcSpinner;
class AppState;
class TextLabel;

// Covers the window's content while photos are imported or a saved session is restored: a dimmed
// layer that takes every click, and a card with a spinner, the phase, the counts and "Cancel".
// Shows and hides itself with the state's isScanning and isRestoringSession.
class BusyOverlay : public QWidget {
    Q_OBJECT
public:
    explicit BusyOverlay(AppState& appState, QWidget* parent);

    QString phaseText() const;
    // The count line under the bar or the phase ("" when none is shown).
    QString countText() const;
    bool showsProgressBar() const;
    ActionButton* cancelButton() const { return m_cancel; }

    // "1,234 of 5,678 photos scanned" or "… saved items restored".
    static QString scanProgressText(int loaded, int discovered, bool restoring);

Q_SIGNALS:
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void refreshShown();
    void applyAccent();
    void refreshTexts();
    QRect cardRect() const;

    AppState& m_appState;
    QWidget* m_card;
    ArcSpinner* m_spinner;
    TextLabel* m_phase;
    QProgressBar* m_bar;
    TextLabel* m_count;
    ActionButton* m_cancel;
};

} // namespace orvanta
