/*
 * Builds a dated tree of camera files from one encoded picture. The JPEG is encoded once, and for
 * each file a fresh EXIF block is spliced into its bytes, which is much cheaper than encoding
 * thousands of pictures. Everything that varies is worked out from the file's index, so the same
 * options give the same tree.
 */
#include "support/camera_tree.h"

#include "platform/image_io.h"
#include "support/fixtures.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <array>
#include <cmath>

namespace orvanta::test {

namespace {

struct Place {
    double latitude;
    double longitude;
};

// Far apart, in both hemispheres.
constexpr std::array<Place, 8> kPlaces{{{-33.8908, 151.2743},
                                        {48.8584, 2.2945},
                                        {35.6586, 139.7454},
                                        {40.7484, -73.9857},
                                        {-33.9249, 18.4241},
                                        {-22.9519, -43.2105},
                                        {64.1466, -21.9426},
                                        {52.5163, 13.3777}}};

struct Camera {
    const char* make;
    const char* model;
};
constexpr std::array<Camera, 3> kCameras{
    {{"Apple", "iPhone 12 Pro"}, {"Canon", "Canon EOS R5"}, {"SONY", "ILCE-7M3"}}};

} // namespace

QByteArray jpegWithExif(const QByteArray& jpeg, const QByteArray& exif)
{
    // The explicit size keeps the two zero bytes, which would otherwise end the string.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + exif;
    // The length field, high byte first, counts its own two bytes but not the marker. It holds at
    // most 65535, so `exif` may have up to 65527 bytes.
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((length >> 8) & 0xFF));
    segment.append(char(length & 0xFF));
    segment.append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

int writeCameraTree(const QString& root, const CameraTreeOptions& options)
{
    const QByteArray plain = ImageIo::encodeJpeg(patternImage(64, 48, 3), 85);
    // Stops when encoding failed, and before a perFolder of 0 could be divided by below.
    if (plain.size() < 4 || options.perFolder < 1)
        return 0;
    const QDate firstDay(2023, 5, 1);
    int written = 0;
    for (int i = 0; i < options.count; ++i) {
        // With 250 shots a folder, file 510 is shot 10 of day 2: 2023-05-03 at 09:10.
        const int day = i / options.perFolder;
        const int shot = i % options.perFolder;
        const QDate date = firstDay.addDays(day);
        const QString folder = QStringLiteral("%1/%2/%3")
                                   .arg(root)
                                   .arg(date.year())
                                   .arg(date.toString(QStringLiteral("yyyy-MM-dd")));
        if (shot == 0 && !QDir().mkpath(folder))
            return written;
        // Places repeat after 8 days and cameras after 3, so a pairing of the two comes back after
        // 24 days.
        const Place& place = kPlaces[std::size_t(day) % kPlaces.size()];
        const Camera& camera = kCameras[std::size_t(day) % kCameras.size()];
        ExifFields f = cameraExif();
        f.make = QString::fromLatin1(camera.make);
        f.model = QString::fromLatin1(camera.model);
        // QTime wraps at midnight, so shots stay in order within their day for up to 900 a folder.
        f.dateTimeOriginal = QDateTime(date, QTime(9, 0).addSecs(60 * shot), Qt::UTC)
                                 .toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
        f.isoSpeedRatings = {50 + (i * 7) % 3200};
        // A few metres between shots of one day.
        const double step = 0.00001 * (shot % 50);
        // EXIF keeps a position as a size and a hemisphere letter, so the sign moves into S or W.
        f.gps = GpsFix{std::fabs(place.latitude) + step,
                       place.latitude < 0 ? QStringLiteral("S") : QStringLiteral("N"),
                       std::fabs(place.longitude) + step,
                       place.longitude < 0 ? QStringLiteral("W") : QStringLiteral("E"), 12.0};
        QFile out(QStringLiteral("%1/IMG_%2.JPG").arg(folder).arg(i, 5, 10, QChar(u'0')));
        // A file that cannot be opened or written is left out of the count and the loop goes on,
        // while a folder that cannot be made ends the run.
        if (out.open(QIODevice::WriteOnly) && out.write(jpegWithExif(plain, exifBlock(f))) > 0)
            ++written;
    }
    return written;
}

} // namespace orvanta::test
