#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QHBoxLayout;
class QWidget;

namespace orvanta {

class ActionButton;

// The bar under a wizard step: its buttons at the ends, 16 from every edge, a stretch between.
// The bar begins with that stretch, for a step with a button at the trailing end only.
QHBoxLayout* makeWizardBar();

// The large prominent button (named "next", with the forward arrow) that calls `onNext`, read
// when clicked; `onNext` must live as long as the button.
ActionButton* makeWizardNextButton(const QString& title, const QColor& tint,
                                   const std::function<void()>& onNext, QWidget* parent);

} // namespace orvanta
