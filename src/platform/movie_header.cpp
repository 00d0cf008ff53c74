#include "platform/movie_header.h"

#include "platform/coded_picture.h"
#include "platform/iso_boxes.h"
#include "platform/regular_file.h"

#include <QByteArrayView>
#include <QList>

#include <array>
#include <cmath>
#include <expected>
#include <initializer_list>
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
constexpr char kContentIdentifierKey[] = "com.apple.quicktime.content.identifier";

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

bool isOneOf(QByteArrayView format, std::initializer_list<const char*> formats)
{
    for (const char* known : formats)
        if (format == QByteArrayView(known, 4))
            return true;
    return false;
}

// Sample entries whose picture this reader reads from the parameter sets they carry, as the
// decoder does: H.264 and HEVC (Dolby Vision's included, whose base layer they are), MPEG-4.
bool isAvcFormat(QByteArrayView format)
{
    return isOneOf(format, {"avc1", "avc3", "dva1", "dvav"});
}
bool isHevcFormat(QByteArrayView format)
{
    return isOneOf(format, {"hvc1", "hev1", "dvh1", "dvhe"});
}

// Tracks beside the picture and sound that phones and cameras write, none of which the video
// library takes for a picture or a sound: timed metadata (Apple's, Android's, GoPro's, DJI's,
// Sony's), time codes, text and captions, motion data.
bool isKnownOtherFormat(QByteArrayView format)
{
    return isOneOf(format, {"mebx", "mett", "metx", "tmcd", "tx3g", "text", "c608", "gpmd", "fdsc",
                            "camm", "djmd", "dbgi", "rtmd"});
}

struct Track {
    QByteArray handler; // the media's handler: "vide", "soun", "meta", …
    QByteArray format;  // of the first sample entry
    int entries = 0;
    quint16 width = 0, height = 0; // the first visual sample entry's
    QByteArrayView configuration;  // its decoder configuration: avcC, hvcC or esds
    bool haveHeader = false;
    Matrix matrix{};
    bool mediaElsewhere = false;
};

struct Movie {
    // What only the library answers for, named by its box: the first such thing found.
    QString declined;
    bool unsupported() const { return !declined.isEmpty(); }
    void decline(const QString& why)
    {
        if (declined.isEmpty())
            declined = why;
    }
    bool haveHeader = false;
    int headerVersion = 0;
    std::int64_t timescale = 0;
    quint64 duration = 0;
    std::optional<std::int64_t> creationSeconds; // since 1970
    Matrix matrix = kIdentity;
    QList<Track> tracks;
    std::optional<QString> appleCreationDate; // the last such item, as written
    std::optional<QString> creationTime;      // likewise
    std::optional<QString> contentIdentifier; // of a Live Photo's movie
};

void readMovieHeaderBox(QByteArrayView body, Movie& movie)
{
    const auto full = fullBox(body);
    if (!full || full->first > 1 || !movie.tracks.isEmpty()) {
        movie.decline(QStringLiteral("mvhd: a version, or a place after the tracks, not read"));
        return;
    }
    const QByteArrayView b = full->second;
    const bool wide = full->first == 1;
    const qsizetype fixed = wide ? 28 : 16;
    if (b.size() < fixed + 16 + 36) {
        movie.decline(QStringLiteral("mvhd: cut short"));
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
            forEachBox(entry.body.sliced(78), [&](const Box& box) {
                if (box.type == "avcC" || box.type == "hvcC") {
                    track.configuration = box.body;
                } else if (box.type == "esds") {
                    if (const auto full = fullBox(box.body))
                        track.configuration = full->second;
                }
                return true;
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
            forEachBoxOf(box.body, "chap", [&](QByteArrayView) {
                movie.decline(QStringLiteral("tref/chap: chapter pictures"));
            });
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
        movie.decline(QStringLiteral("trak: a box that does not fit"));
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
                movie.decline(QStringLiteral("meta/keys: cut short"));
                return false;
            }
            const QByteArrayView b = full->second;
            const quint32 count = be32(b, 0);
            qsizetype at = 4;
            for (quint32 i = 0; i < count; ++i) {
                if (at + 8 > b.size()) {
                    movie.decline(QStringLiteral("meta/keys: cut short"));
                    return false;
                }
                const quint32 size = be32(b, at);
                if (size < 8 || size > quint64(b.size() - at) || b.sliced(at + 4, 4) != "mdta") {
                    movie.decline(QStringLiteral("meta/keys: a key that is not an mdta name"));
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
        if (key == kContentIdentifierKey) {
            if (const std::optional<QString> text = itemText(item.body); text && !text->isEmpty())
                movie.contentIdentifier = *text;
            return true;
        }
        const bool apple = key == kAppleCreationDateKey;
        if (!apple && key != kCreationTimeKey)
            return true;
        const std::optional<QString> text = itemText(item.body);
        // A form whose text only the library knows, or a date the header would still replace.
        if (!text || (!apple && !movie.haveHeader)) {
            movie.decline(QStringLiteral("meta/ilst: a date that is not text, or before mvhd"));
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
            if (!movie.haveHeader) // the tracks' turns are read against the movie's
                movie.decline(QStringLiteral("trak: before mvhd"));
            else
                readTrack(box.body, movie);
        } else if (box.type == "mvex" || box.type == "cmov") {
            movie.decline(box.type == "mvex" ? QStringLiteral("mvex: a movie in fragments")
                                             : QStringLiteral("cmov: a compressed header"));
        } else if (box.type == "meta") {
            readMetadata(box.body, movie);
        } else if (box.type == "udta") {
            forEachBoxOf(box.body, "meta", [&](QByteArrayView meta) { readMetadata(meta, movie); });
        }
        return !movie.unsupported();
    });
    if (!fits)
        movie.decline(QStringLiteral("moov: a box that does not fit"));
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

// The picture the decoder reports for a video track, from the parameter sets of its one sample
// entry.
std::expected<CodedPicture, QString> pictureOf(const Track& track)
{
    const QString format = QString::fromLatin1(track.format);
    if (track.entries != 1)
        return std::unexpected(QStringLiteral("stsd: %1 sample entries").arg(track.entries));
    if (track.configuration.isEmpty())
        return std::unexpected(QStringLiteral("stsd/%1: no decoder configuration").arg(format));
    if (isAvcFormat(track.format))
        return CodedPicture::fromAvcConfiguration(track.configuration,
                                                  QSize(track.width, track.height));
    if (isHevcFormat(track.format))
        return CodedPicture::fromHevcConfiguration(track.configuration);
    if (track.format == "mp4v")
        return CodedPicture::fromMpeg4Descriptor(track.configuration);
    return std::unexpected(QStringLiteral("stsd/%1: a picture only its decoder reads").arg(format));
}

std::expected<VideoInfo, QString> infoOf(const Movie& movie)
{
    if (movie.unsupported())
        return std::unexpected(movie.declined);
    if (!movie.haveHeader)
        return std::unexpected(QStringLiteral("mvhd: none"));
    if (movie.timescale <= 0 || movie.duration == 0 ||
        movie.duration >= (movie.headerVersion == 1 ? quint64(INT64_MAX) : quint64(UINT32_MAX)))
        return std::unexpected(QStringLiteral("mvhd: no duration"));

    VideoInfo info;
    // In whole microseconds, rounded, as the library keeps it.
    const auto micro = (__int128(movie.duration) * 1000000 + movie.timescale / 2) / movie.timescale;
    if (micro <= 0 || micro > INT64_MAX)
        return std::unexpected(QStringLiteral("mvhd: no duration"));
    info.duration = double(std::int64_t(micro)) / 1e6;

    for (const Track& track : movie.tracks) {
        if (track.mediaElsewhere)
            return std::unexpected(QStringLiteral("dref: media in another file"));
        if (track.handler == "soun") {
            info.hasAudioTrack = true;
            continue;
        }
        if (track.handler != "vide") {
            if (track.entries > 0 && !isKnownOtherFormat(track.format))
                return std::unexpected(QStringLiteral("stsd/%1: a %2 track of a kind not known")
                                           .arg(QString::fromLatin1(track.format),
                                                QString::fromLatin1(track.handler)));
            continue;
        }
        if (info.hasVideoTrack)
            continue; // the first video track describes the video
        if (!track.haveHeader)
            return std::unexpected(QStringLiteral("tkhd: none or cut short"));
        const std::expected<CodedPicture, QString> picture = pictureOf(track);
        if (!picture)
            return std::unexpected(picture.error());
        info.hasVideoTrack = true;
        // The sizes of the track header and its apertures ("tapt") are the container's own
        // and the library does not use them.
        info.naturalSize = QSizeF(picture->shownWidth(), picture->height);
        info.rotationDegrees = rotationDegrees(track.matrix, movie.matrix);
    }

    info.contentIdentifier = movie.contentIdentifier;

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

std::expected<VideoInfo, QString> readMovieHeader(const RegularFile& file)
{
    const std::int64_t size = file.size();
    const iso::ByteReader read = [&file](std::int64_t offset, qsizetype length) {
        return file.readAt(offset, length);
    };
    std::optional<iso::TopLevelBox> header;
    QString declined;
    bool first = true;
    iso::forEachTopLevelBox(read, size, kMaxTopLevelBoxes, [&](const iso::TopLevelBox& box) {
        if (first) {
            first = false;
            bool known = false;
            for (const char* type : {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot"})
                known = known || box.type == type;
            if (!known) {
                declined = QStringLiteral("not a movie");
                return false;
            }
        }
        if (box.type == "moof") {
            declined = QStringLiteral("moof: a movie in fragments");
            return false;
        }
        if (box.type != "moov")
            return true;
        header = box;
        return false;
    });
    if (!declined.isEmpty())
        return std::unexpected(declined);
    if (first)
        return std::unexpected(QStringLiteral("not a movie"));
    if (!header)
        return std::unexpected(QStringLiteral("moov: none found"));
    if (header->bodySize > kMaxMovieHeaderBytes)
        return std::unexpected(QStringLiteral("moov: too large"));
    const QByteArray bytes = file.readAt(header->bodyOffset, qsizetype(header->bodySize));
    if (bytes.size() != header->bodySize)
        return std::unexpected(QStringLiteral("moov: cut short"));
    Movie movie;
    readMovie(bytes, movie);
    return infoOf(movie);
}

} // namespace orvanta
