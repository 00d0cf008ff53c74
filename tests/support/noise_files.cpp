/*
 * Produces large files of repeatable pseudo-random content and loads files into the page cache
 * ahead of measurements. One random block is generated per process, copied and stamped with the
 * seed for each file, then written repeatedly until the size is reached.
 */
#include "support/noise_files.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace orvanta::test {

namespace {
constexpr qsizetype kBlockSize = 8 * 1024 * 1024;
constexpr qsizetype kStampSpacing = 64 * 1024;

const QByteArray& noiseBlock()
{
    static const QByteArray block = [] {
        QByteArray bytes(kBlockSize, Qt::Uninitialized);
        // The fixed generator seed gives the same block in every run.
        std::mt19937_64 random(42);
        auto* words = reinterpret_cast<std::uint64_t*>(bytes.data());
        for (qsizetype i = 0; i < bytes.size() / 8; ++i)
            words[i] = random();
        return bytes;
    }();
    return block;
}
} // namespace

bool writeNoiseFile(const QString& path, qint64 size, int seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The first write through data() detaches this copy, so the shared block stays unstamped for
    // the next file.
    QByteArray block = noiseBlock();
    for (qsizetype at = 0; at + qsizetype(sizeof seed) <= block.size(); at += kStampSpacing)
        std::memcpy(block.data() + at, &seed, sizeof seed);
    // The last piece may be shorter: 20 MiB goes out as 8, 8 and 4.
    for (qint64 written = 0; written < size;) {
        const qint64 n = std::min<qint64>(block.size(), size - written);
        if (file.write(block.constData(), n) != n)
            return false;
        written += n;
    }
    // Buffered bytes can still fail to be written here.
    return file.flush();
}

void writeNoiseFileOrExit(const QString& path, qint64 size, int seed)
{
    if (!writeNoiseFile(path, size, seed)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

void warmPageCache(const QStringList& paths)
{
    // Files just written are still being written back to the disk; a measurement that overlaps
    // the write-back would be charged for it.
    ::sync();
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    cat.start("cat", paths);
    cat.waitForFinished(-1);
}

} // namespace orvanta::test
