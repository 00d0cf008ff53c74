#pragma once

#include <QColor>
#include <QWidget>

namespace orvanta {

class ActivitySpinner;
class PulsingOrb;

// The badge of running work whose amount is not known: a pulsing orb in a colour with the
// platform's large indeterminate spinner, tinted the same, centred on top of it.
class OrbSpinner : public QWidget {
    Q_OBJECT
public:
    OrbSpinner(const QColor& color, qreal orbSize, QWidget* parent = nullptr);

    PulsingOrb* orb() const { return m_orb; }
    ActivitySpinner* spinner() const { return m_spinner; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PulsingOrb* m_orb;
    ActivitySpinner* m_spinner;
};

} // namespace orvanta
