/*
 * Turns the file texts and library identifiers of a saved session into lists without repeats, and
 * counts how many of them still exist. SessionReferences::of parses each distinct text once into a
 * map, builds the three lists from it and leaves the map for urlOf to answer from. restorableCount
 * goes a shorter way over plain paths and builds no such object. Both spread parsing over threads
 * that write to separate slots of a presized vector; the sets that drop repeats are used on the
 * calling thread alone, which also keeps the saved order.
 */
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
    // A set as large as the list proves there are no repeats, and the list is returned as it is.
    // Otherwise a second pass rebuilds it in order: "b", "a", "b" gives a set of 2 against 3
    // entries and comes back as "b", "a".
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

// The local path of a saved text, as SessionData::localFileURL would give it; a text of plain
// characters after "file:///" is its own path and needs no QUrl.
std::optional<QString> localPathOf(const QString& text)
{
    static constexpr QLatin1StringView prefix("file:///");
    if (text.startsWith(prefix) && text.indexOf(u"//", prefix.size() - 1) < 0) {
        bool plain = true;
        for (qsizetype i = prefix.size(); i < text.size() && plain; ++i) {
            // "%", "?", "#" and non-ASCII characters are not in the set, since a URL parser may
            // decode them or cut the path there. The first such character ends the loop.
            const char16_t c = text[i].unicode();
            plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                    (c >= u'0' && c <= u'9') || QStringView(u"-._~!$&'()*+,;=:@/").contains(c);
        }
        if (plain)
            return text.sliced(prefix.size() - 1);
    }
    if (const auto url = SessionData::localFileURL(text))
        return url->toLocalFile();
    return std::nullopt;
}

bool isRegularFile(const QString& path)
{
    // Directories, dangling links and paths that stat cannot reach all give false. Nothing shared
    // is touched, so several threads may call this at once.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Paths in saved order, each once.
QStringList uniquePaths(const QStringList& texts)
{
    std::vector<std::optional<QString>> paths(std::size_t(texts.size()));
    inParallelChunks(paths.size(), kPerThread, [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            paths[i] = localPathOf(texts[qsizetype(i)]);
    });
    QStringList unique;
    unique.reserve(texts.size());
    QSet<QString> seen;
    seen.reserve(texts.size());
    // Repeats are found by path, not by text, so two spellings that lead to the same path count
    // once. The set takes its copy before the path is moved into the list; the other way round it
    // would record a moved-from string.
    for (auto& path : paths)
        if (path && !seen.contains(*path)) {
            seen.insert(*path);
            unique.append(std::move(*path));
        }
    return unique;
}

} // namespace

SessionReferences SessionReferences::of(const SessionData& data)
{
    SessionReferences references;
    // Both arrays run in the order main, left, right, because the loop further down uses those
    // enum values as indexes into them and into m_lists.
    const QStringList* texts[] = {&data.photoFileURLs, &data.leftPhotoFileURLs,
                                  &data.rightPhotoFileURLs};
    const std::optional<QStringList>* identifiers[] = {&data.photoAssetIdentifiers,
                                                       &data.leftPhotoAssetIdentifiers,
                                                       &data.rightPhotoAssetIdentifiers};

    // Each distinct text parsed once.
    QStringList distinct;
    {
        // The set spans all three lists, so a text that stands in both the main and the left list
        // is parsed once.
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
    // Keyed by the saved text. A text that is no local file URL gets no entry, which is how it
    // drops out of the lists below.
    references.m_urls.reserve(distinct.size());
    for (qsizetype i = 0; i < distinct.size(); ++i)
        if (parsed[std::size_t(i)])
            references.m_urls.insert(distinct[i], *parsed[std::size_t(i)]);

    // A damaged or hand-edited file may name one photo twice; it comes back once, as an import
    // would have listed it, so the same file never stands twice in one list.
    for (int which = main; which <= right; ++which) {
        List& list = references.m_lists[which];
        list.files.reserve(texts[which]->size());
        // A new set for each list: a file may stand in both the main and the left list, but not
        // twice in either.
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
    // Texts that are not in the map are parsed on the spot, so any text may be asked for.
    if (const auto found = m_urls.constFind(text); found != m_urls.cend())
        return *found;
    return SessionData::localFileURL(text);
}

bool SessionReferences::isRestorableFile(const QUrl& url)
{
    // One stat, links followed; a launch count of a large session makes many.
    return isRegularFile(url.toLocalFile());
}

qsizetype SessionReferences::restorableCount(const SessionData& data,
                                             const std::shared_ptr<PhotoLibrary>& library)
{
    const QStringList* texts[] = {&data.photoFileURLs, &data.leftPhotoFileURLs,
                                  &data.rightPhotoFileURLs};
    const std::optional<QStringList>* identifiers[] = {&data.photoAssetIdentifiers,
                                                       &data.leftPhotoAssetIdentifiers,
                                                       &data.rightPhotoAssetIdentifiers};
    // Chunks on several threads add to this total, so it is atomic. Each chunk counts in its own
    // `n` and adds once at its end, which spares an atomic step per file. Lists are counted
    // separately: 2 existing files in the main list and one of them again in the left make 3.
    std::atomic<qsizetype> files = 0;
    qsizetype assets = 0;
    // Created at the first list that has identifiers and reused for the later ones; a session of
    // files alone never creates it.
    std::optional<PhotoLibraryService> service;
    for (int which = main; which <= right; ++which) {
        const QStringList paths = uniquePaths(*texts[which]);
        inParallelChunks(std::size_t(paths.size()), kPerThread,
                         [&](std::size_t from, std::size_t to) {
                             qsizetype n = 0;
                             for (std::size_t i = from; i < to; ++i)
                                 n += isRegularFile(paths[qsizetype(i)]) ? 1 : 0;
                             files += n;
                         });
        const QStringList unique = uniqueIdentifiers(*identifiers[which]);
        if (!unique.isEmpty()) {
            if (!service)
                service.emplace(library);
            assets += service->fetchAssets(unique).size();
        }
    }
    return files + assets;
}

} // namespace orvanta
