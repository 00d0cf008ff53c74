#pragma once

#include "compression/compression_preset.h"
#include "model/photo_item.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvanta {

// What the video compression screen derives from the photo list, the codecs its rows have read,
// the preset and the selection. Each list is made once and kept until one of its inputs changes,
// so a redraw or a scroll never walks the list again.
class VideoCompressionLists {
public:
    // The videos of the list, largest file first; equal sizes keep their order in the list.
    static QList<PhotoItem> sortedVideos(const QList<PhotoItem>& photos);
    // A copy made earlier: its name holds "_compressed" (case-sensitive).
    static bool isAlreadyProcessed(const PhotoItem& item);
    // "hvc1" or "hev1", exactly.
    static bool isHEVC(const std::optional<QString>& codec);
    // Whether a batch under `preset` would compress the video.
    static bool isCompressible(const PhotoItem& item, CompressionPreset preset,
                               const std::optional<QString>& codec);

    void setPhotos(const QList<PhotoItem>& photos);
    // Returns whether anything changed.
    bool setCodec(const QString& id, const QString& codec);
    bool setPreset(CompressionPreset preset);
    bool setSelection(const QSet<QString>& selectedIDs);

    CompressionPreset preset() const { return m_preset; }
    const QSet<QString>& selection() const { return m_selection; }
    std::optional<QString> codec(const QString& id) const;
    const QHash<QString, QString>& codecs() const { return m_codecs; }

    const QList<PhotoItem>& videos() const { return m_videos; }
    const PhotoItem* video(const QString& id) const;
    std::optional<qsizetype> position(const QString& id) const;
    std::int64_t totalSize() const { return m_totalSize; }
    bool hasVideosWithoutFile() const { return m_withoutFile > 0; }
    qsizetype markedCount() const { return m_markedCount; }
    std::int64_t markedSize() const { return m_markedSize; }
    // Neither marked nor locked: what "Select All" marks in the library's list.
    qsizetype markableCount() const { return m_markableCount; }

    const QList<PhotoItem>& compressibleVideos() const;
    bool isCompressible(const QString& id) const;
    const QList<PhotoItem>& selectedCompressibleVideos() const;
    std::int64_t estimatedSavings() const;
    // File videos that the preset would not change or that are earlier copies.
    qsizetype alreadyAtTargetCount() const;

private:
    void invalidateCompressible();

    QList<PhotoItem> m_videos;
    QHash<QString, qsizetype> m_positions;
    QHash<QString, QString> m_codecs;
    CompressionPreset m_preset = CompressionPreset::hevc;
    QSet<QString> m_selection;
    std::int64_t m_totalSize = 0;
    qsizetype m_withoutFile = 0;
    qsizetype m_markedCount = 0;
    std::int64_t m_markedSize = 0;
    qsizetype m_markableCount = 0;

    // Made on first read after a change.
    mutable bool m_compressibleValid = false;
    mutable QList<PhotoItem> m_compressible;
    mutable QSet<QString> m_compressibleIDs;
    mutable bool m_selectedValid = false;
    mutable QList<PhotoItem> m_selectedCompressible;
    mutable std::int64_t m_estimatedSavings = 0;
};

} // namespace orvanta
