#pragma once

#include "organizer/file_analysis.h"

#include <QList>
#include <QSet>
#include <QString>

namespace orvanta {

// A RAW file and its JPEG (or HEIC) companion.
struct RawJpegPair {
    FileAnalysis raw;
    FileAnalysis jpeg;

    friend bool operator==(const RawJpegPair&, const RawJpegPair&) = default;
};

// Finds the RAW files that a camera wrote together with a JPEG or HEIC of the same shot.
// Holds only the two extension sets; calls share nothing.
class RAWPairService {
public:
    RAWPairService(QSet<QString> rawExtensions, QSet<QString> jpegExtensions);

    const QSet<QString> rawExtensions;  // lower case, no dot
    const QSet<QString> jpegExtensions; // the JPEG side, HEIC included

    // Pairs by base name (a companion in the RAW file's own folder first) and, failing that, by
    // capture second and camera; each companion is paired at most once, RAW files first come
    // first served. Both members of each pair get the partner's URL in `rawPairURL` in `files`;
    // nothing else there changes. The pairs hold the records as they were before that.
    QList<RawJpegPair> pairRawAndJpeg(QList<FileAnalysis>& files) const;
};

} // namespace orvanta
