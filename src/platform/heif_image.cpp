#include "platform/heif_image.h"

#include <QFile>

#include <libheif/heif.h>

#include <cstring>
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
    std::call_once(once, [] { heif_init(nullptr); });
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
    facts.hasThumbnail = heif_image_handle_get_number_of_thumbnails(raw) > 0;
    facts.exif = exifBlockOf(raw);
    return facts;
}

heif_error writeToByteArray(heif_context*, const void* data, size_t size, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

std::optional<HeifFacts> heifFacts(const QString& path)
{
    ensureHeif();
    Context context(heif_context_alloc());
    if (!context)
        return std::nullopt;
    if (heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr)
            .code != heif_error_Ok)
        return std::nullopt;
    return factsOf(context.get());
}

std::optional<HeifFacts> heifFacts(const QByteArray& data)
{
    ensureHeif();
    Context context(heif_context_alloc());
    if (!context || data.isEmpty())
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
