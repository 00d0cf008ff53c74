#pragma once

#include "comparison/comparison_run.h"
#include "comparison/pair_scoring.h"

namespace orvanta {

FeatureKind featureKind(ComparisonMethod method);

// Similarity of two features under `method`: Pearson correlation for bitmaps, cosine for
// histograms, e^(−d/10) of the print distance for subjects; 0 when it cannot be measured.
double similarity(const ImageFeature* a, const ImageFeature* b, ComparisonMethod method);

// The similar-photos run: the run's feature phase, then the pair phase.
QList<PhotoGroup> findSimilarPhotos(const QList<PhotoItem>& photos,
                                    const ComparisonSettings& settings, ComparisonRunContext& run);

// The pair phase: scores the candidate pairs (within the time window when it is on), stores
// every pair of at least 0.5 as the run's pairwise similarities, and groups the pairs at the
// matching level. Counts pairs in photosProcessed and totalPhotos.
QList<PhotoGroup> groupSimilarPhotos(const QList<PhotoItem>& photos,
                                     const ComparisonSettings& settings, const FeatureMap& features,
                                     ComparisonRunContext& run);

} // namespace orvanta
