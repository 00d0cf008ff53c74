/*
 * Opens a video file for FFmpeg through custom read and seek callbacks on an already opened
 * regular file, so that FFmpeg itself opens no path. The opening steps build the deadline, the
 * reader, the I/O context and the format context in that order, as the later ones hold pointers
 * into the earlier ones. A failure at any step returns an object without a format context, which
 * tests as false.
 */
#include "platform/video_input.h"

#include "platform/native_libraries.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <cmath>
#include <mutex>

namespace orvanta {

namespace {

constexpr char kDemuxers[] =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,asf,flv,mpeg,mpegts,mpegvideo,h264,hevc,m4v";
constexpr int kReadBufferSize = 1 << 16;

void quietLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// FFmpeg polls this during blocking work and gives up on a non-zero answer. The pointer leads to
// the deadline's end on the heap, so it stays valid when the VideoInput is moved.
int interruptWhenLate(void* opaque)
{
    using Clock = std::chrono::steady_clock;
    return Clock::now() > *static_cast<const Clock::time_point*>(opaque) ? 1 : 0;
}

} // namespace

// The file and the container's position in it.
struct VideoInput::Reader {
    RegularFile file;
    std::int64_t position = 0;

    static int read(void* opaque, uint8_t* buffer, int size)
    {
        auto* reader = static_cast<Reader*>(opaque);
        const qsizetype n = reader->file.read(reader->position, buffer, size);
        if (n < 0)
            return AVERROR(EIO);
        // The end of the file must be given as AVERROR_EOF; FFmpeg does not take 0 from a read
        // callback as the end.
        if (n == 0)
            return AVERROR_EOF;
        reader->position += n;
        return int(n);
    }

    static int64_t seek(void* opaque, int64_t offset, int whence)
    {
        auto* reader = static_cast<Reader*>(opaque);
        const std::int64_t size = reader->file.size();
        // AVSEEK_FORCE is a flag that may be combined with the mode, so it is masked out before
        // the comparison. AVSEEK_SIZE asks for the size and leaves the position alone.
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return size;
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += reader->position;
            break;
        case SEEK_END:
            // With a size of 1000, an offset of -100 from the end gives 900. A result below 0 is
            // refused below, before the position changes.
            offset += size;
            break;
        default:
            return AVERROR(EINVAL);
        }
        if (offset < 0)
            return AVERROR(EINVAL);
        reader->position = offset;
        return offset;
    }
};

// Defaulted here and not in the header because destroying the unique_ptr to Reader needs the
// complete type, which exists in this file.
VideoInput::VideoInput() = default;
VideoInput::VideoInput(VideoInput&&) noexcept = default;
VideoInput::~VideoInput() = default;

void VideoInput::Closer::operator()(AVFormatContext* context) const
{
    avformat_close_input(&context);
}

void VideoInput::IoFreer::operator()(AVIOContext* io) const
{
    // The buffer is freed through the context, as FFmpeg may have replaced the one it was given,
    // and before the context, which does not free it itself.
    av_freep(&io->buffer);
    avio_context_free(&io);
}

VideoInput VideoInput::open(const QString& path, std::chrono::steady_clock::duration timeLimit)
{
    VideoInput input;
    // Without FFmpeg no video is read: the caller answers as for a file it cannot read.
    if (!NativeLibraries::available(NativeLibrary::ffmpeg))
        return input;
    quietLibraries();
    std::optional<RegularFile> file = RegularFile::open(path);
    if (!file)
        return input;
    input.m_reader = std::make_unique<Reader>(Reader{std::move(*file), 0});
    input.m_deadline =
        std::make_unique<Deadline>(Deadline{std::chrono::steady_clock::now() + timeLimit});

    // The buffer must come from av_malloc(), since FFmpeg may free or reallocate it. Until the I/O
    // context exists it belongs to this function, hence the av_free() below.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kReadBufferSize));
    if (!buffer)
        return input;
    AVIOContext* io = avio_alloc_context(buffer, kReadBufferSize, 0, input.m_reader.get(),
                                         &Reader::read, nullptr, &Reader::seek);
    if (!io) {
        av_free(buffer);
        return input;
    }
    input.m_io.reset(io);

    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return input;
    raw->pb = io;
    // Tells FFmpeg that pb belongs to the caller: closing the container leaves it alone, and m_io
    // frees it afterwards.
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    raw->interrupt_callback.callback = &interruptWhenLate;
    raw->interrupt_callback.opaque = &input.m_deadline->end;

    AVDictionary* options = nullptr;
    // Nothing is opened by name: the file comes through the reader above.
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    av_dict_set(&options, "format_whitelist", kDemuxers, 0);
    // The name only helps to recognise the container by its extension.
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    const int opened = avformat_open_input(&raw, name.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return input; // avformat_open_input frees the context on failure
    // Ownership is taken after success; held earlier, the context would be freed a second time
    // when opening fails.
    input.m_context.reset(raw);
    return input;
}

void VideoInput::renewTimeLimit(std::chrono::steady_clock::duration timeLimit) const
{
    // The callback reads this same object, so the new end applies at once to a read in progress.
    // An input that failed before its deadline was made has nothing to renew.
    if (m_deadline)
        m_deadline->end = std::chrono::steady_clock::now() + timeLimit;
}

int VideoInput::rotationDegrees(int streamIndex) const
{
    if (!m_context || streamIndex < 0 || unsigned(streamIndex) >= m_context->nb_streams)
        return 0;
    const AVStream* stream = m_context->streams[streamIndex];
    double counterClockwise = 0;
    bool found = false;
    size_t size = 0;
    if (const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
        matrix && size >= 9 * sizeof(int32_t)) {
        // The matrix gives counter-clockwise degrees and NaN when it cannot be inverted; in that
        // case the "rotate" tag is tried as if there were no matrix.
        counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
        found = std::isfinite(counterClockwise);
    }
    if (!found) {
        const AVDictionaryEntry* e = av_dict_get(stream->metadata, "rotate", nullptr, 0);
        if (!e || !e->value || !*e->value)
            return 0;
        bool ok = false;
        const double clockwise = QString::fromUtf8(e->value).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(clockwise))
            return 0;
        // The tag is clockwise, so its sign is turned to match the matrix and share the rounding
        // below.
        counterClockwise = -clockwise;
    }
    // Rounds to the nearest quarter turn and wraps it into 0 to 3. A matrix angle of 90 gives -1,
    // then 3, so 270 clockwise; a tag of "450" gives 5, then 1, so 90.
    const long quarter = std::lround(-counterClockwise / 90.0);
    return int(((quarter % 4) + 4) % 4) * 90;
}

} // namespace orvanta
