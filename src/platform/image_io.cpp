#include "platform/image_io.h"

#include "platform/native_libraries.h"

#include "platform/apple_maker_note.h"
#include "platform/decode_budget.h"
#include "platform/decode_limits.h"
#include "platform/exif_reader.h"
#include "platform/heap_trim.h"
#include "platform/heif_image.h"
#include "platform/icc_profile.h"
#include "platform/image_orientation.h"
#include "platform/image_type.h"
#include "platform/jpeg_header.h"
#include "platform/raw_image.h"
#include "platform/regular_file.h"
#include "platform/vector_code_lock.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <vips/vips.h>
// After vips.h, which it needs.
#include <vips/vector.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace orvanta {

namespace {

// Every decode, JPEG thumbnails shrunk while loading included, refuses what its header claims
// beyond the one pixel limit.
bool tooLarge(qint64 width, qint64 height)
{
    return exceedsDecodeLimit(width, height);
}

// An embedded preview stands for the image only when it shows the same picture: its aspect
// ratio is the image's, within 2 % or within the preview's rounding to whole pixels. Editors
// that turn or crop the pixels often leave the old preview behind. Both sizes as stored.
bool previewAgrees(QSize preview, QSize image)
{
    if (preview.isEmpty() || image.isEmpty())
        return false;
    const double expectedHeight = double(image.height()) * preview.width() / image.width();
    const double expectedWidth = double(image.width()) * preview.height() / image.height();
    const auto near = [](double actual, double expected) {
        return std::abs(actual - expected) <= std::max(1.0, 0.02 * expected);
    };
    return near(preview.height(), expectedHeight) || near(preview.width(), expectedWidth);
}

// The image library starts at the first picture read through it, so that a program that reads
// none (the exact-duplicate road, say) never loads its modules. The threads a decode may use
// are kept until then.
std::mutex g_vipsMutex;
std::atomic<bool> g_vipsStarted = false;
int g_threadsPerDecode = 0; // 0: the library's own count

// False when the image library cannot be used (reported once by NativeLibraries): the picture
// is then not read, and the caller answers as for a file it cannot decode.
bool ensureVips()
{
    // Asked every time, so that a library missing is never called, however it was found out.
    if (!NativeLibraries::available(NativeLibrary::imageLibrary))
        return false;
    if (g_vipsStarted.load(std::memory_order_acquire))
        return true;
    std::lock_guard lock(g_vipsMutex);
    if (g_vipsStarted.load(std::memory_order_relaxed))
        return true;
    vips_init("orvanta");
    // Loaders that were never meant for outside files stay off.
    vips_block_untrusted_set(TRUE);
    // Decoded images are never kept between calls.
    vips_cache_set_max(0);
    vips_cache_set_max_mem(0);
    vips_leak_set(FALSE);
    // liborc frees run-time compiled vector code without a lock, and many resizes at once
    // crashed there. With every compile and free behind our lock the vector paths are safe;
    // without it the plain C paths give all but the same images, only slower.
    vips_vector_set_enabled(vectorCodeIsLocked() ? TRUE : FALSE);
    if (g_threadsPerDecode > 0)
        vips_concurrency_set(g_threadsPerDecode);
    g_vipsStarted.store(true, std::memory_order_release);
    return true;
}

// libvips sets VIPSHOME (its install prefix) in the process environment as it starts, unless it
// is set already, and a thread reading the environment meanwhile (every thread does as it
// starts) can crash. Setting it while the program loads, before main and before any thread, lets
// the library start later on any thread without touching the environment. The buffer sizes are
// set then too, before the threads start.
[[maybe_unused]] const bool g_vipsHomeAtLoad =
    (setenv("VIPSHOME", ORVANTA_VIPS_PREFIX, 0), mapLargeBuffers(), true);

struct GObjectDeleter {
    void operator()(void* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
using VipsImagePtr = std::unique_ptr<VipsImage, GObjectDeleter>;
using VipsSourcePtr = std::unique_ptr<VipsSource, GObjectDeleter>;

// A source over the file's descriptor, so that the path is never read as "name[options]" nor
// opened again. The source reads from the descriptor's position, so it starts at the beginning.
VipsSourcePtr descriptorSource(const RegularFile& file)
{
    if (!ensureVips())
        return nullptr;
    file.rewind();
    return VipsSourcePtr(vips_source_new_from_descriptor(file.descriptor()));
}

VipsSourcePtr memorySource(const QByteArray& data)
{
    if (!ensureVips() || data.isEmpty())
        return nullptr;
    // The source refers to the bytes without copying; callers keep `data` alive meanwhile.
    return VipsSourcePtr(vips_source_new_from_memory(data.constData(), size_t(data.size())));
}

QImage toQImage(VipsImage* in)
{
    if (!in)
        return {};
    VipsImagePtr image(in);
    g_object_ref(in);
    if (vips_image_get_interpretation(image.get()) != VIPS_INTERPRETATION_sRGB ||
        vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR) {
        VipsImage* srgb = nullptr;
        if (vips_colourspace(image.get(), &srgb, VIPS_INTERPRETATION_sRGB, nullptr) != 0)
            return {};
        image.reset(srgb);
        if (vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR) {
            VipsImage* cast = nullptr;
            if (vips_cast_uchar(image.get(), &cast, nullptr) != 0)
                return {};
            image.reset(cast);
        }
    }
    int bands = vips_image_get_bands(image.get());
    if (bands > 4) {
        VipsImage* four = nullptr;
        if (vips_extract_band(image.get(), &four, 0, "n", 4, nullptr) != 0)
            return {};
        image.reset(four);
        bands = 4;
    }
    if (bands != 3 && bands != 4)
        return {};
    const int width = vips_image_get_width(image.get());
    const int height = vips_image_get_height(image.get());
    size_t size = 0;
    void* memory = vips_image_write_to_memory(image.get(), &size);
    if (!memory)
        return {};
    std::unique_ptr<void, decltype(&g_free)> owned(memory, &g_free);
    const qsizetype row = qsizetype(width) * bands;
    if (size < size_t(row) * size_t(height))
        return {};
    QImage result(width, height, bands == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (result.isNull())
        return {};
    for (int y = 0; y < height; ++y)
        std::memcpy(result.scanLine(y), static_cast<const char*>(memory) + qsizetype(y) * row, row);
    return result;
}

QImage fitWithin(const QImage& image, int maxPixelSize)
{
    if (image.isNull() || (image.width() <= maxPixelSize && image.height() <= maxPixelSize))
        return image;
    return image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// An embedded preview (encoded bytes) scaled to fit, without looking at its own orientation;
// null when it does not show the picture of an image of `imageSize` (as stored) or claims more
// pixels than are ever decoded. Previews are small JPEGs: the platform's reader decodes them an
// order of magnitude faster than setting up a decoder pipeline, and shrinks while decoding.
QImage previewThumbnail(const QByteArray& bytes, int maxPixelSize, QSize imageSize)
{
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        reader.setAutoTransform(false);
        const QSize size = reader.size();
        if (size.isValid() && !size.isEmpty()) {
            if (!previewAgrees(size, imageSize) || tooLarge(size.width(), size.height()))
                return {};
            if (size.width() > maxPixelSize || size.height() > maxPixelSize)
                reader.setScaledSize(size.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio)
                                         .expandedTo(QSize(1, 1)));
            const QImage image = reader.read();
            if (!image.isNull())
                return fitWithin(image, maxPixelSize);
        }
    }
    if (!ensureVips())
        return {};
    VipsImage* header = vips_image_new_from_buffer(bytes.constData(), size_t(bytes.size()), "",
                                                   "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!header) {
        vips_error_clear();
        return {};
    }
    const QSize size(vips_image_get_width(header), vips_image_get_height(header));
    g_object_unref(header);
    if (!previewAgrees(size, imageSize) || tooLarge(size.width(), size.height()))
        return {};
    VipsImage* out = nullptr;
    if (vips_thumbnail_buffer(const_cast<char*>(bytes.constData()), size_t(bytes.size()), &out,
                              maxPixelSize, "height", maxPixelSize, "size", VIPS_SIZE_DOWN,
                              "no_rotate", TRUE, nullptr) != 0) {
        vips_error_clear();
        return {};
    }
    VipsImagePtr owned(out);
    return toQImage(out);
}

struct Source {
    std::optional<RegularFile> file; // one of file
    QByteArray data;                 // or data
    QString suffix;                  // lower-case extension of a file
    QByteArray head;
    ImageKind kind = ImageKind::unknown;

    VipsSourcePtr vipsSource() const { return file ? descriptorSource(*file) : memorySource(data); }
};

Source describe(const QString& path)
{
    Source s;
    s.file = RegularFile::open(path);
    if (!s.file)
        return s; // unknown: nothing is read from what is not a regular file
    s.suffix = QFileInfo(path).suffix().toLower();
    s.head = s.file->readAt(0, 64);
    s.kind = sniffImageKind(s.head, s.suffix);
    return s;
}

Source describe(const QByteArray& data)
{
    Source s;
    s.data = data;
    s.head = data.left(64);
    s.kind = sniffImageKind(s.head, {});
    return s;
}

// The platform's own readers for what the decoder library does not open (BMP and the like),
// reading the source's descriptor or data.
class QtReader {
public:
    explicit QtReader(const Source& s)
    {
        if (s.file) {
            s.file->rewind();
            m_file.open(s.file->descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
            m_reader.setDevice(&m_file);
            m_reader.setFormat(s.suffix.toLatin1());
        } else {
            m_buffer.setData(s.data);
            m_buffer.open(QIODevice::ReadOnly);
            m_reader.setDevice(&m_buffer);
        }
    }
    QImageReader& operator*() { return m_reader; }
    QImageReader* operator->() { return &m_reader; }

private:
    QFile m_file;
    QBuffer m_buffer;
    QImageReader m_reader;
};

QImage qtRead(const Source& s, int maxPixelSize)
{
    QtReader reader(s);
    reader->setAutoTransform(true);
    const QSize size = reader->size();
    if (size.isValid() && tooLarge(size.width(), size.height()))
        return {};
    if (maxPixelSize > 0 && size.isValid() &&
        (size.width() > maxPixelSize || size.height() > maxPixelSize))
        reader->setScaledSize(size.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio));
    QImage image = reader->read();
    return maxPixelSize > 0 ? fitWithin(image, maxPixelSize) : image;
}

// HEIF through the container library, as the picture shows: the container's rotation applies,
// an EXIF orientation that disagrees with it does not.
QImage heifImage(const Source& s, int maxPixelSize, bool embeddedThumbnail)
{
    HeifPictureRequest request;
    request.maxPixelSize = maxPixelSize;
    request.threads = vips_concurrency_get();
    if (embeddedThumbnail)
        request.thumbnailAgrees = previewAgrees;
    return s.file ? heifPicture(*s.file, request) : heifPicture(s.data, request);
}

QImage vipsDecodedThumbnail(const Source& s, int maxPixelSize)
{
    {
        // The header first: what it claims decides whether the pixels are decoded at all.
        VipsSourcePtr source = s.vipsSource();
        VipsImage* header = source ? vips_image_new_from_source(source.get(), "", "access",
                                                                VIPS_ACCESS_SEQUENTIAL, nullptr)
                                   : nullptr;
        if (!header) {
            vips_error_clear();
            return {};
        }
        VipsImagePtr owned(header);
        if (tooLarge(vips_image_get_width(header), vips_image_get_height(header)))
            return {};
    }
    VipsSourcePtr source = s.vipsSource();
    if (!source)
        return {};
    VipsImage* out = nullptr;
    if (vips_thumbnail_source(source.get(), &out, maxPixelSize, "height", maxPixelSize, "size",
                              VIPS_SIZE_DOWN, nullptr) != 0) {
        vips_error_clear();
        return {};
    }
    VipsImagePtr owned(out);
    return toQImage(out);
}

QImage vipsDecode(const Source& s)
{
    VipsSourcePtr source = s.vipsSource();
    if (!source)
        return {};
    // Random access: turning an image upright reads its rows out of order.
    VipsImage* loaded =
        vips_image_new_from_source(source.get(), "", "access", VIPS_ACCESS_RANDOM, nullptr);
    if (!loaded) {
        vips_error_clear();
        return {};
    }
    VipsImagePtr image(loaded);
    if (tooLarge(vips_image_get_width(loaded), vips_image_get_height(loaded)))
        return {};
    VipsImage* upright = nullptr;
    if (vips_autorot(loaded, &upright, nullptr) != 0) {
        vips_error_clear();
        return {};
    }
    VipsImagePtr owned(upright);
    return toQImage(upright);
}

bool vipsCanLoad(const Source& s)
{
    VipsSourcePtr source = s.vipsSource();
    if (!source)
        return false;
    const bool known = vips_foreign_find_load_source(source.get()) != nullptr;
    vips_error_clear();
    return known;
}

// A JPEG of at most this many pixels a side (and bytes) is decoded as an embedded preview is:
// for so small a picture, setting up the pipeline costs fifty times the decode. Larger ones keep
// the pipeline, whose measures (blur, features) the stored ones were made with.
constexpr int kSmallJpegSide = 512;
constexpr std::int64_t kSmallJpegBytes = 256 * 1024;

// The thumbnail of a small JPEG file, upright; null when it is not one or cannot be read so.
QImage smallJpegThumbnail(const Source& s, int maxPixelSize)
{
    if (s.kind != ImageKind::jpeg || !s.file || s.file->size() > kSmallJpegBytes)
        return {};
    const std::optional<JpegHeaderFacts> header = readJpegHeader(*s.file);
    // Only three-channel and grey pictures: the platform's reader knows no colour profiles, which
    // a CMYK JPEG needs.
    if (!header || header->pixelSize.isEmpty() ||
        std::max(header->pixelSize.width(), header->pixelSize.height()) > kSmallJpegSide ||
        (header->components != 1 && header->components != 3))
        return {};
    const QByteArray bytes = s.file->readAt(0, qsizetype(s.file->size()));
    const QImage image = previewThumbnail(bytes, maxPixelSize, header->pixelSize);
    if (image.isNull())
        return {};
    return orientedImage(image, int(header->orientation.value_or(1)));
}

QImage decodedThumbnailOf(const Source& s, int maxPixelSize)
{
    if (maxPixelSize < 1)
        return {};
    if (QImage small = smallJpegThumbnail(s, maxPixelSize); !small.isNull())
        return small;
    switch (s.kind) {
    case ImageKind::cameraRaw: {
        if (!s.file)
            return {};
        // A developed raw image is the largest of all: one at a time.
        const MemoryBudget::Hold hold(decodeMemoryBudget(), decodeMemoryBudget().capacity());
        return fitWithin(rawDecode(*s.file, true), maxPixelSize);
    }
    case ImageKind::heif:
        return heifImage(s, maxPixelSize, false);
    case ImageKind::unknown:
        return {};
    default:
        break;
    }
    if (vipsCanLoad(s))
        return vipsDecodedThumbnail(s, maxPixelSize);
    return qtRead(s, maxPixelSize);
}

QImage decodeOf(const Source& s)
{
    switch (s.kind) {
    case ImageKind::cameraRaw:
        return s.file ? rawDecode(*s.file, false) : QImage();
    case ImageKind::heif:
        return heifImage(s, 0, false);
    case ImageKind::unknown:
        return {};
    default:
        break;
    }
    if (vipsCanLoad(s))
        return vipsDecode(s);
    return qtRead(s, 0);
}

// Colour and size facts from the decoder's header.
void addHeaderFacts(const Source& s, QVariantMap& values)
{
    using namespace ImagePropertyKey;
    VipsSourcePtr source = s.vipsSource();
    VipsImage* header = nullptr;
    if (source && vips_foreign_find_load_source(source.get()))
        header =
            vips_image_new_from_source(source.get(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    vips_error_clear();
    if (!header) {
        QtReader reader(s);
        const QSize size = reader->size();
        if (!size.isValid() || size.isEmpty())
            return;
        values.insert(pixelWidth, qint64(size.width()));
        values.insert(pixelHeight, qint64(size.height()));
        const QImage::Format format = reader->imageFormat();
        const bool grey = format == QImage::Format_Grayscale8 ||
                          format == QImage::Format_Grayscale16 || format == QImage::Format_Mono ||
                          format == QImage::Format_MonoLSB;
        values.insert(colorModel, grey ? QStringLiteral("Gray") : QStringLiteral("RGB"));
        values.insert(depth, qint64(format == QImage::Format_Grayscale16 ? 16 : 8));
        values.insert(hasAlpha,
                      QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha);
        return;
    }
    VipsImagePtr image(header);
    values.insert(pixelWidth, qint64(vips_image_get_width(header)));
    values.insert(pixelHeight, qint64(vips_image_get_height(header)));
    const VipsBandFormat format = vips_image_get_format(header);
    values.insert(depth,
                  qint64(format == VIPS_FORMAT_UCHAR || format == VIPS_FORMAT_CHAR     ? 8
                         : format == VIPS_FORMAT_USHORT || format == VIPS_FORMAT_SHORT ? 16
                                                                                       : 32));
    values.insert(hasAlpha, vips_image_hasalpha(header) != 0);
    switch (vips_image_get_interpretation(header)) {
    case VIPS_INTERPRETATION_B_W:
    case VIPS_INTERPRETATION_GREY16:
        values.insert(colorModel, QStringLiteral("Gray"));
        break;
    case VIPS_INTERPRETATION_CMYK:
        values.insert(colorModel, QStringLiteral("CMYK"));
        break;
    case VIPS_INTERPRETATION_LAB:
    case VIPS_INTERPRETATION_LABQ:
    case VIPS_INTERPRETATION_LABS:
        values.insert(colorModel, QStringLiteral("Lab"));
        break;
    default:
        values.insert(colorModel, QStringLiteral("RGB"));
        break;
    }
    if (vips_image_get_typeof(header, "resolution-unit")) {
        const double dpi = vips_image_get_xres(header) * 25.4;
        const double dpiY = vips_image_get_yres(header) * 25.4;
        if (std::isfinite(dpi) && dpi >= 0.5 && dpi < 1e6)
            values.insert(dpiWidth, qint64(std::llround(dpi)));
        if (std::isfinite(dpiY) && dpiY >= 0.5 && dpiY < 1e6)
            values.insert(dpiHeight, qint64(std::llround(dpiY)));
    }
    const void* icc = nullptr;
    size_t iccSize = 0;
    if (vips_image_get_typeof(header, VIPS_META_ICC_NAME) &&
        vips_image_get_blob(header, VIPS_META_ICC_NAME, &icc, &iccSize) == 0 && icc) {
        if (const auto name = iccProfileDescription(
                QByteArray(static_cast<const char*>(icc), qsizetype(iccSize))))
            values.insert(profileName, *name);
    }
}

// Which facts a caller needs: all of them, or only what the metadata states, with the
// decoder's header read only when the metadata gives no pixel size.
enum class Facts { all, metadata };

std::optional<ImageProperties> propertiesOf(const Source& s, Facts facts = Facts::all)
{
    using namespace ImagePropertyKey;
    if (s.head.isEmpty() || s.kind == ImageKind::unknown)
        return std::nullopt;
    const std::optional<HeifFacts> heif = s.kind != ImageKind::heif ? std::nullopt
                                          : s.file                  ? heifFacts(*s.file)
                                                                    : heifFacts(s.data);
    // A container the HEIF reader refuses or cannot read is not handed to the metadata library
    // either, which would walk all its items as well.
    if (s.kind == ImageKind::heif && !heif)
        return std::nullopt;
    // HEIF metadata comes from the container reader, which knows every item layout.
    const std::optional<ExifReading> exif = heif && !heif->exif.isEmpty()
                                                ? readExifBlock(heif->exif)
                                            : s.file ? readExif(*s.file)
                                                     : readExif(s.data);

    ImageProperties result;
    QVariantMap& values = result.values;
    std::optional<qint64> orientationValue = exif ? exif->orientation : std::nullopt;

    switch (s.kind) {
    case ImageKind::cameraRaw: {
        QSize size;
        if (s.file) {
            if (const std::optional<RawFacts> raw = rawFacts(*s.file)) {
                size = raw->pixelSize;
                orientationValue = raw->orientation;
            }
        }
        if (size.isEmpty() && exif)
            size = exif->pixelSize;
        if (size.isEmpty() && !exif)
            return std::nullopt;
        if (!size.isEmpty()) {
            values.insert(pixelWidth, qint64(size.width()));
            values.insert(pixelHeight, qint64(size.height()));
        }
        values.insert(depth, qint64(16));
        values.insert(hasAlpha, false);
        values.insert(colorModel, QStringLiteral("RGB"));
        break;
    }
    case ImageKind::heif: {
        if (!heif)
            return std::nullopt;
        values.insert(pixelWidth, qint64(heif->storedSize.width()));
        values.insert(pixelHeight, qint64(heif->storedSize.height()));
        values.insert(depth, qint64(heif->bitDepth));
        values.insert(hasAlpha, heif->hasAlpha);
        values.insert(colorModel, QStringLiteral("RGB"));
        if (const auto name = iccProfileDescription(heif->iccProfile))
            values.insert(profileName, *name);
        // The container's rotation decides how the image shows; an EXIF orientation that
        // disagrees with it is not what the viewer sees.
        orientationValue = heifOrientation(heif->storedSize, heif->displaySize, orientationValue);
        break;
    }
    default:
        if (facts == Facts::metadata && exif && !exif->pixelSize.isEmpty()) {
            values.insert(pixelWidth, qint64(exif->pixelSize.width()));
            values.insert(pixelHeight, qint64(exif->pixelSize.height()));
            break;
        }
        addHeaderFacts(s, values);
        if (!values.contains(pixelWidth) && !exif)
            return std::nullopt;
        break;
    }

    if (orientationValue)
        values.insert(orientation, *orientationValue);
    if (exif) {
        if (!exif->exif.isEmpty())
            values.insert(exifDictionary, exif->exif);
        if (!exif->tiff.isEmpty())
            values.insert(tiffDictionary, exif->tiff);
        if (!exif->gps.isEmpty())
            values.insert(gpsDictionary, exif->gps);
        if (!exif->makerApple.isEmpty())
            values.insert(makerAppleDictionary, exif->makerApple);
    }
    result.typeIdentifier = typeIdentifierFor(
        s.kind, s.head, exif ? exif->tiff.contains(QStringLiteral("DNGVersion")) : false, s.suffix);
    return result;
}

QByteArray withExif(const QByteArray& jpeg, const QByteArray& exif)
{
    if (exif.isEmpty())
        return jpeg;
    const QByteArray payload = QByteArray("Exif\0\0", 6) + exif;
    if (payload.size() + 2 > 0xFFFF || jpeg.size() < 2)
        return {};
    QByteArray segment;
    segment.append(char(0xFF)).append(char(0xE1));
    const int length = int(payload.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xFF));
    segment.append(payload);
    QByteArray out = jpeg;
    out.insert(2, segment); // right after the start-of-image marker
    return out;
}

} // namespace

std::optional<ImageProperties> ImageIo::properties(const QString& path)
{
    return propertiesOf(describe(path));
}

std::optional<ImageProperties> ImageIo::properties(const QByteArray& data)
{
    return propertiesOf(describe(data));
}

std::optional<ImageProperties> ImageIo::metadataProperties(const QString& path)
{
    return propertiesOf(describe(path), Facts::metadata);
}

std::optional<ImageProperties> ImageIo::itemProperties(const QString& path)
{
    using namespace ImagePropertyKey;
    const Source s = describe(path);
    // Other kinds as their metadata states them: an item needs no decoder's header, and an
    // import then never starts the image library.
    if (s.kind != ImageKind::jpeg || !s.file)
        return propertiesOf(s, Facts::metadata);
    const std::optional<JpegHeaderFacts> facts = readJpegHeader(*s.file);
    if (!facts)
        return propertiesOf(s);
    ImageProperties result;
    QVariantMap& values = result.values;
    values.insert(pixelWidth, qint64(facts->pixelSize.width()));
    values.insert(pixelHeight, qint64(facts->pixelSize.height()));
    if (facts->orientation)
        values.insert(orientation, *facts->orientation);
    if (facts->dateTimeOriginal.isValid())
        values.insert(exifDictionary,
                      QVariantMap{{QStringLiteral("DateTimeOriginal"), facts->dateTimeOriginal}});
    if (!facts->makerNote.isEmpty()) {
        const QVariantMap maker = parseAppleMakerNote(facts->makerNote);
        if (!maker.isEmpty())
            values.insert(makerAppleDictionary, maker);
    }
    result.typeIdentifier = typeIdentifierFor(s.kind, s.head, false, s.suffix);
    return result;
}

QImage ImageIo::thumbnail(const QString& path, int maxPixelSize)
{
    if (maxPixelSize < 1)
        return {};
    const Source s = describe(path);
    // Each embedded preview is compared with its image as both are stored: the orientation
    // that turns the one turns the other.
    switch (s.kind) {
    case ImageKind::unknown:
        return {};
    case ImageKind::cameraRaw:
        if (const auto preview = rawPreview(*s.file)) {
            QImage image;
            if (!preview->jpeg.isEmpty())
                image = previewThumbnail(preview->jpeg, maxPixelSize, preview->imageSize);
            else if (previewAgrees(preview->bitmap.size(), preview->imageSize))
                image = fitWithin(preview->bitmap, maxPixelSize);
            if (!image.isNull())
                return orientedImage(image, preview->orientation);
        }
        break;
    case ImageKind::heif:
        // Thumbnail and picture compared as they show, the container's turns applied to both.
        // The picture is decoded in the same reading when the thumbnail does not stand for it:
        // a container is parsed once per call.
        return heifImage(s, maxPixelSize, true);
    default:
        if (const auto exif = readExif(*s.file, maxPixelSize); exif && exif->preview) {
            QImage image = previewThumbnail(exif->preview->data, maxPixelSize, exif->pixelSize);
            if (!image.isNull())
                return orientedImage(image, int(exif->orientation.value_or(1)));
        }
        break;
    }
    return decodedThumbnailOf(s, maxPixelSize);
}

void ImageIo::setThreadsPerDecode(int threads)
{
    std::lock_guard lock(g_vipsMutex);
    g_threadsPerDecode = std::max(1, threads);
    if (g_vipsStarted.load(std::memory_order_relaxed))
        vips_concurrency_set(g_threadsPerDecode);
}

int ImageIo::threadsPerDecode()
{
    {
        std::lock_guard lock(g_vipsMutex);
        if (g_threadsPerDecode > 0)
            return g_threadsPerDecode;
    }
    if (!ensureVips())
        return 1;
    return vips_concurrency_get();
}

void ImageIo::start()
{
    ensureVips();
}

QImage ImageIo::decodedThumbnail(const QString& path, int maxPixelSize)
{
    return decodedThumbnailOf(describe(path), maxPixelSize);
}

QImage ImageIo::decodedThumbnail(const QByteArray& data, int maxPixelSize)
{
    return decodedThumbnailOf(describe(data), maxPixelSize);
}

QImage ImageIo::decode(const QString& path)
{
    return decodeOf(describe(path));
}

QImage ImageIo::decode(const QByteArray& data)
{
    return decodeOf(describe(data));
}

QByteArray ImageIo::encodeJpeg(const QImage& image, int quality, const QByteArray& exif)
{
    if (image.isNull())
        return {};
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    const QImage opaque =
        image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image;
    if (!writer.write(opaque))
        return {};
    return withExif(jpeg, exif);
}

QByteArray ImageIo::encodeHeic(const QImage& image, int quality, const QByteArray& exif,
                               int thumbnailMaxPixelSize)
{
    return encodeHeif(image, quality, exif, thumbnailMaxPixelSize);
}

bool ImageIo::isCameraRawExtension(const QString& extension)
{
    return isCameraRawSuffix(extension.toLower());
}

} // namespace orvanta
