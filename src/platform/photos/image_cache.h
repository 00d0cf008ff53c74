#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>

namespace orvanta {

// Images prepared ahead of use, bounded by their total size in bytes. A key holds an image
// only while some caller has asked for it to be kept (retain) and not yet released it; when
// the bound is reached the least recently used images go first. Thread-safe.
class ImageCache {
public:
    explicit ImageCache(std::int64_t costLimit);

    // Returns true when the key has no image yet and the caller should make one.
    bool retain(const QString& key);
    void release(const QString& key);
    bool isRetained(const QString& key) const;
    // Stores the image when the key is still retained.
    void insert(const QString& key, const QImage& image);
    std::optional<QImage> find(const QString& key);

    qsizetype imageCount() const;
    std::int64_t totalCost() const;

private:
    struct Entry {
        int retainCount = 0;
        QImage image;
        std::uint64_t lastUse = 0;
    };
    void evictOverLimit();

    mutable std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
    std::int64_t m_costLimit;
    std::int64_t m_cost = 0;
    std::uint64_t m_clock = 0;
};

} // namespace orvanta
