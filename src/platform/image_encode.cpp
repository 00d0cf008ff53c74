/*
 * Turns a photo's bytes into a JPEG or HEIC copy in memory, and reads the format and size of such
 * a copy back from its header. encodePhotoCopy drives the work: decodePixels checks the header and
 * opens the pixels, toWritableColour settles colour space and profile, adaptMetadata fits the
 * original's metadata to the new pixels, and encodeJpeg or encodeHeic produces the bytes. libvips
 * images are mostly lazy pipelines, so much of the decoding happens inside the encoder, and the
 * original's bytes have to stay alive until then. Failures travel back as CopyEncodeError values.
 */
#include "platform/image_encode.h"

#include "platform/native_libraries.h"

#include "platform/decode_limits.h"
#include "platform/heif_image.h"
#include "platform/icc_profile.h"
#include "platform/image_io.h"
#include "platform/image_orientation.h"
#include "platform/image_type.h"
#include "platform/raw_image.h"
#include "platform/regular_file.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>
#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace orvanta {

namespace {

// Can be called any number of times: call_once runs the body for the first caller and makes
// concurrent callers wait until it has finished.
void initialise()
{
    static std::once_flag once;
    std::call_once(once, [] {
        heif_init(nullptr);
        // Exiv2 would otherwise print its warnings to stderr; failures still arrive as exceptions
        // and return codes.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        // Lets Exiv2 open HEIF-type containers, which metadataOf tries first before it falls back
        // to heifFacts.
        Exiv2::enableBMFF(true);
    });
}

// Done while the program loads, before any worker thread: the libraries' set-up is not safe to
// race with.
[[maybe_unused]] const bool g_readyAtLoad = (initialise(), true);

// Gives up one reference, not necessarily the image: a libvips operation holds its own reference
// on its input, so an owner can be reset to the operation's result while that result still reads
// from the old image.
struct GObjectDeleter {
    void operator()(void* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
using VipsImagePtr = std::unique_ptr<VipsImage, GObjectDeleter>;

// The functions below declare the context before the handles, encoder and image that go with it,
// so that reverse destruction releases those first and the context last.
struct HeifContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HeifHandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct HeifImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct HeifEncoderDeleter {
    void operator()(heif_encoder* e) const { heif_encoder_release(e); }
};

// Copies a Qt image into a libvips one with 8 bits per sample, three bands or four with alpha. A
// null image, which is how a failed Qt read arrives, gives a null pointer.
VipsImagePtr fromQImage(const QImage& source)
{
    if (source.isNull())
        return nullptr;
    const bool alpha = source.hasAlphaChannel();
    const QImage image =
        source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int bands = alpha ? 4 : 3;
    // Qt pads each scan line to a multiple of four bytes, while libvips expects rows without gaps.
    // An RGB image 5 pixels wide has 15 bytes of pixels in a 16-byte line, so the rows are copied
    // one at a time.
    QByteArray packed(qsizetype(image.width()) * image.height() * bands, Qt::Uninitialized);
    const qsizetype row = qsizetype(image.width()) * bands;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(packed.data() + row * y, image.constScanLine(y), size_t(row));
    // The copying variant is needed because `packed` is freed on return.
    return VipsImagePtr(vips_image_new_from_memory_copy(packed.constData(), size_t(packed.size()),
                                                        image.width(), image.height(), bands,
                                                        VIPS_FORMAT_UCHAR));
}

// Tells `report` how far the image library has computed `image` while this lives, mapped onto
// from…to.
class EvalReport {
public:
    // Keeps a reference to `report` and a bare pointer to `image`, so both must outlive this
    // object.
    EvalReport(VipsImage* image, const std::function<void(double)>& report, double from, double to)
        : m_image(image)
        , m_report(report)
        , m_from(from)
        , m_to(to)
    {
        // Without a callback nothing is connected and m_handler stays 0, which tells the
        // destructor to leave the image alone.
        if (!m_report)
            return;
        // libvips emits "eval" only for images that have progress switched on.
        vips_image_set_progress(m_image, TRUE);
        m_handler = g_signal_connect(m_image, "eval", G_CALLBACK(&EvalReport::onEval), this);
    }
    // The image can live longer than this object, and a handler left connected would then be
    // called with a dangling `self`.
    ~EvalReport()
    {
        if (m_handler != 0)
            g_signal_handler_disconnect(m_image, m_handler);
    }
    // The signal connection holds the address of this very object, so a copy would not receive the
    // signal and would disconnect the same handler a second time.
    EvalReport(const EvalReport&) = delete;
    EvalReport& operator=(const EvalReport&) = delete;

private:
    static void onEval(VipsImage*, VipsProgress* progress, EvalReport* self)
    {
        // At 50 percent with a range of 0 to 0.25 the callback receives 0.125. The clamp keeps the
        // result inside the range whatever percentage is announced.
        const double done = std::clamp(progress->percent / 100.0, 0.0, 1.0);
        self->m_report(self->m_from + (self->m_to - self->m_from) * done);
    }

    VipsImage* m_image;
    const std::function<void(double)>& m_report;
    double m_from;
    double m_to;
    // 0 stands for "not connected"; GLib hands out handler ids greater than zero.
    gulong m_handler = 0;
};

// The decoded pixels of the copy and the orientation they are stored in.
struct Pixels {
    // May be an unevaluated pipeline that still reads from the original's bytes.
    VipsImagePtr image;
    // EXIF numbering, 1 to 8, where 1 means that the pixels are already upright.
    int orientation = 1;
};

// The upright target of a downscale: the longest edge at most maxDimension, the other edge
// rounded, never enlarged.
QSize downscaleTarget(QSize upright, int maxDimension)
{
    const int longest = std::max(upright.width(), upright.height());
    // A picture that already fits keeps its size, which is what prevents enlargement.
    if (longest <= maxDimension)
        return upright;
    // With a limit of 1024, 4000×3000 gives a scale of 0.256 and a target of 1024×768. A 5000×1
    // strip limited to 1000 would round its short edge to 0, so that edge is held at 1 or more.
    const double scale = double(maxDimension) / longest;
    if (upright.width() >= upright.height())
        return {maxDimension, std::max(1, int(std::lround(upright.height() * scale)))};
    return {std::max(1, int(std::lround(upright.width() * scale))), maxDimension};
}

// Scales an image that is already decoded and upright. The formats libvips loads itself go through
// vips_thumbnail_buffer in decodePixels instead, which can shrink while loading.
std::expected<Pixels, CopyEncodeError> thumbnailOf(VipsImage* image, QSize target)
{
    VipsImage* out = nullptr;
    // downscaleTarget has already worked out both edges from the aspect ratio. FORCE makes libvips
    // hit them exactly rather than fit the picture into the box with its own rounding.
    if (vips_thumbnail_image(image, &out, target.width(), "height", target.height(), "size",
                             VIPS_SIZE_FORCE, nullptr) != 0) {
        // libvips collects its messages in a shared buffer that grows until it is cleared. The
        // callers get an error code instead, so the text is dropped at each failure.
        vips_error_clear();
        return std::unexpected(CopyEncodeError::cannotDecode);
    }
    return Pixels{VipsImagePtr(out), 1};
}

// Decodes the pixels of the copy: the whole image as stored, or the upright downscaled one.
std::expected<Pixels, CopyEncodeError>
decodePixels(const QByteArray& original, const RegularFile* file, const CopyRequest& request)
{
    using enum CopyEncodeError;
    // The first 64 bytes decide the kind, and the kind decides which library gets to see the data.
    const ImageKind kind = sniffImageKind(original.left(64), {});
    if (original.isEmpty() || kind == ImageKind::unknown)
        return std::unexpected(notAnImage);
    const auto* bytes = original.constData();
    const auto size = size_t(original.size());

    if (kind == ImageKind::cameraRaw) {
        // Camera-raw pixels come from the file and not from `original`, so a request without a
        // file cannot be served.
        if (!file)
            return std::unexpected(notAnImage);
        // The camera-raw reader turns the picture upright itself.
        VipsImagePtr image = fromQImage(rawDecode(*file, false));
        if (!image)
            return std::unexpected(cannotDecode);
        if (!request.maxDimension)
            return Pixels{std::move(image), 1};
        return thumbnailOf(image.get(), downscaleTarget(QSize(vips_image_get_width(image.get()),
                                                              vips_image_get_height(image.get())),
                                                        *request.maxDimension));
    }

    QSize upright;
    int orientation = 1;
    // This chain only finds the upright size and refuses sequences for HEIF and for formats
    // libvips loads; their pixels are opened further down. The Qt branch at the end does the whole
    // job and returns.
    if (kind == ImageKind::heif) {
        std::unique_ptr<heif_context, HeifContextDeleter> context(heif_context_alloc());
        // libheif reads from `original` in place, so the context must not outlive those bytes; it
        // ends with this block.
        if (!context ||
            heif_context_read_from_memory_without_copy(context.get(), bytes, size, nullptr).code !=
                heif_error_Ok)
            return std::unexpected(notAnImage);
        if (heif_context_get_number_of_top_level_images(context.get()) > 1)
            return std::unexpected(multipleImages);
        heif_image_handle* raw = nullptr;
        if (heif_context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok)
            return std::unexpected(notAnImage);
        std::unique_ptr<heif_image_handle, HeifHandleDeleter> handle(raw);
        // The container's rotation and mirroring are applied by the decoder.
        upright = QSize(heif_image_handle_get_width(raw), heif_image_handle_get_height(raw));
    } else if (vips_foreign_find_load_buffer(bytes, size)) {
        // Opening an image reads its header; pixels are computed only when something asks for
        // them. That makes this a cheap look at page count, orientation and size.
        VipsImagePtr header(
            vips_image_new_from_buffer(bytes, size, "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
        if (!header) {
            vips_error_clear();
            return std::unexpected(notAnImage);
        }
        if (vips_image_get_n_pages(header.get()) > 1)
            return std::unexpected(multipleImages);
        // The tag comes from the photo, so it is forced into the range that EXIF defines before
        // anything relies on it.
        orientation = std::clamp(vips_image_get_orientation(header.get()), 1, 8);
        upright = QSize(vips_image_get_width(header.get()), vips_image_get_height(header.get()));
        // The header gives the size as stored. A 4000×3000 image with a quarter turn is 3000×4000
        // upright, and the downscale target is worked out from the upright size.
        if (isQuarterTurn(orientation))
            upright.transpose();
    } else {
        // The failed loader search above leaves its message in the libvips buffer. From here on
        // Qt's own image plugins get their try.
        vips_error_clear();
        QBuffer buffer;
        buffer.setData(original);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // Qt applies the orientation while reading, which is why the results of this branch carry
        // orientation 1.
        reader.setAutoTransform(true);
        if (!reader.canRead())
            return std::unexpected(notAnImage);
        // Qt returns 0 when a format cannot tell its count, so only a count above 1 is taken as a
        // sequence.
        if (reader.imageCount() > 1)
            return std::unexpected(multipleImages);
        const QSize claimed = reader.size();
        if (claimed.isValid() && exceedsDecodeLimit(claimed.width(), claimed.height()))
            return std::unexpected(cannotDecode);
        VipsImagePtr image = fromQImage(reader.read());
        if (!image)
            return std::unexpected(cannotDecode);
        if (!request.maxDimension)
            return Pixels{std::move(image), 1};
        return thumbnailOf(image.get(), downscaleTarget(QSize(vips_image_get_width(image.get()),
                                                              vips_image_get_height(image.get())),
                                                        *request.maxDimension));
    }

    // Refused from the header, as every decode refuses it; a JPEG shrunk while it loads still
    // decodes every block.
    if (exceedsDecodeLimit(upright.width(), upright.height()))
        return std::unexpected(cannotDecode);

    VipsImage* out = nullptr;
    if (request.maxDimension) {
        // vips_thumbnail_buffer turns the picture upright by itself and measures the target after
        // the turn. Hence the target comes from `upright` and the result is marked 1.
        const QSize target = downscaleTarget(upright, *request.maxDimension);
        if (vips_thumbnail_buffer(const_cast<char*>(bytes), size, &out, target.width(), "height",
                                  target.height(), "size", VIPS_SIZE_FORCE, nullptr) != 0) {
            vips_error_clear();
            return std::unexpected(cannotDecode);
        }
        return Pixels{VipsImagePtr(out), 1};
    }
    if (kind == ImageKind::heif) {
        if (vips_heifload_buffer(const_cast<char*>(bytes), size, &out, nullptr) != 0) {
            vips_error_clear();
            return std::unexpected(cannotDecode);
        }
        return Pixels{VipsImagePtr(out), 1};
    }
    // A HEIF copy is turned upright, which reads rows out of order.
    const bool turns = request.format == CopyRequest::Format::heic && orientation != 1;
    // Sequential access lets the JPEG encoder pull rows from top to bottom without the whole
    // picture being held in memory. Random access is needed once rows are fetched in another
    // order.
    out = vips_image_new_from_buffer(bytes, size, "", "access",
                                     turns ? VIPS_ACCESS_RANDOM : VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!out) {
        vips_error_clear();
        return std::unexpected(cannotDecode);
    }
    // The pixels are still as stored. encodePhotoCopy turns them for HEIC, while for JPEG
    // adaptMetadata writes this orientation into the tag.
    return Pixels{VipsImagePtr(out), orientation};
}

// Returns the embedded colour profile, or an empty array when there is none.
QByteArray iccOf(VipsImage* image)
{
    const void* data = nullptr;
    size_t size = 0;
    // The presence test comes first because asking for a missing field would put a message into
    // the libvips error buffer.
    if (!vips_image_get_typeof(image, VIPS_META_ICC_NAME) ||
        vips_image_get_blob(image, VIPS_META_ICC_NAME, &data, &size) != 0 || !data)
        return {};
    // The blob belongs to the image. The bytes are copied since toWritableColour may replace that
    // image while the profile is still in use.
    return QByteArray(static_cast<const char*>(data), qsizetype(size));
}

// The copy's pixels in a colour space both encoders write, and the profile that goes with
// them. CMYK becomes sRGB through the photo's own profile, or the image library's CMYK one when
// it has none; the sRGB result carries no profile, as untagged pixels read as sRGB. A profile
// that describes other pixels than the copy's (a CMYK profile left on pixels a shrink already
// turned into RGB) is never written: a colour-managed viewer would apply it to the wrong data.
std::expected<QByteArray, CopyEncodeError> toWritableColour(VipsImagePtr& image)
{
    QByteArray icc = iccOf(image.get());
    if (vips_image_get_interpretation(image.get()) == VIPS_INTERPRETATION_CMYK) {
        VipsImage* srgb = nullptr;
        // "embedded" makes libvips prefer the profile in the image; "input_profile" is the
        // fallback when there is none.
        if (vips_icc_transform(image.get(), &srgb, "srgb", "input_profile", "cmyk", "embedded",
                               TRUE, nullptr) != 0) {
            vips_error_clear();
            return std::unexpected(CopyEncodeError::cannotDecode);
        }
        image.reset(srgb);
        return QByteArray();
    }
    if (icc.isEmpty())
        return icc;
    // Alpha is not a colour: RGBA counts as 4 − 1 = 3 bands and is matched with an RGB profile,
    // grey with alpha as 2 − 1 = 1 and is matched with a grey one.
    const int colourBands =
        vips_image_get_bands(image.get()) - (vips_image_hasalpha(image.get()) ? 1 : 0);
    const IccColourSpace pixels = colourBands == 1   ? IccColourSpace::grey
                                  : colourBands == 3 ? IccColourSpace::rgb
                                                     : IccColourSpace::other;
    // An absent result, for a profile too short to read, compares unequal to every colour space,
    // so such a profile is dropped as well.
    if (iccProfileColourSpace(icc) != pixels)
        icc.clear();
    return icc;
}

// The original's metadata, as the metadata library reads it.
struct Metadata {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
};

// Does not fail the copy: metadata that cannot be read comes back empty, and the photo is encoded
// without it.
Metadata metadataOf(const QByteArray& original)
{
    Metadata metadata;
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(original.constData()), long(original.size()));
        if (image.get()) {
            image->readMetadata();
            metadata.exif = image->exifData();
            metadata.iptc = image->iptcData();
            metadata.xmp = image->xmpData();
        }
    } catch (...) {
        // An exception can strike after some parts were filled in; the reset avoids passing on a
        // half-read set.
        metadata = {};
    }
    // Second try for HEIF, reached when Exiv2 found no EXIF or threw. It takes the EXIF block that
    // heifFacts extracts and decodes that directly; IPTC and XMP are not looked for again.
    if (metadata.exif.empty() && sniffImageKind(original.left(64), {}) == ImageKind::heif) {
        if (const std::optional<HeifFacts> facts = heifFacts(original);
            facts && !facts->exif.isEmpty()) {
            try {
                Exiv2::ExifParser::decode(metadata.exif,
                                          reinterpret_cast<const Exiv2::byte*>(facts->exif.data()),
                                          uint32_t(facts->exif.size()));
            } catch (...) {
                metadata.exif.clear();
            }
        }
    }
    return metadata;
}

// Tags that describe how a TIFF or camera-raw file stores its pixels: they are not facts of
// the photo and would be wrong in the copy.
constexpr const char* kStorageTags[] = {"ImageWidth",
                                        "ImageLength",
                                        "BitsPerSample",
                                        "Compression",
                                        "PhotometricInterpretation",
                                        "StripOffsets",
                                        "SamplesPerPixel",
                                        "RowsPerStrip",
                                        "StripByteCounts",
                                        "PlanarConfiguration",
                                        "TileWidth",
                                        "TileLength",
                                        "TileOffsets",
                                        "TileByteCounts",
                                        "SubIFDs",
                                        "JPEGInterchangeFormat",
                                        "JPEGInterchangeFormatLength",
                                        "Predictor",
                                        "SampleFormat",
                                        "ExtraSamples",
                                        "InterColorProfile",
                                        "XMLPacket",
                                        "IPTCNAA",
                                        "NewSubfileType",
                                        "SubfileType",
                                        "YCbCrSubSampling",
                                        "YCbCrPositioning",
                                        "CFAPattern",
                                        "CFARepeatPatternDim",
                                        "DNGVersion",
                                        "DNGBackwardVersion",
                                        "ImageResources"};

// Decides by group first. Capture, GPS, interoperability, thumbnail and maker-note groups stay
// whole, the main "Image" group loses its storage tags, and other groups go entirely.
// Exif.Image.Make stays, while Exif.Image.StripOffsets and everything in Exif.SubImage1 are
// removed.
bool keepsExif(const Exiv2::Exifdatum& datum)
{
    const std::string group = datum.groupName();
    if (group == "Photo" || group == "GPSInfo" || group == "Iop" || group == "Thumbnail" ||
        Exiv2::ExifTags::isMakerGroup(group))
        return true;
    if (group != "Image")
        return false;
    const std::string name = datum.tagName();
    return std::none_of(std::begin(kStorageTags), std::end(kStorageTags),
                        [&](const char* tag) { return name == tag; });
}

// Corrects a value the photo already has but never adds one, so a copy does not gain XMP that its
// original lacked.
void setIfPresent(Exiv2::XmpData& xmp, const char* key, const std::string& value)
{
    if (xmp.findKey(Exiv2::XmpKey(key)) != xmp.end())
        xmp[key] = value;
}

// The metadata of the copy: the original's, with the facts of the new pixels.
void adaptMetadata(Metadata& metadata, const CopyRequest& request, QSize stored, int orientation,
                   bool dropThumbnail)
{
    Exiv2::ExifData& exif = metadata.exif;
    // Erasing invalidates the iterator, so the loop continues from the one that erase returns.
    for (auto it = exif.begin(); it != exif.end();)
        it = keepsExif(*it) ? std::next(it) : exif.erase(it);
    // Asked for when the copy is downscaled or HEIC. Such copies may have been turned upright,
    // which the embedded preview would not follow.
    if (dropThumbnail)
        Exiv2::ExifThumb(exif).erase();
    if (request.fillDate) {
        const std::string date = request.fillDate->toStdString();
        // Each date is tested on its own, so a photo that has only DateTimeOriginal keeps it and
        // gets the other two. This comes before the size tags below, because a filled date alone
        // makes the EXIF non-empty.
        for (const char* key :
             {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime"})
            if (exif.findKey(Exiv2::ExifKey(key)) == exif.end())
                exif[key] = date;
    }
    // A photo tagged 6 and downscaled now has upright pixels, so its old tag must be overwritten
    // with 1 or viewers would turn it again. An untagged, upright photo copied at full size gets
    // no tag, which keeps empty EXIF empty.
    if (orientation != 1 || exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")) != exif.end() ||
        request.maxDimension)
        exif["Exif.Image.Orientation"] = uint16_t(orientation);
    // A copy without EXIF is not given a block just to hold its dimensions. The casts matter:
    // Exiv2 picks the stored tag type from the C++ type, here a 32-bit one and for the orientation
    // above a 16-bit one.
    if (!exif.empty()) {
        exif["Exif.Photo.PixelXDimension"] = uint32_t(stored.width());
        exif["Exif.Photo.PixelYDimension"] = uint32_t(stored.height());
    }
    Exiv2::XmpData& xmp = metadata.xmp;
    // XMP can repeat the same facts, and readers that prefer it would otherwise see the original's
    // orientation and size.
    setIfPresent(xmp, "Xmp.tiff.Orientation", std::to_string(orientation));
    setIfPresent(xmp, "Xmp.exif.PixelXDimension", std::to_string(stored.width()));
    setIfPresent(xmp, "Xmp.exif.PixelYDimension", std::to_string(stored.height()));
    setIfPresent(xmp, "Xmp.tiff.ImageWidth", std::to_string(stored.width()));
    setIfPresent(xmp, "Xmp.tiff.ImageLength", std::to_string(stored.height()));
}

// Maps 0…1 to the 1…100 scale that both encoders are given. Rounding matters because 0.57 × 100
// comes out just below 57 in floating point and would be cut to 56; a quality of 0 becomes 1.
int qualityPercent(double quality)
{
    return std::clamp(int(std::lround(quality * 100)), 1, 100);
}

// Works in two passes: libvips writes a bare JPEG, then Exiv2 inserts metadata and profile into
// those bytes without touching the compressed pixels. `input` is borrowed from the caller.
std::expected<QByteArray, CopyEncodeError> encodeJpeg(VipsImage* input, const CopyRequest& request,
                                                      const Metadata& metadata,
                                                      const QByteArray& icc)
{
    // Declared before the progress report below, so that it is destroyed after it: the report's
    // destructor still needs the image it watches.
    VipsImagePtr flattened;
    VipsImage* image = input;
    if (vips_image_hasalpha(image)) {
        // White is the top of the sample range, which is 65535 for 16-bit images. The variable has
        // to be a double because the variadic call below reads its arguments as doubles; the
        // single value applies to each band.
        const double white = vips_image_get_format(image) == VIPS_FORMAT_USHORT ? 65535 : 255;
        VipsArrayDouble* background = vips_array_double_newv(1, white);
        VipsImage* out = nullptr;
        const int failed = vips_flatten(image, &out, "background", background, nullptr);
        vips_area_unref(VIPS_AREA(background));
        if (failed != 0) {
            vips_error_clear();
            return std::unexpected(CopyEncodeError::cannotDecode);
        }
        flattened.reset(out);
        image = out;
    }
    void* buffer = nullptr;
    size_t length = 0;
    // Decoding and encoding run together, strip by strip: the whole of the work reports.
    const EvalReport report(image, request.progress, 0, 0.95);
    // The image library writes no metadata: its EXIF writer damages maker notes.
    if (vips_jpegsave_buffer(image, &buffer, &length, "Q", qualityPercent(request.quality), "strip",
                             TRUE, nullptr) != 0) {
        // Saving is what pulls the pixels through the lazy pipeline, so damaged image data can
        // surface only here. That is why the failure is reported as cannotDecode and not as
        // encodeFailed.
        vips_error_clear();
        return std::unexpected(CopyEncodeError::cannotDecode);
    }
    // libvips allocates the result with GLib, so g_free has to release it. The owner comes before
    // `jpeg`, which works on this buffer and is therefore destroyed first.
    std::unique_ptr<void, decltype(&g_free)> owned(buffer, &g_free);
    try {
        Exiv2::Image::AutoPtr jpeg =
            Exiv2::ImageFactory::open(static_cast<const Exiv2::byte*>(buffer), long(length));
        jpeg->setExifData(metadata.exif);
        jpeg->setIptcData(metadata.iptc);
        jpeg->setXmpData(metadata.xmp);
        // "strip" removed the profile along with the other metadata, so it is put back here if
        // toWritableColour kept one.
        if (!icc.isEmpty()) {
            Exiv2::DataBuf profile(reinterpret_cast<const Exiv2::byte*>(icc.constData()),
                                   long(icc.size()));
            jpeg->setIccProfile(profile, false);
        }
        // The setters above only hold their data in memory; this call rebuilds the JPEG with it
        // inside jpeg's own I/O object, not in `buffer`.
        jpeg->writeMetadata();
        Exiv2::BasicIo& io = jpeg->io();
        if (io.open() != 0)
            return std::unexpected(CopyEncodeError::encodeFailed);
        // The position is set to the start so that the read covers the whole rewritten file.
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf out = io.read(long(io.size()));
        io.close();
        if (out.size_ <= 0)
            return std::unexpected(CopyEncodeError::encodeFailed);
        return QByteArray(reinterpret_cast<const char*>(out.pData_), qsizetype(out.size_));
    } catch (...) {
        return std::unexpected(CopyEncodeError::encodeFailed);
    }
}

// Of a HEIC copy's work, about what its decode takes; the encode takes the rest.
constexpr double kHeicDecodeShare = 0.25;

// libheif calls this with pieces of the finished file. `userdata` is the QByteArray given to
// heif_context_write, and appending keeps the pieces in order.
heif_error appendTo(heif_context*, const void* data, size_t size, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// Brings the pixels to interleaved 8-bit RGB or RGBA in memory, encodes them with HEVC, attaches
// EXIF and XMP to the encoded image, and writes the container last. `icc` is taken by value
// because a colour conversion can make it void.
std::expected<QByteArray, CopyEncodeError> encodeHeic(VipsImage* input, const CopyRequest& request,
                                                      const Metadata& metadata, QByteArray icc)
{
    using enum CopyEncodeError;
    // The owner's destructor gives up a reference that the caller still counts on, so one is added
    // right away. The conversions below can then replace `image` freely.
    VipsImagePtr image(input);
    g_object_ref(input);
    // 8-bit sRGB, with or without alpha; a profile that described other pixels is left out.
    if (vips_image_get_interpretation(image.get()) != VIPS_INTERPRETATION_sRGB ||
        vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR) {
        // Noted before the conversion replaces the image, as it decides what happens to the
        // profile.
        const VipsInterpretation before = vips_image_get_interpretation(image.get());
        VipsImage* srgb = nullptr;
        if (vips_colourspace(image.get(), &srgb, VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
            vips_error_clear();
            return std::unexpected(cannotDecode);
        }
        image.reset(srgb);
        // Going from 16-bit to 8-bit RGB changes only the depth, so an RGB profile still fits.
        // From any other space, such as greyscale spread over three bands, the profile no longer
        // describes the pixels.
        if (before != VIPS_INTERPRETATION_RGB16 && before != VIPS_INTERPRETATION_sRGB)
            icc.clear();
        // The row size further down counts one byte per sample, which this guarantees.
        if (vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR) {
            VipsImage* cast = nullptr;
            if (vips_cast_uchar(image.get(), &cast, nullptr) != 0) {
                vips_error_clear();
                return std::unexpected(cannotDecode);
            }
            image.reset(cast);
        }
    }
    int bands = vips_image_get_bands(image.get());
    // More than four bands means extra channels that the HEIF image has no place for; the first
    // four are kept.
    if (bands > 4) {
        VipsImage* four = nullptr;
        if (vips_extract_band(image.get(), &four, 0, "n", 4, nullptr) != 0) {
            vips_error_clear();
            return std::unexpected(cannotDecode);
        }
        image.reset(four);
        bands = 4;
    }
    // Greyscale became three or four bands in the sRGB conversion above; anything that still has
    // fewer cannot be laid out as RGB.
    if (bands != 3 && bands != 4)
        return std::unexpected(cannotDecode);
    const int width = vips_image_get_width(image.get());
    const int height = vips_image_get_height(image.get());
    size_t size = 0;
    // Only the decode reports; the HEVC encoder is silent until it has finished.
    void* memory = nullptr;
    {
        // The braces end the report before `image` is released below, since its destructor still
        // disconnects from the image.
        const EvalReport report(image.get(), request.progress, 0, kHeicDecodeShare);
        memory = vips_image_write_to_memory(image.get(), &size);
    }
    if (!memory) {
        vips_error_clear();
        return std::unexpected(cannotDecode);
    }
    std::unique_ptr<void, decltype(&g_free)> pixels(memory, &g_free);
    const size_t row = size_t(width) * size_t(bands);
    // Makes sure that the row copies below stay inside `memory`. For 4000×3000 RGB a row is 12000
    // bytes, so 36000000 bytes are required.
    if (size < row * size_t(height))
        return std::unexpected(cannotDecode);
    // The pixels are in `memory` now, so this function's reference is dropped before the encoder
    // starts; the caller keeps its own.
    image.reset();

    std::unique_ptr<heif_context, HeifContextDeleter> context(heif_context_alloc());
    heif_encoder* rawEncoder = nullptr;
    if (!context ||
        heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder)
                .code != heif_error_Ok)
        return std::unexpected(encodeFailed);
    std::unique_ptr<heif_encoder, HeifEncoderDeleter> encoder(rawEncoder);
    heif_encoder_set_lossy_quality(rawEncoder, qualityPercent(request.quality));

    heif_image* rawImage = nullptr;
    if (heif_image_create(width, height, heif_colorspace_RGB,
                          bands == 4 ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          &rawImage)
            .code != heif_error_Ok)
        return std::unexpected(encodeFailed);
    std::unique_ptr<heif_image, HeifImageDeleter> heifImage(rawImage);
    if (heif_image_add_plane(rawImage, heif_channel_interleaved, width, height, 8).code !=
        heif_error_Ok)
        return std::unexpected(encodeFailed);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(rawImage, heif_channel_interleaved, &stride);
    if (!plane)
        return std::unexpected(encodeFailed);
    // libheif may pad its rows, so source and target advance by different steps. A row 1001 pixels
    // wide has 3003 RGB bytes, while `stride` may be larger.
    for (int y = 0; y < height; ++y)
        std::memcpy(plane + qsizetype(y) * stride, static_cast<const char*>(memory) + row * y, row);
    // Frees the packed pixels before the encode, which works from the plane alone.
    pixels.reset();
    // The profile is attached before the encode because it travels with the image being encoded.
    // "prof" is the HEIF type for an unrestricted ICC profile.
    if (!icc.isEmpty())
        heif_image_set_raw_color_profile(rawImage, "prof", icc.constData(), size_t(icc.size()));

    // Filled in by the encode; the metadata calls below need it to know which image they belong
    // to.
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_encode_image(context.get(), rawImage, rawEncoder, nullptr, &rawHandle).code !=
        heif_error_Ok)
        return std::unexpected(encodeFailed);
    // Progress jumps here from 0.25 to 0.95, leaving the rest for metadata and writing.
    if (request.progress)
        request.progress(0.95);
    std::unique_ptr<heif_image_handle, HeifHandleDeleter> handle(rawHandle);
    heifImage.reset();

    try {
        if (!metadata.exif.empty()) {
            Exiv2::Blob blob;
            // With no earlier block to update, Exiv2 builds a fresh one from the tags, as
            // big-endian TIFF data.
            Exiv2::ExifParser::encode(blob, nullptr, 0, Exiv2::bigEndian, metadata.exif);
            if (!blob.empty() && heif_context_add_exif_metadata(context.get(), rawHandle,
                                                                blob.data(), int(blob.size()))
                                         .code != heif_error_Ok)
                return std::unexpected(encodeFailed);
        }
        if (!metadata.xmp.empty()) {
            std::string packet;
            // XMP that cannot be serialised is left out and the copy goes on, whereas a packet
            // that libheif refuses fails the copy.
            if (Exiv2::XmpParser::encode(packet, metadata.xmp) == 0 && !packet.empty() &&
                heif_context_add_XMP_metadata(context.get(), rawHandle, packet.data(),
                                              int(packet.size()))
                        .code != heif_error_Ok)
                return std::unexpected(encodeFailed);
        }
    } catch (...) {
        return std::unexpected(encodeFailed);
    }
    QByteArray out;
    // 1 is the version of the writer structure, which tells libheif which callbacks it holds.
    heif_writer writer{1, &appendTo};
    if (heif_context_write(context.get(), &writer, &out).code != heif_error_Ok || out.isEmpty())
        return std::unexpected(encodeFailed);
    return out;
}

} // namespace

std::expected<EncodedCopy, CopyEncodeError>
encodePhotoCopy(const QByteArray& original, const RegularFile* file, const CopyRequest& request)
{
    // Normally done at load already; repeating it costs nothing and covers a call made during
    // static initialisation, before g_readyAtLoad is set.
    initialise();
    // Has to precede ImageIo::start and the first libvips call, which need the library to be
    // there.
    if (!NativeLibraries::available(NativeLibrary::imageLibrary))
        return std::unexpected(CopyEncodeError::libraryUnavailable);
    ImageIo::start();
    std::expected<Pixels, CopyEncodeError> pixels = decodePixels(original, file, request);
    if (!pixels)
        return std::unexpected(pixels.error());
    const bool heic = request.format == CopyRequest::Format::heic;
    if (heic && pixels->orientation != 1) {
        // HEIF readers turn a picture by the container's irot/imir boxes, never by EXIF, and the
        // HEIF library here turns the pixels for a requested orientation without writing those
        // boxes: the copy is stored upright instead, so it shows like its original everywhere.
        VipsImage* upright = nullptr;
        if (vips_autorot(pixels->image.get(), &upright, nullptr) != 0) {
            vips_error_clear();
            return std::unexpected(CopyEncodeError::cannotDecode);
        }
        pixels->image.reset(upright);
        // Must go with the turn: adaptMetadata writes this number into the tag, and a remaining 6
        // would ask viewers to turn upright pixels once more.
        pixels->orientation = 1;
    }
    const std::expected<QByteArray, CopyEncodeError> icc = toWritableColour(pixels->image);
    if (!icc)
        return std::unexpected(icc.error());
    // Borrowed from `pixels`, and read only after toWritableColour, which may have put another
    // image there.
    VipsImage* image = pixels->image.get();
    // Measured after turning and scaling, so a 4000×3000 photo that needed a quarter turn is
    // recorded as 3000×4000 in a HEIC copy.
    const QSize stored(vips_image_get_width(image), vips_image_get_height(image));

    // Read from the original's bytes and not from the decoded image, which may have come through
    // Qt or the camera-raw reader as bare pixels.
    Metadata metadata = metadataOf(original);
    adaptMetadata(metadata, request, stored, pixels->orientation,
                  request.maxDimension.has_value() || heic);

    std::expected<QByteArray, CopyEncodeError> data =
        heic ? encodeHeic(image, request, metadata, *icc)
             : encodeJpeg(image, request, metadata, *icc);
    if (!data)
        return std::unexpected(data.error());
    return EncodedCopy{std::move(*data), stored};
}

// Reads the format from the content, not from what was requested. The size is that of the pixels
// as coded, with no orientation applied, so it can be compared with EncodedCopy::storedSize.
std::optional<CopyHeader> readCopyHeader(const QByteArray& data)
{
    initialise();
    if (!NativeLibraries::available(NativeLibrary::imageLibrary))
        return std::nullopt;
    ImageIo::start();
    switch (sniffImageKind(data.left(64), {})) {
    case ImageKind::jpeg: {
        // Only the header is read here: no pixels are requested before the image is released.
        VipsImagePtr header(vips_image_new_from_buffer(data.constData(), size_t(data.size()), "",
                                                       "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
        if (!header) {
            vips_error_clear();
            return std::nullopt;
        }
        return CopyHeader{CopyRequest::Format::jpeg, QSize(vips_image_get_width(header.get()),
                                                           vips_image_get_height(header.get()))};
    }
    case ImageKind::heif:
        if (const std::optional<HeifFacts> facts = heifFacts(data))
            return CopyHeader{CopyRequest::Format::heic, facts->storedSize};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace orvanta
