#pragma once

#include <QByteArray>
#include <QSize>
#include <QVariant>

#include <optional>

namespace orvanta {

class RegularFile;

// The few facts of a JPEG file that a photo item needs, read from its markers without the
// metadata library: the frame's size as stored and, from the first EXIF block, the orientation,
// the capture text and the maker note, each as the metadata reader would give it.
struct JpegHeaderFacts {
    QSize pixelSize;
    int components = 0; // colour channels of the frame (1 grey, 3 colour, 4 CMYK); 0 unread
    std::optional<qint64> orientation;
    QVariant dateTimeOriginal; // invalid when the block has none
    QByteArray makerNote;      // the note's bytes, empty when there is none
};

// Absent when the file does not run as a JPEG from its start through a frame header to the
// start of its scan: the caller then asks the full readers. Every length and offset is checked
// against what was read; nothing past the scan's start is read.
std::optional<JpegHeaderFacts> readJpegHeader(const RegularFile& file);

} // namespace orvanta
