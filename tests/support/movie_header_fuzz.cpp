/*
 * Fuzzes the movie header reader with device-like movies and checks each answer for sense and
 * repeatability. Seeds are written as full movies, parsed into boxes and put together again with
 * their media cut short. Every input goes through a memory file and is read twice: each answer
 * must pass the value checks before the two are compared. Inputs that hold are counted in a tally
 * that the summary later sorts by reason. A single input can also be checked on its own, without a
 * tally.
 */
#include "support/movie_header_fuzz.h"

#include "platform/movie_header.h"
#include "platform/regular_file.h"
#include "support/memory_file.h"
#include "support/movie_boxes.h"
#include "support/phone_movies.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>

namespace orvanta::test {

namespace {

constexpr qsizetype kMaxInput = 1 << 15;
constexpr qsizetype kMediaKept = 64; // of each seed's media, which the reader never reads

// The grammar the mutations splice in: box sizes and types, and the bytes that steer the
// parameter-set reader (start codes, emulation prevention, long exp-Golomb runs).
const char* const kWords[] = {"moov",
                              "mvhd",
                              "trak",
                              "tkhd",
                              "tapt",
                              "edts",
                              "tref",
                              "chap",
                              "mdia",
                              "mdhd",
                              "hdlr",
                              "minf",
                              "dinf",
                              "dref",
                              "url ",
                              "stbl",
                              "stsd",
                              "avc1",
                              "avc3",
                              "hvc1",
                              "hev1",
                              "dvh1",
                              "mp4v",
                              "avcC",
                              "hvcC",
                              "esds",
                              "pasp",
                              "mebx",
                              "tmcd",
                              "meta",
                              "keys",
                              "mdta",
                              "ilst",
                              "data",
                              "udta",
                              "mvex",
                              "moof",
                              "cmov",
                              "mdat",
                              "free",
                              "vide",
                              "soun",
                              "com.apple.quicktime.creationdate",
                              "creation_time",
                              "2024-05-06T07:08:09Z"};

QList<QByteArray> dictionary()
{
    // Box names go in as text. The others are binary and contain zero bytes, at which a C string
    // would end, so they are spelled in hex: "000003" becomes the three bytes 00 00 03.
    QList<QByteArray> words;
    for (const char* word : kWords)
        words.append(word);
    for (const char* hex : {"00000000", "00000001", "00000008", "ffffffff", "7fffffff",
                            "0000000100000000", "000003", "00000120", "000001b0", "ff", "80",
                            "0000000000", "01640028ffe1", "4001", "4201", "ffff0000"})
        words.append(QByteArray::fromHex(hex));
    return words;
}

// Filled by check() for inputs that held and read by the target's summary; both hold the same
// instance.
struct Tally {
    std::int64_t answered = 0;
    QHash<QString, std::int64_t> declined; // by the box named, without its details
};

// Durations are compared exactly, since equal bytes must give equal results. A NaN, which would
// differ even from itself, cannot get here because checkAnswer() has refused it first.
bool sameInfo(const VideoInfo& a, const VideoInfo& b)
{
    return a.duration == b.duration && a.hasVideoTrack == b.hasVideoTrack &&
           a.hasAudioTrack == b.hasAudioTrack && a.naturalSize == b.naturalSize &&
           a.rotationDegrees == b.rotationDegrees && a.creationDate == b.creationDate;
}

// What the import takes from an answer, each within what it can hold.
QString checkAnswer(const VideoInfo& info)
{
    if (!info.duration || !std::isfinite(*info.duration) || *info.duration <= 0)
        return QStringLiteral("an answer without a duration above 0");
    if (info.hasVideoTrack) {
        // Written as "not above 0" so that a NaN is refused too, which a test for "0 or less"
        // would let through. The upper limit also catches an infinite height.
        if (!info.naturalSize || !(info.naturalSize->width() > 0) ||
            !(info.naturalSize->height() > 0) || !std::isfinite(info.naturalSize->width()) ||
            info.naturalSize->width() > 1e9 || info.naturalSize->height() > 1e9)
            return QStringLiteral("a video track without a usable size");
    } else if (info.naturalSize) {
        return QStringLiteral("a size without a video track");
    }
    // Leaves just 0, 90, 180 and 270. The range tests are needed because -90 and 450 are also
    // multiples of 90.
    if (info.rotationDegrees % 90 != 0 || info.rotationDegrees < 0 || info.rotationDegrees >= 360)
        return QStringLiteral("a rotation of %1 degrees").arg(info.rotationDegrees);
    if (info.creationDate &&
        (!info.creationDate->isValid() || info.creationDate->timeSpec() != Qt::UTC))
        return QStringLiteral("a creation date that is not a valid UTC time");
    return {};
}

QString check(const QByteArray& input, const MemoryFile& memory, Tally* tally)
{
    const std::optional<QString> path = memory.holding(input);
    if (!path)
        return QStringLiteral("the input could not be put in memory");
    // Two layers: the outer optional is empty until the first read is done, the inner value is
    // that read's answer or its refusal. Hence `*first` is the outcome and `**first` the video's
    // facts.
    std::optional<std::expected<VideoInfo, QString>> first;
    for (int read = 0; read < 2; ++read) {
        // Opened anew for each read, so the second cannot depend on anything the first left in its
        // file object.
        const std::optional<RegularFile> file = RegularFile::open(*path);
        if (!file)
            return QStringLiteral("the input could not be opened");
        std::expected<VideoInfo, QString> info = readMovieHeader(*file);
        if (info) {
            if (const QString broke = checkAnswer(*info); !broke.isEmpty())
                return broke;
        } else if (info.error().isEmpty()) {
            // A refusal must carry a text, because the tally groups refusals by it.
            return QStringLiteral("declined without naming why");
        }
        if (!first) {
            first = std::move(info);
            continue;
        }
        // Whether both answered is compared first. Only then is it sound to look at the same side
        // of both, the facts or the error; otherwise a value would be taken from a refusal.
        if (first->has_value() != info.has_value() ||
            (info ? !sameInfo(**first, *info) : first->error() != info.error()))
            return QStringLiteral("two reads of the same bytes differ");
    }
    if (tally) {
        // The first read is always present here, since every other way out of the loop returns. A
        // refusal counts under the text before its first colon: "a: b" counts under "a", and a
        // text without a colon counts whole.
        if (*first)
            ++tally->answered;
        else
            ++tally->declined[first->error().section(QLatin1Char(':'), 0, 0)];
    }
    return {};
}

// The movies as devices write them, with their media cut to a few bytes.
QList<QByteArray> seeds()
{
    QTemporaryDir dir;
    QList<QByteArray> made;
    // All kinds share one path, so each movie is read back before the next replaces it. A kind
    // that cannot be written or parsed is skipped, which may leave the list empty.
    for (const PhoneMovie kind :
         {PhoneMovie::iPhoneVideo, PhoneMovie::iPhoneLivePhoto, PhoneMovie::androidCamera,
          PhoneMovie::goPro, PhoneMovie::djiDrone, PhoneMovie::widePixelsMpeg4,
          PhoneMovie::widePixelsHevc, PhoneMovie::containerTrimmed}) {
        const QString path = dir.filePath(QStringLiteral("seed.mov"));
        if (!writePhoneMovie(path, kind, 0.5))
            continue;
        std::optional<MovieFile> movie = MovieFile::read(path);
        if (!movie)
            continue;
        QByteArray bytes;
        for (MovieBox& box : movie->boxes) {
            // The parser does not open "mdat", so its body is the media itself. bytes() then
            // writes the smaller size, while the chunk offsets keep their old values because
            // MovieFile::write() is not used.
            if (box.type == "mdat")
                box.body.truncate(kMediaKept);
            bytes += box.bytes();
        }
        made.append(bytes);
    }
    return made;
}

} // namespace

QString checkMovieHeaderInput(const QByteArray& input)
{
    // A null tally turns counting off, and the memory file lasts only for this call.
    const MemoryFile memory;
    return check(input, memory, nullptr);
}

FuzzTarget movieHeaderFuzzTarget()
{
    FuzzTarget target;
    target.name = QStringLiteral("movie_header");
    target.seeds = seeds();
    target.dictionary = dictionary();
    target.maxInput = kMaxInput;
    // The closures outlive this function, so they own the memory file and the tally jointly. Each
    // input reuses the same memory file, which is emptied before it is filled.
    auto memory = std::make_shared<MemoryFile>();
    auto tally = std::make_shared<Tally>();
    target.check = [memory, tally](const QByteArray& input) {
        return check(input, *memory, tally.get());
    };
    target.summary = [tally] {
        // The count comes first in the pair so that sorting with `greater` puts the most frequent
        // reason on top. Equal counts fall back on the text in descending order: with 7 each,
        // "stsd" comes before "moov".
        QList<std::pair<std::int64_t, QString>> reasons;
        for (auto it = tally->declined.cbegin(); it != tally->declined.cend(); ++it)
            reasons.append({it.value(), it.key()});
        std::sort(reasons.begin(), reasons.end(), std::greater<>());
        QStringList top;
        // At most five reasons are printed; with fewer, all of them.
        for (qsizetype i = 0; i < std::min<qsizetype>(reasons.size(), 5); ++i)
            top.append(QStringLiteral("%1 %2").arg(reasons[i].second).arg(reasons[i].first));
        return QStringLiteral("%1 answered; declined most by: %2")
            .arg(tally->answered)
            .arg(top.join(QStringLiteral(", ")));
    };
    return target;
}

} // namespace orvanta::test
