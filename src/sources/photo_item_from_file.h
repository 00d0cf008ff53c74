#pragma once

#include "model/photo_item.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvanta {

class FolderListings;

// Makes photo items from files: size and dates from the file system, pixel size, capture date
// and Live Photo and screenshot facts from the image, duration, track size and capture date from
// a video. The creation date is the capture date when the file holds one, else the file's own;
// creationDateOrigin says which.
class PhotoItemFromFile {
public:
    struct FileAttributes {
        std::int64_t size = 0;
        std::optional<QDateTime> creationDate;
        std::optional<QDateTime> modificationDate;
        // Which file was read and in what state; absent when the reader cannot tell.
        std::optional<PhotoFileStamp> stamp;
    };
    // Reads a file's attributes; absent when they cannot be read or the path does not lead to
    // a regular file (a FIFO, a socket or a device is no photo). Replaceable for tests.
    using AttributesReader = std::function<std::optional<FileAttributes>(const QString& path)>;

    // The item of the file at `from`, with a new id on every call. Absent only when no regular
    // file exists there or its attributes cannot be read; any later failure leaves the fields it
    // could not read at their defaults. The item records the file's stamp as it was read. Reads the
    // disk and may take a while: call it off the GUI thread. Any number of calls may run at once.
    static std::optional<PhotoItem> load(const QUrl& from);
    static std::optional<PhotoItem> load(const QUrl& from, const AttributesReader& readAttributes);
    // As load, with the paired-movie test answered from `listings`, which the loads of many
    // files share so that each folder is listed once.
    static std::optional<PhotoItem> load(const QUrl& from, FolderListings& listings);

    // An image property as a positive whole number: an integer above 0, or the whole part of
    // a finite floating-point number above 0. Absent for anything else and for numbers beyond
    // the 64-bit range.
    static std::optional<std::int64_t> positiveInt(const QVariant& value);

    static std::optional<FileAttributes> readFileAttributes(const QString& path);

    // A camera's clock text "yyyy:MM:dd HH:mm:ss", read in this machine's time zone, as UTC;
    // absent when it does not parse or names a local time that does not exist.
    static std::optional<QDateTime> captureDate(const QString& text);

private:
    static std::optional<PhotoItem>
    loadWith(const QUrl& from, const AttributesReader& readAttributes, FolderListings* listings);
};

} // namespace orvanta
