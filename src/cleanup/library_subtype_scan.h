#pragma once

#include "model/photo_item.h"
#include "platform/photos/photo_asset.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvanta {

class PhotoLibrary;

// A photo of the list that lives in the photo library: its id, by which a result is written
// back, and its asset.
struct LibraryCandidate {
    QString id;
    QString assetIdentifier;
};

// (processed candidates, total items)
using ScanProgress = std::function<void(int processed, int total)>;

// The identifiers the library is asked for at once, and how often a file scan reports.
inline constexpr int kScanBatch = 500;

// The ids of the library candidates whose asset carries `subtype`, in candidate order. The
// library is asked once per batch of identifiers; progress follows each batch, out of `total`.
QStringList libraryCandidatesWithSubtype(PhotoLibrary& library,
                                         const QList<LibraryCandidate>& candidates,
                                         PhotoAssetMediaSubtype subtype, int total,
                                         const ScanProgress& progress);

// Copies what a scan looks at from the photo list as it starts: every item `skip` leaves in, a
// library item by its asset, any other by `fileOf` (none: not looked at). `Candidates` has the
// lists `library` and `files` and the count `total` of every listed item.
template <typename Candidates, typename Skip, typename FileOf>
Candidates scanCandidates(const QList<PhotoItem>& photos, Skip skip, FileOf fileOf)
{
    Candidates candidates;
    candidates.total = int(photos.size());
    for (const PhotoItem& item : photos) {
        if (skip(item))
            continue;
        if (item.assetIdentifier)
            candidates.library.append({item.id, *item.assetIdentifier});
        else if (std::optional<typename Candidates::File> file = fileOf(item))
            candidates.files.append(std::move(*file));
    }
    return candidates;
}

} // namespace orvanta
