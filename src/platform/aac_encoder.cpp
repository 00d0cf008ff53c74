/*
 * Re-encodes one sound stream as AAC. Decoded frames pass through a resampler into a sample
 * buffer, which regroups them into frames of the encoder's size, and the finished packets go to
 * the caller's sink. open() has to succeed before feed() is called; feed() then takes the packets
 * in stream order and a null packet at the end, which empties each stage in turn. The running
 * position m_pts, counted in output samples, ties the new timestamps to the first decoded frame.
 */
#include "platform/aac_encoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <vector>

namespace orvanta::av {

namespace {

TranscodeError unreadable(const char* message)
{
    return TranscodeError{TranscodeError::Kind::unreadable, 0, QString::fromLatin1(message)};
}

} // namespace

// Sends one packet and takes out every frame it yields, so the decoder has room for the next. A
// null packet starts draining and brings out the frames still held back. An error from `onFrame`
// ends the loop and is passed on.
std::optional<TranscodeError>
decodePacket(AVCodecContext* decoder, const AVPacket* packet, AVFrame* frame, const char* failure,
             const std::function<std::optional<TranscodeError>(AVFrame*)>& onFrame)
{
    const int sent = avcodec_send_packet(decoder, packet);
    // A damaged packet is no failure: the sound goes on with the next one. AVERROR_EOF means the
    // decoder was already told to drain.
    if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR_EOF)
        return transcodeFailure(failure);
    for (;;) {
        const int received = avcodec_receive_frame(decoder, frame);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return std::nullopt;
        if (received == AVERROR_INVALIDDATA)
            continue;
        if (received < 0)
            return transcodeFailure(failure);
        std::optional<TranscodeError> failed = onFrame(frame);
        // Released before the error check, so that the shared frame is empty on both ways out.
        av_frame_unref(frame);
        if (failed)
            return failed;
    }
}

// The decoder is opened first because the encoder's rate and channels follow from it, and the
// resampler needs the settled formats of both.
std::optional<TranscodeError> AacEncoder::open(const AVStream* source,
                                               std::int64_t bitRatePerChannel)
{
    if (!m_frame || !m_packet)
        return transcodeFailure("Out of memory.");
    const AVCodec* decoder = avcodec_find_decoder(source->codecpar->codec_id);
    if (!decoder)
        return unreadable("The video's sound cannot be decoded.");
    m_decoder.reset(avcodec_alloc_context3(decoder));
    if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), source->codecpar) < 0)
        return transcodeFailure("The sound decoder cannot be set up.");
    // feed() converts the frames' timestamps from this time base.
    m_decoder->pkt_timebase = source->time_base;
    if (avcodec_open2(m_decoder.get(), decoder, nullptr) < 0)
        return unreadable("The video's sound cannot be decoded.");
    AVCodecContext* dec = m_decoder.get();
    // Sound without a stated layout gets the default for its channel count, at least mono, since
    // the resampler is set up from a layout.
    if (dec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || dec->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&dec->ch_layout, std::max(1, dec->ch_layout.nb_channels));

    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!encoder)
        return transcodeFailure("The AAC encoder is missing.");
    m_encoder.reset(avcodec_alloc_context3(encoder));
    if (!m_encoder)
        return transcodeFailure("The sound encoder cannot be set up.");
    AVCodecContext* enc = m_encoder.get();
    // The source rate is kept if the encoder lists it, otherwise 48000 is used. The list ends with
    // a zero.
    int rate = 48000;
    for (const int* r = encoder->supported_samplerates; r && *r; ++r)
        if (*r == dec->sample_rate)
            rate = dec->sample_rate;
    enc->sample_rate = rate;
    // Mono stays mono and anything wider becomes stereo. At 64000 per channel, six channels thus
    // give 128000 in all.
    av_channel_layout_default(&enc->ch_layout, dec->ch_layout.nb_channels >= 2 ? 2 : 1);
    enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
    enc->bit_rate = bitRatePerChannel * enc->ch_layout.nb_channels;
    // One tick per sample, so that m_pts can advance by sample counts.
    enc->time_base = AVRational{1, rate};
    // Puts the codec configuration in the encoder's extradata rather than in the packets, as
    // containers such as MP4 need it.
    enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(enc, encoder, nullptr) < 0)
        return transcodeFailure("The sound encoder cannot be opened.");

    SwrContext* resampler = nullptr;
    if (swr_alloc_set_opts2(&resampler, &enc->ch_layout, enc->sample_fmt, enc->sample_rate,
                            &dec->ch_layout, dec->sample_fmt, dec->sample_rate, 0, nullptr) < 0 ||
        swr_init(resampler) < 0) {
        // m_resampler does not own the pointer yet, so it is freed here.
        swr_free(&resampler);
        return transcodeFailure("The sound cannot be resampled.");
    }
    m_resampler.reset(resampler);
    // Starts with room for one sample; writing enlarges it as needed.
    m_fifo.reset(av_audio_fifo_alloc(enc->sample_fmt, enc->ch_layout.nb_channels, 1));
    if (!m_fifo)
        return transcodeFailure("The sound buffer cannot be made.");
    return std::nullopt;
}

// Converts `count` samples (none: what the resampler still holds) into the sound buffer.
std::optional<TranscodeError> AacEncoder::resample(const uint8_t** samples, int count)
{
    // An upper bound that includes samples delayed inside the resampler, so one conversion can
    // take everything.
    const int room = swr_get_out_samples(m_resampler.get(), count);
    if (room <= 0)
        return std::nullopt;
    const int channels = m_encoder->ch_layout.nb_channels;
    std::vector<uint8_t*> planes(std::size_t(channels), nullptr);
    if (av_samples_alloc(planes.data(), nullptr, channels, room, m_encoder->sample_fmt, 0) < 0)
        return transcodeFailure("Out of memory.");
    const int converted = swr_convert(m_resampler.get(), planes.data(), room, samples, count);
    if (converted > 0)
        av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(planes.data()), converted);
    // The planes share one allocation that begins at the first, so this frees them all.
    av_freep(&planes[0]);
    if (converted < 0)
        return transcodeFailure("The sound cannot be resampled.");
    return std::nullopt;
}

// Hands over packets until the encoder wants more input or, after a flush, has ended. Each packet
// is released once the sink returns, so a sink that keeps one must take its own reference.
std::optional<TranscodeError> AacEncoder::drain(const Sink& sink)
{
    for (;;) {
        const int received = avcodec_receive_packet(m_encoder.get(), m_packet.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return std::nullopt;
        if (received < 0)
            return transcodeFailure("Encoding the sound failed.");
        std::optional<TranscodeError> failed = sink(m_packet.get());
        av_packet_unref(m_packet.get());
        if (failed)
            return failed;
    }
}

std::optional<TranscodeError> AacEncoder::encode(bool flush, const Sink& sink)
{
    AVCodecContext* enc = m_encoder.get();
    const int frameSize = enc->frame_size > 0 ? enc->frame_size : 1024;
    // Without `flush` only full frames leave the buffer. From 2500 samples and a frame size of
    // 1024, two frames go out and 452 samples wait; with `flush` they go as a short last frame.
    while (av_audio_fifo_size(m_fifo.get()) >= frameSize ||
           (flush && av_audio_fifo_size(m_fifo.get()) > 0)) {
        const int n = std::min(frameSize, av_audio_fifo_size(m_fifo.get()));
        Frame frame(av_frame_alloc());
        if (!frame)
            return transcodeFailure("Out of memory.");
        frame->nb_samples = n;
        frame->format = enc->sample_fmt;
        frame->sample_rate = enc->sample_rate;
        // The buffer's size is worked out from the sample count, format and layout, so these are
        // set first.
        if (av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout) < 0 ||
            av_frame_get_buffer(frame.get(), 0) < 0 ||
            av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(frame->data), n) != n)
            return transcodeFailure("Out of memory.");
        frame->pts = m_pts;
        m_pts += n;
        if (avcodec_send_frame(enc, frame.get()) < 0)
            return transcodeFailure("Encoding the sound failed.");
        if (std::optional<TranscodeError> failed = drain(sink))
            return failed;
    }
    if (flush) {
        // A null frame tells the encoder that the input has ended; drain() then collects the
        // packets it was holding.
        avcodec_send_frame(enc, nullptr);
        return drain(sink);
    }
    return std::nullopt;
}

std::optional<TranscodeError> AacEncoder::feed(const AVPacket* packet, const Sink& sink)
{
    const auto onFrame = [&](AVFrame* frame) -> std::optional<TranscodeError> {
        // Only the first frame's timestamp is used; later positions follow from the samples
        // encoded. A start of 90000 in units of 1/90000 s becomes 48000 at 48 kHz.
        if (m_pts == AV_NOPTS_VALUE) {
            const std::int64_t first = frame->best_effort_timestamp;
            m_pts = first == AV_NOPTS_VALUE
                        ? 0
                        : av_rescale_q(first, m_decoder->pkt_timebase, m_encoder->time_base);
        }
        if (auto failed =
                resample(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples))
            return failed;
        return encode(false, sink);
    };
    if (auto failed = decodePacket(m_decoder.get(), packet, m_frame.get(),
                                   "Decoding the sound failed.", onFrame))
        return failed;
    if (packet)
        return std::nullopt;
    // No frame was ever decoded, so counting starts at zero.
    if (m_pts == AV_NOPTS_VALUE)
        m_pts = 0;
    // The order matters: the decoder's last frames are already through, now the resampler's
    // remainder joins the buffer, and only then is the encoder flushed.
    if (auto failed = resample(nullptr, 0))
        return failed;
    return encode(true, sink);
}

} // namespace orvanta::av
