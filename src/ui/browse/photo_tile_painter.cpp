#include "ui/browse/photo_tile_painter.h"

#include "ui/browse/fitted_image_cache.h"
#include "ui/browse/photo_badges_modifier.h"
#include "ui/kit/glow.h"
#include "ui/kit/shapes.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

constexpr qreal kPlaceholderSymbolSize = 18;
constexpr qreal kCheckSize = 22;
constexpr qreal kCheckInset = 6;
constexpr qreal kCheckShadowRadius = 2;
constexpr qreal kButtonSymbolSize = 12;
constexpr qreal kButtonPadding = 5;
constexpr qreal kButtonInset = 5;
constexpr qreal kButtonRadius = 5;
constexpr qreal kButtonGap = 3; // between the button and a badge moved beside it
constexpr qreal kDurationInset = 4;

QColor tertiary()
{
    return Theme::textTertiary();
}

qreal ratioOf(const QPainter& painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

// Draws an image made at the tile's own pixel size: a plain copy. Smooth filtering would change
// no pixel at the usual ratio, yet it sends the raster engine through its per-scanline path,
// which splits every tile over Qt's global thread pool and leaves the paint waiting for those
// threads to be scheduled.
void copyImage(QPainter& painter, const QPointF& at, const QImage& image)
{
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(at, image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

// A pixmap of `side` points with room for a shadow, drawn once per pixel ratio.
template <class Draw>
QPixmap cachedPixmap(const QString& name, qreal side, qreal dpr, Draw draw)
{
    const QString key = QStringLiteral("orvanta-tile-%1-%2").arg(name).arg(dpr);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    const int pixels = static_cast<int>(std::ceil(side * dpr));
    QPixmap pixmap(pixels, pixels);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// The orange circle with a white check, with its soft shadow; its box starts at kMargin.
constexpr qreal kCheckMargin = kCheckShadowRadius + 1;

QPixmap checkMarkPixmap(qreal dpr)
{
    const qreal side = kCheckSize + 2 * kCheckMargin;
    return cachedPixmap(QStringLiteral("check"), side, dpr, [&](QPainter& p) {
        const QRectF box(kCheckMargin, kCheckMargin, kCheckSize, kCheckSize);
        QPixmap glyph(QSize(static_cast<int>(std::ceil(side * dpr)),
                            static_cast<int>(std::ceil(side * dpr))));
        glyph.setDevicePixelRatio(dpr);
        glyph.fill(Qt::transparent);
        {
            QPainter g(&glyph);
            g.setRenderHint(QPainter::Antialiasing);
            // The check is cut out of the circle: a white disc behind it shows through.
            const qreal disc = kCheckSize * 0.62;
            g.setPen(Qt::NoPen);
            g.setBrush(Qt::white);
            g.drawEllipse(box.center(), disc / 2, disc / 2);
            Symbols::paint(g, box, u"checkmark.circle.fill", Theme::systemOrange(), kCheckSize);
        }
        Glow::paint(p, glyph, QRectF(0, 0, side, side).center(), black(0.33), kCheckShadowRadius);
        p.drawPixmap(QPointF(0, 0), glyph);
    });
}

QPixmap previewButtonPixmap(qreal dpr)
{
    const qreal side = kButtonSymbolSize + 2 * kButtonPadding;
    return cachedPixmap(QStringLiteral("preview"), side, dpr, [&](QPainter& p) {
        const QRectF box(0, 0, side, side);
        p.fillPath(Shapes::continuousRoundedRect(box, kButtonRadius), black(0.55));
        Symbols::paint(p, box, u"arrow.up.left.and.arrow.down.right", Qt::white, kButtonSymbolSize,
                       QFont::DemiBold);
    });
}

void paintDuration(QPainter& painter, const QRectF& tile, const QString& text)
{
    static const QFont font = TextStyles::font(TextStyle::caption2, QFont::Medium);
    const QFontMetricsF metrics(font);
    const QSizeF label(metrics.horizontalAdvance(text) + 8, metrics.height() + 2);
    const QRectF box(tile.right() - kDurationInset - label.width(),
                     tile.bottom() - kDurationInset - label.height(), label.width(),
                     label.height());
    painter.fillPath(Shapes::continuousRoundedRect(box, 3), black(0.6));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace

bool PhotoTilePainter::paintImage(QPainter& painter, const QRectF& frame, const QImage& image,
                                  qreal radius)
{
    const QImage fitted = FittedImageCache::shared().fitted(image, frame.toAlignedRect().size(),
                                                            radius, ratioOf(painter));
    if (fitted.isNull())
        return false;
    copyImage(painter, frame.topLeft(), fitted);
    return true;
}

void PhotoTilePainter::paint(QPainter& painter, const PhotoTileLook& look)
{
    const QRectF tile = look.rect;
    if (tile.width() < 1 || tile.height() < 1)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal dpr = ratioOf(painter);
    const PhotoItem& item = look.item;
    const bool isVideo = item.mediaType == PhotoItem::MediaType::video;

    if (look.thumbnail.isNull() || !paintImage(painter, tile, look.thumbnail, cornerRadius)) {
        // The placeholder of a size is drawn once and copied from then on.
        const QSize size = tile.toAlignedRect().size();
        const QImage placeholder =
            FittedImageCache::shared().drawn(isVideo ? 1 : 0, size, dpr, [&](QPainter& p) {
                const QRectF frame(QPointF(0, 0), QSizeF(size));
                p.fillPath(Shapes::continuousRoundedRect(frame, cornerRadius), white(0.07));
                Symbols::paint(p, frame, isVideo ? QStringView(u"video") : QStringView(u"photo"),
                               tertiary(), kPlaceholderSymbolSize);
            });
        copyImage(painter, tile.topLeft(), placeholder);
    }
    if (isVideo) {
        const QString duration = item.durationText();
        if (!duration.isEmpty())
            paintDuration(painter, tile, duration);
    }

    // The preview button of a hovered tile takes the top-right corner; the lock moves beside it.
    const QRectF button = previewButtonRect(tile);
    const qreal reserve =
        look.isHovered ? tile.right() - button.left() + kButtonGap - PhotoBadgesModifier::inset : 0;
    PhotoBadgesModifier::paint(painter, tile, item, false, reserve);

    // A marked tile never shows the selection ring.
    if (item.isMarked) {
        const QPainterPath outline = Shapes::continuousRoundedRect(tile, cornerRadius);
        painter.fillPath(outline, black(0.3));
        painter.strokePath(outline, QPen(Theme::systemOrange(), ringWidth));
        const QPixmap check = checkMarkPixmap(dpr);
        painter.drawPixmap(tile.topLeft() +
                               QPointF(kCheckInset - kCheckMargin, kCheckInset - kCheckMargin),
                           check);
    } else if (look.isSelected) {
        painter.strokePath(Shapes::continuousRoundedRect(tile, cornerRadius),
                           QPen(look.accent, ringWidth));
    }

    if (look.isHovered)
        painter.drawPixmap(button.topLeft(), previewButtonPixmap(dpr));
    painter.restore();
}

void PhotoTilePainter::paintPreviewButton(QPainter& painter, const QRectF& tile)
{
    painter.drawPixmap(previewButtonRect(tile).topLeft(), previewButtonPixmap(ratioOf(painter)));
}

QRectF PhotoTilePainter::previewButtonRect(const QRectF& tile)
{
    const qreal side = kButtonSymbolSize + 2 * kButtonPadding;
    return QRectF(tile.right() - kButtonInset - side, tile.top() + kButtonInset, side, side);
}

} // namespace orvanta
