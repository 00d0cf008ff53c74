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
    // The current card's face as composeFace makes it at facePixels(); null: still loading.
    QImage face;
    bool bestShot = false;
    bool marked = false;
    bool locked = false; // a "Locked" label: why Mark does nothing for this photo
    QString side;        // the list of a left-against-right comparison; empty for one list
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
    // The size in pixels of the card's face, and the face of a picture at that size: the
    // background with the picture fitted in, corners cut round. Safe on any thread.
    QSize facePixels() const;
    static QImage composeFace(const QImage& picture, QSizeF size, qreal dpr);

Q_SIGNALS:
    // The card changed its size: faces made for the old one no longer fit.
    void faceSizeChanged();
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
    void paintBadges(QPainter& painter, const QRectF& card);
    void paintInfo(QPainter& painter, const QRectF& card);
    void paintIndicators(QPainter& painter, const QRectF& area);

    SwipeCardState m_state;
    ActivitySpinner* m_spinner;
    QImage m_blankFace; // the face of a card whose picture is still loading
    QSize m_faceFor;
    QImage m_shadow;
    QSizeF m_shadowFor;
    std::optional<QPointF> m_pressAt;
    bool m_dragging = false;
};

} // namespace orvanta
