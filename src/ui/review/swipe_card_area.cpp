/*
 * Paints the front card of a swipe deck with its badges, drag hints and flash, and turns mouse
 * movement into drag signals. It decides nothing about the deck: setState hands over a whole
 * SwipeCardState, and painting shows what that holds. A press on the card emits cardPressed,
 * movement past a threshold emits dragChanged, and the release then emits dragEnded; the card
 * follows the mouse only when setState brings back a new offset. Faces are expected ready composed
 * at facePixels, and faceSizeChanged tells when that size has changed.
 */
#include "ui/review/swipe_card_area.h"

#include "ui/browse/badge_view.h"
#include "ui/kit/activity_spinner.h"
#include "ui/kit/shapes.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/review/review_widgets.h"
#include "ui/review/swipe_deck.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

constexpr qreal kAreaInset = 24;
constexpr qreal kCardWidth = 500;
constexpr qreal kCardHeight = 600;
constexpr qreal kRadius = 16;

} // namespace

SwipeCardArea::SwipeCardArea(QWidget* parent)
    : QWidget(parent)
{
    m_spinner = new ActivitySpinner(QString(), 24, this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Lets a layout shrink the area almost to nothing; cardRect and facePixels keep their results
    // at one or more for that case.
    setMinimumSize(1, 1);
}

void SwipeCardArea::setState(const SwipeCardState& state)
{
    m_state = state;
    // The spinner stands in for a missing picture only. The info side needs no picture, so it
    // never shows one there.
    m_spinner->setVisible(!m_state.showInfo && m_state.face.isNull());
    // The spinner is a child widget and not part of the painting, so it has to be moved along with
    // the card's offset by hand.
    placeSpinner();
    update();
}

QRectF SwipeCardArea::cardRect() const
{
    const QRectF area = QRectF(rect()).adjusted(kAreaInset, kAreaInset, -kAreaInset, -kAreaInset);
    // Width and height are limited separately, so the card does not keep its proportions: a widget
    // of 800 by 500 leaves 752 by 452 inside the insets and gives a card of 500 by 452. This is
    // the card at rest, without the drag offset.
    const qreal w = std::max<qreal>(1, std::min(kCardWidth, area.width()));
    const qreal h = std::max<qreal>(1, std::min(kCardHeight, area.height()));
    return {area.center().x() - w / 2, area.center().y() - h / 2, w, h};
}

QSize SwipeCardArea::facePixels() const
{
    // Device pixels, not logical ones: a full card of 500 by 600 at a ratio of 2 needs a face of
    // 1000 by 1200.
    return (cardRect().size() * devicePixelRatioF()).toSize().expandedTo(QSize(1, 1));
}

void SwipeCardArea::placeSpinner()
{
    const QSize hint = m_spinner->sizeHint();
    const QPointF centre = cardRect().center() + m_state.offset;
    m_spinner->setGeometry(QRect(
        QPoint(qRound(centre.x() - hint.width() / 2.0), qRound(centre.y() - hint.height() / 2.0)),
        hint));
}

void SwipeCardArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSpinner();
    const QSize pixels = facePixels();
    // Once the card has reached its full size, a larger window changes nothing here, so no new
    // face is asked for. The blank face is dropped with the old size and made again when it is
    // next painted.
    if (pixels != m_faceFor) {
        m_faceFor = pixels;
        m_blankFace = {};
        Q_EMIT faceSizeChanged();
    }
}

void SwipeCardArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    const qreal dpr = devicePixelRatioF();
    // The offset both moves and scales the card. The scaled rectangle is centred on the moved
    // centre, so the card changes size about its middle.
    const double scale = dragScale(m_state.offset);
    QRectF face(0, 0, card.width() * scale, card.height() * scale);
    face.moveCenter(card.center() + m_state.offset);

    // Back cards: plain shapes that say one or two more cards follow. At rest the current card
    // covers them; once it moves they show beside it, never through its translucent face.
    if (m_state.cardsBehind > 0 && !m_state.offset.isNull()) {
        painter.save();
        // The moving face is cut out of the clip as an upright rectangle, rounded outwards to
        // whole pixels. The save and restore around this keep the clip off everything painted
        // later.
        painter.setClipRegion(QRegion(rect()).subtracted(QRegion(face.toAlignedRect())));
        painter.setPen(Qt::NoPen);
        painter.setBrush(white(0.07));
        // The farther card is drawn first so that the nearer lies over it. At a card height of 600
        // their lower edges end 8 and 16 pixels above the card's own, which is why both are hidden
        // at rest.
        for (int behind = m_state.cardsBehind; behind >= 1; --behind) {
            const qreal backScale = behind == 2 ? 0.92 : 0.96;
            const qreal down = behind == 2 ? 8 : 4;
            QRectF back(0, 0, card.width() * backScale, card.height() * backScale);
            back.moveCenter(card.center() + QPointF(0, down));
            painter.drawPath(Shapes::continuousRoundedRect(back, kRadius));
        }
        painter.restore();
    }

    // The card's shadow and face are drawn once per picture and size, then only placed.
    if (m_shadowFor != card.size()) {
        m_shadow = shadowImage(card.size(), kRadius, 0.15, 8, dpr);
        m_shadowFor = card.size();
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale != 1.0);
    // The shadow image is 8 larger on every side, so an offset of -8 across and -4 down centres it
    // sideways and drops it by 4. Offset and size take the same scale as the face to stay in line
    // with it.
    painter.drawImage(
        QRectF(face.topLeft() + QPointF(-8, -4) * scale, QSizeF(m_shadow.size()) / dpr * scale),
        m_shadow);
    if (m_state.showInfo) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(white(0.07));
        painter.drawPath(Shapes::continuousRoundedRect(face, kRadius));
        paintInfo(painter, face);
    } else {
        // The face comes composed at the card's size, so placing it is a copy. One made for an
        // older size is stretched until its successor arrives.
        if (m_state.face.isNull()) {
            // composeFace rounds its size just as facePixels does. If the two differed, the blank
            // face would be composed anew at every paint.
            if (m_blankFace.size() != facePixels())
                m_blankFace = composeFace({}, card.size(), dpr);
            painter.drawImage(face, m_blankFace);
        } else {
            // Smoothing is needed only when the image is really resampled; a face of the right
            // size at scale 1 is copied pixel for pixel.
            painter.setRenderHint(QPainter::SmoothPixmapTransform,
                                  scale != 1.0 || m_state.face.size() != facePixels());
            painter.drawImage(face, m_state.face);
        }
        paintBadges(painter, face);
    }

    // The hints and the flash are placed in the inset area and not on the card, so they stay put
    // while the card moves.
    paintIndicators(painter,
                    QRectF(rect()).adjusted(kAreaInset, kAreaInset, -kAreaInset, -kAreaInset));

    if (m_state.flash && m_state.flashOpacity > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(*m_state.flash, 0.3 * m_state.flashOpacity));
        painter.drawPath(Shapes::continuousRoundedRect(
            QRectF(rect()).adjusted(kAreaInset, kAreaInset, -kAreaInset, -kAreaInset), kRadius));
    }
}

QImage SwipeCardArea::composeFace(const QImage& picture, QSizeF size, qreal dpr)
{
    // A new QImage holds undefined pixels, so it is cleared before painting. With the pixel ratio
    // set, the painter below works in logical units.
    QImage face((size * dpr).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    face.setDevicePixelRatio(dpr);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(), size);
    painter.setClipPath(Shapes::continuousRoundedRect(bounds, kRadius));
    // The translucent ground goes under the picture and shows in the bands that the aspect fit
    // leaves free, or over the whole card when there is no picture.
    painter.fillRect(bounds, white(0.07));
    if (!picture.isNull()) {
        const QSizeF fitted = QSizeF(picture.size()).scaled(size, Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(bounds.center());
        // The picture is scaled straight to device pixels and then given the ratio, so that
        // drawing it does not resample it again. A picture of 4000 by 3000 on a card of 500 by 600
        // at a ratio of 2 is fitted to 500 by 375 and scaled to 1000 by 750. The lower limit of
        // one pixel keeps a very thin picture from scaling to a null image.
        QImage scaled = picture.scaled((fitted * dpr).toSize().expandedTo(QSize(1, 1)),
                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(dpr);
        painter.drawImage(target.topLeft(), scaled);
    }
    return face;
}

void SwipeCardArea::paintBadges(QPainter& painter, const QRectF& card)
{
    if (m_state.bestShot)
        BadgeView::paint(painter, QRectF(card.left() + 12, card.top() + 12, 22, 22),
                         BadgeView::BadgeType::bestShot);
    const QFont font = TextStyles::font(TextStyle::caption, QFont::Medium);
    if (!m_state.side.isEmpty()) {
        const CapsuleSpec spec{m_state.side, QStringLiteral("rectangle.split.2x1"),
                               font,         withOpacity(Theme::systemBlue(), 0.85),
                               10,           5};
        const QSizeF size = capsuleSize(spec);
        paintCapsule(painter,
                     QRectF(QPointF(card.right() - 12 - size.width(), card.top() + 12), size),
                     spec);
    }
    // The bottom-right corner: "Marked", and "Locked" left of it.
    qreal right = card.right() - 12;
    // Each label drawn moves `right` to the left by its width and a gap of 6. The order of the
    // calls is thus the order from the corner inwards, and "Locked" takes the corner itself when
    // the card is not marked.
    const auto corner = [&](const CapsuleSpec& spec) {
        const QSizeF size = capsuleSize(spec);
        paintCapsule(
            painter,
            QRectF(QPointF(right - size.width(), card.bottom() - 12 - size.height()), size), spec);
        right -= size.width() + 6;
    };
    if (m_state.marked)
        corner({QStringLiteral("Marked"), QStringLiteral("trash.fill"), font,
                withOpacity(Theme::systemRed(), 0.85), 10, 5});
    if (m_state.locked)
        corner({QStringLiteral("Locked"), QStringLiteral("lock.fill"), font,
                withOpacity(Theme::systemYellow(), 0.85), 10, 5});
}

void SwipeCardArea::paintInfo(QPainter& painter, const QRectF& card)
{
    const QRectF content = card.adjusted(24, 24, -24, -24);
    qreal y = content.top();
    const QFont title = TextStyles::font(TextStyle::title3, QFont::DemiBold);
    painter.setFont(title);
    painter.setPen(Theme::textPrimary());
    const QFontMetricsF titleMetrics(title);
    // Cut in the middle, so that the end of the name with its extension stays readable.
    painter.drawText(QRectF(content.left(), y, content.width(), titleMetrics.height()),
                     Qt::AlignLeft | Qt::TextSingleLine,
                     titleMetrics.elidedText(m_state.fileName, Qt::ElideMiddle, content.width()));
    y += titleMetrics.height() + 12;

    const QFont labelFont = TextStyles::font(TextStyle::subheadline);
    const QFont valueFont = TextStyles::font(TextStyle::subheadline, QFont::Medium);
    const qreal lineHeight = QFontMetricsF(valueFont).height();
    for (const InfoField& row : m_state.infoRows) {
        painter.setFont(labelFont);
        painter.setPen(Theme::textSecondary());
        // Captions end at a common edge 100 from the left and values start at 108. Both use the
        // line height of the value font, which keeps them level.
        painter.drawText(QRectF(content.left(), y, 100, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, row.caption);
        painter.setFont(valueFont);
        painter.setPen(Theme::textPrimary());
        const qreal x = content.left() + 108;
        painter.drawText(
            QRectF(x, y, content.right() - x, lineHeight),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetricsF(valueFont).elidedText(row.value, Qt::ElideMiddle, content.right() - x));
        y += lineHeight + 12;
    }
    // The badges are not painted on the info side, so the mark is repeated here as a line below
    // the rows.
    if (m_state.marked) {
        const QFont callout = TextStyles::font(TextStyle::callout);
        const qreal side = QFontMetricsF(callout).height();
        y += 4;
        Symbols::paint(painter, QRectF(content.left(), y, side, side), u"trash.fill",
                       Theme::systemRed(), side);
        painter.setFont(callout);
        painter.setPen(Theme::systemRed());
        painter.drawText(QRectF(content.left() + side + 6, y, content.width() - side - 6, side),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Marked for Deletion"));
    }
}

void SwipeCardArea::paintIndicators(QPainter& painter, const QRectF& area)
{
    const qreal dx = m_state.offset.x();
    // A sideways offset of exactly 30 still shows nothing; 31 shows "Keep" and -31 shows "Mark".
    // Vertical movement plays no part.
    if (std::abs(dx) <= 30)
        return;
    const bool keep = dx > 30;
    const QColor color = keep ? Theme::systemGreen() : Theme::systemRed();
    const CapsuleSpec spec{keep ? QStringLiteral("Keep") : QStringLiteral("Mark"),
                           keep ? QStringLiteral("checkmark.circle.fill")
                                : QStringLiteral("trash.fill"),
                           TextStyles::font(TextStyle::title2, QFont::Bold),
                           withOpacity(color, 0.15),
                           12,
                           12,
                           color};
    const QSizeF size = capsuleSize(spec);
    // The hint sits on the side the card moves away from: at the left for a drag to the right, and
    // the other way round.
    const QPointF at = keep ? QPointF(area.left() + 20, area.top() + 20)
                            : QPointF(area.right() - 20 - size.width(), area.top() + 20);
    // A rounded rectangle rather than a capsule: draw the fill, then the label over it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(spec.fill);
    painter.drawPath(Shapes::continuousRoundedRect(QRectF(at, size), 12));
    CapsuleSpec bare = spec;
    // The fill is already painted and is translucent, so a second coat from paintCapsule would
    // make it denser and show the capsule's shape.
    bare.fill = Qt::transparent;
    paintCapsule(painter, QRectF(at, size), bare);
}

void SwipeCardArea::mousePressEvent(QMouseEvent* event)
{
    QRectF face = cardRect();
    face.translate(m_state.offset);
    if (event->button() == Qt::LeftButton &&
        Shapes::continuousRoundedRect(face, kRadius).contains(event->position())) {
        m_pressAt = event->position();
        m_dragging = false;
        Q_EMIT cardPressed();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SwipeCardArea::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt)
        return;
    // The distance is measured from the press and not from the last move, so a receiver sets the
    // offset from it and does not add it up.
    const QPointF translation = event->position() - *m_pressAt;
    // Movement below 10 pixels still counts as a press: (6, 7) is ignored, (6, 8) starts the drag.
    // Once started, it keeps reporting even when the mouse comes back near the start.
    if (!m_dragging && std::hypot(translation.x(), translation.y()) < 10)
        return;
    m_dragging = true;
    Q_EMIT dragChanged(translation);
}

void SwipeCardArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressAt)
        return;
    const QPointF translation = event->position() - *m_pressAt;
    const bool dragged = m_dragging;
    // The press is cleared before the signal, so a slot on dragEnded finds the area ready for the
    // next one. A press that never became a drag ends without a signal.
    m_pressAt.reset();
    m_dragging = false;
    if (dragged)
        Q_EMIT dragEnded(translation);
}

} // namespace orvanta
