/*
 * Sorts image content into a kind by its leading bytes, falling back on the file extension where
 * the bytes leave the choice open, and then picks a uniform type identifier for that kind. Both
 * steps test the head with the same signature helpers, so the second should be given the kind that
 * the first returned for the same head and suffix. Nothing is kept between calls but constant
 * lookup sets.
 */
#include "platform/image_type.h"

#include <QSet>

namespace orvanta {

namespace {

// The length is passed because some signatures hold a zero byte, where a plain C string would end.
// A head too short for the signature is simply no match.
bool startsWith(const QByteArray& head, const char* signature, qsizetype length, qsizetype at = 0)
{
    return head.size() >= at + length && head.mid(at, length) == QByteArray(signature, length);
}

// An ISO media file opens with a four-byte box size, then ftyp, then the major brand, hence bytes
// 8 to 11. The empty result for other content equals none of the brands it is compared with.
QByteArray ftypBrand(const QByteArray& head)
{
    if (head.size() >= 12 && head.mid(4, 4) == "ftyp")
        return head.mid(8, 4);
    return {};
}

bool isTiffHeader(const QByteArray& head)
{
    return startsWith(head, "II*\0", 4) || startsWith(head, "MM\0*", 4);
}

// CR2 has an ordinary TIFF header and is told apart by CR at byte 8, so both are required; each of
// the other signatures is enough alone.
bool isRawSignature(const QByteArray& head)
{
    return ftypBrand(head) == "crx " || startsWith(head, "FUJIFILM", 8) ||
           startsWith(head, "IIRO", 4) || startsWith(head, "IIRS", 4) ||
           startsWith(head, "MMOR", 4) || startsWith(head, "IIU\0", 4) ||
           (isTiffHeader(head) && startsWith(head, "CR", 2, 8));
}

} // namespace

// The lookup is exact and does not fold case, so the suffix must already be lower case and without
// its dot.
bool isCameraRawSuffix(const QString& suffix)
{
    static const QSet<QString> suffixes{
        QStringLiteral("raw"), QStringLiteral("cr2"), QStringLiteral("cr3"), QStringLiteral("crw"),
        QStringLiteral("nef"), QStringLiteral("nrw"), QStringLiteral("arw"), QStringLiteral("srf"),
        QStringLiteral("sr2"), QStringLiteral("dng"), QStringLiteral("orf"), QStringLiteral("rw2"),
        QStringLiteral("raf"), QStringLiteral("pef"), QStringLiteral("srw"), QStringLiteral("rwl"),
        QStringLiteral("3fr"), QStringLiteral("erf"), QStringLiteral("kdc"), QStringLiteral("mrw"),
        QStringLiteral("x3f"), QStringLiteral("iiq"),
    };
    return suffixes.contains(suffix);
}

ImageKind sniffImageKind(const QByteArray& head, const QString& suffix)
{
    if (head.isEmpty())
        return ImageKind::unknown;
    if (startsWith(head, "\xFF\xD8\xFF", 3))
        return ImageKind::jpeg;
    if (startsWith(head, "\x89PNG\r\n\x1A\n", 8))
        return ImageKind::png;
    if (startsWith(head, "GIF8", 4))
        return ImageKind::gif;
    if (startsWith(head, "BM", 2))
        return ImageKind::bmp;
    if (startsWith(head, "RIFF", 4) && startsWith(head, "WEBP", 4, 8))
        return ImageKind::webp;
    // Must come before the TIFF test: a CR2 file named with the suffix tif would otherwise come
    // out as plain TIFF.
    if (isRawSignature(head))
        return ImageKind::cameraRaw;
    static const QSet<QByteArray> heifBrands{"heic", "heix", "hevc", "hevx", "heim",
                                             "heis", "mif1", "msf1", "avif", "avis"};
    if (heifBrands.contains(ftypBrand(head)))
        return ImageKind::heif;
    // Several raw formats start as any TIFF does, so the suffix decides: the same header gives
    // cameraRaw for nef and tiff for tif.
    if (isTiffHeader(head))
        return isCameraRawSuffix(suffix) ? ImageKind::cameraRaw : ImageKind::tiff;
    // Reached when no signature matched; a raw format not tested for above, such as x3f, is known
    // by its suffix alone.
    if (isCameraRawSuffix(suffix))
        return ImageKind::cameraRaw;
    return ImageKind::other;
}

QString typeIdentifierFor(ImageKind kind, const QByteArray& head, bool isDng, const QString& suffix)
{
    switch (kind) {
    case ImageKind::jpeg:
        return QStringLiteral("public.jpeg");
    case ImageKind::png:
        return QStringLiteral("public.png");
    case ImageKind::gif:
        return QStringLiteral("com.compuserve.gif");
    case ImageKind::bmp:
        return QStringLiteral("com.microsoft.bmp");
    case ImageKind::webp:
        return QStringLiteral("org.webmproject.webp");
    case ImageKind::heif: {
        const QByteArray brand = ftypBrand(head);
        if (brand == "avif" || brand == "avis")
            return QStringLiteral("public.avif");
        // Brands such as heic and hevc stand for HEVC content; mif1 and msf1 name only the general
        // format and get the general identifier.
        if (brand.startsWith("he"))
            return QStringLiteral("public.heic");
        return QStringLiteral("public.heif");
    }
    case ImageKind::tiff:
        // DNG is built on TIFF, so it arrives as this kind when its suffix is not a raw one.
        return isDng ? QStringLiteral("com.adobe.raw-image") : QStringLiteral("public.tiff");
    case ImageKind::cameraRaw: {
        if (isDng)
            return QStringLiteral("com.adobe.raw-image");
        if (ftypBrand(head) == "crx ")
            return QStringLiteral("com.canon.cr3-raw-image");
        if (isTiffHeader(head) && startsWith(head, "CR", 2, 8))
            return QStringLiteral("com.canon.cr2-raw-image");
        if (startsWith(head, "FUJIFILM", 8))
            return QStringLiteral("com.fuji.raw-image");
        if (startsWith(head, "IIRO", 4) || startsWith(head, "IIRS", 4) ||
            startsWith(head, "MMOR", 4))
            return QStringLiteral("com.olympus.raw-image");
        if (startsWith(head, "IIU\0", 4))
            return QStringLiteral("com.panasonic.rw2-raw-image");
        // The content has named no maker by now, so the suffix does. One without a case here, such
        // as erf, ends at the general raw identifier.
        if (suffix == QLatin1String("nef") || suffix == QLatin1String("nrw"))
            return QStringLiteral("com.nikon.raw-image");
        if (suffix == QLatin1String("arw") || suffix == QLatin1String("srf") ||
            suffix == QLatin1String("sr2"))
            return QStringLiteral("com.sony.arw-raw-image");
        if (suffix == QLatin1String("dng"))
            return QStringLiteral("com.adobe.raw-image");
        if (suffix == QLatin1String("pef"))
            return QStringLiteral("com.pentax.raw-image");
        if (suffix == QLatin1String("srw"))
            return QStringLiteral("com.samsung.raw-image");
        return QStringLiteral("public.camera-raw-image");
    }
    case ImageKind::other:
    case ImageKind::unknown:
        break;
    }
    return {};
}

} // namespace orvanta
