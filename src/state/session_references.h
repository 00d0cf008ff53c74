#pragma once

#include "state/session_data.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <array>
#include <memory>
#include <optional>

namespace orvanta {

class PhotoLibrary;

// What a restore of a saved session follows, list by list (main, left, right): the local file
// URLs and the library identifiers, each once per list, in saved order. A text that is no
// absolute local file: URL is left out, since nothing can ever come back from it. The restore
// loads exactly these, and the launch prompt counts what of them can come back, so the number
// it shows is the number a restore brings.
class SessionReferences {
public:
    struct List {
        QList<QUrl> files;
        QStringList assets;
    };
    enum Which { main, left, right };

    // Parses the URL texts of the three lists once, on several threads for a large session.
    static SessionReferences of(const SessionData& data);

    const List& list(Which which) const { return m_lists[which]; }
    // Files and identifiers together.
    qsizetype count() const;

    // The local file URL a saved text names: the one parsed for the lists, so that URLs of the
    // same text compare equal, or parsed now for another text; nothing for a text that is no
    // absolute local file: URL.
    std::optional<QUrl> urlOf(const QString& text) const;

    // Whether a restore can load the file at `url` now: a regular file (links followed), so a
    // folder, FIFO or device in a photo's place is never opened.
    static bool isRestorableFile(const QUrl& url);

    // How many of the saved references a restore would bring back now: the files that are there
    // and the identifiers the library still has (`library` empty: the desktop's), each once per
    // list as the lists hold them. Reads the disk and asks the library: call it off the GUI
    // thread. A text is taken apart by hand where it is a plain file URL and through QUrl
    // otherwise, and files are told apart by their path, as the lists tell their URLs apart.
    static qsizetype restorableCount(const SessionData& data,
                                     const std::shared_ptr<PhotoLibrary>& library);

private:
    std::array<List, 3> m_lists;
    QHash<QString, QUrl> m_urls; // every text of the lists that is a local file URL
};

} // namespace orvanta
