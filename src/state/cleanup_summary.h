#pragma once

#include "model/photo_group.h"
#include "model/photo_item.h"
#include "state/cleanup_result.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

namespace orvanta {

// One category of a smart-cleanup result: what it found and how much space it takes.
struct CleanupCategoryEntry {
    CleanupCategory category = CleanupCategory::duplicates;
    int count = 0;
    std::int64_t size = 0; // bytes, the items' file sizes added up
    // Copies of the photo records as the analysis saw them; they say which photos to show, the
    // photo list says how they stand now.
    QList<PhotoItem> items;
};

// The result of one smart-cleanup analysis. The application state only keeps it and drops it
// when the photos it was computed from change; the analysis fills in its contents.
// Deliberately without equality: every assignment is announced.
struct CleanupSummary {
    int duplicateCount = 0;
    int similarCount = 0;
    int blurryCount = 0;
    int screenshotCount = 0;
    int livePhotoCount = 0; // no phase looks for Live Photos
    int largeVideoCount = 0;
    // The entries' sizes added up; 0 in a summary that a cancellation cut short.
    std::int64_t totalRecoverableSpace = 0;
    // One entry per category that found something, in the order the phases ran.
    QList<CleanupCategoryEntry> categories;
    QList<PhotoGroup> duplicateGroups;
    QList<PhotoGroup> similarGroups;
    QHash<QString, double> blurScores;      // photo id → 0 … 100, every photo scored
    QHash<QString, QString> computedHashes; // photo id → SHA-256 text

    // The six counts added up: a photo in two categories counts twice.
    int totalItemCount() const
    {
        return duplicateCount + similarCount + blurryCount + screenshotCount + livePhotoCount +
               largeVideoCount;
    }
};

} // namespace orvanta
