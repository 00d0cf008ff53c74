#include "platform/movie_header.h"

#include "platform/iso_boxes.h"
#include "platform/regular_file.h"

#include <QByteArrayView>
#include <QList>

#include <array>
#include <cmath>
#include <numbers>

namespace orvanta {

namespace {

using iso::be16;
using iso::be32;
using iso::be64;
using iso::Box;
using iso::forEachBox;
using iso::fullBox;

// Calls `visit` with the body of each box of `type` among those laid in `bytes`.
template <class Visit>
void forEachBoxOf(QByteArrayView bytes, const char* type, Visit&& visit)
{
    forEachBox(bytes, [&](const Box& box) {
        if (box.type == type)
            visit(box.body);
        return true;
    });
}

// A long video's sample tables take a few megabytes; a larger header is left to the library.
constexpr qsizetype kMaxMovieHeaderBytes = qsizetype(32) << 20;
constexpr int kMaxTopLevelBoxes = 64;
constexpr std::int64_t kSecondsFrom1904To1970 = 2082844800;
constexpr char kAppleCreationDateKey[] = "com.apple.quicktime.creationdate";
// Where the video library itself keeps a movie's date; a key of that name in the movie's key
// table takes the place of the header's.
constexpr char kCreationTimeKey[] = "creation_time";

// 16.16, 16.16 and 2.30 fixed-point columns, as the boxes store them.
using Matrix = std::array<std::array<std::int32_t, 3>, 3>;
constexpr Matrix kIdentity{{{1 << 16, 0, 0}, {0, 1 << 16, 0}, {0, 0, 1 << 30}}};

bool readMatrix(QByteArrayView b, qsizetype at, Matrix& m)
{
    if (b.size() < at + 36)
        return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = std::int32_t(be32(b, at + (i * 3 + j) * 4));
    return true;
}

// Sample entries whose stored size is the picture's size, as the decoder then reports it.
bool isKnownVideoFormat(QByteArrayView format)
{
    for (const char* known : {"avc1", "avc3", "hvc1", "hev1", "mp4v"})
        if (format == QByteArrayView(known, 4))
            return true;
    return false;
}

// Tracks beside the picture and sound that phones and cameras write: timed metadata, time
// codes, text and captions, motion data.
bool isKnownOtherFormat(QByteArrayView format)
{
    for (const char* known : {"mebx", "tmcd", "tx3g", "text", "c608", "gpmd", "camm"})
        if (format == QByteArrayView(known, 4))
            return true;
    return false;
}

struct Track {
    QByteArray handler; // the media's handler: "vide", "soun", "meta", …
    QByteArray format;  // of the first sample entry
    int entries = 0;
    quint16 width = 0, height = 0; // the first visual sample entry's
    std::optional<std::pair<quint32, quint32>> pixelSpacing;
    bool haveHeader = false;
    Matrix matrix{};
    quint32 headerWidth = 0, headerHeight = 0; // 16.16
    bool mediaElsewhere = false;
};

struct Movie {
    bool unsupported = false; // something only the library answers for
    bool haveHeader = false;
    int headerVersion = 0;
    std::int64_t timescale = 0;
    quint64 duration = 0;
    std::optional<std::int64_t> creationSeconds; // since 1970
    Matrix matrix = kIdentity;
    QList<Track> tracks;
    std::optional<QString> appleCreationDate; // the last such item, as written
    std::optional<QString> creationTime;      // likewise
};

void readMovieHeaderBox(QByteArrayView body, Movie& movie)
{
    const auto full = fullBox(body);
    if (!full || full->first > 1 || !movie.tracks.isEmpty()) {
        movie.unsupported = true;
        return;
    }
    const QByteArrayView b = full->second;
    const bool wide = full->first == 1;
    const qsizetype fixed = wide ? 28 : 16;
    if (b.size() < fixed + 16 + 36) {
        movie.unsupported = true;
        return;
    }
    std::int64_t created = 0;
    if (wide) {
        created = std::int64_t(be64(b, 0));
        movie.timescale = std::int32_t(be32(b, 16));
        movie.duration = be64(b, 20);
        if (created < 0)
            created = 0;
    } else {
        created = be32(b, 0);
        movie.timescale = std::int32_t(be32(b, 8));
        movie.duration = be32(b, 12);
        // Some writers store seconds since 1970 here.
        if (created > 0 && created < kSecondsFrom1904To1970)
            created += kSecondsFrom1904To1970;
    }
    if (created != 0)
        movie.creationSeconds = created - kSecondsFrom1904To1970;
    readMatrix(b, fixed + 16, movie.matrix);
    movie.headerVersion = full->first;
    movie.haveHeader = true;
}

void readTrackHeader(QByteArrayView body, Track& track)
{
    const auto full = fullBox(body);
    if (!full || full->first > 1)
        return;
    const QByteArrayView b = full->second;
    const qsizetype matrixAt = (full->first == 1 ? 32 : 20) + 16;
    if (!readMatrix(b, matrixAt, track.matrix) || b.size() < matrixAt + 44)
        return;
    track.headerWidth = be32(b, matrixAt + 36);
    track.headerHeight = be32(b, matrixAt + 40);
    track.haveHeader = true;
}

void readSampleDescriptions(QByteArrayView body, Track& track)
{
    const auto full = fullBox(body);
    if (!full || full->second.size() < 4)
        return;
    track.entries = int(be32(full->second, 0));
    forEachBox(full->second.sliced(4), [&](const Box& entry) {
        track.format = entry.type.toByteArray();
        // A visual entry: 8 bytes of every entry, then 70 of its own, then its boxes.
        if (entry.body.size() >= 78) {
            track.width = be16(entry.body, 24);
            track.height = be16(entry.body, 26);
            forEachBoxOf(entry.body.sliced(78), "pasp", [&](QByteArrayView pasp) {
                if (pasp.size() >= 8)
                    track.pixelSpacing = std::pair(be32(pasp, 0), be32(pasp, 4));
            });
        }
        return false; // the first entry describes the track
    });
}

void readDataReferences(QByteArrayView body, Track& track)
{
    const auto full = fullBox(body);
    if (!full || full->second.size() < 4)
        return;
    forEachBox(full->second.sliced(4), [&](const Box& reference) {
        // Flag 1: the media is in this file.
        if (reference.body.size() < 4 || !(be32(reference.body, 0) & 1))
            track.mediaElsewhere = true;
        return true;
    });
}

void readMediaInformation(QByteArrayView minf, Track& track)
{
    forEachBoxOf(minf, "dinf", [&](QByteArrayView dinf) {
        forEachBoxOf(dinf, "dref", [&](QByteArrayView dref) { readDataReferences(dref, track); });
    });
    forEachBoxOf(minf, "stbl", [&](QByteArrayView stbl) {
        forEachBoxOf(stbl, "stsd",
                     [&](QByteArrayView stsd) { readSampleDescriptions(stsd, track); });
    });
}

void readTrack(QByteArrayView body, Movie& movie)
{
    Track track;
    const bool fits = forEachBox(body, [&](const Box& box) {
        if (box.type == "tkhd") {
            readTrackHeader(box.body, track);
        } else if (box.type == "tref") {
            // A chapter track's pictures show as cover art, not as the video.
            forEachBoxOf(box.body, "chap", [&](QByteArrayView) { movie.unsupported = true; });
        } else if (box.type == "mdia") {
            forEachBoxOf(box.body, "hdlr", [&](QByteArrayView hdlr) {
                if (const auto full = fullBox(hdlr); full && full->second.size() >= 8)
                    track.handler = full->second.sliced(4, 4).toByteArray();
            });
            forEachBoxOf(box.body, "minf",
                         [&](QByteArrayView minf) { readMediaInformation(minf, track); });
        }
        return true;
    });
    if (!fits)
        movie.unsupported = true;
    movie.tracks.append(track);
}

// The text of a metadata item: a "data" box of UTF-8, up to its first NUL.
std::optional<QString> itemText(QByteArrayView item)
{
    if (item.size() < 16 || item.sliced(4, 4) != "data")
        return std::nullopt;
    const quint32 size = be32(item, 0);
    if (size < 16 || size > quint64(item.size()) || be32(item, 8) != 1)
        return std::nullopt;
    QByteArrayView text = item.sliced(16, size - 16);
    if (const qsizetype nul = text.indexOf('\0'); nul >= 0)
        text = text.first(nul);
    return QString::fromUtf8(text);
}

// A metadata box: the items of a QuickTime "mdta" list are named by its own key table.
void readMetadata(QByteArrayView body, Movie& movie)
{
    // QuickTime's has no version and flags before its boxes; the ISO one has.
    if (!(body.size() >= 8 && body.sliced(4, 4) == "hdlr"))
        body = body.size() >= 4 ? body.sliced(4) : QByteArrayView();
    QByteArray handler;
    QList<QByteArray> keys;
    QByteArrayView items;
    forEachBox(body, [&](const Box& box) {
        if (box.type == "hdlr") {
            if (const auto full = fullBox(box.body); full && full->second.size() >= 8)
                handler = full->second.sliced(4, 4).toByteArray();
        } else if (box.type == "keys") {
            const auto full = fullBox(box.body);
            if (!full || full->second.size() < 4) {
                movie.unsupported = true;
                return false;
            }
            const QByteArrayView b = full->second;
            const quint32 count = be32(b, 0);
            qsizetype at = 4;
            for (quint32 i = 0; i < count; ++i) {
                if (at + 8 > b.size()) {
                    movie.unsupported = true;
                    return false;
                }
                const quint32 size = be32(b, at);
                if (size < 8 || size > quint64(b.size() - at) || b.sliced(at + 4, 4) != "mdta") {
                    movie.unsupported = true;
                    return false;
                }
                QByteArrayView key = b.sliced(at + 8, size - 8);
                if (const qsizetype nul = key.indexOf('\0'); nul >= 0)
                    key = key.first(nul);
                keys.append(key.toByteArray());
                at += size;
            }
        } else if (box.type == "ilst") {
            items = box.body;
        }
        return true;
    });
    if (handler != "mdta" || items.isEmpty())
        return;
    forEachBox(items, [&](const Box& item) {
        const quint32 index = be32(item.type, 0);
        if (index < 1 || index > quint32(keys.size()))
            return true;
        const QByteArray& key = keys[index - 1];
        const bool apple = key == kAppleCreationDateKey;
        if (!apple && key != kCreationTimeKey)
            return true;
        const std::optional<QString> text = itemText(item.body);
        // A form whose text only the library knows, or a date the header would still replace.
        if (!text || (!apple && !movie.haveHeader)) {
            movie.unsupported = true;
            return false;
        }
        (apple ? movie.appleCreationDate : movie.creationTime) = *text;
        return true;
    });
}

void readMovie(QByteArrayView body, Movie& movie)
{
    const bool fits = forEachBox(body, [&](const Box& box) {
        if (box.type == "mvhd") {
            if (!movie.haveHeader)
                readMovieHeaderBox(box.body, movie);
        } else if (box.type == "trak") {
            if (!movie.haveHeader)
                movie.unsupported = true; // the tracks' turns are read against the movie's
            else
                readTrack(box.body, movie);
        } else if (box.type == "mvex" || box.type == "cmov") {
            movie.unsupported = true; // fragments, or a compressed header
        } else if (box.type == "meta") {
            readMetadata(box.body, movie);
        } else if (box.type == "udta") {
            forEachBoxOf(box.body, "meta", [&](QByteArrayView meta) { readMetadata(meta, movie); });
        }
        return !movie.unsupported;
    });
    if (!fits)
        movie.unsupported = true;
}

// The clockwise quarter turns of a track, from its matrix after the movie's.
int rotationDegrees(const Matrix& track, const Matrix& movie)
{
    Matrix m{};
    constexpr int shift[3] = {16, 16, 30};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            std::int64_t sum = 0;
            for (int e = 0; e < 3; ++e)
                sum += (std::int64_t(track[i][e]) * movie[e][j]) >> shift[e];
            m[i][j] = std::int32_t(sum);
        }
    if (m == kIdentity)
        return 0;
    const double a = m[0][0] / 65536.0, b = m[0][1] / 65536.0;
    const double c = m[1][0] / 65536.0, d = m[1][1] / 65536.0;
    const double scaleA = std::hypot(a, c), scaleB = std::hypot(b, d);
    if (scaleA == 0 || scaleB == 0)
        return 0;
    const double clockwise = std::atan2(b / scaleB, a / scaleA) * 180 / std::numbers::pi;
    const long quarter = std::lround(clockwise / 90.0);
    return int(((quarter % 4) + 4) % 4) * 90;
}

std::optional<VideoInfo> infoOf(const Movie& movie)
{
    if (movie.unsupported || !movie.haveHeader || movie.timescale <= 0 || movie.duration == 0 ||
        movie.duration >= (movie.headerVersion == 1 ? quint64(INT64_MAX) : quint64(UINT32_MAX)))
        return std::nullopt;

    VideoInfo info;
    // In whole microseconds, rounded, as the library keeps it.
    const auto micro = (__int128(movie.duration) * 1000000 + movie.timescale / 2) / movie.timescale;
    if (micro <= 0 || micro > INT64_MAX)
        return std::nullopt;
    info.duration = double(std::int64_t(micro)) / 1e6;

    for (const Track& track : movie.tracks) {
        if (track.mediaElsewhere)
            return std::nullopt;
        if (track.handler == "soun") {
            info.hasAudioTrack = true;
            continue;
        }
        if (track.handler != "vide") {
            if (track.entries > 0 && !isKnownOtherFormat(track.format))
                return std::nullopt;
            continue;
        }
        if (info.hasVideoTrack)
            continue; // the first video track describes the video
        if (track.entries != 1 || !isKnownVideoFormat(track.format) || track.width == 0 ||
            track.height == 0 || !track.haveHeader)
            return std::nullopt;
        // Pixels that are not square are known only to the decoder: the stored size is then
        // not what it reports.
        if (track.pixelSpacing && track.pixelSpacing->first != track.pixelSpacing->second)
            return std::nullopt;
        if (track.headerWidth > 0 && track.headerHeight > 0) {
            const double shown = double(track.headerWidth) / track.headerHeight;
            const double stored = double(track.width) / track.height;
            if (std::abs(shown - stored) > 0.01 * stored)
                return std::nullopt;
        }
        info.hasVideoTrack = true;
        info.naturalSize = QSizeF(track.width, track.height);
        info.rotationDegrees = rotationDegrees(track.matrix, movie.matrix);
    }

    // The first of the dates that is written at all decides, as with the library.
    const auto written = [](const std::optional<QString>& text) {
        return text && !text->trimmed().isEmpty();
    };
    if (written(movie.appleCreationDate)) {
        info.creationDate = movieDateFromText(movie.appleCreationDate->trimmed());
    } else if (movie.creationTime) {
        if (written(movie.creationTime))
            info.creationDate = movieDateFromText(movie.creationTime->trimmed());
    } else if (movie.creationSeconds) {
        const QDateTime date = QDateTime::fromSecsSinceEpoch(*movie.creationSeconds, Qt::UTC);
        // Written as text with a four-digit year, or not at all.
        if (date.isValid() && date.date().year() >= 1000 && date.date().year() <= 9999)
            info.creationDate = date;
    }
    return info;
}

} // namespace

std::optional<QDateTime> movieDateFromText(const QString& text)
{
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

std::optional<VideoInfo> readMovieHeader(const RegularFile& file)
{
    const std::int64_t size = file.size();
    const iso::ByteReader read = [&file](std::int64_t offset, qsizetype length) {
        return file.readAt(offset, length);
    };
    std::optional<iso::TopLevelBox> header;
    bool first = true;
    bool known = true;
    iso::forEachTopLevelBox(read, size, kMaxTopLevelBoxes, [&](const iso::TopLevelBox& box) {
        if (first) {
            first = false;
            known = false;
            for (const char* type : {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot"})
                known = known || box.type == type;
            if (!known)
                return false;
        }
        if (box.type == "moof") {
            known = false; // a fragmented movie
            return false;
        }
        if (box.type != "moov")
            return true;
        header = box;
        return false;
    });
    if (!known || !header || header->bodySize > kMaxMovieHeaderBytes)
        return std::nullopt;
    const QByteArray bytes = file.readAt(header->bodyOffset, qsizetype(header->bodySize));
    if (bytes.size() != header->bodySize)
        return std::nullopt;
    Movie movie;
    readMovie(bytes, movie);
    return infoOf(movie);
}

} // namespace orvanta
