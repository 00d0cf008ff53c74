#pragma once

#include <QHash>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <list>

namespace orvanta {

// Thumbnails cut and scaled to the tiles that show them, their corners already rounded, so that
// painting a page only copies pixels. Made on first paint at a size; the least recently used go
// first once the byte limit is passed. GUI thread only.
class FittedImageCache {
public:
    static constexpr std::int64_t defaultMaxBytes = 16 * 1024 * 1024;

    explicit FittedImageCache(std::int64_t maxBytes = defaultMaxBytes);
    static FittedImageCache& shared();

    // `source` filling `size` (device-independent pixels at `dpr`), centred and cropped, inside
    // a rounded rectangle of `radius`.
    QImage fitted(const QImage& source, QSize size, qreal radius, qreal dpr);
    // Something drawn once per size under `name` (a placeholder), by `draw` on a clear image.
    QImage drawn(int name, QSize size, qreal dpr, const std::function<void(QPainter&)>& draw);

    int count() const { return static_cast<int>(m_order.size()); }
    std::int64_t totalBytes() const { return m_totalBytes; }
    void clear();

private:
    struct Key {
        qint64 image = 0; // the source's cache key, or a drawn image's name
        int width = 0;
        int height = 0;
        int radius = 0; // hundredths
        int ratio = 0;  // hundredths
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.image, key.width, key.height, key.radius, key.ratio);
        }
    };
    struct Entry {
        Key key;
        QImage image;
    };

    QImage find(const Key& key);
    void insert(const Key& key, const QImage& image);

    std::int64_t m_maxBytes;
    std::int64_t m_totalBytes = 0;
    std::list<Entry> m_order; // most recent first
    QHash<Key, std::list<Entry>::iterator> m_index;
};

} // namespace orvanta
