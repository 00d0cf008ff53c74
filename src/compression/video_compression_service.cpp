/*
 * Exports videos to smaller MP4 copies, singly or as a batch, and reads a video's codec and still
 * picture. compress() checks the source and claims the copy's name, then gives
 * publishNewFileFrom() three callbacks: one transcodes into the open file, one verifies it, one
 * makes the last checks and clears the name. They report through locals of compress(), from which
 * a failure is turned into a code or a system message. compressBatch() reserves names and calls
 * compress() for one video after another.
 */
#include "compression/video_compression_service.h"

#include "compression/copy_names.h"
#include "compression/file_in_the_way.h"
#include "platform/photos/video_poster_frame.h"
#include "platform/trash/trash_service.h"
#include "platform/video_io.h"
#include "platform/video_transcoder.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <mutex>

namespace orvanta {

namespace {

// hevc names no size; the others give one, with H.264. The return after the switch serves a value
// that matches no case.
TranscodeTarget targetOf(CompressionPreset preset)
{
    switch (preset) {
    case CompressionPreset::hevc:
        return {TranscodeTarget::Codec::hevc, {}};
    case CompressionPreset::high:
        return {TranscodeTarget::Codec::h264, {1920, 1080}};
    case CompressionPreset::medium:
        return {TranscodeTarget::Codec::h264, {1280, 720}};
    case CompressionPreset::low:
        return {TranscodeTarget::Codec::h264, {640, 480}};
    }
    return {};
}

VideoCompressionFailure failureOf(CompressionError error)
{
    return VideoCompressionFailure{error, {}};
}

VideoCompressionFailure systemFailure(const QString& message)
{
    return VideoCompressionFailure{std::nullopt, message};
}

// The copy names that exports of this process are writing now. A second export of one name
// would publish over nothing yet trash the first one's copy, so it is refused instead.
class CopyClaim {
public:
    // Made absolute and cleaned first, so that two spellings such as /v/a/../clip.mp4 and
    // /v/clip.mp4 claim the same name.
    explicit CopyClaim(const QString& path)
        : m_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
    {
        const std::lock_guard lock(mutex());
        // The test and the insert share one lock; with two, both of two exports could find the
        // name free.
        m_held = !claimed().contains(m_path);
        if (m_held)
            claimed().insert(m_path);
    }
    ~CopyClaim()
    {
        // A refused claim leaves the set alone, or it would free the name the other export still
        // holds.
        if (!m_held)
            return;
        const std::lock_guard lock(mutex());
        claimed().remove(m_path);
    }
    CopyClaim(const CopyClaim&) = delete;
    CopyClaim& operator=(const CopyClaim&) = delete;

    explicit operator bool() const { return m_held; }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QSet<QString>& claimed()
    {
        static QSet<QString> paths;
        return paths;
    }

    QString m_path;
    bool m_held = false;
};

// Whether a written copy plays as the whole video: as long as the source within
// max(0.1 s, 1 %), with sound when the source has sound.
bool playsAsWhole(const QString& copyPath, const TranscodeSummary& source)
{
    const std::optional<VideoInfo> copy = VideoIo::probe(copyPath);
    if (!copy || !copy->hasVideoTrack || !copy->duration)
        return false;
    if (source.sourceHasAudio && !copy->hasAudioTrack)
        return false;
    // Without a source length there is nothing to compare with, so the track checks above decide.
    if (source.sourceDuration <= 0)
        return true;
    // A 5 s source allows 0.1 s, since 1 % would be 0.05 s; a 60 s source allows 0.6 s. The two
    // limits meet at 10 s.
    const double tolerance = std::max(0.1, source.sourceDuration * 0.01);
    return std::abs(*copy->duration - source.sourceDuration) <= tolerance;
}

} // namespace

VideoCompressionService::VideoCompressionService()
    : VideoCompressionService(Environment{})
{
}

VideoCompressionService::VideoCompressionService(Environment environment)
    : m_environment(std::move(environment))
{
    // compress() dereferences this when it clears the copy's name, so it has to be set by then.
    if (!m_environment.trash)
        m_environment.trash = TrashService::system();
}

std::optional<QUrl> VideoCompressionService::outputURL(const PhotoItem& item)
{
    if (!item.fileURL || !item.fileURL->isLocalFile())
        return std::nullopt;
    return QUrl::fromLocalFile(
        CopyNames::plainName(item.fileURL->toLocalFile(), QStringLiteral("mp4")));
}

std::expected<VideoExport, VideoCompressionFailure>
VideoCompressionService::compress(const PhotoItem& item, CompressionPreset preset,
                                  const Options& options) const
{
    const std::optional<QUrl> plainURL = outputURL(item);
    if (!plainURL)
        return std::unexpected(failureOf(CompressionError::noSourceFile));
    const QString originalPath = item.fileURL->toLocalFile();
    const QString outputPath =
        options.outputPath.isEmpty() ? plainURL->toLocalFile() : options.outputPath;

    // What stands for creating the export session: the preset's encoders exist. Checked
    // before the file, so that a missing original still reads as such.
    const TranscodeTarget target = targetOf(preset);
    if (!VideoTranscoder::encodersAvailable(target.codec))
        return std::unexpected(failureOf(CompressionError::exportSessionCreationFailed));

    // Taken before the transcoder reads the original; beforePublish compares against it, and the
    // copy gets its modification time.
    const std::optional<FileSnapshot> originalStamp = FileSnapshot::of(originalPath);
    if (!originalStamp)
        return std::unexpected(failureOf(CompressionError::noSourceFile));
    if (options.stop.stop_requested())
        return std::unexpected(failureOf(CompressionError::exportCancelled));

    // Held until this method returns, so it also covers trashing the old copy and publishing the
    // new one.
    const CopyClaim claim(outputPath);
    if (!claim)
        return std::unexpected(
            systemFailure(QStringLiteral("“%1” is being written by another export.")
                              .arg(QFileInfo(outputPath).fileName())));

    // Filled in by the callbacks below, since the one NewFileError that comes back does not tell
    // which step gave up. `verified` starts true so that a failure before the check is not taken
    // for a bad copy.
    std::optional<TranscodeError> transcodeError;
    TranscodeSummary summary;
    bool verified = true;
    bool originalChanged = false;

    const auto fill = [&](int fd) -> std::optional<NewFileError> {
        TranscodeOptions transcode;
        transcode.stop = options.stop;
        transcode.progress = options.progress;
        transcode.write = m_environment.write;
        std::expected<TranscodeSummary, TranscodeError> done =
            VideoTranscoder::transcode(originalPath, fd, target, transcode);
        if (!done) {
            transcodeError = done.error();
            return NewFileError{done.error().code, done.error().message};
        }
        summary = *done;
        return std::nullopt;
    };

    // Linux keeps no settable birth time: the copy takes the original's modification time.
    NewFileOptions publish;
    publish.modifiedNs = originalStamp->modifiedNs;
    publish.verify = [&](int fd) {
        // The open file is probed through its descriptor, so it needs no final name yet. `summary`
        // must already hold what fill() left, or there would be no length to compare with.
        verified = playsAsWhole(QStringLiteral("/proc/self/fd/%1").arg(fd), summary);
        return verified;
    };
    publish.beforePublish = [&]() -> std::optional<NewFileError> {
        // Catches a stop that came after the transcoder finished; ECANCELED is read as a cancel
        // below.
        if (options.stop.stop_requested())
            return NewFileError{ECANCELED, {}};
        // An original that has vanished also differs here, because an empty optional is unequal to
        // a full one.
        if (FileSnapshot::of(originalPath) != originalStamp) {
            originalChanged = true;
            return NewFileError{ESTALE, {}};
        }
        // Comes last, so that neither a stop nor a changed original sends the existing file to the
        // Trash.
        return trashFileInTheWay(*m_environment.trash, outputPath);
    };

    const std::expected<FileSnapshot, NewFileError> written =
        publishNewFileFrom(outputPath, fill, publish);
    if (!written) {
        // The transcoder's own error is looked at first, as its kind says more than the code
        // passed on. An io error keeps its message; unreadable and failed both become
        // exportFailed.
        if (transcodeError) {
            switch (transcodeError->kind) {
            case TranscodeError::Kind::cancelled:
                return std::unexpected(failureOf(CompressionError::exportCancelled));
            case TranscodeError::Kind::io:
                return std::unexpected(systemFailure(transcodeError->message));
            case TranscodeError::Kind::unreadable:
            case TranscodeError::Kind::failed:
                return std::unexpected(failureOf(CompressionError::exportFailed));
            }
        }
        if (written.error().code == ECANCELED)
            return std::unexpected(failureOf(CompressionError::exportCancelled));
        if (!verified || originalChanged)
            return std::unexpected(failureOf(CompressionError::exportFailed));
        return std::unexpected(systemFailure(written.error().message));
    }

    VideoExport result;
    result.outputURL = QUrl::fromLocalFile(outputPath);
    result.compressedSize = written->size;
    result.originalStamp = *originalStamp;
    result.copyStamp = *written;
    return result;
}

QList<CompressionResult>
VideoCompressionService::compressBatch(const QList<PhotoItem>& items, CompressionPreset preset,
                                       const std::function<void(int done, int total)>& progress,
                                       const BatchOptions& options) const
{
    QList<CompressionResult> results;
    if (items.isEmpty())
        return results;
    CopyNames names(options.listedPaths);
    for (const PhotoItem& item : items) {
        if (options.stop.stop_requested())
            break;
        Options single;
        single.stop = options.stop;
        single.progress = options.exportProgress;
        // Without a local file no name is reserved; compress() then fails with noSourceFile, which
        // is recorded as that video's result, and the batch goes on.
        if (item.fileURL && item.fileURL->isLocalFile())
            single.outputPath = names.reserve(item.fileURL->toLocalFile(), QStringLiteral("mp4"));
        const std::expected<VideoExport, VideoCompressionFailure> exported =
            compress(item, preset, single);
        // Stopped during the third of five videos, the batch returns two results. A different
        // failure at that moment is still recorded, and the check at the top of the loop then ends
        // the batch.
        if (!exported && options.stop.stop_requested() &&
            exported.error().code == CompressionError::exportCancelled)
            break; // the export under way stays out of the results, like those not started

        results.append(resultOf(item, exported));
        // Failures count as done too, so `done` reaches `total` when nothing was stopped.
        if (progress)
            progress(int(results.size()), int(items.size()));
    }
    return results;
}

// Also called by VideoCompressionRuns for single videos, so both kinds of run leave the same
// record.
CompressionResult VideoCompressionService::resultOf(
    const PhotoItem& item, const std::expected<VideoExport, VideoCompressionFailure>& exported)
{
    CompressionResult result;
    result.item = item;
    result.originalSize = item.fileSize;
    if (exported) {
        result.outputURL = exported->outputURL;
        result.compressedSize = exported->compressedSize;
        result.originalStamp = exported->originalStamp;
        result.copyStamp = exported->copyStamp;
    } else {
        result.error = exported.error();
    }
    return result;
}

std::optional<QString> VideoCompressionService::videoCodec(const PhotoItem& item)
{
    if (!item.fileURL || !item.fileURL->isLocalFile())
        return std::nullopt;
    const QString tag = VideoTranscoder::codecTag(item.fileURL->toLocalFile());
    if (tag.isEmpty())
        return std::nullopt;
    return tag;
}

std::optional<QImage> VideoCompressionService::thumbnail(const PhotoItem& item)
{
    if (!item.fileURL || !item.fileURL->isLocalFile())
        return std::nullopt;
    // A null image becomes an absent one, so callers have a single case to test.
    QImage frame = videoThumbnailFrame(item.fileURL->toLocalFile(), thumbnailMaxPixelSize);
    if (frame.isNull())
        return std::nullopt;
    return frame;
}

} // namespace orvanta
