#pragma once

#include "comparison/image_feature.h"
#include "comparison/scored_pair.h"
#include "model/photo_item.h"

#include <QList>

#include <cstdint>
#include <functional>
#include <stop_token>
#include <vector>

namespace orvanta {

// How two features of a run are compared: the kind of feature the run's method makes.
enum class FeatureKind { bitmap, histogram, featurePrint };

// Similarity of two features of `kind`; 0 when either is missing, is not of that kind, or
// cannot be measured.
double featureSimilarity(const ImageFeature* a, const ImageFeature* b, FeatureKind kind);

// Pairs scoring below this are never stored, whatever the matching level.
inline constexpr double kStoredSimilarityFloor = 0.5;

// Progress is published after every this many visited pairs.
inline constexpr std::int64_t kPairProgressInterval = 10'000;

// Only photos taken within `timeGap` seconds of each other are compared when the gap is
// positive and finite; zero, negative, infinite and NaN gaps compare every pair.
bool timeWindowIsOn(double timeGap);

// The order the pairs are enumerated in: list order, or with the window on sorted by capture
// time (stable; photos without a date first).
std::vector<qsizetype> pairEnumerationOrder(const QList<PhotoItem>& photos, bool windowOn);

// The number of pairs the scoring visits for `order`, which must be pairEnumerationOrder's.
// With the window on, photos without a date are neither compared nor counted, and a photo is
// compared with the later photos up to `timeGap` seconds after it (exactly `timeGap` included).
std::int64_t countCandidatePairs(const std::vector<qsizetype>& order,
                                 const QList<PhotoItem>& photos, bool windowOn, double timeGap);

struct PairScoringOptions {
    FeatureKind kind = FeatureKind::bitmap;
    double timeGap = 0;
    // Worker threads; 0 uses every core. The result does not depend on it.
    int threads = 0;
    // Photos (by list position) whose feature is ignored, because they are the same file as a
    // photo earlier in the list; they are visited like the others but never match.
    std::vector<bool> ignored;
};

struct PairScoringResult {
    // Every pair of similarity ≥ kStoredSimilarityFloor, in enumeration order.
    ScoredPairs pairs;
    // Pairs visited, scored or not.
    std::int64_t visited = 0;
    bool cancelled = false;
};

// Scores the candidate pairs of `photos` in enumeration order. The work is spread over cores,
// but the pairs, their order and the counts are those of a sequential loop over the order:
// a cancelled run keeps exactly the pairs of the outer positions it finished in order.
// `onProgress(visited)` runs on the calling thread with a multiple of kPairProgressInterval.
PairScoringResult scorePairs(const QList<PhotoItem>& photos, const FeatureMap& features,
                             const PairScoringOptions& options,
                             const std::function<void(std::int64_t)>& onProgress = {},
                             std::stop_token stop = {});

} // namespace orvanta
