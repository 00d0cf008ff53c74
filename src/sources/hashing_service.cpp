/*
 * Computes SHA-256 text for files, library assets and bytes in memory, and turns images into
 * buffers that can be compared for likeness. A batch of files goes to the SIMD lanes when a kernel
 * is chosen, otherwise through a sliding window over sha256OfFile; both roads report by the index
 * in the caller's list. The image functions work from an RGBA render by MetadataService.
 * bitmapSimilarity suits the luma bytes and histogramSimilarity the big-endian counts, so writer
 * and reader must keep the same layout.
 */
#include "sources/hashing_service.h"

#include "common/sliding_window.h"
#include "platform/sha256_files.h"
#include "sources/metadata_service.h"
#include "sources/photo_library_service.h"

#include <QFile>
#include <QIODevice>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {

namespace {

// A render has 64 × 64 = 4096 pixels, so one bin can hold them all in 16 bits. A side of 256 would
// give 65536 and wrap a full bin to 0. displayHistogram divides by 4096 and has to change along
// with this.
constexpr int kHistogramSide = 64;

// Calls f(r, g, b) for every pixel of an RGBA render, in buffer order.
template <class F>
void forEachPixel(const QByteArray& rgba, F&& f)
{
    const auto* p = reinterpret_cast<const uchar*>(rgba.constData());
    // Rounds down to whole pixels, so that stray bytes at the end are not read as a pixel. The
    // fourth byte of each pixel, alpha, is stepped over.
    const auto* end = p + (rgba.size() / 4) * 4;
    for (; p != end; p += 4)
        f(p[0], p[1], p[2]);
}

// The read buffer of the calling thread, kept for the thread's life. A fresh megabyte per file
// went back to the system when it was freed at the top of a worker's heap and was faulted in
// again for the next file: on a virtual machine that cost more than the hashing itself (a page
// fault per 4 KiB and a TLB flush on every core per file).
char* threadReadBuffer()
{
    // Every call on a thread gets the same memory, so the content lasts only until the next read
    // there. It starts uninitialised: use only the bytes a read has filled.
    thread_local const std::unique_ptr<char[]> buffer(
        new char[std::size_t(HashingService::kReadBufferSize)]);
    return buffer.get();
}

} // namespace

std::optional<QString> HashingService::sha256OfFile(const QUrl& url) const
{
    if (!url.isLocalFile())
        return std::nullopt;
    const int fd = Sha256Files::openRegularFile(QFile::encodeName(url.toLocalFile()));
    if (fd < 0)
        return std::nullopt;
    QFile file;
    // Once open succeeds, AutoCloseHandle makes the QFile close fd; after a failure it is still
    // ours to close. Unbuffered avoids a second copy through QFile's own buffer.
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return sha256OfDevice(file);
}

bool HashingService::sha256OfFiles(const QList<QUrl>& urls, const QList<qint64>& sizes,
                                   const FileHashCalls& calls, std::stop_token stop) const
{
    std::optional<Sha256Lanes::Kernel> kernel;
    if (m_manyFiles == ManyFiles::automatic)
        kernel = Sha256Files::worthwhileKernel();
    else if (m_manyFiles == ManyFiles::lanes)
        kernel = Sha256Lanes::widest();
    // Reached for oneByOne, and for the other modes when they yield no kernel. The sizes play no
    // part on this road.
    if (!kernel)
        return sha256OfFilesOneByOne(urls, calls, stop);
    // What is no local file gets no hash, as from sha256OfFile.
    std::vector<std::size_t> local;
    // `local` maps a position in the lanes' list back to the caller's: for file, web, file it
    // holds {0, 2}, so lane file 1 is reported as 2.
    std::vector<QByteArray> paths;
    std::vector<std::int64_t> localSizes;
    for (qsizetype i = 0; i < urls.size(); ++i) {
        if (!urls[i].isLocalFile())
            continue;
        local.push_back(std::size_t(i));
        paths.push_back(QFile::encodeName(urls[i].toLocalFile()));
        // Sizes are used only when there is one per URL; otherwise they could not be matched to
        // files and localSizes stays empty.
        if (sizes.size() == urls.size())
            localSizes.push_back(sizes[i]);
    }
    std::size_t handed = 0;
    for (qsizetype i = 0; i < urls.size() && !stop.stop_requested(); ++i)
        if (!urls[i].isLocalFile()) {
            if (calls.opening)
                calls.opening(std::size_t(i));
            if (calls.hashed)
                calls.hashed(std::size_t(i), std::nullopt);
            ++handed;
        }
    if (stop.stop_requested())
        return false;
    Sha256Files::Calls laneCalls;
    if (calls.opening)
        laneCalls.opening = [&](std::size_t k) { calls.opening(local[k]); };
    // These callbacks refer to `local` and `calls` on this stack frame, so they must not be called
    // after this function returns.
    laneCalls.hashed = [&](std::size_t k, std::optional<Sha256::Digest> digest) {
        if (calls.hashed)
            calls.hashed(local[k], digest ? std::optional(sha256Text(*digest)) : std::nullopt);
    };
    // Each URL is either in `local` or counted in `handed`: with one web address among three, 1 +
    // 2 = 3.
    return Sha256Files::hash(paths, localSizes, *kernel, QThread::idealThreadCount(), laneCalls,
                             stop) &&
           handed + local.size() == std::size_t(urls.size());
}

bool HashingService::sha256OfFilesOneByOne(const QList<QUrl>& urls, const FileHashCalls& calls,
                                           std::stop_token stop) const
{
    // Calls the virtual sha256OfFile, so an override takes effect here, whereas the lanes read the
    // files without it.
    return slidingWindow<std::optional<QString>>(
        std::size_t(urls.size()), kFilesHashedAtOnce,
        [&](std::size_t i) {
            if (calls.opening)
                calls.opening(i);
            return sha256OfFile(urls[qsizetype(i)]);
        },
        [&](std::size_t i, std::optional<QString>&& hash) {
            if (calls.hashed)
                calls.hashed(i, std::move(hash));
        },
        std::move(stop));
}

std::optional<QString> HashingService::sha256OfAsset(const PhotoAsset& asset,
                                                     PhotoLibraryService& gateway) const
{
    const std::optional<QByteArray> data = gateway.requestImageData(asset);
    if (!data)
        return std::nullopt;
    return sha256OfData(*data);
}

std::optional<QString> HashingService::sha256OfDevice(QIODevice& device)
{
    if (!device.isOpen() || !device.isReadable())
        return std::nullopt;
    Sha256 hasher;
    char* buffer = threadReadBuffer();
    for (;;) {
        const qint64 count = device.read(buffer, kReadBufferSize);
        if (count < 0)
            return std::nullopt; // a partial read must not pass for the file's content
        if (count == 0)
            break;
        // A read may return less than a full buffer; only the `count` bytes just read are hashed,
        // not what an earlier read left behind them.
        hasher.update(buffer, std::size_t(count));
    }
    const auto digest = hasher.finish();
    if (!digest)
        return std::nullopt;
    return sha256Text(*digest);
}

std::optional<QString> HashingService::sha256OfData(QByteArrayView data)
{
    const auto digest = Sha256::of(data);
    if (!digest)
        return std::nullopt;
    return sha256Text(*digest);
}

QStringList HashingService::hexString(const Digest& digest)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    QStringList parts;
    parts.reserve(qsizetype(digest.size()));
    for (std::uint8_t byte : digest) {
        // High half first, and a leading zero is kept: 0x0a gives "0a". That fixed width makes 32
        // bytes join to exactly 64 characters.
        const QChar pair[2] = {QLatin1Char(kDigits[byte >> 4]), QLatin1Char(kDigits[byte & 0xf])};
        parts.append(QString(pair, 2));
    }
    return parts;
}

QString HashingService::sha256Text(const Digest& digest)
{
    return hexString(digest).join(QString());
}

std::optional<QByteArray> HashingService::grayscaleFingerprint(const QImage& image, int side)
{
    const auto render = MetadataService::rgbaPixels(image, side);
    if (!render)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(qsizetype(side) * side);
    forEachPixel(*render, [&](uchar r, uchar g, uchar b) {
        // This grouping (red and green first, then blue) is part of the stored format: white
        // sums to 254.99999999999997 and must round to 255.
        const double luma = 0.0722 * b + (0.7152 * g + 0.2126 * r);
        // The weights add up to 1, so the rounded value fits a byte: pure red gives 0.2126 × 255 =
        // 54.2, stored as 54. Going through uint8_t keeps values above 127 defined where char is
        // signed.
        bytes.append(char(static_cast<std::uint8_t>(std::round(luma))));
    });
    return bytes;
}

std::optional<QByteArray> HashingService::colorHistogramFingerprint(const QImage& image, int bins)
{
    if (bins < 1)
        return std::nullopt;
    const auto render = MetadataService::rgbaPixels(image, kHistogramSide);
    if (!render)
        return std::nullopt;
    const qsizetype k = bins;
    std::vector<std::uint16_t> counts(std::size_t(3 * k), 0);
    // With 8 bins, 31 × 8 / 256 gives bin 0, 32 gives bin 1 and 255 gives bin 7. Green and blue
    // use the same bins, shifted by k and 2k.
    const auto bin = [k](uchar v) { return std::min<qsizetype>(qsizetype(v) * k / 256, k - 1); };
    forEachPixel(*render, [&](uchar r, uchar g, uchar b) {
        ++counts[std::size_t(bin(r))];
        ++counts[std::size_t(k + bin(g))];
        ++counts[std::size_t(2 * k + bin(b))];
    });
    // May start uninitialised because the loop writes two bytes for each of the 3k counts.
    QByteArray bytes(6 * k, Qt::Uninitialized);
    for (std::size_t i = 0; i < counts.size(); ++i) {
        // High byte first, whatever the processor's byte order: 4096 is stored as 0x10, 0x00.
        bytes[qsizetype(2 * i)] = char(counts[i] >> 8);
        bytes[qsizetype(2 * i + 1)] = char(counts[i] & 0xff);
    }
    return bytes;
}

double HashingService::bitmapSimilarity(QByteArrayView x, QByteArrayView y)
{
    if (x.size() != y.size() || x.isEmpty())
        return 0;
    const auto* a = reinterpret_cast<const std::uint8_t*>(x.data());
    const auto* b = reinterpret_cast<const std::uint8_t*>(y.data());
    const qsizetype n = x.size();
    double sumX = 0;
    double sumY = 0;
    for (qsizetype k = 0; k < n; ++k) {
        sumX += a[k];
        sumY += b[k];
    }
    const double meanX = sumX / double(n);
    const double meanY = sumY / double(n);
    double sxy = 0;
    double sxx = 0;
    double syy = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const double dx = a[k] - meanX;
        const double dy = b[k] - meanY;
        sxy += dx * dy;
        sxx += dx * dx;
        syy += dy * dy;
    }
    const double d = std::sqrt(sxx * syy);
    // A constant buffer has no variance, so even two identical flat images give 0 here instead of
    // a division by zero.
    if (!(d > 0))
        return 0;
    // For {0, 10} and {0, 20}, sxy is 100 and d is √(50 × 200) = 100, giving 1: a change of
    // brightness or contrast alone does not lower the score.
    const double r = sxy / d;
    return r >= 0 ? r : 0;
}

double HashingService::histogramSimilarity(QByteArrayView x, QByteArrayView y)
{
    if (x.size() != y.size() || x.size() % 2 != 0 || x.isEmpty())
        return 0;
    const auto* a = reinterpret_cast<const std::uint8_t*>(x.data());
    const auto* b = reinterpret_cast<const std::uint8_t*>(y.data());
    double dot = 0;
    double na = 0;
    double nb = 0;
    for (qsizetype k = 0; k + 1 < x.size(); k += 2) {
        const std::uint64_t ak = (std::uint64_t(a[k]) << 8) | a[k + 1];
        const std::uint64_t bk = (std::uint64_t(b[k]) << 8) | b[k + 1];
        dot += double(ak * bk);
        na += double(ak * ak);
        nb += double(bk * bk);
    }
    const double d = std::sqrt(na * nb);
    // Buffers whose counts are all zero end here. Otherwise (3, 4) against (4, 3) gives 24 / 25 =
    // 0.96; counts are never negative, so no clamp at 0 is needed.
    if (!(d > 0))
        return 0;
    return dot / d;
}

QList<float> HashingService::displayHistogram(const QImage& image, int bins)
{
    if (bins < 1)
        return {};
    const qsizetype k = bins;
    QList<float> values(3 * k, 0.0f);
    const auto render = MetadataService::rgbaPixels(image, kHistogramSide);
    if (!render)
        return values;
    const float f = float(bins) * (1.0f / 256.0f);
    // With 8 bins f is 0.03125, so 200 becomes 6.25 and falls in bin 6. The upper bound keeps a
    // value from spilling into the next channel's bins.
    const auto index = [&](uchar v) { return std::min<qsizetype>(qsizetype(float(v) * f), k - 1); };
    forEachPixel(*render, [&](uchar r, uchar g, uchar b) {
        values[index(r)] += 1.0f;
        values[k + index(g)] += 1.0f;
        values[2 * k + index(b)] += 1.0f;
    });
    // Turns counts into shares of the 4096 pixels, 1024 becoming 0.25, so each channel's bins add
    // up to 1.
    for (float& value : values)
        value *= 1.0f / 4096.0f;
    return values;
}

} // namespace orvanta
