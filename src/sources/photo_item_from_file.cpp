/*
 * Builds a PhotoItem from a file on disk. The load overloads meet in loadWith, which reads the
 * file's attributes first, then picks a probe by extension and merges both results. The probe
 * supplies pixel size, kind, duration and capture date, and that capture date outranks the file
 * system's creation date. A probe that can read nothing still leads to an item, with zero sizes; a
 * URL that is not local or attributes that cannot be read give none. Capture dates in the usual
 * layout pass through a per-thread cache of converted hours.
 */
#include "sources/photo_item_from_file.h"

#include "common/uuid_text.h"
#include "platform/image_io.h"
#include "platform/video_io.h"
#include "sources/folder_listings.h"
#include "sources/paired_movie.h"
#include "sources/property_value.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <chrono>
#include <cmath>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace orvanta {

namespace {

using namespace ImagePropertyKey;

// 2^63, the first double beyond the range of int64. The largest int64 has no exact double, so
// range checks compare against this value and exclude it.
constexpr double kTwoTo63 = 9223372036854775808.0;

// Entries are lower case without a dot, so the caller must lower the suffix before looking it up.
// The set is built once, on first use, and threads may share it.
const QSet<QString>& videoExtensions()
{
    static const QSet<QString> set{QStringLiteral("mov"), QStringLiteral("mp4"),
                                   QStringLiteral("m4v"), QStringLiteral("avi"),
                                   QStringLiteral("mkv"), QStringLiteral("wmv"),
                                   QStringLiteral("flv"), QStringLiteral("webm")};
    return set;
}

const QSet<QString>& imageExtensions()
{
    static const QSet<QString> set{
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("tiff"),
        QStringLiteral("tif"),  QStringLiteral("bmp"),  QStringLiteral("gif"),
        QStringLiteral("webp"), QStringLiteral("raw"),  QStringLiteral("cr2"),
        QStringLiteral("cr3"),  QStringLiteral("nef"),  QStringLiteral("arw"),
        QStringLiteral("dng"),  QStringLiteral("orf"),  QStringLiteral("rw2")};
    return set;
}

// What a probe learned from the file's contents. The defaults stand for a plain image of unknown
// size, and remain wherever a probe finds nothing better.
struct Probe {
    std::int64_t width = 0;
    std::int64_t height = 0;
    PhotoItem::MediaType type = PhotoItem::MediaType::image;
    PhotoItem::MediaSubtype subtype = PhotoItem::MediaSubtype::none;
    double duration = 0;
    std::optional<QDateTime> captureDate;
};

// Drops the fraction, so 1919.5 gives 1919. Zero stands for an unknown size and is also the answer
// for NaN, infinity, negatives and values too large to convert.
std::int64_t wholePositive(double value)
{
    if (!std::isfinite(value) || value <= 0 || value >= kTwoTo63)
        return 0;
    return std::int64_t(value);
}

Probe probeVideo(const QString& path)
{
    Probe p;
    // Set before the file is opened, so a video that cannot be probed is still listed as a video.
    p.type = PhotoItem::MediaType::video;
    const std::optional<VideoInfo> info = VideoIo::probeBasics(path);
    if (!info)
        return p;
    if (info->duration && std::isfinite(*info->duration) && *info->duration > 0)
        p.duration = *info->duration;
    if (info->hasVideoTrack && info->naturalSize) {
        p.width = wholePositive(info->naturalSize->width());
        p.height = wholePositive(info->naturalSize->height());
    }
    // The container's creation time is the video's own capture date, as EXIF is a still's.
    if (info->creationDate && info->creationDate->isValid())
        p.captureDate = info->creationDate;
    return p;
}

// "screenshot" counts anywhere in the name, the other two only at its start: "my screenshot.png"
// matches, "my screen shot.png" does not.
bool isScreenshotName(const QString& fileName)
{
    const QString n = fileName.toLower();
    return n.contains(QLatin1String("screenshot")) || n.startsWith(QLatin1String("screen shot")) ||
           n.startsWith(QLatin1String("cleanshot"));
}

// Later steps overrule earlier ones, so their order matters: the properties come first, then the
// file name, then the search for a movie beside the file. Without listings that search probes the
// folder directly.
Probe probeImage(const QString& path, const QString& fileName, FolderListings* listings)
{
    Probe p;
    if (const std::optional<ImageProperties> properties = ImageIo::itemProperties(path)) {
        const QVariantMap& values = properties->values;
        p.width = PhotoItemFromFile::positiveInt(values.value(pixelWidth)).value_or(0);
        p.height = PhotoItemFromFile::positiveInt(values.value(pixelHeight)).value_or(0);
        const auto orientationValue = propertyInteger(values.value(orientation));
        // EXIF orientations 5 to 8 turn the picture by a quarter, so the sides are swapped to
        // match the upright view: 4032 × 3024 with orientation 6 becomes 3024 × 4032.
        if (orientationValue && *orientationValue >= 5 && *orientationValue <= 8)
            std::swap(p.width, p.height);

        if (const auto maker = propertyDictionary(values.value(makerAppleDictionary))) {
            const auto marker = propertyText(maker->value(QStringLiteral("17")));
            if (marker && !marker->isEmpty()) {
                p.type = PhotoItem::MediaType::livePhoto;
                p.subtype = PhotoItem::MediaSubtype::livePhoto;
            }
        }
        if (const auto exif = propertyDictionary(values.value(exifDictionary))) {
            if (const auto text = propertyText(exif->value(QStringLiteral("DateTimeOriginal"))))
                p.captureDate = PhotoItemFromFile::captureDate(*text);
        }
    }
    // Replaces the subtype only; a picture already marked as a Live Photo keeps that type.
    if (isScreenshotName(fileName))
        p.subtype = PhotoItem::MediaSubtype::screenshot;
    // A picture whose own properties mark it as live needs no folder search. One found by its
    // movie gets the live subtype even if its name is that of a screenshot.
    if (p.type != PhotoItem::MediaType::livePhoto &&
        (listings ? listings->hasPairedMovie(path) : hasPairedMovie(path))) {
        p.type = PhotoItem::MediaType::livePhoto;
        p.subtype = PhotoItem::MediaSubtype::livePhoto;
    }
    return p;
}

// A local time as UTC, or absent where the local time does not exist. Every conversion takes
// the C library's time-zone lock (and a look at the zone file), which the loaders of an import
// would queue on; so each thread keeps, for a few seconds, the hours it has converted whose
// local clock runs evenly, and works out the times inside them.
std::optional<QDateTime> localToUtc(QDate date, QTime time)
{
    const auto slow = [](QDate d, QTime t) -> std::optional<QDateTime> {
        const QDateTime local(d, t);
        if (!local.isValid())
            return std::nullopt;
        return local.toUTC();
    };
    // One local clock hour. startUtc has a meaning only when even is true; an uneven hour is
    // stored too, so that its two test conversions are not repeated.
    struct Hour {
        bool even = false;
        qint64 startUtc = 0; // seconds since the epoch
    };
    struct Cache {
        QHash<qint64, Hour> hours;
        std::chrono::steady_clock::time_point filled;
    };
    // One cache per thread, so no lock is needed.
    thread_local Cache cache;
    const auto now = std::chrono::steady_clock::now();
    // filled is the time of the last clearing, not of the last insertion, so an entry serves for
    // five seconds at most. A change of the system's time zone is therefore picked up after that
    // delay.
    if (now - cache.filled > std::chrono::seconds(5)) {
        cache.hours.clear();
        cache.filled = now;
    }
    // Numbers the hours in one unbroken sequence, 24 to a day, so no two local hours share a key.
    const qint64 key = date.toJulianDay() * 24 + time.hour();
    auto found = cache.hours.constFind(key);
    if (found == cache.hours.cend()) {
        Hour hour;
        const auto start = slow(date, QTime(time.hour(), 0, 0));
        const auto end = slow(date, QTime(time.hour(), 59, 59));
        // From hh:00:00 to hh:59:59 is 3599 seconds when the clock does not jump inside the hour.
        // Any other distance, or an end that does not exist, means a zone change, and the hour is
        // marked uneven.
        if (start && end && start->secsTo(*end) == 3599) {
            hour.even = true;
            hour.startUtc = start->toSecsSinceEpoch();
        }
        found = cache.hours.insert(key, hour);
    }
    // Times in an uneven hour must each be converted in full, and so must times with milliseconds,
    // which the sum below would drop.
    if (!found->even || time.msec() != 0)
        return slow(date, time);
    // For 14:37:05 this adds 37 × 60 + 5 = 2225 seconds to the UTC start of the 14:00 hour.
    return QDateTime::fromSecsSinceEpoch(found->startUtc + time.minute() * 60 + time.second(),
                                         Qt::UTC);
}

// "yyyy:MM:dd HH:mm:ss" with every digit in place and a valid date and time; absent otherwise.
std::optional<std::pair<QDate, QTime>> strictClockText(const QString& text)
{
    if (text.size() != 19)
        return std::nullopt;
    int digits[14];
    int n = 0;
    for (qsizetype i = 0; i < 19; ++i) {
        const QChar c = text[i];
        // Positions of the four colons and, at 10, the space; the other 14 characters must be
        // ASCII digits, which exactly fills the array.
        const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (separator) {
            if (c != (i == 10 ? QLatin1Char(' ') : QLatin1Char(':')))
                return std::nullopt;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        } else {
            digits[n++] = c.unicode() - '0';
        }
    }
    // Reads a run of collected digits, with the separators already gone: "2024:05:09 14:37:05" is
    // held as 20240509143705, so number(8, 2) is 14.
    auto number = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i)
            value = value * 10 + digits[i];
        return value;
    };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const QTime time(number(8, 2), number(10, 2), number(12, 2));
    // Digits in place are not enough: "0000:00:00 00:00:00" gets this far and is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return std::pair(date, time);
}

// Nanoseconds since 1970 fit an int64 until the year 2262.
std::int64_t nanosecondsOf(const struct statx_timestamp& stamp)
{
    return std::int64_t(stamp.tv_sec) * 1'000'000'000 + stamp.tv_nsec;
}

// Cuts to whole milliseconds: 1 s and 999999999 ns give 1999.
QDateTime utcOf(const struct statx_timestamp& stamp)
{
    return QDateTime::fromMSecsSinceEpoch(
        qint64(stamp.tv_sec) * 1000 + qint64(stamp.tv_nsec) / 1'000'000, Qt::UTC);
}

} // namespace

std::optional<PhotoItemFromFile::FileAttributes>
PhotoItemFromFile::readFileAttributes(const QString& path)
{
    // One call for every fact, links followed; the times straight in UTC, without the
    // time-zone lock a local time would take.
    struct statx info {};
    if (path.isEmpty() ||
        ::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0,
                STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME | STATX_CTIME | STATX_INO,
                &info) != 0)
        return std::nullopt;
    // Folders, pipes and devices are refused. As links are followed, a link to a regular file
    // passes.
    if (!S_ISREG(info.stx_mode))
        return std::nullopt;
    FileAttributes attributes;
    attributes.size = std::int64_t(info.stx_size);
    // Not every file system records a birth time; the mask tells whether the field was filled in,
    // and without it the date stays absent.
    if (info.stx_mask & STATX_BTIME)
        attributes.creationDate = utcOf(info.stx_btime);
    if (info.stx_mask & STATX_MTIME)
        attributes.modificationDate = utcOf(info.stx_mtime);
    // The stamp is set only when all three facts were reported, since a partly filled one could
    // make different files or versions look equal. The change time is part of it because it moves
    // on even when a tool puts the modification time back.
    if ((info.stx_mask & (STATX_MTIME | STATX_CTIME | STATX_INO)) ==
        (STATX_MTIME | STATX_CTIME | STATX_INO))
        attributes.stamp = PhotoFileStamp{
            std::uint64_t(makedev(info.stx_dev_major, info.stx_dev_minor)),
            std::uint64_t(info.stx_ino),
            std::int64_t(info.stx_size),
            nanosecondsOf(info.stx_mtime),
            nanosecondsOf(info.stx_ctime),
        };
    return attributes;
}

std::optional<QDateTime> PhotoItemFromFile::captureDate(const QString& text)
{
    // Once the strict reading succeeds its answer is final: a local time that does not exist gives
    // an absent date and is not passed to the slower parser below.
    if (const auto parts = strictClockText(text))
        return localToUtc(parts->first, parts->second);
    // Anything else as the date parser reads it.
    const QDateTime date = QDateTime::fromString(text, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

std::optional<std::int64_t> PhotoItemFromFile::positiveInt(const QVariant& value)
{
    // Floating-point values skip this branch and have their fraction cut below, so 4032.9 gives
    // 4032. An integer of zero or less fails both branches.
    if (const auto i = propertyInteger(value);
        i && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float) {
        if (*i > 0)
            return *i;
    }
    if (const auto d = propertyNumber(value)) {
        if (std::isfinite(*d) && *d > 0 && *d < kTwoTo63)
            return std::int64_t(*d);
    }
    return std::nullopt;
}

std::optional<PhotoItem> PhotoItemFromFile::load(const QUrl& from)
{
    return loadWith(from, {}, nullptr);
}

std::optional<PhotoItem> PhotoItemFromFile::load(const QUrl& from, FolderListings& listings)
{
    return loadWith(from, {}, &listings);
}

std::optional<PhotoItem> PhotoItemFromFile::load(const QUrl& from,
                                                 const AttributesReader& readAttributes)
{
    return loadWith(from, readAttributes, nullptr);
}

// The empty AttributesReader passed by two of the load overloads selects readFileAttributes, and
// null listings select the direct folder probe.
std::optional<PhotoItem> PhotoItemFromFile::loadWith(const QUrl& from,
                                                     const AttributesReader& readAttributes,
                                                     FolderListings* listings)
{
    if (!from.isLocalFile())
        return std::nullopt;
    const QString path = from.toLocalFile();
    // The file's own attributes say whether it exists; a reader put in their place is asked
    // only about a file that does.
    if (readAttributes && !QFileInfo::exists(path))
        return std::nullopt;
    // Attributes are read before the contents are probed, so a file that fails here costs no
    // decoding.
    const std::optional<FileAttributes> attributes =
        readAttributes ? readAttributes(path) : readFileAttributes(path);
    if (!attributes)
        return std::nullopt;

    const QString fileName = QFileInfo(path).fileName();
    // Only the last suffix decides the kind, in any letter case; the contents are not examined to
    // choose a probe.
    const QString ext = QFileInfo(path).suffix().toLower();
    Probe probe;
    if (videoExtensions().contains(ext)) {
        probe = probeVideo(path);
    } else if (imageExtensions().contains(ext)) {
        probe = probeImage(path, fileName, listings);
    } else {
        // A file with another extension is still loaded, with its attributes but no pixel size or
        // capture date.
        probe.type = PhotoItem::MediaType::unknown;
    }

    PhotoItem item;
    item.id = newUuidText();
    item.fileURL = from;
    item.fileName = fileName;
    item.fileSize = attributes->size;
    item.pixelWidth = probe.width;
    item.pixelHeight = probe.height;
    item.mediaType = probe.type;
    item.mediaSubtype = probe.subtype;
    item.duration = probe.type == PhotoItem::MediaType::video ? probe.duration : 0;
    // The capture date comes first because copying a file can give it a new creation time.
    item.creationDate = probe.captureDate ? probe.captureDate : attributes->creationDate;
    // Must follow the same order of choice as the date above, so that the origin names the source
    // really used.
    item.creationDateOrigin = probe.captureDate   ? PhotoItem::DateOrigin::metadata
                              : item.creationDate ? PhotoItem::DateOrigin::fileSystem
                                                  : PhotoItem::DateOrigin::unknown;
    item.modificationDate = attributes->modificationDate;
    item.fileStamp = attributes->stamp;
    item.isFavorite = false;
    item.isFromLibrary = false;
    return item;
}

} // namespace orvanta
