#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>

namespace orvanta {

// One labelled byte count of a storage chart or bar.
struct StorageSegment {
    QString label;
    std::int64_t size = 0;
    QColor color;

    friend bool operator==(const StorageSegment&, const StorageSegment&) = default;
};

} // namespace orvanta
