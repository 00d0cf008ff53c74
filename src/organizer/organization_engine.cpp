/*
 * Scans a folder of photos and videos into one result of records, duplicate sets, pairs, sidecars
 * and events. The calling thread walks the folder and collects paths, worker threads turn them
 * into records, and finished batches come back in walk order. The later steps work on that one
 * list of records: duplicates are marked by hash, RAW and JPEG files are paired, sidecars are
 * attached and events are detected, in this order. Lists that run beside the records are matched
 * by index, so nothing may reorder or remove records between these steps. A stop request is
 * checked along the way and ends the scan with a Cancellation instead of a partial result.
 */
#include "organizer/organization_engine.h"

#include "common/keeper_order.h"
#include "common/sliding_window.h"
#include "organizer/scoped_folder_access.h"
#include "organizer/sidecar_finder.h"
#include "platform/bookmarks.h"
#include "sources/file_importer.h"
#include "sources/hashing_service.h"
#include "sources/location_grouping_service.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QtConcurrent>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

using Phase = ScanProgress::ScanPhase;

// Entries are lower case and without the dot, because they are compared with what lowerExtension()
// returns.
const QSet<QString> kRawExtensions{u"cr2"_s, u"cr3"_s, u"nef"_s, u"arw"_s, u"dng"_s,
                                   u"orf"_s, u"rw2"_s, u"raf"_s, u"pef"_s, u"srw"_s};
// Decides the metadata reader and the isVideo flag, not which files are scanned; that is up to
// supportedExtensions. An extension accepted there but absent here is read as an image.
const QSet<QString> kVideoExtensions{u"mov"_s, u"mp4"_s, u"m4v"_s, u"avi"_s};

// Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole text comes back.
QString lastComponent(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// "/photos/trip/a.jpg" gives "/photos/trip". For "/a.jpg" the slash is at 0 and for "a.jpg" it is
// -1; both give "/", never an empty path.
QString parentFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? u"/"_s : path.left(slash);
}

// Only the part after the last dot counts: "a.b.JPG" gives "jpg". A name without a dot gives an
// empty text, which also stands for "no extension" in the lookups.
QString lowerExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

bool readsFileNameDates(NoDateStrategy strategy)
{
    return strategy == NoDateStrategy::parseFromFilename ||
           strategy == NoDateStrategy::chainAllFallbacks;
}

// Asked both before a folder name is parsed and in analyze() before the date is stored, so the two
// places agree on which strategies use it.
bool readsFolderNameDates(NoDateStrategy strategy)
{
    return strategy == NoDateStrategy::parseFromFolderName ||
           strategy == NoDateStrategy::chainAllFallbacks;
}

// The nanoseconds count forward even before 1970, so adding them is right for negative seconds
// too: -1 s and 500000000 ns give -500 ms. What is finer than a millisecond is dropped.
QDateTime fromTimestamp(const struct statx_timestamp& t)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000, Qt::UTC);
}

// Runs job(i) for every index on `width` threads and hands whole batches of `batch` consecutive
// indices to onBatch(begin, end) in index order as soon as each batch and every batch before it
// are done. A task takes a run of several batches: one task per index kept the calling thread
// waking for every file, and on large trees that thread, not the readers, set the pace.
// False when stopped before every batch was handed over.
template <class Job, class OnBatch>
bool inOrderedBatches(qsizetype count, qsizetype batch, qsizetype width, Job&& job,
                      OnBatch&& onBatch, std::stop_token stop)
{
    constexpr qsizetype kBatchesPerTask = 8;
    const qsizetype run = batch * kBatchesPerTask;
    // Rounds up so that the rest gets a task of its own. With batches of 4 a run is 32 indices,
    // and 100 files make (100 + 31) / 32 = 4 tasks, the last one covering 96 to 99.
    const qsizetype tasks = (count + run - 1) / run;
    // One flag per finished task; `next` is the first task not yet handed over. Only the second
    // callback below touches either of them.
    std::vector<char> done(std::size_t(tasks), 0);
    qsizetype next = 0;
    return runSlidingWindow(
        std::size_t(tasks), std::size_t(width),
        [&](std::size_t task) {
            const qsizetype end = std::min(count, (qsizetype(task) + 1) * run);
            // A stop may leave a task with jobs that never ran. That does no harm, because the
            // handover checks the same stop token before each batch and passes none of them on.
            for (qsizetype i = qsizetype(task) * run; i < end && !stop.stop_requested(); ++i)
                job(i);
        },
        [&](std::size_t task) {
            done[task] = 1;
            // Tasks may finish in any order. If task 1 ends before task 0, it is only marked here;
            // when task 0 ends, the loop hands over both, 0 first.
            while (next < tasks && done[std::size_t(next)] != 0) {
                const qsizetype end = std::min(count, (next + 1) * run);
                for (qsizetype begin = next * run; begin < end; begin += batch) {
                    // Once stopped, no further batch is handed on: a late report would read as
                    // progress.
                    if (stop.stop_requested())
                        return;
                    onBatch(begin, std::min(end, begin + batch));
                }
                ++next;
            }
        },
        stop);
}

// Builds the key that keepsBefore compares. Without a valid modification date, modifiedMSecs stays
// at KeeperKey's own default.
KeeperKey keeperKeyOf(const FileAnalysis& record)
{
    KeeperKey key;
    if (record.fileSystemModificationDate && record.fileSystemModificationDate->isValid())
        key.modifiedMSecs = record.fileSystemModificationDate->toMSecsSinceEpoch();
    key.name = record.filename;
    key.path = record.sourceURL.toLocalFile();
    return key;
}

// Stores each record's hash and groups the records of one hash. The copy that stays is the
// first by keepsBefore (earliest modified, shorter name, natural path order), not whichever the
// folder walk met first; the others are marked as its duplicates. Each set lists the copy that
// stays first, and the sets follow the natural order of those copies' paths. Returns the
// number of copies that would go.
qsizetype markDuplicates(QList<FileAnalysis>& records,
                         const std::vector<std::optional<QString>>& hashes,
                         QList<QList<FileAnalysis>>& sets)
{
    QHash<QString, std::vector<qsizetype>> positions;
    // A QHash has no dependable order of iteration, so the hashes are also listed in the order
    // they were first met, and the grouping below follows that list.
    std::vector<QString> firstSeen;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const auto& hash = hashes[std::size_t(i)];
        // A file without a hash joins no group, so it is never marked as a duplicate of another.
        if (!hash)
            continue;
        records[i].fileHash = *hash;
        auto& list = positions[*hash];
        if (list.empty())
            firstSeen.push_back(*hash);
        list.push_back(i);
    }
    struct Ordered {
        QString keptPath;
        std::vector<qsizetype> list;
    };
    std::vector<Ordered> lists;
    for (const QString& hash : firstSeen) {
        const std::vector<qsizetype>& found = positions[hash];
        if (found.size() < 2)
            continue;
        std::vector<std::pair<KeeperKey, qsizetype>> keyed;
        keyed.reserve(found.size());
        for (qsizetype i : found)
            keyed.emplace_back(keeperKeyOf(records[i]), i);
        std::ranges::sort(
            keyed, [](const auto& a, const auto& b) { return keepsBefore(a.first, b.first); });
        // After the sort the front entry is the copy that stays; its path is kept to order the
        // sets among themselves.
        Ordered ordered{keyed.front().first.path, {}};
        for (const auto& entry : keyed)
            ordered.list.push_back(entry.second);
        lists.push_back(std::move(ordered));
    }
    std::ranges::sort(lists, [](const Ordered& a, const Ordered& b) {
        return naturalLess(a.keptPath, b.keptPath);
    });

    qsizetype removable = 0;
    for (const auto& [keptPath, list] : lists) {
        QList<FileAnalysis> set;
        set.reserve(qsizetype(list.size()));
        // Copied before the marks are set below: the records in a set carry their hash but not the
        // new isDuplicate and duplicateOf values, which go only into `records`.
        for (qsizetype i : list)
            set.append(records[i]);
        sets.append(std::move(set));
        const QUuid kept = records[list.front()].id;
        for (std::size_t k = 1; k < list.size(); ++k) {
            records[list[k]].isDuplicate = true;
            records[list[k]].duplicateOf = kept;
        }
        // Each set keeps one copy, so sets of 3 and 2 files add 2 + 1 = 3.
        removable += qsizetype(list.size()) - 1;
    }
    return removable;
}

// Gives each record the sidecar files found for it (`found` runs beside `records`); the pairs
// hold the records as they were before.
QList<SidecarPair> attachSidecars(QList<FileAnalysis>& records, std::vector<QList<QUrl>>& found)
{
    QList<SidecarPair> pairs;
    for (qsizetype i = 0; i < records.size(); ++i) {
        QList<QUrl>& sidecars = found[std::size_t(i)];
        if (sidecars.isEmpty())
            continue;
        FileAnalysis& record = records[i];
        // The pair must be made before the next line moves the list into the record; the other way
        // round it would get an emptied list. `found` is used up by this.
        pairs.append(SidecarPair{record, sidecars});
        record.sidecarURLs = std::move(sidecars);
    }
    return pairs;
}

} // namespace

OrganizationEngine::OrganizationEngine()
    : OrganizationEngine(Environment{})
{
}

// Members are initialised in the order the class declares them, not in the order written here.
// Those that read `environment` must be declared before m_environment, which moves it away, and
// m_fileOps after m_environment, which it reads. A null hashing service or file access is replaced
// by the standard one.
OrganizationEngine::OrganizationEngine(Environment environment)
    : eventDetection(
          std::make_shared<LocationGroupingService>(environment.geocoder, environment.clock))
    , rawPairService(kRawExtensions, {u"jpg"_s, u"jpeg"_s, u"heic"_s, u"heif"_s})
    , hashingService(environment.hashing ? environment.hashing
                                         : std::make_shared<const HashingService>())
    , supportedExtensions(FileImporter::imageExtensions() + FileImporter::videoExtensions())
    , rawExtensions(kRawExtensions)
    , videoExtensions(kVideoExtensions)
    , rollbackService(environment.fileOps)
    , m_environment(std::move(environment))
    , m_fileOps(m_environment.fileOps ? m_environment.fileOps : FileOps::system())
{
}

// Gives folderNotAccessible for a folder that is not local or cannot be walked, and Cancellation
// after a stop. A single file that cannot be analysed is no error: it is left out of the records
// but still counts as processed. An empty `progress` is allowed.
OrganizationEngine::ScanOutcome OrganizationEngine::scan(const QUrl& folder,
                                                         const OrganizationConfig& config,
                                                         const ProgressHandler& progress,
                                                         std::stop_token stop) const
{
    auto report = [&](Phase phase, qsizetype discovered, qsizetype processed,
                      const QString& current, qsizetype duplicates) {
        if (progress)
            progress(
                ScanProgress{phase, int(discovered), int(processed), current, int(duplicates)});
    };
    report(Phase::discovering, 0, 0, u"Scanning..."_s, 0);

    // A URL that is not a local file becomes an empty root, which the check below refuses.
    const QString root = folder.isLocalFile() ? QDir::cleanPath(folder.toLocalFile()) : QString();
    ScopedFolderAccess access(
        m_environment.bookmarks ? *m_environment.bookmarks : Bookmarks::system(), root);
    // Links are not followed: a link must never bring a file from outside the chosen folder
    // into a later move.
    FolderEnumerator walk(root, m_environment.mayOpenFolder, FolderEnumerator::Links::skip);
    if (root.isEmpty() || !walk.isValid())
        return std::unexpected(OrganizationError::folderNotAccessible(folder));

    QStringList paths;
    QSet<FileInode> seen;
    while (const auto entry = walk.next()) {
        if (stop.stop_requested())
            return std::unexpected(Cancellation{});
        if (!entry->isRegularFile ||
            !supportedExtensions.contains(lowerExtension(lastComponent(entry->path))))
            continue;
        // Hard links are one file.
        if (seen.contains(entry->inode))
            continue;
        // Of several names for one inode, the one the walk meets first is kept and the others do
        // not appear in the result.
        seen.insert(entry->inode);
        paths.append(entry->path);
    }
    const qsizetype total = paths.size();
    report(Phase::readingMetadata, total, 0, {}, 0);

    // The folder's name is read once per folder.
    QHash<QString, std::optional<QDateTime>> folderDates;
    // Filled completely before the readers start, so they only look up in it and need no lock.
    if (readsFolderNameDates(config.noDateStrategy)) {
        for (const QString& path : std::as_const(paths)) {
            const QString parent = parentFolder(path);
            // A folder name without a date is stored too, as an empty value, so contains() stops
            // it from being parsed again for the next file.
            if (!folderDates.contains(parent))
                folderDates.insert(parent,
                                   filenameParser.dateFromFolderName(lastComponent(parent)));
        }
    }

    QList<FileAnalysis> records;
    records.reserve(total);
    // Sidecars are looked up while the readers work, on the thread that would otherwise wait
    // for them; they are attached only after the pairing, which sees the records without them.
    SidecarFinder sidecarFinder;
    std::vector<QList<QUrl>> sidecars;
    sidecars.reserve(std::size_t(total));
    // Finished records wait here until their batch is handed over; a slot holds only a pointer
    // so the waiting room stays small beside the records themselves.
    std::vector<std::unique_ptr<FileAnalysis>> analysed(static_cast<std::size_t>(total));
    qsizetype processed = 0;
    // Each job writes only its own slot, and a slot is read only after its task is done, so the
    // slots need no lock. kParallelFiles serves as both the batch size and the number of threads.
    const bool analysedAll = inOrderedBatches(
        total, kParallelFiles, kParallelFiles,
        [&](qsizetype i) {
            // The const access matters: the other operator[] of a QList may detach the list, which
            // must not happen while several threads use it.
            const QString& path = std::as_const(paths)[i];
            if (auto record = analyze(path, config, folderDates.value(parentFolder(path))))
                analysed[std::size_t(i)] = std::make_unique<FileAnalysis>(std::move(*record));
        },
        [&](qsizetype begin, qsizetype end) {
            // A batch's records keep the order of the walk, whatever order they finished in.
            for (qsizetype i = begin; i < end; ++i)
                if (auto record = std::move(analysed[std::size_t(i)])) {
                    // Added together with the record and only when there is one, so both lists
                    // keep the same index. If paths 0, 1 and 2 were found and 1 could not be read,
                    // path 2 becomes index 1 in both.
                    sidecars.push_back(sidecarFinder.sidecarsOf(std::as_const(paths)[i]));
                    records.append(std::move(*record));
                }
            // Counts paths, not records, so the progress reaches `total` even when some files gave
            // no record.
            processed += end - begin;
            report(Phase::readingMetadata, total, processed,
                   lastComponent(std::as_const(paths)[end - 1]), 0);
        },
        stop);
    // clear() alone would keep the memory of the slots for the rest of the scan.
    analysed.clear();
    analysed.shrink_to_fit();
    // The stop may also come after the last batch was handed over, when analysedAll is already
    // true, so both are checked.
    if (!analysedAll || stop.stop_requested())
        return std::unexpected(Cancellation{});

    QList<QList<FileAnalysis>> duplicateSets;
    // With the setting off no file is hashed and duplicateSets stays empty through the rest of the
    // scan.
    if (config.removeDuplicatesDuringOrganize) {
        report(Phase::detectingDuplicates, total, processed, u"Computing hashes..."_s, 0);
        const qsizetype n = records.size();
        std::vector<std::optional<QString>> hashes(static_cast<std::size_t>(n));
        const bool hashedAll = inOrderedBatches(
            n, kParallelFiles, kParallelFiles,
            [&](qsizetype i) {
                // The slot already tells which file the hash belongs to, so the returned index is
                // not needed here.
                hashes[std::size_t(i)] = hashFile(i, std::as_const(records)[i].sourceURL).second;
            },
            [&](qsizetype, qsizetype end) {
                // `end` counts records while `total` counts the paths found: with 100 paths and 98
                // records the last report says 98 of 100, with the text "98/98".
                report(Phase::detectingDuplicates, total, end,
                       u"Computing hashes (%1/%2)\u2026"_s.arg(end).arg(n), 0);
            },
            stop);
        if (!hashedAll || stop.stop_requested())
            return std::unexpected(Cancellation{});

        const qsizetype removable = markDuplicates(records, hashes, duplicateSets);
        report(Phase::detectingDuplicates, total, processed, {}, removable);
    }

    report(Phase::detectingPairs, total, processed, {}, duplicateSets.size());
    // Runs after the duplicates are marked, so the records it sees already carry their hashes and
    // duplicate marks.
    const QList<RawJpegPair> pairs = rawPairService.pairRawAndJpeg(records);

    const QList<SidecarPair> sidecarPairs = attachSidecars(records, sidecars);

    report(Phase::detectingEvents, total, processed, {}, duplicateSets.size());
    const QList<DetectedEvent> events = eventDetection.detectEvents(
        records, config.eventTimeGapHours, config.eventLocationGapMeters, stop);
    // A stop during the lookups leaves events without their places: not a result to hand on.
    if (stop.stop_requested())
        return std::unexpected(Cancellation{});

    report(Phase::complete, total, total, {}, duplicateSets.size());
    return buildScanResult(folder, records, duplicateSets, pairs, sidecarPairs, events);
}

// Runs scan() on a pool thread with its own copies of the arguments. Only `this` is captured as a
// pointer, so the engine must outlive the future, and `progress` is called away from the caller's
// thread.
QFuture<OrganizationEngine::ScanOutcome>
OrganizationEngine::scanInBackground(QUrl folder, OrganizationConfig config,
                                     ProgressHandler progress, std::stop_token stop) const
{
    return QtConcurrent::run([this, folder = std::move(folder), config = std::move(config),
                              progress = std::move(progress), stop = std::move(stop)] {
        return scan(folder, config, progress, stop);
    });
}

// Builds the same record as a scan would for one file, parsing the folder's name on the spot. It
// does not look at supportedExtensions, so the caller chooses what to pass in.
std::optional<FileAnalysis> OrganizationEngine::analyzeFile(const QUrl& url,
                                                            const OrganizationConfig& config) const
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString path = url.toLocalFile();
    std::optional<QDateTime> folderDate;
    if (readsFolderNameDates(config.noDateStrategy))
        folderDate = filenameParser.dateFromFolderName(lastComponent(parentFolder(path)));
    return analyze(path, config, folderDate);
}

// The scan calls this from several threads at once, so the readers and parsers it uses must bear
// simultaneous const calls. Nothing is returned when the file's attributes cannot be read or it is
// not a regular file.
std::optional<FileAnalysis>
OrganizationEngine::analyze(const QString& path, const OrganizationConfig& config,
                            const std::optional<QDateTime>& folderDate) const
{
    struct statx attributes {};
    // The link itself is examined, not its target, so a path that has turned into a symbolic link
    // since the walk fails the regular-file test.
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &attributes) != 0 ||
        !S_ISREG(attributes.stx_mode))
        return std::nullopt;

    FileAnalysis a;
    a.id = QUuid::createUuid();
    a.sourceURL = QUrl::fromLocalFile(path);
    a.filename = lastComponent(path);
    a.fileExtension = lowerExtension(a.filename);
    a.fileSize = (attributes.stx_mask & STATX_SIZE) ? std::int64_t(attributes.stx_size) : 0;
    // The mask tells which fields the file system really supplied. Not all of them record a
    // creation time, and without the check such a file would get a date in 1970 instead of none.
    if (attributes.stx_mask & STATX_BTIME)
        a.fileSystemCreationDate = fromTimestamp(attributes.stx_btime);
    if (attributes.stx_mask & STATX_MTIME)
        a.fileSystemModificationDate = fromTimestamp(attributes.stx_mtime);

    // The extension alone picks the reader; the contents are not looked at first.
    const ExifReaderService::FileExifData metadata =
        videoExtensions.contains(a.fileExtension) ? exifReader.readVideoMetadata(a.sourceURL)
                                                  : exifReader.readImageMetadata(a.sourceURL);
    a.exifDateTimeOriginal = metadata.dateTimeOriginal;
    a.exifCreateDate = metadata.createDate;
    a.exifModifyDate = metadata.modifyDate;
    a.cameraMake = metadata.cameraMake;
    a.cameraModel = metadata.cameraModel;
    a.gpsLatitude = metadata.gpsLatitude;
    a.gpsLongitude = metadata.gpsLongitude;
    a.pixelWidth = metadata.pixelWidth;
    a.pixelHeight = metadata.pixelHeight;
    a.isoValue = metadata.isoSpeed;
    a.apertureValue = metadata.fNumber;
    a.shutterSpeedValue = metadata.exposureTime;
    a.focalLengthValue = metadata.focalLength;

    // Each name-based date is filled only when the strategy reads it; chainAllFallbacks fills
    // both.
    if (readsFileNameDates(config.noDateStrategy))
        a.dateFromFilename = filenameParser.dateFromFilename(a.filename);
    if (readsFolderNameDates(config.noDateStrategy))
        a.dateFromFolderName = folderDate;

    a.isRAW = rawExtensions.contains(a.fileExtension);
    a.isVideo = videoExtensions.contains(a.fileExtension);
    const QString lowerName = a.filename.toLower();
    // Only the beginning of the name counts, in any letter case: "Screen Shot 1.png" matches, "my
    // screenshot.png" does not.
    a.isScreenshot =
        lowerName.startsWith(u"screenshot"_s) || lowerName.startsWith(u"screen shot"_s);
    return a;
}

// Hands the index back with the hash, so that a caller running several at once can tell which file
// a result belongs to.
std::pair<qsizetype, std::optional<QString>> OrganizationEngine::hashFile(qsizetype index,
                                                                          const QUrl& url) const
{
    return {index, hashingService->sha256OfFile(url)};
}

// Looks up one file with a finder of its own. The analysis goes into the pair as it is, its
// sidecarURLs not filled in, and finding no sidecar gives nothing instead of a pair with an empty
// list.
std::optional<SidecarPair> OrganizationEngine::findSidecars(const FileAnalysis& analysis) const
{
    SidecarFinder finder;
    QList<QUrl> found = finder.sidecarsOf(analysis.sourceURL.toLocalFile());
    if (found.isEmpty())
        return std::nullopt;
    return SidecarPair{analysis, std::move(found)};
}

// Puts files without a date before all dated ones. Two undated files compare as equal both ways,
// because a missing date in `b` answers false first; std::stable_sort needs that consistency.
bool OrganizationEngine::compareByBestDate(const FileAnalysis& a, const FileAnalysis& b)
{
    const auto x = a.bestDate();
    const auto y = b.bestDate();
    if (!y)
        return false;
    return !x || *x < *y;
}

// The sort is stable, so files with the same date, and those without one, keep the order they came
// in.
void OrganizationEngine::sortFilesByDate(QList<FileAnalysis>& files)
{
    std::stable_sort(files.begin(), files.end(), &OrganizationEngine::compareByBestDate);
}

} // namespace orvanta
