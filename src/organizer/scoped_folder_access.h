#pragma once

#include "platform/bookmarks.h"

#include <QString>

namespace orvanta {

// Access to a chosen folder for the length of one operation; stopped on every way out, and only
// where it was started.
class ScopedFolderAccess {
public:
    ScopedFolderAccess(Bookmarks& bookmarks, const QString& path)
        : m_bookmarks(bookmarks)
        , m_path(path)
        , m_started(!path.isEmpty() && bookmarks.startAccessing(path))
    {
    }
    ~ScopedFolderAccess()
    {
        if (m_started)
            m_bookmarks.stopAccessing(m_path);
    }
    ScopedFolderAccess(const ScopedFolderAccess&) = delete;
    ScopedFolderAccess& operator=(const ScopedFolderAccess&) = delete;

private:
    Bookmarks& m_bookmarks;
    QString m_path;
    bool m_started;
};

} // namespace orvanta
