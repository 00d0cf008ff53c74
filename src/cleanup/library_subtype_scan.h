#pragma once

#include "platform/photos/photo_asset.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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

} // namespace orvanta
