#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvanta {

class ActionButton;

// The card a screen shows when it has nothing to show: a symbol, a title, an optional explanation
// and up to two buttons, centred in all the space it gets.
class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    EmptyStateView(const QString& icon, const QString& title, const QString& subtitle,
                   std::optional<QString> actionTitle = std::nullopt, Action action = {},
                   std::optional<QString> secondaryActionTitle = std::nullopt,
                   Action secondaryAction = {}, QWidget* parent = nullptr);

    // The buttons actually shown (null when not shown).
    ActionButton* actionButton() const { return m_actionButton; }
    ActionButton* secondaryActionButton() const { return m_secondaryButton; }

private:
    ActionButton* m_actionButton;
    ActionButton* m_secondaryButton;
};

} // namespace orvanta
