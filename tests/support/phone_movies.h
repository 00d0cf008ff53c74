#pragma once

#include <QList>
#include <QString>

namespace orvanta::test {

// Movies as phones and cameras write them: the picture and sound of the ffmpeg command, in the
// boxes each writer lays around them (track apertures, edit lists, metadata tracks of its own,
// key tables, user data, trailers), and the streams they carry (odd sizes that the stream
// crops, pixels that are not square, a size the container trims).
enum class PhoneMovie {
    iPhoneVideo,           // HEVC and AAC, turned, apertures, two metadata tracks, key table
    iPhoneLivePhoto,       // the movie of a Live Photo: H.264, a still-image-time track
    iPhoneScreenRecording, // H.264 cropped to an odd size, no sound, an MP4
    androidCamera,         // H.264 and AAC, index first, Android's key table with a number
    samsungCamera,         // HEVC, Samsung's user data and the trailer after the movie
    pixelCamera,           // HEVC with Android's metadata track
    goPro,                 // H.264, time code, GoPro metadata and its other track, user data
    djiDrone,              // HEVC cropped to an odd size, DJI's two metadata tracks, no sound
    sonyCamera,            // H.264, Sony's real-time metadata track, a top-level uuid box
    messenger,             // H.264 re-encoded by a messenger, index first
    dolbyVision,           // HEVC as Dolby Vision's sample entry, with its configuration
    widePixels,            // H.264 of pixels wider than tall, with the apertures for them
    widePixelsMpeg4,       // the same in MPEG-4 part 2
    widePixelsHevc,        // and in HEVC
    containerTrimmed,      // H.264 whose sample entry keeps less than the stream's padding
};

struct PhoneMovieKind {
    PhoneMovie kind;
    const char* name;     // for messages
    const char* fileName; // as the device names it
};
const QList<PhoneMovieKind>& phoneMovieKinds();

// Writes one such movie through the ffmpeg command and box surgery; false when the command is
// missing or fails. `seconds` sets its length; `scale` multiplies its small picture's sides.
[[nodiscard]] bool writePhoneMovie(const QString& path, PhoneMovie kind, double seconds = 1.3,
                                   int scale = 1);

} // namespace orvanta::test
