/*
 * Checks the fixed header of a maker note, then walks the 12-byte entries of its IFD and collects
 * the values that decode, each under its tag number.
 */
#include "platform/apple_maker_note.h"

#include "platform/tiff_bytes.h"

namespace orvanta {

namespace {
constexpr char kSignature[] = "Apple iOS";
constexpr int kIfdStart = 14; // signature with its NUL, a 2-byte version, the byte-order mark
constexpr int kMaxEntries = 1024;
} // namespace

QVariantMap parseAppleMakerNote(const QByteArray& note)
{
    QVariantMap result;
    // The 2 bytes past the header are the entry count, so the byte-order mark and the count are
    // both present once this passes.
    if (note.size() < kIfdStart + 2 || !note.startsWith(QByteArray(kSignature, sizeof kSignature)))
        return result;
    TiffBytes bytes(note,
                    note.mid(12, 2) == "II" ? TiffBytes::Order::little : TiffBytes::Order::big);
    if (note.mid(12, 2) != "II" && note.mid(12, 2) != "MM")
        return result;
    const auto count = bytes.u16(kIfdStart);
    if (!count || *count > kMaxEntries)
        return result;
    for (int i = 0; i < *count; ++i) {
        // Entry i starts at 16 + 12 * i, so the third one (i = 2) is at byte 40.
        const qint64 entry = kIfdStart + 2 + qint64(i) * 12;
        const auto tag = bytes.u16(entry);
        if (!tag)
            break;
        const QVariant value = bytes.entryValue(entry);
        if (value.isValid())
            result.insert(QString::number(*tag), value);
    }
    return result;
}

} // namespace orvanta
