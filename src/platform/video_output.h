#pragma once

#include <QString>

#include <functional>
#include <sys/types.h>

struct AVDictionary;
struct AVFormatContext;
struct AVIOContext;

namespace orvanta {

// Where a muxer writes: one descriptor, reached only through contexts made here. The muxer's
// own opens (the second pass that moves the index to the front reads the file again) come back
// to the same descriptor, so no name is ever opened. Every write goes through `write`, and the
// first failing call's errno is kept, so a full disk is reported with the system's own text.
class VideoOutput {
public:
    using WriteCall = std::function<ssize_t(int fd, const void* data, size_t size)>;

    VideoOutput(int fd, WriteCall write);
    VideoOutput(const VideoOutput&) = delete;
    VideoOutput& operator=(const VideoOutput&) = delete;
    ~VideoOutput();

    // Gives the muxer its writing context and its open and close calls.
    bool attach(AVFormatContext* muxer);
    // Flushes and frees the writing context; false when a write failed.
    bool close();

    // The errno of the first failed write; 0 when none failed.
    int writeError() const { return m_writeError; }

private:
    struct Stream;
    static int ioOpen(AVFormatContext* s, AVIOContext** pb, const char* url, int flags,
                      AVDictionary** options);
    static int ioClose(AVFormatContext* s, AVIOContext* pb);
    AVIOContext* openStream(bool writable);
    static void freeStream(AVIOContext* pb);
    int fail(int code); // keeps the first errno; returns it as the libraries' error

    int m_fd;
    WriteCall m_write;
    int m_writeError = 0;
    AVFormatContext* m_muxer = nullptr;
};

} // namespace orvanta
