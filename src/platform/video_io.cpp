/*
 * Collects what a video's container says about it into a VideoInfo. The quick way reads the movie
 * header directly and falls back to the full FFmpeg probe when that fails. The probe takes
 * duration, size and rotation from the container and its first real video track, then dates, place
 * and device from the container's metadata.
 */
#include "platform/video_io.h"

#include "platform/movie_header.h"
#include "platform/regular_file.h"
#include "platform/video_input.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

namespace orvanta {

namespace {

constexpr auto kProbeTimeLimit = std::chrono::seconds(20);

// The keys are in order of preference: the first whose text is more than white space wins, so a
// blank preferred item does not hide a filled later one.
std::optional<QString> tag(const AVDictionary* metadata, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (const AVDictionaryEntry* e = av_dict_get(metadata, key, nullptr, 0);
            e && e->value && *e->value) {
            const QString text = QString::fromUtf8(e->value).trimmed();
            if (!text.isEmpty())
                return text;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QSizeF> VideoInfo::displaySize() const
{
    if (!naturalSize)
        return std::nullopt;
    // A quarter turn either way, 90 or 270, swaps the sides: 1920 by 1080 shows as 1080 by 1920.
    return rotationDegrees % 180 == 0 ? *naturalSize : naturalSize->transposed();
}

std::optional<VideoInfo> VideoIo::probeBasics(const QString& path)
{
    // A header that can be read is the final answer, and values it leaves absent are not filled in
    // by probe().
    if (const std::optional<RegularFile> file = RegularFile::open(path))
        if (std::expected<VideoInfo, QString> info = readMovieHeader(*file))
            return *std::move(info);
    return probe(path);
}

std::optional<VideoInfo> VideoIo::probe(const QString& path)
{
    // The limit runs from here over opening and stream analysis together, as it is not renewed.
    // The input must outlive raw, which it owns.
    const VideoInput input = VideoInput::open(path, kProbeTimeLimit);
    if (!input)
        return std::nullopt;
    AVFormatContext* raw = input.get();

    VideoInfo info;
    // A failure here still leaves what the container header gave.
    avformat_find_stream_info(raw, nullptr);

    if (raw->duration != AV_NOPTS_VALUE && raw->duration > 0) {
        // The container counts in units of AV_TIME_BASE, a millionth of a second: 12500000 gives
        // 12.5.
        const double seconds = double(raw->duration) / AV_TIME_BASE;
        if (std::isfinite(seconds) && seconds > 0)
            info.duration = seconds;
    }

    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        const AVStream* stream = raw->streams[i];
        // Looked at before the skip below, so an audio track that follows the video track is still
        // noticed.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            info.hasAudioTrack = true;
        // An attached picture is cover art stored as a video stream; taken for the video track, it
        // would supply the wrong size.
        if (info.hasVideoTrack || stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO ||
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue; // the first video track describes the video
        info.hasVideoTrack = true;
        // Used when the container has no duration. The track counts in its own time base: 900000
        // units of 1/90000 give 10 seconds.
        if (!info.duration && stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
            const double seconds = double(stream->duration) * av_q2d(stream->time_base);
            if (std::isfinite(seconds) && seconds > 0)
                info.duration = seconds;
        }
        double width = stream->codecpar->width;
        const double height = stream->codecpar->height;
        const AVRational sar = stream->codecpar->sample_aspect_ratio;
        // Pixels that are not square stretch the width: 1440 by 1080 at 4:3 becomes 1920 by 1080.
        // An unknown ratio has 0 as its numerator and changes nothing.
        if (sar.num > 0 && sar.den > 0 && sar.num != sar.den)
            width = width * sar.num / sar.den;
        info.naturalSize = QSizeF(width, height);
        info.rotationDegrees = input.rotationDegrees(int(i));
    }

    if (const auto text = tag(raw->metadata, {"com.apple.quicktime.creationdate", "creation_time"}))
        info.creationDate = movieDateFromText(*text);
    info.location = tag(raw->metadata, {"com.apple.quicktime.location.ISO6709", "location"});
    for (const AVDictionaryEntry* e = nullptr;
         (e = av_dict_get(raw->metadata, "", e, AV_DICT_IGNORE_SUFFIX));) {
        if (e->key && e->value && std::strstr(e->key, "location"))
            info.locationItems.append({QString::fromUtf8(e->key), QString::fromUtf8(e->value)});
    }
    if (const auto text = tag(raw->metadata, {"date"}))
        info.dateItem = movieDateFromText(*text);
    info.make = tag(raw->metadata, {"com.apple.quicktime.make", "make"});
    info.model = tag(raw->metadata, {"com.apple.quicktime.model", "model"});
    info.contentIdentifier = tag(raw->metadata, {"com.apple.quicktime.content.identifier"});
    return info;
}

} // namespace orvanta
