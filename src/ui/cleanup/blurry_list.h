#pragma once

#include "model/photo_item.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace orvanta {

// The photos the blurry-photo screen can list, sorted once per change of the list or the
// scores: neither favourites nor videos, with a score, lowest score first (equal scores in list
// order). A threshold then takes a prefix: the photos scored strictly below it, their number and
// bytes in O(log n).
class BlurryList {
public:
    void rebuild(const QList<PhotoItem>& photos, const QHash<QString, double>& scores);

    // Shared with the grid's model; replaced, never changed, by rebuild.
    const std::shared_ptr<const QList<PhotoItem>>& sorted() const { return m_sorted; }
    double scoreAt(qsizetype i) const { return m_scores[std::size_t(i)]; }

    qsizetype countBelow(double threshold) const;
    std::int64_t sizeBelow(double threshold) const;
    QList<PhotoItem> photosBelow(double threshold) const;

private:
    std::shared_ptr<const QList<PhotoItem>> m_sorted = std::make_shared<const QList<PhotoItem>>();
    std::vector<double> m_scores;
    std::vector<std::int64_t> m_sizeBefore{0}; // bytes of the first i photos
};

} // namespace orvanta
