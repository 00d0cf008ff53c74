/*
 * Draws small square badges, each a symbol on a dark rounded plate with a shadow. The static paint
 * does the work for the widget and for other painters alike: it takes a finished pixmap from a
 * cache, which draws it on first use, and places it so that the plate fills the given box. The
 * cache has no lock and is never trimmed, so painting belongs on the GUI thread and with few
 * different sizes.
 */
#include "ui/browse/badge_view.h"

#include "ui/kit/glow.h"
#include "ui/kit/shapes.h"
#include "ui/kit/symbols.h"
#include "ui/kit/theme.h"

#include <QHash>
#include <QPainter>

#include <cmath>

namespace orvanta {

namespace {

constexpr qreal kCornerRadius = 4;
constexpr qreal kBorderWidth = 0.75;
constexpr qreal kShadowRadius = 3;
constexpr qreal kShadowOffset = 1;
// Room around the square for the shadow.
constexpr qreal kMargin = kShadowRadius + kShadowOffset + 1;

QColor systemCyan()
{
    return QColor(100, 210, 255);
}

// The badge with its shadow, drawn once per type, size and pixel ratio (GUI thread only).
QPixmap badgePixmap(BadgeView::BadgeType type, qreal size, qreal dpr)
{
    static QHash<quint64, QPixmap> drawn;
    // Type, size and ratio each get their own bits, the last two in hundredths: size 20 at ratio 2
    // stores 2000 and 200. Sizes that round to the same hundredth share a pixmap.
    const quint64 key = (quint64(type) << 48) | (quint64(std::lround(size * 100)) << 24) |
                        quint64(std::lround(dpr * 100));
    if (const auto found = drawn.constFind(key); found != drawn.cend())
        return *found;

    // The margin is 3 + 1 + 1 = 5 on each side, so a badge of size 20 has side 30, or 60 pixels at
    // ratio 2.
    const qreal side = size + 2 * kMargin;
    QPixmap pixmap(
        QSize(static_cast<int>(std::ceil(side * dpr)), static_cast<int>(std::ceil(side * dpr))));
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap has undefined contents, so it must be cleared before anything is blended onto
    // it.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends this painter before the pixmap is copied into the cache.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(kMargin, kMargin, size, size);
        const QPainterPath shape = Shapes::continuousRoundedRect(box, kCornerRadius);

        // The shadow is cast from a solid black copy of the shape, since the plate itself is
        // translucent. Its painter must also end before the copy is used.
        QPixmap silhouette(pixmap.size());
        silhouette.setDevicePixelRatio(dpr);
        silhouette.fill(Qt::transparent);
        {
            QPainter s(&silhouette);
            s.setRenderHint(QPainter::Antialiasing);
            s.fillPath(shape, Qt::black);
        }
        Glow::paint(p, silhouette, QRectF(0, 0, side, side).center(), black(0.6), kShadowRadius,
                    QPointF(0, kShadowOffset));

        p.fillPath(shape, black(0.72));
        p.setPen(QPen(white(0.25), kBorderWidth));
        p.setBrush(Qt::NoBrush);
        // Pulled in by half the pen width, 0.375, so that the outer edge of the stroke meets the
        // box and does not cross it.
        p.drawPath(Shapes::insetContinuousRoundedRect(box, kCornerRadius, kBorderWidth / 2));
        Symbols::paint(p, box, BadgeView::symbol(type), BadgeView::color(type), size * 0.5,
                       QFont::DemiBold);
    }
    drawn.insert(key, pixmap);
    return pixmap;
}

} // namespace

BadgeView::BadgeView(BadgeType type, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_type(type)
    , m_size(size)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

QString BadgeView::symbol(BadgeType type)
{
    switch (type) {
    case BadgeType::marked:
        return QStringLiteral("trash.fill");
    case BadgeType::locked:
        return QStringLiteral("lock.fill");
    case BadgeType::video:
        return QStringLiteral("play.fill");
    case BadgeType::livePhoto:
        return QStringLiteral("livephoto");
    case BadgeType::blur:
        return QStringLiteral("camera.metering.spot");
    case BadgeType::screenshot:
        return QStringLiteral("camera.viewfinder");
    case BadgeType::bestShot:
        return QStringLiteral("star.fill");
    case BadgeType::library:
        return QStringLiteral("photo.on.rectangle");
    case BadgeType::sidecar:
        return QStringLiteral("doc.on.doc");
    }
    // Reached only by a value outside the enumeration, as each listed type returns above.
    return {};
}

QColor BadgeView::color(BadgeType type)
{
    switch (type) {
    case BadgeType::marked:
        return Theme::systemRed();
    case BadgeType::locked:
    case BadgeType::livePhoto:
    case BadgeType::bestShot:
        return Theme::systemYellow();
    case BadgeType::video:
        return Qt::white;
    case BadgeType::blur:
        return Theme::systemOrange();
    case BadgeType::screenshot:
        return Theme::systemBlue();
    case BadgeType::library:
        return Theme::systemGreen();
    case BadgeType::sidecar:
        return systemCyan();
    }
    return Qt::white;
}

void BadgeView::paint(QPainter& painter, const QRectF& box, BadgeType type)
{
    // The ratio comes from the target, so the pixmap is drawn at its resolution and not scaled up.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Only the width sets the size; the box is taken to be square.
    const QPixmap pixmap = badgePixmap(type, box.width(), dpr);
    // Shifted by the margin so that the plate, not the shadow's edge, lands on the box. The shadow
    // reaches outside it.
    painter.drawPixmap(QPointF(box.left() - kMargin, box.top() - kMargin), pixmap);
}

QSize BadgeView::sizeHint() const
{
    // Rounded up, so 20.5 asks for 21; the shadow's margin is not part of the hint.
    const int side = static_cast<int>(std::ceil(m_size));
    return QSize(side, side);
}

void BadgeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Centred in whatever size the layout gives: a badge of 20 in a width of 30 starts at 5.
    const QRectF box((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    paint(painter, box, m_type);
}

} // namespace orvanta
