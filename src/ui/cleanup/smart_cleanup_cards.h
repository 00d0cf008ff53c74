#pragma once

#include "state/cleanup_result.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

class QSlider;

namespace orvanta {

class ActionButton;
class AppState;
class ProgressRing;
class TextLabel;

// The card before an analysis: what Smart Cleanup does, the similar-photos threshold, and
// "Start Analysis".
class SmartCleanupStartCard : public QWidget {
    Q_OBJECT
public:
    explicit SmartCleanupStartCard(AppState& appState, QWidget* parent = nullptr);
    void refresh(const QString& thresholdText);
    ActionButton* startButton() const { return m_start; }
    QSlider* slider() const { return m_slider; }

Q_SIGNALS:
    void startRequested();

private:
    AppState& m_appState;
    TextLabel* m_threshold;
    QSlider* m_slider;
    ActionButton* m_start;
};

// The card while an analysis runs: its progress ring, phase text and "Cancel Analysis".
class SmartCleanupAnalysingCard : public QWidget {
    Q_OBJECT
public:
    static QColor color(); // sRGB 0.8, 0.3, 0.7

    explicit SmartCleanupAnalysingCard(QWidget* parent = nullptr);
    void refresh(double progress, const QString& phase, const QString& percent);
    ActionButton* cancelButton() const { return m_cancel; }
    ProgressRing* ring() const { return m_ring; }

Q_SIGNALS:
    void cancelRequested();

private:
    ProgressRing* m_ring;
    TextLabel* m_phase;
    TextLabel* m_percent;
    ActionButton* m_cancel;
};

// One result category: its icon tile and item count, title, size and its whole description,
// wrapped; the whole card is the button.
class CleanupCategoryCard : public QAbstractButton {
    Q_OBJECT
public:
    CleanupCategoryCard(CleanupCategory category, QString count, QString size,
                        QWidget* parent = nullptr);
    CleanupCategory category() const { return m_category; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CleanupCategory m_category;
    QString m_count;
    QString m_size;
    bool m_hovered = false;
};

} // namespace orvanta
