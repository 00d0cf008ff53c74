/*
 * Answers asset and album queries from an in-memory snapshot of the folder's catalogue, and moves
 * the files of deleted assets to the Trash. An asset query checks authorization, takes m_mutex,
 * loads the catalogue if that has not happened yet, refreshes as much of it as the query depends
 * on, and rebuilds the snapshot when the refresh reports a change. The matching assets are copied
 * out and sorted after the lock is released. Positions in the snapshot hold only until the next
 * rebuild, so code that refreshes has to look them up again afterwards. Deletion checks the
 * complete request first, then moves files, then brings catalogue and snapshot in line.
 */
#include "platform/photos/folder_photo_library.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include "common/app_paths.h"
#include "platform/trash.h"

#include <algorithm>

namespace orvanta {

namespace {

// Without a requested direction the list keeps the order it came in, which is snapshot order. The
// sort is stable, so assets with equal dates keep that order too.
void sortAssets(QList<PhotoAsset>& assets, const PhotoFetchOptions& options)
{
    if (!options.creationDateAscending)
        return;
    const bool ascending = *options.creationDateAscending;
    // An asset without a date counts as the most distant past.
    std::stable_sort(assets.begin(), assets.end(),
                     [ascending](const PhotoAsset& a, const PhotoAsset& b) {
                         // Two undated assets compare as equal in both directions, which the sort
                         // needs for a consistent order. With one date missing, the undated asset
                         // comes first when ascending and last when descending.
                         if (!a.creationDate || !b.creationDate) {
                             if (ascending)
                                 return !a.creationDate && b.creationDate;
                             return a.creationDate && !b.creationDate;
                         }
                         return ascending ? *a.creationDate < *b.creationDate
                                          : *a.creationDate > *b.creationDate;
                     });
}

QString quoted(const QString& name)
{
    return QStringLiteral("\u201C%1\u201D").arg(name);
}

} // namespace

// m_root is declared before the members built from it, so it is already absolute and clean when
// they receive it. The snapshot stays empty until ensureLoaded runs.
FolderPhotoLibrary::FolderPhotoLibrary(const QString& libraryRoot, QString cataloguePath,
                                       PhotoFileProbe probe, TrashFunction trash)
    : m_root(QDir::cleanPath(QFileInfo(libraryRoot).absoluteFilePath()))
    , m_authorization(m_root)
    , m_trash(std::move(trash))
    , m_catalogue(m_root,
                  cataloguePath.isEmpty() ? defaultCataloguePath(m_root) : std::move(cataloguePath),
                  std::move(probe))
{
}

QString FolderPhotoLibrary::defaultLibraryRoot()
{
    QString root = qEnvironmentVariable("ORVANTA_PHOTOS_LIBRARY");
    // A variable that is set but empty counts as not set.
    if (root.isEmpty())
        root = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QDir::cleanPath(QFileInfo(root).absoluteFilePath());
}

// Gives each library root its own catalogue file, named by the first 16 hex digits (64 bits) of
// the SHA-256 of the path text. The same folder spelled differently, say with a trailing slash,
// would give another name, so callers should pass a cleaned absolute path as the constructor does.
// The result is empty when there is no data folder.
QString FolderPhotoLibrary::defaultCataloguePath(const QString& libraryRoot)
{
    const QString folder = AppPaths::dataFolder(QStringLiteral("PhotosLibrary"));
    if (folder.isEmpty())
        return {};
    const QByteArray digest =
        QCryptographicHash::hash(libraryRoot.toUtf8(), QCryptographicHash::Sha256);
    return folder + QStringLiteral("/catalogue-") + QString::fromLatin1(digest.toHex().left(16)) +
           QStringLiteral(".dat");
}

std::expected<void, QString> FolderPhotoLibrary::moveFileToTrash(const QString& path)
{
    const auto trashed = moveToTrash(path);
    if (!trashed)
        return std::unexpected(trashed.error().message);
    return {};
}

PhotoAuthorizationStatus FolderPhotoLibrary::authorizationStatus() const
{
    return m_authorization.status();
}

void FolderPhotoLibrary::requestAuthorization(std::function<void(PhotoAuthorizationStatus)> handler)
{
    m_authorization.request(std::move(handler));
}

// Limited access is treated like full access here.
bool FolderPhotoLibrary::authorized() const
{
    const PhotoAuthorizationStatus status = m_authorization.status();
    return status == PhotoAuthorizationStatus::authorized ||
           status == PhotoAuthorizationStatus::limited;
}

// Loads the stored catalogue once; a library never seen before is walked at once so that
// lookups by identifier find its assets.
void FolderPhotoLibrary::ensureLoaded()
{
    // The caller must hold m_mutex; this function does not lock.
    if (m_loaded)
        return;
    m_catalogue.load();
    if (m_catalogue.entries().isEmpty())
        m_catalogue.refreshAll();
    // Set even if the walk found nothing, so an empty library is not walked again from here.
    m_loaded = true;
    rebuild();
}

// Replaces the snapshot as a whole: indexes, iterators and references taken from the old one are
// invalid afterwards. The caller must hold m_mutex.
void FolderPhotoLibrary::rebuild()
{
    m_snapshot = PhotoLibrarySnapshot::build(m_root, m_catalogue.entries());
}

// Copies the matching assets in snapshot order, so the result stays usable after the lock is gone.
// The caller must hold m_mutex.
QList<PhotoAsset> FolderPhotoLibrary::collect(
    const std::function<bool(const PhotoLibrarySnapshot::Item&)>& keep) const
{
    QList<PhotoAsset> assets;
    for (const auto& item : m_snapshot.items)
        if (keep(item))
            assets.append(item.asset);
    return assets;
}

QList<PhotoAsset> FolderPhotoLibrary::fetchAssets(PhotoAssetMediaType mediaType,
                                                  const PhotoFetchOptions& options)
{
    if (!authorized())
        return {};
    QList<PhotoAsset> assets;
    {
        std::lock_guard lock(m_mutex);
        ensureLoaded();
        if (m_catalogue.refreshAll())
            rebuild();
        assets =
            collect([mediaType](const auto& item) { return item.asset.mediaType == mediaType; });
    }
    // Works on a local copy, so other callers need not wait for the sort.
    sortAssets(assets, options);
    return assets;
}

QList<PhotoAsset> FolderPhotoLibrary::fetchAssets(const QStringList& localIdentifiers,
                                                  const PhotoFetchOptions& options)
{
    if (!authorized() || localIdentifiers.isEmpty())
        return {};
    QList<PhotoAsset> assets;
    {
        std::lock_guard lock(m_mutex);
        ensureLoaded();
        // Only the files of the asked-for assets are looked at again.
        QStringList paths;
        // An identifier the snapshot does not know adds no path, so it is not searched for on disk
        // here.
        for (const QString& id : localIdentifiers) {
            const qsizetype index = m_snapshot.indexOfIdentifier.value(id, -1);
            if (index >= 0)
                paths += m_snapshot.items[index].relativePaths;
        }
        if (!paths.isEmpty() && m_catalogue.refreshFiles(paths))
            rebuild();
        QList<qsizetype> indexes;
        // Looked up a second time because a rebuild may have shifted positions or dropped assets.
        for (const QString& id : localIdentifiers) {
            const qsizetype index = m_snapshot.indexOfIdentifier.value(id, -1);
            if (index >= 0)
                indexes.append(index);
        }
        // Puts the result in snapshot order rather than request order and drops repeats: indexes
        // 7, 2, 7 become 2, 7.
        std::sort(indexes.begin(), indexes.end());
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
        assets.reserve(indexes.size());
        for (const qsizetype index : indexes)
            assets.append(m_snapshot.items[index].asset);
    }
    sortAssets(assets, options);
    return assets;
}

QList<PhotoAssetCollection> FolderPhotoLibrary::fetchAssetCollections(PhotoAssetCollectionType type)
{
    if (!authorized())
        return {};
    // The smart albums are a fixed list that depends on neither the catalogue nor the snapshot, so
    // no lock or refresh is needed.
    if (type == PhotoAssetCollectionType::smartAlbum)
        return PhotoLibrarySnapshot::smartAlbums();
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    if (m_catalogue.refreshAll())
        rebuild();
    return m_snapshot.albums;
}

QList<PhotoAssetCollection>
FolderPhotoLibrary::fetchAssetCollections(const QStringList& localIdentifiers)
{
    if (!authorized())
        return {};
    // A set, so a repeated identifier yields its album once. Smart albums come first in the
    // result, then folder albums in snapshot order.
    const QSet<QString> wanted(localIdentifiers.begin(), localIdentifiers.end());
    QList<PhotoAssetCollection> result;
    for (const PhotoAssetCollection& smart : PhotoLibrarySnapshot::smartAlbums())
        if (wanted.contains(smart.localIdentifier))
            result.append(smart);
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    // Uses the snapshot as it stands, without a refresh.
    for (const PhotoAssetCollection& album : m_snapshot.albums)
        if (wanted.contains(album.localIdentifier))
            result.append(album);
    return result;
}

QList<PhotoAsset> FolderPhotoLibrary::fetchAssets(const PhotoAssetCollection& collection,
                                                  const PhotoFetchOptions& options)
{
    if (!authorized())
        return {};
    QList<PhotoAsset> assets;
    {
        std::lock_guard lock(m_mutex);
        ensureLoaded();
        if (collection.type == PhotoAssetCollectionType::smartAlbum) {
            // A smart album can draw on any folder, so the whole library is refreshed; a folder
            // album needs just its own folder.
            if (m_catalogue.refreshAll())
                rebuild();
            // Taken once, so that the items are judged against the same moment.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            assets = collect([&](const auto& item) {
                return PhotoLibrarySnapshot::inSmartAlbum(item, collection.subtype, now);
            });
        } else {
            const auto folder = m_snapshot.folderOfAlbum.constFind(collection.localIdentifier);
            if (folder == m_snapshot.folderOfAlbum.cend())
                return {};
            const QString relativeFolder = *folder; // the rebuild below replaces the map
            if (m_catalogue.refreshFolder(relativeFolder))
                rebuild();
            // The folder must match exactly: an item in "Trips/2024" is not part of "Trips".
            assets = collect([&](const auto& item) { return item.folder == relativeFolder; });
        }
    }
    sortAssets(assets, options);
    return assets;
}

PhotoLibraryError FolderPhotoLibrary::error(ErrorCode code, const QString& text) const
{
    return PhotoLibraryError{QString::fromLatin1(kErrorDomain), int(code), text};
}

std::expected<void, PhotoLibraryError>
FolderPhotoLibrary::deleteAssets(const QList<PhotoAsset>& assets)
{
    // An empty request succeeds even without authorization.
    if (assets.isEmpty())
        return {};
    if (!authorized())
        return std::unexpected(
            error(notAuthorized, QStringLiteral("Orvanta does not have access to the photos in %1.")
                                     .arg(quoted(QDir::toNativeSeparators(m_root)))));
    // Held through both the checks and the moves, so queries in other threads wait and do not see
    // a half-finished deletion.
    std::lock_guard lock(m_mutex);
    ensureLoaded();

    // Every file must still be exactly the one the caller was shown (same device, inode, size,
    // modification and change time) before anything is moved, so that a file changed, grown or
    // replaced since is never thrown away unseen. Files are found by their path inside the
    // library, never by an absolute path that could point elsewhere.
    for (const PhotoAsset& asset : assets) {
        // Without resources there is no stamp to compare, so the request is refused.
        if (asset.resources.isEmpty())
            return std::unexpected(
                error(fileChanged, QStringLiteral("%1 could not be checked against the library.")
                                       .arg(quoted(asset.localIdentifier))));
        for (qsizetype i = 0; i < asset.resources.size(); ++i) {
            const PhotoAssetResource& r = asset.resources[i];
            // Must come before the path is used: the second pass appends it to m_root and hands
            // the result to the trash function.
            if (!PhotoCatalogue::isCataloguePath(r.relativePath))
                return std::unexpected(error(
                    fileChanged,
                    QStringLiteral("%1 is not in the library.").arg(quoted(r.originalFilename))));
            const auto now = PhotoCatalogue::statInLibrary(m_root, r.relativePath);
            if (!now && i > 0)
                continue; // a paired movie that is already gone
            if (!now)
                return std::unexpected(
                    error(fileChanged,
                          QStringLiteral("%1 no longer exists.").arg(quoted(r.originalFilename))));
            if (now->stamp() != r.stamp)
                return std::unexpected(
                    error(fileChanged, QStringLiteral("%1 changed on disk after it was read.")
                                           .arg(quoted(r.originalFilename))));
        }
    }

    // Collects what has really been moved, across the assets, so that a failure midway can still
    // be recorded correctly.
    QStringList moved;
    for (const PhotoAsset& asset : assets) {
        // The paired movie goes first: should the still then fail, the asset keeps its still.
        for (qsizetype i = asset.resources.size() - 1; i >= 0; --i) {
            const PhotoAssetResource& r = asset.resources[i];
            const QString path = m_root + u'/' + r.relativePath;
            if (i > 0 && !PhotoCatalogue::statInLibrary(m_root, r.relativePath))
                continue;
            // A failure ends the deletion without bringing back earlier files. If a movie was
            // moved and its still then fails, the movie leaves the catalogue, the still is read
            // from disk again, and the rebuilt snapshot shows what is left.
            if (auto done = m_trash(path); !done) {
                m_catalogue.remove(moved);
                m_catalogue.refreshFiles({r.relativePath});
                rebuild();
                // Both texts go into a single arg call, so a "%2" inside a file name is not taken
                // for a placeholder.
                return std::unexpected(
                    error(trashFailed, QStringLiteral("%1 could not be moved to the Trash: %2")
                                           .arg(quoted(r.originalFilename), done.error())));
            }
            moved.append(r.relativePath);
        }
    }
    m_catalogue.remove(moved);
    // Dropping the assets is enough when every file they stood for is gone; otherwise (a
    // movie paired since the fetch) the rest is worked out again.
    const QSet<QString> movedSet(moved.cbegin(), moved.cend());
    QSet<QString> removed;
    bool whole = true;
    for (const PhotoAsset& asset : assets) {
        removed.insert(asset.localIdentifier);
        // The snapshot may hold more paths for this asset than the caller's copy does. If the
        // caller had a.jpg and the snapshot now pairs it with a.mov, a.mov is neither moved nor
        // gone from the catalogue, so whole becomes false.
        const qsizetype index = m_snapshot.indexOfIdentifier.value(asset.localIdentifier, -1);
        if (index < 0)
            continue;
        for (const QString& path : m_snapshot.items[index].relativePaths)
            whole = whole && (movedSet.contains(path) || !m_catalogue.entries().contains(path));
    }
    // Spares a full rebuild in the common case.
    if (whole)
        m_snapshot.removeAssets(removed);
    else
        rebuild();
    return {};
}

} // namespace orvanta
