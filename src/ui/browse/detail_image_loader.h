#pragma once

#include "model/photo_item.h"
#include "ui/browse/image_pyramid.h"

#include <QObject>
#include <QSize>

#include <functional>
#include <stop_token>

namespace orvanta {

class PhotoLibraryService;

// What a load of the viewer brings: the image, or a null one when nothing could be loaded, and
// whether that is because the photo's file is no longer there.
struct DetailImage {
    ImagePyramid image;
    bool fileMissing = false;
};

// Loads the image of the full-size viewer off the GUI thread: a library photo at the screen's
// size through the viewer's library service; a file decoded from the full image at twice the
// screen's larger side while holding a permit of the shared thumbnail limiter. The decoded
// image (or a null one when nothing could be loaded, told apart from a file that is gone) is
// handed to `done` on the GUI thread,
// unless `stop` was requested or `context` is gone by then. A permit that was granted is
// released exactly once on every path.
class DetailImageLoader {
public:
    // The main screen's size in points, or 1920 × 1080 without a screen.
    static QSize targetSize();
    // The longest side a file is decoded at for a target size.
    static int maxPixelSize(QSize target) { return 2 * std::max(target.width(), target.height()); }

    // The one library service of every viewer, made on first use.
    static PhotoLibraryService& libraryService();

    static void load(const PhotoItem& item, QSize target, std::stop_token stop, QObject* context,
                     std::function<void(DetailImage)> done);
};

} // namespace orvanta
