/*
 * Re-encodes the main video track of a file as HEVC or H.264 into an MP4 on a given descriptor;
 * AAC sound is copied and other sound encoded. Transcode::run() opens the input, the video codecs,
 * the sound and the muxer in that order, since later steps read what earlier ones set up. Video
 * packets are then decoded, scaled if needed, encoded and written, while sound takes a shorter
 * path to the same muxer. At the end null packets flush the codecs before the trailer is written
 * and the output closed. The first error ends the run.
 */
#include "platform/video_transcoder.h"

#include "platform/aac_encoder.h"
#include "platform/av_handles.h"
#include "platform/native_libraries.h"
#include "platform/video_input.h"
#include "platform/video_output.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace orvanta {

namespace {

// Reading gives up when one packet takes this long to come; the limit starts anew for each, so a
// long video is never cut off by a limit meant for a file that hangs.
constexpr auto kReadTimeLimit = std::chrono::seconds(20);

// Encoder choices, made once for every copy:
// - HEVC: libx265, CRF 26, preset "fast". H.264: libx264, CRF 23 (its default), preset "fast".
//   "fast" keeps an export of a long phone video to minutes on a laptop while the sizes stay
//   close to those of "medium".
// - 10-bit sources keep 10 bits under HEVC (yuv420p10le). H.264 copies are 8-bit yuv420p for
//   every player; an HDR source then keeps its colour tags (primaries, transfer, matrix) and
//   is not tone mapped, so players that read the tags still show it right.
// - Sound: AAC is copied as it is; any other sound is encoded as AAC at 64 kbit/s a channel.
constexpr const char* kHevcCrf = "26";
constexpr const char* kH264Crf = "23";
constexpr const char* kEncoderPreset = "fast";
constexpr std::int64_t kAudioBitRatePerChannel = 64000;

struct MuxerFreer {
    void operator()(AVFormatContext* c) const { avformat_free_context(c); }
};
using av::Codec;
using av::Frame;
using av::Packet;

TranscodeError error(TranscodeError::Kind kind, const char* message)
{
    return TranscodeError{kind, 0, QString::fromLatin1(message)};
}

// Rounds down to an even number, which 4:2:0 chroma needs, but never below 2: 1079 gives 1078 and
// 1 gives 2.
int evenDown(double value)
{
    return std::max(2, int(std::floor(value / 2.0)) * 2);
}

// The stored size of the copy: the picture as shown fits the box turned the same way.
QSize outputSize(int width, int height, int rotation, QSize box)
{
    if (box.isEmpty())
        return {evenDown(width), evenDown(height)};
    const bool turned = rotation % 180 != 0;
    const double shownW = turned ? height : width;
    const double shownH = turned ? width : height;
    // The box has no orientation of its own: its long side goes to the picture's long side. For
    // 3840x2160 stored with a rotation of 90 and a box of 1920x1080, the shown size is 2160x3840,
    // the box becomes 1080x1920, the scale is 0.5 and the stored size is 1920x1080.
    double boxW = std::max(box.width(), box.height());
    double boxH = std::min(box.width(), box.height());
    if (shownH > shownW)
        std::swap(boxW, boxH);
    // One factor for both sides keeps the shape, and the 1.0 keeps small pictures from being
    // enlarged.
    const double scale = std::min({1.0, boxW / shownW, boxH / shownH});
    return {evenDown(width * scale), evenDown(height * scale)};
}

bool isTenBit(AVPixelFormat format)
{
    // An unknown format has no descriptor and counts as 8-bit; depths above 10 count as 10-bit
    // here.
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    return d && d->comp[0].depth > 8;
}

// The container's tags that describe the recording, without the old muxer's own.
void copyMetadata(const AVDictionary* from, AVDictionary** to)
{
    // The empty key with AV_DICT_IGNORE_SUFFIX matches every entry, and passing the last one back
    // moves to the next.
    for (const AVDictionaryEntry* e = nullptr;
         (e = av_dict_get(from, "", e, AV_DICT_IGNORE_SUFFIX));) {
        const char* key = e->key;
        if (!std::strcmp(key, "major_brand") || !std::strcmp(key, "minor_version") ||
            !std::strcmp(key, "compatible_brands") || !std::strcmp(key, "encoder"))
            continue;
        av_dict_set(to, key, e->value, 0);
    }
}

// One conversion, meant for a single run() call: the indexes, timestamps and reported progress are
// not reset.
class Transcode {
public:
    Transcode(const TranscodeTarget& target, const TranscodeOptions& options, int fd)
        : m_target(target)
        , m_options(options)
        , m_output(fd, options.write)
    {
    }

    ~Transcode()
    {
        // Members are destroyed in reverse order, so the muxer would go before m_output, whose
        // destructor still looks at the muxer's context. Closing here first flushes and frees that
        // context and makes m_output forget the muxer.
        m_output.close();
        m_muxer.reset();
    }

    std::expected<TranscodeSummary, TranscodeError> run(const QString& path);

private:
    std::optional<TranscodeError> openInput(const QString& path);
    std::optional<TranscodeError> openVideo();
    std::optional<TranscodeError> openAudio();
    std::optional<TranscodeError> openMuxer();
    std::optional<TranscodeError> videoPacket(const AVPacket* packet);
    std::optional<TranscodeError> encodeVideo(AVFrame* frame);
    std::optional<TranscodeError> audioPacket(AVPacket* packet);
    std::optional<TranscodeError> drain(AVCodecContext* encoder, AVStream* stream);
    std::optional<TranscodeError> writeFailure(const char* what);
    void reportProgress(const AVFrame* frame);

    TranscodeTarget m_target;
    TranscodeOptions m_options;
    std::optional<VideoInput> m_input;
    VideoOutput m_output;
    std::unique_ptr<AVFormatContext, MuxerFreer> m_muxer;
    TranscodeSummary m_summary;

    int m_videoIndex = -1;
    Codec m_videoDecoder;
    Codec m_videoEncoder;
    AVStream* m_videoOut = nullptr;
    av::Scaler m_scaler;
    Frame m_scaled;
    // Last timestamp given to a picture, in the encoder's time base. It stays AV_NOPTS_VALUE until
    // the first picture, which is how run() tells that nothing was decoded.
    std::int64_t m_lastPts = AV_NOPTS_VALUE;
    // Where the container's timeline starts; taken off in the progress, since it need not be 0.
    double m_startSeconds = 0;
    // Below 0 so that a first progress of 0 is reported too.
    double m_reported = -1;

    int m_audioIndex = -1;
    bool m_copyAudio = false;
    std::optional<av::AacEncoder> m_aac; // sound that is not AAC yet
    AVStream* m_audioOut = nullptr;

    Frame m_frame{av_frame_alloc()};
    // Holds the packet read from the file and, in drain(), the encoded packets; receiving one
    // drops what it held before.
    Packet m_packet{av_packet_alloc()};
};

std::optional<TranscodeError> Transcode::openInput(const QString& path)
{
    m_input.emplace(VideoInput::open(path, kReadTimeLimit));
    if (!*m_input)
        return error(TranscodeError::Kind::unreadable, "The file is not a video.");
    AVFormatContext* in = m_input->get();
    if (avformat_find_stream_info(in, nullptr) < 0)
        return error(TranscodeError::Kind::unreadable, "The video's streams cannot be read.");
    m_videoIndex = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // Cover art appears as a video stream too, so a music file with nothing but a cover is refused
    // here.
    if (m_videoIndex < 0 || (in->streams[m_videoIndex]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        return error(TranscodeError::Kind::unreadable, "The file has no video track.");
    m_audioIndex = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, m_videoIndex, nullptr, 0);
    if (m_audioIndex < 0)
        m_audioIndex = -1;
    m_summary.sourceHasAudio = m_audioIndex >= 0;
    // AV_TIME_BASE counts microseconds: a duration of 12500000 gives 12.5 seconds.
    if (in->duration != AV_NOPTS_VALUE && in->duration > 0)
        m_summary.sourceDuration = double(in->duration) / AV_TIME_BASE;
    if (in->start_time != AV_NOPTS_VALUE)
        m_startSeconds = double(in->start_time) / AV_TIME_BASE;
    return std::nullopt;
}

std::optional<TranscodeError> Transcode::openVideo()
{
    AVStream* stream = m_input->get()->streams[m_videoIndex];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        return error(TranscodeError::Kind::unreadable, "The video's codec cannot be decoded.");
    m_videoDecoder.reset(avcodec_alloc_context3(decoder));
    if (!m_videoDecoder ||
        avcodec_parameters_to_context(m_videoDecoder.get(), stream->codecpar) < 0)
        return error(TranscodeError::Kind::failed, "The video decoder cannot be set up.");
    m_videoDecoder->pkt_timebase = stream->time_base;
    m_videoDecoder->thread_count = 0;
    if (avcodec_open2(m_videoDecoder.get(), decoder, nullptr) < 0)
        return error(TranscodeError::Kind::unreadable, "The video's codec cannot be decoded.");
    const int width = stream->codecpar->width;
    const int height = stream->codecpar->height;
    if (width <= 0 || height <= 0)
        return error(TranscodeError::Kind::unreadable, "The video has no picture size.");

    const bool hevc = m_target.codec == TranscodeTarget::Codec::hevc;
    const AVCodec* encoder = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264");
    if (!encoder)
        return error(TranscodeError::Kind::failed, "The video encoder is missing.");
    m_videoEncoder.reset(avcodec_alloc_context3(encoder));
    if (!m_videoEncoder)
        return error(TranscodeError::Kind::failed, "The video encoder cannot be set up.");
    AVCodecContext* enc = m_videoEncoder.get();
    // The rotation only decides how the box is turned; the pixels stay as stored, and openMuxer()
    // copies the display matrix that turns them.
    const int rotation = m_input->rotationDegrees(m_videoIndex);
    const QSize size = outputSize(width, height, rotation, m_target.box);
    enc->width = size.width();
    enc->height = size.height();
    enc->pix_fmt = hevc && isTenBit(AVPixelFormat(stream->codecpar->format))
                       ? AV_PIX_FMT_YUV420P10LE
                       : AV_PIX_FMT_YUV420P;
    // Same units as the source, so decoded timestamps can go to the encoder unchanged.
    enc->time_base = stream->time_base;
    enc->framerate = av_guess_frame_rate(m_input->get(), stream, nullptr);
    enc->sample_aspect_ratio = stream->codecpar->sample_aspect_ratio;
    enc->color_primaries = stream->codecpar->color_primaries;
    enc->color_trc = stream->codecpar->color_trc;
    enc->colorspace = stream->codecpar->color_space;
    enc->color_range = AVCOL_RANGE_MPEG;
    enc->chroma_sample_location = stream->codecpar->chroma_location;
    // MP4 keeps the codec's parameter sets in the file header, so the encoder must give them as
    // extradata, which openMuxer() copies, instead of repeating them in the packets.
    enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    enc->thread_count = 0; // as many as the encoder finds useful
    AVDictionary* options = nullptr;
    av_dict_set(&options, "crf", hevc ? kHevcCrf : kH264Crf, 0);
    av_dict_set(&options, "preset", kEncoderPreset, 0);
    if (hevc)
        av_dict_set(&options, "x265-params", "log-level=error", 0);
    const int opened = avcodec_open2(enc, encoder, &options);
    av_dict_free(&options);
    if (opened < 0)
        return error(TranscodeError::Kind::failed, "The video encoder cannot be opened.");
    return std::nullopt;
}

// Chooses the sound's path for the rest of the run: no track, m_copyAudio, or an open m_aac. With
// a track present, openMuxer() and audioPacket() use m_aac whenever m_copyAudio is false.
std::optional<TranscodeError> Transcode::openAudio()
{
    if (m_audioIndex < 0)
        return std::nullopt;
    AVStream* stream = m_input->get()->streams[m_audioIndex];
    if (stream->codecpar->codec_id == AV_CODEC_ID_AAC) {
        m_copyAudio = true;
        return std::nullopt;
    }
    m_aac.emplace();
    return m_aac->open(stream, kAudioBitRatePerChannel);
}

// Needs the opened encoders: their parameters, extradata included, describe the tracks in the MP4
// header. No packet can be written before this succeeds.
std::optional<TranscodeError> Transcode::openMuxer()
{
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, "mp4", nullptr) < 0 || !raw)
        return error(TranscodeError::Kind::failed, "The MP4 writer cannot be set up.");
    m_muxer.reset(raw);
    // The context owns its URL string, so the old one is freed before it is replaced. The new text
    // names no real file, since ioOpen() ignores it.
    av_freep(&raw->url);
    raw->url = av_strdup("copy.mp4"); // opened again only through the output's own calls
    if (!raw->url || !m_output.attach(raw))
        return error(TranscodeError::Kind::failed, "The MP4 writer cannot be set up.");
    const AVFormatContext* in = m_input->get();
    copyMetadata(in->metadata, &raw->metadata);

    const AVStream* inVideo = in->streams[m_videoIndex];
    m_videoOut = avformat_new_stream(raw, nullptr);
    if (!m_videoOut ||
        avcodec_parameters_from_context(m_videoOut->codecpar, m_videoEncoder.get()) < 0)
        return error(TranscodeError::Kind::failed, "The MP4 writer cannot be set up.");
    // A wish only: writing the header may change a stream's time base, so packets are later
    // rescaled to whatever the stream holds by then.
    m_videoOut->time_base = m_videoEncoder->time_base;
    m_videoOut->avg_frame_rate = m_videoEncoder->framerate;
    if (m_target.codec == TranscodeTarget::Codec::hevc)
        m_videoOut->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1'); // the muxer's own is hev1
    // How the picture is turned and, for HDR, the mastering display and light levels.
    for (const AVPacketSideDataType type :
         {AV_PKT_DATA_DISPLAYMATRIX, AV_PKT_DATA_MASTERING_DISPLAY_METADATA,
          AV_PKT_DATA_CONTENT_LIGHT_LEVEL}) {
        size_t size = 0;
        const uint8_t* data = av_stream_get_side_data(inVideo, type, &size);
        if (!data || size == 0)
            continue;
        uint8_t* copy = av_stream_new_side_data(m_videoOut, type, size);
        if (!copy)
            return error(TranscodeError::Kind::failed, "The MP4 writer cannot be set up.");
        std::memcpy(copy, data, size);
    }
    av_dict_copy(&m_videoOut->metadata, inVideo->metadata, 0);
    // A null value deletes the entry. A rotate tag left beside the matrix would state the turn
    // twice.
    av_dict_set(&m_videoOut->metadata, "rotate", nullptr, 0); // carried by the matrix
    av_dict_set(&m_videoOut->metadata, "handler_name", nullptr, 0);
    av_dict_set(&m_videoOut->metadata, "encoder", nullptr, 0);

    if (m_audioIndex >= 0) {
        const AVStream* inAudio = in->streams[m_audioIndex];
        m_audioOut = avformat_new_stream(raw, nullptr);
        if (!m_audioOut)
            return error(TranscodeError::Kind::failed, "The MP4 writer cannot be set up.");
        if (m_copyAudio) {
            if (avcodec_parameters_copy(m_audioOut->codecpar, inAudio->codecpar) < 0)
                return error(TranscodeError::Kind::failed, "The MP4 writer cannot be set up.");
            // The tag comes from the source container and may not be valid in MP4; 0 lets the
            // muxer choose.
            m_audioOut->codecpar->codec_tag = 0;
            m_audioOut->time_base = inAudio->time_base;
        } else {
            if (avcodec_parameters_from_context(m_audioOut->codecpar, m_aac->encoder()) < 0)
                return error(TranscodeError::Kind::failed, "The MP4 writer cannot be set up.");
            m_audioOut->time_base = m_aac->encoder()->time_base;
        }
        if (const AVDictionaryEntry* language =
                av_dict_get(inAudio->metadata, "language", nullptr, 0))
            av_dict_set(&m_audioOut->metadata, "language", language->value, 0);
    }

    AVDictionary* options = nullptr;
    // The index goes to the front; every tag of the recording is written as it was named.
    av_dict_set(&options, "movflags", "+faststart+use_metadata_tags", 0);
    const int written = avformat_write_header(raw, &options);
    av_dict_free(&options);
    if (written < 0)
        return writeFailure("The MP4 header cannot be written.");
    return std::nullopt;
}

// Prefers the errno kept by m_output, since it names the cause: a full disk gives Kind::io with
// ENOSPC and the system's text. The given message is used only when no write to the descriptor
// failed.
std::optional<TranscodeError> Transcode::writeFailure(const char* what)
{
    if (m_output.writeError() != 0)
        return TranscodeError{TranscodeError::Kind::io, m_output.writeError(),
                              QString::fromLocal8Bit(std::strerror(m_output.writeError()))};
    return error(TranscodeError::Kind::failed, what);
}

// Moves all finished packets from the encoder to the muxer. It runs after every frame sent, so the
// encoder has room for the next one, and once more after the null frame for what was held back.
std::optional<TranscodeError> Transcode::drain(AVCodecContext* encoder, AVStream* stream)
{
    for (;;) {
        const int received = avcodec_receive_packet(encoder, m_packet.get());
        // EAGAIN means the encoder wants more input, AVERROR_EOF that the flush is complete; both
        // are success.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return std::nullopt;
        if (received < 0)
            return error(TranscodeError::Kind::failed, "Encoding failed.");
        // For example, time 20 in units of 1/600 second becomes 3000 in units of 1/90000.
        av_packet_rescale_ts(m_packet.get(), encoder->time_base, stream->time_base);
        m_packet->stream_index = stream->index;
        if (av_interleaved_write_frame(m_muxer.get(), m_packet.get()) < 0)
            return writeFailure("Writing the copy failed.");
    }
}

void Transcode::reportProgress(const AVFrame* frame)
{
    if (!m_options.progress || m_summary.sourceDuration <= 0 || frame->pts == AV_NOPTS_VALUE)
        return;
    const double seconds = double(frame->pts) * av_q2d(m_videoEncoder->time_base);
    // With a start at 1 second and a duration of 10, a picture at 6 seconds gives 0.5. The clamp
    // covers pictures outside the range the container states.
    const double fraction =
        std::clamp((seconds - m_startSeconds) / m_summary.sourceDuration, 0.0, 1.0);
    // Steps under half a percent are dropped, and so is a fraction that falls back, so the value
    // reported here only rises.
    if (fraction - m_reported >= 0.005) {
        m_reported = fraction;
        m_options.progress(fraction);
    }
}

std::optional<TranscodeError> Transcode::encodeVideo(AVFrame* frame)
{
    AVCodecContext* enc = m_videoEncoder.get();
    if (!frame) {
        avcodec_send_frame(enc, nullptr);
        return drain(enc, m_videoOut);
    }
    // Timestamps are kept as decoded (variable frame rates stay so); they only must rise.
    std::int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE)
        pts = m_lastPts == AV_NOPTS_VALUE ? 0 : m_lastPts + 1;
    // A repeated or falling time is moved just past the last one: 100, 100, 90, 103 become 100,
    // 101, 102, 103.
    if (m_lastPts != AV_NOPTS_VALUE && pts <= m_lastPts)
        pts = m_lastPts + 1;
    m_lastPts = pts;

    AVFrame* input = frame;
    if (frame->width != enc->width || frame->height != enc->height ||
        frame->format != enc->pix_fmt) {
        // The context is reused while sizes and formats stay the same and replaced when the source
        // changes midway. sws_getCachedContext frees the old one itself, so m_scaler must let go
        // of it first or it would be freed twice.
        m_scaler.reset(sws_getCachedContext(m_scaler.release(), frame->width, frame->height,
                                            AVPixelFormat(frame->format), enc->width, enc->height,
                                            enc->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!m_scaler)
            return error(TranscodeError::Kind::failed, "The picture cannot be scaled.");
        if (!m_scaled) {
            m_scaled.reset(av_frame_alloc());
            if (!m_scaled)
                return error(TranscodeError::Kind::failed, "Out of memory.");
            m_scaled->width = enc->width;
            m_scaled->height = enc->height;
            m_scaled->format = enc->pix_fmt;
            if (av_frame_get_buffer(m_scaled.get(), 0) < 0)
                return error(TranscodeError::Kind::failed, "Out of memory.");
        }
        // The encoder may still refer to the last picture's buffer; a fresh one is made in that
        // case, as scaling into the shared one would change a picture not yet encoded.
        if (av_frame_make_writable(m_scaled.get()) < 0)
            return error(TranscodeError::Kind::failed, "Out of memory.");
        if (sws_scale(m_scaler.get(), frame->data, frame->linesize, 0, frame->height,
                      m_scaled->data, m_scaled->linesize) != enc->height)
            return error(TranscodeError::Kind::failed, "The picture cannot be scaled.");
        input = m_scaled.get();
    }
    input->pts = pts;
    // The decoder leaves the source's picture type on the frame, and the encoder would take it as
    // an order; NONE lets it place key frames itself.
    input->pict_type = AV_PICTURE_TYPE_NONE;
    reportProgress(input);
    if (avcodec_send_frame(enc, input) < 0)
        return error(TranscodeError::Kind::failed, "Encoding failed.");
    return drain(enc, m_videoOut);
}

std::optional<TranscodeError> Transcode::videoPacket(const AVPacket* packet)
{
    if (auto failed = av::decodePacket(m_videoDecoder.get(), packet, m_frame.get(),
                                       "Decoding the video failed.",
                                       [this](AVFrame* frame) { return encodeVideo(frame); }))
        return failed;
    // The decoder's last pictures must reach encodeVideo() before the null frame, since an encoder
    // takes no more input once its flush has begun.
    if (!packet)
        return encodeVideo(nullptr);
    return std::nullopt;
}

std::optional<TranscodeError> Transcode::audioPacket(AVPacket* packet)
{
    if (m_copyAudio) {
        // Copied packets are written as they come, so nothing is held back that the end of the
        // file would have to flush.
        if (!packet)
            return std::nullopt;
        av_packet_rescale_ts(packet, m_input->get()->streams[m_audioIndex]->time_base,
                             m_audioOut->time_base);
        packet->stream_index = m_audioOut->index;
        // The byte position refers to the source file and means nothing in the copy.
        packet->pos = -1;
        if (av_interleaved_write_frame(m_muxer.get(), packet) < 0)
            return writeFailure("Writing the copy failed.");
        return std::nullopt;
    }
    const AVRational timeBase = m_aac->encoder()->time_base;
    return m_aac->feed(packet, [&](AVPacket* encoded) -> std::optional<TranscodeError> {
        av_packet_rescale_ts(encoded, timeBase, m_audioOut->time_base);
        encoded->stream_index = m_audioOut->index;
        if (av_interleaved_write_frame(m_muxer.get(), encoded) < 0)
            return writeFailure("Writing the copy failed.");
        return std::nullopt;
    });
}

// Any step can end the run early. What was written by then stays in the descriptor, as nothing
// here removes it, so the caller must not take the output for a video unless a summary comes back.
std::expected<TranscodeSummary, TranscodeError> Transcode::run(const QString& path)
{
    if (!m_frame || !m_packet)
        return std::unexpected(error(TranscodeError::Kind::failed, "Out of memory."));
    if (auto failed = openInput(path))
        return std::unexpected(*failed);
    if (auto failed = openVideo())
        return std::unexpected(*failed);
    if (auto failed = openAudio())
        return std::unexpected(*failed);
    if (auto failed = openMuxer())
        return std::unexpected(*failed);

    AVFormatContext* in = m_input->get();
    for (;;) {
        // Checked once per packet, so a stop takes effect after the packet in work is done.
        if (m_options.stop.stop_requested())
            return std::unexpected(error(TranscodeError::Kind::cancelled, "Cancelled."));
        // The limit covers each read, not the encoding between reads.
        m_input->renewTimeLimit(kReadTimeLimit);
        const int read = av_read_frame(in, m_packet.get());
        if (read == AVERROR_EOF)
            break;
        if (read < 0)
            return std::unexpected(
                error(TranscodeError::Kind::failed, "The video could not be read to its end."));
        std::optional<TranscodeError> failed;
        if (m_packet->stream_index == m_videoIndex)
            failed = videoPacket(m_packet.get());
        else if (m_packet->stream_index == m_audioIndex)
            failed = audioPacket(m_packet.get());
        // Comes before the error check so that the packet is released on both ways out; packets of
        // other tracks are dropped here unread.
        av_packet_unref(m_packet.get());
        if (failed)
            return std::unexpected(*failed);
    }
    if (auto failed = videoPacket(nullptr))
        return std::unexpected(*failed);
    if (m_audioIndex >= 0)
        if (auto failed = audioPacket(nullptr))
            return std::unexpected(*failed);
    // Packets can pass without an error and still give no picture; such a copy must not count as
    // success.
    if (m_lastPts == AV_NOPTS_VALUE)
        return std::unexpected(error(TranscodeError::Kind::failed, "No picture was decoded."));
    // Writes the index and then moves it to the front, which reads the file again through
    // VideoOutput::ioOpen().
    if (av_write_trailer(m_muxer.get()) < 0)
        return std::unexpected(*writeFailure("Finishing the copy failed."));
    // Bytes still in the buffer are written here, so a disk that fills up at the very end is
    // noticed.
    if (!m_output.close())
        return std::unexpected(*writeFailure("Finishing the copy failed."));
    if (m_options.progress)
        m_options.progress(1.0);
    return m_summary;
}

} // namespace

// The library must be loaded before the lookups below can be called. An AAC encoder is required
// even though a source with AAC sound would not use it.
bool VideoTranscoder::encodersAvailable(TranscodeTarget::Codec codec)
{
    if (!NativeLibraries::available(NativeLibrary::ffmpeg))
        return false;
    const char* video = codec == TranscodeTarget::Codec::hevc ? "libx265" : "libx264";
    return avcodec_find_encoder_by_name(video) != nullptr &&
           avcodec_find_encoder(AV_CODEC_ID_AAC) != nullptr;
}

// Four-character code of the first video track that is not cover art, such as hvc1; empty when the
// file cannot be opened, has no such track or the track has no tag.
QString VideoTranscoder::codecTag(const QString& path)
{
    const VideoInput input = VideoInput::open(path, kReadTimeLimit);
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
        // For 0x31637668 the shifts 0, 8, 16 and 24 give 0x68, 0x76, 0x63 and 0x31, which read
        // hvc1.
        for (int shift = 0; shift < 32; shift += 8)
            text.append(QLatin1Char(char((tag >> shift) & 0xff)));
        return text;
    }
    return {};
}

// Blocks until the copy is finished, cancelled or failed. The descriptor must be readable and
// seekable as well as writable, because of the second pass over the file, and it is left open for
// the caller.
std::expected<TranscodeSummary, TranscodeError>
VideoTranscoder::transcode(const QString& inputPath, int outputFd, const TranscodeTarget& target,
                           const TranscodeOptions& options)
{
    if (!NativeLibraries::available(NativeLibrary::ffmpeg))
        return std::unexpected(TranscodeError{
            TranscodeError::Kind::failed, 0,
            QStringLiteral("Video compression is unavailable: FFmpeg could not be loaded.")});
    Transcode transcode(target, options, outputFd);
    return transcode.run(inputPath);
}

} // namespace orvanta
