/*
 * Sorts the scored photos once so that a threshold can be answered from a prefix. rebuild fills
 * three parallel sequences: photos, scores, and running sizes with one extra leading entry;
 * countBelow finds the prefix length and the other two queries reuse it.
 */
#include "ui/cleanup/blurry_list.h"

#include <algorithm>
#include <numeric>

namespace orvanta {

void BlurryList::rebuild(const QList<PhotoItem>& photos, const QHash<QString, double>& scores)
{
    struct Entry {
        double score;
        qsizetype position;
    };
    std::vector<Entry> entries;
    if (!scores.isEmpty()) {
        entries.reserve(std::size_t(std::min(photos.size(), scores.size())));
        for (qsizetype i = 0; i < photos.size(); ++i) {
            const PhotoItem& item = photos[i];
            if (item.isFavorite || item.mediaType == PhotoItem::MediaType::video)
                continue;
            const auto found = scores.constFind(item.id);
            if (found != scores.cend())
                entries.push_back({*found, i});
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.score < b.score; });
    // A new list is filled and then swapped in, so holders of the old one keep it unchanged.
    auto sorted = std::make_shared<QList<PhotoItem>>();
    sorted->reserve(qsizetype(entries.size()));
    m_scores.clear();
    m_scores.reserve(entries.size());
    m_sizeBefore.assign(1, 0);
    m_sizeBefore.reserve(entries.size() + 1);
    for (const Entry& entry : entries) {
        sorted->append(photos[entry.position]);
        m_scores.push_back(entry.score);
        // Sizes 5, 7 and 4 give 0, 5, 12, 16, so the entry at n is the total of the first n
        // photos.
        m_sizeBefore.push_back(m_sizeBefore.back() + photos[entry.position].fileSize);
    }
    m_sorted = std::move(sorted);
}

// Scores equal to the threshold are left out: with 10, 20, 20, 30 and a threshold of 20 the count
// is 1.
qsizetype BlurryList::countBelow(double threshold) const
{
    return qsizetype(std::lower_bound(m_scores.begin(), m_scores.end(), threshold) -
                     m_scores.begin());
}

std::int64_t BlurryList::sizeBelow(double threshold) const
{
    return m_sizeBefore[std::size_t(countBelow(threshold))];
}

QList<PhotoItem> BlurryList::photosBelow(double threshold) const
{
    return m_sorted->mid(0, countBelow(threshold));
}

} // namespace orvanta
