#pragma once

#include "model/comparison_mode.h"

#include <QColor>
#include <QWidget>

class QStackedLayout;

namespace orvanta {

class ActionButton;
class AppState;
class EmptyStateView;
class TextLabel;

// The screen that starts a search for exact duplicates or for similar photos over the loaded
// photos; the comparison and its progress then belong to AppState and the results screen. With
// no photos loaded it sends the user to the photo browser instead.
//
// Made by the main window's screen switch for Screen::duplicates with the one AppState and the
// screen's accent colour.
class FindDuplicatesView : public QWidget {
    Q_OBJECT

public:
    FindDuplicatesView(AppState& appState, const QColor& accentColor, QWidget* parent = nullptr);

    ComparisonMode mode() const { return m_mode; }
    void setMode(ComparisonMode mode);
    // Starts the chosen comparison through AppState.
    void startScan();

    static QString subtitleText(qsizetype photoCount);
    static QString descriptionText(ComparisonMode mode);
    static QString scanTitle(ComparisonMode mode);

    bool showsEmptyState() const;
    EmptyStateView* emptyState() const { return m_empty; }
    TextLabel* subtitleLabel() const { return m_subtitle; }
    TextLabel* descriptionLabel() const { return m_description; }
    ActionButton* exactCard() const { return m_exact; }
    ActionButton* similarCard() const { return m_similar; }
    ActionButton* scanButton() const { return m_scan; }

private:
    void refresh();

    AppState& m_appState;
    QColor m_accent;
    ComparisonMode m_mode = ComparisonMode::duplicateFiles;
    QStackedLayout* m_pages;
    EmptyStateView* m_empty;
    QWidget* m_main;
    TextLabel* m_subtitle;
    TextLabel* m_description;
    ActionButton* m_exact;
    ActionButton* m_similar;
    ActionButton* m_scan;
};

} // namespace orvanta
