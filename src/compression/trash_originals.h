#pragma once

#include "common/new_file.h"
#include "compression/compression_result.h"
#include "compression/photo_compression_result.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

namespace orvanta {

class TrashService;

// An original that may go to the Trash behind its copy, with what both files were when the copy
// was made.
struct TrashableOriginal {
    QString id; // the photo's
    QString originalPath;
    FileSnapshot originalStamp;
    QString copyPath;
    FileSnapshot copyStamp;
};

// The originals of the successful results, in their order. A result without the stamps of
// both files is left out: nothing could prove its original unchanged.
QList<TrashableOriginal> trashableOriginals(const QList<PhotoCompressionResult>& results);
QList<TrashableOriginal> trashableOriginals(const QList<CompressionResult>& results);

// Whether an original and its copy are still exactly the files of the run.
bool stillAsCompressed(const TrashableOriginal& original);

// Moves the originals to the Trash on a worker thread, each only while stillAsCompressed holds
// right before its move; the future gives the ids of the photos whose originals were moved.
// A refused or skipped move leaves the file where it is. The one road of every compression
// screen to the Trash.
QFuture<QSet<QString>> trashOriginals(QList<TrashableOriginal> originals,
                                      std::shared_ptr<TrashService> trash);

} // namespace orvanta
