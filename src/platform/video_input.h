#pragma once

#include <QString>

#include <chrono>
#include <memory>

struct AVFormatContext;

namespace orvanta {

// An opened video container, read only through the file protocol and the demuxers of video
// containers (playlists and concatenations could make a crafted file read other files), and
// interrupted once its time limit has passed so that a damaged file never hangs a reader.
class VideoInput {
public:
    static VideoInput open(const QString& path, std::chrono::steady_clock::duration timeLimit);

    explicit operator bool() const { return m_context != nullptr; }
    AVFormatContext* get() const { return m_context.get(); }

private:
    struct Deadline {
        std::chrono::steady_clock::time_point end;
    };
    struct Closer {
        void operator()(AVFormatContext* context) const;
    };
    // The deadline is read by the interrupt callback for as long as the context lives.
    std::unique_ptr<Deadline> m_deadline;
    std::unique_ptr<AVFormatContext, Closer> m_context;
};

} // namespace orvanta
