#pragma once

#include <QString>

namespace orvanta {

// The movie half of a Live Photo kept as files: a file of the same folder and base name with
// the extension "mov" in any letter case (IMG_0001.HEIC beside IMG_0001.MOV), since the file
// systems here tell cases apart where the photo apps' own do not. Probes the folder; readers of
// many files ask FolderListings instead.
bool hasPairedMovie(const QString& stillPath);
// That movie's path; empty when there is none.
QString pairedMoviePath(const QString& stillPath);

} // namespace orvanta
