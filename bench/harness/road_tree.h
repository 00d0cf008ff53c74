#pragma once

// A user-like photo tree for the duplicate road: phone photos (JPEG, HEIC, Live Photo pairs),
// screenshots, camera uploads with XMP sidecars and DNGs, TIFF scans and short videos as phones
// and cameras write them, in 20 folders of uneven size, two of them hidden; a quarter of the
// media files are copies of others, some of those in the hidden folders.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvanta::bench {

struct RoadTree {
    QString root;
    int files = 0;       // every file written, the hidden ones and the sidecars included
    int mediaFiles = 0;  // files with a media extension
    int hiddenFiles = 0; // files in hidden folders
    qint64 bytes = 0;
};

// The tree's 20 folders, relative to its root; the last two are hidden.
const QStringList& roadFolders();

// Helpers of generated trees, which end the program with a message when they fail.
[[noreturn]] void failToGenerate(const char* what);
QByteArray readOrExit(const QString& path);
void writeOrExit(const QString& path, const QByteArray& bytes); // its folders made as needed

// Writes the tree into `root` (which must not exist yet), with `scratch` for the templates it
// encodes first. `scale` 1.0 gives about 4,900 files (1.5–2 GB); other scales keep the
// proportions. The same scale gives the same tree. Ends the program when a file cannot be
// written.
RoadTree writeRoadTree(const QString& root, const QString& scratch, double scale = 1.0);

// A dump of a phone's camera folders beside the videos of other phones, cameras, a drone and a
// messenger: 907 JPEGs and 30 videos (18 MOVs, 12 MP4s), a tenth of each copies of others.
RoadTree writePhoneDumpTree(const QString& root, const QString& scratch);

} // namespace orvanta::bench
