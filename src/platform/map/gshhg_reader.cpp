/*
 * Turns binned netCDF outline files into the tiles of an OutlineSet, one tile per bin of a grid
 * that covers the globe. The shores are read first: they fix the grid, size the tile list and give
 * each tile its bounds, shore lines and land rings. The borders are then added to those tiles by
 * bin number, so they need a completed shore pass on the same grid. Points stay in bin-relative
 * units until the rings are assembled and are projected last. Array sizes are compared before the
 * loops index them, and one lock spans a whole read, closing of the files included.
 */
#include "platform/map/gshhg_reader.h"

#include "platform/map/outline_assembly.h"
#include "platform/map/web_mercator.h"
#include "platform/native_libraries.h"

#include <QDir>
#include <QFile>

#include <hdf5.h>
#include <netcdf.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace orvanta {

namespace {

// The netCDF library is not safe to use from several threads at once.
std::mutex& netcdfLock()
{
    static std::mutex lock;
    return lock;
}

// Shore levels above 4 are Antarctica's grounding line, which the ice front replaces.
constexpr int kHighestShoreLevel = 4;
constexpr int kNationalBorderLevel = 1;
// The largest 16-bit value maps to exactly 1.0, the far edge of the bin, so lines in neighbouring
// bins can meet on their common edge.
constexpr double kUnitsPerBin = 65535.0;

// Owns one netCDF id; -1 means nothing is open. Copying is deleted because two owners would close
// the same id. Check isOpen before reading arrays.
class NetcdfFile {
public:
    explicit NetcdfFile(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        // Without netCDF the map has no outlines; it is reported once, and nothing is read.
        if (!NativeLibraries::available(NativeLibrary::netcdf))
            return;
        // A failed open resets the id, so that isOpen reports it and the destructor does not close
        // it.
        if (nc_open(name.constData(), NC_NOWRITE, &m_id) != NC_NOERR)
            m_id = -1;
    }
    ~NetcdfFile()
    {
        if (m_id >= 0)
            nc_close(m_id);
    }
    NetcdfFile(const NetcdfFile&) = delete;
    NetcdfFile& operator=(const NetcdfFile&) = delete;

    bool isOpen() const { return m_id >= 0; }

    // A one-dimensional variable read whole; absent when missing or unreadable.
    template <class T>
    std::optional<std::vector<T>> array(const char* name) const
    {
        int var = 0;
        int dims = 0;
        int dim = 0;
        size_t length = 0;
        // Each query needs the id found by the one before. The test for one dimension must precede
        // nc_inq_vardimid, which writes one id per dimension while dim has room for one.
        if (nc_inq_varid(m_id, name, &var) != NC_NOERR ||
            nc_inq_varndims(m_id, var, &dims) != NC_NOERR || dims != 1 ||
            nc_inq_vardimid(m_id, var, &dim) != NC_NOERR ||
            nc_inq_dimlen(m_id, dim, &length) != NC_NOERR)
            return std::nullopt;
        std::vector<T> values(length);
        // An empty variable is a valid result, distinct from an absent one.
        if (length == 0)
            return values;
        int status = NC_NOERR;
        if constexpr (std::is_same_v<T, int>)
            status = nc_get_var_int(m_id, var, values.data());
        else
            status = nc_get_var_short(m_id, var, values.data());
        if (status != NC_NOERR)
            return std::nullopt;
        return values;
    }

    std::optional<int> scalar(const char* name) const
    {
        // Goes through array, so the value must be stored as a one-dimensional variable of length
        // 1; a variable without dimensions gives nullopt.
        const auto values = array<int>(name);
        if (!values || values->size() != 1)
            return std::nullopt;
        return values->front();
    }

private:
    int m_id = -1;
};

// Bins are numbered eastwards from longitude 0, row by row from the north. Exact comparison of
// binDegrees works because equal whole minutes divided by 60 give equal doubles.
struct Grid {
    int columns = 0;
    int rows = 0;
    double binDegrees = 0;
    int bins = 0;

    bool operator==(const Grid&) const = default;
};

std::optional<Grid> readGrid(const NetcdfFile& file)
{
    const auto minutes = file.scalar("Bin_size_in_minutes");
    const auto columns = file.scalar("N_bins_in_360_longitude_range");
    const auto rows = file.scalar("N_bins_in_180_degree_latitude_range");
    const auto bins = file.scalar("N_bins_in_file");
    // Accepts only a grid that covers the globe exactly. Bins of 1200 minutes need 18 columns (18
    // * 1200 = 21600), 9 rows (9 * 1200 = 10800) and 162 bins.
    if (!minutes || !columns || !rows || !bins || *minutes <= 0 || *columns <= 0 || *rows <= 0 ||
        *bins != *columns * *rows || *columns * *minutes != 360 * 60 ||
        *rows * *minutes != 180 * 60)
        return std::nullopt;
    return Grid{*columns, *rows, *minutes / 60.0, *bins};
}

// South-west corner of a bin in degrees, longitudes in [-180, 180).
std::pair<double, double> binCorner(const Grid& grid, int bin)
{
    // With 18 columns of 20 degrees, bin 10 is row 0, column 10: west is 200, wrapped to -160, and
    // south is 90 - 20 = 70.
    const int row = bin / grid.columns;
    const int column = bin % grid.columns;
    double west = column * grid.binDegrees;
    if (west >= 180)
        west -= 360;
    const double south = 90 - (row + 1) * grid.binDegrees;
    return {south, west};
}

// Places a bin's unit square, x eastwards and y northwards from its south-west corner, on the
// projected map.
struct BinFrame {
    double south = 0;
    double west = 0;
    double degrees = 0;

    QPointF world(QPointF unit) const
    {
        // Interpolates in degrees and projects each point afterwards: Mercator is not linear in
        // latitude, so scaling the projected bounds would shift points north or south.
        return WebMercator::project(south + unit.y() * degrees, west + unit.x() * degrees);
    }
    QPolygonF world(const QPolygonF& unit) const
    {
        QPolygonF out;
        out.reserve(unit.size());
        for (const QPointF& p : unit)
            out.append(world(p));
        return out;
    }
    QRectF bounds() const
    {
        const QPointF northWest = WebMercator::project(south + degrees, west);
        const QPointF southEast = WebMercator::project(south, west + degrees);
        return QRectF(northWest, southEast);
    }
};

// The coordinates are unsigned but read as signed shorts, so the upper half of a bin arrives
// negative. The cast restores it: -1 becomes 65535 and gives 1.0, where a plain division would
// land outside the bin.
double unitOf(short value)
{
    return static_cast<std::uint16_t>(value) / kUnitsPerBin;
}

// Points of all segments in two parallel arrays; a segment is a slice of both. unitLine does not
// check its bounds, so callers test the slice with inRange first.
struct Points {
    std::vector<short> x;
    std::vector<short> y;

    QPolygonF unitLine(std::int64_t first, std::int64_t count) const
    {
        QPolygonF line;
        line.reserve(count);
        for (std::int64_t i = first; i < first + count; ++i)
            line.append(QPointF(unitOf(x[i]), unitOf(y[i])));
        return line;
    }
};

std::optional<Points> readPoints(const NetcdfFile& file)
{
    auto x = file.array<short>("Relative_longitude_from_SW_corner_of_bin");
    auto y = file.array<short>("Relative_latitude_from_SW_corner_of_bin");
    if (!x || !y || x->size() != y->size())
        return std::nullopt;
    return Points{std::move(*x), std::move(*y)};
}

// The sum is taken in 64 bits, so two large ints from a damaged file cannot wrap round and pass.
// For size 10, first 8 with count 2 passes and count 3 fails; an empty slice at 10 passes.
bool inRange(std::int64_t first, std::int64_t count, std::size_t size)
{
    return first >= 0 && count >= 0 && first + count <= std::int64_t(size);
}

std::expected<Grid, QString> readShorelines(const QString& path, OutlineSet& set)
{
    const NetcdfFile file(path);
    if (!file.isOpen())
        return std::unexpected(QStringLiteral("cannot open %1").arg(path));
    const auto grid = readGrid(file);
    const auto firstSegment = file.array<int>("Id_of_first_segment_in_a_bin");
    const auto segmentCount = file.array<short>("N_segments_in_a_bin");
    const auto cornerLevels = file.array<short>("Embedded_node_levels_in_a_bin");
    const auto segmentInfo = file.array<int>("Embedded_npts_levels_exit_entry_for_a_segment");
    const auto firstPoint = file.array<int>("Id_of_first_point_in_a_segment");
    const auto points = readPoints(file);
    // Per-bin arrays must have one element per bin and per-segment arrays must agree in length,
    // since the loops below index them together.
    if (!grid || !firstSegment || !segmentCount || !cornerLevels || !segmentInfo || !firstPoint ||
        !points || firstSegment->size() != std::size_t(grid->bins) ||
        segmentCount->size() != firstSegment->size() ||
        cornerLevels->size() != firstSegment->size() || segmentInfo->size() != firstPoint->size())
        return std::unexpected(QStringLiteral("%1 is not a binned shoreline file").arg(path));

    set.tileDegrees = grid->binDegrees;
    // A tile's index is its bin number, which readBorders relies on.
    set.tiles.resize(grid->bins);
    for (int bin = 0; bin < grid->bins; ++bin) {
        const auto [south, west] = binCorner(*grid, bin);
        const BinFrame frame{south, west, grid->binDegrees};
        OutlineTile& tile = set.tiles[bin];
        tile.bounds = frame.bounds();

        BinShores shores;
        // For example, 576 unpacks to 1, 1, 0, 0. The first value decides whether a bin that no
        // open line of a level crosses is filled whole.
        const int levels = (*cornerLevels)[bin];
        // Three bits per corner, south-west in the highest.
        shores.cornerLevels = {(levels >> 9) & 7, (levels >> 6) & 7, (levels >> 3) & 7, levels & 7};
        const std::int64_t first = (*firstSegment)[bin];
        const std::int64_t count = (*segmentCount)[bin];
        if (!inRange(first, count, segmentInfo->size()))
            return std::unexpected(QStringLiteral("%1 has a bin out of range").arg(path));
        for (std::int64_t s = first; s < first + count; ++s) {
            // Four fields packed in one int: 5209 is 10 * 512 + 64 + 24 + 1, so 10 points, level
            // 1, entry side 3 and exit side 1.
            const int info = (*segmentInfo)[s];
            const std::int64_t pointCount = info >> 9;
            BinShore shore;
            shore.level = (info >> 6) & 7;
            shore.entrySide = (info >> 3) & 7;
            shore.exitSide = info & 7;
            // Dropped before the range check, so a bad slice in an unused segment does not reject
            // the file.
            if (shore.level < 1 || shore.level > kHighestShoreLevel)
                continue;
            if (!inRange((*firstPoint)[s], pointCount, points->x.size()))
                return std::unexpected(QStringLiteral("%1 has a line out of range").arg(path));
            shore.points = points->unitLine((*firstPoint)[s], pointCount);
            set.pointCount += shore.points.size();
            // Only level 1 is kept as lines to draw. The land rings cannot replace them, as they
            // also run along bin edges.
            if (shore.level == 1) {
                QPolygonF line = frame.world(shore.points);
                // A shore that lies inside the bin is closed, so its first point is repeated to
                // close the drawn line. This extra point is not in pointCount.
                if (shore.entrySide == BinShore::inside && !line.isEmpty())
                    line.append(line.first());
                tile.shorelines.append(std::move(line));
            }
            shores.shores.append(std::move(shore));
        }
        // Assembly walks the edge of the unit square, so it must come before projection.
        for (const QPolygonF& ring : assembleLandRings(shores))
            tile.land.append(frame.world(ring));
    }
    return *grid;
}

// On an error some tiles may already have borders; read clears them.
std::expected<void, QString> readBorders(const QString& path, const Grid& shoreGrid,
                                         OutlineSet& set)
{
    const NetcdfFile file(path);
    if (!file.isOpen())
        return std::unexpected(QStringLiteral("cannot open %1").arg(path));
    const auto grid = readGrid(file);
    const auto firstSegment = file.array<int>("Id_of_first_segment_in_a_bin");
    const auto segmentCount = file.array<short>("N_segments_in_a_bin");
    const auto pointCount = file.array<short>("N_points_for_a_segment");
    const auto level = file.array<short>("Hierarchial_level_of_a_segment");
    const auto firstPoint = file.array<int>("Id_of_first_point_in_a_segment");
    const auto points = readPoints(file);
    // A different grid would put borders into the wrong tiles, or past the last one.
    if (!grid || *grid != shoreGrid || !firstSegment || !segmentCount || !pointCount || !level ||
        !firstPoint || !points || firstSegment->size() != std::size_t(grid->bins) ||
        segmentCount->size() != firstSegment->size() || level->size() != pointCount->size() ||
        firstPoint->size() != pointCount->size())
        return std::unexpected(QStringLiteral("%1 is not a binned border file").arg(path));

    for (int bin = 0; bin < grid->bins; ++bin) {
        const auto [south, west] = binCorner(*grid, bin);
        const BinFrame frame{south, west, grid->binDegrees};
        const std::int64_t first = (*firstSegment)[bin];
        const std::int64_t count = (*segmentCount)[bin];
        if (!inRange(first, count, pointCount->size()))
            return std::unexpected(QStringLiteral("%1 has a bin out of range").arg(path));
        for (std::int64_t s = first; s < first + count; ++s) {
            if ((*level)[s] != kNationalBorderLevel)
                continue;
            const std::int64_t n = (*pointCount)[s];
            if (!inRange((*firstPoint)[s], n, points->x.size()))
                return std::unexpected(QStringLiteral("%1 has a line out of range").arg(path));
            // A line needs two points; shorter segments are valid but draw nothing.
            if (n < 2)
                continue;
            set.tiles[bin].borders.append(frame.world(points->unitLine((*firstPoint)[s], n)));
            set.pointCount += n;
        }
    }
    return {};
}

QChar letter(OutlineResolution resolution)
{
    switch (resolution) {
    case OutlineResolution::crude:
        return u'c';
    case OutlineResolution::low:
        return u'l';
    case OutlineResolution::intermediate:
        return u'i';
    }
    // Reached only by a value outside the enum.
    return u'c';
}

} // namespace

QString GshhgReader::defaultFolder()
{
    return QStringLiteral("/usr/share/gmt-gshhg");
}

QString GshhgReader::shorelineFile(const QString& folder, OutlineResolution resolution)
{
    return QDir(folder).filePath(QStringLiteral("binned_GSHHS_%1.nc").arg(letter(resolution)));
}

QString GshhgReader::borderFile(const QString& folder, OutlineResolution resolution)
{
    return QDir(folder).filePath(QStringLiteral("binned_border_%1.nc").arg(letter(resolution)));
}

std::expected<OutlineSet, QString> GshhgReader::read(const QString& folder,
                                                     OutlineResolution resolution)
{
    const QString shores = shorelineFile(folder, resolution);
    // Tested before the lock and the first library call, so missing data costs neither.
    if (!QFile::exists(shores))
        return std::unexpected(QStringLiteral("%1 is missing").arg(shores));

    std::lock_guard lock(netcdfLock());
    // The storage library below netCDF prints every failed look-up of an optional attribute
    // (its setting holds per thread); failures reach us through the return codes.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    OutlineSet set;
    set.resolution = resolution;
    const auto grid = readShorelines(shores, set);
    if (!grid)
        return std::unexpected(grid.error());
    const QString borders = borderFile(folder, resolution);
    if (QFile::exists(borders)) {
        if (const auto read = readBorders(borders, *grid, set); !read) {
            // The shores alone still make a map.
            for (OutlineTile& tile : set.tiles)
                tile.borders.clear();
        }
    }
    return set;
}

} // namespace orvanta
