#pragma once

#include <QFuture>
#include <QString>

namespace orvanta {

class SearchIndex;

// Owns the application's domain in the search index. Nothing is ever added to it; clearing it
// is part of clearing every cache.
class SpotlightIndexService {
public:
    static constexpr char16_t domainIdentifier[] = u"com.orvanta.cleanup";

    explicit SpotlightIndexService(SearchIndex* index = nullptr); // nullptr: the default index

    // Starts deleting the domain's items and returns at once; a failure is only printed,
    // "Spotlight clear error: " and the reason. The future is for callers that want to know
    // when it is over; nobody has to wait for it.
    QFuture<void> clearDomain();

private:
    SearchIndex& m_index;
};

} // namespace orvanta
