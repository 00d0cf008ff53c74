#pragma once

#include <QList>
#include <QString>

namespace orvanta {

// A file an import did not add to the list, and why; the import's summary tells the user.
struct LeftOutFile {
    enum class Reason {
        belowMinimumSize,  // smaller than the import settings' minimum width or height
        screenshot,        // a screenshot, and the settings skip screenshots
        notAPhotoType,     // no photo or video this application reads (a text file, say)
        skippedBySettings, // a kind of file the settings skip (videos, a format)
        unreadable,        // it could not be opened or read (no permission, damaged, gone)
        pathTooLong,       // its path is longer than the system lets a program open
        alreadyListed,     // the file is in the list already, or was reached twice
        livePhotoMovie,    // the movie of a Live Photo, listed with its still
    };

    QString path;
    Reason reason = Reason::unreadable;

    friend bool operator==(const LeftOutFile&, const LeftOutFile&) = default;
};

// The reason in the summary's words, for `count` files: "below the minimum size", …
QString leftOutReasonText(LeftOutFile::Reason reason);
// The summary of what an import left out: one line per reason with its count, most first; and the
// whole list, one file a line with its reason, for "Show Details".
QString leftOutSummary(const QList<LeftOutFile>& leftOut);
QString leftOutDetails(const QList<LeftOutFile>& leftOut);

} // namespace orvanta
