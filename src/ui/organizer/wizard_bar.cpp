/*
 * Builds the frame that wizard steps share: a page whose content scrolls while a row of buttons
 * stays put beneath it, and the Back and Next buttons for that row. makeWizardPage installs the
 * layouts on the step and hands back the column and the bar for the caller to fill; the buttons
 * get a parent here but no place in a layout. Because the bar already holds its stretch, a button
 * inserted at index 0 lands at the leading end and one added afterwards at the trailing end.
 */
#include "ui/organizer/wizard_bar.h"

#include "ui/kit/action_button.h"
#include "ui/organizer/wizard_step.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvanta {

QHBoxLayout* makeWizardBar()
{
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 16, 16, 16);
    bar->addStretch(1);
    return bar;
}

ActionButton* makeWizardBackButton(const std::function<void()>& onBack, QWidget* parent)
{
    auto* back = new ActionButton(QStringLiteral("Back"), ActionButton::Style::bordered,
                                  ActionButton::ControlSize::large, parent);
    back->setObjectName(QStringLiteral("back"));
    QObject::connect(back, &QAbstractButton::clicked, back, [&onBack] {
        if (onBack)
            onBack();
    });
    return back;
}

WizardPage makeWizardPage(QWidget* step, const QMargins& margins, int spacing)
{
    auto* outer = new QVBoxLayout(step);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(step);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Needs no parent here: setWidget below takes ownership of it.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    scroll->setWidget(content);
    showBackgroundThrough(scroll);
    // The stretch factor gives spare height to the scroll area, which keeps the bar at the bottom
    // of the step.
    outer->addWidget(scroll, 1);
    QHBoxLayout* bar = makeWizardBar();
    outer->addLayout(bar);
    return {column, bar};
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
