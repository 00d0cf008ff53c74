/*
 * Maps a PhotoSpec onto a PhotoItem in a single function; the one-photo shorthands only fill in a
 * spec and pass it on, so a rule changed there holds for all of them. Lists and groups are then
 * built from those photos in the order of the ids given. The disk is read only by filePhoto, which
 * asks the file for its size and time.
 */
#include "support/photo_builder.h"

#include <QFileInfo>
#include <QUrl>

namespace orvanta::test {

PhotoItem photo(const PhotoSpec& spec)
{
    PhotoItem item;
    item.id = spec.id;
    if (!spec.path.isEmpty()) {
        item.fileURL = QUrl::fromLocalFile(spec.path);
        item.fileName = spec.path.section(u'/', -1);
    }
    // Comes after the path so that a given name wins: path "/a/b.jpg" with name "c.jpg" keeps its
    // URL but shows "c.jpg".
    if (!spec.name.isEmpty())
        item.fileName = spec.name;
    // An asset identifier is enough to make a library photo, and it wins over the id when both are
    // set.
    if (spec.asset || spec.library) {
        item.isFromLibrary = true;
        item.assetIdentifier = spec.asset.value_or(spec.id);
    }
    item.mediaType = spec.mediaType;
    item.fileSize = spec.size;
    item.pixelWidth = spec.width;
    item.pixelHeight = spec.height;
    item.creationDate = spec.created;
    // Without a date the origin is unknown, whatever createdFrom says.
    item.creationDateOrigin = spec.created ? spec.createdFrom : PhotoItem::DateOrigin::unknown;
    item.modificationDate = spec.modified;
    item.isMarked = spec.marked;
    item.isLocked = spec.locked;
    item.isFavorite = spec.favorite;
    item.compositeScore = spec.composite;
    return item;
}

PhotoItem photo(const QString& id)
{
    return photo(PhotoSpec{.id = id});
}

PhotoItem photo(const QString& id, bool marked)
{
    return photo(PhotoSpec{.id = id, .marked = marked});
}

PhotoItem filePhoto(const QString& id, const QString& path)
{
    const QFileInfo info(path);
    PhotoSpec spec{.id = id, .path = path};
    // For a missing file the size stays 0 and the date unset, but URL and name still come from the
    // path.
    if (info.exists()) {
        spec.size = info.size();
        spec.modified = info.lastModified().toUTC();
    }
    return photo(spec);
}

PhotoItem libraryPhoto(const QString& id)
{
    return photo(PhotoSpec{.id = id, .library = true});
}

QList<PhotoItem> photos(const QStringList& ids)
{
    QList<PhotoItem> list;
    list.reserve(ids.size());
    for (const QString& id : ids)
        list.append(photo(id));
    return list;
}

QStringList idsOf(const QList<PhotoItem>& photos)
{
    QStringList ids;
    ids.reserve(photos.size());
    for (const PhotoItem& item : photos)
        ids.append(item.id);
    return ids;
}

PhotoGroup groupOf(const QString& id, const QList<PhotoItem>& members)
{
    PhotoGroup result;
    result.id = id;
    result.photos = members;
    return result;
}

PhotoGroup group(const QString& id, const QStringList& memberIDs)
{
    return groupOf(id, photos(memberIDs));
}

} // namespace orvanta::test
