// Every reader of media files on things that are not regular files but are named like photos:
// a FIFO (opening it blocks until a writer comes), a link to /dev/zero (it never ends) and a
// local socket. Each must give nothing, at once.
#include "platform/exif_reader.h"
#include "platform/heif_image.h"
#include "platform/image_io.h"
#include "platform/photos/photo_file_facts.h"
#include "platform/photos/video_poster_frame.h"
#include "platform/raw_image.h"
#include "platform/video_io.h"
#include "support/file_tree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace orvanta;
using namespace std::chrono_literals;

namespace {

struct Reader {
    const char* name;
    // True when the reader gave nothing, as it must.
    std::function<bool(const QString& path)> givesNothing;
};

const Reader kReaders[] = {
    {"properties", [](const QString& p) { return !ImageIo::properties(p); }},
    {"thumbnail", [](const QString& p) { return ImageIo::thumbnail(p, 64).isNull(); }},
    {"decoded thumbnail",
     [](const QString& p) { return ImageIo::decodedThumbnail(p, 64).isNull(); }},
    {"decode", [](const QString& p) { return ImageIo::decode(p).isNull(); }},
    {"EXIF", [](const QString& p) { return !readExif(p, 64); }},
    {"XMP rating", [](const QString& p) { return !readXmpRating(p); }},
    {"HEIF", [](const QString& p) { return !heifFacts(p); }},
    {"raw facts", [](const QString& p) { return !rawFacts(p); }},
    {"raw preview", [](const QString& p) { return !rawPreview(p); }},
    {"raw decode", [](const QString& p) { return rawDecode(p, true).isNull(); }},
    {"video", [](const QString& p) { return !VideoIo::probe(p); }},
    {"poster frame", [](const QString& p) { return videoPosterFrame(p, 64).isNull(); }},
    {"library probe", [](const QString& p) { return probePhotoFile(p, false).pixelWidth == 0; }},
    {"library video probe",
     [](const QString& p) { return probePhotoFile(p, true).pixelWidth == 0; }},
};

TEST(SpecialFiles, NoReaderBlocksOnAFifoReadsADeviceOrTakesASocket)
{
    test::FileTree tree;
    const QStringList paths = {tree.fifo("photo.jpg"), tree.symlink("zero.jpg", "/dev/zero"),
                               tree.socket("socket.mov")};
    for (const QString& path : paths) {
        for (const Reader& reader : kReaders) {
            // Shared with the thread, which outlives the test if the reader hangs.
            auto nothing = std::make_shared<std::atomic<bool>>(false);
            const bool finished = test::finishesWithin(
                20s, [path, nothing, read = reader.givesNothing] { *nothing = read(path); });
            EXPECT_TRUE(finished) << reader.name << " hangs on " << path.toStdString();
            if (finished) {
                EXPECT_TRUE(*nothing) << reader.name << " read " << path.toStdString();
            }
        }
    }
}

} // namespace
