#pragma once

#include "common/file_identity.h"
#include "model/filter_settings.h"
#include "model/photo_item.h"
#include "sources/left_out_file.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

class QThreadPool;

namespace orvanta {

class Bookmarks;
class FolderEnumerator;
class FolderListings;
class SecurityScopedAccessManager;

// What import reads and starts. Tests replace parts; empty members take the real ones.
struct ImportEnvironment {
    using Loader = std::function<std::optional<PhotoItem>(const QUrl& url)>;
    Loader load;
    SecurityScopedAccessManager* accessManager = nullptr;
    Bookmarks* bookmarks = nullptr;
    std::function<bool(const QString& folderPath)> mayOpenFolder;
    // Loader threads of one import; 0 takes FileImporter::loadersAtOnce().
    int loaders = 0;
};

// Turns chosen folders and files into photo items. Reports the two progress counts as it goes,
// and at the end every file it came upon and did not add, with why (hidden files and the
// sidecars that go with a photo aside).
class FileImporter {
public:
    // The number of files listed in one folder, before any is loaded.
    using FilesFound = std::function<void(std::int64_t count)>;
    // Up to 100 items a folder scan accepted, in the order their loads finished.
    using BatchHandler = std::function<void(QList<PhotoItem> batch)>;
    using Loader = ImportEnvironment::Loader;

    using Environment = ImportEnvironment;

    static constexpr int loadersPerFolder = 8;
    static constexpr int batchSize = 100;
    // Loads of one import in flight at once, over all its folders: about one per core, and
    // never fewer than one folder may use.
    static int loadersAtOnce();

    // The accepted items and, beside each, the identity of its file, taken while it was loaded.
    struct Imported {
        QList<PhotoItem> items;
        QList<FileIdentity> identities;
        QList<LeftOutFile> leftOut; // by path
    };

    static const QSet<QString>& imageExtensions();
    static const QSet<QString>& videoExtensions();
    static const QSet<QString>& sidecarExtensions();

    // Asks for one or more folders through the dialog service; call on the GUI thread.
    // `done` receives the chosen folders, or nothing when cancelled or none was chosen.
    static void chooseFolders(const QString& title, const QString& message, const QString& prompt,
                              std::function<void(std::optional<QList<QUrl>>)> done);

    // Blocking; run it off the GUI thread. The callbacks are called on the calling thread.
    // Folders give one block each, newest first, and single files one item each, in the order
    // chosen; a file reached twice (the same path, a link, a hard link) is kept at its first
    // occurrence. Several chosen folders load side by side, but the counts and batches come
    // out as if each were handled after the one before: a folder's count, then its batches.
    // The movie of a Live Photo whose still is imported too is part of the still's item and is
    // left out of the list (see LivePhotoPair), though the counts and batches include it.
    static QList<PhotoItem> importItems(const QList<QUrl>& urls, const FilterSettings& filter,
                                        const FilesFound& onFilesFound = {},
                                        const BatchHandler& onBatch = {}, std::stop_token stop = {},
                                        const Environment& environment = {});
    // importItems with the identities of the files, which the photo list keys them by.
    static Imported importWithIdentities(const QList<QUrl>& urls, const FilterSettings& filter,
                                         const FilesFound& onFilesFound = {},
                                         const BatchHandler& onBatch = {},
                                         std::stop_token stop = {},
                                         const Environment& environment = {});
    // importWithIdentities on a worker thread; the callbacks are called on that thread.
    static QFuture<Imported> importInBackground(QList<QUrl> urls, FilterSettings filter,
                                                FilesFound onFilesFound, BatchHandler onBatch,
                                                std::stop_token stop = {},
                                                Environment environment = {});

    static QList<PhotoItem> scanFolder(const QUrl& folder, const FilterSettings& filter,
                                       const FilesFound& onFilesFound = {},
                                       const BatchHandler& onBatch = {}, std::stop_token stop = {},
                                       const Environment& environment = {});
    static QList<QUrl> collectFileURLs(FolderEnumerator& enumerator, bool skipVideos,
                                       const QSet<QString>& skippedFormats,
                                       std::stop_token stop = {});
    static std::optional<PhotoItem> applyFilter(std::optional<PhotoItem> item, const QUrl& url,
                                                const FilterSettings& filter);
    // Why the filter drops `item`; nothing when it passes.
    static std::optional<LeftOutFile::Reason> filteredOut(const PhotoItem& item,
                                                          const FilterSettings& filter);
    // The same, looking for sidecars in `listings`, which the calls of one import share; the
    // forms without probe each name.
    static std::optional<PhotoItem> applyFilter(std::optional<PhotoItem> item, const QUrl& url,
                                                const FilterSettings& filter,
                                                FolderListings& listings);
    static QList<QUrl> sidecarURLs(const QUrl& url);
    static QList<QUrl> sidecarURLs(const QUrl& url, FolderListings& listings);
    static bool newestFirst(const PhotoItem& a, const PhotoItem& b);
};

} // namespace orvanta
