#pragma once

#include "common/file_identity.h"
#include "comparison/comparison_run.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace orvanta {

// Hashing progress is published after every this many files, and after the last.
inline constexpr std::int64_t kHashProgressInterval = 10;

// What the file system reports for a file now, following symbolic links.
struct FileStatus {
    FileInode inode;
    std::int64_t size = 0;
    // Content modification time in seconds since 2001-01-01 00:00:00 UTC.
    double modified = 0;
    // Modification and inode change times in nanoseconds since 1970. Any rewrite moves the
    // change time on, also one that puts the size and the modification time back.
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;

    // The same file in the same state: nothing written to it in between.
    bool sameState(const FileStatus& other) const
    {
        return inode == other.inode && size == other.size &&
               modifiedNanoseconds == other.modifiedNanoseconds &&
               changedNanoseconds == other.changedNanoseconds;
    }
};
std::optional<FileStatus> readFileStatus(const QUrl& fileURL);

// Name, pixel size, creation second and byte size of a library photo: equal keys are
// duplicates ("IMG_0001.HEIC_4032x3024_1700000000_2345678").
QString libraryMetadataKey(const PhotoItem& photo);

// The key of a file's hash in the analysis cache: its path and the state of the file it names
// (device, inode, size, modification and change time), so that a file rewritten in place with
// its size and time put back, or replaced by another, misses the cache. Without a status (no
// such file) the recorded modification time and size stand in; no hash is ever stored so.
QString fileHashCacheKey(const PhotoItem& photo, const std::optional<FileStatus>& status);
QString fileHashCacheKey(const PhotoItem& photo);

// The exact-duplicates run: library photos by metadata key, files by SHA-256 of their
// contents (reusing the photo's stored hash or a cached one while the file is unchanged,
// hashing the rest several at once on every core). A file whose size is no longer the one it
// was imported with takes no part: its photo would be shown with facts of another content. Library
// photos and files never mix, and a photo that is the same file or asset as an earlier one takes no
// part. Groups score 1.0, largest first. Leaves the hashes known or computed in the run's computed
// hashes and the new ones in the analysis cache.
QList<PhotoGroup> findDuplicateFiles(const QList<PhotoItem>& photos, ComparisonRunContext& run);

// Photo id → a key that is equal for identical content: "library:" with the metadata of a
// library photo, "file:" with the SHA-256 of a file. Photos without a file or asset, files
// that could not be hashed and repeats of an earlier photo's file or asset have no key.
QHash<QString, QString> computeContentKeys(const QList<PhotoItem>& photos,
                                           ComparisonRunContext& run);

struct HashResult {
    qsizetype index = 0; // position in the list given to hashFiles
    QString photoID;
    std::optional<QString> sha256;
    // The file that was hashed, unchanged from before the first read to after the last; absent
    // (and no hash) when the file changed meanwhile or could not be examined.
    std::optional<FileStatus> status;
};

// Hashes the files of `photos`, several at once on every core; results in the order they finish.
// Publishes photosProcessed = start + completed and progress over `total`. When the run is
// stopped no further file starts and the results so far are returned.
QList<HashResult> hashFiles(const QList<PhotoItem>& photos, std::int64_t start, std::int64_t total,
                            ComparisonRunContext& run);

} // namespace orvanta
