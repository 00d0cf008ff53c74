#pragma once

#include <QString>
#include <QStringList>

#include <QtGlobal>

namespace orvanta::test {

// Writes `size` bytes of pseudo-random content to `path`. Files of different `seed` differ
// throughout (the seed is stamped every 64 KiB), as photographs do; files of equal seed and
// size are byte-identical. Returns false when the file cannot be written.
bool writeNoiseFile(const QString& path, qint64 size, int seed);

// As writeNoiseFile, for benchmark set-up: a file that cannot be written ends the program.
void writeNoiseFileOrExit(const QString& path, qint64 size, int seed);

// Reads the files once so that measurements start from the page cache.
void warmPageCache(const QStringList& paths);

} // namespace orvanta::test
