#include "organizer/raw_pair_service.h"

#include "common/parallel_chunks.h"
#include "platform/heap_trim.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace orvanta {

namespace {

QString baseNameKey(const FileAnalysis& file)
{
    const qsizetype dot = file.filename.lastIndexOf(u'.');
    return (dot < 0 ? file.filename : file.filename.left(dot)).toLower();
}

// The folder part of a URL's text, as the URL would read with its last component removed.
QString folderText(const QUrl& url)
{
    const QString text = url.toString();
    const qsizetype slash = text.lastIndexOf(u'/');
    return slash < 0 ? QString() : text.left(slash + 1);
}

// The per-record steps are cache misses on each record's strings; they overlap only across
// cores, once each thread has enough of them.
constexpr std::size_t kPerThread = 4096;

using TimeKey = std::pair<qint64, QString>; // whole seconds since 1970, camera short name

std::optional<TimeKey> timeKey(const FileAnalysis& file, CameraNameCache& cameras)
{
    if (!file.exifDateTimeOriginal)
        return std::nullopt;
    // Whole seconds, the fraction cut toward zero.
    const qint64 seconds = file.exifDateTimeOriginal->toMSecsSinceEpoch() / 1000;
    return TimeKey{seconds, cameras.shortName(file)};
}

} // namespace

RAWPairService::RAWPairService(QSet<QString> raw, QSet<QString> jpeg)
    : rawExtensions(std::move(raw))
    , jpegExtensions(std::move(jpeg))
{
}

// A record's id is a fresh UUID given by the scan, so within one list its index stands for it:
// the paired sets and the marking work on indexes.
QList<RawJpegPair> RAWPairService::pairRawAndJpeg(QList<FileAnalysis>& files) const
{
    FileAnalysis* records = files.data(); // detached once, before any thread reads it
    const qsizetype count = files.size();
    std::vector<qsizetype> raws;
    std::vector<qsizetype> companions;
    for (qsizetype i = 0; i < count; ++i) {
        const QString extension = records[i].fileExtension.toLower();
        if (rawExtensions.contains(extension))
            raws.push_back(i);
        else if (jpegExtensions.contains(extension))
            companions.push_back(i);
    }
    if (raws.empty() || companions.empty())
        return {};

    // Name keys of both sides, worked out in parallel; keys[i] belongs to records[i].
    std::vector<QString> keys(static_cast<std::size_t>(count));
    std::vector<qsizetype> sides;
    sides.reserve(raws.size() + companions.size());
    sides.insert(sides.end(), raws.begin(), raws.end());
    sides.insert(sides.end(), companions.begin(), companions.end());
    inParallelChunks(sides.size(), kPerThread, [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            keys[std::size_t(sides[k])] = baseNameKey(records[sides[k]]);
    });

    // Name index: each key's first and last companion, the rest chained in list order.
    QHash<QString, std::pair<qsizetype, qsizetype>> byName;
    byName.reserve(qsizetype(companions.size()));
    std::vector<qsizetype> nextByName(std::size_t(count), -1);
    for (qsizetype i : companions) {
        const auto it = byName.find(keys[std::size_t(i)]);
        if (it == byName.end()) {
            byName.insert(keys[std::size_t(i)], {i, i});
            continue;
        }
        nextByName[std::size_t(it->second)] = i;
        it->second = i;
    }

    // The time index is only needed when a RAW file misses by name; built on first use.
    CameraNameCache cameras;
    std::optional<QHash<TimeKey, std::vector<qsizetype>>> byTime;
    auto timeIndex = [&]() -> const QHash<TimeKey, std::vector<qsizetype>>& {
        if (!byTime) {
            byTime.emplace();
            for (qsizetype i : companions)
                if (auto key = timeKey(records[i], cameras))
                    (*byTime)[*key].push_back(i);
        }
        return *byTime;
    };

    std::vector<bool> pairedCompanion(std::size_t(count), false);
    std::vector<std::pair<qsizetype, qsizetype>> made; // (raw, companion), in the order made
    made.reserve(std::min(raws.size(), companions.size()));
    auto makePair = [&](qsizetype raw, qsizetype companion) {
        made.emplace_back(raw, companion);
        pairedCompanion[std::size_t(companion)] = true;
    };

    for (qsizetype raw : raws) {
        const FileAnalysis& file = records[raw];
        if (auto named = byName.constFind(keys[std::size_t(raw)]); named != byName.constEnd()) {
            qsizetype candidate = named->first;
            if (named->first != named->second) {
                const QString folder = folderText(file.sourceURL);
                for (qsizetype i = named->first; i >= 0; i = nextByName[std::size_t(i)]) {
                    if (folderText(records[i].sourceURL) == folder) {
                        candidate = i;
                        break;
                    }
                }
            }
            if (!pairedCompanion[std::size_t(candidate)]) {
                makePair(raw, candidate);
                continue;
            }
        }
        const auto key = timeKey(file, cameras);
        if (!key)
            continue;
        const auto& index = timeIndex();
        const auto timed = index.constFind(*key);
        if (timed == index.constEnd())
            continue;
        for (qsizetype i : timed.value()) {
            if (!pairedCompanion[std::size_t(i)]) {
                makePair(raw, i);
                break;
            }
        }
    }
    if (made.empty())
        return {};

    // Each record is in at most one pair, so the thread that copies a pair's records is the
    // only one that marks them, and it copies before it marks.
    QList<RawJpegPair> pairs;
    pairs.reserve(qsizetype(made.size()));
    preferHugePages(pairs.constData(), std::size_t(pairs.capacity()) * sizeof(RawJpegPair));
    pairs.resize(qsizetype(made.size()));
    RawJpegPair* out = pairs.data();
    inParallelChunks(made.size(), kPerThread, [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            const auto [raw, companion] = made[k];
            out[k].raw = records[raw];
            out[k].jpeg = records[companion];
            records[raw].rawPairURL = records[companion].sourceURL;
            records[companion].rawPairURL = records[raw].sourceURL;
        }
    });
    return pairs;
}

} // namespace orvanta
