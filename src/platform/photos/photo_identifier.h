#pragma once

#include <QString>

namespace orvanta {

// Local identifiers of the folder library. They are derived from the library folder and the
// file's path inside it, so they stay the same across restarts and even when the catalogue is
// rebuilt; a file put back from the Trash gets its old identifier again.
class PhotoIdentifier {
public:
    // "UUID/L0/001" for the asset whose primary file is `relativePath`.
    static QString asset(const QString& libraryRoot, const QString& relativePath);
    // "UUID/L0/040" for the album of the folder `relativeFolder`.
    static QString album(const QString& libraryRoot, const QString& relativeFolder);
    // "UUID/L0/040" for a smart album named `name`.
    static QString smartAlbum(const QString& name);
};

} // namespace orvanta
