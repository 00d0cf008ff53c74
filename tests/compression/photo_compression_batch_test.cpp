/*
 * Compresses real image files in a temporary folder and checks the results, the names of the
 * copies and what is left on disk. The fixture writes noisy images and returns photos that point
 * to them; a request then goes either straight through PhotoCompressionBatch::run, which returns
 * the results, or through a batch object that works in the background and signals when it has
 * finished. The last test passes the results on to the step that moves originals to the trash.
 * That step needs the finished results, since they tell which originals have a good copy.
 */
#include "compression/photo_compression_batch.h"
#include "compression/photo_compression_service.h"
#include "compression/trash_originals.h"
#include "grainy_image.h"
#include "platform/trash/trash_service.h"
#include "support/fixtures.h"
#include "support/photo_builder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>

namespace orvanta {
namespace {

using enum CompressionMethod;

// Each test gets a new instance and with it an empty folder, which is deleted with everything in
// it at the end.
class PhotoCompressionBatchTest : public ::testing::Test {
protected:
    // The seed is added to the height, so seeds 0 and 1 give images of 360 and 361 rows and thus
    // different files. Grain and quality 97 make the file large enough for compression to gain
    // something. EXPECT is used because ASSERT cannot return from a function with a value.
    PhotoItem jpeg(const QString& id, const QString& name, int seed = 0)
    {
        EXPECT_TRUE(test::writeJpeg(path(name), test::grainyImage(480, 360 + seed), {}, 97));
        return test::filePhoto(id, path(name));
    }
    PhotoItem png(const QString& id, const QString& name)
    {
        EXPECT_TRUE(test::writePng(path(name), test::grainyImage(480, 360)));
        return test::filePhoto(id, path(name));
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Includes hidden files, so that a forgotten temporary shows up even when its name begins with
    // a dot.
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    QTemporaryDir m_dir;
};

// Reads fileURL without checking it, so only photos that have a file may be passed.
QList<QString> pathsOf(const QList<PhotoItem>& photos)
{
    QList<QString> paths;
    for (const PhotoItem& item : photos)
        paths.append(item.fileURL->toLocalFile());
    return paths;
}

TEST_F(PhotoCompressionBatchTest, OneStemTwoOriginalsGetTwoCopiesInBatchOrder)
{
    // IMG_1_compressed.jpg is itself a listed photo: neither copy may take its name.
    const QList<PhotoItem> photos = {jpeg("a", "IMG_1.JPG", 1), png("b", "IMG_1.PNG"),
                                     jpeg("c", "IMG_1_compressed.jpg", 2)};
    // Read before the batch runs, to prove afterwards that the listed photo was not overwritten.
    const QByteArray listedCopy = [&] {
        QFile f(path("IMG_1_compressed.jpg"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    PhotoCompressionService service;
    // Two photos are compressed, but the paths of all three are handed over. Both originals lead
    // to IMG_1_compressed.jpg, which is taken, so the first in the batch gets -2 and the second
    // -3, whichever of the four workers finishes first.
    PhotoCompressionRequest request{photos.mid(0, 2), qualityReduction, 0.5, {}, pathsOf(photos)};
    QList<int> progress;
    double mostUnderWay = 0;
    const QList<PhotoCompressionResult> results =
        PhotoCompressionBatch::run(service, request, 4, {}, [&](int done, double underWay) {
            progress.append(done);
            mostUnderWay = std::max(mostUnderWay, underWay);
        });
    ASSERT_EQ(results.size(), 2);
    for (const PhotoCompressionResult& result : results)
        ASSERT_TRUE(result.isSuccess()) << result.error->description().toStdString();
    EXPECT_EQ(results[0].item.id, "a");
    EXPECT_EQ(results[0].outputURL->toLocalFile(), path("IMG_1_compressed-2.jpg"));
    EXPECT_EQ(results[1].item.id, "b");
    EXPECT_EQ(results[1].outputURL->toLocalFile(), path("IMG_1_compressed-3.jpg"));
    EXPECT_TRUE(results[0].isSuccess() && results[1].isSuccess());
    EXPECT_EQ(progress.last(), 2);
    // The number of finished photos may repeat while others are under way, but must never go back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // The photos under way moved the progress before they finished.
    EXPECT_GT(mostUnderWay, 0);
    EXPECT_LE(mostUnderWay, 2);
    QFile f(path("IMG_1_compressed.jpg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), listedCopy);
}

TEST_F(PhotoCompressionBatchTest, FailuresAndSkipsBecomeResultsAndTheBatchGoesOn)
{
    // Small and already at quality 5, so compressing it again at 0.5 gains nothing and it is
    // skipped. That is neither a success nor a failure.
    ASSERT_TRUE(test::writeJpeg(path("tiny.jpg"), test::patternImage(64, 48), {}, 5));
    const QList<PhotoItem> photos = {jpeg("a", "A.jpg"), test::filePhoto("s", path("tiny.jpg")),
                                     test::libraryPhoto("lib"), jpeg("c", "C.jpg", 4)};
    PhotoCompressionService service;
    // The paths stop before the library photo, which has no file to name. One worker is enough
    // here, as the point is that later photos are still handled after a skip and a failure.
    const auto results = PhotoCompressionBatch::run(
        service, {photos, qualityReduction, 0.5, {}, pathsOf(photos.mid(0, 2))}, 1, {}, {});
    ASSERT_EQ(results.size(), 4);
    EXPECT_TRUE(results[0].isSuccess());
    EXPECT_TRUE(results[1].isSkipped());
    EXPECT_EQ(results[1].originalSize, photos[1].fileSize);
    // A skipped photo keeps its original size, but has no copy and therefore a compressed size of
    // 0.
    EXPECT_EQ(results[1].compressedSize, 0);
    EXPECT_TRUE(results[2].error->is(PhotoCompressionError::noSourceFile));
    EXPECT_TRUE(results[3].isSuccess());
}

TEST_F(PhotoCompressionBatchTest, CancelLeavesNoTemporaryAndKeepsFinishedPhotos)
{
    const QList<PhotoItem> photos = {jpeg("a", "A.jpg"), jpeg("b", "B.jpg", 1),
                                     jpeg("c", "C.jpg", 2)};
    std::stop_source stop;
    std::atomic<int> writes = 0;
    PhotoCompressionService::Environment environment;
    // The second photo's write asks to stop: it is under way and must leave nothing.
    environment.write = [&](int fd, const void* data, size_t size) -> ssize_t {
        // The counter is compared before it is raised, so the second call is the one that asks to
        // stop. The data is still written, which means that a temporary with content exists and
        // has to be removed.
        if (writes++ == 1)
            stop.request_stop();
        return ::write(fd, data, size);
    };
    PhotoCompressionService service(environment);
    const auto results = PhotoCompressionBatch::run(
        service, {photos, qualityReduction, 0.5, {}, pathsOf(photos)}, 1, stop.get_token(), {});
    // Neither the interrupted photo nor the one that was never begun gets a result.
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].item.id, "a");
    EXPECT_EQ(entries(), QStringList({"A.jpg", "A_compressed.jpg", "B.jpg", "C.jpg"}));
}

TEST_F(PhotoCompressionBatchTest, TheObservableBatchReportsProgressAndResults)
{
    const QList<PhotoItem> photos = {jpeg("a", "A.jpg"), jpeg("b", "B.jpg", 1)};
    PhotoCompressionBatch batch(std::make_shared<PhotoCompressionService>());
    // Has to be connected before start, or a quick batch could finish unnoticed.
    QSignalSpy finished(&batch, &PhotoCompressionBatch::finished);
    ASSERT_TRUE(batch.start({photos, heifConversion, 0.5, {}, pathsOf(photos)}));
    EXPECT_TRUE(batch.isCompressing());
    EXPECT_EQ(batch.progress(), (CompressionProgress{0, 2}));
    // A batch that is running refuses another request and carries on with the first.
    EXPECT_FALSE(batch.start({photos, heifConversion, 0.5, {}, {}}));
    // Runs the event loop until the signal arrives, for at most 60 seconds.
    ASSERT_TRUE(finished.wait(60'000));
    EXPECT_FALSE(batch.isCompressing());
    EXPECT_EQ(batch.progress(), (CompressionProgress{2, 2}));
    ASSERT_EQ(batch.results().size(), 2);
    EXPECT_TRUE(batch.results()[1].isSuccess());
}

TEST_F(PhotoCompressionBatchTest, OnlyUnchangedOriginalsOfGoodCopiesGoToTheTrash)
{
    const QList<PhotoItem> photos = {jpeg("a", "A.jpg"), jpeg("b", "B.jpg", 1),
                                     jpeg("c", "C.jpg", 2)};
    PhotoCompressionService service;
    QList<PhotoCompressionResult> results = PhotoCompressionBatch::run(
        service, {photos, qualityReduction, 0.5, {}, pathsOf(photos)}, 2, {}, {});
    ASSERT_EQ(results.size(), 3);
    // B changes after the batch; C's result is a failure.
    {
        QFile b(path("B.jpg"));
        ASSERT_TRUE(b.open(QIODevice::Append));
        b.write("x");
    }
    // The copy of C exists, but a result with an error must not cost its original.
    results[2].error = PhotoCompressionFailure::of(PhotoCompressionError::compressionFailed);

    const QList<TrashableOriginal> originals = trashableOriginals(results);
    // A and B remain, because this step drops only the failed result of C. The change to B is
    // noticed later, when trashOriginals is about to move it, and the future then names only what
    // was really moved.
    ASSERT_EQ(originals.size(), 2);
    QFuture<QSet<QString>> moved = trashOriginals(originals, TrashService::system());
    moved.waitForFinished();
    EXPECT_EQ(moved.result(), QSet<QString>{"a"});
    EXPECT_FALSE(QFileInfo::exists(path("A.jpg")));
    EXPECT_TRUE(QFileInfo::exists(path("B.jpg")));
    EXPECT_TRUE(QFileInfo::exists(path("C.jpg")));
    EXPECT_TRUE(QFileInfo::exists(path("A_compressed.jpg")));
}

} // namespace
} // namespace orvanta
