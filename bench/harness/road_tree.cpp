/*
 * Writes two kinds of photo and video trees to disk for the benchmarks: a large mixed one whose
 * file counts follow a scale, and a phone dump of fixed size. Both first build small template
 * files in a scratch folder and keep their bytes in memory. They then write originals by
 * lengthening a template with noise of a fresh seed, and last copy some originals byte for byte,
 * so the copies are the duplicates in the tree. Random draws start from fixed seeds and are taken
 * in sequence, so an added or moved draw changes every later one. A failure to generate, open or
 * write ends the process.
 */
#include "harness/road_tree.h"

#include "support/fixtures.h"
#include "support/phone_movies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace orvanta::bench {

namespace {

constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * 1024;

// Pseudo-random bytes of one seed.
QByteArray noise(qint64 size, std::uint64_t seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The added constant keeps seed 0 from giving an all-zero state, which the xorshift steps
    // below could never leave. The multiplier is odd, so different seeds start from different
    // states and their first words differ.
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull;
    auto* words = reinterpret_cast<unsigned char*>(bytes.data());
    for (qint64 i = 0; i < size; i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // The last word is cut to what is left: for 20 bytes the copies are 8, 8 and 4.
        std::memcpy(words + i, &x, size_t(std::min<qint64>(8, size - i)));
    }
    return bytes;
}

// The template followed by `size` bytes of noise; ISO media files carry it in a free box so
// that their readers walk past it.
QByteArray padded(const QByteArray& head, qint64 size, std::uint64_t seed, bool isoBox)
{
    // `size` is the length of the whole result, not of the noise. A template already near or over
    // it still gets 16 bytes, so the file can come out larger than asked. In the boxed form 16
    // leaves 8 bytes of noise, one whole generator word, which is enough to make files of
    // different seeds differ.
    const qint64 tail = std::max<qint64>(16, size - head.size());
    QByteArray bytes = head;
    if (isoBox) {
        // A box starts with its length as four big-endian bytes, counting these and the four of
        // its type, hence `tail - 8` bytes of noise. The length must fit 32 bits.
        const quint32 boxSize = quint32(tail);
        bytes.append(char(boxSize >> 24)).append(char(boxSize >> 16));
        bytes.append(char(boxSize >> 8)).append(char(boxSize));
        bytes.append("free");
        bytes.append(noise(tail - 8, seed));
    } else {
        bytes.append(noise(tail, seed));
    }
    return bytes;
}

// Whole files held in memory, from which the originals are made. mov() and mp4() wrap around their
// lists, so these must be filled before use.
struct Templates {
    QByteArray jpeg, liveHeic, heic, png, tiff, dng, cameraJpeg;
    QByteArray liveMovie;         // the movie of a Live Photo
    QList<QByteArray> movs, mp4s; // the videos of phones and cameras, each writer's own
    const QByteArray& mov(int i) const { return movs[i % movs.size()]; }
    const QByteArray& mp4(int i) const { return mp4s[i % mp4s.size()]; }
};

// Videos as phones and cameras write them, at a size the import's filter keeps.
void makeMovieTemplates(const QString& folder, Templates& t)
{
    using test::PhoneMovie;
    // Each kind is written to the same path, so its bytes are read back before the next call
    // replaces them.
    auto movie = [&](PhoneMovie kind, double seconds) {
        const QString path = folder + QStringLiteral("/movie.mov");
        if (!test::writePhoneMovie(path, kind, seconds, 4))
            failToGenerate("a phone movie");
        return readOrExit(path);
    };
    t.liveMovie = movie(PhoneMovie::iPhoneLivePhoto, 1.5);
    t.movs = {movie(PhoneMovie::iPhoneVideo, 2), movie(PhoneMovie::iPhoneVideo, 4),
              movie(PhoneMovie::dolbyVision, 3)};
    // The order matters to writePhoneDumpTree, whose folder list is matched to these eight entries
    // by index.
    for (const PhoneMovie kind :
         {PhoneMovie::androidCamera, PhoneMovie::samsungCamera, PhoneMovie::pixelCamera,
          PhoneMovie::goPro, PhoneMovie::djiDrone, PhoneMovie::sonyCamera, PhoneMovie::messenger,
          PhoneMovie::iPhoneScreenRecording})
        t.mp4s.append(movie(kind, 3));
}

// Makes one template of each kind in `folder`. `scale` multiplies only the 400 by 300 photo
// picture: 4 gives 1600 by 1200.
Templates makeTemplates(const QString& folder, int scale)
{
    Templates t;
    test::ExifFields exif = test::cameraExif();
    exif.thumbnail = test::ExifThumbnail{};
    const QImage picture = test::patternImage(400 * scale, 300 * scale, 1);
    // The writer call is an argument and so has run before this body reads the file; its result
    // decides whether there is anything to read.
    auto take = [&](const QString& name, bool written) {
        if (!written)
            failToGenerate(qPrintable(name));
        return readOrExit(folder + '/' + name);
    };
    t.jpeg = take("t.jpg", test::writeJpeg(folder + "/t.jpg", picture, exif));
    t.cameraJpeg = take("c.jpg", test::writeJpeg(folder + "/c.jpg", picture, test::cameraExif()));
    // All live stills come from this one template and so share its content identifier.
    test::ExifFields live = exif;
    live.appleContentIdentifier = QStringLiteral("5B1C2D3E-0000-4000-8000-000000000001");
    t.liveHeic = take("l.heic", test::writeHeic(folder + "/l.heic", picture, live, 60, 160));
    t.heic = take("h.heic", test::writeHeic(folder + "/h.heic", picture, exif, 60, 160));
    t.png = take("s.png", test::writePng(folder + "/s.png", test::patternImage(1170, 2532, 2)));
    {
        QImageWriter writer(folder + "/scan.tif", "tiff");
        const bool written = writer.canWrite() && writer.write(test::patternImage(1200, 1600, 3));
        // Qt may have no TIFF writer; the scans then hold the PNG template's bytes under their
        // .tif names.
        t.tiff = written ? readOrExit(folder + "/scan.tif") : t.png;
    }
    makeMovieTemplates(folder, t);
    test::DngFields dng;
    dng.width = 640;
    dng.height = 480;
    dng.previewSize = QSize(320, 240);
    t.dng = take("r.dng", test::writeDng(folder + "/r.dng", dng));
    return t;
}

} // namespace

// std::exit skips the rest of the tree writers, so the templates and the files written so far stay
// on disk.
void failToGenerate(const char* what)
{
    std::fprintf(stderr, "could not generate the tree: %s\n", what);
    std::exit(1);
}

QByteArray readOrExit(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failToGenerate(qPrintable(path));
    return file.readAll();
}

void writeOrExit(const QString& path, const QByteArray& bytes)
{
    // Opening for writing does not create folders, so the parents are made first. An existing file
    // is replaced.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        failToGenerate(qPrintable(path));
}

const QStringList& roadFolders()
{
    // The order is part of the contract: writeRoadTree takes entries 0 to 2 as the phone's folders
    // and 18 and 19 as the hidden ones, and its weights run parallel to this list.
    static const QStringList folders = {"Phone Backup/DCIM/100APPLE",
                                        "Phone Backup/DCIM/101APPLE",
                                        "Phone Backup/DCIM/102APPLE",
                                        "Camera Uploads",
                                        "Camera Uploads/2021",
                                        "Camera Uploads/2022",
                                        "Screenshots",
                                        "Scans",
                                        "Scans/Family",
                                        "Videos",
                                        "Trips/Rome",
                                        "Trips/Oslo",
                                        "Trips/Lisbon",
                                        "Desktop Dump",
                                        "Old Laptop/Pictures",
                                        "Old Laptop/Pictures/Edited",
                                        "Shared/From Anna",
                                        "Shared/From Ben",
                                        ".sync-backup",
                                        "Camera Uploads/.thumbnails"};
    return folders;
}

// Writes the mixed tree. At scale 1 that is 3690 originals, 1230 copies and 75 sidecars: 4995
// files, 4920 of them media.
RoadTree writeRoadTree(const QString& root, const QString& scratch, double scale)
{
    RoadTree made;
    made.root = root;
    const QString templateFolder = scratch + "/road-templates";
    QDir().mkpath(templateFolder);
    const Templates t = makeTemplates(templateFolder, 4);

    const QStringList& folders = roadFolders();
    const std::vector<double> weights = {22, 18, 12, 9, 6, 5, 4, 1, 1, 3,
                                         3,  2,  2,  2, 3, 1, 2, 1, 2, 1};
    std::mt19937 random(28);
    // The last two weights are left out so that a draw never gives a hidden folder. The other 18
    // add up to 97, so the first folder gets 22 of 97 draws.
    std::discrete_distribution<int> visibleFolder(weights.begin(), weights.end() - 2);
    auto uniform = [&](qint64 low, qint64 high) {
        return std::uniform_int_distribution<qint64>(low, high)(random);
    };
    // At least one file of each kind remains at small scales: 25 scans at 0.01 round to 0 and
    // become 1.
    auto scaled = [&](int count) { return std::max(1, int(std::lround(count * scale))); };

    std::vector<QString> originals; // copied from the disk, so that no bytes stay in memory
    int serial = 0;
    std::uint64_t seed = 1;
    // Writes one file and counts it. It does not list the file in `originals`, so sidecars and
    // copies are never copied themselves.
    auto add = [&](const QString& folder, const QString& name, const QByteArray& bytes) {
        const QString path = made.root + '/' + folder + '/' + name;
        writeOrExit(path, bytes);
        made.bytes += bytes.size();
        ++made.files;
        if (!name.endsWith(QLatin1String(".xmp")))
            ++made.mediaFiles;
        // The second test finds a hidden top folder, the first a hidden one deeper down.
        if (folder.contains(QLatin1String("/.")) || folder.startsWith('.'))
            ++made.hiddenFiles;
        return path;
    };
    // Each call uses a new seed, so originals of one template differ in content even at equal
    // length.
    auto original = [&](const QString& folder, const QString& name, const QByteArray& head,
                        qint64 size, bool isoBox) {
        originals.push_back(add(folder, name, padded(head, size, seed++, isoBox)));
    };
    // Draws above 2 are folded into the third folder, which therefore gets 57 of 97 files, against
    // 22 and 18 for the first two.
    auto phoneFolder = [&] { return folders[std::min(visibleFolder(random), 2)]; };
    auto anyFolder = [&] { return folders[visibleFolder(random)]; };
    // One serial runs through all kinds, so numbered names cannot collide. Four digits are a
    // minimum width; 10000 takes five.
    auto number = [&] { return QStringLiteral("%1").arg(++serial, 4, 10, QChar('0')); };

    const int jpegs = scaled(2000);
    for (int i = 0; i < jpegs; ++i)
        original(i < jpegs * 3 / 5 ? phoneFolder() : anyFolder(), "IMG_" + number() + ".JPG",
                 t.jpeg, uniform(60 * kKiB, 360 * kKiB), false);
    for (int i = 0, n = scaled(600); i < n; ++i)
        original(phoneFolder(), "IMG_" + number() + ".HEIC", t.heic,
                 uniform(200 * kKiB, 600 * kKiB), true);
    for (int i = 0, n = scaled(150); i < n; ++i) { // Live Photos: the still and its movie
        // Folder and name are drawn once for both files, so that the still and the movie lie side
        // by side under one stem.
        const QString folder = phoneFolder();
        const QString name = "IMG_" + number();
        original(folder, name + ".HEIC", t.liveHeic, uniform(200 * kKiB, 600 * kKiB), true);
        original(folder, name + ".MOV", t.liveMovie, uniform(400 * kKiB, 1200 * kKiB), true);
    }
    for (int i = 0, n = scaled(40); i < n; ++i) // the phone's own videos
        original(phoneFolder(), "IMG_" + number() + ".MOV", t.mov(i), uniform(kMiB, 3 * kMiB),
                 true);
    // The day repeats after 28 files, so the unique part is the three-digit index: file 30 gets
    // day 03 and 030.
    for (int i = 0, n = scaled(350); i < n; ++i)
        original("Screenshots",
                 QStringLiteral("Screenshot 2024-03-%1 at 10.%2.png")
                     .arg(1 + i % 28, 2, 10, QChar('0'))
                     .arg(i, 3, 10, QChar('0')),
                 t.png, uniform(40 * kKiB, 240 * kKiB), false);
    for (int i = 0, n = scaled(25); i < n; ++i)
        original(i < n * 3 / 5 ? "Scans" : "Scans/Family", "scan-" + number() + ".tif", t.tiff,
                 uniform(4 * kMiB, 10 * kMiB), false);
    // Two of three clips go to Videos; those with an index divisible by 3 go to any visible
    // folder.
    for (int i = 0, n = scaled(100); i < n; ++i)
        original(i % 3 ? "Videos" : anyFolder(), "clip-" + number() + ".mp4", t.mp4(i),
                 uniform(800 * kKiB, 2400 * kKiB), true);
    for (int i = 0, n = scaled(75); i < n; ++i) { // raw files with an edited JPEG and an XMP
        const QString folder = i % 2 ? "Camera Uploads/2021" : "Camera Uploads/2022";
        const QString name = "DSC_" + number();
        original(folder, name + ".DNG", t.dng, uniform(kMiB / 2, 2 * kMiB), false);
        // The sidecar counts in `files` but not in `mediaFiles`.
        add(folder, name + ".xmp", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
    }
    for (int i = 0, n = scaled(200); i < n; ++i)
        original("Camera Uploads", "photo_" + number() + ".jpg", t.cameraJpeg,
                 uniform(60 * kKiB, 300 * kKiB), false);

    // A quarter of the media files are copies, 40 % of those in the hidden folders.
    const int copies = int(originals.size()) / 3;
    // Each kind gives at least one original, so the upper bound cannot wrap below zero.
    std::uniform_int_distribution<std::size_t> pick(0, originals.size() - 1);
    for (int i = 0; i < copies; ++i) {
        const QString& from = originals[pick(random)];
        // Of five copies the first two are hidden, alternating by parity: 0 goes to entry 18, 1
        // and 5 to 19, 6 to 18. The index in the name keeps two copies of one original apart.
        const QString folder = i % 5 < 2 ? folders[18 + i % 2] : anyFolder();
        add(folder, QStringLiteral("copy-%1-").arg(i) + QFileInfo(from).fileName(),
            readOrExit(from));
    }
    QDir(templateFolder).removeRecursively();
    return made;
}

// Writes the phone dump: 844 originals and 93 copies, 937 files in all. Only the JPEG and movie
// templates are filled here.
RoadTree writePhoneDumpTree(const QString& root, const QString& scratch)
{
    RoadTree made;
    made.root = root;
    const QString templateFolder = scratch + "/phone-templates";
    QDir().mkpath(templateFolder);
    Templates t;
    t.jpeg = readOrExit([&] {
        test::ExifFields exif = test::cameraExif();
        exif.thumbnail = test::ExifThumbnail{};
        const QString path = templateFolder + "/t.jpg";
        if (!test::writeJpeg(path, test::patternImage(1600, 1200, 1), exif))
            failToGenerate("a JPEG");
        return path;
    }());
    makeMovieTemplates(templateFolder, t);

    std::mt19937 random(59);
    auto uniform = [&](qint64 low, qint64 high) {
        return std::uniform_int_distribution<qint64>(low, high)(random);
    };
    std::vector<QString> originals;
    std::uint64_t seed = 1;
    int serial = 0;
    // Every file counts as media, since no sidecars are written, and none as hidden, since no
    // folder here starts with a dot.
    auto add = [&](const QString& folder, const QString& name, const QByteArray& bytes) {
        const QString path = made.root + '/' + folder + '/' + name;
        writeOrExit(path, bytes);
        made.bytes += bytes.size();
        ++made.files;
        ++made.mediaFiles;
        return path;
    };
    auto original = [&](const QString& folder, const QString& name, const QByteArray& head,
                        qint64 size, bool isoBox) {
        originals.push_back(add(folder, name, padded(head, size, seed++, isoBox)));
    };
    auto number = [&] { return QStringLiteral("%1").arg(++serial, 4, 10, QChar('0')); };
    const QStringList dcim{"DCIM/100APPLE", "DCIM/101APPLE", "DCIM/102APPLE"};

    // 907 JPEGs and 30 videos, a tenth of each copies of others: 18 MOVs of the phone, 12 MP4s
    // of other phones, cameras, a drone and a messenger. Their bytes are scaled down as the other
    // trees' are (a phone's JPEGs are ten times as large): the road hashes every byte, which a
    // machine without SHA instructions does at a few hundred MB/s a core.
    for (int i = 0; i < 817; ++i)
        original(dcim[i % 3], "IMG_" + number() + ".JPG", t.jpeg, uniform(60 * kKiB, 360 * kKiB),
                 false);
    // Indexes 0, 4, 8 and 12 are Live Photo movies, the other twelve the phone's videos.
    for (int i = 0; i < 16; ++i)
        original(dcim[i % 3], "IMG_" + number() + ".MOV", i % 4 ? t.mov(i) : t.liveMovie,
                 uniform(400 * kKiB, 2400 * kKiB), true);
    const QStringList mp4Folders{"Android/Camera",
                                 "Android/Camera",
                                 "Android/Camera",
                                 "GoPro",
                                 "Drone",
                                 "Sony",
                                 "WhatsApp/Media/WhatsApp Video",
                                 "Screen"};
    // Folder and template both wrap at 8, so each clip lands in the folder of its writer; the last
    // three are again the first three kinds.
    for (int i = 0; i < 11; ++i)
        original(mp4Folders[i % mp4Folders.size()], "VID_" + number() + ".mp4", t.mp4(i),
                 uniform(800 * kKiB, 2400 * kKiB), true);
    // Must equal the count of the JPEG loop: `originals` holds JPEGs at 0 to 816, MOVs at 817 to
    // 832 and MP4s from 833.
    const std::size_t jpegOriginals = 817;
    auto copyOf = [&](std::size_t from, const QString& folder, int i) {
        add(folder, QStringLiteral("copy-%1-").arg(i) + QFileInfo(originals[from]).fileName(),
            readOrExit(originals[from]));
    };
    for (int i = 0; i < 90; ++i)
        copyOf(std::size_t(uniform(0, jpegOriginals - 1)), "Backup", i);
    // The three sources are 818 and 821, the MOVs of index 1 and 4, and 835, the MP4 of index 2.
    // Their numbers go on from the 90 JPEG copies.
    for (int i = 0; i < 3; ++i) // two of the phone's movies and one of the others
        copyOf(jpegOriginals + (i < 2 ? std::size_t(i) * 3 + 1 : 16 + 2), "Backup", 90 + i);
    QDir(templateFolder).removeRecursively();
    return made;
}

} // namespace orvanta::bench
