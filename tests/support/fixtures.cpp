/*
 * Makes small media files for tests, either by building the bytes in memory or by running the
 * ffmpeg command. The image writers turn ExifFields into a TIFF block with exifBlock, hand it to
 * an encoder and pass the result to writeBytes, which puts it on disk; an empty byte array stands
 * for a failed encoding along that path. writeDng lays out the raw file directly as TIFF
 * directories, with patternImage supplying its pixels. The video writers work in passes, first
 * encoding into an intermediate file beside the target and then copying the streams while metadata
 * is added.
 */
#include "support/fixtures.h"
#include "support/live_movie.h"

#include "platform/image_io.h"
#include "support/tiff_builder.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace orvanta::test {

namespace {

// Degrees as degrees, minutes and seconds.
QList<double> dms(double value)
{
    // The sign is dropped because the caller writes the hemisphere as its own tag. Example:
    // 48.8584 gives 48 degrees, 0.8584 * 60 = 51.504 so 51 minutes, and 0.504 * 60 = 30.24
    // seconds.
    value = std::fabs(value);
    const double degrees = std::floor(value);
    const double minutesAll = (value - degrees) * 60;
    // The small addition rescues whole minutes that binary fractions leave just short: 10.1 gives
    // 5.99999999999998 minutes, which would floor to 5 and leave 60 seconds. With it the minutes
    // are 6, the remainder is slightly negative, and the max below turns that into 0 seconds.
    const double minutes = std::floor(minutesAll + 1e-9);
    const double seconds = std::max(0.0, (minutesAll - minutes) * 60);
    return {degrees, minutes, std::round(seconds * 1000) / 1000};
}

// The note is a 14-byte header (10 bytes of name with its NUL, two version bytes, "MM" for
// big-endian) followed by a directory. The directory is told that it starts at byte 14, the note's
// size at that moment, so the header must be complete before writeIfdAt is called.
QByteArray appleMakerNote(const QString& contentIdentifier)
{
    TiffIfd ifd;
    ifd.longs(0x0001, {14});
    ifd.ascii(0x0011, contentIdentifier);
    // The explicit length keeps the NUL at the end, which a constructor that measures the text
    // would drop.
    QByteArray note("Apple iOS\0", 10);
    note.append('\0').append('\1').append("MM");
    note.append(TiffWriter::writeIfdAt(ifd, std::uint32_t(note.size())));
    return note;
}

// Encodes to memory for embedding as a thumbnail. The conversion to RGB32 drops transparency,
// which JPEG cannot hold; a failed encoding comes back as an empty array.
QByteArray jpegBytes(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        return {};
    return bytes;
}

// Searches the PATH on every call and returns an empty string when there is no such program, which
// ffmpegAvailable and runFfmpeg both test for.
QString ffmpegProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

} // namespace

// Red rises from left to right, green from top to bottom, and blue alternates between 200 and 40
// in squares of 8 pixels. No random numbers are involved, so equal arguments give equal pixels.
QImage patternImage(int width, int height, int seed, bool withAlpha)
{
    QImage image(width, height, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The max avoids a division by zero for a picture one pixel wide. The seed shifts the
            // ramp and the mask wraps it: at the right edge seed 0 gives 255, and seed 3 gives 255
            // + 111 = 366, which wraps to 110.
            const int r = (x * 255 / std::max(1, width - 1) + seed * 37) & 0xFF;
            const int g = (y * 255 / std::max(1, height - 1) + seed * 91) & 0xFF;
            const int b = ((x / 8 + y / 8) % 2) ? 200 : 40;
            // With alpha the left half is opaque and the right half mostly transparent, so a lost
            // alpha channel shows. Without it the value stays 255, which the RGB32 format expects
            // in its top byte.
            const int a = withAlpha ? (x < width / 2 ? 255 : 64) : 255;
            line[x] = qRgba(r, g, (b + seed * 13) & 0xFF, a);
        }
    }
    return image;
}

ExifFields cameraExif()
{
    ExifFields f;
    f.make = QStringLiteral("Apple");
    f.model = QStringLiteral("iPhone 12 Pro");
    f.software = QStringLiteral("16.5");
    f.lensModel = QStringLiteral("iPhone 12 Pro back triple camera 4.2mm f/1.6");
    f.fNumber = 1.6;
    f.exposureTime = 1.0 / 250;
    f.focalLength = 4.2;
    f.exposureBias = 0;
    f.isoSpeedRatings = {100};
    f.flash = 16;
    f.whiteBalance = 0;
    f.dateTimeOriginal = QStringLiteral("2023:07:14 18:30:05");
    f.orientation = 1;
    return f;
}

// Builds up to four linked directories: the main one, the EXIF and GPS ones hanging from it as
// sub-directories, and a following one for the thumbnail. They are held by shared pointers and
// turned into bytes only by the last call, once all of them are filled.
QByteArray exifBlock(const ExifFields& f)
{
    auto ifd0 = std::make_shared<TiffIfd>();
    if (f.make)
        ifd0->ascii(0x010F, *f.make);
    if (f.model)
        ifd0->ascii(0x0110, *f.model);
    if (f.orientation)
        ifd0->shorts(0x0112, {*f.orientation});
    // Resolution and its unit are written whatever the fields hold, so the main directory has
    // entries even for a default ExifFields.
    ifd0->rationals(0x011A, {72});
    ifd0->rationals(0x011B, {72});
    ifd0->shorts(0x0128, {2});
    if (f.software)
        ifd0->ascii(0x0131, *f.software);

    auto exif = std::make_shared<TiffIfd>();
    exif->undefined(0x9000, QByteArray("0232"));
    if (f.exposureTime)
        exif->rationals(0x829A, {*f.exposureTime});
    if (f.fNumber)
        exif->rationals(0x829D, {*f.fNumber});
    // ISO is a list and not an optional, so an empty list is what stands for an absent value here.
    if (!f.isoSpeedRatings.isEmpty())
        exif->shorts(0x8827, f.isoSpeedRatings);
    if (f.dateTimeOriginal)
        exif->ascii(0x9003, *f.dateTimeOriginal);
    // Exposure bias can be below zero, hence the signed kind of rational; the other fractions in
    // this directory are written as unsigned.
    if (f.exposureBias)
        exif->srationals(0x9204, {*f.exposureBias});
    if (f.flash)
        exif->shorts(0x9209, {*f.flash});
    if (f.focalLength)
        exif->rationals(0x920A, {*f.focalLength});
    // Tests only whether a value is present, not its text, so an empty identifier still produces a
    // maker note.
    if (f.appleContentIdentifier)
        exif->undefined(0x927C, appleMakerNote(*f.appleContentIdentifier));
    if (f.whiteBalance)
        exif->shorts(0xA403, {*f.whiteBalance});
    if (f.lensModel)
        exif->ascii(0xA434, *f.lensModel);
    ifd0->subIfd(0x8769, exif);

    if (f.gps) {
        auto gps = std::make_shared<TiffIfd>();
        gps->bytes(0x0000, {2, 2, 0, 0});
        gps->ascii(0x0001, f.gps->latitudeRef);
        gps->rationals(0x0002, dms(f.gps->latitude));
        gps->ascii(0x0003, f.gps->longitudeRef);
        gps->rationals(0x0004, dms(f.gps->longitude));
        // The altitude is stored without sign, and the byte before it says which side of sea level
        // is meant: -12.5 becomes 1 and 12.5, while 12.5 becomes 0 and 12.5.
        if (f.gps->altitude) {
            gps->bytes(0x0005, {*f.gps->altitude < 0 ? 1 : 0});
            gps->rationals(0x0006, {std::fabs(*f.gps->altitude)});
        }
        ifd0->subIfd(0x8825, gps);
    }

    // The main picture is not known here, so without a fill the default pattern is drawn at the
    // thumbnail's size. A new QImage has undefined pixels, so one of the two branches has to set
    // them before encoding.
    if (f.thumbnail) {
        QImage thumb(f.thumbnail->size, QImage::Format_RGB32);
        if (f.thumbnail->fill)
            thumb.fill(*f.thumbnail->fill);
        else
            thumb = patternImage(f.thumbnail->size.width(), f.thumbnail->size.height());
        auto ifd1 = std::make_shared<TiffIfd>();
        ifd1->shorts(0x0103, {6});
        // The two tags belong together: the first holds where the JPEG data starts and the second
        // how long it is.
        ifd1->blob(0x0201, 0x0202, jpegBytes(thumb, 85));
        ifd0->setNext(ifd1);
    }
    return TiffWriter::write(*ifd0);
}

// QSaveFile writes to a temporary file and puts it in place only on commit. Each early return
// therefore leaves a file already at this path as it was, and a reader does not meet a
// half-written one.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    // The result is not looked at, because a folder that could not be made shows up as a failed
    // open below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

bool writeJpeg(const QString& path, const QImage& image, const ExifFields& exif, int quality)
{
    const QByteArray bytes = ImageIo::encodeJpeg(image, quality, exifBlock(exif));
    return !bytes.isEmpty() && writeBytes(path, bytes);
}

namespace {

// The library hands back only a pointer to its own error manager, which leaveJpegWrite casts to
// this struct. That works only while base is the first member.
struct JpegWriteError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// The library requires that its error_exit handler does not return. This one jumps back to the
// setjmp in encodeCoded, which then reports failure.
[[noreturn]] void leaveJpegWrite(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegWriteError*>(info->err)->jump, 1);
}

// Everything the encoder touches lives in the caller's frame, so that leaving through longjmp
// skips no destructor.
bool encodeCoded(const QImage& rgb, const JpegCoding& coding, const QByteArray& exif,
                 jpeg_compress_struct& info, JpegWriteError& error, unsigned char*& out,
                 unsigned long& outSize, std::vector<JSAMPLE>& row)
{
    // The error manager and the jump target must both be ready before jpeg_create_compress, since
    // that call can already report an error through them.
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = leaveJpegWrite;
    if (setjmp(error.jump))
        return false;
    jpeg_create_compress(&info);
    // Given a null pointer, the library allocates the output buffer itself and enlarges it as
    // needed. The pointer and size are final only after jpeg_finish_compress, and the caller has
    // to free the buffer.
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    using Colour = JpegCoding::Colour;
    info.input_components = coding.colour == Colour::grey   ? 1
                            : coding.colour == Colour::cmyk ? 4
                                                            : 3;
    info.in_color_space = coding.colour == Colour::grey   ? JCS_GRAYSCALE
                          : coding.colour == Colour::cmyk ? JCS_CMYK
                                                          : JCS_RGB;
    // The defaults depend on in_color_space, so it is set first; RGB input, for one, is stored as
    // YCbCr. The call also resets quality, sampling and scan layout, so every choice from the
    // coding has to follow it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, coding.quality, TRUE);
    // Only the brightness component gets the factors; the two colour components keep their default
    // of 1 × 1. A sampling of 2 × 1 thus means two brightness samples across for each colour
    // sample.
    if (coding.colour == Colour::ycbcr) {
        info.comp_info[0].h_samp_factor = coding.sampling.width();
        info.comp_info[0].v_samp_factor = coding.sampling.height();
    }
    if (coding.progressive)
        jpeg_simple_progression(&info);
    info.restart_in_rows = coding.restartRows;
    jpeg_start_compress(&info, TRUE);
    // Extra markers are accepted only between jpeg_start_compress and the first scan line, so this
    // block cannot move up or down.
    if (!exif.isEmpty()) {
        const QByteArray payload = QByteArray("Exif\0\0", 6) + exif;
        jpeg_write_marker(&info, JPEG_APP0 + 1,
                          reinterpret_cast<const JOCTET*>(payload.constData()),
                          unsigned(payload.size()));
    }
    // One line of interleaved samples, reused for every row: a CMYK picture 64 pixels wide needs
    // 64 * 4 = 256.
    row.resize(std::size_t(rgb.width()) * std::size_t(info.input_components));
    // jpeg_write_scanlines advances next_scanline, and that is what ends the loop.
    while (info.next_scanline < info.image_height) {
        const auto* pixels =
            reinterpret_cast<const QRgb*>(rgb.constScanLine(int(info.next_scanline)));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = pixels[x];
            JSAMPLE* at = &row[std::size_t(x) * std::size_t(info.input_components)];
            if (coding.colour == Colour::grey) {
                // A plain mean, not weighted brightness: pure red (255, 0, 0) becomes 85.
                at[0] = JSAMPLE((qRed(p) + qGreen(p) + qBlue(p)) / 3);
            } else {
                // Inverted CMYK (no black ink) stores red, green and blue as they are.
                at[0] = JSAMPLE(qRed(p));
                at[1] = JSAMPLE(qGreen(p));
                at[2] = JSAMPLE(qBlue(p));
                if (coding.colour == Colour::cmyk)
                    at[3] = 255;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

bool writeCodedJpeg(const QString& path, const QImage& image, const JpegCoding& coding,
                    const ExifFields& exif)
{
    if (image.isNull())
        return false;
    // encodeCoded reads each scan line as an array of QRgb, which needs this format whatever the
    // caller passed.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QByteArray block = exifBlock(exif);
    // Zeroed so that jpeg_destroy_compress below finds a null memory manager, and does nothing, if
    // the struct was never fully set up.
    jpeg_compress_struct info{};
    JpegWriteError error{};
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    std::vector<JSAMPLE> row;
    const bool encoded = encodeCoded(rgb, coding, block, info, error, out, outSize, row);
    jpeg_destroy_compress(&info);
    // Copies the encoded data, because the library's buffer is released on the next line. If
    // nothing was allocated, out is still null and free ignores it.
    const QByteArray bytes =
        encoded ? QByteArray(reinterpret_cast<const char*>(out), qsizetype(outSize)) : QByteArray();
    std::free(out);
    return !bytes.isEmpty() && writeBytes(path, bytes);
}

// The image is encoded in its own format without a conversion, so an alpha channel is kept.
// Nothing touches the disk unless the encoding worked.
bool writePng(const QString& path, const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    return writer.write(image) && writeBytes(path, bytes);
}

bool writeHeic(const QString& path, const QImage& image, const ExifFields& exif, int quality,
               int thumbnailMaxPixelSize)
{
#if defined(__SANITIZE_ADDRESS__)
    // The HEVC encoder keeps a few allocations for the life of the process.
    __lsan_disable();
#endif
    const QByteArray bytes =
        ImageIo::encodeHeic(image, quality, exifBlock(exif), thumbnailMaxPixelSize);
#if defined(__SANITIZE_ADDRESS__)
    // Leak tracking is off for the encoder call alone and must be switched on again before any
    // return, or later leaks in the same thread would go unreported.
    __lsan_enable();
#endif
    return !bytes.isEmpty() && writeBytes(path, bytes);
}

// The result is 523 bytes: an 11-byte start and 512 bytes of noise. The segment length of 16
// promises more header than is given, so a reader takes the rest of it from the noise.
QByteArray corruptJpegBytes()
{
    QByteArray bytes("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11);
    // The noise is the same in every run and starts 7, 138, 13. As 131 is odd, 256 steps go
    // through every byte value once, so the loop covers them all twice.
    for (int i = 0; i < 512; ++i)
        bytes.append(char((i * 131 + 7) & 0xFF));
    return bytes;
}

bool writeDng(const QString& path, const DngFields& f)
{
    // The colour mosaic repeats in cells of 2 × 2 pixels, so odd or smaller sizes would cut a cell
    // and are refused before anything is written.
    if (f.width < 2 || f.height < 2 || f.width % 2 || f.height % 2)
        return false;
    // RGGB mosaic of a smooth picture, 16-bit samples.
    const QImage picture = patternImage(f.width, f.height);
    QByteArray cfa;
    cfa.reserve(qsizetype(f.width) * f.height * 2);
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            const QRgb p = picture.pixel(x, y);
            // Example: x = 3, y = 1 gives 1 * 2 + 1 = 3, a blue sample; x = 2, y = 0 gives 0, a
            // red one.
            const int channel = (y % 2) * 2 + (x % 2); // 0 R, 1 G, 2 G, 3 B
            const int v = channel == 0 ? qRed(p) : channel == 3 ? qBlue(p) : qGreen(p);
            // The brightest value, 255 * 16 = 4080, stays under the white level of 4095 given
            // below. It is stored high byte first, as 0x0F 0xF0, to match the big-endian file.
            const int sample = v * 16; // 12 bits used
            cfa.append(char(sample >> 8)).append(char(sample & 0xFF));
        }
    }
    auto raw = std::make_shared<TiffIfd>();
    raw->longs(0x00FE, {0});
    raw->longs(0x0100, {std::uint32_t(f.width)});
    raw->longs(0x0101, {std::uint32_t(f.height)});
    raw->shorts(0x0102, {16});
    raw->shorts(0x0103, {1});
    raw->shorts(0x0106, {32803});
    raw->shorts(0x0115, {1});
    // As many rows per strip as the picture has, so all the samples form one strip and a single
    // offset and length describe them.
    raw->longs(0x0116, {std::uint32_t(f.height)});
    raw->blob(0x0111, 0x0117, cfa);
    // The cell size and its colours (0 red, 1 green, 2 blue) must agree with the channel order
    // used in the loop above, or a reader would swap colours.
    raw->shorts(0x828D, {2, 2});
    raw->bytes(0x828E, {0, 1, 1, 2});
    raw->shorts(0xC61A, {0});   // BlackLevel
    raw->longs(0xC61D, {4095}); // WhiteLevel

    // Without a preview the raw directory is the root and also receives the camera tags below.
    // With one, root is pointed at a new directory and raw becomes its child, so the tags land
    // beside the preview.
    auto root = raw;
    if (f.previewSize) {
        // Seed 3 makes the preview differ from the raw picture, which uses seed 0, so a test can
        // tell which of them was decoded.
        const QImage preview = patternImage(f.previewSize->width(), f.previewSize->height(), 3)
                                   .convertToFormat(QImage::Format_RGB888);
        QByteArray rgb;
        // Copied line by line because QImage pads each line to a multiple of 4 bytes: 33 pixels
        // take 99 bytes but occupy 100.
        for (int y = 0; y < preview.height(); ++y)
            rgb.append(reinterpret_cast<const char*>(preview.constScanLine(y)),
                       preview.width() * 3);
        root = std::make_shared<TiffIfd>();
        root->longs(0x00FE, {1});
        root->longs(0x0100, {std::uint32_t(preview.width())});
        root->longs(0x0101, {std::uint32_t(preview.height())});
        root->shorts(0x0102, {8, 8, 8});
        root->shorts(0x0103, {1});
        root->shorts(0x0106, {2});
        root->shorts(0x0115, {3});
        root->longs(0x0116, {std::uint32_t(preview.height())});
        root->blob(0x0111, 0x0117, rgb);
        root->subIfd(0x014A, raw);
    }
    root->ascii(0x010F, f.make);
    root->ascii(0x0110, f.model);
    root->shorts(0x0112, {f.orientation});
    root->bytes(0xC612, {1, 4, 0, 0}); // DNGVersion
    root->bytes(0xC613, {1, 1, 0, 0}); // DNGBackwardVersion
    root->ascii(0xC614, f.make + QLatin1Char(' ') + f.model);
    root->srationals(0xC621, {1.0, 0, 0, 0, 1.0, 0, 0, 0, 1.0}); // ColorMatrix1
    root->rationals(0xC628, {0.5, 1.0, 0.7});                    // AsShotNeutral
    root->shorts(0xC65A, {21});                                  // CalibrationIlluminant1: D65
    return writeBytes(path, TiffWriter::write(*root));
}

bool ffmpegAvailable()
{
    return !ffmpegProgram().isEmpty();
}

namespace {

// Runs the command to its end and returns true only for a normal exit with code 0. The fixed
// options come first and keep it from waiting for an answer: it does not read standard input and
// overwrites an existing output unasked.
bool runFfmpeg(const QStringList& args)
{
    const QString ffmpeg = ffmpegProgram();
    if (ffmpeg.isEmpty())
        return false;
    QStringList all{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                    QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-y")};
    all += args;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(ffmpeg, all);
    // Gives up after two minutes. It also fails at once when the program could not be started; the
    // second wait collects a killed process before the QProcess object is destroyed.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

bool writeVideo(const QString& path, const VideoFields& f)
{
    if (!ffmpegAvailable())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The intermediate name ends in the same extension, so ffmpeg picks the same container in both
    // passes: a.mov is first written as a.mov.encoded.mov.
    const QString ext = QFileInfo(path).suffix().toLower();
    // Encoding, then a stream copy that sets the metadata: the command takes a track's
    // rotation only when copying.
    const QString encoded = path + QStringLiteral(".encoded.") + ext;
    // Each arg call fills the lowest number left, not the next place in the text, so the rate
    // comes last here although it stands before the duration. The defaults give
    // testsrc=size=64x48:rate=10:duration=1.000.
    QStringList encode{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("testsrc=size=%1x%2:rate=%4:duration=%3")
                           .arg(f.width)
                           .arg(f.height)
                           .arg(f.seconds, 0, 'f', 3)
                           .arg(f.rate)};
    // The tone is a second input. ffmpeg applies options to the file named after them, so all
    // inputs must precede the codec options meant for the output.
    if (!f.audioCodec.isEmpty())
        encode << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
               << QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1")
                      .arg(f.seconds, 0, 'f', 3)
               << QStringLiteral("-c:a") << f.audioCodec;
    if (!f.codec.isEmpty()) {
        encode << QStringLiteral("-c:v") << f.codec;
        // x265 has a log level of its own, so the general one given in runFfmpeg does not quiet
        // it.
        if (f.codec == QLatin1String("libx265"))
            encode << QStringLiteral("-x265-params") << QStringLiteral("log-level=error");
    } else if (ext == QLatin1String("webm"))
        encode << QStringLiteral("-c:v") << QStringLiteral("libvpx") << QStringLiteral("-b:v")
               << QStringLiteral("200k");
    else
        encode << QStringLiteral("-c:v") << QStringLiteral("mpeg4") << QStringLiteral("-q:v")
               << QStringLiteral("5");
    // Changes only the stated shape of the pixels; the picture keeps its width and height in
    // samples.
    if (f.pixelAspect)
        encode << QStringLiteral("-vf") << QStringLiteral("setsar=") + *f.pixelAspect;
    encode << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << encoded;
    if (!runFfmpeg(encode))
        return false;

    QStringList remux{QStringLiteral("-i"), encoded, QStringLiteral("-c"), QStringLiteral("copy")};
    if (f.creationTime)
        remux << QStringLiteral("-metadata")
              << QStringLiteral("creation_time=") +
                     f.creationTime->toUTC().toString(Qt::ISODateWithMs);
    if (f.iso6709Location)
        remux << QStringLiteral("-metadata") << QStringLiteral("location=") + *f.iso6709Location;
    if (f.make)
        remux << QStringLiteral("-metadata") << QStringLiteral("make=") + *f.make;
    if (f.model)
        remux << QStringLiteral("-metadata") << QStringLiteral("model=") + *f.model;
    // Example: 90 clockwise is written as 270, 450 is reduced to 90 and also gives 270, and -90
    // gives (360 + 90) % 360 = 90. Full turns write nothing.
    if (f.rotationDegrees % 360 != 0) {
        // This command version reads the "rotate" value counterclockwise.
        const int counterClockwise = ((360 - f.rotationDegrees % 360) % 360);
        remux << QStringLiteral("-metadata:s:v:0")
              << QStringLiteral("rotate=%1").arg(counterClockwise);
    }
    if (f.tag)
        remux << QStringLiteral("-tag:v") << *f.tag;
    // Each flag brings its own plus sign, so joining them without a separator gives one valid
    // value such as +faststart+use_metadata_tags.
    QStringList movieFlags;
    if (f.indexFirst)
        movieFlags << QStringLiteral("+faststart");
    if (f.fragmented)
        movieFlags << QStringLiteral("+frag_keyframe+empty_moov");
    if (f.appleCreationDate)
        remux << QStringLiteral("-metadata")
              << QStringLiteral("com.apple.quicktime.creationdate=") + *f.appleCreationDate;
    // Without this flag the MP4 and MOV writer keeps only the metadata keys it knows, and the
    // creation date's key would be lost.
    if (f.appleCreationDate || f.keyTable)
        movieFlags << QStringLiteral("+use_metadata_tags");
    if (!movieFlags.isEmpty())
        remux << QStringLiteral("-movflags") << movieFlags.join(QString());
    remux << path;
    const bool ok = runFfmpeg(remux);
    // The intermediate file goes whether or not the copy worked, so ok is taken first.
    QFile::remove(encoded);
    return ok && QFileInfo(path).size() > 0;
}

// Without an identifier this is just writeVideo. Otherwise the movie is made under a temporary
// name and copied once more, with the identifier added to its key table.
bool writeLiveMovie(const QString& path, const VideoFields& fields,
                    const std::optional<QString>& contentIdentifier)
{
    if (!contentIdentifier)
        return writeVideo(path, fields);
    const QString plain = path + QStringLiteral(".plain.mov");
    if (!writeVideo(plain, fields))
        return false;
    // The container is forced to mov, so the extension of path plays no part in this pass.
    const bool ok =
        runFfmpeg({QStringLiteral("-i"), plain, QStringLiteral("-c"), QStringLiteral("copy"),
                   QStringLiteral("-metadata"),
                   QStringLiteral("com.apple.quicktime.content.identifier=") + *contentIdentifier,
                   QStringLiteral("-movflags"), QStringLiteral("+use_metadata_tags"),
                   QStringLiteral("-f"), QStringLiteral("mov"), path});
    QFile::remove(plain);
    return ok && QFileInfo(path).size() > 0;
}

} // namespace orvanta::test
