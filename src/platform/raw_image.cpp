#include "platform/raw_image.h"

#include <QFile>

#include <libraw/libraw.h>

#include <cstring>
#include <memory>

namespace orvanta {

namespace {

int orientationFromFlip(int flip)
{
    switch (flip) {
    case 3:
        return 3;
    case 5:
        return 8;
    case 6:
        return 6;
    default:
        return 1;
    }
}

std::unique_ptr<LibRaw> open(const QString& path)
{
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    if (raw->open_file(QFile::encodeName(path).constData()) != LIBRAW_SUCCESS)
        return nullptr;
    return raw;
}

struct ProcessedDeleter {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};
using Processed = std::unique_ptr<libraw_processed_image_t, ProcessedDeleter>;

QImage bitmapToImage(const libraw_processed_image_t& p)
{
    if (p.type != LIBRAW_IMAGE_BITMAP || p.bits != 8 || (p.colors != 3 && p.colors != 1) ||
        p.width == 0 || p.height == 0 ||
        qint64(p.width) * p.height * p.colors > qint64(p.data_size))
        return {};
    QImage image(p.width, p.height,
                 p.colors == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    if (image.isNull())
        return {};
    const qsizetype row = qsizetype(p.width) * p.colors;
    for (int y = 0; y < p.height; ++y)
        std::memcpy(image.scanLine(y), p.data + qsizetype(y) * row, row);
    return image;
}

} // namespace

std::optional<RawFacts> rawFacts(const QString& path)
{
    try {
        const auto raw = open(path);
        if (!raw)
            return std::nullopt;
        const auto& sizes = raw->imgdata.sizes;
        if (sizes.width == 0 || sizes.height == 0)
            return std::nullopt;
        return RawFacts{QSize(sizes.width, sizes.height), orientationFromFlip(sizes.flip)};
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<RawPreview> rawPreview(const QString& path)
{
    try {
        const auto raw = open(path);
        if (!raw || raw->unpack_thumb() != LIBRAW_SUCCESS)
            return std::nullopt;
        int error = 0;
        Processed thumb(raw->dcraw_make_mem_thumb(&error));
        if (!thumb || error != LIBRAW_SUCCESS)
            return std::nullopt;
        RawPreview preview;
        preview.orientation = orientationFromFlip(raw->imgdata.sizes.flip);
        if (thumb->type == LIBRAW_IMAGE_JPEG)
            preview.jpeg =
                QByteArray(reinterpret_cast<const char*>(thumb->data), qsizetype(thumb->data_size));
        else
            preview.bitmap = bitmapToImage(*thumb);
        if (preview.jpeg.isEmpty() && preview.bitmap.isNull())
            return std::nullopt;
        return preview;
    } catch (...) {
        return std::nullopt;
    }
}

QImage rawDecode(const QString& path, bool halfSize)
{
    try {
        const auto raw = open(path);
        if (!raw)
            return {};
        raw->imgdata.params.half_size = halfSize ? 1 : 0;
        raw->imgdata.params.use_camera_wb = 1;
        raw->imgdata.params.output_bps = 8;
        if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS)
            return {};
        int error = 0;
        Processed image(raw->dcraw_make_mem_image(&error));
        if (!image || error != LIBRAW_SUCCESS)
            return {};
        return bitmapToImage(*image);
    } catch (...) {
        return {};
    }
}

} // namespace orvanta
