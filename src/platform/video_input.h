#pragma once

#include "platform/regular_file.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

struct AVFormatContext;
struct AVIOContext;

namespace orvanta {

// An opened video container. The file is opened once as a regular file and read through its
// descriptor (no protocol ever opens a path, so playlists, references and concatenations in a
// crafted file cannot make it read other files), only by the demuxers of video containers, and
// interrupted once its time limit has passed so that a damaged file never hangs a reader.
class VideoInput {
public:
    static VideoInput open(const QString& path, std::chrono::steady_clock::duration timeLimit);

    VideoInput();
    VideoInput(VideoInput&&) noexcept;
    VideoInput& operator=(VideoInput&&) = delete;
    ~VideoInput();

    explicit operator bool() const { return m_context != nullptr; }
    AVFormatContext* get() const { return m_context.get(); }

    // Gives reading another `timeLimit` from now: a long file that keeps being read is not cut
    // off by a limit meant for one that hangs.
    void renewTimeLimit(std::chrono::steady_clock::duration timeLimit) const;

    // The clockwise display rotation of a stream: 0, 90, 180 or 270.
    int rotationDegrees(int streamIndex) const;

private:
    struct Deadline {
        std::chrono::steady_clock::time_point end;
    };
    struct Reader;
    struct Closer {
        void operator()(AVFormatContext* context) const;
    };
    struct IoFreer {
        void operator()(AVIOContext* io) const;
    };
    // Destroyed from the bottom up: the container, then its reading buffer, then the reader
    // with the file. The deadline is read by the interrupt callback while the context lives.
    std::unique_ptr<Deadline> m_deadline;
    std::unique_ptr<Reader> m_reader;
    std::unique_ptr<AVIOContext, IoFreer> m_io;
    std::unique_ptr<AVFormatContext, Closer> m_context;
};

} // namespace orvanta
