/*
 * Clears one fixed domain of the search index; a reported failure ends as a log line, not in the
 * future.
 */
#include "state/spotlight_index_service.h"

#include "platform/search_index.h"

#include <QDebug>

namespace orvanta {

// The index is kept by reference and must outlive this service.
SpotlightIndexService::SpotlightIndexService(SearchIndex* index)
    : m_index(index ? *index : SearchIndex::defaultIndex())
{
}

QFuture<void> SpotlightIndexService::clearDomain()
{
    return m_index.deleteSearchableItems({QString::fromUtf16(domainIdentifier)})
        .then([](std::optional<QString> error) {
            if (error)
                qInfo().noquote() << QStringLiteral("Spotlight clear error: ") + *error;
        });
}

} // namespace orvanta
