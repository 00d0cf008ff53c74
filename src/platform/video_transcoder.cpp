#include "platform/video_transcoder.h"

#include "platform/video_input.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <chrono>

namespace orvanta {

namespace {

constexpr auto kHeaderTimeLimit = std::chrono::seconds(20);

} // namespace

bool VideoTranscoder::encodersAvailable(TranscodeTarget::Codec codec)
{
    const char* video = codec == TranscodeTarget::Codec::hevc ? "libx265" : "libx264";
    return avcodec_find_encoder_by_name(video) != nullptr &&
           avcodec_find_encoder(AV_CODEC_ID_AAC) != nullptr;
}

QString VideoTranscoder::codecTag(const QString& path)
{
    const VideoInput input = VideoInput::open(path, kHeaderTimeLimit);
    if (!input)
        return {};
    const AVFormatContext* context = input.get();
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO ||
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        const std::uint32_t tag = stream->codecpar->codec_tag;
        if (tag == 0)
            return {};
        // Stored low byte first: 'h' 'v' 'c' '1'.
        QString text;
        for (int shift = 0; shift < 32; shift += 8)
            text.append(QLatin1Char(char((tag >> shift) & 0xff)));
        return text;
    }
    return {};
}

std::expected<void, TranscodeError>
VideoTranscoder::transcode(const QString&, int, const TranscodeTarget&, const TranscodeOptions&)
{
    return std::unexpected(TranscodeError{TranscodeError::Kind::failed, 0, {}});
}

} // namespace orvanta
