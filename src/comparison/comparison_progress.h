#pragma once

#include "comparison/scored_pair.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

namespace orvanta {

// Where a comparison body publishes its progress. The engine applies every call to its
// observable fields on the GUI thread, in call order; tests record the calls.
class ComparisonProgress {
public:
    virtual ~ComparisonProgress() = default;

    virtual void setCurrentPhase(const QString& phase) = 0;
    virtual void setTotalPhotos(std::int64_t total) = 0;
    virtual void setPhotosProcessed(std::int64_t processed) = 0;
    virtual void setProgress(double progress) = 0;
    // The estimate's start moves to now: a phase that counts another kind of item begins.
    virtual void restartClock() = 0;
    virtual void updateEstimatedTimeRemaining() = 0;
    virtual void setPairwiseSimilarities(const ScoredPairs& pairs) = 0;
    // Photo id → SHA-256 text, added to the run's computed hashes.
    virtual void addComputedHashes(const QList<QPair<QString, QString>>& hashes) = 0;
};

// Discards everything; for callers that want results only.
class NoComparisonProgress : public ComparisonProgress {
public:
    void setCurrentPhase(const QString&) override {}
    void setTotalPhotos(std::int64_t) override {}
    void setPhotosProcessed(std::int64_t) override {}
    void setProgress(double) override {}
    void restartClock() override {}
    void updateEstimatedTimeRemaining() override {}
    void setPairwiseSimilarities(const ScoredPairs&) override {}
    void addComputedHashes(const QList<QPair<QString, QString>>&) override {}
};

} // namespace orvanta
