/*
 * Builds the fuzz target that runs each input through two JPEG metadata readers and reports where
 * their answers disagree. Seeds are written as real JPEG files once, when the target is made, and
 * read back as bytes. For each input, the check puts the bytes in a memory file, opens it by path
 * and compares the two readings. The check and the summary share one tally through shared
 * pointers, which keep it alive after the function that made it has returned.
 */
#include "platform/apple_maker_note.h"
#include "platform/exif_reader.h"
#include "platform/jpeg_header.h"
#include "platform/regular_file.h"
#include "support/fixtures.h"
#include "support/memory_file.h"
#include "support/reader_fuzz.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace orvanta::test {

namespace {

struct JpegTally {
    std::int64_t headers = 0;  // answered by the header reader
    std::int64_t metadata = 0; // answered by the metadata library
    std::int64_t both = 0;
};

// Each picture is written to the same path, so its bytes must be read back before the next write
// replaces them. A picture that cannot be written or reopened is left out, so the list may be
// shorter than four, or empty.
QList<QByteArray> jpegSeeds()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.jpg"));
    ExifFields phone = cameraExif();
    phone.orientation = 6;
    phone.gps = GpsFix{48.8584, QStringLiteral("N"), 2.2945, QStringLiteral("E"), 35.0};
    phone.appleContentIdentifier = QStringLiteral("5A1B2C3D-0000-4000-8000-000000000001");
    phone.thumbnail = ExifThumbnail{QSize(32, 24), std::nullopt};
    ExifFields camera;
    camera.orientation = 3;
    camera.dateTimeOriginal = QStringLiteral("2023:07:14 18:30:05");
    camera.make = QStringLiteral("Canon");
    camera.isoSpeedRatings = {100, 200};
    JpegCoding grey;
    grey.colour = JpegCoding::Colour::grey;
    grey.progressive = true;
    grey.restartRows = 1;
    QList<QByteArray> seeds;
    const auto keep = [&](bool written) {
        QFile file(path);
        if (written && file.open(QIODevice::ReadOnly))
            seeds.append(file.readAll());
    };
    keep(writeJpeg(path, patternImage(64, 48, 1), phone, 80));
    keep(writeJpeg(path, patternImage(40, 30, 2), camera, 80));
    keep(writeJpeg(path, patternImage(24, 16, 3), {}, 80));
    keep(writeCodedJpeg(path, patternImage(32, 32, 4), grey, camera));
    return seeds;
}

QList<QByteArray> jpegDictionary()
{
    // The hex words become raw bytes, so "ffd8" adds two bytes and "457869660000" adds six with
    // its zeros kept. The two texts at the end go in as they stand.
    QList<QByteArray> words;
    for (const char* hex :
         {"ffd8",     "ffe1",     "ffc0",     "ffc2",     "ffc4",     "ffdb",     "ffda",
          "ffd9",     "ffdd",     "ffe0",     "ffee",     "ff00",     "ffff",     "457869660000",
          "49492a00", "4d4d002a", "0112",     "8769",     "9003",     "927c",     "0003",
          "0004",     "000d",     "00000001", "00000008", "ffffffff", "7fffffff", "0000"})
        words.append(QByteArray::fromHex(hex));
    words.append("Apple iOS");
    words.append("2024:01:01 00:00:00");
    return words;
}

// The capture date a photo item takes from the capture text: none for a value of another kind or
// a text that does not parse.
QDateTime captureDate(const QVariant& text)
{
    if (text.typeId() != QMetaType::QString)
        return {};
    return QDateTime::fromString(text.toString(), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

QString checkJpeg(const QByteArray& input, const MemoryFile& memory, JpegTally* tally)
{
    const std::optional<QString> path = memory.holding(input);
    if (!path)
        return QStringLiteral("the input could not be put in memory");
    const std::optional<RegularFile> file = RegularFile::open(*path);
    if (!file)
        return QStringLiteral("the input could not be opened");
    const std::optional<JpegHeaderFacts> header = readJpegHeader(*file);
    const std::optional<ExifReading> metadata = readExif(*file, 32);
    // The block parser also gets whatever follows the first Exif mark, wherever the mark stands,
    // so it is exercised even when the header reader declines the file. The explicit length 6
    // keeps the mark's two zero bytes, and mid() stops at the end of the input if fewer than
    // 0xFFFF bytes remain. Its result is dropped: the call only has to return.
    if (const qsizetype exif = input.indexOf(QByteArray("Exif\0\0", 6)); exif >= 0)
        (void)readExifBlock(input.mid(exif + 6, 0xFFFF));
    if (header) {
        if (header->pixelSize.isEmpty())
            return QStringLiteral("a header without the picture's size");
        if (!header->makerNote.isEmpty())
            (void)parseAppleMakerNote(header->makerNote);
        // The import takes these from the header, the information panel from the library.
        if (metadata && !metadata->exif.isEmpty()) {
            // An absent orientation equals only another absent one, so absent against 1 is a
            // mismatch. The message prints absent as -1.
            if (header->orientation != metadata->orientation)
                return QStringLiteral("the header's orientation %1, the library's %2")
                    .arg(header->orientation.value_or(-1))
                    .arg(metadata->orientation.value_or(-1));
            const QVariant text = metadata->exif.value(QStringLiteral("DateTimeOriginal"));
            // Dates are compared rather than texts: a missing text and one that does not parse
            // both give an invalid date, and invalid dates are equal.
            if (captureDate(header->dateTimeOriginal) != captureDate(text))
                return QStringLiteral("the header's capture text \"%1\", the library's \"%2\"")
                    .arg(header->dateTimeOriginal.toString(), text.toString());
        }
    }
    // Reached only when no check failed, so the summary leaves out inputs that broke a rule.
    if (tally) {
        tally->headers += header ? 1 : 0;
        tally->metadata += metadata ? 1 : 0;
        tally->both += header && metadata ? 1 : 0;
    }
    return {};
}

} // namespace

FuzzTarget jpegHeaderFuzzTarget()
{
    FuzzTarget target;
    target.name = QStringLiteral("jpeg_header");
    target.seeds = jpegSeeds();
    target.dictionary = jpegDictionary();
    auto memory = std::make_shared<MemoryFile>();
    auto tally = std::make_shared<JpegTally>();
    target.check = [memory, tally](const QByteArray& input) {
        return checkJpeg(input, *memory, tally.get());
    };
    target.summary = [tally] {
        return QStringLiteral(
                   "%1 read by the header reader, %2 by the metadata library, %3 by both")
            .arg(tally->headers)
            .arg(tally->metadata)
            .arg(tally->both);
    };
    return target;
}

} // namespace orvanta::test
