#pragma once

#include <QWidget>

#include <functional>

namespace orvanta {

class ActionButton;
class AppState;
class TextLabel;

// Stands for the comparison settings sheet until it is built: what will be compared, "Cancel"
// and "Compare". In the two-list way of working it refuses while a list is empty and says which.
class CompareSheetPlaceholder : public QWidget {
    Q_OBJECT
public:
    CompareSheetPlaceholder(AppState& appState, std::function<void()> onCompare,
                            QWidget* parent = nullptr);

    // Why Compare is refused now, or "" when it is not.
    static QString refusal(const AppState& appState);
    QString messageText() const;
    ActionButton* compareButton() const { return m_compare; }
    ActionButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    // The sheet asks to be closed.
    void dismissed();

private:
    AppState& m_appState;
    std::function<void()> m_onCompare;
    TextLabel* m_message;
    ActionButton* m_cancel;
    ActionButton* m_compare;
};

} // namespace orvanta
