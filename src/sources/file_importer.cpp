#include "sources/file_importer.h"

#include "common/dialog_service.h"
#include "common/file_identity.h"
#include "common/sliding_window.h"
#include "platform/bookmarks.h"
#include "sources/folder_enumerator.h"
#include "sources/folder_listings.h"
#include "sources/photo_item_from_file.h"
#include "sources/security_scoped_access_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

#include <sys/stat.h>

namespace orvanta {

namespace {

// The environment with every empty member filled by the real one, and the folder listings that
// the loads and sidecar lookups of one import share.
struct Resolved {
    std::shared_ptr<FolderListings> listings;
    FileImporter::Loader load;
    SecurityScopedAccessManager& accessManager;
    Bookmarks& bookmarks;
    std::function<bool(const QString&)> mayOpenFolder;
};

Resolved resolve(const FileImporter::Environment& environment)
{
    auto listings = std::make_shared<FolderListings>();
    return Resolved{
        listings,
        environment.load ? environment.load : FileImporter::Loader([listings](const QUrl& url) {
            return PhotoItemFromFile::load(url, *listings);
        }),
        environment.accessManager ? *environment.accessManager
                                  : SecurityScopedAccessManager::shared(),
        environment.bookmarks ? *environment.bookmarks : Bookmarks::system(),
        environment.mayOpenFolder,
    };
}

QString localPath(const QUrl& url)
{
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

QString lowerExtension(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

// Access that a pass starts on a URL itself, stopped when the pass moves on.
class ScopedAccess {
public:
    ScopedAccess(Bookmarks& bookmarks, const QString& path)
        : m_bookmarks(bookmarks)
        , m_path(path)
        , m_started(bookmarks.startAccessing(path))
    {
    }
    ~ScopedAccess()
    {
        if (m_started)
            m_bookmarks.stopAccessing(m_path);
    }
    ScopedAccess(const ScopedAccess&) = delete;
    ScopedAccess& operator=(const ScopedAccess&) = delete;

private:
    Bookmarks& m_bookmarks;
    QString m_path;
    bool m_started;
};

QList<PhotoItem> scan(const QUrl& folder, const FilterSettings& filter,
                      const FileImporter::FilesFound& onFilesFound,
                      const FileImporter::BatchHandler& onBatch, std::stop_token stop,
                      const Resolved& env)
{
    const QString path = localPath(folder);
    ScopedAccess access(env.bookmarks, path);
    FolderEnumerator enumerator(path, env.mayOpenFolder);
    if (!enumerator.isValid())
        return {};

    const QList<QUrl> files =
        FileImporter::collectFileURLs(enumerator, filter.skipVideos, filter.skippedFormats, stop);
    if (onFilesFound)
        onFilesFound(files.size());

    QList<PhotoItem> accepted;
    QList<PhotoItem> batch;
    slidingWindow<std::optional<PhotoItem>>(
        static_cast<std::size_t>(files.size()), FileImporter::loadersPerFolder,
        [&](std::size_t i) -> std::optional<PhotoItem> {
            if (stop.stop_requested())
                return std::nullopt;
            return FileImporter::applyFilter(env.load(files[i]), files[i], filter, *env.listings);
        },
        [&](std::size_t, std::optional<PhotoItem>&& outcome) {
            if (!outcome)
                return;
            accepted.append(*outcome);
            if (!onBatch)
                return;
            batch.append(std::move(*outcome));
            if (batch.size() == FileImporter::batchSize) {
                onBatch(std::move(batch));
                batch = {};
            }
        },
        stop);
    if (onBatch && !batch.isEmpty())
        onBatch(std::move(batch));

    std::stable_sort(accepted.begin(), accepted.end(), &FileImporter::newestFirst);
    return accepted;
}

// The device and inode of an existing file (links followed).
std::optional<FileInode> inodeOf(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileInode{static_cast<std::uint64_t>(info.st_dev),
                     static_cast<std::uint64_t>(info.st_ino)};
}

// Keeps the first item of each file: the same URL, or another path to the same file (a link,
// a linked folder, a hard link, "/./" in the path). An existing file is known by its inode, so
// the canonical path is only worked out for one that has gone.
QList<PhotoItem> withoutRepeats(QList<PhotoItem> items)
{
    QSet<QString> seenKeys;
    QSet<QString> seenPaths;
    QSet<FileInode> seenInodes;
    QList<PhotoItem> kept;
    kept.reserve(items.size());
    for (PhotoItem& item : items) {
        const QString key = item.fileURL ? item.fileURL->toString(QUrl::FullyEncoded) : item.id;
        if (seenKeys.contains(key))
            continue;
        seenKeys.insert(key);
        if (item.fileURL) {
            if (const auto inode = inodeOf(localPath(*item.fileURL))) {
                if (seenInodes.contains(*inode))
                    continue;
                seenInodes.insert(*inode);
            } else {
                const QString path = FileIdentity::of(*item.fileURL).path;
                if (seenPaths.contains(path))
                    continue;
                seenPaths.insert(path);
            }
        }
        kept.append(std::move(item));
    }
    return kept;
}

} // namespace

const QSet<QString>& FileImporter::imageExtensions()
{
    static const QSet<QString> set{"jpeg", "jpg", "png",  "heif", "heic", "tiff", "tif",
                                   "bmp",  "gif", "webp", "dng",  "cr2",  "cr3",  "nef",
                                   "arw",  "orf", "rw2",  "raf",  "pef",  "srw"};
    return set;
}

const QSet<QString>& FileImporter::videoExtensions()
{
    static const QSet<QString> set{"mov", "mp4", "m4v", "avi"};
    return set;
}

const QSet<QString>& FileImporter::sidecarExtensions()
{
    static const QSet<QString> set{"xmp", "jpg", "jpeg", "mov"};
    return set;
}

bool FileImporter::isListed(const QString& extension, bool skipVideos,
                            const QSet<QString>& skippedFormats)
{
    const bool isVideo = videoExtensions().contains(extension);
    if (!isVideo && !imageExtensions().contains(extension))
        return false;
    if (skipVideos && isVideo)
        return false;
    return !skippedFormats.contains(extension);
}

void FileImporter::chooseFolders(const QString& title, const QString& message,
                                 const QString& prompt,
                                 std::function<void(std::optional<QList<QUrl>>)> done)
{
    FolderChoiceRequest request;
    request.title = title;
    request.message = message;
    request.prompt = prompt;
    request.allowsMultiple = true;
    request.canChooseFiles = false;
    request.canCreateFolders = false;
    DialogService::instance().chooseFolders(request, [done = std::move(done)](QStringList paths) {
        if (paths.isEmpty()) {
            done(std::nullopt);
            return;
        }
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        done(urls);
    });
}

QList<PhotoItem> FileImporter::importItems(const QList<QUrl>& urls, const FilterSettings& filter,
                                           const FilesFound& onFilesFound,
                                           const BatchHandler& onBatch, std::stop_token stop,
                                           const Environment& environment)
{
    const Resolved env = resolve(environment);
    for (const QUrl& url : urls)
        env.accessManager.registerBookmark(url);

    QList<PhotoItem> result;
    for (const QUrl& url : urls) {
        if (stop.stop_requested())
            break;
        const QString path = localPath(url);
        ScopedAccess access(env.bookmarks, path);
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists())
            continue;
        if (info.isDir()) {
            result.append(scan(url, filter, onFilesFound, onBatch, stop, env));
            continue;
        }
        if (!isListed(lowerExtension(path), filter.skipVideos, filter.skippedFormats))
            continue;
        const QUrl fileURL = QUrl::fromLocalFile(path);
        if (auto item = applyFilter(env.load(fileURL), fileURL, filter, *env.listings))
            result.append(std::move(*item));
    }
    return withoutRepeats(std::move(result));
}

QFuture<QList<PhotoItem>> FileImporter::importInBackground(QList<QUrl> urls, FilterSettings filter,
                                                           FilesFound onFilesFound,
                                                           BatchHandler onBatch,
                                                           std::stop_token stop,
                                                           Environment environment)
{
    return QtConcurrent::run([urls = std::move(urls), filter = std::move(filter),
                              onFilesFound = std::move(onFilesFound), onBatch = std::move(onBatch),
                              stop = std::move(stop), environment = std::move(environment)] {
        return importItems(urls, filter, onFilesFound, onBatch, stop, environment);
    });
}

QList<PhotoItem> FileImporter::scanFolder(const QUrl& folder, const FilterSettings& filter,
                                          const FilesFound& onFilesFound,
                                          const BatchHandler& onBatch, std::stop_token stop,
                                          const Environment& environment)
{
    return scan(folder, filter, onFilesFound, onBatch, std::move(stop), resolve(environment));
}

QList<QUrl> FileImporter::collectFileURLs(FolderEnumerator& enumerator, bool skipVideos,
                                          const QSet<QString>& skippedFormats, std::stop_token stop)
{
    QList<QUrl> urls;
    QSet<FileInode> seen; // a second path to a file already listed adds nothing
    while (!stop.stop_requested()) {
        const auto entry = enumerator.next();
        if (!entry)
            break;
        if (!entry->isRegularFile)
            continue;
        if (!isListed(lowerExtension(entry->path), skipVideos, skippedFormats))
            continue;
        if (seen.contains(entry->inode))
            continue;
        seen.insert(entry->inode);
        urls.append(QUrl::fromLocalFile(entry->path));
    }
    return urls;
}

std::optional<PhotoItem> FileImporter::applyFilter(std::optional<PhotoItem> item, const QUrl& url,
                                                   const FilterSettings& filter)
{
    FolderListings listings(FolderListings::Mode::probe);
    return applyFilter(std::move(item), url, filter, listings);
}

std::optional<PhotoItem> FileImporter::applyFilter(std::optional<PhotoItem> item, const QUrl& url,
                                                   const FilterSettings& filter,
                                                   FolderListings& listings)
{
    if (!item)
        return std::nullopt;
    if (item->pixelWidth > 0 && item->pixelWidth < filter.minWidth)
        return std::nullopt;
    if (item->pixelHeight > 0 && item->pixelHeight < filter.minHeight)
        return std::nullopt;
    if (filter.skipScreenshots && item->mediaSubtype == PhotoItem::MediaSubtype::screenshot)
        return std::nullopt;
    if (filter.enableSidecarHandling)
        item->sidecarFileURLs = sidecarURLs(url, listings);
    return item;
}

QList<QUrl> FileImporter::sidecarURLs(const QUrl& url)
{
    FolderListings listings(FolderListings::Mode::probe);
    return sidecarURLs(url, listings);
}

QList<QUrl> FileImporter::sidecarURLs(const QUrl& url, FolderListings& listings)
{
    const QFileInfo file(localPath(url));
    const QString base = file.path() + '/' + file.completeBaseName() + '.';
    const QString own = file.suffix().toLower();
    QList<QUrl> found;
    // A fixed order keeps the list the same from one import to the next.
    for (const QString& extension : {QStringLiteral("xmp"), QStringLiteral("jpg"),
                                     QStringLiteral("jpeg"), QStringLiteral("mov")}) {
        if (extension == own)
            continue;
        const QString lower = base + extension;
        const QString upper = base + extension.toUpper();
        const bool hasLower = listings.exists(lower);
        if (hasLower)
            found.append(QUrl::fromLocalFile(lower));
        // Where letter case is ignored both names reach one file; list it once.
        if (listings.exists(upper) &&
            !(hasLower && FileIdentity::of(lower).sameFile(FileIdentity::of(upper))))
            found.append(QUrl::fromLocalFile(upper));
    }
    return found;
}

bool FileImporter::newestFirst(const PhotoItem& a, const PhotoItem& b)
{
    // An absent date is the distant past.
    if (a.creationDate.has_value() != b.creationDate.has_value())
        return a.creationDate.has_value();
    if (a.creationDate && *a.creationDate != *b.creationDate)
        return *a.creationDate > *b.creationDate;
    const QString keyA = a.fileURL ? a.fileURL->toLocalFile() : a.id;
    const QString keyB = b.fileURL ? b.fileURL->toLocalFile() : b.id;
    return keyA < keyB;
}

} // namespace orvanta
