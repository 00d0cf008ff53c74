/*
 * Sets up the fuzz target for HEIF containers. The seeds come from the application's own HEIC
 * writer, and the dictionary adds box types and raw integers. Each input is held in a memory file,
 * its box layout is read straight from the bytes, and the picture code is then asked for
 * properties and for a thumbnail by path and by data. The check compares these answers with each
 * other and with the size asked for. The check and the summary share one tally.
 */
#include "platform/heif_items.h"
#include "platform/image_io.h"
#include "support/fixtures.h"
#include "support/heif_grid.h"
#include "support/memory_file.h"
#include "support/reader_fuzz.h"

#include <algorithm>
#include <memory>

namespace orvanta::test {

namespace {

constexpr int kSide = 48; // the thumbnails asked for

struct HeifTally {
    std::int64_t read = 0;     // properties answered
    std::int64_t pictures = 0; // thumbnails made
    std::int64_t refused = 0;  // over the item limits
};

QList<QByteArray> heifSeeds()
{
    ExifFields exif = cameraExif();
    exif.orientation = 6;
    exif.gps = GpsFix{48.8584, QStringLiteral("N"), 2.2945, QStringLiteral("E"), 35.0};
    QList<QByteArray> seeds{
        ImageIo::encodeHeic(patternImage(64, 48, 1), 50),
        ImageIo::encodeHeic(patternImage(48, 40, 2, true), 50),
        ImageIo::encodeHeic(patternImage(96, 64, 3), 50, exifBlock(exif), 32),
        gridHeic(patternImage(64, 64, 4), 3, 2),
    };
    // An empty seed gives the mutator nothing to work on; gridHeic, for one, returns empty when
    // its tile cannot be coded.
    seeds.removeAll(QByteArray());
    return seeds;
}

QList<QByteArray> heifDictionary()
{
    QList<QByteArray> words;
    for (const char* word :
         {"ftyp", "heic", "mif1", "meta", "hdlr", "pict", "pitm", "iinf", "infe", "iloc", "iref",
          "dimg", "thmb", "cdsc", "auxl", "iprp", "ipco", "ipma", "ispe", "hvcC", "irot", "imir",
          "clap", "pixi", "colr", "auxC", "grid", "hvc1", "Exif", "mime", "idat", "mdat", "free"})
        words.append(word);
    // These are decoded to raw bytes, so "0000ffff" adds four bytes to the dictionary and not
    // eight characters.
    for (const char* hex : {"00000000", "00000001", "0000ffff", "ffffffff", "7fffffff", "2710",
                            "ffff", "0063", "00000040", "0100", "81", "02", "0000000100000000"})
        words.append(QByteArray::fromHex(hex));
    return words;
}

// Returns an empty text when everything held, else the first rule that was broken. The order
// matters: the layout verdict must be known before the answers of the picture code can be judged.
QString checkHeif(const QByteArray& input, const MemoryFile& memory, HeifTally* tally)
{
    const std::optional<QString> path = memory.holding(input);
    if (!path)
        return QStringLiteral("the input could not be put in memory");
    const std::optional<HeifLayout> layout = readHeifLayout(
        [&](std::int64_t offset, qsizetype length) {
            // The offset is tested before it is narrowed to qsizetype. A read over the end comes
            // back short: with 100 bytes of input, offset 90 and length 20 give 10 bytes, and
            // offset 100 gives none.
            return offset < 0 || offset >= input.size() ? QByteArray()
                                                        : input.mid(qsizetype(offset), length);
        },
        input.size());
    // A layout that cannot be read at all is not counted as refused, so such an input is held only
    // to the size rules below.
    const bool refused = layout && !heifLayoutRefusal(*layout).isEmpty();

    const std::optional<ImageProperties> properties = ImageIo::properties(*path);
    const QImage thumbnail = ImageIo::thumbnail(*path, kSide);
    const QImage fromData = ImageIo::decodedThumbnail(input, kSide);
    // The rule runs one way: a refused container must get no answer from any of the three calls,
    // while an accepted one may still fail to decode.
    if (refused && (properties || !thumbnail.isNull() || !fromData.isNull()))
        return QStringLiteral("a container over the item limits was read");
    if (properties) {
        const qint64 width = properties->values.value(ImagePropertyKey::pixelWidth).toLongLong();
        const qint64 height = properties->values.value(ImagePropertyKey::pixelHeight).toLongLong();
        // Mutation can turn the input into something of another type, so the rule is kept to
        // identifiers with "hei" in them. A missing width or height converts to 0 and breaks the
        // rule as well.
        if (properties->typeIdentifier.contains(QLatin1String("hei")) &&
            (width <= 0 || height <= 0))
            return QStringLiteral("properties of a HEIF picture without its size");
    }
    for (const QImage& image : {thumbnail, fromData})
        if (!image.isNull() && std::max(image.width(), image.height()) > kSide)
            return QStringLiteral("a thumbnail of %1 × %2 for %3 asked")
                .arg(image.width())
                .arg(image.height())
                .arg(kSide);
    // Reached only when every rule held, so a failing input is not in the counts. A picture counts
    // when the thumbnail by path succeeded, whatever the one from data gave.
    if (tally) {
        tally->read += properties ? 1 : 0;
        tally->pictures += thumbnail.isNull() ? 0 : 1;
        tally->refused += refused ? 1 : 0;
    }
    return {};
}

} // namespace

FuzzTarget heifFuzzTarget()
{
    FuzzTarget target;
    target.name = QStringLiteral("heif");
    target.seeds = heifSeeds();
    target.dictionary = heifDictionary();
    // Both objects must outlive this function, and std::function needs closures that can be
    // copied, hence shared pointers. The one memory file is used again for each input.
    auto memory = std::make_shared<MemoryFile>();
    auto tally = std::make_shared<HeifTally>();
    target.check = [memory, tally](const QByteArray& input) {
        return checkHeif(input, *memory, tally.get());
    };
    target.summary = [tally] {
        return QStringLiteral("%1 read, %2 with a thumbnail, %3 refused by their item boxes")
            .arg(tally->read)
            .arg(tally->pictures)
            .arg(tally->refused);
    };
    return target;
}

} // namespace orvanta::test
