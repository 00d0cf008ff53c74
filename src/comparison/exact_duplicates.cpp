#include "comparison/exact_duplicates.h"

#include "common/keeper_order.h"
#include "common/reference_date.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <sys/stat.h>

namespace orvanta {

namespace {

// Seconds from 1970-01-01 to 2001-01-01.
constexpr std::int64_t kReferenceDateUnixSeconds = 978'307'200;

bool isSha256Text(const QString& text)
{
    if (text.size() != 64)
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
    });
}

// Whole seconds since 1970, the fraction cut off toward zero.
std::optional<std::int64_t> creationSeconds(const PhotoItem& photo)
{
    if (!photo.creationDate || !photo.creationDate->isValid())
        return std::nullopt;
    return photo.creationDate->toMSecsSinceEpoch() / 1000;
}

QString libraryContentKey(const PhotoItem& photo)
{
    return QStringLiteral("library:%1|%2x%3|%4|%5")
        .arg(photo.fileName)
        .arg(photo.pixelWidth)
        .arg(photo.pixelHeight)
        .arg(creationSeconds(photo).value_or(0))
        .arg(photo.fileSize);
}

double progressOf(std::int64_t processed, std::int64_t total)
{
    return static_cast<double>(processed) / static_cast<double>(std::max<std::int64_t>(total, 1));
}

void publish(ComparisonProgress& progress, std::int64_t processed, std::int64_t total)
{
    progress.setPhotosProcessed(processed);
    progress.setProgress(progressOf(processed, total));
    progress.updateEstimatedTimeRemaining();
}

// The photos of a run split by what identifies them; repeats of an earlier file or asset are
// counted but take no part.
struct Classified {
    QList<PhotoItem> files;
    QList<PhotoItem> library;
    std::int64_t repeats = 0;
};

Classified classify(const QList<PhotoItem>& photos,
                    std::vector<std::optional<FileStatus>>& statuses)
{
    Classified classified;
    QSet<FileInode> inodes;
    QSet<QString> missingPaths;
    QSet<QString> assets;
    for (const PhotoItem& photo : photos) {
        if (photo.fileURL) {
            std::optional<FileStatus> status = readFileStatus(*photo.fileURL);
            // One file reached by two paths (hard link, symbolic link, "/./") counts once.
            bool seen = false;
            if (status) {
                seen = inodes.contains(status->inode);
                inodes.insert(status->inode);
            } else {
                const QString path = FileIdentity::of(*photo.fileURL).path;
                seen = missingPaths.contains(path);
                missingPaths.insert(path);
            }
            if (seen) {
                ++classified.repeats;
                continue;
            }
            classified.files.append(photo);
            statuses.push_back(std::move(status));
        } else if (photo.assetIdentifier) {
            if (assets.contains(*photo.assetIdentifier)) {
                ++classified.repeats;
                continue;
            }
            assets.insert(*photo.assetIdentifier);
            classified.library.append(photo);
        }
    }
    return classified;
}

// Whether nothing was written to the file after the modification time recorded for its photo:
// the inode's change time is not later (within the millisecond the record keeps). A rewrite
// that puts the size and the modification time back still moves the change time on.
bool unchangedSinceRecorded(const FileStatus& status, const QDateTime& recordedModification)
{
    return status.changedNanoseconds / 1'000'000 <= recordedModification.toMSecsSinceEpoch();
}

// The hash of each file photo that is known without reading the file.
struct KnownHashes {
    QStringList cacheKeys;                     // per file photo
    std::vector<std::optional<QString>> known; // per file photo
    std::int64_t count = 0;
};

KnownHashes knownHashes(const QList<PhotoItem>& files,
                        const std::vector<std::optional<FileStatus>>& statuses,
                        ComparisonAnalysisCache* cache)
{
    KnownHashes result;
    result.known.resize(static_cast<std::size_t>(files.size()));
    for (qsizetype k = 0; k < files.size(); ++k)
        result.cacheKeys.append(fileHashCacheKey(files[k], statuses[k]));
    const QHash<QString, QString> cached =
        files.isEmpty() || !cache ? QHash<QString, QString>{} : cache->fileHashes(result.cacheKeys);

    for (qsizetype k = 0; k < files.size(); ++k) {
        const PhotoItem& photo = files[k];
        const std::optional<FileStatus>& status = statuses[k];
        // A known hash counts only while the file still has the size it was imported with;
        // otherwise the file is hashed, and then left out.
        if (!status || status->size != photo.fileSize)
            continue;
        if (photo.sha256 && photo.modificationDate && isSha256Text(*photo.sha256) &&
            std::abs(status->modified - secondsSinceReferenceDate(*photo.modificationDate)) < 2.0 &&
            unchangedSinceRecorded(*status, *photo.modificationDate)) {
            result.known[k] = *photo.sha256;
        } else if (const auto it = cached.constFind(result.cacheKeys[k]);
                   it != cached.cend() && isSha256Text(it.value())) {
            result.known[k] = it.value();
        }
        if (result.known[k])
            ++result.count;
    }
    return result;
}

// Hash groups in the order their keys first appeared.
class HashGroups {
public:
    void append(const QString& key, const PhotoItem& photo)
    {
        auto it = m_positions.constFind(key);
        if (it == m_positions.cend()) {
            it = m_positions.insert(key, m_groups.size());
            m_groups.append(QList<PhotoItem>());
        }
        m_groups[it.value()].append(photo);
    }

    // The hashing finishes in no fixed order, and the folder walk lists files in the file
    // system's order: so that two runs over one folder show the same screen, each group lists
    // its copies in the best-photo order (the copy to keep first), and groups of one size
    // follow the natural order of their first paths.
    QList<PhotoGroup> groups() const
    {
        QList<PhotoGroup> result;
        for (QList<PhotoItem> photos : m_groups) {
            if (photos.size() < 2)
                continue;
            std::ranges::stable_sort(photos, &PhotoGroup::comesBefore);
            result.append(PhotoGroup(std::move(photos), 1.0, ComparisonMode::duplicateFiles));
        }
        std::ranges::stable_sort(result, [](const PhotoGroup& a, const PhotoGroup& b) {
            if (a.photos.size() != b.photos.size())
                return a.photos.size() > b.photos.size();
            return naturalLess(keeperKey(a.photos.first()).path, keeperKey(b.photos.first()).path);
        });
        return result;
    }

private:
    QHash<QString, qsizetype> m_positions;
    QList<QList<PhotoItem>> m_groups;
};

} // namespace

std::optional<FileStatus> readFileStatus(const QUrl& fileURL)
{
    if (!fileURL.isLocalFile())
        return std::nullopt;
    struct stat info {};
    if (::stat(QFile::encodeName(fileURL.toLocalFile()).constData(), &info) != 0)
        return std::nullopt;
    FileStatus status;
    status.inode = {static_cast<std::uint64_t>(info.st_dev),
                    static_cast<std::uint64_t>(info.st_ino)};
    status.size = static_cast<std::int64_t>(info.st_size);
    status.modified = static_cast<double>(info.st_mtim.tv_sec - kReferenceDateUnixSeconds) +
                      static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
    status.modifiedNanoseconds =
        std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    status.changedNanoseconds =
        std::int64_t(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
    return status;
}

QString libraryMetadataKey(const PhotoItem& photo)
{
    const std::optional<std::int64_t> created = creationSeconds(photo);
    return QStringLiteral("%1_%2x%3_%4_%5")
        .arg(photo.fileName)
        .arg(photo.pixelWidth)
        .arg(photo.pixelHeight)
        .arg(created ? QString::number(*created) : QStringLiteral("none"))
        .arg(photo.fileSize > 0 ? QString::number(photo.fileSize) : QStringLiteral("na"));
}

QString fileHashCacheKey(const PhotoItem& photo, const std::optional<FileStatus>& status)
{
    QString source = photo.id;
    if (photo.fileURL)
        source = QDir::cleanPath(photo.fileURL->isLocalFile() ? photo.fileURL->toLocalFile()
                                                              : photo.fileURL->path());
    const QString key = QStringLiteral("file-hash-v2|source:") + source;
    if (!status || !photo.fileURL)
        return key + QStringLiteral("|modified:") + referenceSecondsText(photo.modificationDate) +
               QStringLiteral("|bytes:") + QString::number(photo.fileSize);
    return key + QStringLiteral("|device:%1|inode:%2|bytes:%3|modified:%4|changed:%5")
                     .arg(status->inode.device)
                     .arg(status->inode.inode)
                     .arg(status->size)
                     .arg(status->modifiedNanoseconds)
                     .arg(status->changedNanoseconds);
}

QString fileHashCacheKey(const PhotoItem& photo)
{
    return fileHashCacheKey(photo, photo.fileURL ? readFileStatus(*photo.fileURL) : std::nullopt);
}

QList<HashResult> hashFiles(const QList<PhotoItem>& photos, std::int64_t start, std::int64_t total,
                            ComparisonRunContext& run)
{
    QList<HashResult> results;
    const auto count = static_cast<std::int64_t>(photos.size());
    QList<QUrl> urls;
    QList<qint64> sizes;
    for (const PhotoItem& photo : photos) {
        urls.append(*photo.fileURL);
        sizes.append(photo.fileSize);
    }
    // The file as it was before the first read and after the last: a hash read from a file that
    // changed meanwhile, or was swapped for another, stands for no content.
    std::vector<std::optional<FileStatus>> before(static_cast<std::size_t>(photos.size()));
    std::int64_t completed = 0;
    HashingService::FileHashCalls calls;
    calls.opening = [&](std::size_t k) { before[k] = readFileStatus(urls[qsizetype(k)]); };
    calls.hashed = [&](std::size_t k, std::optional<QString> hash) {
        const auto index = static_cast<qsizetype>(k);
        std::optional<FileStatus> after = readFileStatus(urls[index]);
        if (!hash || !before[k] || !after || !before[k]->sameState(*after)) {
            hash.reset();
            after.reset();
        }
        results.append({index, photos[index].id, std::move(hash), std::move(after)});
        ++completed;
        if (completed % kHashProgressInterval == 0 || completed == count)
            publish(run.progress, start + completed, total);
    };
    run.hashingService->sha256OfFiles(urls, sizes, calls, run.stop);
    return results;
}

namespace {

using PhotoHash = std::function<void(const PhotoItem& photo, const QString& hash)>;

// The file photos still to hash.
struct ToHash {
    QList<PhotoItem> photos;
};

// Hands each file photo with a known hash to `onHash` and records it as computed; returns the
// rest, in list order.
ToHash takeKnownHashes(const QList<PhotoItem>& files, const KnownHashes& known,
                       ComparisonProgress& progress, const PhotoHash& onHash)
{
    QList<QPair<QString, QString>> computed;
    ToHash rest;
    for (qsizetype k = 0; k < files.size(); ++k) {
        if (const std::optional<QString>& hash = known.known[k]) {
            onHash(files[k], *hash);
            computed.append({files[k].id, *hash});
        } else {
            rest.photos.append(files[k]);
        }
    }
    if (!computed.isEmpty())
        progress.addComputedHashes(computed);
    return rest;
}

// Hashes the rest, hands each new hash to `onHash` in the order the hashing finished, records
// it as computed and stores all of them in the analysis cache in one call.
void hashTheRest(const ToHash& rest, std::int64_t processed, std::int64_t total,
                 ComparisonRunContext& run, const PhotoHash& onHash)
{
    const QList<HashResult> results = hashFiles(rest.photos, processed, total, run);
    QHash<QString, QString> newEntries;
    QList<QPair<QString, QString>> computed;
    for (const HashResult& result : results) {
        const PhotoItem& photo = rest.photos[result.index];
        // A file that no longer has its imported size is not the content its photo describes.
        if (!result.sha256 || !result.status || result.status->size != photo.fileSize)
            continue;
        onHash(photo, *result.sha256);
        computed.append({result.photoID, *result.sha256});
        newEntries.insert(fileHashCacheKey(photo, result.status), *result.sha256);
    }
    if (!computed.isEmpty())
        run.progress.addComputedHashes(computed);
    if (run.analysisCache)
        run.analysisCache->storeFileHashes(newEntries);
}

} // namespace

QList<PhotoGroup> findDuplicateFiles(const QList<PhotoItem>& photos, ComparisonRunContext& run)
{
    ComparisonProgress& progress = run.progress;
    const auto total = static_cast<std::int64_t>(photos.size());
    std::vector<std::optional<FileStatus>> statuses;
    const Classified classified = classify(photos, statuses);
    HashGroups hashGroups;
    std::int64_t processed = 0;

    if (!classified.library.isEmpty()) {
        progress.setCurrentPhase(QStringLiteral("Matching library photos by metadata…"));
        QStringList order;
        QHash<QString, QList<PhotoItem>> byKey;
        for (const PhotoItem& photo : classified.library) {
            const QString key = libraryMetadataKey(photo);
            auto it = byKey.find(key);
            if (it == byKey.end()) {
                order.append(key);
                it = byKey.insert(key, {});
            }
            it->append(photo);
        }
        for (const QString& key : order)
            if (byKey[key].size() >= 2)
                for (const PhotoItem& photo : byKey[key])
                    hashGroups.append(QStringLiteral("lib_") + key, photo);
        processed = classified.library.size();
        publish(progress, processed, total);
    }

    const KnownHashes known = knownHashes(classified.files, statuses, run.analysisCache);
    const auto group = [&](const PhotoItem& photo, const QString& hash) {
        hashGroups.append(hash, photo);
    };
    const ToHash rest = takeKnownHashes(classified.files, known, progress, group);
    if (known.count + classified.repeats > 0) {
        processed = classified.library.size() + known.count + classified.repeats;
        publish(progress, processed, total);
    }

    if (!rest.photos.isEmpty()) {
        progress.setCurrentPhase(QStringLiteral("Hashing %1 files…").arg(rest.photos.size()));
        hashTheRest(rest, processed, total, run, group);
    }

    progress.setPhotosProcessed(total);
    progress.setProgress(1.0);
    progress.updateEstimatedTimeRemaining();
    return hashGroups.groups();
}

QHash<QString, QString> computeContentKeys(const QList<PhotoItem>& photos,
                                           ComparisonRunContext& run)
{
    ComparisonProgress& progress = run.progress;
    const auto total = static_cast<std::int64_t>(photos.size());
    progress.setTotalPhotos(total);
    progress.setPhotosProcessed(0);
    progress.setProgress(0.0);
    progress.setCurrentPhase(QStringLiteral("Computing file hashes…"));

    std::vector<std::optional<FileStatus>> statuses;
    const Classified classified = classify(photos, statuses);
    QHash<QString, QString> keys;
    for (const PhotoItem& photo : classified.library)
        keys.insert(photo.id, libraryContentKey(photo));

    const KnownHashes known = knownHashes(classified.files, statuses, run.analysisCache);
    const auto key = [&](const PhotoItem& photo, const QString& hash) {
        keys.insert(photo.id, QStringLiteral("file:") + hash);
    };
    const ToHash rest = takeKnownHashes(classified.files, known, progress, key);
    const std::int64_t processed = classified.library.size() + known.count + classified.repeats;
    progress.setPhotosProcessed(processed);
    if (processed > 0) {
        progress.setProgress(progressOf(processed, total));
        progress.updateEstimatedTimeRemaining();
    }
    if (!rest.photos.isEmpty())
        hashTheRest(rest, processed, total, run, key);
    return keys;
}

} // namespace orvanta
