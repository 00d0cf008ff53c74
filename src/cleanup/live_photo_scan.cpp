/*
 * Finds Live Photos in two stages: library candidates by their asset subtype, then files by maker
 * note or neighbouring movie, several at a time. The candidate lists are copied from the photo
 * list first, so detection works without the state. The results of both stages end up in one id
 * list, and the file stage continues the progress count where the library stage left off.
 */
#include "cleanup/live_photo_scan.h"

#include "common/sliding_window.h"
#include "platform/image_io.h"
#include "sources/folder_listings.h"
#include "sources/property_value.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <vector>

namespace orvanta {

namespace {

// Looks at the URL's path alone and takes what follows the last dot, so "IMG_1.MOV" gives "mov". A
// name without a dot gives an empty text, which matches no extension here.
QString lowerSuffix(const QUrl& url)
{
    return QFileInfo(url.path()).suffix().toLower();
}

const QSet<QString>& livePhotoImageExtensions()
{
    static const QSet<QString> set{QStringLiteral("heic"), QStringLiteral("heif"),
                                   QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                   QStringLiteral("png")};
    return set;
}

} // namespace

QStringList movieFilesTypedLivePhoto(const QList<PhotoItem>& photos)
{
    QStringList ids;
    for (const PhotoItem& item : photos) {
        // The check that fileURL is set must stay ahead of the dereference; an item without a URL
        // is passed over.
        if (!item.assetIdentifier && item.mediaType == PhotoItem::MediaType::livePhoto &&
            item.fileURL && lowerSuffix(*item.fileURL) == QLatin1String("mov"))
            ids.append(item.id);
    }
    return ids;
}

LivePhotoCandidates livePhotoCandidates(const QList<PhotoItem>& photos)
{
    return scanCandidates<LivePhotoCandidates>(
        photos,
        [](const PhotoItem& item) {
            // Either field is enough to mark an item as a known Live Photo, so both are tested.
            return item.mediaType == PhotoItem::MediaType::livePhoto ||
                   item.mediaType == PhotoItem::MediaType::video ||
                   item.mediaSubtype == PhotoItem::MediaSubtype::livePhoto;
        },
        [](const PhotoItem& item) -> std::optional<LivePhotoCandidates::File> {
            // An item refused here is in neither list but still counts in total, so total can
            // exceed the candidates processed.
            if (!item.fileURL || !livePhotoImageExtensions().contains(lowerSuffix(*item.fileURL)))
                return std::nullopt;
            return LivePhotoCandidates::File{item.id, item.fileURL->toLocalFile()};
        });
}

bool hasLivePhotoMarker(const QString& path)
{
    // Missing properties, a missing Apple dictionary and an empty entry all give false, so a file
    // whose metadata cannot be read can still be recognised by its movie.
    const std::optional<ImageProperties> properties = ImageIo::metadataProperties(path);
    if (!properties)
        return false;
    const auto maker =
        propertyDictionary(properties->values.value(ImagePropertyKey::makerAppleDictionary));
    if (!maker)
        return false;
    const auto marker = propertyText(maker->value(QStringLiteral("17")));
    return marker && !marker->isEmpty();
}

QStringList detectLivePhotos(PhotoLibrary& library, const LivePhotoCandidates& candidates,
                             const ScanProgress& progress, int width)
{
    QStringList found = libraryCandidatesWithSubtype(
        library, candidates.library, PhotoAssetMediaSubtype::photoLive, candidates.total, progress);
    const int libraryCount = int(candidates.library.size());

    // Each folder is listed once for the movie test, whichever worker gets there first.
    FolderListings movies;
    const auto& files = candidates.files;
    // One slot per file, filled as results arrive, so that the finds can be gathered in file order
    // afterwards.
    std::vector<char> isLive(files.size(), 0);
    qsizetype done = 0;
    slidingWindow<bool>(
        std::size_t(files.size()), std::size_t(std::max(1, width)),
        [&](std::size_t i) {
            const QString& path = files[qsizetype(i)].path;
            // The marker is tried first; the folder is consulted only for files without one.
            return hasLivePhotoMarker(path) || movies.hasPairedMovie(path);
        },
        [&](std::size_t i, bool live) {
            isLive[i] = live;
            // Counts finished files, not their index, and reports before adding the current one.
            // With 200 library candidates and 1000 files the reports are 200 and 700; none follows
            // at 1200.
            if (done % kScanBatch == 0 && progress)
                progress(libraryCount + int(done), candidates.total);
            ++done;
        });
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (isLive[std::size_t(i)])
            found.append(files[i].id);
    }
    return found;
}

} // namespace orvanta
