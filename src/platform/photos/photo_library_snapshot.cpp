/*
 * Turns catalogue entries into a sorted list of assets with lookups by identifier and folder, and
 * decides which smart albums an asset is in. build sorts the entries by path, lets pairMovies
 * attach movies to stills, then makes one item per remaining file and one album per non-root
 * folder that holds items. removeAssets shrinks that result in place and has to keep the list, the
 * index, the folder counts and the albums in step. Nothing here locks, so removeAssets must not
 * run while another thread reads the same snapshot.
 */
#include "platform/photos/photo_library_snapshot.h"

#include "platform/photos/photo_identifier.h"

#include <QSet>

#include <algorithm>

namespace orvanta {

namespace {

constexpr qint64 kRecentlyAddedDays = 30;

// Drops the part below a millisecond: 1'700'000'000'123'456'789 ns becomes 1'700'000'000'123 ms.
QDateTime dateFromNanoseconds(std::int64_t ns)
{
    return QDateTime::fromMSecsSinceEpoch(ns / 1'000'000, Qt::UTC);
}

QString fileNameOf(const QString& relativePath)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole path; files directly in
    // the root need no special case.
    return relativePath.mid(relativePath.lastIndexOf(u'/') + 1);
}

QString stemOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot at position 0 starts a hidden name, not an extension, so ".mov" keeps its full name as
    // stem. Only the last extension goes: "IMG_1.edit.JPG" gives "IMG_1.edit".
    return dot <= 0 ? fileName : fileName.left(dot);
}

bool isMovName(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".mov"), Qt::CaseInsensitive);
}

// Tests whole path components at any depth: "Trip/screenshots/May" matches, "MyScreenshots" does
// not.
bool inScreenshotsFolder(const QString& folder)
{
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    return std::any_of(parts.begin(), parts.end(), [](const QString& part) {
        return part.compare(QLatin1String("Screenshots"), Qt::CaseInsensitive) == 0;
    });
}

// The file time that stands in for a missing capture date: the earlier of the birth and the
// modification time (a copy keeps its modification time but gets a new birth time).
QDateTime fileDate(const PhotoCatalogueEntry& e)
{
    // A birth time of 0 or less counts as unknown; taking the minimum with it would date the file
    // to 1970 or earlier.
    const std::int64_t ns = e.birthNanoseconds > 0
                                ? std::min(e.birthNanoseconds, e.modificationNanoseconds)
                                : e.modificationNanoseconds;
    return dateFromNanoseconds(ns);
}

PhotoAssetResource resourceOf(const QString& root, const PhotoCatalogueEntry& e,
                              PhotoAssetResourceType type, const QString& name)
{
    PhotoAssetResource r;
    r.type = type;
    r.originalFilename = name;
    r.fileSize = e.fileSize;
    r.relativePath = e.relativePath;
    r.filePath = root + u'/' + e.relativePath;
    r.stamp = e.stamp();
    return r;
}

// Pairs every .mov with the still of the same stem in its folder. Linux file names are
// case-sensitive, so IMG_1.JPG and img_1.MOV still form one Live Photo; an exact match of the
// stem wins over one that differs in case. Each still takes at most one movie.
QHash<QString, const PhotoCatalogueEntry*>
pairMovies(const QList<const PhotoCatalogueEntry*>& entries)
{
    QHash<QString, QList<const PhotoCatalogueEntry*>> moviesByFolder;
    for (const PhotoCatalogueEntry* e : entries)
        if (isMovName(e->relativePath))
            moviesByFolder[PhotoCatalogue::folderOf(e->relativePath)].append(e);
    QHash<QString, const PhotoCatalogueEntry*> pairs; // still path → movie
    // Without a .mov there is nothing to pair, and the pass over the stills is skipped.
    if (moviesByFolder.isEmpty())
        return pairs;
    QHash<QString, QList<const PhotoCatalogueEntry*>> stillsByFolder;
    for (const PhotoCatalogueEntry* e : entries) {
        if (isMovName(e->relativePath))
            continue;
        const QString folder = PhotoCatalogue::folderOf(e->relativePath);
        // Stills are gathered only from folders that also hold a movie; no other still can find a
        // partner.
        if (moviesByFolder.contains(folder) && PhotoCatalogue::isImageFileName(e->relativePath))
            stillsByFolder[folder].append(e);
    }
    QSet<const PhotoCatalogueEntry*> usedMovies;
    for (auto folder = moviesByFolder.cbegin(); folder != moviesByFolder.cend(); ++folder) {
        const auto stills = stillsByFolder.value(folder.key());
        if (stills.isEmpty())
            continue;
        // The key is the lower-case stem, so one bucket holds both the exact matches and those
        // that differ in case.
        QHash<QString, QList<const PhotoCatalogueEntry*>> stillsByStem;
        for (const PhotoCatalogueEntry* still : stills)
            stillsByStem[stemOf(fileNameOf(still->relativePath)).toLower()].append(still);
        // The exact pass finishes the whole folder before the loose one starts. With img_1.JPG,
        // IMG_1.MOV and img_1.MOV, a single loose pass would give the still to IMG_1.MOV, which
        // sorts first; this way img_1.MOV gets it and IMG_1.MOV stays a separate video.
        for (const bool exact : {true, false}) {
            for (const PhotoCatalogueEntry* movie : folder.value()) {
                if (usedMovies.contains(movie))
                    continue;
                const QString stem = stemOf(fileNameOf(movie->relativePath));
                for (const PhotoCatalogueEntry* still : stillsByStem.value(stem.toLower())) {
                    // A taken still is passed over and the next one of the same stem is tried.
                    // When two stills share a stem and one movie matches both equally well, the
                    // first in input order gets it, so the sorted input from build makes the
                    // result repeatable.
                    if (pairs.contains(still->relativePath))
                        continue;
                    if (exact && stemOf(fileNameOf(still->relativePath)) != stem)
                        continue;
                    pairs.insert(still->relativePath, movie);
                    usedMovies.insert(movie);
                    break;
                }
            }
        }
    }
    return pairs;
}

} // namespace

// "screenshot" may stand anywhere in the name, the other two only at its start: "My Screenshot
// 3.png" matches, "old screen shot.png" does not.
bool PhotoLibrarySnapshot::isScreenshotName(const QString& fileName)
{
    const QString n = fileName.toLower();
    return n.contains(QLatin1String("screenshot")) || n.startsWith(QLatin1String("screen shot")) ||
           n.startsWith(QLatin1String("cleanshot"));
}

PhotoLibrarySnapshot PhotoLibrarySnapshot::build(const QString& root,
                                                 const QHash<QString, PhotoCatalogueEntry>& entries)
{
    // Library order is the order of the primary files' paths.
    QList<const PhotoCatalogueEntry*> sorted;
    sorted.reserve(entries.size());
    // These pointers refer into `entries`, which stays unchanged during the build. They also serve
    // as identity: a paired movie is recognised below by its address.
    for (const PhotoCatalogueEntry& e : entries)
        sorted.append(&e);
    std::sort(sorted.begin(), sorted.end(),
              [](const auto* a, const auto* b) { return a->relativePath < b->relativePath; });
    // Must follow the sort, because pairMovies settles ties by input order.
    const auto pairs = pairMovies(sorted);
    QSet<const PhotoCatalogueEntry*> pairedMovies;
    for (const PhotoCatalogueEntry* movie : pairs)
        pairedMovies.insert(movie);

    PhotoLibrarySnapshot s;
    s.items.reserve(entries.size() - pairedMovies.size());
    s.indexOfIdentifier.reserve(entries.size());
    QSet<QString> folders;
    // Paths come sorted, so neighbours mostly share their folder: its facts are kept.
    QString folder;
    bool folderIsScreenshots = false;
    for (const PhotoCatalogueEntry* entry : sorted) {
        const PhotoCatalogueEntry& e = *entry;
        // A paired movie gets no item of its own; it joins its still's item as a second resource.
        if (pairedMovies.contains(&e))
            continue;
        const qsizetype slash = e.relativePath.lastIndexOf(u'/');
        const QStringView folderView =
            slash < 0 ? QStringView() : QStringView(e.relativePath).left(slash);
        // A folder can come up again after its subfolder: a/b.jpg, a/c/x.jpg, a/d.jpg visits "a"
        // twice. The set keeps it once, so it still gets one album. Files in the root have an
        // empty folder and therefore no album.
        if (folderView != folder || s.items.isEmpty()) {
            folder = folderView.toString();
            folderIsScreenshots = inScreenshotsFolder(folder);
            if (!folder.isEmpty())
                folders.insert(folder);
        }
        const QString name = e.relativePath.mid(slash + 1);
        const bool isImage = PhotoCatalogue::isImageFileName(name);
        Item item;
        item.folder = folder;
        item.relativePaths = {e.relativePath};
        // Unlike fileDate, this prefers the birth time even when it is later. A file modified in
        // 2019 and copied in today, without a capture date, has a creation date in 2019 but counts
        // as added today.
        const std::int64_t addedNs =
            e.birthNanoseconds > 0 ? e.birthNanoseconds : e.modificationNanoseconds;

        PhotoAsset& a = item.asset;
        // An identifier stored in the catalogue wins over the derived one.
        a.localIdentifier = e.assetIdentifier.isEmpty()
                                ? PhotoIdentifier::asset(root, e.relativePath)
                                : e.assetIdentifier;
        a.mediaType = isImage ? PhotoAssetMediaType::image : PhotoAssetMediaType::video;
        a.creationDate = e.facts.captureDate ? *e.facts.captureDate : fileDate(e);
        a.creationDateFromFileSystem = !e.facts.captureDate;
        a.modificationDate = dateFromNanoseconds(e.modificationNanoseconds);
        a.isFavorite = e.facts.isFavorite;
        a.pixelWidth = e.facts.pixelWidth;
        a.pixelHeight = e.facts.pixelHeight;
        a.duration = isImage ? 0 : e.facts.duration;
        a.location = e.facts.location;
        a.resources.append(resourceOf(
            root, e, isImage ? PhotoAssetResourceType::photo : PhotoAssetResourceType::video,
            name));
        if (isImage) {
            if (folderIsScreenshots || isScreenshotName(name))
                a.mediaSubtypes |= PhotoAssetMediaSubtype::photoScreenshot;
            // A path without a partner gives a null pointer here, and the asset stays a plain
            // photo.
            if (const PhotoCatalogueEntry* movie = pairs.value(e.relativePath)) {
                a.mediaSubtypes |= PhotoAssetMediaSubtype::photoLive;
                a.resources.append(resourceOf(root, *movie, PhotoAssetResourceType::pairedVideo,
                                              fileNameOf(movie->relativePath)));
                item.relativePaths.append(movie->relativePath);
            }
        }
        item.dateAdded = dateFromNanoseconds(addedNs);
        // Index and count are set before the append: size() is still the position the item will
        // take, and `a` and item.folder are read before the item is moved from.
        s.indexOfIdentifier.insert(a.localIdentifier, s.items.size());
        ++s.itemsInFolder[item.folder];
        s.items.append(std::move(item));
    }

    // The set has no order of its own, so the folders are sorted to give the albums a stable
    // order.
    QStringList albumFolders(folders.cbegin(), folders.cend());
    std::sort(albumFolders.begin(), albumFolders.end());
    for (const QString& albumFolder : albumFolders) {
        PhotoAssetCollection album;
        album.localIdentifier = PhotoIdentifier::album(root, albumFolder);
        // The title is only the last component: "2023/Rome" and "2024/Rome" both show "Rome" but
        // have different identifiers.
        album.localizedTitle = fileNameOf(albumFolder);
        album.type = PhotoAssetCollectionType::album;
        album.subtype = PhotoAssetCollectionSubtype::albumRegular;
        s.folderOfAlbum.insert(album.localIdentifier, albumFolder);
        s.albums.append(album);
    }
    return s;
}

// Closes the gaps in one pass, keeping the library order, then repairs the lookups. Identifiers
// that match no item are ignored.
void PhotoLibrarySnapshot::removeAssets(const QSet<QString>& identifiers)
{
    QSet<QString> emptied;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (identifiers.contains(items[i].asset.localIdentifier)) {
            // The count tells when a folder loses its last item, without searching the rest of the
            // list.
            if (--itemsInFolder[items[i].folder] == 0) {
                itemsInFolder.remove(items[i].folder);
                emptied.insert(items[i].folder);
            }
            continue;
        }
        // Removing B from A, B, C, D moves C to 1 and D to 2 and leaves kept at 3. The test avoids
        // moving an item onto itself while nothing has been removed yet.
        if (kept != i)
            items[kept] = std::move(items[i]);
        ++kept;
    }
    if (kept == items.size())
        return;
    items.resize(kept);
    // Items after the first removed one have shifted, so their old positions are wrong and the
    // index is rebuilt.
    indexOfIdentifier.clear();
    indexOfIdentifier.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        indexOfIdentifier.insert(items[i].asset.localIdentifier, i);
    if (emptied.isEmpty())
        return;
    albums.removeIf([&](const PhotoAssetCollection& album) {
        // The folder is looked up before its map entry is removed; only albums whose folder has
        // just become empty go.
        const QString folder = folderOfAlbum.value(album.localIdentifier);
        if (!emptied.contains(folder))
            return false;
        folderOfAlbum.remove(album.localIdentifier);
        return true;
    });
}

const QList<PhotoAssetCollection>& PhotoLibrarySnapshot::smartAlbums()
{
    // Built on the first call and shared afterwards. The identifiers are hashed from these English
    // titles, so rewording a title also changes its album's identifier.
    static const QList<PhotoAssetCollection> albums = [] {
        const std::pair<const char*, PhotoAssetCollectionSubtype> list[] = {
            {"Favorites", PhotoAssetCollectionSubtype::smartAlbumFavorites},
            {"Videos", PhotoAssetCollectionSubtype::smartAlbumVideos},
            {"Screenshots", PhotoAssetCollectionSubtype::smartAlbumScreenshots},
            {"Live Photos", PhotoAssetCollectionSubtype::smartAlbumLivePhotos},
            {"Recently Added", PhotoAssetCollectionSubtype::smartAlbumRecentlyAdded},
        };
        QList<PhotoAssetCollection> result;
        for (const auto& [title, subtype] : list)
            result.append({PhotoIdentifier::smartAlbum(QString::fromLatin1(title)),
                           QString::fromLatin1(title), PhotoAssetCollectionType::smartAlbum,
                           subtype});
        return result;
    }();
    return albums;
}

bool PhotoLibrarySnapshot::inSmartAlbum(const Item& item, PhotoAssetCollectionSubtype subtype,
                                        const QDateTime& now)
{
    const PhotoAsset& a = item.asset;
    switch (subtype) {
    case PhotoAssetCollectionSubtype::smartAlbumFavorites:
        return a.isFavorite;
    case PhotoAssetCollectionSubtype::smartAlbumVideos:
        return a.mediaType == PhotoAssetMediaType::video;
    case PhotoAssetCollectionSubtype::smartAlbumScreenshots:
        return a.mediaSubtypes.testFlag(PhotoAssetMediaSubtype::photoScreenshot);
    case PhotoAssetCollectionSubtype::smartAlbumLivePhotos:
        return a.mediaSubtypes.testFlag(PhotoAssetMediaSubtype::photoLive);
    case PhotoAssetCollectionSubtype::smartAlbumRecentlyAdded:
        // The limit is inclusive: at noon on 31 March, items added from noon on 1 March count. An
        // invalid date never does.
        return item.dateAdded.isValid() && item.dateAdded >= now.addDays(-kRecentlyAddedDays);
    case PhotoAssetCollectionSubtype::albumRegular:
        break;
    }
    return false;
}

} // namespace orvanta
