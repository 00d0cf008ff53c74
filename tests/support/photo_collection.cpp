/*
 * Writes small folders of pictures, clips and contact cards to disk and returns their paths sorted
 * by the role each file plays. A Writer turns relative names into files under one root, while the
 * helpers above it prepare the pixels and the EXIF fields it is given. Dates are counted from one
 * fixed UTC moment and pictures are taken by index from one list, so the relations between files
 * stay the same from run to run. A failed write marks the running test as failed but does not stop
 * the work, so a returned path is no proof that its file exists.
 */
#include "support/photo_collection.h"

#include "support/contact_fixtures.h"
#include "support/fixtures.h"
#include "support/real_photos.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

namespace orvanta::test {

namespace {

// Long enough for texture and blur to be measured, small enough to write quickly.
constexpr int kPhotoSize = 480;

// EXIF separates the date with colons too and this field has no zone, so the clock digits of
// `when` are written as they are: kFirstShot gives "2023:07:14 09:30:05".
QString exifDate(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

// Only the date and the orientation differ between the camera files; the other fields come from
// cameraExif(). Orientation 1 means the pixels are stored upright.
ExifFields cameraFields(const QDateTime& when, int orientation = 1)
{
    ExifFields fields = cameraExif();
    fields.dateTimeOriginal = exifDate(when);
    fields.orientation = orientation;
    return fields;
}

// The picture as a camera stores it for `orientation`: turned so that a viewer that applies
// the orientation shows `upright`.
QImage storedFor(const QImage& upright, int orientation)
{
    // Positive degrees turn clockwise, because y grows downwards in an image.
    const auto rotated = [](const QImage& image, int degrees) {
        return image.transformed(QTransform().rotate(degrees));
    };
    // Each case stores the inverse of what the viewer will do. The mirrored ones and the half turn
    // undo themselves, but 6 and 8 need the opposite turn: for 6 the viewer turns 90° clockwise,
    // so the pixels are stored 270° clockwise, and a 480 by 360 picture is kept as 360 by 480.
    switch (orientation) {
    case 2:
        return upright.mirrored(true, false);
    case 3:
        return rotated(upright, 180);
    case 4:
        return upright.mirrored(false, true);
    case 5: // transpose
        return rotated(upright, 90).mirrored(true, false);
    case 6: // shown turned 90° clockwise
        return rotated(upright, 270);
    case 7: // transverse
        return rotated(upright, 90).mirrored(false, true);
    case 8: // shown turned 90° anticlockwise
        return rotated(upright, 90);
    default:
        return upright;
    }
}

QImage blurredCopy(const QImage& image)
{
    // Down to a twelfth and smoothly back: the detail is gone, the picture stays.
    const QImage small =
        image.scaled(image.size() / 12, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Returns to the exact size of the input, so only sharpness differs: 480 by 360 goes down to
    // 40 by 30 and back.
    return small.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage darkened(const QImage& image)
{
    // RGB32 keeps one QRgb per pixel, which the cast of the scan line below relies on. Writing
    // through scanLine detaches the copy, so the caller's image is unchanged.
    QImage dark = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < dark.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(dark.scanLine(y));
        // Whole-number division: 200 becomes 40, anything below 5 becomes 0, and white ends at 51.
        for (int x = 0; x < dark.width(); ++x)
            line[x] = qRgb(qRed(line[x]) / 5, qGreen(line[x]) / 5, qBlue(line[x]) / 5);
    }
    return dark;
}

// A phone screenshot: flat bars and rows of an app's screen.
QImage screenshotImage()
{
    QImage image(828, 1792, QImage::Format_RGB32);
    image.fill(QColor(242, 242, 247));
    QPainter p(&image);
    p.fillRect(0, 0, 828, 140, QColor(250, 250, 250));
    // Fourteen rows 110 pixels apart: the last starts at 1610 and ends at 1706, inside the height
    // of 1792. The title bar's width varies with the row, from 320 up to 507 at row 11, so the
    // rows don't all look alike.
    for (int row = 0; row < 14; ++row) {
        const int y = 180 + row * 110;
        p.fillRect(32, y, 764, 96, Qt::white);
        p.fillRect(56, y + 20, 56, 56, QColor::fromHsv(row * 25 % 360, 160, 220));
        p.fillRect(136, y + 28, 320 + row * 17 % 200, 16, QColor(40, 40, 40));
        p.fillRect(136, y + 56, 220, 12, QColor(150, 150, 150));
    }
    return image;
}

// Each write method makes the missing folders first and returns the full path. Failures are
// reported with ADD_FAILURE, which doesn't return, so the caller always gets a path to store.
class Writer {
public:
    explicit Writer(const QString& root)
        : m_root(root)
    {
        QDir().mkpath(root);
    }

    QString path(const QString& relative) const { return m_root + u'/' + relative; }

    QString jpeg(const QString& relative, const QImage& image, const ExifFields& exif,
                 int quality = 88)
    {
        const QString target = path(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!writeJpeg(target, image, exif, quality))
            ADD_FAILURE() << "could not write " << target.toStdString();
        return target;
    }
    QString png(const QString& relative, const QImage& image)
    {
        const QString target = path(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!writePng(target, image))
            ADD_FAILURE() << "could not write " << target.toStdString();
        return target;
    }
    // Copies byte for byte, which makes an exact duplicate. QFile::copy doesn't overwrite, so a
    // root that already holds the target makes the test fail here.
    QString copy(const QString& from, const QString& relative)
    {
        const QString target = path(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(from, target))
            ADD_FAILURE() << "could not copy to " << target.toStdString();
        return target;
    }
    QString video(const QString& relative, const VideoFields& fields)
    {
        // A missing ffmpeg is not a failure: the path comes back empty, and PhotoCollection::all()
        // leaves it out.
        if (!ffmpegAvailable())
            return {};
        const QString target = path(relative);
        if (!writeVideo(target, fields))
            ADD_FAILURE() << "could not write " << target.toStdString();
        return target;
    }

private:
    QString m_root;
};

// Returns exactly `count` pictures, from the real photographs when there are enough of them.
QList<QImage> photographs(int count)
{
    const QStringList paths = realPhotographs();
    if (paths.size() < count) {
        // The test has failed by now, but generated patterns still fill the list to `count`, so
        // that callers can index it without going out of range.
        ADD_FAILURE() << "the real photographs are missing: "
                      << missingRealPicturesNote().toStdString();
        QList<QImage> patterns;
        for (int i = 0; i < count; ++i)
            patterns.append(patternImage(kPhotoSize, kPhotoSize * 3 / 4, i));
        return patterns;
    }
    QList<QImage> images;
    for (int i = 0; i < count; ++i)
        images.append(loadRealPicture(paths.at(i), kPhotoSize));
    return images;
}

const QDateTime kFirstShot(QDate(2023, 7, 14), QTime(9, 30, 5), Qt::UTC);

} // namespace

QStringList PhotoCollection::all() const
{
    QStringList files = oriented;
    files << original << exactCopy << orientedCopy << nearCopy << blurred << dark << series
          << screenshot << undated << video << liveStill << liveMovie;
    // Clips that were not written for want of ffmpeg left empty strings, and those must not be
    // taken for files.
    files.removeAll(QString());
    return files;
}

QStringList PhotoCollection::fileNames() const
{
    QStringList names;
    for (const QString& file : all())
        if (!names.contains(QFileInfo(file).fileName()))
            names.append(QFileInfo(file).fileName());
    return names;
}

PhotoCollection writePhotoCollection(const QString& root)
{
    PhotoCollection c;
    c.root = root;
    Writer w(root);
    // Pictures 0 to 7 go to the orientations, 8 to the original and its copies, 9 is blurred, 10
    // darkened, 11 the series, 12 and 13 the scans. The Live Photo still uses 12 again, so it
    // shows the same scene as scan 01.
    const QList<QImage> pictures = photographs(14);

    // One file per EXIF orientation, IMG_1001 to IMG_1008, each of another picture and three days
    // apart, so neither scene nor date ties them together.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QDateTime when = kFirstShot.addDays(orientation * 3);
        c.oriented.append(w.jpeg(
            QStringLiteral("Camera/IMG_10%1.JPG").arg(orientation, 2, 10, QLatin1Char('0')),
            storedFor(pictures.at(orientation - 1), orientation), cameraFields(when, orientation)));
    }

    const QDateTime holiday = kFirstShot.addMonths(2);
    c.original =
        w.jpeg(QStringLiteral("Camera/IMG_2001.JPG"), pictures.at(8), cameraFields(holiday));
    c.exactCopy = w.copy(c.original, QStringLiteral("Backup/IMG_2001.JPG"));
    // Index 5 holds orientation 6, hence the name IMG_1006: an exact copy whose pixels are stored
    // turned.
    c.orientedCopy = w.copy(c.oriented.at(5), QStringLiteral("Backup/IMG_1006.JPG"));
    // Same scene and capture date as the original, but other bytes: three quarters of the size
    // (480 by 360 becomes 360 by 270) and a lower JPEG quality.
    c.nearCopy = w.jpeg(QStringLiteral("Shared/IMG_2001 small.jpg"),
                        pictures.at(8).scaled(pictures.at(8).size() * 3 / 4, Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation),
                        cameraFields(holiday), 60);
    c.blurred = w.jpeg(QStringLiteral("Camera/IMG_2002.JPG"), blurredCopy(pictures.at(9)),
                       cameraFields(holiday.addSecs(3600)));
    c.dark = w.jpeg(QStringLiteral("Camera/IMG_2003.JPG"), darkened(pictures.at(10)),
                    cameraFields(holiday.addSecs(7200)));
    // A burst made from one picture: a window 24 pixels narrower slides 8 pixels per shot, at
    // offsets 0, 8 and 16, so it never leaves the picture. The shots are four seconds apart.
    for (int shot = 0; shot < 3; ++shot)
        c.series.append(
            w.jpeg(QStringLiteral("Camera/IMG_21%1.JPG").arg(shot, 2, 10, QLatin1Char('0')),
                   pictures.at(11).copy(shot * 8, 0, pictures.at(11).width() - 24,
                                        pictures.at(11).height()),
                   cameraFields(holiday.addDays(1).addSecs(shot * 4))));

    c.screenshot = w.png(QStringLiteral("Screenshots/Screenshot 2024-03-02 at 10.15.22.png"),
                         screenshotImage());

    // Copied from an old disk in one go: no capture date, and one modification time for all.
    c.undated.append(w.jpeg(QStringLiteral("Old Disk/scan 01.jpg"), pictures.at(12), {}));
    c.undated.append(w.jpeg(QStringLiteral("Old Disk/scan 02.jpg"), pictures.at(13), {}));
    c.undated.append(w.png(QStringLiteral("Old Disk/drawing.png"),
                           patternImage(kPhotoSize, kPhotoSize * 2 / 3, 5)));
    const QDateTime copied(QDate(2024, 1, 20), QTime(16, 2, 11), Qt::UTC);
    // Done after all three files are written, since writing would set a new time. setFileTime
    // needs an open file, and ReadWrite opens it without emptying it.
    for (const QString& file : c.undated) {
        QFile handle(file);
        if (!handle.open(QIODevice::ReadWrite) ||
            !handle.setFileTime(copied, QFileDevice::FileModificationTime))
            ADD_FAILURE() << "could not date " << file.toStdString();
    }

    VideoFields clip;
    clip.width = 160;
    clip.height = 90;
    clip.seconds = 2;
    clip.creationTime = holiday.addDays(2);
    c.video = w.video(QStringLiteral("Videos/clip.mp4"), clip);

    // Still and movie share the base name IMG_3001 and the same moment; the content identifier is
    // set on the still.
    ExifFields liveExif = cameraFields(holiday.addDays(3));
    liveExif.appleContentIdentifier = QStringLiteral("6F1C2B3A-0D4E-4F5A-8B6C-7D8E9F0A1B2C");
    c.liveStill = w.jpeg(QStringLiteral("Live/IMG_3001.JPG"), pictures.at(12), liveExif);
    VideoFields movie;
    movie.width = 160;
    movie.height = 120;
    movie.seconds = 1.5;
    movie.creationTime = holiday.addDays(3);
    c.liveMovie = w.video(QStringLiteral("Live/IMG_3001.MOV"), movie);
    return c;
}

// Two pairs, each a written file followed by its byte-for-byte copy, and two singles. The four
// pictures differ and lie a day apart, so only the copies belong together.
DuplicatePairs writeDuplicatePairs(const QString& root)
{
    DuplicatePairs pairs;
    pairs.root = root;
    Writer w(root);
    const QList<QImage> pictures = photographs(4);
    const QDateTime when = kFirstShot.addMonths(2);
    pairs.first.append(
        w.jpeg(QStringLiteral("Camera/IMG_2001.JPG"), pictures.at(0), cameraFields(when)));
    pairs.first.append(w.copy(pairs.first.first(), QStringLiteral("Backup/IMG_2001.JPG")));
    // The second pair is stored turned, with orientation 6 in its EXIF data to match.
    pairs.second.append(w.jpeg(QStringLiteral("Camera/IMG_2002.JPG"), storedFor(pictures.at(1), 6),
                               cameraFields(when.addDays(1), 6)));
    pairs.second.append(w.copy(pairs.second.first(), QStringLiteral("Backup/IMG_2002.JPG")));
    pairs.singles.append(w.jpeg(QStringLiteral("Camera/IMG_2003.JPG"), pictures.at(2),
                                cameraFields(when.addDays(2))));
    pairs.singles.append(w.jpeg(QStringLiteral("Camera/IMG_2004.JPG"), pictures.at(3),
                                cameraFields(when.addDays(3))));
    return pairs;
}

CopiesBesideLargerShot writeCopiesBesideLargerShot(const QString& root)
{
    CopiesBesideLargerShot shots;
    shots.root = root;
    Writer w(root);
    const QList<QImage> pictures = photographs(2);
    const QDateTime when = kFirstShot.addMonths(3);
    shots.copies.append(
        w.jpeg(QStringLiteral("Camera/IMG_5001.JPG"), pictures.at(0), cameraFields(when)));
    shots.copies.append(w.copy(shots.copies.first(), QStringLiteral("Backup/IMG_5001.JPG")));
    // Enlarged from the same picture by half, 480 by 360 to 720 by 540, so it has more pixels but
    // no new detail. It keeps the capture date of the copies and differs from them in bytes.
    const QImage larger = pictures.at(0).scaled(pictures.at(0).size() * 3 / 2,
                                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    shots.larger =
        w.jpeg(QStringLiteral("Edited/IMG_5001 large.JPG"), larger, cameraFields(when), 92);
    shots.single = w.jpeg(QStringLiteral("Camera/IMG_5002.JPG"), pictures.at(1),
                          cameraFields(when.addDays(1)));
    return shots;
}

ContactBook writeContactBook(const QString& folder)
{
    ContactBook book;
    book.folder = folder;
    QDir().mkpath(folder);
    // The path is added even when writing fails, so book.files keeps its order and its five
    // entries: the four fixtures, then the single card.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        const QString path = folder + u'/' + name;
        if (!writeBytes(path, bytes))
            ADD_FAILURE() << "could not write " << path.toStdString();
        book.files.append(path);
    };
    for (const QString& name : {QStringLiteral("apple-3.0.vcf"), QStringLiteral("legacy-2.1.vcf"),
                                QStringLiteral("modern-4.0.vcf"), QStringLiteral("unicode.vcf")})
        write(name, contactFixture(name));
    // One card per file, as a sync tool keeps a vdir: the same person as a card above, written
    // again by another device.
    write(QStringLiteral("3f6c1e0a-vdir.vcf"),
          "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Sync Tool//vdir//EN\r\n"
          "UID:3f6c1e0a-77aa-4c1b-9d2e-5b8f0c6a1d42\r\nN:Appleseed;John;;;\r\n"
          "FN:John Appleseed\r\nTEL;TYPE=CELL:+15550102030\r\nEND:VCARD\r\n");
    return book;
}

} // namespace orvanta::test
