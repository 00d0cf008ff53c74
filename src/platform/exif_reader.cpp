/*
 * Reads photo metadata with Exiv2 from a file, from memory or from a bare Exif block, and turns it
 * into Qt values in an ExifReading. Files go through RegularFile and DescriptorIo, so the library
 * reads the descriptor already opened instead of the path. File and memory input meet in read(),
 * which loads the metadata, has convert() sort the tags into maps and picks a preview on request;
 * a bare block goes straight to convert(). The entry points set the library up before using it and
 * turn its exceptions into an empty result.
 */
#include "platform/exif_reader.h"

#include "platform/apple_maker_note.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QSet>
#include <QVariantList>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <mutex>

#include <sys/mman.h>
#include <sys/stat.h>

namespace orvanta {

namespace {

// Several threads may arrive here first; call_once lets one do the setup and holds the others
// until it is done. Without enableBMFF the library does not open HEIF files.
void initialiseExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        Exiv2::enableBMFF(true);
    });
}

// Reads component `i` as a qint64 or a double, whatever the width in the file, so later code has
// two number types to test for. The result is invalid for other types and for a fraction that
// cannot be formed.
QVariant oneValue(const Exiv2::Exifdatum& d, long i)
{
    const Exiv2::Value& v = d.value();
    switch (d.typeId()) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
        return qint64(v.toLong(i));
    case Exiv2::unsignedRational: {
        const auto* r = dynamic_cast<const Exiv2::URationalValue*>(&v);
        // A zero denominator occurs in files as "unknown"; it gives an invalid value instead of
        // infinity. A normal 1/200 gives 0.005.
        if (!r || i >= long(r->value_.size()) || r->value_[i].second == 0)
            return {};
        return double(r->value_[i].first) / double(r->value_[i].second);
    }
    case Exiv2::signedRational: {
        const auto* r = dynamic_cast<const Exiv2::RationalValue*>(&v);
        if (!r || i >= long(r->value_.size()) || r->value_[i].second == 0)
            return {};
        return double(r->value_[i].first) / double(r->value_[i].second);
    }
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble:
        return double(v.toFloat(i));
    default:
        return {};
    }
}

// Text becomes a QString, undefined data and comments a QByteArray, one number a plain value and
// several a list. An invalid QVariant means that nothing usable was there, and convert() then
// leaves the tag out.
QVariant toVariant(const Exiv2::Exifdatum& d)
{
    switch (d.typeId()) {
    case Exiv2::asciiString:
        // ASCII values may be padded with NULs; the text ends at the first one, so "abc\0\0" gives
        // "abc".
        return QString::fromStdString(d.value().toString()).section(QChar(u'\0'), 0, 0);
    case Exiv2::undefined:
    case Exiv2::comment: {
        QByteArray bytes(qsizetype(d.size()), Qt::Uninitialized);
        d.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::bigEndian);
        return bytes;
    }
    default:
        break;
    }
    const long count = d.count();
    if (count <= 0)
        return {};
    if (count == 1)
        return oneValue(d, 0);
    QVariantList list;
    for (long i = 0; i < count; ++i) {
        const QVariant v = oneValue(d, i);
        // One unreadable component voids the whole list: left out on its own, it would shift the
        // later ones, and minutes could pass for degrees.
        if (!v.isValid())
            return {};
        list.append(v);
    }
    return list;
}

// Reading through a descriptor that was checked to be a regular file, with a buffered stream of
// its own; the library's file reader would open the path again. Read only.
class DescriptorIo final : public Exiv2::BasicIo {
public:
    // Keeps a reference, not a copy: the RegularFile has to outlive this object and the Exiv2
    // image that owns it.
    explicit DescriptorIo(const RegularFile& file)
        : m_file(file)
    {
    }
    ~DescriptorIo() override { close(); }

    int open() override
    {
        // The library may open an already open source again and expects to be at the start, so the
        // stream is rewound. Zero means success here and in seek() and close().
        if (m_stream)
            return std::fseek(m_stream, 0, SEEK_SET) == 0 ? 0 : 1;
        m_stream = m_file.openStream();
        return m_stream ? 0 : 1;
    }
    // Also run by the destructor. Both pointers are cleared, so closing a second time does
    // nothing.
    int close() override
    {
        munmap();
        if (m_stream)
            std::fclose(m_stream);
        m_stream = nullptr;
        return 0;
    }
    // The writing half of the interface has to exist but changes nothing: writes report zero bytes
    // and putb() EOF, while transfer() throws.
    long write(const Exiv2::byte*, long) override { return 0; }
    long write(Exiv2::BasicIo&) override { return 0; }
    int putb(Exiv2::byte) override { return EOF; }
    Exiv2::DataBuf read(long count) override
    {
        // A length read from the file is believed only as far as the file reaches.
        if (count < 0)
            throw Exiv2::Error(Exiv2::kerInputDataReadFailed);
        if (size_t(count) > size())
            throw Exiv2::Error(Exiv2::kerInvalidMalloc);
        Exiv2::DataBuf buffer(count);
        const long got = read(buffer.pData_, count);
        // fread may deliver less than was asked for near the end of the file; the buffer then
        // reports only the bytes that were filled.
        buffer.size_ = got;
        return buffer;
    }
    long read(Exiv2::byte* buffer, long count) override
    {
        if (!m_stream || count <= 0)
            return 0;
        return long(std::fread(buffer, 1, size_t(count), m_stream));
    }
    int getb() override { return m_stream ? std::getc(m_stream) : EOF; }
    void transfer(Exiv2::BasicIo&) override { throw Exiv2::Error(Exiv2::kerFunctionNotSupported); }
    // Seeking past the end succeeds, as it does for stdio; it shows only when the next read
    // returns nothing.
    int seek(long offset, Position position) override
    {
        if (!m_stream)
            return 1;
        const int whence = position == beg ? SEEK_SET : position == cur ? SEEK_CUR : SEEK_END;
        return ::fseeko(m_stream, off_t(offset), whence) == 0 ? 0 : 1;
    }
    // Maps the whole file, independent of the stream's position. The interface wants a writable
    // pointer, but the pages are read-only and a write through it would crash.
    Exiv2::byte* mmap(bool writeable) override
    {
        if (writeable)
            throw Exiv2::Error(Exiv2::kerFunctionNotSupported);
        // Only one mapping is tracked, so an earlier one has to be released before its address is
        // overwritten.
        munmap();
        const std::int64_t length = m_file.size();
        // An empty file cannot be mapped: mmap refuses a length of zero.
        if (length <= 0)
            throw Exiv2::Error(Exiv2::kerCallFailed, m_file.path().toStdString(), "mmap");
        void* mapped =
            ::mmap(nullptr, size_t(length), PROT_READ, MAP_PRIVATE, m_file.descriptor(), 0);
        // mmap reports failure as MAP_FAILED, not null. The member is set only after this check,
        // so munmap() never gets that value.
        if (mapped == MAP_FAILED)
            throw Exiv2::Error(Exiv2::kerCallFailed, m_file.path().toStdString(), "mmap");
        m_mapped = mapped;
        m_mappedLength = size_t(length);
        return static_cast<Exiv2::byte*>(mapped);
    }
    int munmap() override
    {
        if (m_mapped)
            ::munmap(m_mapped, m_mappedLength);
        m_mapped = nullptr;
        m_mappedLength = 0;
        return 0;
    }
    long tell() const override { return m_stream ? long(::ftello(m_stream)) : -1; }
    size_t size() const override { return size_t(m_file.size()); }
    bool isopen() const override { return m_stream != nullptr; }
    int error() const override { return m_stream ? std::ferror(m_stream) : 0; }
    bool eof() const override { return m_stream ? std::feof(m_stream) != 0 : true; }
    std::string path() const override { return QFile::encodeName(m_file.path()).toStdString(); }

private:
    const RegularFile& m_file;
    std::FILE* m_stream = nullptr;
    void* m_mapped = nullptr;
    size_t m_mappedLength = 0;
};

// Takes the smallest preview whose longer side reaches `previewFor`, or the largest one if none
// does. With sides of 160, 1024 and 4000, a request for 800 gets 1024 and one for 5000 gets 4000.
std::optional<EmbeddedPreview> pickPreview(const Exiv2::Image& image, int previewFor)
{
    Exiv2::PreviewManager manager(image);
    const Exiv2::PreviewPropertiesList list = manager.getPreviewProperties(); // smallest first
    if (list.empty())
        return std::nullopt;
    // Points into `list`, which therefore has to live until the preview has been fetched.
    const Exiv2::PreviewProperties* chosen = &list.back();
    for (const auto& p : list) {
        if (int(std::max(p.width_, p.height_)) >= previewFor) {
            chosen = &p;
            break;
        }
    }
    const Exiv2::PreviewImage preview = manager.getPreviewImage(*chosen);
    if (preview.size() == 0)
        return std::nullopt;
    EmbeddedPreview result;
    // Copies the bytes, because `preview` owns them and is gone when the function returns.
    result.data =
        QByteArray(reinterpret_cast<const char*>(preview.pData()), qsizetype(preview.size()));
    result.size = QSize(int(preview.width()), int(preview.height()));
    return result;
}

void convert(const Exiv2::ExifData& data, ExifReading& result)
{
    // A tag written twice in one block counts once, as it first stands (whatever its value): as
    // the import's own header reader and other readers that stop at the first find it.
    QSet<QString> seen;
    for (const Exiv2::Exifdatum& d : data) {
        const std::string group = d.groupName();
        const QString name = QString::fromStdString(d.tagName());
        const QString key = QString::fromStdString(group) + u'.' + name;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // Image is the main TIFF directory, Photo the Exif one and GPSInfo the position. Tags of
        // other groups, such as the thumbnail's, match no branch and are left out.
        if (group == "Image") {
            const QVariant v = toVariant(d);
            if (v.isValid())
                result.tiff.insert(name, v);
        } else if (group == "Photo") {
            // The maker note is a block in a format of its own, so its bytes go to a separate
            // parser and do not appear in the exif map.
            if (name == QLatin1String("MakerNote")) {
                const QVariant bytes = toVariant(d);
                result.makerApple = parseAppleMakerNote(bytes.toByteArray());
                continue;
            }
            QVariant v = toVariant(d);
            // toVariant gives a bare number for one value and a list for several. Wrapping the
            // single one lets callers always expect a list: 100 becomes [100].
            if (name == QLatin1String("ISOSpeedRatings") && v.typeId() == QMetaType::LongLong)
                v = QVariantList{v};
            if (v.isValid())
                result.exif.insert(name, v);
        } else if (group == "GPSInfo") {
            // The keys lose their prefix: "GPSLatitudeRef" is stored as "LatitudeRef".
            QString key = name.startsWith(QLatin1String("GPS")) ? name.mid(3) : name;
            QVariant v = toVariant(d);
            // Only the size of the angle is worked out. The hemisphere stays in the separate Ref
            // tag, and the sign is not applied here.
            if (key == QLatin1String("Latitude") || key == QLatin1String("Longitude"))
                v = gpsDegrees(v);
            if (v.isValid())
                result.gps.insert(key, v);
        }
    }
    // Orientation counts only as a single integer; in any other form result.orientation keeps its
    // initial value.
    const QVariant orientation = result.tiff.value(QStringLiteral("Orientation"));
    if (orientation.typeId() == QMetaType::LongLong)
        result.orientation = orientation.toLongLong();
}

// Takes over the image, which is freed on return. Exceptions from the library pass through to the
// callers, which catch them.
std::optional<ExifReading> read(Exiv2::Image::AutoPtr image, int previewFor)
{
    if (!image.get())
        return std::nullopt;
    // Has to come before the other queries: type, size, tags and previews are taken from what it
    // loads.
    image->readMetadata();
    ExifReading result;
    result.mimeType = QString::fromStdString(image->mimeType());
    if (image->pixelWidth() > 0 && image->pixelHeight() > 0)
        result.pixelSize = QSize(image->pixelWidth(), image->pixelHeight());
    convert(image->exifData(), result);
    // Zero or a negative `previewFor` means that no preview is wanted, which saves the search and
    // the copy.
    if (previewFor > 0)
        result.preview = pickPreview(*image, previewFor);
    return result;
}

} // namespace

// Adds up degrees, minutes and seconds with divisors of 1, 60 and 3600: [48, 30, 36] gives 48 +
// 0.5 + 0.01 = 48.51. Missing trailing parts count as zero and a single number is taken as
// degrees; anything else gives an invalid value.
QVariant gpsDegrees(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong)
        return value.toDouble();
    const QVariantList parts = value.toList();
    if (parts.isEmpty() || parts.size() > 3)
        return {};
    double result = 0, scale = 1;
    for (const QVariant& p : parts) {
        if (p.typeId() != QMetaType::Double && p.typeId() != QMetaType::LongLong)
            return {};
        result += p.toDouble() / scale;
        scale *= 60;
    }
    return std::isfinite(result) ? QVariant(result) : QVariant();
}

std::optional<ExifReading> readExif(const QString& path, int previewFor)
{
    // The file stays open in this variable for the whole call below, which reads through its
    // descriptor.
    const std::optional<RegularFile> file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    return readExif(*file, previewFor);
}

std::optional<ExifReading> readExif(const RegularFile& file, int previewFor)
{
    initialiseExiv2();
    try {
        // The AutoPtr hands the reader over to the image that ImageFactory creates, so it is freed
        // together with that image, while `file` still exists.
        Exiv2::BasicIo::AutoPtr io(new DescriptorIo(file));
        return read(Exiv2::ImageFactory::open(io), previewFor);
    } catch (...) {
        // Unreadable or foreign content: no metadata.
        return std::nullopt;
    }
}

std::optional<long> readXmpRating(const QString& path)
{
    const std::optional<RegularFile> file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    initialiseExiv2();
    try {
        Exiv2::BasicIo::AutoPtr io(new DescriptorIo(*file));
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        const Exiv2::XmpData& xmp = image->xmpData();
        // A missing key leads to nullopt, which a caller can tell apart from a stored rating of 0.
        const auto it = xmp.findKey(Exiv2::XmpKey("Xmp.xmp.Rating"));
        if (it == xmp.end() || it->count() == 0)
            return std::nullopt;
        return it->toLong();
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<ExifReading> readExif(const QByteArray& data, int previewFor)
{
    initialiseExiv2();
    if (data.isEmpty())
        return std::nullopt;
    try {
        // The library reads straight from the caller's bytes, which works because the image is
        // gone before this call returns.
        return read(Exiv2::ImageFactory::open(
                        reinterpret_cast<const Exiv2::byte*>(data.constData()), long(data.size())),
                    previewFor);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace orvanta

namespace orvanta {

// Takes the block with or without the "Exif\0\0" that precedes it in a JPEG segment. There is no
// image around it, so type, pixel size and preview stay unset.
std::optional<ExifReading> readExifBlock(const QByteArray& block)
{
    initialiseExiv2();
    QByteArray tiff = block;
    // The length is given explicitly because the literal would otherwise end at its first NUL,
    // after 4 bytes instead of 6.
    if (tiff.startsWith(QByteArray("Exif\0\0", 6)))
        tiff.remove(0, 6);
    // A TIFF header alone takes 8 bytes: byte order, magic number and the offset of the first
    // directory.
    if (tiff.size() < 8)
        return std::nullopt;
    try {
        Exiv2::ExifData data;
        Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte*>(tiff.constData()),
                                  uint32_t(tiff.size()));
        ExifReading result;
        convert(data, result);
        return result;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace orvanta
