/*
 * Answers the photo roles for models from a single PhotoItem.
 */
#include "ui/browse/photo_row_source.h"

#include "model/photo_item.h"

#include <QSize>

#include <algorithm>
#include <climits>

namespace orvanta {

QVariant photoRoleData(const PhotoItem& item, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case PhotoIDRole:
        return item.id;
    case PhotoItemRole:
        return QVariant::fromValue(item);
    case PixelSizeRole:
        // Pixel counts are 64-bit but QSize holds int, so negative values become 0 and larger ones
        // stop at INT_MAX.
        return QSize(static_cast<int>(std::clamp<std::int64_t>(item.pixelWidth, 0, INT_MAX)),
                     static_cast<int>(std::clamp<std::int64_t>(item.pixelHeight, 0, INT_MAX)));
    default:
        return {};
    }
}

} // namespace orvanta
