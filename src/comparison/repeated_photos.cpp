/*
 * Marks each photo that repeats an earlier one, in a single pass that remembers the paths, inodes
 * and library assets met so far.
 */
#include "comparison/repeated_photos.h"

#include "common/file_identity.h"

#include <QHash>
#include <QSet>

namespace orvanta {

std::vector<bool> repeatedPhotos(const QList<PhotoItem>& photos)
{
    std::vector<bool> repeated(static_cast<std::size_t>(photos.size()), false);
    QSet<QString> paths;
    QSet<FileInode> inodes;
    QSet<QString> assets;
    for (qsizetype k = 0; k < photos.size(); ++k) {
        const PhotoItem& photo = photos[k];
        if (photo.fileURL) {
            const FileIdentity identity = FileIdentity::of(*photo.fileURL);
            // Either match is enough: a hard link has another path but the same inode, and a file
            // whose inode is unavailable can still match by path.
            const bool seen = paths.contains(identity.path) ||
                              (identity.inode && inodes.contains(*identity.inode));
            repeated[k] = seen;
            paths.insert(identity.path);
            if (identity.inode)
                inodes.insert(*identity.inode);
        } else if (photo.assetIdentifier) {
            repeated[k] = assets.contains(*photo.assetIdentifier);
            assets.insert(*photo.assetIdentifier);
        }
    }
    return repeated;
}

} // namespace orvanta
