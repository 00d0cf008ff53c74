#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <mutex>

namespace orvanta {

// The movie half of a Live Photo kept as files: a file of the same folder and base name with
// the extension "mov" in any letter case (IMG_0001.HEIC beside IMG_0001.MOV), since the file
// systems here tell cases apart where the photo apps' own do not.
bool hasPairedMovie(const QString& stillPath);

// The same test for many stills: each folder is listed once, on first use, into the set of its
// movies' base names. Thread-safe; a listing reflects the folder when it was first asked about.
class PairedMovieIndex {
public:
    bool hasPairedMovie(const QString& stillPath);

private:
    QSet<QString> moviesIn(const QString& folder);

    std::mutex m_mutex;
    QHash<QString, QSet<QString>> m_folders; // folder path → base names of its .mov files
};

} // namespace orvanta
