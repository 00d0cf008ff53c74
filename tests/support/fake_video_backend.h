/*
 * Plays the part of a video compressor for tests, which steer it through its public fields and
 * read back what was asked of it. An export notes its id, waits while that id is held, then ends
 * as cancelled, failed or with a small file written to the path that
 * VideoCompressionService::outputURL gives. A batch runs the same export item by item on the
 * calling thread. The condition variable serves both directions: waiting calls announce themselves
 * on it, and releases wake them through it.
 */
#pragma once

#include "common/new_file.h"
#include "compression/video_compression_backend.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvanta::test {

// A video backend without videos: codecs and stills from tables, exports that write a small copy
// beside a real original (or fail, or wait to be released or stopped), and counts of every call.
class FakeVideoBackend final : public VideoCompressionBackend {
public:
    std::expected<VideoExport, VideoCompressionFailure>
    compress(const PhotoItem& item, CompressionPreset,
             const VideoCompressionService::Options& options) override
    {
        {
            std::unique_lock lock(mutex);
            exported.append(item.id);
            ++running;
            changed.notify_all();
            // A stop request does not notify the condition variable, so the wait wakes every 5 ms
            // to look at the token again.
            while (held.contains(item.id) && !options.stop.stop_requested())
                changed.wait_for(lock, std::chrono::milliseconds(5));
            --running;
        }
        // Called with the mutex released, so the handler may itself call hold() or release().
        if (options.progress)
            options.progress(0.5);
        // Checked before the failing set: an id that is both stopped and set to fail reports
        // exportCancelled, which ends a batch instead of adding a result.
        if (options.stop.stop_requested())
            return std::unexpected(VideoCompressionFailure{CompressionError::exportCancelled, {}});
        if (failing.contains(item.id))
            return std::unexpected(VideoCompressionFailure{CompressionError::exportFailed, {}});
        const auto output = VideoCompressionService::outputURL(item);
        if (!output)
            return std::unexpected(VideoCompressionFailure{CompressionError::noSourceFile, {}});
        const QString original = item.fileURL->toLocalFile();
        QFile copy(output->toLocalFile());
        if (!copy.open(QIODevice::WriteOnly) || copy.write(QByteArray(copyBytes, 'v')) < 0)
            return std::unexpected(VideoCompressionFailure{std::nullopt, copy.errorString()});
        // Closing flushes the buffered bytes, so the stamp of the copy below is taken from the
        // complete file.
        copy.close();
        VideoExport result;
        // The reported size can differ from the file: with fileSize 4000000 and copyFraction 0.25
        // it is 1000000, while the copy on disk still holds copyBytes, 1000 by default.
        result.outputURL = *output;
        // The size a real copy would have, when asked for.
        result.compressedSize =
            copyFraction > 0 ? std::int64_t(double(item.fileSize) * copyFraction) : copyBytes;
        if (const auto stamp = FileSnapshot::of(original))
            result.originalStamp = *stamp;
        if (const auto stamp = FileSnapshot::of(output->toLocalFile()))
            result.copyStamp = *stamp;
        return result;
    }

    QList<CompressionResult>
    compressBatch(const QList<PhotoItem>& items, CompressionPreset preset,
                  const std::function<void(int, int)>& progress,
                  const VideoCompressionService::BatchOptions& options) override
    {
        {
            std::lock_guard lock(mutex);
            // The whole batch is noted before the first export, so items that a stop later skips
            // are listed here but not in `exported`.
            batches.append(QStringList());
            for (const PhotoItem& item : items)
                batches.last().append(item.id);
        }
        QList<CompressionResult> results;
        for (const PhotoItem& item : items) {
            if (options.stop.stop_requested())
                break;
            VideoCompressionService::Options one;
            one.stop = options.stop;
            one.progress = options.exportProgress;
            auto outcome = compress(item, preset, one);
            // A cancelled export leaves no result, while a failed one does. With three items and a
            // stop during the second, one result comes back and the last progress call was (1, 3).
            if (!outcome && outcome.error().code == CompressionError::exportCancelled)
                break;
            results.append(VideoCompressionService::resultOf(item, outcome));
            if (progress)
                progress(int(results.size()), int(items.size()));
        }
        return results;
    }

    std::optional<QString> videoCodec(const PhotoItem& item) override
    {
        ++codecReads;
        std::lock_guard lock(mutex);
        // Looked up by local path, so the item must have a fileURL; a path without an entry gives
        // no codec.
        if (const auto it = codecs.constFind(item.fileURL->toLocalFile()); it != codecs.cend())
            return *it;
        return std::nullopt;
    }

    std::optional<QImage> thumbnail(const PhotoItem& item) override
    {
        {
            std::unique_lock lock(mutex);
            ++stillsRunning;
            changed.notify_all();
            // No stop token reaches this wait; only clearing holdStills ends it.
            while (holdStills)
                changed.wait_for(lock, std::chrono::milliseconds(5));
            --stillsRunning;
        }
        // Counted after the hold, so a held still shows in stillsRunning but not yet in `stills`.
        ++stills;
        if (still)
            return still(item);
        QImage image(320, 180, QImage::Format_RGB32);
        image.fill(QColor(70, 110, 160));
        return image;
    }

    bool fileExists(const QString& path) override
    {
        ++fileChecks;
        std::lock_guard lock(mutex);
        // A path in `missing` is absent even if the file is on disk; any other path exists unless
        // requireRealFiles asks for a look at the disk.
        return !missing.contains(path) && (!requireRealFiles || QFileInfo::exists(path));
    }

    // Holds exports of `id` until release() or their stop.
    void hold(const QString& id)
    {
        std::lock_guard lock(mutex);
        held.insert(id);
    }
    void release(const QString& id)
    {
        std::lock_guard lock(mutex);
        held.remove(id);
        changed.notify_all();
    }
    void releaseStills()
    {
        std::lock_guard lock(mutex);
        holdStills = false;
        changed.notify_all();
    }
    bool waitForRunning(int count)
    {
        std::unique_lock lock(mutex);
        // Sees only exports that are being held: one that is not held raises and lowers `running`
        // without giving up the mutex in between. Gives false after 10 seconds.
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return running >= count; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    QSet<QString> held;
    QSet<QString> failing;
    QSet<QString> missing;
    QHash<QString, QString> codecs;                               // by path
    std::function<std::optional<QImage>(const PhotoItem&)> still; // else a plain colour
    bool requireRealFiles = false;
    bool holdStills = false;
    int stillsRunning = 0;
    int running = 0;
    std::int64_t copyBytes = 1000;
    double copyFraction = 0;
    // Ids in the order their exports began, including those that failed or were cancelled.
    QStringList exported;
    QList<QStringList> batches;
    std::atomic<int> codecReads = 0;
    std::atomic<int> stills = 0;
    std::atomic<int> fileChecks = 0;
};

} // namespace orvanta::test
