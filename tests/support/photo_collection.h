#pragma once

// A collection of photos as a user's folder holds them, for the journey tests: camera JPEGs with
// capture dates in all eight EXIF orientations, an exact copy and a near copy (re-encoded and
// smaller), a blurred copy, a dark but sharp photo, a short series of shots, a screenshot-sized
// PNG, files without any date copied in one go, a short video and a still+movie Live Photo pair.
// The pictures are real photographs (Debian wallpaper packages) at a small size, so that blur,
// similarity and darkness behave as on a camera's pictures; the files are small and quick to
// write. And an address book of vCards from several writers, with duplicates.

#include <QString>
#include <QStringList>

namespace orvanta::test {

struct PhotoCollection {
    QString root; // the folder to import; everything below it

    // "Camera/IMG_1001.JPG" … one per EXIF orientation 1 to 8, each a different photograph,
    // stored turned so that the orientation shows it upright; capture dates days apart.
    QStringList oriented;
    QString original;     // a photograph ("Camera/IMG_2001.JPG")
    QString exactCopy;    // its byte-for-byte copy in another folder
    QString orientedCopy; // a byte-for-byte copy of the orientation-6 photo in that folder
    QString nearCopy;     // the same picture re-encoded at a lower quality and a smaller size
    QString blurred;      // a blurred copy of another photograph
    QString dark;         // a dark but sharp photograph
    QStringList series;   // three shots seconds apart
    QString screenshot;   // "Screenshots/Screenshot 2024-03-02 at 10.15.22.png", phone-sized
    QStringList undated;  // JPEGs and a PNG without any date, all with one modification time
    QString video;        // a two-second MP4; empty without ffmpeg
    QString liveStill;    // "Live/IMG_3001.JPG" with the Live Photo content identifier
    QString liveMovie;    // "Live/IMG_3001.MOV"; empty without ffmpeg

    // Every media file written (what an import of root lists).
    QStringList all() const;
    // The names of the files, each once.
    QStringList fileNames() const;
};

// Writes the collection into `root` (made when missing). Fails the current test when a file
// cannot be written or the real photographs are missing.
PhotoCollection writePhotoCollection(const QString& root);

// The smallest collection in which a duplicate search finds groups: two pairs of exact copies
// (one of them turned by its orientation) beside two unrelated photographs.
struct DuplicatePairs {
    QString root;
    QStringList first;  // "Camera/IMG_2001.JPG", "Backup/IMG_2001.JPG"
    QStringList second; // "Camera/IMG_2002.JPG" (orientation 6), "Backup/IMG_2002.JPG"
    QStringList singles;

    QStringList all() const { return first + second + singles; }
};
DuplicatePairs writeDuplicatePairs(const QString& root);

// Exact copies beside a larger shot of the same picture, which is the best of their similar
// group: a review that keeps the best marks both copies. And an unrelated photograph.
struct CopiesBesideLargerShot {
    QString root;
    QStringList copies; // "Camera/IMG_5001.JPG", "Backup/IMG_5001.JPG"
    QString larger;     // "Edited/IMG_5001 large.JPG", the picture at one and a half times
    QString single;     // "Camera/IMG_5002.JPG"

    QStringList all() const { return copies + QStringList{larger, single}; }
};
CopiesBesideLargerShot writeCopiesBesideLargerShot(const QString& root);

struct ContactBook {
    QString folder;    // for ORVANTA_CONTACTS_DIR
    QStringList files; // the .vcf files written
};

// The committed vCard fixtures of several writers (an address-book export, a phone's 2.1
// cards, 4.0 cards, names in other scripts) plus one card per file as sync tools keep them, with
// duplicate people across writers. Written into `folder`.
ContactBook writeContactBook(const QString& folder);

} // namespace orvanta::test
