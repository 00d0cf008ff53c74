/*
 * Turns URLs into cleaned paths, the keys of two maps: one holds bookmark data, the other the
 * accesses already started. Registering and restoring write the bookmark map first and then go
 * through startAccessing, which looks in the access map before it asks the bookmark layer. The
 * mutex guards the maps alone and is held in short scopes around them.
 */
#include "sources/security_scoped_access_manager.h"

#include <QDir>
#include <QFileInfo>

namespace orvanta {

SecurityScopedAccessManager::SecurityScopedAccessManager(Bookmarks& bookmarks)
    : m_bookmarks(bookmarks)
{
}

SecurityScopedAccessManager& SecurityScopedAccessManager::shared()
{
    static SecurityScopedAccessManager instance;
    return instance;
}

// Both "/a/b/../c" and "/a/c" give "/a/c". Links are not followed, so two routes to one folder
// keep separate keys. A URL without a path gives a null string.
QString SecurityScopedAccessManager::key(const QUrl& url)
{
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

bool SecurityScopedAccessManager::startAccessing(const QUrl& url)
{
    const QString path = key(url);
    {
        std::lock_guard lock(m_lock);
        if (m_accessedURLsByPath.contains(path))
            return true;
    }
    if (!m_bookmarks.startAccessing(path))
        return false;
    std::lock_guard lock(m_lock);
    m_accessedURLsByPath.insert(path, url);
    return true;
}

void SecurityScopedAccessManager::registerBookmark(const QUrl& url)
{
    const QString path = key(url);
    const auto data = m_bookmarks.bookmarkData(path);
    if (!data)
        return;
    {
        std::lock_guard lock(m_lock);
        m_bookmarksByPath.insert(path, *data);
    }
    startAccessing(url);
}

bool SecurityScopedAccessManager::restoreBookmarks(const QList<QByteArray>& bookmarks)
{
    bool anyAccess = false;
    for (const QByteArray& entry : bookmarks) {
        const auto resolved = m_bookmarks.resolve(entry);
        if (!resolved)
            continue;
        if (!QFileInfo::exists(resolved->path))
            continue;
        // A stale bookmark keeps its old data when no fresh one can be made, so the entry stays
        // registered either way.
        QByteArray data = entry;
        if (resolved->isStale) {
            if (auto fresh = m_bookmarks.bookmarkData(resolved->path))
                data = *fresh;
        }
        const QUrl url = QUrl::fromLocalFile(resolved->path);
        {
            std::lock_guard lock(m_lock);
            m_bookmarksByPath.insert(key(url), data);
        }
        // The call stands left of || so that it runs for each entry; the other way round, the
        // first success would skip the remaining starts.
        anyAccess = startAccessing(url) || anyAccess;
    }
    return anyAccess;
}

QList<QByteArray> SecurityScopedAccessManager::allBookmarks() const
{
    std::lock_guard lock(m_lock);
    return m_bookmarksByPath.values();
}

bool SecurityScopedAccessManager::hasReachableBookmark(const QList<QByteArray>& bookmarks) const
{
    for (const QByteArray& entry : bookmarks) {
        const auto resolved = m_bookmarks.resolve(entry);
        if (resolved && QFileInfo::exists(resolved->path))
            return true;
    }
    return false;
}

} // namespace orvanta
