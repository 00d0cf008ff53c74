#pragma once

#include "organizer/event_detection_service.h"
#include "organizer/execution_progress.h"
#include "organizer/exif_reader_service.h"
#include "organizer/file_analysis.h"
#include "organizer/file_ops.h"
#include "organizer/filename_parser_service.h"
#include "organizer/organization_config.h"
#include "organizer/organization_error.h"
#include "organizer/organization_plan.h"
#include "organizer/raw_pair_service.h"
#include "organizer/rollback_service.h"
#include "organizer/scan_progress.h"
#include "organizer/scan_result.h"
#include "sources/folder_enumerator.h"

#include <QFuture>
#include <QSet>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace orvanta {

class Bookmarks;
class HashingService;
class LookupClock;
class ReverseGeocoder;

// The organiser's engine: scans a chosen folder into analysed file records, plans where each
// file goes, carries the plan out (recording it for the undo) and tidies emptied folders.
class OrganizationEngine {
public:
    // Called on the scanning thread, one report at a time; a user interface moves the values to
    // its own thread itself.
    using ProgressHandler = std::function<void(const ScanProgress&)>;
    using ScanOutcome = std::expected<ScanResult, ScanFailure>;
    // Called on the executing thread after each included move.
    using ExecutionProgressHandler = std::function<void(const ExecutionProgress&)>;

    // What the engine reads and asks of the platform. Tests replace parts; empty members take
    // the real ones.
    struct Environment {
        Bookmarks* bookmarks = nullptr;               // access to the chosen folder
        FolderEnumerator::FolderFilter mayOpenFolder; // which folders the walk may open
        std::shared_ptr<ReverseGeocoder> geocoder;    // places of events; the gazetteer
        std::shared_ptr<LookupClock> clock;           // spacing of place lookups
        std::shared_ptr<const HashingService> hashing;
        std::shared_ptr<FileOps> fileOps; // every change on disk of execution and undo
    };

    // At most this many files are analysed, and this many hashed, at the same time.
    static constexpr int kParallelFiles = 8;

    OrganizationEngine();
    explicit OrganizationEngine(Environment environment);

    const ExifReaderService exifReader{};
    const FilenameParserService filenameParser;
    const EventDetectionService eventDetection;
    const RAWPairService rawPairService;
    const std::shared_ptr<const HashingService> hashingService;
    const QSet<QString> supportedExtensions; // the import's image and video extensions
    const QSet<QString> rawExtensions;
    const QSet<QString> videoExtensions;
    const RollbackService rollbackService;

    // Walks the folder (regular files of the tree itself: no links, no hidden files, nothing
    // inside packages, each file once however many hard links it has), analyses every file of
    // a supported extension, finds exact duplicates when the settings ask for it, RAW+JPEG
    // pairs, sidecar files and events, and reports each step. Blocks; run it on a worker.
    // Fails with folderNotAccessible when the folder cannot be walked, or with a Cancellation
    // once `stop` is requested. Changes nothing on disk.
    ScanOutcome scan(const QUrl& folder, const OrganizationConfig& config,
                     const ProgressHandler& progress = {}, std::stop_token stop = {}) const;
    // The same on a worker thread of the global pool; the engine must outlive the scan.
    QFuture<ScanOutcome> scanInBackground(QUrl folder, OrganizationConfig config,
                                          ProgressHandler progress,
                                          std::stop_token stop = {}) const;

    // The record of one file; nothing when its attributes cannot be read or it is not a
    // regular file.
    std::optional<FileAnalysis> analyzeFile(const QUrl& url,
                                            const OrganizationConfig& config) const;
    // The content hash of the file at `url` beside the position it was asked for.
    std::pair<qsizetype, std::optional<QString>> hashFile(qsizetype index, const QUrl& url) const;
    // The file with its sidecar files, or nothing when it has none.
    std::optional<SidecarPair> findSidecars(const FileAnalysis& analysis) const;

    // Where each file of the scan goes under the settings. Pure: reads no file.
    OrganizationPlan createPlan(const ScanResult& scan, const OrganizationConfig& config) const;

    // Copies or moves the plan's included files into `destination`, trashes its duplicate
    // copies, and saves the undo record. Nothing is ever overwritten and no file is lost: every
    // transfer is written to a journal beside the manifest before it starts, so that a crash
    // can be settled at the store's next load. A stop request ends the run normally after the
    // current file. Fails when a folder cannot be made or the record cannot be saved, and with
    // diskFull when the destination fills up; what was done until then is saved for the undo.
    // Blocks; run it on a worker.
    ExecutionOutcome execute(const OrganizationPlan& plan, const QUrl& source,
                             const QUrl& destination, const ExecutionProgressHandler& progress = {},
                             std::stop_token stop = {}) const;
    // The same on a worker thread of the global pool; the engine must outlive the run.
    QFuture<ExecutionOutcome> executeInBackground(OrganizationPlan plan, QUrl source,
                                                  QUrl destination,
                                                  ExecutionProgressHandler progress,
                                                  std::stop_token stop = {}) const;
    // One line in today's organise log; failures are ignored.
    void writeLog(const QString& message) const;
    // The organise log of `day` (local calendar day): "…/Orvanta/Logs/organize_yyyy-MM-dd.log".
    static QString logFilePath(const QDate& day);

    // Removes, deepest first, every folder below `folder` that is empty or holds only
    // ".DS_Store" files (those are removed with it). Hidden folders, links and packages are
    // not entered; a folder is removed only with rmdir, so one that gains an entry meanwhile
    // stays. `folder` itself stays. Returns the folders removed, in that order, each with the
    // permissions and owner it had.
    QList<RemovedFolder> removeEmptyFolders(const QUrl& folder) const;
    // The same; the number of folders removed.
    int deleteEmptyFolders(const QUrl& folder) const;
    // The deeper folder first.
    static bool compareByPathDepth(const QUrl& a, const QUrl& b);

    FileOps& fileOps() const { return *m_fileOps; }

    // Earlier best date first; a file without a date counts as the most distant past.
    static bool compareByBestDate(const FileAnalysis& a, const FileAnalysis& b);
    // Stable: equal dates keep their order.
    static void sortFilesByDate(QList<FileAnalysis>& files);

private:
    std::optional<FileAnalysis> analyze(const QString& path, const OrganizationConfig& config,
                                        const std::optional<QDateTime>& folderDate) const;

    Environment m_environment;
    std::shared_ptr<FileOps> m_fileOps;
};

} // namespace orvanta
