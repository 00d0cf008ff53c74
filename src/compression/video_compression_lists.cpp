/*
 * Derives from a photo list its videos, their totals and the lists of what a preset would still
 * compress. Setters store an input and mark what depends on it as stale; the const readers rebuild
 * a stale list when next asked. The chain runs from the videos to the compressible ones to the
 * selected ones with their savings, so a stale compressible list makes the selected one stale too.
 * Codecs and the selection are kept by id and outlive a new photo list.
 */
#include "compression/video_compression_lists.h"

#include <algorithm>

namespace orvanta {

QList<PhotoItem> VideoCompressionLists::sortedVideos(const QList<PhotoItem>& photos)
{
    QList<PhotoItem> videos;
    for (const PhotoItem& item : photos)
        if (item.mediaType == PhotoItem::MediaType::video)
            videos.append(item);
    std::stable_sort(videos.begin(), videos.end(), [](const PhotoItem& a, const PhotoItem& b) {
        return a.fileSize > b.fileSize;
    });
    return videos;
}

bool VideoCompressionLists::isAlreadyProcessed(const PhotoItem& item)
{
    return item.fileName.contains(QLatin1String("_compressed"), Qt::CaseSensitive);
}

bool VideoCompressionLists::isHEVC(const std::optional<QString>& codec)
{
    return codec && (*codec == QLatin1String("hvc1") || *codec == QLatin1String("hev1"));
}

bool VideoCompressionLists::isCompressible(const PhotoItem& item, CompressionPreset preset,
                                           const std::optional<QString>& codec)
{
    // The file test comes first and settles the answer without a URL. alreadyAtTargetCount()
    // relies on it: it subtracts the compressible videos and those without a file as separate
    // groups.
    return item.fileURL && !isAlreadyProcessed(item) && needsCompression(preset, item, codec);
}

void VideoCompressionLists::setPhotos(const QList<PhotoItem>& photos)
{
    m_videos = sortedVideos(photos);
    m_positions.clear();
    m_positions.reserve(m_videos.size());
    m_totalSize = 0;
    m_withoutFile = 0;
    m_markedCount = 0;
    m_markedSize = 0;
    m_markableCount = 0;
    for (qsizetype i = 0; i < m_videos.size(); ++i) {
        const PhotoItem& item = m_videos[i];
        // Positions index m_videos, so both are rebuilt together. Should an id occur twice, the
        // later position replaces the earlier one.
        m_positions.insert(item.id, i);
        m_totalSize += item.fileSize;
        if (!item.fileURL)
            ++m_withoutFile;
        if (item.isMarked) {
            ++m_markedCount;
            m_markedSize += item.fileSize;
        } else if (!item.isLocked) {
            ++m_markableCount;
        }
    }
    invalidateCompressible();
}

bool VideoCompressionLists::setCodec(const QString& id, const QString& codec)
{
    const auto it = m_codecs.constFind(id);
    if (it != m_codecs.cend() && *it == codec)
        return false;
    // Read before the insert below, which overwrites the value `it` points at.
    const bool wasHEVC = it != m_codecs.cend() && isHEVC(*it);
    m_codecs.insert(id, codec);
    // Only HEVC turns a video away under hevc; any other code leaves the lists as they are,
    // so rows reading their codecs one by one do not remake them each time.
    if (m_preset == CompressionPreset::hevc && wasHEVC != isHEVC(codec))
        invalidateCompressible();
    return true;
}

bool VideoCompressionLists::setPreset(CompressionPreset preset)
{
    if (m_preset == preset)
        return false;
    m_preset = preset;
    invalidateCompressible();
    return true;
}

bool VideoCompressionLists::setSelection(const QSet<QString>& selectedIDs)
{
    if (m_selection == selectedIDs)
        return false;
    m_selection = selectedIDs;
    // The compressible list does not depend on the selection, so it stays valid.
    m_selectedValid = false;
    return true;
}

std::optional<QString> VideoCompressionLists::codec(const QString& id) const
{
    const auto it = m_codecs.constFind(id);
    if (it == m_codecs.cend())
        return std::nullopt;
    return *it;
}

const PhotoItem* VideoCompressionLists::video(const QString& id) const
{
    const auto at = position(id);
    // Points into m_videos, so the pointer must not be kept past the next setPhotos().
    return at ? &m_videos[*at] : nullptr;
}

std::optional<qsizetype> VideoCompressionLists::position(const QString& id) const
{
    const auto it = m_positions.constFind(id);
    if (it == m_positions.cend())
        return std::nullopt;
    return *it;
}

void VideoCompressionLists::invalidateCompressible()
{
    m_compressibleValid = false;
    m_selectedValid = false;
}

const QList<PhotoItem>& VideoCompressionLists::compressibleVideos() const
{
    if (!m_compressibleValid) {
        m_compressible.clear();
        m_compressibleIDs.clear();
        for (const PhotoItem& item : m_videos)
            if (isCompressible(item, m_preset, codec(item.id))) {
                m_compressible.append(item);
                m_compressibleIDs.insert(item.id);
            }
        m_compressibleValid = true;
    }
    return m_compressible;
}

bool VideoCompressionLists::isCompressible(const QString& id) const
{
    // Called for its side effect: it brings m_compressibleIDs up to date before the lookup.
    compressibleVideos();
    return m_compressibleIDs.contains(id);
}

const QList<PhotoItem>& VideoCompressionLists::selectedCompressibleVideos() const
{
    if (!m_selectedValid) {
        m_selectedCompressible.clear();
        m_estimatedSavings = 0;
        // Walking the compressible list keeps its order, largest first, and passes over selected
        // ids that are not compressible or no longer listed.
        for (const PhotoItem& item : compressibleVideos())
            if (m_selection.contains(item.id)) {
                m_selectedCompressible.append(item);
                m_estimatedSavings += item.fileSize - estimatedOutputSize(m_preset, item);
            }
        m_selectedValid = true;
    }
    return m_selectedCompressible;
}

std::int64_t VideoCompressionLists::estimatedSavings() const
{
    // The savings are summed while the list is made, so the list has to be current first.
    selectedCompressibleVideos();
    return m_estimatedSavings;
}

qsizetype VideoCompressionLists::alreadyAtTargetCount() const
{
    // With 10 videos, 4 compressible and 1 without a file, 10 - 4 - 1 = 5 are counted.
    return std::max<qsizetype>(0, m_videos.size() - compressibleVideos().size() - m_withoutFile);
}

} // namespace orvanta
