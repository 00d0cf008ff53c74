#pragma once

#include "model/photo_item.h"
#include "state/storage_info.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace orvanta {

// Bytes of photos by kind: still images (screenshots apart), videos, Live Photos, the rest.
struct CategorySizes {
    std::int64_t photo = 0;
    std::int64_t video = 0;
    std::int64_t screenshot = 0;
    std::int64_t livePhoto = 0;
    std::int64_t other = 0;

    void add(const PhotoItem& item);
    // `info` with its five category sizes replaced by these.
    StorageInfo appliedTo(StorageInfo info) const;

    friend bool operator==(const CategorySizes&, const CategorySizes&) = default;
};

// Turns a photo list into storage figures. It knows the mount roots of the external volumes
// it was made with and nothing else; a photo counts against the volume whose root it lies on
// (the longest root winning) and against the boot volume, the home folder's, when it lies on
// none or has no file.
class StorageAnalysisService {
public:
    explicit StorageAnalysisService(QStringList externalRoots = {});

    // All the photos, counted against the volume that holds most of their files.
    StorageInfo analyze(const QList<PhotoItem>& photos) const;
    // The mount root of the volume that holds most of the files (the home folder for the boot
    // volume); ties go to the volume met first. None when no photo has a file.
    std::optional<QUrl> volumeURL(const QList<PhotoItem>& photos) const;

    // The sums of one pass over the photos.
    struct Breakdown {
        CategorySizes all;
        CategorySizes boot;               // no file, or a file on none of the external roots
        QList<CategorySizes> perExternal; // by position in the external roots
        // The volume holding most files: an index into the external roots, -1 for the boot
        // volume; none when no photo has a file.
        std::optional<qsizetype> majorityVolume;
    };
    Breakdown breakdown(const QList<PhotoItem>& photos) const;

    // The position of the external root that `item`'s file lies on; none for the boot volume
    // and for items without a file.
    std::optional<qsizetype> externalVolumeOf(const PhotoItem& item) const;

    const QStringList& externalRoots() const { return m_roots; }

private:
    QStringList m_roots;
};

} // namespace orvanta
