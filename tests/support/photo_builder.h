#pragma once

// Photos and groups for tests and benchmarks, built from what a test says about them.

#include "model/photo_group.h"
#include "model/photo_item.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace orvanta::test {

// What a test says about a photo; every other field keeps PhotoItem's initial value. Designated
// initialisers name the fields in this order: test::photo({.id = "a", .marked = true}).
struct PhotoSpec {
    QString id;
    bool marked = false;
    bool locked = false;
    QString path;                 // a file photo: fileURL, and fileName from the path
    QString name;                 // fileName, when not the path's
    std::optional<QString> asset; // a Photos library photo with this asset identifier
    bool library = false;         // a Photos library photo (asset identifier = id)
    PhotoItem::MediaType mediaType = PhotoItem::MediaType::image;
    std::int64_t size = 0;  // bytes
    std::int64_t width = 0; // pixels
    std::int64_t height = 0;
    std::optional<QDateTime> created;
    std::optional<QDateTime> modified;
    bool favorite = false;
    double composite = 0; // compositeScore
    // Where `created` came from; a test's date is the photo's own unless it says otherwise.
    PhotoItem::DateOrigin createdFrom = PhotoItem::DateOrigin::metadata;
};

PhotoItem photo(const PhotoSpec& spec);
// An image known by its id only.
PhotoItem photo(const QString& id);
// An image known by its id, marked or not.
PhotoItem photo(const QString& id, bool marked);
// A file photo whose size and modification date are those of the file at `path`, if any.
PhotoItem filePhoto(const QString& id, const QString& path);
// A Photos library image whose asset identifier is its id.
PhotoItem libraryPhoto(const QString& id);

QList<PhotoItem> photos(const QStringList& ids);
QStringList idsOf(const QList<PhotoItem>& photos);

// A group with this id and these copies, no best photo chosen and nothing else set.
PhotoGroup groupOf(const QString& id, const QList<PhotoItem>& members);
PhotoGroup group(const QString& id, const QStringList& memberIDs);

} // namespace orvanta::test
