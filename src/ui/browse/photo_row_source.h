#pragma once

#include <QVariant>
#include <Qt>

namespace orvanta {

struct PhotoItem;

// Roles of every model of photos the grids and tables show.
enum PhotoRole {
    PhotoIDRole = Qt::UserRole + 1, // QString
    PhotoItemRole,                  // PhotoItem, a copy
    PixelSizeRole,                  // QSize of the photo's pixels (0 when unknown)
};

// What a photo row gives for Qt::DisplayRole (its id) and the photo roles; nothing for others.
QVariant photoRoleData(const PhotoItem& item, int role);

// The fast way from a row to its photo, for views that read many rows at once (a layout pass
// over 100,000 photos); models that do not offer it are read through PhotoItemRole instead.
class PhotoRowSource {
public:
    virtual ~PhotoRowSource() = default;
    // Null for a row out of range.
    virtual const PhotoItem* photoAtRow(int row) const = 0;
};

} // namespace orvanta
