#pragma once

#include "platform/map/outline_set.h"

#include <QString>

#include <expected>

namespace orvanta {

// Reads the binned shorelines and borders of GSHHG (the netCDF files "binned_GSHHS_<r>.nc" and
// "binned_border_<r>.nc", r = c, l or i) into outline tiles. Antarctica is taken with its ice
// front; rivers are not read. A missing border file only leaves the borders out.
class GshhgReader {
public:
    // The folder where the Debian package puts the files.
    static QString defaultFolder();
    static QString shorelineFile(const QString& folder, OutlineResolution resolution);
    static QString borderFile(const QString& folder, OutlineResolution resolution);

    // The outlines of one resolution, or a text saying why they could not be read.
    static std::expected<OutlineSet, QString> read(const QString& folder,
                                                   OutlineResolution resolution);
};

} // namespace orvanta
