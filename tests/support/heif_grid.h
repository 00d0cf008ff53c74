#pragma once

#include <QByteArray>
#include <QImage>

namespace orvanta::test {

// A HEIC whose primary picture is a grid of `columns` × `rows` tiles, every tile the one coded
// picture of `tile` (its data stored once, every tile's location naming it), as a hostile file
// claims a large picture in a few hundred kilobytes: 100 × 100 tiles of 64 × 64 pixels make
// 41 megapixels in 421 KB. The tile is coded by the application's own HEIC writer and its boxes
// are rewrapped. Empty when the tile cannot be coded or the grid has more than 65,534 tiles.
QByteArray gridHeic(const QImage& tile, int columns, int rows);

} // namespace orvanta::test
