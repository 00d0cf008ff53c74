#include "organizer/raw_pair_service.h"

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

QList<RawJpegPair> RAWPairService::pairRawAndJpeg(QList<FileAnalysis>& files) const
{
    const QList<FileAnalysis>& all = files;
    std::vector<qsizetype> raws;
    std::vector<qsizetype> companions;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString extension = all[i].fileExtension.toLower();
        if (rawExtensions.contains(extension))
            raws.push_back(i);
        else if (jpegExtensions.contains(extension))
            companions.push_back(i);
    }
    if (raws.empty() || companions.empty())
        return {};

    QHash<QString, std::vector<qsizetype>> byName;
    byName.reserve(qsizetype(companions.size()));
    for (qsizetype i : companions)
        byName[baseNameKey(all[i])].push_back(i);

    // The time index is only needed when a RAW file misses by name; built on first use.
    CameraNameCache cameras;
    std::optional<QHash<TimeKey, std::vector<qsizetype>>> byTime;
    auto timeIndex = [&]() -> const QHash<TimeKey, std::vector<qsizetype>>& {
        if (!byTime) {
            byTime.emplace();
            for (qsizetype i : companions)
                if (auto key = timeKey(all[i], cameras))
                    (*byTime)[*key].push_back(i);
        }
        return *byTime;
    };

    QSet<QUuid> pairedCompanions;
    QList<RawJpegPair> pairs;
    pairs.reserve(qsizetype(std::min(raws.size(), companions.size())));
    preferHugePages(pairs.constData(), std::size_t(pairs.capacity()) * sizeof(RawJpegPair));
    auto makePair = [&](qsizetype raw, qsizetype companion) {
        pairs.append(RawJpegPair{all[raw], all[companion]});
        pairedCompanions.insert(all[companion].id);
    };

    for (qsizetype raw : raws) {
        const FileAnalysis& file = all[raw];
        if (auto named = byName.constFind(baseNameKey(file)); named != byName.constEnd()) {
            const std::vector<qsizetype>& list = named.value();
            qsizetype candidate = list.front();
            if (list.size() > 1) {
                const QString folder = folderText(file.sourceURL);
                for (qsizetype i : list) {
                    if (folderText(all[i].sourceURL) == folder) {
                        candidate = i;
                        break;
                    }
                }
            }
            if (!pairedCompanions.contains(all[candidate].id)) {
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
            if (!pairedCompanions.contains(all[i].id)) {
                makePair(raw, i);
                break;
            }
        }
    }

    // The first pair of each id decides its partner.
    QHash<QUuid, QUrl> rawPartner;
    QHash<QUuid, QUrl> companionPartner;
    for (const RawJpegPair& pair : pairs) {
        if (!rawPartner.contains(pair.raw.id))
            rawPartner.insert(pair.raw.id, pair.jpeg.sourceURL);
        if (!companionPartner.contains(pair.jpeg.id))
            companionPartner.insert(pair.jpeg.id, pair.raw.sourceURL);
    }
    for (FileAnalysis& file : files) {
        if (auto it = rawPartner.constFind(file.id); it != rawPartner.constEnd())
            file.rawPairURL = it.value();
        if (auto it = companionPartner.constFind(file.id); it != companionPartner.constEnd())
            file.rawPairURL = it.value();
    }
    return pairs;
}

} // namespace orvanta
