/*
 * Adds up photo bytes by kind and by volume, and finds the volume that holds most of the files.
 * Both analyze and volumeURL rest on breakdown, which sums stretches of the list separately,
 * possibly on several threads, and then merges them in list order. Positions in the root list
 * index the per-volume sums, so the roots stay as given at construction.
 */
#include "state/storage_analysis_service.h"

#include "common/shared_stretches.h"
#include "platform/volumes/mount_table.h"

#include <QDir>

#include <vector>

namespace orvanta {

void CategorySizes::add(const PhotoItem& item)
{
    // The subtype matters for images alone: a video goes to the video sum whatever its subtype.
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

// Works on its own copy, so capacity, volume name and recoverable space pass through unchanged.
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
    // Without external roots the answer is known, which saves decoding the path.
    if (!item.fileURL || m_roots.isEmpty())
        return std::nullopt;
    return volumeIndexOf(item.fileURL->path(QUrl::FullyDecoded), m_roots);
}

namespace {

// The sums of one stretch of the list. Files per volume: slot 0 the boot volume, slot i + 1
// external root i, with the position of the first file met on each.
struct StretchSums {
    CategorySizes all;
    CategorySizes boot;
    std::vector<CategorySizes> external;
    std::vector<qsizetype> files;
    std::vector<qsizetype> firstFile;
};

void add(CategorySizes& into, const CategorySizes& from)
{
    into.photo += from.photo;
    into.video += from.video;
    into.screenshot += from.screenshot;
    into.livePhoto += from.livePhoto;
    into.other += from.other;
}

// Long lists are summed in stretches of this many photos, shared with up to kHelpers threads.
constexpr qsizetype kStretch = 4096;
constexpr int kHelpers = 3;

} // namespace

StorageAnalysisService::Breakdown
StorageAnalysisService::breakdown(const QList<PhotoItem>& photos) const
{
    // One slot more than there are roots, for the boot volume: two roots give slots 0 to 2.
    const std::size_t slots = static_cast<std::size_t>(m_roots.size()) + 1;
    const qsizetype stretches = stretchCount(photos.size(), kStretch);
    std::vector<StretchSums> sums(static_cast<std::size_t>(stretches));
    forEachStretch(
        photos.size(), kStretch, kHelpers, [&](qsizetype k, qsizetype begin, qsizetype end) {
            // Each stretch writes to its own element alone, so the threads need no lock.
            StretchSums& part = sums[static_cast<std::size_t>(k)];
            // The vectors start empty and must be sized before the loop indexes them; `external`
            // has no boot slot and is one shorter.
            part.external.assign(slots - 1, CategorySizes{});
            part.files.assign(slots, 0);
            part.firstFile.assign(slots, -1);
            for (qsizetype i = begin; i < end; ++i) {
                const PhotoItem& item = photos[i];
                part.all.add(item);
                std::optional<qsizetype> external;
                if (item.fileURL && !m_roots.isEmpty())
                    external = volumeIndexOf(item.fileURL->path(QUrl::FullyDecoded), m_roots);
                if (external)
                    part.external[static_cast<std::size_t>(*external)].add(item);
                else
                    part.boot.add(item);
                // A photo without a file has added its bytes to the boot sums by now, but has no
                // say in which volume holds most files.
                if (!item.fileURL)
                    continue;
                const std::size_t slot = external ? static_cast<std::size_t>(*external) + 1 : 0;
                // A count of 0 before the increment marks the first file. `i` is a position in the
                // whole list, so positions from different stretches can be compared.
                if (part.files[slot]++ == 0)
                    part.firstFile[slot] = i;
            }
        });

    Breakdown result;
    result.perExternal.resize(m_roots.size());
    std::vector<qsizetype> files(slots, 0);
    std::vector<qsizetype> firstFile(slots, -1);
    // The merge must go in list order: the first position found for a slot is then also its
    // smallest, and later stretches leave it alone.
    for (qsizetype k = 0; k < stretches; ++k) {
        const StretchSums& part = sums[static_cast<std::size_t>(k)];
        add(result.all, part.all);
        add(result.boot, part.boot);
        for (std::size_t v = 0; v + 1 < slots; ++v)
            add(result.perExternal[static_cast<qsizetype>(v)], part.external[v]);
        for (std::size_t slot = 0; slot < slots; ++slot) {
            files[slot] += part.files[slot];
            if (firstFile[slot] < 0)
                firstFile[slot] = part.firstFile[slot];
        }
    }
    // Most files wins; a tie goes to the volume met first.
    std::optional<std::size_t> best;
    for (std::size_t slot = 0; slot < slots; ++slot) {
        if (files[slot] == 0)
            continue;
        // With counts 5, 7, 7 and first positions 0, 9, 2, slot 1 beats slot 0 on count, then slot
        // 2 beats slot 1 on position, and the result is root 1.
        if (!best || files[slot] > files[*best] ||
            (files[slot] == files[*best] && firstFile[slot] < firstFile[*best]))
            best = slot;
    }
    // Slots become root positions by subtracting one, so the boot slot turns into -1.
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
    // The path stays absent both for the boot volume and when no photo has a file; forVolume then
    // asks about the home folder. The category sizes cover all photos, including those on other
    // volumes.
    if (sums.majorityVolume && *sums.majorityVolume >= 0)
        path = m_roots[*sums.majorityVolume];
    return sums.all.appliedTo(StorageInfo::forVolume(path));
}

} // namespace orvanta
