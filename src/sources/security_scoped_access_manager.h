#pragma once

#include "platform/bookmarks.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <mutex>

namespace orvanta {

// The one registry of the bookmarks of chosen folders and files and of the accesses the
// application holds on them, keyed by the path with "." and ".." resolved away. Entries are only
// added or replaced, and accesses started here last until the process ends.
// Any thread may call it; the lock is never held across a call into the bookmark layer.
class SecurityScopedAccessManager final {
public:
    // `bookmarks` must outlive the manager. Tests pass their own; the app uses shared().
    explicit SecurityScopedAccessManager(Bookmarks& bookmarks = Bookmarks::system());
    SecurityScopedAccessManager(const SecurityScopedAccessManager&) = delete;
    SecurityScopedAccessManager& operator=(const SecurityScopedAccessManager&) = delete;

    static SecurityScopedAccessManager& shared();

    // True when access through the manager is active (started now or earlier); a failed start
    // records nothing, so a later call tries again.
    bool startAccessing(const QUrl& url);
    // Stores a bookmark of the URL (replacing an earlier one) and starts access. When no
    // bookmark can be made nothing is stored and no access is started.
    void registerBookmark(const QUrl& url);
    // Re-establishes access to every bookmarked file or folder that still exists, refreshing
    // stale data. True when access to at least one of them is active.
    bool restoreBookmarks(const QList<QByteArray>& bookmarks);
    QList<QByteArray> allBookmarks() const;
    // True when one of the bookmarks resolves to a path that exists. Changes nothing.
    bool hasReachableBookmark(const QList<QByteArray>& bookmarks) const;

    static QString key(const QUrl& url);

private:
    Bookmarks& m_bookmarks;
    mutable std::mutex m_lock;
    QMap<QString, QByteArray> m_bookmarksByPath;
    QMap<QString, QUrl> m_accessedURLsByPath;
};

} // namespace orvanta
