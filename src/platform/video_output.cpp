/*
 * Connects libavformat's buffered reading and writing to one file descriptor through read, write
 * and seek callbacks. Each context owns a buffer and a Stream with its own position, while the
 * descriptor and the first write error are shared by them all. attach() must come before the muxer
 * writes; from then on the muxer's further opens arrive in ioOpen() and get another context on the
 * same descriptor. close() must run while the muxer still exists, because it flushes and frees the
 * context the muxer points to.
 */
#include "platform/video_output.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <cerrno>
#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {

namespace {

constexpr int kBufferSize = 1 << 20;

} // namespace

// One context's view of the descriptor: each keeps its own position, since the second pass
// reads at one place while it writes at another.
struct VideoOutput::Stream {
    VideoOutput* output;
    std::int64_t position = 0;

    // Uses pread, so the descriptor's own offset is neither used nor moved; a short count is a
    // valid answer.
    static int read(void* opaque, uint8_t* buffer, int size)
    {
        auto* stream = static_cast<Stream*>(opaque);
        for (;;) {
            const ssize_t n =
                ::pread(stream->output->m_fd, buffer, size_t(size), off_t(stream->position));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return AVERROR(errno);
            if (n == 0)
                return AVERROR_EOF;
            stream->position += n;
            return int(n);
        }
    }

    static int write(void* opaque, uint8_t* buffer, int size)
    {
        auto* stream = static_cast<Stream*>(opaque);
        VideoOutput* output = stream->output;
        if (output->m_writeError != 0)
            return AVERROR(output->m_writeError);
        // The write call takes no offset, so the shared descriptor offset is set to this stream's
        // position before the first chunk; later chunks follow on from it.
        if (::lseek(output->m_fd, off_t(stream->position), SEEK_SET) < 0)
            return output->fail(errno);
        const uint8_t* bytes = buffer;
        std::size_t left = std::size_t(size);
        while (left > 0) {
            const ssize_t n = output->m_write(output->m_fd, bytes, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return output->fail(errno);
            // A call that takes nothing sets no errno, and trying again could loop for ever, so it
            // counts as EIO.
            if (n == 0)
                return output->fail(EIO);
            bytes += n;
            left -= std::size_t(n);
        }
        stream->position += size;
        return size;
    }

    // Only moves the stored position; the file offset is set by the next write.
    static int64_t seek(void* opaque, int64_t offset, int whence)
    {
        auto* stream = static_cast<Stream*>(opaque);
        struct stat st {};
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return ::fstat(stream->output->m_fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += stream->position;
            break;
        case SEEK_END:
            if (::fstat(stream->output->m_fd, &st) != 0)
                return AVERROR(errno);
            offset += st.st_size;
            break;
        default:
            return AVERROR(EINVAL);
        }
        if (offset < 0)
            return AVERROR(EINVAL);
        stream->position = offset;
        return offset;
    }
};

VideoOutput::VideoOutput(int fd, WriteCall write)
    : m_fd(fd)
    , m_write(write ? std::move(write) : WriteCall([](int f, const void* data, size_t size) {
        return ::write(f, data, size);
    }))
{
}

VideoOutput::~VideoOutput()
{
    // A context is still here only when close() was not called; its buffered bytes are dropped,
    // not flushed.
    if (m_muxer && m_muxer->pb) {
        freeStream(m_muxer->pb);
        m_muxer->pb = nullptr;
    }
}

int VideoOutput::fail(int code)
{
    if (m_writeError == 0)
        m_writeError = code;
    return AVERROR(code);
}

AVIOContext* VideoOutput::openStream(bool writable)
{
    // libavformat may replace this buffer, so it must come from av_malloc, and freeStream() frees
    // whatever pb->buffer holds by then.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (!buffer)
        return nullptr;
    auto* stream = new Stream{this, 0};
    AVIOContext* pb =
        avio_alloc_context(buffer, kBufferSize, writable ? 1 : 0, stream, &Stream::read,
                           writable ? &Stream::write : nullptr, &Stream::seek);
    if (!pb) {
        av_free(buffer);
        delete stream;
        return nullptr;
    }
    pb->seekable = AVIO_SEEKABLE_NORMAL;
    return pb;
}

void VideoOutput::freeStream(AVIOContext* pb)
{
    delete static_cast<Stream*>(pb->opaque);
    av_freep(&pb->buffer);
    avio_context_free(&pb);
}

bool VideoOutput::attach(AVFormatContext* muxer)
{
    m_muxer = muxer;
    muxer->pb = openStream(true);
    if (!muxer->pb)
        return false;
    // ioOpen() is static and finds this object again through opaque.
    muxer->opaque = this;
    muxer->io_open = &VideoOutput::ioOpen;
    muxer->io_close2 = &VideoOutput::ioClose;
    return true;
}

bool VideoOutput::close()
{
    if (!m_muxer || !m_muxer->pb) {
        m_muxer = nullptr;
        return m_writeError == 0;
    }
    avio_flush(m_muxer->pb);
    // Read after the flush, which can itself fail, and before the context is freed.
    const bool clean = m_muxer->pb->error == 0;
    freeStream(m_muxer->pb);
    m_muxer->pb = nullptr;
    m_muxer = nullptr;
    return clean && m_writeError == 0;
}

int VideoOutput::ioOpen(AVFormatContext* s, AVIOContext** pb, const char*, int flags,
                        AVDictionary**)
{
    auto* output = static_cast<VideoOutput*>(s->opaque);
    *pb = output->openStream((flags & AVIO_FLAG_WRITE) != 0);
    return *pb ? 0 : AVERROR(ENOMEM);
}

int VideoOutput::ioClose(AVFormatContext*, AVIOContext* pb)
{
    if (!pb)
        return 0;
    if (pb->write_flag)
        avio_flush(pb);
    const int error = pb->error;
    freeStream(pb);
    return error;
}

} // namespace orvanta
