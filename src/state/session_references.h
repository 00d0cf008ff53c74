#pragma once

#include "state/session_data.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <array>
#include <memory>

namespace orvanta {

class PhotoLibrary;

// What a restore of a saved session follows, list by list (main, left, right): the local file
// URLs and the library identifiers, each once per list, in saved order. A text that is no
// absolute local file: URL is left out, since nothing can ever come back from it. The restore
// loads exactly these, and the launch prompt counts what of them can come back, so the number
// it shows is the number a restore brings.
struct SessionReferences {
    struct List {
        QList<QUrl> files;
        QStringList assets;
    };
    enum Which { main, left, right };
    std::array<List, 3> lists;

    static SessionReferences of(const SessionData& data);

    // Files and identifiers together.
    qsizetype count() const;

    // Whether a restore can load the file at `url` now: a regular file (links followed), so a
    // folder, FIFO or device in a photo's place is never opened.
    static bool isRestorableFile(const QUrl& url);
    // How many of them a restore would bring back now: the files that are there and the
    // identifiers the library still has (`library` empty: the desktop's). Reads the disk and
    // asks the library: call it off the GUI thread.
    qsizetype restorableCount(const std::shared_ptr<PhotoLibrary>& library) const;
};

} // namespace orvanta
