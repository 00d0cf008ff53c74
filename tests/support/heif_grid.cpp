/*
 * Writes a HEIC grid picture box by box. One tile is encoded, its configuration box and coded data
 * are taken out of the result, and a new meta box describes a grid item and one item per tile, all
 * tiles pointing at the same bytes. Item 1 is the grid and the tiles are numbered from 2. The
 * output is ftyp, meta and mdat in that order, so the offsets inside meta depend on the size of
 * meta itself.
 */
#include "support/heif_grid.h"

#include "platform/image_io.h"
#include "platform/iso_boxes.h"

namespace orvanta::test {

namespace {

QByteArray be16(quint32 value)
{
    // Most significant byte first. Bits above the low 16 are dropped: 0x12345 is written as 23 45.
    const char bytes[2] = {char(value >> 8), char(value)};
    return QByteArray(bytes, 2);
}

QByteArray be32(quint32 value)
{
    return be16(value >> 16) + be16(value & 0xFFFF);
}

QByteArray box(const char* type, const QByteArray& body)
{
    // The size counts the 8 bytes of size and type too, so a body of 4 bytes gives 12. `type` must
    // have at least four characters.
    return be32(quint32(8 + body.size())) + QByteArray(type, 4) + body;
}

QByteArray fullBox(const char* type, int version, quint32 flags, const QByteArray& body)
{
    // One version byte, then the low 24 bits of the flags: for flags 1, be32 gives 00 00 00 01 and
    // mid(1) leaves 00 00 01.
    return box(type, char(version) + be32(flags).mid(1) + body);
}

// The HEVC configuration box and the coded picture of a HEIC of one picture.
struct CodedTile {
    QByteArray hvcC; // the whole box
    QByteArray data;
};

CodedTile codedTile(const QByteArray& heic)
{
    CodedTile tile;
    // Visits the boxes of one type at a single level, without going deeper. Returning true keeps
    // the walk going, so with several matches the last one visited is what stays in `tile`.
    const auto inside = [](QByteArrayView body, const char* type, auto&& visit) {
        iso::forEachBox(body, [&](const iso::Box& b) {
            if (b.type == type)
                visit(b.body);
            return true;
        });
    };
    // The whole body is taken as the coded picture, which rests on the source having one picture
    // and nothing else in its mdat.
    inside(heic, "mdat", [&](QByteArrayView body) { tile.data = body.toByteArray(); });
    inside(heic, "meta", [&](QByteArrayView meta) {
        // meta starts with version and flags, which have to be stepped over before its child boxes
        // can be walked.
        const auto content = iso::fullBox(meta);
        if (!content)
            return;
        inside(content->second, "iprp", [&](QByteArrayView iprp) {
            inside(iprp, "ipco", [&](QByteArrayView ipco) {
                // The visitor gets only the body, so the header is put back to make a box that can
                // go into ipco as it is.
                inside(ipco, "hvcC",
                       [&](QByteArrayView hvcC) { tile.hvcC = box("hvcC", hvcC.toByteArray()); });
            });
        });
    });
    return tile;
}

QByteArray metaBox(const CodedTile& tile, QSize tileSize, int columns, int rows, quint32 dataOffset)
{
    const int tiles = columns * rows;
    const QByteArray hdlr =
        fullBox("hdlr", 0, 0, be32(0) + "pict" + QByteArray(12, '\0') + QByteArray(1, '\0'));
    const QByteArray pitm = fullBox("pitm", 0, 0, be16(1));

    QByteArray entries;
    // The grid item is listed with flags 0 and the tiles with flag 1, which marks an item as
    // hidden, so that a reader offers the grid and not its parts.
    entries += fullBox("infe", 2, 0, be16(1) + be16(0) + "grid" + QByteArray(1, '\0'));
    for (int i = 0; i < tiles; ++i)
        entries +=
            fullBox("infe", 2, 1, be16(quint32(2 + i)) + be16(0) + "hvc1" + QByteArray(1, '\0'));
    const QByteArray iinf = fullBox("iinf", 0, 0, be16(quint32(1 + tiles)) + entries);

    // Offsets and lengths of four bytes, no base offset.
    QByteArray locations = QByteArray("\x44\x00", 2) + be16(quint32(1 + tiles));
    // Each entry holds the item, data reference 0 (this file), one extent, and the extent's offset
    // and length. The grid's extent is the 8 bytes of layout at the start of the data; the tiles'
    // shared extent follows them.
    locations += be16(1) + be16(0) + be16(1) + be32(dataOffset) + be32(8);
    for (int i = 0; i < tiles; ++i)
        locations += be16(quint32(2 + i)) + be16(0) + be16(1) + be32(dataOffset + 8) +
                     be32(quint32(tile.data.size()));
    const QByteArray iloc = fullBox("iloc", 0, 0, locations);

    // The reference goes from item 1 to every tile, and their count must equal columns × rows, the
    // number the grid layout asks for.
    QByteArray toTiles = be16(1) + be16(quint32(tiles));
    for (int i = 0; i < tiles; ++i)
        toTiles += be16(quint32(2 + i));
    const QByteArray iref = fullBox("iref", 0, 0, box("dimg", toTiles));

    const QSize whole(tileSize.width() * columns, tileSize.height() * rows);
    // The order here sets the property indexes used below: hvcC is 1, the tile's size 2, the whole
    // picture's size 3.
    const QByteArray ipco = box(
        "ipco",
        tile.hvcC +
            fullBox("ispe", 0, 0,
                    be32(quint32(tileSize.width())) + be32(quint32(tileSize.height()))) +
            fullBox("ispe", 0, 0, be32(quint32(whole.width())) + be32(quint32(whole.height()))));
    // Property indexes from 1: the tiles' coding (essential) and size, the grid's size.
    QByteArray associations = be32(quint32(1 + tiles));
    associations += be16(1) + char(1) + char(3);
    // 0x81 is the essential bit 0x80 together with index 1.
    for (int i = 0; i < tiles; ++i)
        associations += be16(quint32(2 + i)) + char(2) + char(0x81) + char(2);
    const QByteArray iprp = box("iprp", ipco + fullBox("ipma", 0, 0, associations));

    return fullBox("meta", 0, 0, hdlr + pitm + iinf + iloc + iref + iprp);
}

} // namespace

QByteArray gridHeic(const QImage& tileImage, int columns, int rows)
{
    const qint64 tiles = qint64(columns) * rows;
    // The layout stores rows and columns less one in a byte each, hence 256. Item ids have 16 bits
    // and run from 2 to tiles + 1, so 65,534 tiles end at id 65,535.
    if (columns < 1 || rows < 1 || columns > 256 || rows > 256 || tiles > 65534)
        return {};
    const CodedTile tile = codedTile(ImageIo::encodeHeic(tileImage, 50));
    if (tile.hvcC.isEmpty() || tile.data.isEmpty())
        return {};
    const QSize tileSize = tileImage.size();
    const QSize whole(tileSize.width() * columns, tileSize.height() * rows);
    // The whole picture's sides go into 16-bit fields of the grid layout.
    if (whole.width() > 0xFFFF || whole.height() > 0xFFFF)
        return {};
    const QByteArray ftyp = box("ftyp", QByteArray("heic") + be32(0) + "mif1heic");
    // Offsets take four bytes whatever their value, so a first pass with offset 0 has the size of
    // the final box. The 8 added below step over the header of mdat.
    const qsizetype metaSize = metaBox(tile, tileSize, columns, rows, 0).size();
    const auto dataOffset = quint32(ftyp.size() + metaSize + 8);
    // The grid's layout (16-bit sizes), then the one coded tile.
    const QByteArray layout = QByteArray(2, '\0') + char(rows - 1) + char(columns - 1) +
                              be16(quint32(whole.width())) + be16(quint32(whole.height()));
    return ftyp + metaBox(tile, tileSize, columns, rows, dataOffset) +
           box("mdat", layout + tile.data);
}

} // namespace orvanta::test
