#pragma once

#include <QList>

#include <cstdint>

namespace orvanta {

// Two positions in a run's photo list and how similar the two photos are. In the pair phase
// `i` is the photo met first in the enumeration order, so with the time window on `i` may be
// larger than `j`.
struct ScoredPair {
    std::int64_t i = 0;
    std::int64_t j = 0;
    double similarity = 0;

    friend bool operator==(const ScoredPair&, const ScoredPair&) = default;
};

using ScoredPairs = QList<ScoredPair>;

} // namespace orvanta
