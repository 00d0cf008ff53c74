/*
 * Stores the values a comparison publishes and adds a short word to `calls` for each publication,
 * so a test can check both the values and their order across kinds. One mutex covers everything,
 * since publications may come from several threads.
 */
#pragma once

#include "comparison/comparison_progress.h"

#include <QStringList>

#include <cstdint>
#include <mutex>
#include <vector>

namespace orvanta::test {

// Records what a comparison body publishes, in call order.
class RecordingProgress : public ComparisonProgress {
public:
    void setCurrentPhase(const QString& phase) override { add(phases, phase, "phase"); }
    void setTotalPhotos(std::int64_t total) override { add(totals, total, "total"); }
    void setPhotosProcessed(std::int64_t processed) override
    {
        add(processedValues, processed, "processed");
    }
    void setProgress(double progress) override { add(progressValues, progress, "progress"); }
    void restartClock() override { note("clock"); }
    void updateEstimatedTimeRemaining() override { note("estimate"); }
    // Only the latest pairs are kept; earlier ones show up just as further "pairs" entries in
    // `calls`.
    void setPairwiseSimilarities(const ScoredPairs& value) override
    {
        std::lock_guard lock(mutex);
        pairs = value;
        calls << "pairs";
    }
    void addComputedHashes(const QList<QPair<QString, QString>>& hashes) override
    {
        std::lock_guard lock(mutex);
        // An id published again replaces its earlier hash.
        for (const auto& [id, hash] : hashes)
            computedHashes.insert(id, hash);
        calls << "hashes";
    }

    // Hold this when reading the fields while the comparison still runs. It is not recursive, so
    // do not call a setter while holding it.
    std::mutex mutex;
    QStringList calls;
    QStringList phases;
    std::vector<std::int64_t> totals;
    std::vector<std::int64_t> processedValues;
    std::vector<double> progressValues;
    ScoredPairs pairs;
    QHash<QString, QString> computedHashes;

private:
    // Value and call word go in under one lock, so their orders agree. push_back serves both
    // QStringList and std::vector.
    template <class List, class T>
    void add(List& list, const T& value, const char* call)
    {
        std::lock_guard lock(mutex);
        list.push_back(value);
        calls << QString::fromLatin1(call);
    }
    void note(const char* call)
    {
        std::lock_guard lock(mutex);
        calls << QString::fromLatin1(call);
    }
};

} // namespace orvanta::test
