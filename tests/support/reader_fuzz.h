#pragma once

// Fuzz targets of the readers of the bytes of the user's photos, which come from any camera,
// phone or editor: the HEIF boxes and grids, the JPEG header and EXIF readers, and the
// property-list reader. Each is seeded with files as devices and this program write them, and
// read as the application reads them; beside "no crash, no hang, no runaway memory" each checks
// what must hold of the answer.

#include "support/fuzz_engine.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvanta::test {

// HEIC photos (a coded picture, with alpha, with EXIF and a thumbnail, grids) read for their
// properties and thumbnails: a container over the item limits is never read, and no thumbnail
// is larger than asked for.
FuzzTarget heifFuzzTarget();
// JPEG photos with EXIF (camera values, GPS, a thumbnail, an Apple maker note) read by the
// import's own header reader and by the metadata library: where both answer, the orientation
// and capture text the import takes from the header are the library's.
FuzzTarget jpegHeaderFuzzTarget();
// Property lists in binary and XML form: what reads is written again and reads back the same.
FuzzTarget propertyListFuzzTarget();

// The targets' names as their programs are named (fuzz_<name>), and a target by its name.
QStringList readerFuzzTargetNames();
std::optional<FuzzTarget> readerFuzzTarget(const QString& name);

} // namespace orvanta::test
