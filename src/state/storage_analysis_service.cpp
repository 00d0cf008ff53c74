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
    const QStringList& roots = m_roots;

    Breakdown result;
    result.perExternal.resize(m_roots.size());
    // Files per volume (slot 0 the boot volume, slot i + 1 external root i) and the position of
    // the first of them, for ties.
    std::vector<qsizetype> files(static_cast<std::size_t>(roots.size()) + 1, 0);
    std::vector<qsizetype> firstFile(files.size(), -1);
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const PhotoItem& item = photos[i];
        result.all.add(item);
        std::optional<qsizetype> external;
        if (item.fileURL && !roots.isEmpty())
            external = volumeIndexOf(item.fileURL->path(QUrl::FullyDecoded), roots);
        if (external)
            result.perExternal[*external].add(item);
        else
            result.boot.add(item);
        if (!item.fileURL)
            continue;
        const std::size_t slot = external ? static_cast<std::size_t>(*external) + 1 : 0;
        if (files[slot]++ == 0)
            firstFile[slot] = i;
    }
    std::optional<std::size_t> best;
    for (std::size_t slot = 0; slot < files.size(); ++slot) {
        if (files[slot] == 0)
            continue;
        if (!best || files[slot] > files[*best] ||
            (files[slot] == files[*best] && firstFile[slot] < firstFile[*best]))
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
