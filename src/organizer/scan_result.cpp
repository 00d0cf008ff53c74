/*
 * Condenses the lists of a finished scan into one summary. A single pass over the files adds up
 * counts, sizes, cameras and dates; the remainder figures are then reached by subtraction, so they
 * depend on that pass being complete. A file marked as a screenshot is kept out of the image
 * format figures whatever its extension. The duplicate figures come from the duplicate sets alone
 * and take nothing from the pass.
 */
#include "organizer/scan_result.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

enum class FormatClass { raw, jpeg, heic, png, other };

// The lookup ignores letter case, so "CR2" and "cr2" fall together. It expects the extension
// without its dot: ".jpg" would end up as other.
FormatClass formatClass(const QString& extension)
{
    static const QSet<QString> raw{u"dng"_s, u"cr2"_s, u"cr3"_s, u"nef"_s, u"arw"_s,
                                   u"orf"_s, u"rw2"_s, u"raf"_s, u"pef"_s, u"srw"_s};
    const QString lower = extension.toLower();
    if (raw.contains(lower))
        return FormatClass::raw;
    if (lower == u"jpg"_s || lower == u"jpeg"_s)
        return FormatClass::jpeg;
    if (lower == u"heic"_s || lower == u"heif"_s)
        return FormatClass::heic;
    if (lower == u"png"_s)
        return FormatClass::png;
    return FormatClass::other;
}

} // namespace

ScanResult buildScanResult(const QUrl& sourceURL, const QList<FileAnalysis>& files,
                           const QList<QList<FileAnalysis>>& duplicateSets,
                           const QList<RawJpegPair>& rawJPEGPairs,
                           const QList<SidecarPair>& sidecarPairs,
                           const QList<DetectedEvent>& detectedEvents)
{
    ScanResult r;
    r.sourceURL = sourceURL;
    r.files = files;
    r.duplicateSets = duplicateSets;
    r.rawJPEGPairs = rawJPEGPairs;
    r.sidecarPairs = sidecarPairs;
    r.detectedEvents = detectedEvents;
    r.totalFileCount = files.size();

    // Screenshots that are not videos. Only these are part of photoCount, so only these may be
    // taken from it below; screenshotCount would also take away screen recordings.
    qsizetype stillScreenshots = 0;
    QSet<QString> cameras;
    CameraNameCache cameraNames;
    for (const FileAnalysis& f : files) {
        r.totalSize += f.fileSize;
        if (f.isVideo) {
            ++r.videoCount;
            r.videoSize += f.fileSize;
        } else {
            ++r.photoCount;
        }
        if (f.isScreenshot) {
            ++r.screenshotCount;
            r.screenshotSize += f.fileSize;
            if (!f.isVideo)
                ++stillScreenshots;
        } else {
            switch (formatClass(f.fileExtension)) {
            case FormatClass::raw:
                ++r.rawCount;
                r.rawSize += f.fileSize;
                break;
            case FormatClass::jpeg:
                ++r.jpegCount;
                r.jpegSize += f.fileSize;
                break;
            case FormatClass::heic:
                ++r.heicCount;
                r.heicSize += f.fileSize;
                break;
            case FormatClass::png:
                ++r.pngCount;
                r.pngSize += f.fileSize;
                break;
            case FormatClass::other:
                break;
            }
        }
        if (f.exifDateTimeOriginal || f.exifCreateDate)
            ++r.withExifDate;
        if (f.gpsLatitude && f.gpsLongitude)
            ++r.withGPS;
        const QString& camera = cameraNames.shortName(f);
        if (camera != u"Unknown-Camera"_s)
            cameras.insert(camera);
        if (const auto date = f.bestDate()) {
            // The first dated file sets both ends, so lowerBound never exceeds upperBound and a
            // later date can move at most one of them.
            if (!r.dateRange)
                r.dateRange = DateRange{*date, *date};
            else if (*date < r.dateRange->lowerBound)
                r.dateRange->lowerBound = *date;
            else if (*date > r.dateRange->upperBound)
                r.dateRange->upperBound = *date;
        } else {
            // This depends on bestDate, not on the two EXIF fields tested above, so the length of
            // this list need not equal withoutExifDate.
            r.filesWithNoDate.append(f);
        }
    }
    r.withoutExifDate = r.totalFileCount - r.withExifDate;
    // With 10 photos, of which 5 are JPEG, 1 is PNG and 3 are still screenshots, 1 is left over.
    // The floor at zero matters because a video with an image extension raises a format count but
    // not photoCount.
    r.otherFormatCount = std::max<qsizetype>(0, r.photoCount - r.rawCount - r.jpegCount -
                                                    r.heicCount - r.pngCount - stillScreenshots);
    r.otherSize = std::max<std::int64_t>(0, r.totalSize - r.jpegSize - r.heicSize - r.rawSize -
                                                r.pngSize - r.videoSize - r.screenshotSize);
    r.camerasDetected = QStringList(cameras.cbegin(), cameras.cend());
    // Code-point order, which UTF-16 order is not once letters beyond the first plane appear.
    std::sort(r.camerasDetected.begin(), r.camerasDetected.end(),
              [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    for (const QList<FileAnalysis>& set : duplicateSets) {
        if (set.size() < 2)
            continue;
        // The first file of a set stays and is not counted: three files of 5 bytes each give 2
        // duplicates and 10 bytes.
        r.duplicateCount += set.size() - 1;
        for (qsizetype i = 1; i < set.size(); ++i)
            r.duplicateSize += set[i].fileSize;
    }
    return r;
}

} // namespace orvanta
