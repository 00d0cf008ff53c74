#include "ui/browse/fitted_image_cache.h"

#include "ui/kit/shapes.h"

#include <QPainter>

#include <cmath>

namespace orvanta {

namespace {

int hundredths(qreal value)
{
    return static_cast<int>(std::lround(value * 100));
}

QImage blank(QSize size, qreal dpr)
{
    QImage image(std::max(1, static_cast<int>(std::lround(size.width() * dpr))),
                 std::max(1, static_cast<int>(std::lround(size.height() * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    return image;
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
    m_order.splice(m_order.begin(), m_order, *found);
    return (*found)->image;
}

void FittedImageCache::insert(const Key& key, const QImage& image)
{
    m_order.push_front(Entry{key, image});
    m_index.insert(key, m_order.begin());
    m_totalBytes += image.sizeInBytes();
    while (m_order.size() > 1 && m_totalBytes > m_maxBytes) {
        m_totalBytes -= m_order.back().image.sizeInBytes();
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

    QImage image = blank(size, dpr);
    {
        const QSizeF pixels(image.width(), image.height());
        // Scaled once, smoothly, to cover the tile; then only the rounded shape is filled.
        const QImage cover =
            source.scaled(pixels.toSize().expandedTo(QSize(1, 1)), Qt::KeepAspectRatioByExpanding,
                          Qt::SmoothTransformation);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(QPointF(0, 0), QSizeF(size));
        QBrush brush(cover);
        QTransform place;
        place.scale(1 / dpr, 1 / dpr);
        place.translate((pixels.width() - cover.width()) / 2.0,
                        (pixels.height() - cover.height()) / 2.0);
        brush.setTransform(place);
        painter.fillPath(Shapes::continuousRoundedRect(frame, radius), brush);
    }
    insert(key, image);
    return image;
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
