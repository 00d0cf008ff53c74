/*
 * Walks the candidates in slices, asks the library for the assets of each slice and translates the
 * matching assets back into item ids through the asset identifier.
 */
#include "cleanup/library_subtype_scan.h"

#include "platform/photos/photo_library.h"

#include <QSet>

#include <algorithm>

namespace orvanta {

QStringList libraryCandidatesWithSubtype(PhotoLibrary& library,
                                         const QList<LibraryCandidate>& candidates,
                                         PhotoAssetMediaSubtype subtype, int total,
                                         const ScanProgress& progress)
{
    QStringList found;
    const int count = int(candidates.size());
    for (int start = 0; start < count; start += kScanBatch) {
        // The last slice may be short: 1200 candidates give 0-499, 500-999 and 1000-1199.
        const int end = std::min(start + kScanBatch, count);
        QStringList identifiers;
        identifiers.reserve(end - start);
        for (int i = start; i < end; ++i)
            identifiers.append(candidates[i].assetIdentifier);
        // Collected as a set so that the second pass can follow candidate order, whatever order
        // the assets come in. An identifier with no asset returned simply does not match.
        QSet<QString> matching;
        for (const PhotoAsset& asset : library.fetchAssets(identifiers, PhotoFetchOptions{})) {
            if (asset.mediaSubtypes.testFlag(subtype))
                matching.insert(asset.localIdentifier);
        }
        for (int i = start; i < end; ++i) {
            if (matching.contains(candidates[i].assetIdentifier))
                found.append(candidates[i].id);
        }
        if (progress)
            progress(end, total);
    }
    return found;
}

} // namespace orvanta
