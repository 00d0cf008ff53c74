#pragma once

#include <QColor>
#include <QWidget>

namespace orvanta {

// A container drawn as a rounded rectangle with continuous corners: a fill and a border inside
// its edge, solid or dashed, or a capsule. The organiser's cards, rows and chips wear it.
class RoundedPanel : public QWidget {
    Q_OBJECT
public:
    explicit RoundedPanel(qreal cornerRadius, QWidget* parent = nullptr);

    void setFill(const QColor& fill);
    void setBorder(const QColor& color, qreal width = 1, bool dashed = false);
    void setCapsule(bool capsule);

    QColor fill() const { return m_fill; }
    QColor borderColor() const { return m_border; }
    qreal borderWidth() const { return m_borderWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    QColor m_fill = Qt::transparent;
    QColor m_border = Qt::transparent;
    qreal m_borderWidth = 0;
    bool m_dashed = false;
    bool m_capsule = false;
};

} // namespace orvanta
