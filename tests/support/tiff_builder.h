#pragma once

// A small writer of TIFF structures (IFDs with entries and linked sub-IFDs) for fixtures:
// EXIF blocks, maker notes and DNG files.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <memory>
#include <utility>

namespace orvanta::test {

// Appends a 16- or 32-bit value, big-endian unless told otherwise: for structures written by hand.
inline void putU16(QByteArray& bytes, quint16 value, bool bigEndian = true)
{
    char raw[2];
    bigEndian ? qToBigEndian(value, raw) : qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

inline void putU32(QByteArray& bytes, quint32 value, bool bigEndian = true)
{
    char raw[4];
    bigEndian ? qToBigEndian(value, raw) : qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

class TiffIfd {
public:
    enum Type : std::uint16_t {
        byteType = 1,
        asciiType = 2,
        shortType = 3,
        longType = 4,
        rationalType = 5,
        sbyteType = 6,
        undefinedType = 7,
        sshortType = 8,
        slongType = 9,
        srationalType = 10,
    };

    void ascii(std::uint16_t tag, const QString& text);
    void bytes(std::uint16_t tag, const QList<int>& values);
    void shorts(std::uint16_t tag, const QList<int>& values);
    void longs(std::uint16_t tag, const QList<std::uint32_t>& values);
    void rationals(std::uint16_t tag, const QList<double>& values);
    void srationals(std::uint16_t tag, const QList<double>& values);
    void undefined(std::uint16_t tag, const QByteArray& data);
    // An entry pointing at another IFD (EXIF, GPS, SubIFDs).
    void subIfd(std::uint16_t tag, std::shared_ptr<TiffIfd> ifd);
    // An entry whose LONG value is the offset of a blob stored after this IFD (strips,
    // thumbnails); `lengthTag` > 0 also writes the blob's length.
    void blob(std::uint16_t offsetTag, std::uint16_t lengthTag, const QByteArray& data);
    // The IFD that follows this one in the chain (IFD1 after IFD0).
    void setNext(std::shared_ptr<TiffIfd> next) { next_ = std::move(next); }

private:
    friend class TiffWriterAccess;
    struct Entry {
        std::uint16_t tag;
        std::uint16_t type;
        std::uint32_t count;
        QByteArray data;                // big-endian value bytes
        std::shared_ptr<TiffIfd> child; // for sub-IFD entries
        QByteArray blob;                // for blob entries
    };
    void add(Entry entry);
    QList<Entry> entries_;
    std::shared_ptr<TiffIfd> next_;
};

class TiffWriterAccess;

class TiffWriter {
public:
    // A whole big-endian TIFF structure with `root` as IFD0.
    static QByteArray write(const TiffIfd& root);
    // One IFD (with what it points to) laid out at offset `base` of a buffer whose offsets
    // count from its start; used for maker notes, whose offsets count from the note's start.
    static QByteArray writeIfdAt(const TiffIfd& ifd, std::uint32_t base);
};

} // namespace orvanta::test
