#include "cleanup/screenshot_scan.h"

#include "platform/photos/photo_library.h"

#include <QSet>

#include <algorithm>

namespace orvanta {

namespace {
constexpr int kBatch = 500;
}

bool isScreenshotFileName(const QString& fileName)
{
    const QString name = fileName.toLower();
    return name.contains(QLatin1String("screenshot")) ||
           name.startsWith(QLatin1String("screen shot")) ||
           name.startsWith(QLatin1String("cleanshot")) ||
           name.startsWith(QLatin1String("snagit")) ||
           name.contains(QStringLiteral(u"capture d\u2019ecran")) ||
           name.contains(QLatin1String("bildschirmfoto")) ||
           name.startsWith(QLatin1String("simulator screen shot"));
}

ScreenshotCandidates screenshotCandidates(const QList<PhotoItem>& photos)
{
    ScreenshotCandidates candidates;
    candidates.total = int(photos.size());
    for (const PhotoItem& item : photos) {
        if (item.mediaSubtype == PhotoItem::MediaSubtype::screenshot ||
            item.mediaType == PhotoItem::MediaType::video)
            continue;
        if (item.assetIdentifier)
            candidates.library.append({item.id, *item.assetIdentifier});
        else
            candidates.files.append({item.id, item.fileName});
    }
    return candidates;
}

QStringList scanForScreenshots(PhotoLibrary& library, const ScreenshotCandidates& candidates,
                               const ScanProgress& progress)
{
    QStringList found;
    const int libraryCount = int(candidates.library.size());
    for (int start = 0; start < libraryCount; start += kBatch) {
        const int end = std::min(start + kBatch, libraryCount);
        QStringList identifiers;
        identifiers.reserve(end - start);
        for (int i = start; i < end; ++i)
            identifiers.append(candidates.library[i].assetIdentifier);
        QSet<QString> screenshots;
        for (const PhotoAsset& asset : library.fetchAssets(identifiers, PhotoFetchOptions{})) {
            if (asset.mediaSubtypes.testFlag(PhotoAssetMediaSubtype::photoScreenshot))
                screenshots.insert(asset.localIdentifier);
        }
        for (int i = start; i < end; ++i) {
            if (screenshots.contains(candidates.library[i].assetIdentifier))
                found.append(candidates.library[i].id);
        }
        if (progress)
            progress(end, candidates.total);
    }
    for (qsizetype i = 0; i < candidates.files.size(); ++i) {
        if (isScreenshotFileName(candidates.files[i].fileName))
            found.append(candidates.files[i].id);
        if (i % kBatch == 0 && progress)
            progress(libraryCount + int(i), candidates.total);
    }
    return found;
}

} // namespace orvanta
