/*
 * Keeps finished images in a least-recently-used store, so a repeated paint skips the scaling and
 * clipping. fitted() and drawn() follow one path: build a key, ask find(), and on a miss render
 * into a blank() image and insert() it. m_order, m_index and m_totalBytes describe the same
 * entries and must change together. A budget from setBudget() holds back new work in fitted()
 * only.
 */
#include "ui/browse/fitted_image_cache.h"

#include "ui/kit/shapes.h"

#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

int hundredths(qreal value)
{
    // Whole numbers make the key comparison exact: 1.249 and 1.251 both become 125 and share an
    // entry.
    return static_cast<int>(std::lround(value * 100));
}

QImage blank(QSize size, qreal dpr)
{
    // A side of 10 at ratio 1.25 is 12.5 and rounds to 13 pixels; a side never falls below one
    // pixel.
    QImage image(std::max(1, static_cast<int>(std::lround(size.width() * dpr))),
                 std::max(1, static_cast<int>(std::lround(size.height() * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, painters on this image work in device-independent units, so callers draw
    // in the units of `size`.
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    return image;
}

// Replaces each pixel of `shape` (a white shape on clear, its alpha the shape's coverage) by the
// centred pixel of `cover` weighted by that coverage: what filling the shape with a brush of the
// cover gives, pixel for pixel. The brush fill would split the work over Qt's global thread pool
// and leave the paint waiting for those threads.
void keepInsideShape(QImage& shape, QImage cover)
{
    // The loop reads 32-bit pixels directly, so every other format is converted first.
    if (cover.format() != QImage::Format_RGB32 &&
        cover.format() != QImage::Format_ARGB32_Premultiplied)
        cover = cover.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const bool opaque = cover.format() == QImage::Format_RGB32;
    const int width = std::min(shape.width(), cover.width());
    const int height = std::min(shape.height(), cover.height());
    // A cover 150 pixels wide over a shape of 100 starts at column 25, which crops both sides
    // equally.
    const int left = (cover.width() - width) / 2;
    const int top = (cover.height() - height) / 2;
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(shape.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(cover.constScanLine(y + top)) + left;
        for (int x = 0; x < width; ++x) {
            const uint coverage = qAlpha(out[x]);
            // The top byte of an RGB32 pixel is not a usable alpha, so it is forced to full.
            const QRgb pixel = opaque ? (in[x] | 0xff000000U) : in[x];
            if (coverage == 255) {
                out[x] = pixel;
            } else if (coverage > 0) {
                // The painter's own rounding of a pixel times coverage / 255.
                uint redBlue = (pixel & 0xff00ffU) * coverage;
                // Two channels share one word, 16 bits each. For a channel of 200 at coverage 128:
                // 25600 + 100 + 128 = 25828, and shifting by 8 gives 100.
                redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ffU) + 0x800080U) >> 8) & 0xff00ffU;
                uint alphaGreen = ((pixel >> 8) & 0xff00ffU) * coverage;
                alphaGreen =
                    (alphaGreen + ((alphaGreen >> 8) & 0xff00ffU) + 0x800080U) & 0xff00ff00U;
                out[x] = redBlue | alphaGreen;
            }
        }
    }
}

} // namespace

FittedImageCache::FittedImageCache(std::int64_t maxBytes)
    : m_maxBytes(maxBytes)
{
}

FittedImageCache& FittedImageCache::shared()
{
    static FittedImageCache instance;
    return instance;
}

QImage FittedImageCache::find(const Key& key)
{
    const auto found = m_index.constFind(key);
    if (found == m_index.cend())
        return {};
    // Splicing moves the node without invalidating its iterator, so the index needs no update.
    m_order.splice(m_order.begin(), m_order, *found);
    return (*found)->image;
}

void FittedImageCache::insert(const Key& key, const QImage& image)
{
    // Expects a key that is not held yet; both callers insert only after find() came back empty.
    m_order.push_front(Entry{key, image});
    m_index.insert(key, m_order.begin());
    m_totalBytes += image.sizeInBytes();
    // The newest entry always stays, even when it alone exceeds the limit.
    while (m_order.size() > 1 && m_totalBytes > m_maxBytes) {
        m_totalBytes -= m_order.back().image.sizeInBytes();
        // The index entry goes first, because the key is read from the node that is then
        // destroyed.
        m_index.remove(m_order.back().key);
        m_order.pop_back();
    }
}

QImage FittedImageCache::fitted(const QImage& source, QSize size, qreal radius, qreal dpr)
{
    if (source.isNull() || size.isEmpty())
        return {};
    const Key key{source.cacheKey(), size.width(), size.height(), hundredths(radius),
                  hundredths(dpr)};
    if (QImage held = find(key); !held.isNull())
        return held;
    // Tested after the lookup, so held images are still returned once the budget is spent. An
    // image begun within the budget is completed, so the spending can overrun by that one image.
    if (m_budget && m_spent >= *m_budget) {
        m_deferred = true;
        return {};
    }
    QElapsedTimer timer;
    timer.start();

    QImage image = blank(size, dpr);
    const QSize pixels(image.width(), image.height());
    // Scaled once, smoothly, to cover the tile; the rounded shape then keeps its middle.
    const QImage cover = source.scaled(pixels.expandedTo(QSize(1, 1)),
                                       Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    {
        // The inner block ends the painter before keepInsideShape() writes to the pixels directly.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::continuousRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius),
                         Qt::white);
    }
    keepInsideShape(image, cover);
    insert(key, image);
    m_spent += std::chrono::nanoseconds(timer.nsecsElapsed());
    return image;
}

void FittedImageCache::setBudget(std::optional<std::chrono::microseconds> budget)
{
    // Each call starts a new allowance with nothing spent or deferred; an empty budget lifts the
    // limit.
    m_budget = budget;
    m_spent = std::chrono::nanoseconds(0);
    m_deferred = false;
}

QImage FittedImageCache::drawn(int name, QSize size, qreal dpr,
                               const std::function<void(QPainter&)>& draw)
{
    if (size.isEmpty())
        return {};
    // Drawn images have negative names, apart from every source's key.
    const Key key{-1 - static_cast<qint64>(name), size.width(), size.height(), 0, hundredths(dpr)};
    if (QImage held = find(key); !held.isNull())
        return held;
    QImage image = blank(size, dpr);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
    }
    insert(key, image);
    return image;
}

void FittedImageCache::clear()
{
    m_order.clear();
    m_index.clear();
    m_totalBytes = 0;
}

} // namespace orvanta
