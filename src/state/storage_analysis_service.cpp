#include "state/storage_analysis_service.h"

#include "platform/volumes/mount_table.h"

#include <QDir>

#include <vector>

namespace orvanta {

void CategorySizes::add(const PhotoItem& item)
{
    switch (item.mediaType) {
    case PhotoItem::MediaType::image:
        (item.mediaSubtype == PhotoItem::MediaSubtype::screenshot ? screenshot : photo) +=
            item.fileSize;
        break;
    case PhotoItem::MediaType::video:
        video += item.fileSize;
        break;
    case PhotoItem::MediaType::livePhoto:
        livePhoto += item.fileSize;
        break;
    case PhotoItem::MediaType::unknown:
        other += item.fileSize;
        break;
    }
}

StorageInfo CategorySizes::appliedTo(StorageInfo info) const
{
    info.photoSize = photo;
    info.videoSize = video;
    info.screenshotSize = screenshot;
    info.livePhotoSize = livePhoto;
    info.otherSize = other;
    return info;
}

StorageAnalysisService::StorageAnalysisService(QStringList externalRoots)
    : m_roots(std::move(externalRoots))
{
}

std::optional<qsizetype> StorageAnalysisService::externalVolumeOf(const PhotoItem& item) const
{
    if (!item.fileURL || m_roots.isEmpty())
        return std::nullopt;
    return volumeIndexOf(item.fileURL->path(QUrl::FullyDecoded), m_roots);
}

StorageAnalysisService::Breakdown
StorageAnalysisService::breakdown(const QList<PhotoItem>& photos) const
{
    Breakdown result;
    result.perExternal.resize(m_roots.size());
    // Files per volume: slot 0 the boot volume, slot i + 1 external root i; and the order in
    // which the volumes were first met, for ties.
    std::vector<qsizetype> counts(static_cast<std::size_t>(m_roots.size()) + 1, 0);
    std::vector<qsizetype> firstMet(counts.size(), -1);
    qsizetype met = 0;
    for (const PhotoItem& item : photos) {
        result.all.add(item);
        const std::optional<qsizetype> external = externalVolumeOf(item);
        if (external)
            result.perExternal[*external].add(item);
        else
            result.boot.add(item);
        if (!item.fileURL)
            continue;
        const std::size_t slot = external ? static_cast<std::size_t>(*external) + 1 : 0;
        if (counts[slot]++ == 0)
            firstMet[slot] = met++;
    }
    std::optional<std::size_t> best;
    for (std::size_t slot = 0; slot < counts.size(); ++slot) {
        if (counts[slot] == 0)
            continue;
        if (!best || counts[slot] > counts[*best] ||
            (counts[slot] == counts[*best] && firstMet[slot] < firstMet[*best]))
            best = slot;
    }
    if (best)
        result.majorityVolume = static_cast<qsizetype>(*best) - 1;
    return result;
}

std::optional<QUrl> StorageAnalysisService::volumeURL(const QList<PhotoItem>& photos) const
{
    const std::optional<qsizetype> volume = breakdown(photos).majorityVolume;
    if (!volume)
        return std::nullopt;
    return QUrl::fromLocalFile(*volume < 0 ? QDir::homePath() : m_roots[*volume]);
}

StorageInfo StorageAnalysisService::analyze(const QList<PhotoItem>& photos) const
{
    const Breakdown sums = breakdown(photos);
    std::optional<QString> path;
    if (sums.majorityVolume && *sums.majorityVolume >= 0)
        path = m_roots[*sums.majorityVolume];
    return sums.all.appliedTo(StorageInfo::forVolume(path));
}

} // namespace orvanta
