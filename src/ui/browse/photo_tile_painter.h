#pragma once

#include "model/photo_item.h"

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

namespace orvanta {

// What one tile shows.
struct PhotoTileLook {
    QRectF rect;      // the tile: its width is the size, its height from PhotoTileGeometry
    PhotoItem item;   // with the photo's current mark and lock
    QImage thumbnail; // null: the placeholder
    bool isSelected = false;
    bool isHovered = false;
    QColor accent; // the selection ring
};

// Draws the thumbnail tile of every photo grid: the image filling the tile (or a placeholder
// with a photo or video symbol), a video's duration at the bottom right, the status badges, and
// on top the marked look (a dark veil, an orange ring and an orange check mark) or the selection
// ring, and while the pointer is over it the button that opens the large preview in the top-right
// corner, with the lock badge moved beside it so that both show.
class PhotoTilePainter {
public:
    static constexpr qreal cornerRadius = 4;
    static constexpr qreal ringWidth = 3;

    static void paint(QPainter& painter, const PhotoTileLook& look);

    // Where the preview button of a hovered tile sits.
    static QRectF previewButtonRect(const QRectF& tile);
    // The preview button alone, for views that draw their tiles themselves.
    static void paintPreviewButton(QPainter& painter, const QRectF& tile);

    // The image filling `frame` (centred and cropped) inside a rounded rectangle of `radius`,
    // scaled once per size and copied from then on. False, drawing nothing, when the image could
    // not be fitted in this frame (see FittedImageCache::setBudget).
    static bool paintImage(QPainter& painter, const QRectF& frame, const QImage& image,
                           qreal radius);
};

} // namespace orvanta
