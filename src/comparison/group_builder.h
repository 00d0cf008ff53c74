#pragma once

#include "comparison/scored_pair.h"
#include "model/comparison_mode.h"
#include "model/photo_group.h"
#include "model/photo_item.h"

#include <QList>

#include <cstdint>
#include <span>
#include <vector>

namespace orvanta {

// Most photos a group can hold, its seed included.
inline constexpr std::size_t kMaximumGroupSize = 20;

// A group as positions in the photo list: the seed first, then members in joining order, and
// the mean similarity of the members to the seed.
struct IndexGroup {
    std::vector<std::int64_t> members;
    double similarityScore = 0;

    friend bool operator==(const IndexGroup&, const IndexGroup&) = default;
};

// Greedy grouping of scored pairs. Seeds are taken by number of neighbours, most first (ties by
// ascending position); a seed gathers its still free neighbours, most similar first, each
// joining only when linked to at least half of the members already there (rounded up), until
// the group holds kMaximumGroupSize photos. Every photo ends in at most one group; groups are
// ordered largest first, equal sizes in the order they were built. Pairs that join a photo
// with itself or name a position outside [0, photoCount) are ignored.
std::vector<IndexGroup> buildIndexGroups(std::span<const ScoredPair> pairs,
                                         std::int64_t photoCount);

// The same groups made of the photos at those positions, each a new group of `mode`.
QList<PhotoGroup> buildGroups(const ScoredPairs& pairs, const QList<PhotoItem>& photos,
                              ComparisonMode mode);

} // namespace orvanta
