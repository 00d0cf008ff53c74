/*
 * Turns the alpha of a picture into a soft single-colour shadow. The alpha is copied into a float
 * plane with room around it, blurred by repeated box passes, then multiplied by the colour into a
 * premultiplied image. Painting goes through the same image and centres it by its logical size, so
 * sharp screens get the same placement.
 */
#include "ui/kit/glow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvanta {

namespace {

// One horizontal and one vertical running-sum pass over the alpha channel.
void boxBlur(std::vector<float>& alpha, int width, int height, int r)
{
    // A box of radius 0 would average a pixel with itself, so the pass is skipped.
    if (r <= 0)
        return;
    std::vector<float> line(static_cast<std::size_t>(std::max(width, height)));
    const float scale = 1.0f / static_cast<float>(2 * r + 1);
    auto pass = [&](int count, int length, auto index) {
        for (int c = 0; c < count; ++c) {
            float sum = 0;
            for (int i = -r; i <= r; ++i)
                sum += (i >= 0 && i < length) ? alpha[index(c, i)] : 0.0f;
            for (int i = 0; i < length; ++i) {
                // Results wait in `line` because the running sum still has to subtract unblurred
                // samples.
                line[static_cast<std::size_t>(i)] = sum * scale;
                const int out = i - r, in = i + r + 1;
                if (out >= 0)
                    sum -= alpha[index(c, out)];
                if (in < length)
                    sum += alpha[index(c, in)];
            }
            for (int i = 0; i < length; ++i)
                alpha[index(c, i)] = line[static_cast<std::size_t>(i)];
        }
    };
    pass(height, width, [width](int y, int x) { return static_cast<std::size_t>(y) * width + x; });
    pass(width, height, [width](int x, int y) { return static_cast<std::size_t>(y) * width + x; });
}

} // namespace

QImage Glow::shadowImage(const QImage& source, const QColor& color, qreal radius)
{
    const qreal dpr = source.devicePixelRatio();
    // The room is in device pixels: a radius of 4 at a pixel ratio of 2 gives 8 on every side.
    const int margin = static_cast<int>(std::ceil(std::max<qreal>(0, radius) * dpr));
    const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = src.width() + 2 * margin, h = src.height() + 2 * margin;
    std::vector<float> alpha(static_cast<std::size_t>(w) * h, 0.0f);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < src.width(); ++x)
            alpha[static_cast<std::size_t>(y + margin) * w + x + margin] = qAlpha(row[x]) / 255.0f;
    }
    // Three box passes approximate a Gaussian whose spread is about the radius.
    const int box = std::max(1, margin / 3);
    // With a margin of 8 the box radius is 2, so three passes reach 6 pixels and stay within the
    // margin.
    for (int i = 0; i < 3; ++i)
        boxBlur(alpha, w, h, box);

    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const float ca = color.alphaF();
    // The image format is premultiplied, so the colour channels carry the colour's own alpha
    // before the blurred alpha is applied.
    const float cr = color.redF() * ca, cg = color.greenF() * ca, cb = color.blueF() * ca;
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Running float sums can drift slightly below 0 or above 1, which would spoil the
            // 8-bit channels.
            const float a = std::clamp(alpha[static_cast<std::size_t>(y) * w + x], 0.0f, 1.0f);
            row[x] =
                qRgba(static_cast<int>(cr * a * 255 + 0.5f), static_cast<int>(cg * a * 255 + 0.5f),
                      static_cast<int>(cb * a * 255 + 0.5f), static_cast<int>(ca * a * 255 + 0.5f));
        }
    }
    out.setDevicePixelRatio(dpr);
    return out;
}

void Glow::paint(QPainter& painter, const QPixmap& shape, const QPointF& center,
                 const QColor& color, qreal radius, QPointF offset)
{
    if (shape.isNull() || color.alpha() == 0)
        return;
    const QImage shadow = shadowImage(shape.toImage(), color, radius);
    const QSizeF size = QSizeF(shadow.size()) / shadow.devicePixelRatio();
    painter.drawImage(
        QPointF(center.x() - size.width() / 2, center.y() - size.height() / 2) + offset, shadow);
}

} // namespace orvanta
