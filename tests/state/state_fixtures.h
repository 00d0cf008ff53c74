#pragma once

#include <QSignalSpy>

#include "model/photo_group.h"
#include "model/photo_item.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>

namespace orvanta::test {

struct PhotoSpec {
    QString id;
    bool marked = false;
    bool locked = false;
    std::int64_t size = 100;
    QString path; // a file item when set
    bool library = false;
};

inline PhotoItem photo(const PhotoSpec& spec)
{
    PhotoItem item;
    item.id = spec.id;
    item.isMarked = spec.marked;
    item.isLocked = spec.locked;
    item.fileSize = spec.size;
    item.isFromLibrary = spec.library;
    if (!spec.path.isEmpty())
        item.fileURL = QUrl::fromLocalFile(spec.path);
    return item;
}

inline PhotoItem photo(const QString& id, bool marked = false, bool locked = false,
                       std::int64_t size = 100)
{
    return photo(PhotoSpec{id, marked, locked, size});
}

inline PhotoItem libraryPhoto(const QString& id)
{
    return photo(PhotoSpec{.id = id, .library = true});
}

inline QList<PhotoItem> photos(const QStringList& ids)
{
    QList<PhotoItem> list;
    for (const QString& id : ids)
        list.append(photo(id));
    return list;
}

inline PhotoGroup groupOf(const QString& id, const QList<PhotoItem>& members)
{
    PhotoGroup result;
    result.id = id;
    result.photos = members;
    return result;
}

inline PhotoGroup group(const QString& id, const QStringList& memberIDs)
{
    return groupOf(id, photos(memberIDs));
}

// A small real file under the test's home folder.
inline QString writeFile(const QString& relativePath, const QByteArray& content = "x")
{
    const QString path = QDir::homePath() + u'/' + relativePath;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

inline QStringList idsOf(const QList<PhotoItem>& list)
{
    QStringList ids;
    for (const PhotoItem& item : list)
        ids.append(item.id);
    return ids;
}

// Counts the emissions of one signal.
using EmitCounter = QSignalSpy;

} // namespace orvanta::test
