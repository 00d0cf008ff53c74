/*
 * Stores images by key, but just for keys that are currently retained, and keeps their total size
 * in bytes within a limit. A key must be retained before insert can store its image, and the last
 * release drops key and image together. Entries, running cost and use counter share one mutex.
 */
#include "platform/photos/image_cache.h"

namespace orvanta {

namespace {
std::int64_t costOf(const QImage& image)
{
    return image.isNull() ? 0 : std::int64_t(image.sizeInBytes());
}
} // namespace

ImageCache::ImageCache(std::int64_t costLimit)
    : m_costLimit(costLimit)
{
}

// Returns true when the caller has to make the image: the key is new, its image has not arrived
// yet, or its pixels were evicted.
bool ImageCache::retain(const QString& key)
{
    std::lock_guard lock(m_mutex);
    Entry& entry = m_entries[key];
    ++entry.retainCount;
    return entry.image.isNull();
}

void ImageCache::release(const QString& key)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    // Two retains need two releases before the entry goes.
    if (--it->retainCount > 0)
        return;
    m_cost -= costOf(it->image);
    m_entries.erase(it);
}

bool ImageCache::isRetained(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_entries.contains(key);
}

void ImageCache::insert(const QString& key, const QImage& image)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(key);
    // Work that finishes after its key was released therefore cannot bring the entry back.
    if (it == m_entries.end() || image.isNull())
        return;
    // Adds the difference, so replacing 4 MB by 1 MB lowers the cost by 3 MB.
    m_cost += costOf(image) - costOf(it->image);
    it->image = image;
    it->lastUse = ++m_clock;
    // The new image has the latest use and is evicted last, but it goes too if it exceeds the
    // limit alone.
    evictOverLimit();
}

std::optional<QImage> ImageCache::find(const QString& key)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(key);
    if (it == m_entries.end() || it->image.isNull())
        return std::nullopt;
    it->lastUse = ++m_clock;
    return it->image;
}

qsizetype ImageCache::imageCount() const
{
    std::lock_guard lock(m_mutex);
    qsizetype n = 0;
    for (const Entry& e : m_entries)
        n += e.image.isNull() ? 0 : 1;
    return n;
}

std::int64_t ImageCache::totalCost() const
{
    std::lock_guard lock(m_mutex);
    return m_cost;
}

// Drops the pixels of the least recently used images (their keys stay retained, so a later
// request makes the image again).
void ImageCache::evictOverLimit()
{
    // The caller must hold m_mutex. With limit 100 and sizes 40, 30, 50 from oldest to newest,
    // dropping the 40 leaves 80 and ends the loop.
    while (m_cost > m_costLimit) {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (!it->image.isNull() && (oldest == m_entries.end() || it->lastUse < oldest->lastUse))
                oldest = it;
        if (oldest == m_entries.end())
            return;
        m_cost -= costOf(oldest->image);
        oldest->image = QImage();
    }
}

} // namespace orvanta
