/*
 * Plugs libde265 into libheif as an HEVC decoder that can hand back an area-averaged 8-bit picture
 * instead of the full one. A ShrinkingHeifDecode puts itself in a thread-local pointer, and
 * newDecoder copies its sizes into the decoder it makes, so the request has to be alive on that
 * thread when the decoder is created. The library then pushes the stream in with pushData and
 * calls decodeImage, which drains the codec and returns a shrunken picture when the size matches
 * the announced one, a plain copy otherwise.
 */
#include "platform/heif_shrinking_decoder.h"

#include <libde265/de265.h>
#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orvanta {

namespace {

// The innermost request alive on this thread, or null. It owns nothing: the request sets it on
// construction and puts the former value back on destruction.
thread_local const ShrinkingHeifDecode* t_current = nullptr;

heif_error success()
{
    return {heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

// The message is held as a pointer, not copied, so it must outlive the returned error; the callers
// pass string literals.
heif_error failure(const char* message)
{
    return {heif_error_Decoder_plugin_error, heif_suberror_Unspecified, message};
}

// The state behind the untyped pointer the library carries between the plugin calls. It owns
// `context`, which freeDecoder releases.
struct Decoder {
    de265_decoder_context* context = nullptr;
    // What the decode that made this decoder announced; empty when nothing is to be shrunk.
    QSize storedSize;
    // A default QSize counts as empty, and decodeImage takes that as the sign to copy pictures
    // whole.
    QSize outputSize;
};

// One plane averaged down to `out.size` 8-bit samples, each the exact area mean of what it
// covers. Positions are counted in units that make every boundary whole: along x, a source
// sample spans out.width units and an output sample `width` units (so its weights add up to
// `width`); likewise along y. With the plane at least as large as the output in both directions,
// a source sample touches at most two output samples each way.
struct PlaneOut {
    uint8_t* data;
    int stride;
    QSize size;
};

// Works row by row: a source row is first gathered into `line` by column weights, then `line` is
// added to one or two output rows by row weights, and the division comes once at the end, so
// nothing is rounded on the way. `stride` counts bytes even for 16-bit samples. The plane must be
// at least as large as the output both ways, which shrunkPicture checks.
void shrinkPlane(const uint8_t* source, int stride, int width, int height, int bits,
                 const PlaneOut& out)
{
    const int ow = out.size.width(), oh = out.size.height();
    struct Split {
        int first;       // the output sample the source sample starts in
        uint32_t weight; // its share there; the rest goes to the next one
    };
    const auto splits = [](int sourceLength, int outLength) {
        std::vector<Split> table(static_cast<size_t>(sourceLength));
        for (int i = 0; i < sourceLength; ++i) {
            const int64_t begin = int64_t(i) * outLength;
            const int first = int(begin / sourceLength);
            const int64_t firstEnd = int64_t(first + 1) * sourceLength;
            // For 5 samples shrunk to 2, sample 2 begins at unit 4 and the first output ends at 5,
            // so it gives weight 1 there and the remaining 1 to the next. Output 0 is then (2a +
            // 2b + c) / 5.
            table[size_t(i)] = {first, uint32_t(std::min<int64_t>(firstEnd - begin, outLength))};
        }
        return table;
    };
    const std::vector<Split> columns = splits(width, ow);
    const std::vector<Split> rows = splits(height, oh);
    // One spare column and one spare row: the last source sample also writes to the output after
    // its own, with weight 0, and the spare room spares the loops a bounds test.
    std::vector<uint64_t> line(size_t(ow) + 1), sums(size_t(ow) * (size_t(oh) + 1));
    for (int y = 0; y < height; ++y) {
        std::fill(line.begin(), line.end(), 0u);
        const uint8_t* row = source + qsizetype(y) * stride;
        const auto add = [&](int x, uint32_t value) {
            const Split& split = columns[size_t(x)];
            line[size_t(split.first)] += uint64_t(value) * split.weight;
            line[size_t(split.first) + 1] += uint64_t(value) * (uint32_t(ow) - split.weight);
        };
        if (bits <= 8) {
            for (int x = 0; x < width; ++x)
                add(x, row[x]);
        } else {
            // Samples deeper than 8 bits take two bytes each. The row was located in bytes before
            // this cast; stepping by `stride` through a 16-bit pointer would go twice too far.
            const auto* wide = reinterpret_cast<const uint16_t*>(row);
            for (int x = 0; x < width; ++x)
                add(x, wide[x]);
        }
        const Split& split = rows[size_t(y)];
        uint64_t* first = sums.data() + size_t(split.first) * size_t(ow);
        const uint64_t rest = uint64_t(oh) - split.weight;
        for (int ox = 0; ox < ow; ++ox) {
            first[ox] += line[size_t(ox)] * split.weight;
            first[size_t(ow) + size_t(ox)] += line[size_t(ox)] * rest;
        }
    }
    // Brings deeper samples to 8 bits within the same division. At 10 bits the divisor is four
    // times the area, so a plane full of 1023 gives (1023 + 2) / 4 = 256, which is why the result
    // is capped at 255. Adding half the divisor rounds to nearest.
    const int shift = std::max(0, bits - 8);
    const uint64_t total = (uint64_t(width) * uint64_t(height)) << shift;
    for (int oy = 0; oy < oh; ++oy) {
        uint8_t* target = out.data + qsizetype(oy) * out.stride;
        const uint64_t* sum = sums.data() + size_t(oy) * size_t(ow);
        for (int ox = 0; ox < ow; ++ox)
            target[ox] = uint8_t(std::min<uint64_t>(255, (sum[ox] + total / 2) / total));
    }
}

// The colour facts the stream states, for a container that states none of its own.
void attachStreamColour(const de265_image* picture, heif_image* image)
{
    // If no profile can be allocated the picture is still returned, only without these facts.
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    if (!nclx)
        return;
    nclx->color_primaries = heif_color_primaries(de265_get_image_colour_primaries(picture));
    nclx->transfer_characteristics =
        heif_transfer_characteristics(de265_get_image_transfer_characteristics(picture));
    nclx->matrix_coefficients =
        heif_matrix_coefficients(de265_get_image_matrix_coefficients(picture));
    nclx->full_range_flag = uint8_t(de265_get_image_full_range_flag(picture) != 0);
    heif_image_set_nclx_color_profile(image, nclx);
    heif_nclx_color_profile_free(nclx);
}

heif_chroma chromaOf(de265_chroma chroma)
{
    switch (chroma) {
    case de265_chroma_mono:
        return heif_chroma_monochrome;
    case de265_chroma_420:
        return heif_chroma_420;
    case de265_chroma_422:
        return heif_chroma_422;
    case de265_chroma_444:
        return heif_chroma_444;
    }
    return heif_chroma_undefined;
}

// The picture as the codec made it: every plane copied at its own size and depth.
heif_image* wholePicture(const de265_image* picture)
{
    // The caller owns the image returned. On a failure after its creation it is released here and
    // null is returned.
    const de265_chroma chroma = de265_get_chroma_format(picture);
    const int planes = chroma == de265_chroma_mono ? 1 : 3;
    heif_image* image = nullptr;
    if (heif_image_create(de265_get_image_width(picture, 0), de265_get_image_height(picture, 0),
                          chroma == de265_chroma_mono ? heif_colorspace_monochrome
                                                      : heif_colorspace_YCbCr,
                          chromaOf(chroma), &image)
            .code != heif_error_Ok)
        return nullptr;
    const heif_channel channels[3] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    for (int c = 0; c < planes; ++c) {
        // Size and depth are asked for plane by plane, since in 4:2:0 and 4:2:2 the chroma planes
        // are smaller than the luma plane.
        const int width = de265_get_image_width(picture, c);
        const int height = de265_get_image_height(picture, c);
        const int bits = de265_get_bits_per_pixel(picture, c);
        int sourceStride = 0;
        const uint8_t* source = de265_get_image_plane(picture, c, &sourceStride);
        if (!source ||
            heif_image_add_plane(image, channels[c], width, height, bits).code != heif_error_Ok) {
            heif_image_release(image);
            return nullptr;
        }
        int stride = 0;
        uint8_t* target = heif_image_get_plane(image, channels[c], &stride);
        // Only the samples are copied, row by row, because the two libraries may pad their rows
        // differently. A 10-bit row of 4000 samples is 8000 bytes.
        const size_t row = size_t(width) * (bits > 8 ? 2 : 1);
        for (int y = 0; y < height; ++y)
            std::memcpy(target + qsizetype(y) * stride, source + qsizetype(y) * sourceStride, row);
    }
    return image;
}

// The picture averaged down to `size`: 8-bit, every plane at that size (4:4:4).
heif_image* shrunkPicture(const de265_image* picture, QSize size)
{
    const de265_chroma chroma = de265_get_chroma_format(picture);
    const bool mono = chroma == de265_chroma_mono;
    heif_image* image = nullptr;
    if (heif_image_create(size.width(), size.height(),
                          mono ? heif_colorspace_monochrome : heif_colorspace_YCbCr,
                          mono ? heif_chroma_monochrome : heif_chroma_444, &image)
            .code != heif_error_Ok)
        return nullptr;
    const heif_channel channels[3] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    for (int c = 0; c < (mono ? 1 : 3); ++c) {
        const int width = de265_get_image_width(picture, c);
        const int height = de265_get_image_height(picture, c);
        int sourceStride = 0;
        const uint8_t* source = de265_get_image_plane(picture, c, &sourceStride);
        // Tested for the chroma planes too: a 4000 by 3000 picture in 4:2:0 has chroma of 2000 by
        // 1500, so no output above that is made. shrinkPlane relies on this, as a smaller source
        // would break its two-outputs rule.
        if (!source || width < size.width() || height < size.height() ||
            heif_image_add_plane(image, channels[c], size.width(), size.height(), 8).code !=
                heif_error_Ok) {
            heif_image_release(image);
            return nullptr;
        }
        int stride = 0;
        uint8_t* target = heif_image_get_plane(image, channels[c], &stride);
        shrinkPlane(source, sourceStride, width, height, de265_get_bits_per_pixel(picture, c),
                    PlaneOut{target, stride, size});
    }
    return image;
}

const char* pluginName()
{
    return "Orvanta shrinking HEVC decoder (libde265)";
}

int supportsFormat(heif_compression_format format)
{
    // Never chosen by priority: only by its id.
    return format == heif_compression_HEVC ? 1 : 0;
}

heif_error newDecoder(void** out)
{
    auto* decoder = new Decoder;
    decoder->context = de265_new_decoder();
    if (!decoder->context) {
        delete decoder;
        return failure("cannot make an HEVC decoder");
    }
    // The sizes are copied so the decoder keeps no pointer to the request. The filters have to be
    // set here, before a picture's size is known, so they are off for whatever this decoder is
    // given.
    if (const ShrinkingHeifDecode* request = ShrinkingHeifDecode::current()) {
        decoder->storedSize = request->storedSize;
        decoder->outputSize = request->outputSize;
        de265_set_parameter_bool(decoder->context, DE265_DECODER_PARAM_DISABLE_DEBLOCKING, 1);
        de265_set_parameter_bool(decoder->context, DE265_DECODER_PARAM_DISABLE_SAO, 1);
    }
    *out = decoder;
    return success();
}

void freeDecoder(void* decoder)
{
    auto* d = static_cast<Decoder*>(decoder);
    // The context goes first, as its pointer lives in the object deleted next.
    de265_free_decoder(d->context);
    delete d;
}

// The library hands the stream over as NAL units, each after its length in four bytes.
heif_error pushData(void* decoder, const void* data, size_t size)
{
    auto* d = static_cast<Decoder*>(decoder);
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size >= 4) {
        // The length is big-endian: bytes 0, 0, 1, 44 give 300. It is checked against what remains
        // before the pointer moves on, and against INT32_MAX because the codec takes it as an int.
        // Fewer than four bytes left at the end are ignored.
        const uint32_t length = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 |
                                uint32_t(bytes[2]) << 8 | bytes[3];
        bytes += 4;
        size -= 4;
        if (length > size || length > uint32_t(INT32_MAX))
            return failure("a NAL unit runs past the end of the data");
        if (!de265_isOK(de265_push_NAL(d->context, bytes, int(length), 0, nullptr)))
            return failure("the decoder refused a NAL unit");
        bytes += length;
        size -= length;
    }
    return success();
}

heif_error decodeImage(void* decoder, heif_image** out)
{
    auto* d = static_cast<Decoder*>(decoder);
    *out = nullptr;
    // Tells the codec that no more data will come; without it the codec could go on waiting for
    // input and hold back the last picture.
    de265_flush_data(d->context);
    int more = 0;
    do {
        more = 0;
        // An error ends the loop but not the call: a picture obtained before it is still returned
        // as a success.
        if (de265_decode(d->context, &more) != DE265_OK)
            break;
        if (const de265_image* picture = de265_get_next_picture(d->context)) {
            // When the stream yields several pictures the last one replaces the others, and the
            // one before is released so that it does not leak.
            if (*out)
                heif_image_release(*out);
            const QSize size(de265_get_image_width(picture, 0), de265_get_image_height(picture, 0));
            *out = !d->outputSize.isEmpty() && size == d->storedSize
                       ? shrunkPicture(picture, d->outputSize)
                       : wholePicture(picture);
            if (*out)
                attachStreamColour(picture, *out);
            // `picture` belongs to the codec and may be reused after this, so the copying and the
            // colour facts must come first.
            de265_release_next_picture(d->context);
        }
    } while (more);
    return *out ? success() : failure("the stream held no picture");
}

// The strictness setting is accepted and has no effect.
void setStrictDecoding(void*, int)
{
}

// The entries are positional and must follow the order in which libheif declares them; the two
// nulls are its optional set-up and tear-down hooks. The table has static storage because the
// library keeps using it after registration.
const heif_decoder_plugin kPlugin{
    3,
    &pluginName,
    nullptr,
    nullptr,
    &supportsFormat,
    &newDecoder,
    &freeDecoder,
    &pushData,
    &decodeImage,
    &setStrictDecoding,
    kHeifShrinkingDecoderId,
};

} // namespace

void registerHeifShrinkingDecoder()
{
    heif_register_decoder_plugin(&kPlugin);
}

ShrinkingHeifDecode::ShrinkingHeifDecode(QSize stored, QSize output)
    : storedSize(stored)
    , outputSize(output)
    , m_previous(t_current)
{
    // The former request is remembered first, so requests can be nested and the innermost one
    // counts.
    t_current = this;
}

// Requests must end in the reverse order of their creation and on the thread that made them, as
// local variables do; otherwise this would put back the wrong pointer.
ShrinkingHeifDecode::~ShrinkingHeifDecode()
{
    t_current = m_previous;
}

const ShrinkingHeifDecode* ShrinkingHeifDecode::current()
{
    return t_current;
}

} // namespace orvanta
