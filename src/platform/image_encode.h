#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace orvanta {

class RegularFile;

// How a smaller copy of a photo is encoded.
struct CopyRequest {
    enum class Format { heic, jpeg };
    Format format = Format::jpeg;
    double quality = 0.7; // 0…1, the encoder's lossy quality
    // Longest edge of the upright copy; the copy is turned upright and never enlarged. Absent
    // keeps the pixels as stored, with their orientation tag.
    std::optional<int> maxDimension;
    // "yyyy:MM:dd HH:mm:ss", written into the capture dates the photo does not have.
    std::optional<QString> fillDate;
    // How far the encode is, 0…1, from the encoding thread, as far as the encoder tells: a JPEG
    // copy moves all the way, a HEIC copy while its pixels are decoded (its encoder says
    // nothing until it has finished).
    std::function<void(double fraction)> progress;
};

enum class CopyEncodeError {
    notAnImage,         // the bytes are no image this platform opens
    multipleImages,     // pages, frames or a sequence: a copy of the first would lose the rest
    cannotDecode,       // the first image cannot be decoded or scaled
    encodeFailed,       // the encoder or the metadata writer failed
    libraryUnavailable, // the image library cannot be loaded on this computer
};

struct EncodedCopy {
    QByteArray data;
    QSize storedSize; // pixels as coded
};

// The header of an encoded copy as it reads back.
struct CopyHeader {
    CopyRequest::Format format;
    QSize storedSize;
};

// Encodes the copy of a photo from the original's bytes: decoded once (shrink-on-load when
// downscaling), encoded into memory, and given the original's EXIF (maker notes and GPS
// included), IPTC, XMP and colour profile. An alpha channel is flattened on white for JPEG.
// Camera-raw images are decoded from `file`, which holds the same bytes. Safe on any thread.
std::expected<EncodedCopy, CopyEncodeError>
encodePhotoCopy(const QByteArray& original, const RegularFile* file, const CopyRequest& request);

// What the header of encoded JPEG or HEIC bytes says; absent for anything else.
std::optional<CopyHeader> readCopyHeader(const QByteArray& data);

} // namespace orvanta
