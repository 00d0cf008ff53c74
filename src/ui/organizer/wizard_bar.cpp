#include "ui/organizer/wizard_bar.h"

#include "ui/kit/action_button.h"

#include <QHBoxLayout>

namespace orvanta {

QHBoxLayout* makeWizardBar()
{
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 16, 16, 16);
    bar->addStretch(1);
    return bar;
}

ActionButton* makeWizardNextButton(const QString& title, const QColor& tint,
                                   const std::function<void()>& onNext, QWidget* parent)
{
    auto* next = new ActionButton(title, ActionButton::Style::borderedProminent,
                                  ActionButton::ControlSize::large, parent);
    next->setObjectName(QStringLiteral("next"));
    next->setSymbol(QStringLiteral("arrow.right"));
    next->setTint(tint);
    QObject::connect(next, &QAbstractButton::clicked, next, [&onNext] {
        if (onNext)
            onNext();
    });
    return next;
}

} // namespace orvanta
