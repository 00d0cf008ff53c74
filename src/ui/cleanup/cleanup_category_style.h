#pragma once

#include "state/cleanup_result.h"

#include <QColor>
#include <QString>

namespace orvanta {

// How the smart-cleanup screens present a result category.
struct CleanupCategoryStyle {
    QString title;
    QString symbol;
    QColor color;
    QString description;

    static CleanupCategoryStyle of(CleanupCategory category);
};

} // namespace orvanta
