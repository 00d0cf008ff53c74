#include "platform/jpeg_grey_decode.h"

#include "platform/decode_limits.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace orvanta {

namespace {

constexpr long kMaxDecoderMemory = 1L << 30;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void leaveOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void stayQuiet(j_common_ptr)
{
}

struct FileCloser {
    std::FILE* file;
    ~FileCloser()
    {
        if (file)
            std::fclose(file);
    }
};

// The smallest n of n/8, a power of two, whose scaled longer side (rounded up, as the decoder
// does) still reaches `wanted`. These scales have the decoder's fastest transforms.
int scaleNumerator(int longerSide, int wanted)
{
    for (int n = 1; n < 8; n *= 2)
        if ((std::int64_t(longerSide) * n + 7) / 8 >= wanted)
            return n;
    return 8;
}

// Everything the decoder touches lives in the caller's frame, so that leaving through longjmp
// skips no destructor.
bool decodeInto(std::FILE* stream, int minLongerSide, jpeg_decompress_struct& info,
                ErrorManager& errors, std::vector<std::uint32_t>& row, GreyPlane& plane)
{
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leaveOnError;
    errors.base.output_message = stayQuiet;
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_stdio_src(&info, stream);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    // Refused from the header as every other decode refuses it.
    if (exceedsDecodeLimit(info.image_width, info.image_height))
        return false;
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        // Four bytes a pixel, so that the grey level below is whole words at a time.
        info.out_color_space = JCS_EXT_RGBX;
        break;
    default:
        return false;
    }
    info.scale_num =
        unsigned(scaleNumerator(int(std::max(info.image_width, info.image_height)), minLongerSide));
    info.scale_denom = 8;
    // Smooth chroma upsampling and the accurate transform, as a full decode has them.
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = TRUE;
    if (!jpeg_start_decompress(&info))
        return false;
    const int width = int(info.output_width);
    const int height = int(info.output_height);
    const int channels = info.output_components;
    if (width < 1 || height < 1 || (channels != 1 && channels != 4))
        return false;
    plane.width = width;
    plane.height = height;
    plane.storedWidth = int(info.image_width);
    plane.storedHeight = int(info.image_height);
    plane.values.resize(std::size_t(width) * std::size_t(height));
    // Whole pixels of four bytes; the decoder writes them through its byte rows.
    row.resize((std::size_t(width) * std::size_t(channels) + 3) / 4);
    auto* bytes = reinterpret_cast<JSAMPLE*>(row.data());
    float* out = plane.values.data();
    constexpr float kGrey = 1.0f / 255.0f;
    constexpr float kMean = 1.0f / (3.0f * 255.0f);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {bytes};
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            return false;
        if (channels == 1) {
            for (int x = 0; x < width; ++x)
                out[x] = float(bytes[x]) * kGrey;
        } else {
            const std::uint32_t* pixels = row.data();
            for (int x = 0; x < width; ++x) {
                // Red, green and blue are the word's first three bytes, the padding the last.
                const std::uint32_t p =
                    std::endian::native == std::endian::little ? pixels[x] : pixels[x] >> 8;
                const std::uint32_t sum = (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF);
                out[x] = float(sum) * kMean;
            }
        }
        out += width;
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

std::optional<GreyPlane> decodeJpegGreyReduced(const QString& path, int minLongerSide)
{
    if (minLongerSide < 1)
        return std::nullopt;
    const std::optional<RegularFile> file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    unsigned char soi[3] = {};
    if (file->read(0, soi, 3) != 3 || soi[0] != 0xFF || soi[1] != 0xD8 || soi[2] != 0xFF)
        return std::nullopt;
    const FileCloser stream{file->openStream()};
    if (!stream.file)
        return std::nullopt;
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    std::vector<std::uint32_t> row;
    GreyPlane plane;
    const bool decoded = decodeInto(stream.file, minLongerSide, info, errors, row, plane);
    jpeg_destroy_decompress(&info);
    if (!decoded)
        return std::nullopt;
    return plane;
}

} // namespace orvanta
