#include "state/session_references.h"

#include "common/parallel_chunks.h"
#include "sources/photo_library_service.h"

#include <QFile>
#include <QSet>

#include <atomic>
#include <sys/stat.h>
#include <vector>

namespace orvanta {

namespace {

// Parsing a URL costs a few microseconds and a stat some more: a list of 100,000 goes over
// several threads.
constexpr std::size_t kPerThread = 2000;

// Identifiers in saved order, each once.
QStringList uniqueIdentifiers(const std::optional<QStringList>& identifiers)
{
    if (!identifiers)
        return {};
    const QSet<QString> unique(identifiers->cbegin(), identifiers->cend());
    if (unique.size() == identifiers->size())
        return *identifiers;
    QStringList list;
    QSet<QString> seen;
    for (const QString& identifier : *identifiers)
        if (!seen.contains(identifier)) {
            seen.insert(identifier);
            list.append(identifier);
        }
    return list;
}

} // namespace

SessionReferences SessionReferences::of(const SessionData& data)
{
    SessionReferences references;
    const QStringList* texts[] = {&data.photoFileURLs, &data.leftPhotoFileURLs,
                                  &data.rightPhotoFileURLs};
    const std::optional<QStringList>* identifiers[] = {&data.photoAssetIdentifiers,
                                                       &data.leftPhotoAssetIdentifiers,
                                                       &data.rightPhotoAssetIdentifiers};

    // Each distinct text parsed once.
    QStringList distinct;
    {
        QSet<QString> seen;
        seen.reserve(data.photoFileURLs.size());
        for (const QStringList* list : texts)
            for (const QString& text : *list)
                if (!seen.contains(text)) {
                    seen.insert(text);
                    distinct.append(text);
                }
    }
    std::vector<std::optional<QUrl>> parsed(std::size_t(distinct.size()));
    inParallelChunks(parsed.size(), kPerThread, [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            parsed[i] = SessionData::localFileURL(distinct[qsizetype(i)]);
    });
    references.m_urls.reserve(distinct.size());
    for (qsizetype i = 0; i < distinct.size(); ++i)
        if (parsed[std::size_t(i)])
            references.m_urls.insert(distinct[i], *parsed[std::size_t(i)]);

    // A damaged or hand-edited file may name one photo twice; it comes back once, as an import
    // would have listed it, so the same file never stands twice in one list.
    for (int which = main; which <= right; ++which) {
        List& list = references.m_lists[which];
        list.files.reserve(texts[which]->size());
        QSet<QUrl> seen;
        seen.reserve(texts[which]->size());
        for (const QString& text : *texts[which]) {
            const auto found = references.m_urls.constFind(text);
            if (found != references.m_urls.cend() && !seen.contains(*found)) {
                seen.insert(*found);
                list.files.append(*found);
            }
        }
        list.assets = uniqueIdentifiers(*identifiers[which]);
    }
    return references;
}

qsizetype SessionReferences::count() const
{
    qsizetype n = 0;
    for (const List& list : m_lists)
        n += list.files.size() + list.assets.size();
    return n;
}

std::optional<QUrl> SessionReferences::urlOf(const QString& text) const
{
    if (const auto found = m_urls.constFind(text); found != m_urls.cend())
        return *found;
    return SessionData::localFileURL(text);
}

bool SessionReferences::isRestorableFile(const QUrl& url)
{
    // One stat, links followed; a launch count of a large session makes many.
    struct stat st {};
    return ::stat(QFile::encodeName(url.toLocalFile()).constData(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

qsizetype SessionReferences::restorableCount(const std::shared_ptr<PhotoLibrary>& library) const
{
    std::atomic<qsizetype> files = 0;
    qsizetype assets = 0;
    std::optional<PhotoLibraryService> service;
    for (const List& list : m_lists) {
        inParallelChunks(std::size_t(list.files.size()), kPerThread,
                         [&](std::size_t from, std::size_t to) {
                             qsizetype n = 0;
                             for (std::size_t i = from; i < to; ++i)
                                 n += isRestorableFile(list.files[qsizetype(i)]) ? 1 : 0;
                             files += n;
                         });
        // As the restore asks: one request per list.
        if (!list.assets.isEmpty()) {
            if (!service)
                service.emplace(library);
            assets += service->fetchAssets(list.assets).size();
        }
    }
    return files + assets;
}

} // namespace orvanta
