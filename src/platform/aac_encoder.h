#pragma once

// Platform-internal: included only by the transcoder's .cpp files, which alone see FFmpeg.

#include "platform/av_handles.h"
#include "platform/transcode_error.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <cstdint>
#include <functional>
#include <optional>

namespace orvanta::av {

inline TranscodeError transcodeFailure(const char* message)
{
    return TranscodeError{TranscodeError::Kind::failed, 0, QString::fromLatin1(message)};
}

// Sends a packet (null: the end) to a decoder and hands each frame it gives to `onFrame`. A
// damaged packet costs its own frame only; a copy cut short is caught by its length later.
std::optional<TranscodeError>
decodePacket(AVCodecContext* decoder, const AVPacket* packet, AVFrame* frame, const char* failure,
             const std::function<std::optional<TranscodeError>(AVFrame*)>& onFrame);

// Turns sound of any codec into AAC: decoded, resampled to planar float at a rate AAC takes
// (the source's when it can, else 48 kHz), mono or stereo, cut into whole AAC frames, and
// timed from the first sound's timestamp.
class AacEncoder {
public:
    // Takes each packet made, timed in encoder()->time_base.
    using Sink = std::function<std::optional<TranscodeError>(AVPacket* packet)>;

    std::optional<TranscodeError> open(const AVStream* source, std::int64_t bitRatePerChannel);
    const AVCodecContext* encoder() const { return m_encoder.get(); }

    // One packet of the source; null at its end, which flushes everything.
    std::optional<TranscodeError> feed(const AVPacket* packet, const Sink& sink);

private:
    struct ResamplerFreer {
        void operator()(SwrContext* s) const { swr_free(&s); }
    };
    struct FifoFreer {
        void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
    };

    std::optional<TranscodeError> resample(const uint8_t** samples, int count);
    std::optional<TranscodeError> encode(bool flush, const Sink& sink);
    std::optional<TranscodeError> drain(const Sink& sink);

    Codec m_decoder;
    Codec m_encoder;
    std::unique_ptr<SwrContext, ResamplerFreer> m_resampler;
    std::unique_ptr<AVAudioFifo, FifoFreer> m_fifo;
    Frame m_frame{av_frame_alloc()};
    Packet m_packet{av_packet_alloc()};
    std::int64_t m_pts = AV_NOPTS_VALUE;
};

} // namespace orvanta::av
