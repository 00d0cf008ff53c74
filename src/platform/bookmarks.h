#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvanta {

// A bookmark resolved back to a path.
struct ResolvedBookmark {
    QString path;
    // The path now names another file or folder than the one the bookmark was made of.
    bool isStale = false;
};

// Lasting references to folders and files the user chose, and access to them.
//
// Bookmark data is a small versioned blob holding the canonical path with the device and inode
// it had when the bookmark was made; it is opaque to everyone above this layer. Access to a path
// is available while the path is readable; there is no grant to hold, so stopping is a no-op.
//
// The operations are virtual so that tests can make bookmark creation or access fail (tests run
// as root, where permissions cannot be taken away).
class Bookmarks {
public:
    virtual ~Bookmarks() = default;

    // Bookmark data of an existing file or folder; nothing when it does not exist.
    virtual std::optional<QByteArray> bookmarkData(const QString& path);
    // The path a bookmark names; nothing for data that is not a bookmark of ours. The path need
    // not exist any more.
    virtual std::optional<ResolvedBookmark> resolve(const QByteArray& data);
    // True when the file or folder at `path` can be read now.
    virtual bool startAccessing(const QString& path);
    virtual void stopAccessing(const QString& path);

    // The implementation on the real file system.
    static Bookmarks& system();
};

} // namespace orvanta
