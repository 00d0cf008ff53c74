/*
 * Supplies the smart cleanup UI tests with pictures and with a finished analysis result.
 * PictureThumbnails picks a picture by photo id and scales it on request. realisticResult() builds
 * the photos first and derives groups and categories from the same items, so the ids in the
 * summary are found again once a test has added the photos to its AppState.
 */
#pragma once

#include "cleanup/smart_cleanup_rules.h"
#include "state/app_state.h"
#include "support/photo_builder.h"
#include "support/real_photos.h"
#include "support/screen_backdrop.h"
#include "ui/browse/thumbnail_source.h"
#include "ui/kit/theme.h"

#include <QWidget>

#include <atomic>
#include <mutex>

namespace orvanta::test {

// Thumbnails cut from the real photographs installed for the tests (a pattern without them),
// one picture per photo id.
class PictureThumbnails final : public ThumbnailSource {
public:
    std::optional<QImage> quickImage(const ThumbnailSubject& subject, int pixels,
                                     std::stop_token) override
    {
        // The lock covers the loading on first use as well as the lookup, so concurrent requests
        // cannot fill the list twice. The first caller pays for reading up to eight photographs.
        std::lock_guard lock(m_mutex);
        if (m_pictures.isEmpty()) {
            for (const QString& path : realPhotographs().mid(0, 8))
                m_pictures.append(loadRealPicture(path, 320));
            // At least one picture must be in the list, or the modulo below would divide by zero.
            if (m_pictures.isEmpty())
                m_pictures.append(QImage(320, 240, QImage::Format_RGB32));
        }
        // Picks by hash, so one id keeps its picture for the whole run while different ids may
        // share one.
        const QImage& picture = m_pictures.at(qHash(subject.id) % m_pictures.size());
        ++served;
        // The pixel count bounds the longer edge: a picture of 320 x 240 asked for at 160 comes
        // back as 160 x 120.
        return picture.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    std::optional<QImage> highQualityImage(const QString&, int, std::stop_token) override
    {
        return std::nullopt;
    }

    // Counts the quick images handed out. It is atomic so that a test can read it without the
    // lock.
    std::atomic<int> served = 0;

private:
    std::mutex m_mutex;
    QList<QImage> m_pictures;
};

// A photo list and a summary with five categories, as an analysis of a holiday folder leaves
// them: duplicates, blurry photos, screenshots, large videos and similar photos.
struct RealisticResult {
    QList<PhotoItem> photos;
    CleanupSummary summary;
};

// Scale 1 gives 46 photos: 6 pairs, 6 trios, 5 blurry, 9 screenshots and 2 videos. A larger scale
// multiplies all but the videos.
inline RealisticResult realisticResult(int scale = 1)
{
    RealisticResult r;
    // Appends to the photo list and returns a copy. The path is numbered by the position in the
    // list, starting at 4000, and every third photo is square.
    const auto image = [&](const QString& id, std::int64_t size) {
        PhotoItem item =
            photo({.id = id,
                   .path = QStringLiteral("/home/photos/IMG_%1.JPG").arg(4000 + r.photos.size()),
                   .size = size,
                   .width = 4032,
                   .height = r.photos.size() % 3 ? 3024 : 4032});
        r.photos.append(item);
        return item;
    };
    QList<PhotoGroup> duplicates;
    QList<PhotoGroup> similar;
    QList<PhotoItem> blurry;
    QList<PhotoItem> shots;
    QList<PhotoItem> videos;
    for (int g = 0; g < 6 * scale; ++g) {
        // Both photos of a pair share one size, for g = 2 it is 3'102'000. A braced list is
        // evaluated from left to right, so "a" enters the photo list before "b".
        duplicates.append(groupOf(QStringLiteral("d%1").arg(g),
                                  {image(QStringLiteral("d%1a").arg(g), 3'100'000 + g * 1000),
                                   image(QStringLiteral("d%1b").arg(g), 3'100'000 + g * 1000)}));
        similar.append(groupOf(QStringLiteral("s%1").arg(g),
                               {image(QStringLiteral("s%1a").arg(g), 2'400'000),
                                image(QStringLiteral("s%1b").arg(g), 2'350'000),
                                image(QStringLiteral("s%1c").arg(g), 2'200'000)}));
    }
    for (int i = 0; i < 5 * scale; ++i)
        blurry.append(image(QStringLiteral("b%1").arg(i), 1'900'000));
    for (int i = 0; i < 9 * scale; ++i) {
        PhotoItem shot = image(QStringLiteral("t%1").arg(i), 420'000);
        shot.mediaSubtype = PhotoItem::MediaSubtype::screenshot;
        // The helper has already appended the photo without its subtype, so the entry is replaced
        // to keep the list and the category alike.
        r.photos.last() = shot;
        shots.append(shot);
    }
    for (int i = 0; i < 2; ++i) {
        PhotoItem clip = photo({.id = QStringLiteral("v%1").arg(i),
                                .path = QStringLiteral("/home/photos/MOV_%1.MOV").arg(200 + i),
                                .mediaType = PhotoItem::MediaType::video,
                                .size = 480'000'000 - i * 90'000'000});
        r.photos.append(clip);
        videos.append(clip);
    }
    using namespace smart_cleanup;
    // The entries are dereferenced unchecked, so scale has to be at least 1, which gives each list
    // some items. The order here is also the order of the result cards.
    for (auto entry :
         {entryOf(CleanupCategory::duplicates, removableItems(duplicates)),
          entryOf(CleanupCategory::blurry, blurry), entryOf(CleanupCategory::screenshots, shots),
          entryOf(CleanupCategory::largeVideos, videos),
          entryOf(CleanupCategory::similar, removableItems(similar))})
        r.summary.categories.append(*entry);
    // The summary keeps whole groups, while the categories above hold only the removable items of
    // each.
    r.summary.duplicateGroups = duplicates;
    r.summary.similarGroups = similar;
    settle(r.summary, true);
    return r;
}

} // namespace orvanta::test
