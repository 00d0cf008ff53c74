#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QHBoxLayout;
class QMargins;
class QVBoxLayout;
class QWidget;

namespace orvanta {

class ActionButton;

// The bar under a wizard step: its buttons at the ends, 16 from every edge, a stretch between.
// The bar begins with that stretch, for a step with a button at the trailing end only.
QHBoxLayout* makeWizardBar();

// The bordered "Back" button (named "back") that calls `onBack`, read when clicked; `onBack`
// must live as long as the button.
ActionButton* makeWizardBackButton(const std::function<void()>& onBack, QWidget* parent);

// A step's page on `step`: a scrolling column over the window's background, `margins` and
// `spacing` inside it, above the step's bar (as makeWizardBar gives it).
struct WizardPage {
    QVBoxLayout* column;
    QHBoxLayout* bar;
};
WizardPage makeWizardPage(QWidget* step, const QMargins& margins, int spacing);

// The large prominent button (named "next", with the forward arrow) that calls `onNext`, read
// when clicked; `onNext` must live as long as the button.
ActionButton* makeWizardNextButton(const QString& title, const QColor& tint,
                                   const std::function<void()>& onNext, QWidget* parent);

} // namespace orvanta
