#include "state/session_references.h"

#include "sources/photo_library_service.h"

#include <QFileInfo>
#include <QSet>

namespace orvanta {

namespace {

// A damaged or hand-edited file may name one photo twice; it comes back once, as an import
// would have listed it, so the same file never stands twice in one list.
SessionReferences::List listOf(const QStringList& urls, const std::optional<QStringList>& assets)
{
    SessionReferences::List list;
    list.files.reserve(urls.size());
    QSet<QString> seen;
    seen.reserve(urls.size());
    for (const QString& text : urls) {
        const auto url = SessionData::localFileURL(text);
        if (url && !seen.contains(SessionData::urlText(*url))) {
            seen.insert(SessionData::urlText(*url));
            list.files.append(*url);
        }
    }
    if (assets) {
        const QSet<QString> unique(assets->cbegin(), assets->cend());
        if (unique.size() == assets->size()) {
            list.assets = *assets;
        } else {
            seen.clear();
            for (const QString& identifier : *assets)
                if (!seen.contains(identifier)) {
                    seen.insert(identifier);
                    list.assets.append(identifier);
                }
        }
    }
    return list;
}

} // namespace

SessionReferences SessionReferences::of(const SessionData& data)
{
    SessionReferences references;
    references.lists[main] = listOf(data.photoFileURLs, data.photoAssetIdentifiers);
    references.lists[left] = listOf(data.leftPhotoFileURLs, data.leftPhotoAssetIdentifiers);
    references.lists[right] = listOf(data.rightPhotoFileURLs, data.rightPhotoAssetIdentifiers);
    return references;
}

qsizetype SessionReferences::count() const
{
    qsizetype n = 0;
    for (const List& list : lists)
        n += list.files.size() + list.assets.size();
    return n;
}

bool SessionReferences::isRestorableFile(const QUrl& url)
{
    return QFileInfo(url.toLocalFile()).isFile();
}

qsizetype SessionReferences::restorableCount(const std::shared_ptr<PhotoLibrary>& library) const
{
    qsizetype n = 0;
    std::optional<PhotoLibraryService> service;
    for (const List& list : lists) {
        for (const QUrl& url : list.files)
            n += isRestorableFile(url) ? 1 : 0;
        // As the restore asks: one request per list.
        if (!list.assets.isEmpty()) {
            if (!service)
                service.emplace(library);
            n += service->fetchAssets(list.assets).size();
        }
    }
    return n;
}

} // namespace orvanta
