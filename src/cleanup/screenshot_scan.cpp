/*
 * Recognises screenshots in two ways: library items by their asset subtype, other items by words
 * in the file name. The candidates are copied from the photo list first, and the scan then works
 * from that copy alone, adding file finds after the library finds.
 */
#include "cleanup/screenshot_scan.h"

namespace orvanta {

bool isScreenshotFileName(const QString& fileName)
{
    // The patterns below are compared with this lower-cased copy, so a new one must be written in
    // lower case.
    const QString name = fileName.toLower();
    // Some words count anywhere, others at the start only: "my screenshot.png" matches, "my screen
    // shot.png" does not. That is why the simulator's prefix needs its own test.
    return name.contains(QLatin1String("screenshot")) ||
           name.startsWith(QLatin1String("screen shot")) ||
           name.startsWith(QLatin1String("cleanshot")) ||
           name.startsWith(QLatin1String("snagit")) ||
           name.contains(QStringLiteral(u"capture d\u2019ecran")) ||
           name.contains(QLatin1String("bildschirmfoto")) ||
           name.startsWith(QLatin1String("simulator screen shot"));
}

ScreenshotCandidates screenshotCandidates(const QList<PhotoItem>& photos)
{
    return scanCandidates<ScreenshotCandidates>(
        photos,
        [](const PhotoItem& item) {
            return item.mediaSubtype == PhotoItem::MediaSubtype::screenshot ||
                   item.mediaType == PhotoItem::MediaType::video;
        },
        [](const PhotoItem& item) {
            // Always filled: a file of any extension is a candidate, since the name alone decides.
            return std::optional(ScreenshotCandidates::File{item.id, item.fileName});
        });
}

QStringList scanForScreenshots(PhotoLibrary& library, const ScreenshotCandidates& candidates,
                               const ScanProgress& progress)
{
    QStringList found = libraryCandidatesWithSubtype(library, candidates.library,
                                                     PhotoAssetMediaSubtype::photoScreenshot,
                                                     candidates.total, progress);
    const int libraryCount = int(candidates.library.size());
    for (qsizetype i = 0; i < candidates.files.size(); ++i) {
        if (isScreenshotFileName(candidates.files[i].fileName))
            found.append(candidates.files[i].id);
        // Reports the index, starting with 0. With 300 library candidates and 1200 files the file
        // reports are 300, 800 and 1300, with none at the end.
        if (i % kScanBatch == 0 && progress)
            progress(libraryCount + int(i), candidates.total);
    }
    return found;
}

} // namespace orvanta
