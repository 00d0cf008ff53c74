#include "sources/file_importer.h"

#include "common/dialog_service.h"
#include "common/file_identity.h"
#include "platform/bookmarks.h"
#include "sources/folder_enumerator.h"
#include "sources/folder_listings.h"
#include "sources/live_photo_pair.h"
#include "sources/photo_item_from_file.h"
#include "sources/security_scoped_access_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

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
    int loaders;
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
        environment.loaders,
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

// What tells two results of one import apart before their files are compared.
QString repeatKey(const PhotoItem& item)
{
    return item.fileURL ? item.fileURL->toString(QUrl::FullyEncoded) : item.id;
}

// Only a regular file is a photo, as a folder's walk decides for its entries: a FIFO, a socket
// or a device chosen by name is passed over (a link is followed).
bool isRegularFile(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// Whether import lists a file with this lower-case extension at all.
bool isListed(const QString& extension, bool skipVideos, const QSet<QString>& skippedFormats)
{
    const bool isVideo = FileImporter::videoExtensions().contains(extension);
    if (!isVideo && !FileImporter::imageExtensions().contains(extension))
        return false;
    if (skipVideos && isVideo)
        return false;
    return !skippedFormats.contains(extension);
}

// Why import does not list a file of this lower-case extension; nothing when it does. Sidecars
// go with their photo and are never a reason to tell.
std::optional<LeftOutFile::Reason> unlistedReason(const QString& extension, bool skipVideos,
                                                  const QSet<QString>& skippedFormats)
{
    if (isListed(extension, skipVideos, skippedFormats))
        return std::nullopt;
    if (FileImporter::sidecarExtensions().contains(extension))
        return std::nullopt;
    const bool supported = FileImporter::videoExtensions().contains(extension) ||
                           FileImporter::imageExtensions().contains(extension);
    return supported ? LeftOutFile::Reason::skippedBySettings : LeftOutFile::Reason::notAPhotoType;
}

// The files of a folder's walk that import loads, each handed to `sink` in the walk's order;
// the regular files it does not load go to `leftOut` with why.
template <class Sink, class LeftOut>
void listFiles(FolderEnumerator& enumerator, bool skipVideos, const QSet<QString>& skippedFormats,
               const std::stop_token& stop, Sink&& sink, LeftOut&& leftOut)
{
    QSet<FileInode> seen; // a second path to a file already listed adds nothing
    while (!stop.stop_requested()) {
        const auto entry = enumerator.next();
        if (!entry)
            break;
        if (!entry->isRegularFile)
            continue;
        const QString extension = lowerExtension(entry->path);
        if (!isListed(extension, skipVideos, skippedFormats)) {
            if (const auto reason = unlistedReason(extension, skipVideos, skippedFormats))
                leftOut(entry->path, *reason);
            continue;
        }
        if (seen.contains(entry->inode)) {
            leftOut(entry->path, LeftOutFile::Reason::alreadyListed);
            continue;
        }
        seen.insert(entry->inode);
        sink(QUrl::fromLocalFile(entry->path));
    }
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

// What a pass accepted, block by block, with each file's identity and repeat key when asked for.
struct Gathered {
    QList<PhotoItem> items;
    QList<FileIdentity> identities;
    QStringList keys;
    QList<LeftOutFile> leftOut;
};

// Whether the system refuses to open `path` by name for its length alone.
bool pathTooLong(const QString& path)
{
    return QFile::encodeName(path).size() >= PATH_MAX;
}

// One import pass over chosen URLs. A lister thread walks the URLs in their order and lists each
// folder; loader threads load the listed files, at most `loadersPerFolder` of one folder and
// `loadersAtOnce()` in all, always taking the earliest file not yet started, so a later folder
// loads while an earlier one finishes or is still being listed. The calling thread publishes:
// each folder's count and batches, and its block of the result, strictly in the chosen order and
// exactly as a pass that handles one URL after another would, holding back what a later folder
// has loaded until every earlier one is published.
class ImportPass {
public:
    struct Options {
        bool foldersOnly = false;    // every URL is a folder to scan (no file is loaded alone)
        bool withIdentities = false; // take each accepted file's identity and key beside its load
        bool accessEachURL = true;   // start access on each URL besides the folder's own
    };

    ImportPass(const FilterSettings& filter, const FileImporter::FilesFound& onFilesFound,
               const FileImporter::BatchHandler& onBatch, std::stop_token stop, const Resolved& env,
               Options options)
        : m_filter(filter)
        , m_onFilesFound(onFilesFound)
        , m_onBatch(onBatch)
        , m_stop(std::move(stop))
        , m_env(env)
        , m_options(options)
    {
    }

    // The accepted items of every URL in order (one block per URL, each folder's newest first),
    // with their identities when asked for, not yet freed of repeats.
    Gathered run(const QList<QUrl>& urls)
    {
        if (urls.isEmpty())
            return {};
        // A stop wakes every waiting thread, so a cancelled pass ends promptly.
        std::stop_callback wake(m_stop, [this] {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
            m_workChanged.notify_all();
            m_published.notify_all();
        });
        std::thread lister([this, &urls] { list(urls); });
        std::vector<std::thread> loaders;
        // No more than the chosen URLs could keep busy, each folder taking its share at most.
        const int loaderCount =
            m_env.loaders > 0
                ? m_env.loaders
                : int(std::min<qsizetype>(FileImporter::loadersAtOnce(),
                                          FileImporter::loadersPerFolder * urls.size()));
        loaders.reserve(std::size_t(loaderCount));
        for (int i = 0; i < loaderCount; ++i)
            loaders.emplace_back([this] { loadFiles(); });

        publish();

        lister.join();
        for (std::thread& loader : loaders)
            loader.join();
        if (m_current < m_units.size())
            finishUnit(m_units[m_current]); // a stop: what the current URL accepted
        return gather();
    }

private:
    struct Keys {
        FileIdentity identity;
        QString key;
    };
    struct Loaded {
        PhotoItem item;
        Keys keys;
    };
    // One chosen URL: a folder and the files listed in it so far, or one single file.
    struct Unit {
        bool isFolder = false;
        QList<QUrl> files;
        bool listed = false;                               // `files` is complete
        bool reported = false;                             // its count has been published
        std::vector<std::unique_ptr<ScopedAccess>> access; // held until its loads are over
        qsizetype started = 0;
        int inFlight = 0;
        qsizetype finished = 0;
        std::deque<Loaded> arrived; // accepted loads not yet published, in the order they finished
        // Calling thread only: the published loads (their items in blocks of a batch each,
        // which the batches handed out share rather than copy, and the rest beside), and once
        // the unit is finished the order of its block.
        std::vector<QList<PhotoItem>> items;
        std::vector<Keys> accepted;
        std::optional<std::vector<std::size_t>> order;

        const PhotoItem& item(std::size_t position) const
        {
            return items[position / FileImporter::batchSize].at(
                qsizetype(position % FileImporter::batchSize));
        }
        // Accepted items not handed out yet: the last block, until it is full.
        qsizetype unbatched() const
        {
            return items.empty() || items.back().size() == FileImporter::batchSize
                       ? 0
                       : items.back().size();
        }
    };

    // ---- the lister thread ----

    void list(const QList<QUrl>& urls)
    {
        for (const QUrl& url : urls) {
            if (m_stop.stop_requested())
                break;
            const QString path = localPath(url);
            std::vector<std::unique_ptr<ScopedAccess>> access;
            if (m_options.accessEachURL)
                access.push_back(std::make_unique<ScopedAccess>(m_env.bookmarks, path));
            const QFileInfo info(path);
            if (path.isEmpty())
                continue;
            if (!m_options.foldersOnly && !info.exists() && !info.isSymLink()) {
                leaveOut(path, pathTooLong(path) ? LeftOutFile::Reason::pathTooLong
                                                 : LeftOutFile::Reason::unreadable);
                continue;
            }
            if (m_options.foldersOnly || info.isDir()) {
                listFolder(path, std::move(access));
            } else if (!isRegularFile(path)) {
                leaveOut(path, LeftOutFile::Reason::unreadable);
            } else if (const auto reason = unlistedReason(lowerExtension(path), m_filter.skipVideos,
                                                          m_filter.skippedFormats)) {
                leaveOut(path, *reason);
            } else if (isListed(lowerExtension(path), m_filter.skipVideos,
                                m_filter.skippedFormats)) {
                addUnit(false, {QUrl::fromLocalFile(path)}, true, std::move(access));
            }
        }
        std::lock_guard lock(m_mutex);
        m_listingEnded = true;
        m_workChanged.notify_all();
        m_published.notify_one();
    }

    void listFolder(const QString& path, std::vector<std::unique_ptr<ScopedAccess>> access)
    {
        access.push_back(std::make_unique<ScopedAccess>(m_env.bookmarks, path));
        FolderEnumerator enumerator(path, m_env.mayOpenFolder);
        if (!enumerator.isValid())
            return; // contributes nothing, not even a count
        Unit& unit = addUnit(true, {}, false, std::move(access));
        // Loaders start on the first files while the rest of the folder is still listed.
        QList<QUrl> chunk;
        auto hand = [&](bool last) {
            std::lock_guard lock(m_mutex);
            unit.files.append(std::move(chunk));
            chunk = {};
            unit.listed = last;
            if (m_idleLoaders > 0)
                m_workChanged.notify_all();
            if (readyToPublish())
                m_published.notify_one();
        };
        listFiles(
            enumerator, m_filter.skipVideos, m_filter.skippedFormats, m_stop,
            [&](QUrl&& file) {
                chunk.append(std::move(file));
                if (chunk.size() == kListingChunk)
                    hand(false);
            },
            [this](const QString& file, LeftOutFile::Reason reason) { leaveOut(file, reason); });
        hand(true);
    }

    Unit& addUnit(bool isFolder, QList<QUrl> files, bool listed,
                  std::vector<std::unique_ptr<ScopedAccess>> access)
    {
        std::lock_guard lock(m_mutex);
        Unit& unit = m_units.emplace_back();
        unit.isFolder = isFolder;
        unit.files = std::move(files);
        unit.listed = listed;
        unit.access = std::move(access);
        if (m_idleLoaders > 0)
            m_workChanged.notify_all();
        if (readyToPublish())
            m_published.notify_one();
        return unit;
    }

    // ---- the loader threads ----

    void loadFiles()
    {
        FileIdentityReader identities;
        std::unique_lock lock(m_mutex);
        for (;;) {
            Unit* unit = nullptr;
            QUrl file;
            while (!m_stopped && !(unit = nextLoad(file))) {
                if (m_listingEnded && m_next >= m_units.size()) {
                    m_workChanged.notify_all(); // nor for the others
                    return;
                }
                ++m_idleLoaders;
                m_workChanged.wait(lock);
                --m_idleLoaders;
            }
            if (m_stopped)
                return;
            lock.unlock();
            std::optional<Loaded> loaded;
            std::optional<PhotoItem> read = m_env.load(file);
            if (!read)
                leaveOut(file.toLocalFile(), pathTooLong(file.toLocalFile())
                                                 ? LeftOutFile::Reason::pathTooLong
                                                 : LeftOutFile::Reason::unreadable);
            else if (const auto reason = FileImporter::filteredOut(*read, m_filter))
                leaveOut(file.toLocalFile(), *reason);
            if (auto item =
                    FileImporter::applyFilter(std::move(read), file, m_filter, *m_env.listings)) {
                loaded.emplace(Loaded{.item = std::move(*item)});
                if (m_options.withIdentities) {
                    loaded->keys.key = repeatKey(loaded->item);
                    if (loaded->item.fileURL)
                        loaded->keys.identity = identities.of(*loaded->item.fileURL);
                }
            }
            lock.lock();
            --unit->inFlight;
            ++unit->finished;
            // What finishes after a stop is not handed over.
            if (loaded && !m_stopped)
                unit->arrived.push_back(std::move(*loaded));
            if (m_idleLoaders > 0)
                m_workChanged.notify_one(); // a folder's cap may have held one back
            if (readyToPublish())
                m_published.notify_one();
        }
    }

    // The earliest file not yet started whose folder has a loader to spare.
    Unit* nextLoad(QUrl& file)
    {
        while (m_next < m_units.size() && m_units[m_next].listed &&
               m_units[m_next].started == m_units[m_next].files.size())
            ++m_next;
        for (std::size_t u = m_next; u < m_units.size(); ++u) {
            Unit& unit = m_units[u];
            if (unit.started < unit.files.size() &&
                unit.inFlight < FileImporter::loadersPerFolder) {
                file = unit.files[unit.started++];
                ++unit.inFlight;
                return &unit;
            }
        }
        return nullptr;
    }

    // ---- the calling thread ----

    // Whether the calling thread has something to publish (under the lock).
    bool readyToPublish() const
    {
        if (m_stopped)
            return true;
        if (m_current >= m_units.size())
            return m_listingEnded;
        const Unit& unit = m_units[m_current];
        if (unit.isFolder && !unit.reported)
            return unit.listed;
        return isComplete(unit) || qsizetype(unit.arrived.size()) >= m_wanted;
    }

    static bool isComplete(const Unit& unit)
    {
        return unit.listed && unit.finished == unit.files.size();
    }

    void publish()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_published.wait(lock, [this] { return readyToPublish(); });
            if (m_stopped || m_current >= m_units.size())
                return;
            Unit& unit = m_units[m_current];
            if (unit.isFolder && !unit.reported) {
                unit.reported = true;
                const qsizetype count = unit.files.size();
                lock.unlock();
                unit.accepted.reserve(std::size_t(count));
                unit.items.reserve(std::size_t(count / FileImporter::batchSize + 1));
                if (m_onFilesFound)
                    m_onFilesFound(count);
                lock.lock();
                continue;
            }
            std::deque<Loaded> arrived = std::exchange(unit.arrived, {});
            const bool complete = isComplete(unit);
            lock.unlock();
            for (Loaded& loaded : arrived)
                accept(unit, std::move(loaded));
            if (complete)
                finishUnit(unit);
            lock.lock();
            if (complete)
                ++m_current;
            // Without a batch handler the loads are still taken in as they come, so that
            // little is left for the end.
            m_wanted = FileImporter::batchSize -
                       (m_current < m_units.size() && m_units[m_current].isFolder && m_onBatch
                            ? m_units[m_current].unbatched()
                            : 0);
        }
    }

    void accept(Unit& unit, Loaded&& loaded)
    {
        if (unit.items.empty() || unit.items.back().size() == FileImporter::batchSize) {
            unit.items.emplace_back();
            unit.items.back().reserve(FileImporter::batchSize);
        }
        unit.items.back().append(std::move(loaded.item));
        unit.accepted.push_back(std::move(loaded.keys));
        if (unit.isFolder && m_onBatch && unit.items.back().size() == FileImporter::batchSize)
            m_onBatch(unit.items.back());
    }

    // A URL's last publication: a folder's remainder batch, then the order of its block.
    void finishUnit(Unit& unit)
    {
        if (unit.isFolder && !unit.reported) {
            unit.reported = true; // stopped while it was listed: its count still goes out
            if (m_onFilesFound)
                m_onFilesFound(unit.files.size());
        }
        // Loads that finished before a stop still count; later ones never arrived.
        for (Loaded& loaded : std::exchange(unit.arrived, {}))
            accept(unit, std::move(loaded));
        if (unit.isFolder && m_onBatch && unit.unbatched() > 0)
            m_onBatch(unit.items.back());
        // Positions are sorted rather than the loads, which are large to move.
        std::vector<std::size_t> order(unit.accepted.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        if (unit.isFolder)
            std::stable_sort(order.begin(), order.end(), [&unit](std::size_t a, std::size_t b) {
                return FileImporter::newestFirst(unit.item(a), unit.item(b));
            });
        unit.order = std::move(order);
        unit.access.clear();
    }

    // The finished units' blocks, in the chosen order, moved into one list of each kind.
    Gathered gather()
    {
        qsizetype total = 0;
        for (const Unit& unit : m_units)
            total += unit.order ? qsizetype(unit.order->size()) : 0;
        Gathered result;
        {
            std::lock_guard lock(m_leftOutMutex);
            result.leftOut = std::move(m_leftOut);
        }
        result.items.reserve(total);
        if (m_options.withIdentities) {
            result.identities.reserve(total);
            result.keys.reserve(total);
        }
        for (Unit& unit : m_units) {
            if (!unit.order)
                continue;
            for (const std::size_t position : *unit.order) {
                // Moved unless a batch handed out still shares its block.
                result.items.append(
                    std::move(unit.items[position / FileImporter::batchSize]
                                        [qsizetype(position % FileImporter::batchSize)]));
                if (m_options.withIdentities) {
                    Keys& keys = unit.accepted[position];
                    result.identities.append(std::move(keys.identity));
                    result.keys.append(std::move(keys.key));
                }
            }
            unit.items = {};
            unit.accepted = {};
        }
        return result;
    }

    // A file met and not loaded or not accepted, from any of the pass's threads.
    void leaveOut(const QString& path, LeftOutFile::Reason reason)
    {
        std::lock_guard lock(m_leftOutMutex);
        m_leftOut.append({path, reason});
    }

    static constexpr qsizetype kListingChunk = 32;

    const FilterSettings& m_filter;
    const FileImporter::FilesFound& m_onFilesFound;
    const FileImporter::BatchHandler& m_onBatch;
    const std::stop_token m_stop;
    const Resolved& m_env;
    const Options m_options;

    std::mutex m_mutex;
    std::condition_variable m_workChanged; // loaders wait for files to load
    std::condition_variable m_published;   // the calling thread waits for something to publish
    std::deque<Unit> m_units;              // in the chosen order; never moved once added
    bool m_listingEnded = false;
    bool m_stopped = false;
    std::size_t m_next = 0;    // units before it have every file started
    std::size_t m_current = 0; // the unit being published
    int m_idleLoaders = 0;
    qsizetype m_wanted = FileImporter::batchSize; // arrivals that fill the current batch
    std::mutex m_leftOutMutex;
    QList<LeftOutFile> m_leftOut;
};

// Keeps the first item of each file: the same URL, or another path to the same file (a link,
// a linked folder, a hard link, "/./" in the path). An existing file is known by its inode, a
// file that has gone by its canonical path; keys and identities were taken beside the loads.
FileImporter::Imported withoutRepeats(Gathered gathered)
{
    QSet<QString> seenKeys;
    QSet<QString> seenPaths;
    QSet<FileInode> seenInodes;
    seenKeys.reserve(gathered.items.size());
    seenInodes.reserve(gathered.items.size());
    auto isRepeat = [&](qsizetype i) {
        const QString& key = gathered.keys.at(i);
        if (seenKeys.contains(key))
            return true;
        seenKeys.insert(key);
        if (!gathered.items.at(i).fileURL)
            return false;
        const FileIdentity& identity = gathered.identities.at(i);
        if (identity.inode) {
            if (seenInodes.contains(*identity.inode))
                return true;
            seenInodes.insert(*identity.inode);
        } else {
            if (seenPaths.contains(identity.path))
                return true;
            seenPaths.insert(identity.path);
        }
        return false;
    };
    // Closed up in place; most imports have no repeat and move nothing.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < gathered.items.size(); ++i) {
        if (isRepeat(i)) {
            if (const auto& url = gathered.items.at(i).fileURL)
                gathered.leftOut.append({url->toLocalFile(), LeftOutFile::Reason::alreadyListed});
            continue;
        }
        if (kept != i) {
            gathered.items[kept] = std::move(gathered.items[i]);
            gathered.identities[kept] = std::move(gathered.identities[i]);
        }
        ++kept;
    }
    gathered.items.resize(kept);
    gathered.identities.resize(kept);
    // Loaders finish in any order; the list the user may read is sorted by path.
    std::sort(gathered.leftOut.begin(), gathered.leftOut.end(),
              [](const LeftOutFile& a, const LeftOutFile& b) { return a.path < b.path; });
    return {std::move(gathered.items), std::move(gathered.identities), std::move(gathered.leftOut)};
}

// The movie half of a Live Photo is part of its still's item, never a video of its own.
FileImporter::Imported withoutJoinedMovies(FileImporter::Imported imported)
{
    const QSet<qsizetype> movies = LivePhotoPair::joinedMovies(imported.items);
    if (movies.isEmpty())
        return imported;
    const bool withIdentities = imported.identities.size() == imported.items.size();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < imported.items.size(); ++i) {
        if (movies.contains(i)) {
            if (const auto& url = imported.items.at(i).fileURL)
                imported.leftOut.append({url->toLocalFile(), LeftOutFile::Reason::livePhotoMovie});
            continue;
        }
        if (kept != i) {
            imported.items[kept] = std::move(imported.items[i]);
            if (withIdentities)
                imported.identities[kept] = std::move(imported.identities[i]);
        }
        ++kept;
    }
    imported.items.resize(kept);
    if (withIdentities)
        imported.identities.resize(kept);
    std::sort(imported.leftOut.begin(), imported.leftOut.end(),
              [](const LeftOutFile& a, const LeftOutFile& b) { return a.path < b.path; });
    return imported;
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
    return importWithIdentities(urls, filter, onFilesFound, onBatch, std::move(stop), environment)
        .items;
}

FileImporter::Imported
FileImporter::importWithIdentities(const QList<QUrl>& urls, const FilterSettings& filter,
                                   const FilesFound& onFilesFound, const BatchHandler& onBatch,
                                   std::stop_token stop, const Environment& environment)
{
    const Resolved env = resolve(environment);
    for (const QUrl& url : urls)
        env.accessManager.registerBookmark(url);
    ImportPass pass(filter, onFilesFound, onBatch, std::move(stop), env,
                    {.foldersOnly = false, .withIdentities = true, .accessEachURL = true});
    return withoutJoinedMovies(withoutRepeats(pass.run(urls)));
}

QFuture<FileImporter::Imported>
FileImporter::importInBackground(QList<QUrl> urls, FilterSettings filter, FilesFound onFilesFound,
                                 BatchHandler onBatch, std::stop_token stop,
                                 Environment environment)
{
    return QtConcurrent::run([urls = std::move(urls), filter = std::move(filter),
                              onFilesFound = std::move(onFilesFound), onBatch = std::move(onBatch),
                              stop = std::move(stop), environment = std::move(environment)] {
        return importWithIdentities(urls, filter, onFilesFound, onBatch, stop, environment);
    });
}

int FileImporter::loadersAtOnce()
{
    return std::max(loadersPerFolder, QThread::idealThreadCount());
}

QList<PhotoItem> FileImporter::scanFolder(const QUrl& folder, const FilterSettings& filter,
                                          const FilesFound& onFilesFound,
                                          const BatchHandler& onBatch, std::stop_token stop,
                                          const Environment& environment)
{
    const Resolved env = resolve(environment);
    ImportPass pass(filter, onFilesFound, onBatch, std::move(stop), env,
                    {.foldersOnly = true, .withIdentities = false, .accessEachURL = false});
    Gathered gathered = pass.run({folder});
    return withoutJoinedMovies({std::move(gathered.items), {}}).items;
}

QList<QUrl> FileImporter::collectFileURLs(FolderEnumerator& enumerator, bool skipVideos,
                                          const QSet<QString>& skippedFormats, std::stop_token stop)
{
    QList<QUrl> urls;
    listFiles(
        enumerator, skipVideos, skippedFormats, stop,
        [&urls](QUrl&& url) { urls.append(std::move(url)); }, [](const QString&, auto) {});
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
    if (!item || filteredOut(*item, filter))
        return std::nullopt;
    if (filter.enableSidecarHandling)
        item->sidecarFileURLs = sidecarURLs(url, listings);
    return item;
}

std::optional<LeftOutFile::Reason> FileImporter::filteredOut(const PhotoItem& item,
                                                             const FilterSettings& filter)
{
    if (item.pixelWidth > 0 && item.pixelWidth < filter.minWidth)
        return LeftOutFile::Reason::belowMinimumSize;
    if (item.pixelHeight > 0 && item.pixelHeight < filter.minHeight)
        return LeftOutFile::Reason::belowMinimumSize;
    if (filter.skipScreenshots && item.mediaSubtype == PhotoItem::MediaSubtype::screenshot)
        return LeftOutFile::Reason::screenshot;
    return std::nullopt;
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
