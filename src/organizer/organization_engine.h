#pragma once

#include "organizer/event_detection_service.h"
#include "organizer/exif_reader_service.h"
#include "organizer/file_analysis.h"
#include "organizer/filename_parser_service.h"
#include "organizer/organization_config.h"
#include "organizer/organization_error.h"
#include "organizer/raw_pair_service.h"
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

// The organiser's engine: scans a chosen folder into analysed file records.
class OrganizationEngine {
public:
    // Called on the scanning thread, one report at a time; a user interface moves the values to
    // its own thread itself.
    using ProgressHandler = std::function<void(const ScanProgress&)>;
    using ScanOutcome = std::expected<ScanResult, ScanFailure>;

    // What the engine reads and asks of the platform. Tests replace parts; empty members take
    // the real ones.
    struct Environment {
        Bookmarks* bookmarks = nullptr;               // access to the chosen folder
        FolderEnumerator::FolderFilter mayOpenFolder; // which folders the walk may open
        std::shared_ptr<ReverseGeocoder> geocoder;    // places of events; the gazetteer
        std::shared_ptr<LookupClock> clock;           // spacing of place lookups
        std::shared_ptr<const HashingService> hashing;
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

    // Earlier best date first; a file without a date counts as the most distant past.
    static bool compareByBestDate(const FileAnalysis& a, const FileAnalysis& b);
    // Stable: equal dates keep their order.
    static void sortFilesByDate(QList<FileAnalysis>& files);

private:
    std::optional<FileAnalysis> analyze(const QString& path, const OrganizationConfig& config,
                                        const std::optional<QDateTime>& folderDate) const;

    Environment m_environment;
};

} // namespace orvanta
