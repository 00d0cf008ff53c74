#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>

#include <cstdint>
#include <list>
#include <mutex>
#include <optional>

namespace orvanta {

// Decoded thumbnails in memory, keyed by photo identifier and pixel size, with a note of which
// ones are the final high-quality image rather than a quick first one. It also owns the folder
// "Orvanta/ThumbnailCache" in the data root, which it creates, measures, clears and prunes;
// thumbnails themselves are never written there.
//
// Thread-safe: each instance runs its operations one at a time.
class ThumbnailCache {
public:
    static constexpr int maxMemoryCount = 500;
    static constexpr std::int64_t maxMemoryBytes = 134'217'728; // 128 MiB

    ThumbnailCache();
    // Smaller limits let tests reach eviction without hundreds of megabytes.
    ThumbnailCache(int countLimit, std::int64_t costLimit);
    ThumbnailCache(const ThumbnailCache&) = delete;
    ThumbnailCache& operator=(const ThumbnailCache&) = delete;

    static ThumbnailCache& shared();
    // At launch: the folder left by a version before 3 is cleared once (user default
    // "ThumbnailCacheVersion", then set to 3).
    static void clearDiskCacheOfOlderVersion();

    std::optional<QImage> cachedImage(const QString& id, double width, double height);
    // A quick image never replaces a high-quality one that is still held. Returns the image held
    // for the key afterwards: the stored one, or the high-quality one that kept its place.
    QImage store(const QImage& image, const QString& id, double width, double height,
                 bool highQuality);
    // Whether the image held for the key is the high-quality one; a marker whose image was
    // evicted is dropped here.
    bool hasHighQuality(const QString& id, double width, double height);

    void clearAll();
    void clearDiskCache();
    // Any identifier empties the whole memory tier; files in the folder whose names start with
    // one of the identifiers (sanitised) and "_" are removed. An empty set does nothing.
    void removeThumbnails(const QSet<QString>& ids);
    std::int64_t diskCacheSize();
    QString diskCacheURL() const { return m_diskCacheURL; }

    static QString cacheKey(const QString& id, double width, double height);
    static std::int64_t memoryCost(const QImage& image);
    static QString sanitizedID(const QString& id);

private:
    // Least recently used entries go first once the count or the cost limit is passed.
    template <class V>
    class Lru {
    public:
        Lru(int countLimit, std::int64_t costLimit)
            : m_countLimit(countLimit)
            , m_costLimit(costLimit)
        {
        }
        V* find(const QString& key);
        bool contains(const QString& key) const { return m_index.contains(key); }
        void insert(const QString& key, V value, std::int64_t cost);
        void remove(const QString& key);
        void clear();

    private:
        struct Entry {
            QString key;
            V value;
            std::int64_t cost;
        };
        void trim();

        int m_countLimit;
        std::int64_t m_costLimit; // 0: none
        std::int64_t m_totalCost = 0;
        std::list<Entry> m_order; // most recent first
        QHash<QString, typename std::list<Entry>::iterator> m_index;
    };

    std::mutex m_lock;
    Lru<QImage> m_memoryCache;
    Lru<bool> m_highQualityMarkers;
    QString m_diskCacheURL;
};

} // namespace orvanta
