#pragma once

#include <QColor>
#include <QWidget>

namespace orvanta {

// A filled circle, as legends use to name a colour.
class ColorDot : public QWidget {
    Q_OBJECT
public:
    ColorDot(const QColor& color, int diameter, QWidget* parent = nullptr);

    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

} // namespace orvanta
