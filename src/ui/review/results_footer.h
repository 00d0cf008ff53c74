#pragma once

#include <QWidget>

namespace orvanta {

class ActionButton;
class AppState;
class SymbolView;
class TextLabel;
class TrashConfirmationAlert;

// The footer of the results screen: how many groups and photos, and either "No photos marked"
// or the button that moves the marked photos to the Trash after a confirmation. The button is
// disabled while a move to the Trash runs, so one move runs at a time. The figures are read
// once per turn of the event loop however many changes come.
class ResultsFooter : public QWidget {
    Q_OBJECT

public:
    explicit ResultsFooter(AppState& appState, QWidget* parent = nullptr);

    void refresh();
    // Presses the trash button: asks for confirmation of the photos marked now.
    void requestTrash();

    TextLabel* groupsLabel() const { return m_groups; }
    TextLabel* photosLabel() const { return m_photos; }
    TextLabel* noneMarkedLabel() const { return m_noneMarked; }
    ActionButton* trashButton() const { return m_trash; }
    TrashConfirmationAlert* confirmation() const { return m_alert; }

private:
    void scheduleRefresh();

    AppState& m_appState;
    TextLabel* m_groups;
    TextLabel* m_photos;
    TextLabel* m_noneMarked;
    ActionButton* m_trash;
    TrashConfirmationAlert* m_alert;
    bool m_pending = false;
};

} // namespace orvanta
