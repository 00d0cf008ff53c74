#pragma once

#include <QByteArray>
#include <QVariantMap>

namespace orvanta {

// Reads the maker note that Apple cameras write into EXIF ("Apple iOS" header, then one IFD
// whose offsets count from the start of the note). The map is keyed by tag number in decimal,
// with the value kinds of ImageProperties (text, qint64, double, lists, raw bytes).
// Anything that is not such a note, or that points outside it, gives an empty map or leaves
// the broken entry out.
QVariantMap parseAppleMakerNote(const QByteArray& note);

} // namespace orvanta
