/*
 * Stacks two child widgets placed by hand rather than by a layout: sizeHint gives the box that
 * holds both, and resizeEvent centres each one at its own hint.
 */
#include "ui/kit/orb_spinner.h"

#include "ui/kit/activity_spinner.h"
#include "ui/kit/pulsing_orb.h"

namespace orvanta {

namespace {
// The platform's large spinner.
constexpr qreal kSpinnerSize = 32;
} // namespace

OrbSpinner::OrbSpinner(const QColor& color, qreal orbSize, QWidget* parent)
    : QWidget(parent)
    , m_orb(new PulsingOrb(color, orbSize, this))
    , m_spinner(new ActivitySpinner({}, kSpinnerSize, this))
{
    m_spinner->setTint(color);
    // Keeps the spinner above its sibling orb, whatever order the two are created in.
    m_spinner->raise();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize OrbSpinner::sizeHint() const
{
    return m_orb->sizeHint().expandedTo(m_spinner->sizeHint());
}

void OrbSpinner::resizeEvent(QResizeEvent*)
{
    // Both are centred in the badge.
    const auto centre = [this](QWidget* child) {
        const QSize size = child->sizeHint();
        child->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2,
                           size.width(), size.height());
    };
    centre(m_orb);
    centre(m_spinner);
}

} // namespace orvanta
