#include "platform/raw_image.h"

#include "platform/library_logging.h"
#include "platform/regular_file.h"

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

// The raw reader's input: a buffered stream over a descriptor that was checked to be a regular
// file (the reader's own file input would open the path again).
class StreamInput final : public LibRaw_abstract_datastream {
public:
    explicit StreamInput(const RegularFile& file)
        : m_stream(file.openStream())
        , m_size(file.size())
    {
    }
    ~StreamInput() override
    {
        if (m_stream)
            std::fclose(m_stream);
    }
    StreamInput(const StreamInput&) = delete;
    StreamInput& operator=(const StreamInput&) = delete;

    int valid() override { return m_stream ? 1 : 0; }
    int read(void* buffer, size_t size, size_t count) override
    {
        return int(std::fread(buffer, size, count, m_stream));
    }
    int seek(INT64 offset, int whence) override
    {
        return ::fseeko(m_stream, off_t(offset), whence);
    }
    INT64 tell() override { return INT64(::ftello(m_stream)); }
    INT64 size() override { return m_size; }
    int get_char() override { return getc_unlocked(m_stream); }
    char* gets(char* text, int size) override { return std::fgets(text, size, m_stream); }
    int scanf_one(const char* format, void* value) override
    {
        return std::fscanf(m_stream, format, value);
    }
    int eof() override { return std::feof(m_stream); }
    void* make_jas_stream() override { return nullptr; }

private:
    std::FILE* m_stream;
    INT64 m_size;
};

// The thread's own reader, for reads that only look at a file (its facts, its preview) and
// leave the reader's settings as they are. A reader is some 750 KB that its constructor clears,
// which cost several times what reading a file's facts does; an import of raw files made one
// per file.
LibRaw& threadReader()
{
    thread_local const std::unique_ptr<LibRaw> reader =
        std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    return *reader;
}

// The reader and its input. A reader of its own goes before the input; the thread's reader is
// cleared for its next file, however the read ended, before the input goes.
class Opened {
public:
    enum class Reader { own, thread };

    Opened(const RegularFile& file, Reader reader)
        : m_input(std::make_unique<StreamInput>(file))
    {
        if (!m_input->valid())
            return;
        if (reader == Reader::thread) {
            m_borrowed = &threadReader();
            m_raw = m_borrowed;
        } else {
            m_owned = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
            m_raw = m_owned.get();
        }
        // A truncated file is reported by the read's result; LibRaw's own line goes to the log.
        m_raw->set_dataerror_handler(
            [](void*, const char* name, const int offset) {
                LibraryLogging::debug("LibRaw", QStringLiteral("%1: data error at %2")
                                                    .arg(QString::fromUtf8(name ? name : ""))
                                                    .arg(offset));
            },
            nullptr);
        m_open = m_raw->open_datastream(m_input.get()) == LIBRAW_SUCCESS;
    }
    ~Opened()
    {
        if (m_borrowed)
            m_borrowed->recycle();
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

    explicit operator bool() const { return m_open; }
    LibRaw* operator->() const { return m_raw; }

private:
    std::unique_ptr<StreamInput> m_input;
    std::unique_ptr<LibRaw> m_owned;
    LibRaw* m_borrowed = nullptr;
    LibRaw* m_raw = nullptr;
    bool m_open = false;
};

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
    const std::optional<RegularFile> file = RegularFile::open(path);
    return file ? rawFacts(*file) : std::nullopt;
}

std::optional<RawFacts> rawFacts(const RegularFile& file)
{
    try {
        const Opened raw(file, Opened::Reader::thread);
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
    const std::optional<RegularFile> file = RegularFile::open(path);
    return file ? rawPreview(*file) : std::nullopt;
}

std::optional<RawPreview> rawPreview(const RegularFile& file)
{
    try {
        const Opened raw(file, Opened::Reader::thread);
        if (!raw || raw->unpack_thumb() != LIBRAW_SUCCESS)
            return std::nullopt;
        int error = 0;
        Processed thumb(raw->dcraw_make_mem_thumb(&error));
        if (!thumb || error != LIBRAW_SUCCESS)
            return std::nullopt;
        RawPreview preview;
        preview.orientation = orientationFromFlip(raw->imgdata.sizes.flip);
        preview.imageSize = QSize(raw->imgdata.sizes.width, raw->imgdata.sizes.height);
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
    const std::optional<RegularFile> file = RegularFile::open(path);
    return file ? rawDecode(*file, halfSize) : QImage();
}

QImage rawDecode(const RegularFile& file, bool halfSize)
{
    try {
        // A reader of its own: developing changes the reader's settings.
        const Opened raw(file, Opened::Reader::own);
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
