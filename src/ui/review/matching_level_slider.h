#pragma once

#include <QWidget>

class QSlider;

namespace orvanta {

class AppState;
class MatchingLevelApplier;
class SymbolView;
class TextLabel;

// The matching level of the last similar-photo comparison, regrouped without analysing again:
// the slider moves freely and the level is written, and the groups rebuilt, once the user has
// held still for 300 ms. The pending write belongs to the state's MatchingLevelApplier, so it
// still happens when the slider is gone. In a smart-cleanup review it edits the review's level,
// otherwise the comparison settings'. Disabled and dimmed while there is no engine to regroup.
class MatchingLevelSlider : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumLevel = 50;
    static constexpr int maximumLevel = 100;

    explicit MatchingLevelSlider(AppState& appState, QWidget* parent = nullptr);

    double localLevel() const { return m_localLevel; }
    // Takes the level being edited from the state, clamped to 50…100; writes nothing back.
    void syncLocalLevel();
    // What a move of the slider does: shows the level and schedules its write.
    void setLocalLevel(double level);

    QSlider* slider() const { return m_slider; }
    TextLabel* levelLabel() const { return m_level; }
    TextLabel* countLabel() const { return m_count; }
    // The level the row is drawn at (1, or 0.4 while disabled).
    qreal rowOpacity() const;

    static int multiPhotoGroupCount(const AppState& state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshCount();
    void refreshEnabled();

    AppState& m_appState;
    MatchingLevelApplier& m_applier;
    double m_localLevel = 85;
    SymbolView* m_symbol;
    TextLabel* m_title;
    QSlider* m_slider;
    TextLabel* m_level;
    TextLabel* m_count;
    bool m_countPending = false;
};

} // namespace orvanta
