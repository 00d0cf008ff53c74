/*
 * Writes short test movies whose box layout resembles that of particular devices and apps. The
 * kind first selects the settings of an ordinary encoded video, which is then read back as a box
 * tree, reshaped with the boxes, tracks and metadata of that kind, and written over the same path.
 * Most helpers build box bodies by hand, so their field order and sizes matter. The reshaping step
 * holds pointers into the tree's lists, so edits through a track pointer must come before tracks
 * or boxes are added or removed.
 */
#include "support/phone_movies.h"

#include "support/fixtures.h"
#include "support/movie_boxes.h"

#include <QFile>

#include <cstring>

namespace orvanta::test {

namespace {

using Box = MovieBox;

QByteArray zeros(int count)
{
    return QByteArray(count, '\0');
}

// The identity matrix of track and movie headers.
QByteArray identityMatrix()
{
    // Nine 32-bit numbers, 36 bytes in all. The first two diagonal values are 1.0 in 16.16 fixed
    // point; the last is 1.0 with 30 fraction bits, hence 0x40000000.
    return be32(0x10000) + zeros(12) + be32(0x10000) + zeros(12) + be32(0x40000000);
}

QByteArray handlerBody(const char* handler, const QByteArray& name)
{
    // Box::full() puts version and flags in front, which places the handler at byte 8, where
    // MovieFile::track() looks for it. The name ends with a zero byte.
    return zeros(4) + QByteArray(handler, 4) + zeros(12) + name + '\0';
}

// A text, a 32-bit float or a 64-bit float item of a key table, by its well-known type.
struct Item {
    QByteArray key;
    // 1 marks UTF-8 text and 23 a big-endian 32-bit float.
    int type;
    QByteArray value;
};
Item text(const char* key, const QByteArray& value)
{
    return {key, 1, value};
}
Item float32(const char* key, float value)
{
    quint32 bits;
    // Copies the bit pattern rather than converting the number: 30.0f is stored as 41 f0 00 00.
    std::memcpy(&bits, &value, 4);
    return {key, 23, be32(bits)};
}

// A movie's key table as phones write it: QuickTime's metadata box with "mdta" names.
Box keyTable(const QList<Item>& items, bool quickTime)
{
    // The "keys" body is a count followed by the names, each with a size that includes its own 8
    // bytes: "com.android.version" has 19 characters and is written with size 27.
    QByteArray keys = be32(quint32(items.size()));
    QList<Box> entries;
    for (int i = 0; i < items.size(); ++i) {
        keys += be32(quint32(8 + items[i].key.size())) + "mdta" + items[i].key;
        // A value's box holds its type, four zero bytes for the locale, and then the value.
        const Box item =
            Box::leaf("data", be32(quint32(items[i].type)) + zeros(4) + items[i].value);
        // A value is tied to its key by number, not by name: the box type is the key's position
        // counted from 1, so the first item has type 00 00 00 01. Both lists must therefore keep
        // the same order.
        entries.append(Box::node(be32(quint32(i + 1)).constData(), {item}));
    }
    return Box::node("meta",
                     {Box::full("hdlr", 0, 0, handlerBody("mdta", {})),
                      Box::full("keys", 0, 0, keys), Box::node("ilst", entries)},
                     quickTime ? QByteArray() : zeros(4));
}

// The track apertures: clean, production and encoded pixels.
Box apertures(double width, double height, double encodedWidth, double encodedHeight)
{
    const QByteArray shown = fixed16(width) + fixed16(height);
    return Box::node("tapt",
                     {Box::full("clef", 0, 0, shown), Box::full("prof", 0, 0, shown),
                      Box::full("enof", 0, 0, fixed16(encodedWidth) + fixed16(encodedHeight))});
}

quint32 movieTimescale(MovieFile& movie)
{
    // With version and flags and two 32-bit times in front, the timescale stands at bytes 12 to
    // 15. 1000 is used if the box is absent or too short. The movie must have a "moov".
    const Box* mvhd = movie.moov()->find("mvhd");
    return mvhd && mvhd->body.size() >= 20
               ? quint32(uchar(mvhd->body[12])) << 24 | quint32(uchar(mvhd->body[13])) << 16 |
                     quint32(uchar(mvhd->body[14])) << 8 | uchar(mvhd->body[15])
               : 1000;
}

// A track of timed metadata (or time code) with one sample at the start of the media, written
// as the devices lay it: its own handler and sample entry, pointing to the video track.
Box metadataTrack(MovieFile& movie, quint32 id, const char* handler, const char* format,
                  const QByteArray& entryBody, const char* reference, quint32 videoId,
                  bool quickTime)
{
    const quint32 timescale = movieTimescale(movie);
    const quint32 sampleSize = 4;
    // The track number lands at byte 12 once version and flags are in front, where trackId() reads
    // it. The duration equals the movie's timescale, which is one second, and the zeros at the end
    // give the track no width or height.
    const QByteArray tkhd =
        zeros(8) + be32(id) + zeros(4) + be32(timescale) + zeros(16) + identityMatrix() + zeros(8);
    QList<Box> trak{Box::full("tkhd", 0, 0, tkhd)};
    // A null reference leaves out the link to the video track.
    if (reference)
        trak.append(Box::node("tref", {Box::leaf(reference, be32(videoId))}));
    const QByteArray mdhd = zeros(8) + be32(timescale) + be32(timescale) + zeros(4);
    // Flag 1 on the "url " entry says that the media lies in this same file, so no address
    // follows.
    const Box dinf =
        Box::node("dinf", {Box::full("dref", 0, 0, be32(1) + Box::full("url ", 0, 1, {}).bytes())});
    // The tables describe a single sample: one entry lasting one second, one chunk holding one
    // sample, and its size. The 0 before the sample count in "stsz" means that sizes are listed
    // one by one, so the 4 follows. The sample entry starts with six reserved bytes and the number
    // of the data reference above, 1.
    const Box stbl = Box::node(
        "stbl",
        {Box::node("stsd", {Box::leaf(format, zeros(6) + be16(1) + entryBody)}, be32(0) + be32(1)),
         Box::full("stts", 0, 0, be32(1) + be32(1) + be32(timescale)),
         Box::full("stsc", 0, 0, be32(1) + be32(1) + be32(1) + be32(1)),
         Box::full("stsz", 0, 0, be32(0) + be32(1) + be32(sampleSize)),
         Box::full("stco", 0, 0, be32(1) + be32(quint32(mediaOffset(movie.boxes).value_or(0))))});
    // QuickTime names the data's handler too, as a component of its own kind.
    QList<Box> media{Box::full("nmhd", 0, 0, {})};
    if (quickTime)
        media.append(Box::full("hdlr", 0, 0, "dhlrurl " + zeros(12) + '\0'));
    media << dinf << stbl;
    const Box minf = Box::node("minf", media);
    // The component type needs its explicit length 4, because four zero bytes taken as a C string
    // would be empty and the handler would slip from byte 8 to byte 4.
    trak.append(Box::node(
        "mdia", {Box::full("mdhd", 0, 0, mdhd),
                 Box::full("hdlr", 0, 0,
                           QByteArray(quickTime ? "mhlr" : "\0\0\0\0", 4) + QByteArray(handler, 4) +
                               zeros(12) + "Core Media Metadata" + '\0'),
                 minf}));
    return Box::node("trak", trak);
}

// An Apple metadata sample entry: its key table of one key and the type of its values.
QByteArray appleMetadataEntry(const QByteArray& key)
{
    // The key's box type is its local number, 1. The result is returned as bytes because it
    // becomes the raw body of a sample entry, which is a leaf.
    const Box entry = Box::node(be32(1).constData(), {Box::leaf("keyd", "mdta" + key),
                                                      Box::leaf("dtyp", be32(0) + be32(0))});
    return Box::node("keys", {entry}).bytes();
}

quint32 nextTrackId(MovieFile& movie)
{
    // Takes the present tracks to be numbered from 1 without gaps: with picture and sound the next
    // is 3. The value changes as soon as a track is added.
    return quint32(movie.tracks().size() + 1);
}

quint32 trackId(const Box* trak)
{
    // The cast is needed only because find() is not const; nothing is changed. The track itself
    // must not be null, while a missing or short header gives 1.
    const Box* tkhd = const_cast<Box*>(trak)->find("tkhd");
    if (!tkhd || tkhd->body.size() < 16)
        return 1;
    return quint32(uchar(tkhd->body[12])) << 24 | quint32(uchar(tkhd->body[13])) << 16 |
           quint32(uchar(tkhd->body[14])) << 8 | uchar(tkhd->body[15]);
}

void removeUserData(MovieFile& movie)
{
    // Drops the encoder's user data directly under "moov"; user data inside a track stays.
    movie.moov()->children.removeIf([](const Box& box) { return box.type == "udta"; });
}

void addTracks(MovieFile& movie, const QList<std::pair<const char*, QByteArray>>& tracks,
               const char* handler, const char* reference, bool quickTime)
{
    // The video track must exist, which reshape() checks before it calls this. Its number is read
    // once, while the next free number is worked out again for every added track, so two new
    // tracks get 3 and 4 after picture and sound.
    const quint32 video = trackId(movie.track("vide"));
    for (const auto& [format, entry] : tracks)
        movie.moov()->children.append(metadataTrack(movie, nextTrackId(movie), handler, format,
                                                    entry, reference, video, quickTime));
}

// The first video sample entry.
Box* videoEntry(MovieFile& movie)
{
    // Needs a video track; the result is null when the track has no sample description or an empty
    // one.
    Box* stsd = movie.track("vide")->find("mdia/minf/stbl/stsd");
    return stsd && !stsd->children.isEmpty() ? &stsd->children.first() : nullptr;
}

VideoFields baseFields(PhoneMovie kind, double seconds)
{
    VideoFields f;
    f.seconds = seconds;
    // The same instant as the local creation date that reshape() gives the iPhone kinds: 09:08:09
    // at +0200 is 07:08:09 UTC.
    f.creationTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    f.codec = QStringLiteral("libx264");
    f.audioCodec = QStringLiteral("aac");
    const auto hevc = [&] {
        f.codec = QStringLiteral("libx265");
        f.tag = QStringLiteral("hvc1");
    };
    switch (kind) {
    case PhoneMovie::iPhoneVideo:
        hevc();
        f.rotationDegrees = 90;
        break;
    case PhoneMovie::iPhoneLivePhoto:
        break;
    case PhoneMovie::iPhoneScreenRecording:
        // H.264 codes whole blocks of 16 by 16, so 100x74 is coded as 112x80 and the stream has to
        // carry a crop.
        f.width = 100;
        f.height = 74;
        f.audioCodec.clear();
        break;
    case PhoneMovie::androidCamera:
        // With the index ahead of the media, every box that reshape() adds to it pushes the media
        // back, and write() has to shift the chunk offsets.
        f.indexFirst = true;
        f.rotationDegrees = 270;
        break;
    case PhoneMovie::samsungCamera:
        hevc();
        f.rotationDegrees = 90;
        break;
    case PhoneMovie::pixelCamera:
        hevc();
        f.indexFirst = true;
        break;
    case PhoneMovie::goPro:
    case PhoneMovie::sonyCamera:
        // 96 is a multiple of 16 but 54 is not, so only the height needs cropping.
        f.width = 96;
        f.height = 54;
        break;
    case PhoneMovie::djiDrone: // cropped by the stream, as 2.7K is
        hevc();
        f.width = 100;
        f.height = 74;
        f.audioCodec.clear();
        break;
    case PhoneMovie::messenger:
        f.indexFirst = true;
        // Gives a movie without a creation date.
        f.creationTime.reset();
        break;
    case PhoneMovie::dolbyVision:
        hevc();
        break;
    case PhoneMovie::widePixels:
        f.pixelAspect = QStringLiteral("4/3");
        break;
    case PhoneMovie::widePixelsMpeg4:
        f.codec.clear();
        f.pixelAspect = QStringLiteral("4/3");
        break;
    case PhoneMovie::widePixelsHevc:
        hevc();
        f.pixelAspect = QStringLiteral("4/3");
        break;
    case PhoneMovie::containerTrimmed:
        break;
    }
    return f;
}

bool reshape(MovieFile& movie, PhoneMovie kind, const VideoFields& f)
{
    Box* moov = movie.moov();
    Box* video = movie.track("vide");
    // videoEntry() uses the video track without a test of its own, so the null check must come
    // first.
    if (!moov || !video || !videoEntry(movie))
        return false;
    switch (kind) {
    case PhoneMovie::iPhoneVideo:
    case PhoneMovie::iPhoneLivePhoto: {
        const bool live = kind == PhoneMovie::iPhoneLivePhoto;
        // Done while `video` is still valid: removing user data or adding tracks changes the list
        // that holds the track, and may move it.
        video->insertAfter("tkhd", apertures(f.width, f.height, f.width, f.height));
        removeUserData(movie);
        QList<std::pair<const char*, QByteArray>> tracks{
            {"mebx", appleMetadataEntry("com.apple.quicktime.detected-face")}};
        tracks.append({"mebx", appleMetadataEntry(live ? "com.apple.quicktime.still-image-time"
                                                       : "com.apple.quicktime.video-orientation")});
        addTracks(movie, tracks, "meta", "cdsc", true);
        QList<Item> items{
            text("com.apple.quicktime.location.accuracy.horizontal", "14.150647"),
            text("com.apple.quicktime.location.ISO6709", "+48.8584+002.2945+035.000/"),
            text("com.apple.quicktime.make", "Apple"),
            text("com.apple.quicktime.model", "iPhone 14 Pro"),
            text("com.apple.quicktime.software", "17.4.1"),
            text("com.apple.quicktime.creationdate", "2024-05-06T09:08:09+0200")};
        // Prepending makes the identifier key 1 and moves the others up by one; keyTable() assigns
        // the numbers afterwards, so names and values still match.
        if (live)
            items.prepend(text("com.apple.quicktime.content.identifier",
                               "5B1C2D3E-0000-4000-8000-000000000001"));
        moov->children.append(keyTable(items, true));
        return true;
    }
    case PhoneMovie::iPhoneScreenRecording:
        removeUserData(movie);
        moov->children.append(
            keyTable({text("com.apple.quicktime.software", "17.4.1"),
                      text("com.apple.quicktime.creationdate", "2024-05-06T09:08:09+0200")},
                     true));
        return true;
    case PhoneMovie::androidCamera:
    case PhoneMovie::pixelCamera:
        // The old user data goes first, so that the key table below is placed after the new "udta"
        // and the order becomes header, location, keys.
        removeUserData(movie);
        // The 18 is the length of the location text that follows: 8 characters of latitude, 9 of
        // longitude and the closing slash.
        moov->insertAfter("mvhd",
                          Box::node("udta", {Box::leaf("\xA9xyz", be16(18) + be16(0x15c7) +
                                                                      "+48.8584+002.2945/")}));
        moov->insertAfter("udta", keyTable({text("com.android.version", "14"),
                                            float32("com.android.capture.fps", 30.0f)},
                                           true));
        // The explicit length 36 counts the 34 characters and the zero byte at each end; as a C
        // string the entry would be empty.
        if (kind == PhoneMovie::pixelCamera)
            addTracks(movie, {{"mett", QByteArray("\0application/microvideo-meta-stream\0", 36)}},
                      "meta", nullptr, false);
        return true;
    case PhoneMovie::samsungCamera:
        removeUserData(movie);
        // "smta" is stored as a leaf, so its inner box goes in as finished bytes.
        moov->children.append(
            Box::node("udta", {Box::leaf("smta", zeros(4) + Box::leaf("saut", zeros(4)).bytes()),
                               Box::leaf("auth", zeros(6) + "Galaxy S23")}));
        return true;
    case PhoneMovie::goPro: {
        // A timescale of 30000 with 1001 units per frame is about 29.97 frames a second, counted
        // as 30 frames to the second.
        QByteArray timecode = zeros(4) + be32(0) + be32(30000) + be32(1001) + char(30) + '\0';
        // The time code track comes after the picture and the sound (adding it moves the boxes).
        video->insertAfter("tkhd",
                           Box::node("tref", {Box::leaf("tmcd", be32(nextTrackId(movie)))}));
        // This track must be the first one added, since the reference above already names the next
        // free number. After picture and sound it is 3, and the two metadata tracks take 4 and 5.
        addTracks(movie, {{"tmcd", timecode}}, "tmcd", nullptr, false);
        addTracks(movie, {{"gpmd", zeros(4)}, {"fdsc", zeros(8)}}, "meta", nullptr, false);
        removeUserData(movie);
        moov->children.append(Box::node(
            "udta", {Box::leaf("FIRM", "HD9.01.01.60.00"), Box::leaf("GPMF", zeros(64))}));
        return true;
    }
    case PhoneMovie::djiDrone:
        addTracks(movie, {{"djmd", zeros(4)}, {"dbgi", zeros(4)}}, "meta", nullptr, false);
        return true;
    case PhoneMovie::sonyCamera:
        addTracks(movie, {{"rtmd", zeros(8)}}, "meta", nullptr, false);
        // Goes in behind the first top-level box. Its 48 bytes (8 of header, 16 of identifier, 24
        // of zeros) push back a media box that follows, which write() makes up for. The insertion
        // may also move "moov", so the tracks are added before it.
        movie.boxes.insert(
            1,
            Box::leaf("uuid", QByteArray::fromHex("50524f46219c4d4a8c1a0e3e3a4d6c7b") + zeros(24)));
        return true;
    case PhoneMovie::messenger:
        return true;
    case PhoneMovie::dolbyVision: {
        // The sample entry is a leaf, so the extra configuration box is appended to its raw body,
        // behind what the encoder wrote there.
        Box* entry = videoEntry(movie);
        entry->type = "dvh1";
        // A Dolby Vision configuration of profile 8.1 beside the base layer's.
        entry->body +=
            Box::leaf("dvcC", QByteArray::fromHex("010010350000000000000000") + zeros(12)).bytes();
        return true;
    }
    case PhoneMovie::widePixels:
    case PhoneMovie::widePixelsMpeg4:
    case PhoneMovie::widePixelsHevc:
        return true; // the command writes the apertures and pixel shape itself
    case PhoneMovie::containerTrimmed: {
        // Within the last macroblock row: the decoder keeps the container's 40 rows.
        Box* entry = videoEntry(movie);
        // In a video sample entry the width stands at byte 24 and the height at byte 26, after 8
        // bytes common to all entries and 16 reserved ones. Only this field changes; the coded
        // stream keeps its full height.
        entry->body.replace(26, 2, be16(f.height - 8));
        return true;
    }
    }
    return false;
}

} // namespace

const QList<PhoneMovieKind>& phoneMovieKinds()
{
    static const QList<PhoneMovieKind> kinds{
        {PhoneMovie::iPhoneVideo, "iPhone video", "IMG_0001.MOV"},
        {PhoneMovie::iPhoneLivePhoto, "iPhone Live Photo movie", "IMG_0002.MOV"},
        {PhoneMovie::iPhoneScreenRecording, "iPhone screen recording",
         "RPReplay_Final1714979289.MP4"},
        {PhoneMovie::androidCamera, "Android camera", "VID_20240506_070809.mp4"},
        {PhoneMovie::samsungCamera, "Samsung camera", "20240506_070809.mp4"},
        {PhoneMovie::pixelCamera, "Pixel camera", "PXL_20240506_070809123.mp4"},
        {PhoneMovie::goPro, "GoPro", "GX010001.MP4"},
        {PhoneMovie::djiDrone, "DJI drone", "DJI_0001.MP4"},
        {PhoneMovie::sonyCamera, "Sony camera", "C0001.MP4"},
        {PhoneMovie::messenger, "messenger", "VID-20240506-WA0001.mp4"},
        {PhoneMovie::dolbyVision, "Dolby Vision", "VID_20240506_dv.mp4"},
        {PhoneMovie::widePixels, "wide pixels", "wide.mov"},
        {PhoneMovie::widePixelsMpeg4, "wide pixels, MPEG-4", "wide-mpeg4.mov"},
        {PhoneMovie::widePixelsHevc, "wide pixels, HEVC", "wide-hevc.mov"},
        {PhoneMovie::containerTrimmed, "trimmed by the container", "trimmed.mp4"},
    };
    return kinds;
}

bool writePhoneMovie(const QString& path, PhoneMovie kind, double seconds, int scale)
{
    // Scaling comes before both the encoding and the reshaping, so apertures and trimmed height
    // fit the real picture: 100x74 at scale 2 is 200x148 in both.
    VideoFields f = baseFields(kind, seconds);
    f.width *= scale;
    f.height *= scale;
    if (!writeVideo(path, f))
        return false;
    std::optional<MovieFile> movie = MovieFile::read(path);
    // The tests run in this order because reshape() needs a "moov", and a movie that could not be
    // reshaped must not be written back.
    if (!movie || !movie->moov() || !reshape(*movie, kind, f) || !movie->write(path))
        return false;
    if (kind == PhoneMovie::samsungCamera) {
        // Samsung's own trailer after the movie, which is no box.
        QFile file(path);
        // Appended after the tree is written, because write() puts out boxes only. The parts add
        // up to 16 + 4 + 8 + 4 = 32 bytes, and a shorter write counts as failure.
        if (!file.open(QIODevice::Append) ||
            file.write(zeros(16) + "SEFH" + zeros(8) + "SEFT") != 32)
            return false;
    }
    return true;
}

} // namespace orvanta::test
