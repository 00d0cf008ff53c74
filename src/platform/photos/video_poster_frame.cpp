/*
 * Extracts one picture from a video with FFmpeg and returns it as an upright QImage, shrunk to a
 * size limit. The public functions differ only in the time they ask for; decodeFrame opens the
 * file, seeks if needed, decodes until a picture is late enough, then scales and rotates it. Each
 * call opens its own input and decoder, so no state is shared between calls. Failures come back as
 * a null image, which videoThumbnailFrame uses to fall back to the first picture.
 */
#include "platform/photos/video_poster_frame.h"

#include "platform/av_handles.h"
#include "platform/video_input.h"

#include <QTransform>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>

namespace orvanta {

namespace {

constexpr auto kTimeLimit = std::chrono::seconds(20);
constexpr int kMaxPackets = 2000; // a first picture later than this is not looked for
using av::Codec;
using av::Frame;
using av::Packet;
using av::Scaler;

QImage toImage(const AVFrame* frame, int maxPixelSize)
{
    const int w = frame->width;
    const int h = frame->height;
    if (w <= 0 || h <= 0)
        return {};
    int outW = w;
    int outH = h;
    // Only shrinks, and a limit of 0 or less means full size. With a limit of 512, 4000 x 3000
    // becomes 512 x 384; a very thin side is kept at 1 pixel or more.
    if (maxPixelSize > 0 && std::max(w, h) > maxPixelSize) {
        const double scale = double(maxPixelSize) / std::max(w, h);
        outW = std::max(1, int(std::lround(w * scale)));
        outH = std::max(1, int(std::lround(h * scale)));
    }
    Scaler scaler(sws_getContext(w, h, AVPixelFormat(frame->format), outW, outH, AV_PIX_FMT_RGB32,
                                 SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler)
        return {};
    QImage image(outW, outH, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // Packed RGB uses a single plane, so the other three stay null.
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, h, planes, strides) != outH)
        return {};
    return image;
}

// Decodes the first picture whose time is at least `seconds` (0: the very first picture).
QImage decodeFrame(const QString& path, double seconds, int maxPixelSize)
{
    const VideoInput input = VideoInput::open(path, kTimeLimit);
    if (!input)
        return {};
    AVFormatContext* raw = input.get();
    if (avformat_find_stream_info(raw, nullptr) < 0)
        return {};

    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec)
        return {};
    AVStream* stream = raw->streams[index];
    Codec decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return {};
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return {};

    // A later picture: jump to the key frame before it, then decode up to it.
    std::int64_t target = AV_NOPTS_VALUE;
    if (seconds > 0) {
        const double timeBase = av_q2d(stream->time_base);
        if (timeBase <= 0)
            return {};
        // Stream times need not begin at 0: with a time base of 1/90000 and a start of 9000, one
        // second is 90000 ticks and the target 99000.
        const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        target = start + static_cast<std::int64_t>(std::llround(seconds / timeBase));
        if (av_seek_frame(raw, index, target, AVSEEK_FLAG_BACKWARD) < 0)
            return {};
    }
    // Without a target the first picture will do. With one, a picture of unknown time is passed
    // over, as it cannot be compared.
    const auto reached = [&](const AVFrame* f) {
        if (target == AV_NOPTS_VALUE)
            return true;
        const std::int64_t pts = f->best_effort_timestamp;
        return pts != AV_NOPTS_VALUE && pts >= target;
    };

    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    if (!packet || !frame)
        return {};
    bool got = false;
    bool draining = false;
    // Packets of other streams, such as audio, count towards the limit too.
    for (int n = 0; n < kMaxPackets && !got; ++n) {
        if (!draining) {
            const int read = av_read_frame(raw, packet.get());
            if (read < 0) {
                // Any read error is treated like the end of the file; pictures still held in the
                // decoder can yet satisfy the target.
                avcodec_send_packet(decoder.get(), nullptr); // drain what the decoder holds
                draining = true;
            } else {
                if (packet->stream_index == index)
                    avcodec_send_packet(decoder.get(), packet.get());
                av_packet_unref(packet.get());
            }
        }
        int received = 0;
        // One packet may yield no picture or several. `got` is tested first because another
        // receive would overwrite the accepted frame.
        while (!got && (received = avcodec_receive_frame(decoder.get(), frame.get())) == 0)
            got = reached(frame.get());
        if (draining && received != 0)
            break;
    }
    if (!got)
        return {};
    QImage image = toImage(frame.get(), maxPixelSize);
    if (image.isNull())
        return {};
    // Rotation comes after scaling; the limit applies to the longer side, so a quarter turn from
    // 512 x 384 to 384 x 512 still fits.
    const int rotation = input.rotationDegrees(index);
    if (rotation != 0)
        image = image.transformed(QTransform().rotate(rotation));
    return image;
}

} // namespace

QImage videoPosterFrame(const QString& path, int maxPixelSize)
{
    return decodeFrame(path, 0, maxPixelSize);
}

QImage videoFrameAt(const QString& path, double seconds, int maxPixelSize)
{
    // Written as a negation so that NaN is rejected along with negative times.
    if (!(seconds >= 0))
        return {};
    return decodeFrame(path, seconds, maxPixelSize);
}

QImage videoThumbnailFrame(const QString& path, int maxPixelSize)
{
    QImage frame = videoFrameAt(path, 1.0, maxPixelSize);
    // Covers clips with no picture at or after one second; the second attempt opens the file
    // afresh.
    if (frame.isNull())
        frame = videoPosterFrame(path, maxPixelSize);
    return frame;
}

} // namespace orvanta
