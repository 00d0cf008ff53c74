/*
 * Builds photo items for browser tests out of a few chosen fields, without needing files on disk.
 * A TileSpec has defaults, so a test states just what matters to it; tilePhoto turns it into an
 * item, and namedPhotos does so for a list of names.
 */
#pragma once

#include "model/photo_item.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>

namespace orvanta::test {

struct TileSpec {
    QString id;
    QString name;
    std::int64_t width = 4000;
    std::int64_t height = 3000;
    bool library = false;
    bool marked = false;
    bool locked = false;
    PhotoItem::MediaType type = PhotoItem::MediaType::image;
    PhotoItem::MediaSubtype subtype = PhotoItem::MediaSubtype::none;
    double duration = 0;
};

// A photo as the browser lists it: a file item under /photos, or a library item.
inline PhotoItem tilePhoto(const TileSpec& spec)
{
    PhotoItem item;
    item.id = spec.id;
    // Without a name, id "p3" gives "p3.jpg". This comes before the URL, which is built from it.
    item.fileName = spec.name.isEmpty() ? spec.id + QStringLiteral(".jpg") : spec.name;
    item.pixelWidth = spec.width;
    item.pixelHeight = spec.height;
    item.isFromLibrary = spec.library;
    if (spec.library)
        item.assetIdentifier = spec.id;
    else
        item.fileURL = QUrl::fromLocalFile(QStringLiteral("/photos/") + item.fileName);
    item.isMarked = spec.marked;
    item.isLocked = spec.locked;
    item.mediaType = spec.type;
    item.mediaSubtype = spec.subtype;
    item.duration = spec.duration;
    item.fileSize = 2'500'000;
    return item;
}

// Ids follow the position (p0, p1, ...), so equal names still get distinct ids.
inline QList<PhotoItem> namedPhotos(const QStringList& names)
{
    QList<PhotoItem> list;
    for (int i = 0; i < names.size(); ++i)
        list.append(tilePhoto({.id = QStringLiteral("p%1").arg(i), .name = names[i]}));
    return list;
}

} // namespace orvanta::test
