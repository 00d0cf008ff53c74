#include "platform/video_input.h"

#include <QFile>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <mutex>

namespace orvanta {

namespace {
constexpr char kDemuxers[] =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,asf,flv,mpeg,mpegts,mpegvideo,h264,hevc,m4v";

void quietLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}
} // namespace

static int interruptWhenLate(void* opaque)
{
    using Clock = std::chrono::steady_clock;
    return Clock::now() > *static_cast<const Clock::time_point*>(opaque) ? 1 : 0;
}

void VideoInput::Closer::operator()(AVFormatContext* context) const
{
    avformat_close_input(&context);
}

VideoInput VideoInput::open(const QString& path, std::chrono::steady_clock::duration timeLimit)
{
    quietLibraries();
    VideoInput input;
    input.m_deadline =
        std::make_unique<Deadline>(Deadline{std::chrono::steady_clock::now() + timeLimit});
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return input;
    raw->interrupt_callback.callback = &interruptWhenLate;
    raw->interrupt_callback.opaque = &input.m_deadline->end;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kDemuxers, 0);
    // "file:" so that nothing in the path reads as another protocol.
    const QByteArray url = "file:" + QFile::encodeName(path);
    const int opened = avformat_open_input(&raw, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return input; // avformat_open_input frees the context on failure
    input.m_context.reset(raw);
    return input;
}

} // namespace orvanta
