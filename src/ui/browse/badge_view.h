#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace orvanta {

// One small square status badge: a symbol in its colour on a dark rounded square with a thin
// light border and a soft shadow below.
class BadgeView : public QWidget {
    Q_OBJECT
public:
    enum class BadgeType {
        marked,
        locked,
        video,
        livePhoto,
        blur,
        screenshot,
        bestShot,
        library,
        sidecar,
    };

    BadgeView(BadgeType type, qreal size, QWidget* parent = nullptr);

    BadgeType type() const { return m_type; }
    qreal badgeSize() const { return m_size; }

    static QString symbol(BadgeType type);
    static QColor color(BadgeType type);

    // Draws the badge filling `box` (a square), its shadow spilling below it.
    static void paint(QPainter& painter, const QRectF& box, BadgeType type);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BadgeType m_type;
    qreal m_size;
};

} // namespace orvanta
