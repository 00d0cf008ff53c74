#pragma once

#include <QAbstractButton>

namespace orvanta {

// A labelled on/off switch: the label at the leading edge, the switch at the trailing edge. A
// click anywhere on the row flips it; `toggled` reports the new state.
class SwitchToggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchToggle(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace orvanta
