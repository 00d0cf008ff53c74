/*
 * Turns a cleanup result category into the title, symbol name, tint and explanatory sentence that
 * a screen shows for it. The mapping is one switch that builds a fresh value on each call, so no
 * state is kept and calls may come in any order. A new category needs its own case here, or it
 * ends in the empty style after the switch.
 */
#include "ui/cleanup/cleanup_category_style.h"

#include "ui/kit/theme.h"

namespace orvanta {

CleanupCategoryStyle CleanupCategoryStyle::of(CleanupCategory category)
{
    switch (category) {
    case CleanupCategory::duplicates:
        return {QStringLiteral("Duplicates"), QStringLiteral("doc.on.doc.fill"),
                Theme::systemBlue(),
                QStringLiteral("Exact copies of the same file, detected by content hash. Removing "
                               "these frees space with zero risk.")};
    case CleanupCategory::similar:
        // The one tint here given by its own color components; the other five cases take theirs
        // from Theme.
        return {QStringLiteral("Similar Photos"), QStringLiteral("photo.on.rectangle.angled"),
                rgb(0.69, 0.32, 0.87),
                QStringLiteral("Visually similar photos that may differ in quality, crop, or minor "
                               "edits. Review before removing.")};
    case CleanupCategory::blurry:
        return {
            QStringLiteral("Blurry Photos"), QStringLiteral("aqi.medium"), Theme::systemOrange(),
            // The measure reads how steep the photo's edges are, not a variance of its Laplacian.
            QStringLiteral("Photos detected as blurry or out of focus based on edge "
                           "sharpness analysis.")};
    case CleanupCategory::screenshots:
        return {QStringLiteral("Screenshots"), QStringLiteral("camera.viewfinder"),
                Theme::systemGreen(),
                QStringLiteral("Screenshots captured on your devices. Often temporary and safe to "
                               "remove in bulk.")};
    case CleanupCategory::livePhotos:
        return {QStringLiteral("Live Photos"), QStringLiteral("livephoto"), Theme::systemYellow(),
                QStringLiteral("Live Photos include a short video clip. Converting to still photos "
                               "saves significant space.")};
    case CleanupCategory::largeVideos:
        return {QStringLiteral("Large Videos"), QStringLiteral("film"), Theme::systemRed(),
                QStringLiteral("Videos consuming the most storage. Review and remove those you no "
                               "longer need.")};
    }
    // Reached only by a value that has no case above. The result then has null strings and an
    // invalid QColor.
    return {};
}

} // namespace orvanta
