#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace orvanta {

// The application's own index of searchable items, one file per domain in the data root
// ("<domain>.searchindex"). Nothing is sent to a desktop search service.
class SearchIndex {
public:
    // The index in the data root, or under `folder` for tests.
    explicit SearchIndex(QString folder = {});

    static SearchIndex& defaultIndex();

    // The file of a domain; empty for a domain that cannot name a file (empty, ".", "..", or
    // holding anything but letters, digits, ".", "-" and "_").
    QString fileFor(const QString& domainIdentifier) const;

    // Deletes every item of the domains off the calling thread. The future gives nothing on
    // success and the reason on failure; a domain without items is no failure.
    QFuture<std::optional<QString>> deleteSearchableItems(const QStringList& domainIdentifiers);

private:
    QString m_folder;
};

} // namespace orvanta
