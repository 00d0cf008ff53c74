#include "platform/heif_image.h"

#include "platform/decode_budget.h"
#include "platform/heif_items.h"
#include "platform/heif_shrinking_decoder.h"
#include "platform/regular_file.h"

#include <QDebug>
#include <QLocale>
#include <QSet>

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

namespace orvanta {

namespace {

struct ContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct EncoderDeleter {
    void operator()(heif_encoder* e) const { heif_encoder_release(e); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using Image = std::unique_ptr<heif_image, ImageDeleter>;
using Encoder = std::unique_ptr<heif_encoder, EncoderDeleter>;

// The first Exif item of the image. Its data starts with the offset of the TIFF header.
QByteArray exifBlockOf(const heif_image_handle* handle)
{
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1)
        return {};
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size < 4 || size > (16u << 20))
        return {};
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(handle, id, data.data()).code != heif_error_Ok)
        return {};
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const quint32 offset = quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
    if (offset > size - 4)
        return {};
    return data.mid(4 + qsizetype(offset));
}

// Loads the codec plugins once, before any thread makes a context.
void ensureHeif()
{
    static std::once_flag once;
    std::call_once(once, [] {
        heif_init(nullptr);
        registerHeifShrinkingDecoder();
    });
}

// Each refused file is told once, by name and why, however often it is asked for.
void reportRefusal(const QString& name, const QString& reason)
{
    static std::mutex mutex;
    static QSet<QString> told;
    {
        std::lock_guard lock(mutex);
        if (told.size() > 1000)
            told.clear();
        if (!name.isEmpty() && !told.contains(name))
            told.insert(name);
        else if (!name.isEmpty())
            return;
    }
    qInfo().noquote() << QStringLiteral("[HEIF] %1 is not read: %2")
                             .arg(name.isEmpty() ? QStringLiteral("A picture") : name, reason);
}

// The container's layout when the library may be given it: its item boxes are read first, and a
// container that holds more than a photo does is refused before the library parses it.
std::optional<HeifLayout> admittedLayout(const HeifByteReader& read, std::int64_t size,
                                         const QString& name)
{
    std::optional<HeifLayout> layout = readHeifLayout(read, size);
    if (!layout)
        return std::nullopt; // no item boxes: nothing the library could read either
    if (const QString refusal = heifLayoutRefusal(*layout); !refusal.isEmpty()) {
        reportRefusal(name, refusal);
        return std::nullopt;
    }
    return layout;
}

HeifByteReader fileBytes(const RegularFile& file)
{
    return [&file](std::int64_t offset, qsizetype length) { return file.readAt(offset, length); };
}

HeifByteReader memoryBytes(const QByteArray& data)
{
    return [&data](std::int64_t offset, qsizetype length) {
        return offset < 0 || offset >= data.size() ? QByteArray()
                                                   : data.mid(qsizetype(offset), length);
    };
}

std::optional<HeifFacts> factsOf(heif_context* context)
{
    heif_image_handle* raw = nullptr;
    if (heif_context_get_primary_image_handle(context, &raw).code != heif_error_Ok)
        return std::nullopt;
    Handle handle(raw);
    HeifFacts facts;
    facts.displaySize = QSize(heif_image_handle_get_width(raw), heif_image_handle_get_height(raw));
    facts.storedSize =
        QSize(heif_image_handle_get_ispe_width(raw), heif_image_handle_get_ispe_height(raw));
    if (facts.storedSize.isEmpty())
        facts.storedSize = facts.displaySize;
    if (facts.displaySize.isEmpty())
        return std::nullopt;
    facts.hasAlpha = heif_image_handle_has_alpha_channel(raw) != 0;
    const int bits = heif_image_handle_get_luma_bits_per_pixel(raw);
    facts.bitDepth = bits > 8 ? 16 : 8;
    const size_t iccSize = heif_image_handle_get_raw_color_profile_size(raw);
    if (iccSize > 0 && iccSize < (64u << 20)) {
        facts.iccProfile.resize(qsizetype(iccSize));
        if (heif_image_handle_get_raw_color_profile(raw, facts.iccProfile.data()).code !=
            heif_error_Ok)
            facts.iccProfile.clear();
    }
    facts.exif = exifBlockOf(raw);
    return facts;
}

// The container read through a descriptor that was checked to be a regular file; every read
// says where it reads, so other readers of the descriptor are not disturbed. The container's
// boxes are parsed a few bytes at a time, so reads go through a buffer.
struct DescriptorReader {
    static constexpr qsizetype kBufferSize = 64 * 1024;

    explicit DescriptorReader(const RegularFile& f)
        : file(f)
        , size(f.size())
    {
    }

    bool read(void* data, size_t length)
    {
        auto* out = static_cast<char*>(data);
        while (length > 0) {
            const std::int64_t inBuffer = position - bufferStart;
            if (inBuffer >= 0 && inBuffer < buffer.size()) {
                const size_t n = std::min(length, size_t(buffer.size() - inBuffer));
                std::memcpy(out, buffer.constData() + inBuffer, n);
                out += n;
                length -= n;
                position += std::int64_t(n);
                continue;
            }
            if (length >= size_t(kBufferSize)) {
                // Large pieces (image data) bypass the buffer.
                if (length > size_t(std::numeric_limits<qsizetype>::max()) ||
                    file.read(position, out, qsizetype(length)) != qsizetype(length))
                    return false;
                position += std::int64_t(length);
                return true;
            }
            buffer.resize(kBufferSize);
            const qsizetype filled = file.read(position, buffer.data(), kBufferSize);
            if (filled <= 0) {
                buffer.clear();
                return false;
            }
            buffer.resize(filled);
            bufferStart = position;
        }
        return true;
    }

    const RegularFile& file;
    const std::int64_t size;
    std::int64_t position = 0;
    QByteArray buffer;
    std::int64_t bufferStart = 0;
};

std::int64_t readerPosition(void* userdata)
{
    return static_cast<DescriptorReader*>(userdata)->position;
}

int readerRead(void* data, size_t size, void* userdata)
{
    return static_cast<DescriptorReader*>(userdata)->read(data, size) ? 0 : 1;
}

int readerSeek(std::int64_t position, void* userdata)
{
    auto* reader = static_cast<DescriptorReader*>(userdata);
    if (position < 0 || position > reader->size)
        return 1;
    reader->position = position;
    return 0;
}

heif_reader_grow_status readerWaitForSize(std::int64_t targetSize, void* userdata)
{
    return targetSize <= static_cast<DescriptorReader*>(userdata)->size
               ? heif_reader_grow_status_size_reached
               : heif_reader_grow_status_size_beyond_eof;
}

const heif_reader kDescriptorReader{1, &readerPosition, &readerRead, &readerSeek,
                                    &readerWaitForSize};

heif_error writeToByteArray(heif_context*, const void* data, size_t size, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

struct OptionsDeleter {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

// What a decode holds at its height, per pixel of the picture: one shrunk as it is made holds
// the codec's picture and its tables; one decoded whole also holds the library's copy, its
// colour conversion and the result.
constexpr std::int64_t kShrunkBytesPerPixel = 2;
constexpr std::int64_t kWholeBytesPerPixel = 8;
// A picture is shrunk while it is decoded only when that saves a good deal: to a quarter of its
// size or less each way, so that colour planes at half the rate are still larger than the result
// and the codec's post-filters can go.
constexpr int kMinShrink = 4;
// Sizes up to this are thumbnails (a grid's cells, a list's rows, the features of a comparison):
// each must come within two seconds on one core, however the file is made. The library decodes
// a grid whole, tile by tile, at some 6 megapixels a second on one core, so a picture without a
// thumbnail of its own is decoded whole for one only up to 10 megapixels. (Phones and cameras
// write a thumbnail beside their larger pictures; a single coded picture is shrunk as it is
// decoded, at any size.)
constexpr int kLargestThumbnail = 1024;
constexpr std::int64_t kMaxThumbnailDecodePixels = 10'000'000;
constexpr std::int64_t kMaxThumbnailDecodeTiles = 64;

// The size a picture stored at `stored` is shrunk to, as a smooth scaling to fit maxPixelSize
// would make it; empty when it is not worth shrinking while decoding.
QSize shrunkSize(QSize stored, int maxPixelSize)
{
    if (maxPixelSize <= 0 || stored.isEmpty())
        return {};
    const QSize size = stored.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio);
    if (size.isEmpty() || stored.width() < kMinShrink * size.width() ||
        stored.height() < kMinShrink * size.height())
        return {};
    return size;
}

// A decoded picture handed over without copying: the image frees the library's buffer.
QImage imageOf(heif_image* decoded, bool alpha)
{
    int stride = 0;
    const uint8_t* plane =
        heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int width = heif_image_get_primary_width(decoded);
    const int height = heif_image_get_primary_height(decoded);
    if (!plane || width <= 0 || height <= 0) {
        heif_image_release(decoded);
        return {};
    }
    return QImage(
        plane, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888,
        [](void* image) { heif_image_release(static_cast<heif_image*>(image)); }, decoded);
}

QImage fitted(QImage image, int maxPixelSize)
{
    if (image.isNull() || maxPixelSize <= 0 ||
        (image.width() <= maxPixelSize && image.height() <= maxPixelSize))
        return image;
    return image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The handle's picture as interleaved 8-bit RGB(A), through the shrinking decoder when
// `shrunk` is not empty. Null on failure.
heif_image* decodeHandle(const heif_image_handle* handle, bool alpha, QSize stored, QSize shrunk)
{
    const std::unique_ptr<heif_decoding_options, OptionsDeleter> options(
        heif_decoding_options_alloc());
    if (!options)
        return nullptr;
    options->convert_hdr_to_8bit = 1;
    std::optional<ShrinkingHeifDecode> shrinking;
    if (!shrunk.isEmpty()) {
        options->decoder_id = kHeifShrinkingDecoderId;
        shrinking.emplace(stored, shrunk);
    }
    heif_image* decoded = nullptr;
    if (heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          options.get())
            .code != heif_error_Ok) {
        if (decoded)
            heif_image_release(decoded);
        return nullptr;
    }
    return decoded;
}

QImage pictureOf(heif_context* context, const HeifPictureRequest& request, const HeifLayout& layout,
                 std::int64_t containerBytes, const QString& name)
{
    heif_image_handle* rawPrimary = nullptr;
    if (heif_context_get_primary_image_handle(context, &rawPrimary).code != heif_error_Ok)
        return {};
    const Handle primary(rawPrimary);
    const QSize shown(heif_image_handle_get_width(rawPrimary),
                      heif_image_handle_get_height(rawPrimary));
    if (shown.isEmpty())
        return {};
    Handle thumbnail;
    heif_item_id thumbnailID = 0;
    if (request.thumbnailAgrees &&
        heif_image_handle_get_list_of_thumbnail_IDs(rawPrimary, &thumbnailID, 1) > 0) {
        heif_image_handle* raw = nullptr;
        if (heif_image_handle_get_thumbnail(rawPrimary, thumbnailID, &raw).code == heif_error_Ok) {
            thumbnail.reset(raw);
            const QSize size(heif_image_handle_get_width(raw), heif_image_handle_get_height(raw));
            if (size.isEmpty() || !request.thumbnailAgrees(size, shown))
                thumbnail.reset();
        }
    }
    heif_image_handle* handle = thumbnail ? thumbnail.get() : rawPrimary;
    const QSize shownSize(heif_image_handle_get_width(handle),
                          heif_image_handle_get_height(handle));
    QSize stored(heif_image_handle_get_ispe_width(handle),
                 heif_image_handle_get_ispe_height(handle));
    if (stored.isEmpty())
        stored = shownSize;
    const auto tooLarge = [&](QSize s) {
        return s.isEmpty() || std::int64_t(s.width()) > request.maxPixels / s.height();
    };
    if (shownSize.isEmpty() || tooLarge(shownSize) || tooLarge(stored))
        return {};
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;

    // Shrinking as it decodes takes a single coded picture, without an alpha plane to match, that
    // shows at its stored size (turned or not): a grid's tiles, or a crop, are not the picture.
    QSize shrunk;
    if (!thumbnail && !alpha && layout.primaryType == "hvc1" &&
        (shownSize == stored || shownSize == stored.transposed()))
        shrunk = shrunkSize(stored, request.maxPixelSize);
    // A grid is decoded into the canvas its own description states, whatever its size property
    // says: a few bytes can claim a canvas of gigabytes behind a small size property.
    if (!thumbnail && layout.primaryType == "grid" &&
        (layout.primaryGridSize.isEmpty() || tooLarge(layout.primaryGridSize)))
        return {};
    // So is an alpha plane made of tiles, decoded with its picture: any other grid of the
    // container may be the one.
    if (alpha && (layout.otherGridUnread || (!layout.largestOtherGridSize.isEmpty() &&
                                             tooLarge(layout.largestOtherGridSize))))
        return {};
    const QSize canvas =
        !thumbnail && layout.primaryType == "grid" ? layout.primaryGridSize : stored;
    const QSize alphaCanvas = alpha ? layout.largestOtherGridSize : QSize();
    const std::int64_t pixels =
        std::max({std::int64_t(stored.width()) * stored.height(),
                  std::int64_t(canvas.width()) * canvas.height(),
                  std::int64_t(alphaCanvas.width()) * alphaCanvas.height()});
    // A thumbnail that takes a whole decode (a grid's tiles are each decoded whole) is made only
    // of a picture of a camera's size and tiles.
    if ((!thumbnail || !alphaCanvas.isEmpty()) && shrunk.isEmpty() && request.maxPixelSize > 0 &&
        request.maxPixelSize <= kLargestThumbnail) {
        if (pixels > kMaxThumbnailDecodePixels) {
            reportRefusal(name, QStringLiteral("Its picture of %1 megapixels has no thumbnail and "
                                               "would be decoded whole for one.")
                                    .arg(pixels / 1'000'000));
            return {};
        }
        if (!thumbnail && layout.primaryTiles > kMaxThumbnailDecodeTiles) {
            reportRefusal(name, QStringLiteral("Its picture of %1 tiles has no thumbnail and "
                                               "would be decoded whole for one.")
                                    .arg(QLocale().toString(qlonglong(layout.primaryTiles))));
            return {};
        }
    }
    // The coded picture is read into memory too; it rarely takes a byte a pixel, and the rest of
    // a large container (other pictures, a movie) is not read.
    const MemoryBudget::Hold hold(
        decodeMemoryBudget(),
        pixels * (shrunk.isEmpty() ? kWholeBytesPerPixel : kShrunkBytesPerPixel) +
            std::min(containerBytes, pixels));

    heif_context_set_max_decoding_threads(context, request.threads > 1 ? request.threads : 0);
    heif_image* decoded = decodeHandle(handle, alpha, stored, shrunk);
    // Should the shrinking decoder fail where the usual one would not, the usual one decides.
    if (!decoded && !shrunk.isEmpty())
        decoded = decodeHandle(handle, alpha, stored, {});
    if (!decoded && thumbnail) {
        // A thumbnail that cannot be decoded leaves it to the picture, in the context at hand.
        HeifPictureRequest whole = request;
        whole.thumbnailAgrees = nullptr;
        return pictureOf(context, whole, layout, containerBytes, name);
    }
    if (!decoded)
        return {};
    return fitted(imageOf(decoded, alpha), request.maxPixelSize);
}

} // namespace

QImage heifPicture(const RegularFile& file, const HeifPictureRequest& request)
{
    const std::int64_t size = file.size();
    const std::optional<HeifLayout> layout = admittedLayout(fileBytes(file), size, file.path());
    if (!layout)
        return {};
    ensureHeif();
    // The context reads lazily, so the reader outlives it.
    DescriptorReader reader(file);
    Context context(heif_context_alloc());
    if (!context ||
        heif_context_read_from_reader(context.get(), &kDescriptorReader, &reader, nullptr).code !=
            heif_error_Ok)
        return {};
    return pictureOf(context.get(), request, *layout, size, file.path());
}

QImage heifPicture(const QByteArray& data, const HeifPictureRequest& request)
{
    if (data.isEmpty())
        return {};
    const std::optional<HeifLayout> layout = admittedLayout(memoryBytes(data), data.size(), {});
    if (!layout)
        return {};
    ensureHeif();
    Context context(heif_context_alloc());
    if (!context || heif_context_read_from_memory_without_copy(context.get(), data.constData(),
                                                               size_t(data.size()), nullptr)
                            .code != heif_error_Ok)
        return {};
    return pictureOf(context.get(), request, *layout, data.size(), {});
}

std::optional<HeifFacts> heifFacts(const QString& path)
{
    const std::optional<RegularFile> file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    return heifFacts(*file);
}

std::optional<HeifFacts> heifFacts(const RegularFile& file)
{
    if (!admittedLayout(fileBytes(file), file.size(), file.path()))
        return std::nullopt;
    ensureHeif();
    DescriptorReader reader(file);
    Context context(heif_context_alloc());
    if (!context)
        return std::nullopt;
    if (heif_context_read_from_reader(context.get(), &kDescriptorReader, &reader, nullptr).code !=
        heif_error_Ok)
        return std::nullopt;
    return factsOf(context.get());
}

std::optional<HeifFacts> heifFacts(const QByteArray& data)
{
    if (data.isEmpty() || !admittedLayout(memoryBytes(data), data.size(), {}))
        return std::nullopt;
    ensureHeif();
    Context context(heif_context_alloc());
    if (!context)
        return std::nullopt;
    if (heif_context_read_from_memory_without_copy(context.get(), data.constData(),
                                                   size_t(data.size()), nullptr)
            .code != heif_error_Ok)
        return std::nullopt;
    return factsOf(context.get());
}

QByteArray encodeHeif(const QImage& source, int quality, const QByteArray& exif, int thumbnailBox)
{
    if (source.isNull())
        return {};
    const bool alpha = source.hasAlphaChannel();
    const QImage image =
        source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    ensureHeif();
    Context context(heif_context_alloc());
    if (!context)
        return {};
    heif_encoder* rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder)
            .code != heif_error_Ok)
        return {};
    Encoder encoder(rawEncoder);
    heif_encoder_set_lossy_quality(rawEncoder, quality);

    heif_image* rawImage = nullptr;
    const heif_chroma chroma = alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    if (heif_image_create(image.width(), image.height(), heif_colorspace_RGB, chroma, &rawImage)
            .code != heif_error_Ok)
        return {};
    Image heifImage(rawImage);
    if (heif_image_add_plane(rawImage, heif_channel_interleaved, image.width(), image.height(), 8)
            .code != heif_error_Ok)
        return {};
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(rawImage, heif_channel_interleaved, &stride);
    if (!plane)
        return {};
    const qsizetype row = qsizetype(image.width()) * (alpha ? 4 : 3);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, image.constScanLine(y), row);

    heif_image_handle* rawHandle = nullptr;
    if (heif_context_encode_image(context.get(), rawImage, rawEncoder, nullptr, &rawHandle).code !=
        heif_error_Ok)
        return {};
    Handle handle(rawHandle);
    if (thumbnailBox > 0) {
        heif_image_handle* thumb = nullptr;
        if (heif_context_encode_thumbnail(context.get(), rawImage, rawHandle, rawEncoder, nullptr,
                                          thumbnailBox, &thumb)
                .code != heif_error_Ok)
            return {};
        if (thumb)
            heif_image_handle_release(thumb);
    }
    if (!exif.isEmpty() &&
        heif_context_add_exif_metadata(context.get(), rawHandle, exif.constData(), int(exif.size()))
                .code != heif_error_Ok)
        return {};

    QByteArray out;
    heif_writer writer{1, &writeToByteArray};
    if (heif_context_write(context.get(), &writer, &out).code != heif_error_Ok)
        return {};
    return out;
}

} // namespace orvanta
