#pragma once

#include "cleanup/library_subtype_scan.h"
#include "model/photo_item.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvanta {

class PhotoLibrary;

// The file-name rules that tell a screenshot among files: the whole name, extension included,
// lower-cased and otherwise compared as it is (no accent or apostrophe folding).
bool isScreenshotFileName(const QString& fileName);

// What one screenshot scan looks at, copied from the photo list when it starts. Each candidate
// carries its id, by which the result is written back.
struct ScreenshotCandidates {
    using Library = LibraryCandidate;
    struct File {
        QString id;
        QString fileName;
    };
    QList<Library> library;
    QList<File> files;
    int total = 0; // every listed item, videos and known screenshots included
};

// Every item but videos and items already known as screenshots: library items by their asset,
// the others by their name.
ScreenshotCandidates screenshotCandidates(const QList<PhotoItem>& photos);

// The ids of the candidates that are screenshots, library candidates first, each in candidate
// order. The library is asked once per 500 identifiers; progress follows each such batch and
// every 500th file. Runs on any thread.
QStringList scanForScreenshots(PhotoLibrary& library, const ScreenshotCandidates& candidates,
                               const ScanProgress& progress);

} // namespace orvanta
