/*
 * Keeps images in one least-recently-used list and high-quality markers in a second, both under
 * the same key, built from the sanitised identifier and the truncated size. Each lookup or store
 * builds its key first and then works on the lists under m_lock. The disk methods work on a folder
 * whose path is fixed at construction; they share the same lock. Images and markers are evicted
 * independently, so the presence of a marker does not prove that its image is still held.
 */
#include "sources/thumbnail_cache.h"

#include "common/app_paths.h"
#include "common/user_defaults.h"
#include "sources/cache_folder.h"

#include <QDir>

#include <cmath>
#include <limits>

namespace orvanta {

namespace {

const QString kFolderName = QStringLiteral("ThumbnailCache");

// Truncates toward zero. Sizes that are not finite or lie outside the integer range would make
// a meaningless key; they are pinned to 0 and to the range's ends instead.
std::int64_t keyInteger(double value)
{
    if (!std::isfinite(value))
        return 0;
    // The lowest value, -2^63, is exact as a double, but the highest, 2^63 - 1, is not. The upper
    // end is therefore tested against -lowest, which is exactly 2^63, the first value the cast
    // could not hold.
    constexpr double lowest = static_cast<double>(std::numeric_limits<std::int64_t>::min());
    if (value <= lowest)
        return std::numeric_limits<std::int64_t>::min();
    if (value >= -lowest)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(value);
}

// Asks for the data root anew on each call, which is what lets clearDiskCache compare it with the
// path kept since construction.
QString expectedDiskFolder()
{
    const QString root = AppPaths::dataRoot();
    return root.isEmpty() ? QString() : root + '/' + kFolderName;
}

} // namespace

template <class V>
V* ThumbnailCache::Lru<V>::find(const QString& key)
{
    auto found = m_index.find(key);
    if (found == m_index.end())
        return nullptr;
    // Splicing moves the node to the front without invalidating its iterator, so the one stored in
    // the index stays right. A find thus counts as a use; contains does not.
    m_order.splice(m_order.begin(), m_order, found.value());
    return &found.value()->value;
}

template <class V>
void ThumbnailCache::Lru<V>::insert(const QString& key, V value, std::int64_t cost)
{
    // An entry already under this key goes first; otherwise its cost would stay in the total and
    // its node would stay in the list with no index entry.
    remove(key);
    m_order.push_front(Entry{key, std::move(value), cost});
    m_index.insert(key, m_order.begin());
    m_totalCost += cost;
    trim();
}

template <class V>
void ThumbnailCache::Lru<V>::remove(const QString& key)
{
    auto found = m_index.find(key);
    if (found == m_index.end())
        return;
    // The cost is read through the iterator, so this has to come before the node is erased.
    m_totalCost -= found.value()->cost;
    m_order.erase(found.value());
    m_index.erase(found);
}

template <class V>
void ThumbnailCache::Lru<V>::clear()
{
    m_order.clear();
    m_index.clear();
    m_totalCost = 0;
}

// Evicts from the back until both limits hold, even the entry just inserted. With a cost limit of
// 100 and a total of 40, inserting a cost of 150 gives 190, then 150, then 0: the list ends up
// empty.
template <class V>
void ThumbnailCache::Lru<V>::trim()
{
    while (!m_order.empty() && (static_cast<int>(m_order.size()) > m_countLimit ||
                                (m_costLimit > 0 && m_totalCost > m_costLimit))) {
        m_totalCost -= m_order.back().cost;
        // The key lives in the last node, so the index entry must go before the node does.
        m_index.remove(m_order.back().key);
        m_order.pop_back();
    }
}

ThumbnailCache::ThumbnailCache()
    : ThumbnailCache(maxMemoryCount, maxMemoryBytes)
{
}

// Markers cost nothing and have no cost limit; the count alone bounds them.
ThumbnailCache::ThumbnailCache(int countLimit, std::int64_t costLimit)
    : m_memoryCache(countLimit, costLimit)
    , m_highQualityMarkers(countLimit, 0)
    , m_diskCacheURL(expectedDiskFolder())
{
    if (!m_diskCacheURL.isEmpty())
        QDir().mkpath(m_diskCacheURL);
}

ThumbnailCache& ThumbnailCache::shared()
{
    static ThumbnailCache instance;
    return instance;
}

void ThumbnailCache::clearDiskCacheOfOlderVersion()
{
    const QString key = QStringLiteral("ThumbnailCacheVersion");
    if (UserDefaults::intValue(key, 0) > 2)
        return;
    shared().clearDiskCache();
    UserDefaults::setValue(key, 3);
}

// Serves both the keys and the prefixes in removeThumbnails, so a change here affects both.
// "a/b:c" becomes "a_b_c".
QString ThumbnailCache::sanitizedID(const QString& id)
{
    QString text = id;
    text.replace('/', '_').replace(':', '_');
    return text;
}

// Identifier "a/b" at 120.9 by 80 gives "a_b_120x80"; sizes that differ only in their fraction
// share a key.
QString ThumbnailCache::cacheKey(const QString& id, double width, double height)
{
    return QStringLiteral("%1_%2x%3")
        .arg(sanitizedID(id))
        .arg(keyInteger(width))
        .arg(keyInteger(height));
}

std::int64_t ThumbnailCache::memoryCost(const QImage& image)
{
    // Counts four bytes a pixel whatever the format: 200 by 100 costs 80,000. Widening the width
    // first keeps the product out of int arithmetic.
    if (!image.isNull())
        return std::int64_t(image.width()) * image.height() * 4;
    // No bitmap: the nominal size, never less than 1.
    const QSizeF size = image.deviceIndependentSize();
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(size.width() * size.height() * 4));
}

std::optional<QImage> ThumbnailCache::cachedImage(const QString& id, double width, double height)
{
    const QString key = cacheKey(id, width, height);
    std::lock_guard lock(m_lock);
    // The pointer is good only under the lock, so a QImage is returned by value; it shares its
    // pixels until one side changes them.
    if (QImage* image = m_memoryCache.find(key))
        return *image;
    return std::nullopt;
}

QImage ThumbnailCache::store(const QImage& image, const QString& id, double width, double height,
                             bool highQuality)
{
    const QString key = cacheKey(id, width, height);
    const std::int64_t cost = memoryCost(image);
    std::lock_guard lock(m_lock);
    if (highQuality) {
        m_memoryCache.insert(key, image, cost);
        m_highQualityMarkers.insert(key, true, 0);
        return image;
    }
    if (m_highQualityMarkers.contains(key))
        if (QImage* held = m_memoryCache.find(key))
            return *held;
    m_memoryCache.insert(key, image, cost);
    return image;
}

bool ThumbnailCache::hasHighQuality(const QString& id, double width, double height)
{
    const QString key = cacheKey(id, width, height);
    std::lock_guard lock(m_lock);
    if (!m_highQualityMarkers.find(key))
        return false;
    if (m_memoryCache.contains(key))
        return true;
    m_highQualityMarkers.remove(key);
    return false;
}

void ThumbnailCache::clearAll()
{
    // Comes before the lock is taken, because clearDiskCache locks the same non-recursive mutex
    // itself.
    clearDiskCache();
    std::lock_guard lock(m_lock);
    m_memoryCache.clear();
    m_highQualityMarkers.clear();
}

void ThumbnailCache::clearDiskCache()
{
    std::lock_guard lock(m_lock);
    // Only ever the application's own folder: a changed data root or an empty path is refused.
    const QString expected = expectedDiskFolder();
    if (m_diskCacheURL.isEmpty() || m_diskCacheURL != expected || !QDir::isAbsolutePath(expected))
        return;
    cacheFolder::removeTree(m_diskCacheURL);
    QDir().mkpath(m_diskCacheURL);
}

void ThumbnailCache::removeThumbnails(const QSet<QString>& ids)
{
    if (ids.isEmpty())
        return;
    // The closing "_" keeps identifier "12" from matching "123_80x80", while "12_80x80" still
    // matches.
    QStringList prefixes;
    for (const QString& id : ids)
        prefixes.append(sanitizedID(id) + '_');

    std::lock_guard lock(m_lock);
    m_memoryCache.clear();
    m_highQualityMarkers.clear();
    if (m_diskCacheURL.isEmpty())
        return;
    cacheFolder::removeMatching(m_diskCacheURL, [&](const QString& name) {
        for (const QString& prefix : prefixes)
            if (name.startsWith(prefix))
                return true;
        return false;
    });
}

std::int64_t ThumbnailCache::diskCacheSize()
{
    std::lock_guard lock(m_lock);
    return m_diskCacheURL.isEmpty() ? 0 : cacheFolder::totalFileSize(m_diskCacheURL);
}

} // namespace orvanta
