#pragma once

#include "model/photo_item.h"
#include "ui/kit/storage_segment.h"

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>

namespace orvanta {

// What the marked-photos screen shows, from the state it reads.
struct MarkedPhotosContent {
    struct Inputs {
        QList<PhotoItem> marked;     // AppState::markedPhotos
        std::int64_t markedSize = 0; // AppState::markedPhotosTotalSize
        std::int64_t listSize = 0;   // the sum of fileSize over the photo list
        bool isTrashing = false;     // a move to the Trash runs
    };

    QList<PhotoItem> photos;
    int libraryCount = 0;
    int fileCount = 0;
    QString countText; // "3 Marked Photos"
    QString sizeText;  // "(2.5 MB)"
    bool canUnmarkAll = false;
    bool canMoveToTrash = false;
    bool showsEmptyState = true;
    // The storage bar: "Marked" and "Remaining" (never below 0), over at least 1 byte.
    QList<StorageSegment> segments;
    std::int64_t barTotal = 1;

    static MarkedPhotosContent make(const Inputs& inputs);
    static QColor markedColor();
};

} // namespace orvanta
