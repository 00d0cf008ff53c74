#pragma once

#include "ui/review/review_texts.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <optional>

namespace orvanta {

class ActivitySpinner;

// What the card area of the swipe review shows.
struct SwipeCardState {
    int cardsBehind = 0; // 0, 1 or 2 back cards
    QImage image;        // the current card's picture; null: still loading
    bool bestShot = false;
    bool marked = false;
    bool showInfo = false;
    QString fileName;
    QList<InfoField> infoRows;
    QPointF offset;
    std::optional<QColor> flash;
    double flashOpacity = 0; // 0…1, eased in and out
};

// The painted card area of the swipe review: up to two back cards, the current card moved by
// the drag (its picture, or its information panel), the Keep and Mark indicators while the drag
// passes 30 pt, and the coloured flash of a decision. A drag on the card reports its
// translation; any press on the card asks for the keyboard focus.
class SwipeCardArea : public QWidget {
    Q_OBJECT

public:
    explicit SwipeCardArea(QWidget* parent = nullptr);

    void setState(const SwipeCardState& state);
    const SwipeCardState& state() const { return m_state; }
    // The current card's rectangle before the drag moves it.
    QRectF cardRect() const;

Q_SIGNALS:
    void cardPressed();
    void dragChanged(QPointF translation);
    void dragEnded(QPointF translation);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void placeSpinner();
    QImage composeFace(QSizeF size, qreal dpr) const;
    void paintBadges(QPainter& painter, const QRectF& card);
    void paintInfo(QPainter& painter, const QRectF& card);
    void paintIndicators(QPainter& painter, const QRectF& area);

    SwipeCardState m_state;
    ActivitySpinner* m_spinner;
    QImage m_face; // background and picture, corners cut round, at rest size
    QSize m_faceFor;
    qint64 m_faceKey = -1;
    QImage m_shadow;
    QSizeF m_shadowFor;
    std::optional<QPointF> m_pressAt;
    bool m_dragging = false;
};

} // namespace orvanta
