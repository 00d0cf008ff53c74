/*
 * Maps domain identifiers to index files in one folder and removes those files on a background
 * thread. deleteSearchableItems resolves each identifier through fileFor on the calling thread,
 * then hands the resulting paths to QtConcurrent::run. The task works on its own copies of the
 * paths and the refusal text, so it never touches the SearchIndex object.
 */
#include "platform/search_index.h"

#include "common/app_paths.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace orvanta {

SearchIndex::SearchIndex(QString folder)
    : m_folder(std::move(folder))
{
}

SearchIndex& SearchIndex::defaultIndex()
{
    static SearchIndex index;
    return index;
}

QString SearchIndex::fileFor(const QString& domainIdentifier) const
{
    if (domainIdentifier.isEmpty() || domainIdentifier == u"." || domainIdentifier == u"..")
        return {};
    for (const QChar c : domainIdentifier) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                             (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'_';
        if (!allowed)
            return {};
    }
    // Looked up at each call, so an index without a folder follows whatever the data root is at
    // that moment.
    const QString folder = m_folder.isEmpty() ? AppPaths::dataRoot() : m_folder;
    if (folder.isEmpty())
        return {};
    return folder + u'/' + domainIdentifier + QStringLiteral(".searchindex");
}

QFuture<std::optional<QString>>
SearchIndex::deleteSearchableItems(const QStringList& domainIdentifiers)
{
    QStringList files;
    std::optional<QString> refused;
    for (const QString& domain : domainIdentifiers) {
        const QString file = fileFor(domain);
        // A refused identifier does not stop the rest: the valid ones are still deleted. With
        // several refusals the last one is reported.
        if (file.isEmpty())
            refused = QStringLiteral("“%1” is not a valid domain identifier.").arg(domain);
        else
            files.append(file);
    }
    return QtConcurrent::run([files, refused]() -> std::optional<QString> {
        std::optional<QString> error = refused;
        for (const QString& path : files) {
            // Only the index's own file, never what a link points to.
            const QFileInfo info(path);
            // exists() follows links, so a dangling link looks absent; isSymLink() keeps it in for
            // removal.
            if (!info.exists() && !info.isSymLink())
                continue;
            QFile file(path);
            // The first error is kept and the loop goes on, so one stubborn file does not protect
            // those after it.
            if (!file.remove() && !error)
                error = QStringLiteral("The index “%1” could not be removed: %2")
                            .arg(info.fileName(), file.errorString());
        }
        return error;
    });
}

} // namespace orvanta
