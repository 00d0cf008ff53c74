/*
 * Compares the service's SHA-256 text with an outside program and with known digests, for files,
 * memory, devices, library assets and batches of files. Whatever can't be read to its end must
 * give no hash at all, rather than the hash of a part. The second half covers image fingerprints:
 * small grey bitmaps and colour histograms are first checked byte by byte on plain images, then
 * fed to the similarity measures, whose results are worked out by hand. Patterns, files and images
 * come from helpers that give the same content on each run.
 */
#include "sources/hashing_service.h"

#include "sources/photo_library_service.h"
#include "support/photo_library_fixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <numeric>

namespace orvanta {
namespace {

// A xorshift generator with a fixed seed, so a size always gives the same bytes and a shorter
// result is the start of a longer one. The seed must not be zero, since shifts and XORs would keep
// it at zero for good.
QByteArray patternBytes(qsizetype size)
{
    // Left uninitialized because the loop below writes each byte.
    QByteArray bytes(size, Qt::Uninitialized);
    std::uint32_t state = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state & 0xff);
    }
    return bytes;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(bytes), bytes.size());
    // The QFile closes as it goes out of scope, which flushes its buffer, so the bytes are on disk
    // before a caller reads the path.
    return path;
}

QString sha256sum(const QString& path)
{
    QProcess process;
    process.start("sha256sum", {path});
    EXPECT_TRUE(process.waitForFinished(60'000));
    // The program prints 64 hex digits followed by the file name, so only the first 64 characters
    // are the digest. If it can't be run, the check above fails and the text is empty.
    return QString::fromLatin1(process.readAllStandardOutput().left(64));
}

TEST(HashingService, FileHashIsTheStandardDigestAtEveryPieceBoundary)
{
    QTemporaryDir dir;
    HashingService service;
    const qsizetype piece = HashingService::kReadBufferSize;
    // An empty file, a single byte, one byte either side of a full buffer and an exact multiple of
    // it are the sizes where a read loop can drop or repeat a piece.
    for (qsizetype size : {qsizetype(0), qsizetype(1), piece - 1, piece, piece + 1, 3 * piece}) {
        const QByteArray bytes = patternBytes(size);
        const QString path = writeFile(dir, QString("file-%1.bin").arg(size), bytes);
        const auto hash = service.sha256OfFile(QUrl::fromLocalFile(path));
        ASSERT_TRUE(hash) << size;
        EXPECT_EQ(*hash, sha256sum(path)) << size;
        EXPECT_EQ(hash->size(), 64);
        // The same bytes handed over in memory, as a library asset's data is, give the same text.
        EXPECT_EQ(HashingService::sha256OfData(bytes), *hash) << size;
    }
    // The known digest of empty input, which does not depend on the outside program.
    EXPECT_EQ(HashingService::sha256OfData({}),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(HashingService, HexStringIsOneLowerCasePairPerDigestByte)
{
    const auto digest = Sha256::of("abc");
    ASSERT_TRUE(digest);
    const QStringList parts = HashingService::hexString(*digest);
    ASSERT_EQ(parts.size(), 32);
    EXPECT_EQ(parts.first(), "ba");
    EXPECT_EQ(parts.last(), "ad");
    EXPECT_EQ(parts.join(QString()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // A byte below 0x10 has to keep its leading zero. Written as "a", it would shorten the joined
    // text to less than 64 characters and shift the digits after it.
    Sha256::Digest small{};
    small[0] = 0x0a;
    EXPECT_EQ(HashingService::hexString(small).first(), "0a");
}

// Serves `good` bytes, then reports a read error, as a failing disk would.
class FailingDevice : public QIODevice {
public:
    explicit FailingDevice(qint64 good)
        : m_good(good)
    {
        open(QIODevice::ReadOnly);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // The error comes only on the call after the last good byte: the read that reaches the
        // limit is cut short and still succeeds. With a limit of 0 the very first read fails.
        if (m_served >= m_good)
            return -1;
        const qint64 n = std::min(maxSize, m_good - m_served);
        std::memset(data, 'x', size_t(n));
        m_served += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    // A sequential device can't be sought and has no fixed size, so the reader learns how it ends
    // only from the reads themselves.
    bool isSequential() const override { return true; }

private:
    qint64 m_good;
    qint64 m_served = 0;
};

TEST(HashingService, NothingThatWasNotReadToItsEndGetsAHash)
{
    QTemporaryDir dir;
    HashingService service;

    // A read error part-way must not yield the digest of the bytes read so far, nor of nothing.
    FailingDevice failsLater(3 * HashingService::kReadBufferSize / 2);
    // One and a half buffers are served before the error, so a digest over real bytes already
    // exists and has to be thrown away.
    EXPECT_FALSE(HashingService::sha256OfDevice(failsLater));
    FailingDevice failsAtOnce(0);
    EXPECT_FALSE(HashingService::sha256OfDevice(failsAtOnce));
    // Never opened, so nothing can be read from it. That must not pass for empty input, which does
    // have a digest.
    QBuffer closed;
    EXPECT_FALSE(HashingService::sha256OfDevice(closed));

    const QString fifo = dir.filePath("pipe.jpg");
    // Mode 0600 lets the user running the test open the pipe, so a refusal can't be put down to
    // permissions.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath("zero.jpg");
    ASSERT_TRUE(QFile::link("/dev/zero", link));

    const QList<QUrl> unreadable = {
        QUrl::fromLocalFile(dir.filePath("missing.jpg")),
        QUrl::fromLocalFile(dir.path()), // a folder
        QUrl::fromLocalFile(fifo),       // would block forever when opened for reading
        QUrl::fromLocalFile(link),       // a device never ends
        QUrl("https://example.com/a.jpg"),
        QUrl(),
    };
    // Opening the pipe or reading the device to its end would show up here as a test that hangs,
    // not as a failed check.
    for (const QUrl& url : unreadable)
        EXPECT_FALSE(service.sha256OfFile(url)) << url.toString().toStdString();
}

// Many files at once give, file by file, what one file at a time gives: unreadable ones and what
// is no local file among them included, each handed over once; in the SIMD lanes and one by one.
TEST(HashingService, ManyFilesAtOnceGiveWhatEachGivesAlone)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath("zero.jpg");
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    QList<QUrl> urls = {QUrl("https://example.com/a.jpg"), QUrl::fromLocalFile(fifo),
                        QUrl::fromLocalFile(zero), QUrl::fromLocalFile(dir.filePath("gone.jpg"))};
    // Runs parallel to the URLs, so both lists must grow together. The four entries that can't be
    // hashed are given size 0.
    QList<qint64> sizes(urls.size(), 0);
    for (int i = 0; i < 60; ++i) {
        // Every fifth file gets an extra mebibyte, so short and long files mix: i = 1 gives 7,919
        // bytes, i = 5 gives 39,595 + 1,048,576 = 1,088,171.
        const qsizetype size = (i * 7919) % 300'000 + (i % 5 == 0 ? 1'048'576 : 0);
        // Dropping the first i bytes starts each file at another place in the pattern. The size
        // handed over stays as computed: for i = 2 it is 15,838 while the file holds 15,836 bytes,
        // and the hash must still cover exactly what the file holds.
        urls.append(QUrl::fromLocalFile(
            writeFile(dir, QString("f%1.jpg").arg(i), patternBytes(size).mid(i))));
        sizes.append(size);
    }
    using ManyFiles = HashingService::ManyFiles;
    for (const ManyFiles road : {ManyFiles::automatic, ManyFiles::lanes, ManyFiles::oneByOne}) {
        SCOPED_TRACE(int(road));
        const HashingService service(road);
        QHash<std::size_t, std::optional<QString>> hashed;
        // Atomic, so opening may be called from several threads. The map beside it has no lock, so
        // the test relies on the hashed calls not overlapping.
        std::atomic<int> opened = 0;
        // The calls capture this round's locals by reference, so none may come after sha256OfFiles
        // has returned.
        HashingService::FileHashCalls calls;
        calls.opening = [&](std::size_t) { ++opened; };
        calls.hashed = [&](std::size_t i, std::optional<QString> hash) {
            EXPECT_FALSE(hashed.contains(i)) << i;
            hashed.insert(i, hash);
        };
        EXPECT_TRUE(service.sha256OfFiles(urls, sizes, calls));
        // The opening call is expected for all 64 URLs, the web address and the missing file
        // included.
        EXPECT_EQ(opened, urls.size());
        // Has to stop the test here: value() gives an empty optional for an absent index, which
        // would pass for a file that could not be read.
        ASSERT_EQ(hashed.size(), urls.size());
        for (qsizetype i = 0; i < urls.size(); ++i)
            EXPECT_EQ(hashed.value(std::size_t(i)), service.sha256OfFile(urls[i]))
                << urls[i].toString().toStdString();
        EXPECT_FALSE(hashed.value(2)); // /dev/zero
    }
}

TEST(HashingService, AnAssetHashesLikeItsFileAndAMissingOneHasNone)
{
    test::PhotoLibraryFolder folder;
    const QString still = folder.jpeg("2024/IMG_1.jpg");
    folder.video("2024/clip.mp4");
    folder.authorize();
    PhotoLibraryService gateway(folder.open());
    const QList<PhotoAsset> assets = gateway.fetchAllAssets();
    ASSERT_EQ(assets.size(), 2);

    HashingService service;
    int stills = 0;
    for (const PhotoAsset& asset : assets) {
        const auto hash = service.sha256OfAsset(asset, gateway);
        if (asset.mediaType == PhotoAssetMediaType::image) {
            ++stills;
            ASSERT_TRUE(hash);
            EXPECT_EQ(*hash, sha256sum(still));
            EXPECT_EQ(*hash, service.sha256OfFile(QUrl::fromLocalFile(still)));
            // The gateway stays open and the asset is unchanged, so the empty result below shows
            // that the bytes are fetched anew and not remembered from the first hash.
            ASSERT_TRUE(QFile::remove(still));
            EXPECT_FALSE(service.sha256OfAsset(asset, gateway)) << "the asset's data is gone";
        } else {
            EXPECT_FALSE(hash) << "a video has no image data";
        }
    }
    // Makes sure the image branch ran; with two videos the loop would pass without comparing a
    // single hash.
    EXPECT_EQ(stills, 1);
}

// The default 10 by 7 is not square, so a square fingerprint has to stretch the image.
QImage solid(QColor color, int width = 10, int height = 7,
             QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(color);
    return image;
}

TEST(HashingService, GrayscaleFingerprintsOfPureColours)
{
    struct Case {
        QColor color;
        int luma;
    };
    // The values fit the Rec. 709 weights: 0.2126 × 255 = 54.2, 0.7152 × 255 = 182.4 and 0.0722 ×
    // 255 = 18.4. Rounding must come after the sum, since 54 + 182 + 18 is 254 while white has to
    // give 255.
    const Case cases[] = {
        {QColor(255, 0, 0), 54},      {QColor(0, 255, 0), 182},     {QColor(0, 0, 255), 18},
        {QColor(255, 255, 255), 255}, {QColor(128, 128, 128), 128}, {QColor(0, 0, 0), 0},
    };
    for (const Case& c : cases) {
        for (int side : {1, 8, 32}) {
            const auto print = HashingService::grayscaleFingerprint(solid(c.color), side);
            ASSERT_TRUE(print);
            // One colour stays one colour when shrunk to a single pixel or enlarged to 32 by 32,
            // so the scaling may not darken the edges.
            EXPECT_EQ(*print, QByteArray(side * side, char(c.luma)))
                << c.color.name().toStdString() << " side " << side;
        }
    }
    EXPECT_FALSE(HashingService::grayscaleFingerprint(solid(Qt::red), 0));
    EXPECT_FALSE(HashingService::grayscaleFingerprint(QImage(), 16));
}

TEST(HashingService, GrayscaleFingerprintIsRowByRowFromTheTop)
{
    // Left half black, right half white; top row red: each position keeps its place.
    QImage image(4, 4, QImage::Format_RGB32);
    // The order of painting matters: the red row goes on last and covers the two white pixels at
    // its end.
    image.fill(Qt::black);
    for (int y = 0; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            image.setPixelColor(x, y, Qt::white);
    for (int x = 0; x < 4; ++x)
        image.setPixelColor(x, 0, Qt::red);
    const auto print = HashingService::grayscaleFingerprint(image, 4);
    ASSERT_TRUE(print);
    // The length is passed because the text holds zero bytes, which would otherwise end it. 0x36
    // is 54, the grey value of pure red.
    const QByteArray expected("\x36\x36\x36\x36"
                              "\x00\x00\xff\xff"
                              "\x00\x00\xff\xff"
                              "\x00\x00\xff\xff",
                              16);
    EXPECT_EQ(*print, expected);
}

TEST(HashingService, ColourHistogramOfARedImage)
{
    const auto histogram = HashingService::colorHistogramFingerprint(solid(Qt::red, 100, 30), 32);
    ASSERT_TRUE(histogram);
    ASSERT_EQ(histogram->size(), 192);
    // Three channels of 32 bins at two bytes each make 192 bytes, so green starts at 64 and blue
    // at 128. A channel whose pixels all share a bin holds 4096 there, 0x1000, stored high byte
    // first. Red 255 lands in bin 255 × 32 / 256 = 31, at offset 62.
    QByteArray expected(192, '\0');
    expected[62] = char(0x10);  // red bin 31
    expected[64] = char(0x10);  // green bin 0
    expected[128] = char(0x10); // blue bin 0
    EXPECT_EQ(*histogram, expected);

    // A fully transparent image is premultiplied black: every pixel in bin 0 of every channel.
    const auto clear = HashingService::colorHistogramFingerprint(
        solid(QColor(255, 200, 100, 0), 5, 5, QImage::Format_ARGB32), 4);
    ASSERT_TRUE(clear);
    // Four bins take 8 bytes a channel, so the full counts sit at offsets 0, 8 and 16. The colour
    // under the zero alpha must leave no trace.
    EXPECT_EQ(*clear, QByteArray::fromHex("100000000000000010000000000000001000000000000000"));

    EXPECT_FALSE(HashingService::colorHistogramFingerprint(solid(Qt::red), 0));
    EXPECT_FALSE(HashingService::colorHistogramFingerprint(QImage(), 32));
}

QImage photoLike()
{
    QImage image(120, 80, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 80);
    sky.setColorAt(0, QColor(40, 90, 200));
    sky.setColorAt(1, QColor(240, 200, 150));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 120, 40));
    painter.drawEllipse(QRectF(-20, 50, 90, 60));
    painter.setBrush(QColor(200, 40, 40));
    painter.drawRect(QRectF(75, 30, 25, 40));
    painter.setBrush(QColor(250, 240, 90));
    painter.drawEllipse(QRectF(90, 5, 18, 18));
    // Ended by hand so that no painter is still active on the image when it is returned.
    painter.end();
    return image;
}

QImage reencoded(const QImage& image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Quality 60 loses enough detail to shift colours a little while keeping the size and the
    // scene.
    EXPECT_TRUE(image.save(&buffer, "JPG", 60));
    return QImage::fromData(jpeg, "JPG");
}

TEST(HashingService, SimilarityOfAnImageWithItselfACopyAndItsInverse)
{
    const QImage image = photoLike();
    const QImage copy = reencoded(image);
    ASSERT_FALSE(copy.isNull());
    QImage inverse = image;
    inverse.invertPixels();

    // Both helpers dereference without a check, which holds because 32 is a valid size and the
    // images passed in are not null.
    const auto bits = [](const QImage& i) { return *HashingService::grayscaleFingerprint(i, 32); };
    const auto hist = [](const QImage& i) {
        return *HashingService::colorHistogramFingerprint(i, 32);
    };

    EXPECT_NEAR(HashingService::bitmapSimilarity(bits(image), bits(image)), 1.0, 1e-12);
    EXPECT_GT(HashingService::bitmapSimilarity(bits(image), bits(copy)), 0.98);
    // Inverting turns each channel into 255 minus itself, so the correlation is close to -1 and is
    // cut off at exactly 0.
    EXPECT_EQ(HashingService::bitmapSimilarity(bits(image), bits(inverse)), 0.0)
        << "negative correlation counts as no similarity";

    EXPECT_NEAR(HashingService::histogramSimilarity(hist(image), hist(image)), 1.0, 1e-12);
    // A looser bound than for the bitmaps: a slight colour shift can push pixels into the next
    // bin, and neighbouring bins count as having nothing in common.
    EXPECT_GT(HashingService::histogramSimilarity(hist(image), hist(copy)), 0.7);
    EXPECT_LT(HashingService::histogramSimilarity(hist(image), hist(inverse)),
              HashingService::histogramSimilarity(hist(image), hist(copy)));

    // Red and white share one full bin of three (red bin 31); white and black share none.
    const auto red = hist(solid(Qt::red));
    const auto white = hist(solid(Qt::white));
    const auto black = hist(solid(Qt::black));
    // Each histogram has three equal entries and one is shared, so the cosine is 1 / (√3 × √3).
    EXPECT_NEAR(HashingService::histogramSimilarity(red, white), 1.0 / 3.0, 1e-12);
    EXPECT_EQ(HashingService::histogramSimilarity(white, black), 0.0) << "no bin in common";
}

TEST(HashingService, SimilarityMeasuresOnHandMadeBuffers)
{
    using H = HashingService;
    // This is a correlation about the mean. The deviations are -1, 0, 1 and -4/3, -1/3, 5/3; their
    // products add up to 3 and their squares to 2 and 42/9, which gives about 0.982.
    EXPECT_NEAR(H::bitmapSimilarity(QByteArray("\x01\x02\x03", 3), QByteArray("\x01\x02\x04", 3)),
                3.0 / std::sqrt(2.0 * 42.0 / 9.0), 1e-12);
    // A constant buffer has no variance, so the division would be 0 by 0; the answer is 0 even
    // though the two are identical.
    EXPECT_EQ(H::bitmapSimilarity(QByteArray(16, 'a'), QByteArray(16, 'a')), 0.0) << "constant";
    EXPECT_EQ(H::bitmapSimilarity(patternBytes(16), patternBytes(17)), 0.0);
    EXPECT_EQ(H::bitmapSimilarity({}, {}), 0.0);

    // Counters are big-endian: read little-endian these would be nearly orthogonal.
    const QByteArray x = QByteArray::fromHex("010000000001");
    const QByteArray y = QByteArray::fromHex("010000010000");
    // Read as 256, 0, 1 and 256, 1, 0, the product is 65536 and each squared length 65537. With
    // the bytes swapped the same buffers would give 1 / 65537.
    EXPECT_NEAR(H::histogramSimilarity(x, y), 65536.0 / 65537.0, 1e-12);
    EXPECT_NEAR(
        H::histogramSimilarity(QByteArray::fromHex("00030004"), QByteArray::fromHex("00040003")),
        24.0 / 25.0, 1e-12);
    EXPECT_EQ(
        H::histogramSimilarity(QByteArray::fromHex("00010000"), QByteArray::fromHex("00000001")),
        0.0);
    EXPECT_EQ(H::histogramSimilarity(patternBytes(191), patternBytes(191)), 0.0) << "odd length";
    EXPECT_EQ(H::histogramSimilarity(patternBytes(192), patternBytes(190)), 0.0);
    // Empty histograms have length zero, so the cosine is set to 0 and not divided out.
    EXPECT_EQ(H::histogramSimilarity(QByteArray(4, '\0'), QByteArray(4, '\0')), 0.0);
}

TEST(HashingService, DisplayHistogramIsTheFingerprintAsFractions)
{
    const QImage image = photoLike();
    // 7 does not divide the 256 levels evenly, and 300 is more bins than there are levels, so some
    // must stay empty.
    for (int bins : {1, 7, 32, 300}) {
        const QList<float> display = HashingService::displayHistogram(image, bins);
        const auto counts = HashingService::colorHistogramFingerprint(image, bins);
        ASSERT_TRUE(counts);
        ASSERT_EQ(display.size(), 3 * bins);
        for (int i = 0; i < 3 * bins; ++i) {
            // Cast to unsigned before joining, since char may be signed and a byte of 0x80 or more
            // would turn the count negative.
            const int count =
                (std::uint8_t((*counts)[2 * i]) << 8) | std::uint8_t((*counts)[2 * i + 1]);
            // Dividing by 4096, a power of two, is exact in float, so plain equality works.
            EXPECT_EQ(display[i], float(count) * (1.0f / 4096.0f)) << bins << " bin " << i;
        }
        for (int channel = 0; channel < 3; ++channel) {
            const float sum = std::accumulate(display.begin() + channel * bins,
                                              display.begin() + (channel + 1) * bins, 0.0f);
            // One count is worth about 0.00024, far above the tolerance, so a single count lost in
            // rounding would fail here.
            EXPECT_NEAR(sum, 1.0f, 1e-5f);
        }
    }
    // A null image still gives 3 × 32 zeros, so a display keeps its shape; no bins at all give an
    // empty list.
    EXPECT_EQ(HashingService::displayHistogram(QImage(), 32), QList<float>(96, 0.0f));
    EXPECT_TRUE(HashingService::displayHistogram(image, 0).isEmpty());
}

} // namespace
} // namespace orvanta
