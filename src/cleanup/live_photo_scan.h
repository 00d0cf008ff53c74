#pragma once

#include "cleanup/screenshot_scan.h"
#include "model/photo_item.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvanta {

class PhotoLibrary;

// What one Live Photo scan looks at, copied from the photo list when it starts. Each candidate
// carries its id, by which the result is written back.
struct LivePhotoCandidates {
    using Library = LibraryCandidate;
    struct File {
        QString id;
        QString path;
    };
    QList<Library> library;
    QList<File> files;
    int total = 0; // every listed item
};

// File items typed as Live Photos whose own file is a movie (extension "mov" in any case): the
// scan turns them into plain videos before it looks for Live Photos.
QStringList movieFilesTypedLivePhoto(const QList<PhotoItem>& photos);

// Items not yet known as videos or Live Photos: those with an asset by the asset, files whose
// extension is heic, heif, jpg, jpeg or png by the file. Others are not looked at.
LivePhotoCandidates livePhotoCandidates(const QList<PhotoItem>& photos);

// The still's maker note carries the Live Photo content identifier (Apple entry 17, a
// non-empty text). Reads the metadata only, never the pixels.
bool hasLivePhotoMarker(const QString& path);

// The ids of the candidates that are Live Photos, library candidates first, each in candidate
// order. Library assets are fetched 500 identifiers at a time and tested for the Live Photo
// subtype; files by their marker, else by a movie beside them, `width` files at a time.
// Progress follows each library batch and every 500th file done. Runs on any thread.
QStringList detectLivePhotos(PhotoLibrary& library, const LivePhotoCandidates& candidates,
                             const ScanProgress& progress, int width = 8);

} // namespace orvanta
