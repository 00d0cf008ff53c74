#pragma once

#include "platform/sha256.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>

class QIODevice;

namespace orvanta {

class PhotoLibraryService;
struct PhotoAsset;

// Content hashes and image fingerprints for the comparison engine and the organiser.
// Holds no state: any number of instances may exist and every operation may run on several
// threads at once. The hashing of files blocks on reads, so it belongs on worker threads.
class HashingService {
public:
    using Digest = Sha256::Digest;

    // Size of the pieces a file is read in, through one reused buffer.
    static constexpr qsizetype kReadBufferSize = 1'048'576;

    // How sha256OfFiles reads many files: in the SIMD lanes of each core, or one file at a time
    // through sha256OfFile. `automatic` takes the lanes only where they beat OpenSSL on this
    // processor (Sha256Files::worthwhileKernel); the others let tests and benchmarks pin a road,
    // the lanes falling back to one at a time where the processor runs no kernel.
    enum class ManyFiles { automatic, lanes, oneByOne };

    explicit HashingService(ManyFiles manyFiles = ManyFiles::automatic)
        : m_manyFiles(manyFiles)
    {
    }
    virtual ~HashingService() = default;

    // SHA-256 text of the file's bytes (64 lower-case hex characters). Nothing when the URL is
    // not a local file, the file cannot be opened or a read fails: a file that was not read to
    // its end never gets a hash, so two unreadable files can never look identical.
    // Blocks while reading; never call it on the GUI thread.
    virtual std::optional<QString> sha256OfFile(const QUrl& url) const;

    struct FileHashCalls {
        // On a worker, just before file i is opened.
        std::function<void(std::size_t i)> opening;
        // On the calling thread, one call at a time, in the order the files end: what
        // sha256OfFile gives for file i.
        std::function<void(std::size_t i, std::optional<QString> sha256)> hashed;
    };

    // The SHA-256 texts of many files, several at once on every core: in the SIMD lanes of each
    // core where that beats one file at a time (see ManyFiles), else kFilesHashedAtOnce files at
    // a time through sha256OfFile. `sizes` (bytes per file, or empty) lets longer files start
    // first. Once `stop` is requested no file starts and no further result is handed over; returns
    // whether every file's result was. Blocks; never call it on the GUI thread.
    virtual bool sha256OfFiles(const QList<QUrl>& urls, const QList<qint64>& sizes,
                               const FileHashCalls& calls, std::stop_token stop = {}) const;

    // Files hashed at the same time when they go one at a time to sha256OfFile.
    static constexpr std::size_t kFilesHashedAtOnce = 16;

    // SHA-256 text of a library asset's image data as the gateway delivers it (the same bytes
    // as its file, so the same text). Nothing when the library gives no data. Blocks while the
    // gateway answers; never call it on the GUI thread.
    virtual std::optional<QString> sha256OfAsset(const PhotoAsset& asset,
                                                 PhotoLibraryService& gateway) const;

    // SHA-256 text of everything an open device yields until a read returns no bytes; nothing
    // when a read reports an error.
    static std::optional<QString> sha256OfDevice(QIODevice& device);

protected:
    // sha256OfFiles through sha256OfFile, kFilesHashedAtOnce files at a time.
    bool sha256OfFilesOneByOne(const QList<QUrl>& urls, const FileHashCalls& calls,
                               std::stop_token stop) const;

public:
    // SHA-256 text of bytes held in memory (an asset's image data, hashed in one piece).
    static std::optional<QString> sha256OfData(QByteArrayView data);

    // The digest as one "%02x" text per byte; joined with no separator they are the SHA-256 text.
    static QStringList hexString(const Digest& digest);
    static QString sha256Text(const Digest& digest);

    // N × N bytes of luma, row by row from the top, of the image stretched to N × N.
    // Nothing for a null image or a side below 1.
    static std::optional<QByteArray> grayscaleFingerprint(const QImage& image, int side);

    // 3 × K big-endian 16-bit counts (red bins, green bins, blue bins) over the 4096 pixels of
    // the image stretched to 64 × 64. Nothing for a null image or K below 1.
    static std::optional<QByteArray> colorHistogramFingerprint(const QImage& image, int bins);

    // Pearson correlation of the byte values, negative correlation counted as 0. Buffers of
    // different or zero length, or a constant buffer, give 0.
    static double bitmapSimilarity(QByteArrayView x, QByteArrayView y);

    // Cosine similarity of two buffers of big-endian 16-bit counts. Buffers of different, odd
    // or zero length give 0.
    static double histogramSimilarity(QByteArrayView x, QByteArrayView y);

    // 3 × K fractions of the 4096 pixels of the 64 × 64 render per bin (red, green, blue);
    // all zeros when the image cannot be rendered; empty when K is below 1.
    static QList<float> displayHistogram(const QImage& image, int bins);

private:
    ManyFiles m_manyFiles = ManyFiles::automatic;
};

} // namespace orvanta
