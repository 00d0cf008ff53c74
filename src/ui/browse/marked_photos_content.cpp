/*
 * Derives the whole state of the marked-photos screen, from texts to button states and bar
 * segments, in one pass over plain inputs, so it can be computed without widgets.
 */
#include "ui/browse/marked_photos_content.h"

#include "common/byte_count_formatter.h"
#include "common/plural.h"
#include "ui/kit/theme.h"

#include <algorithm>

namespace orvanta {

QColor MarkedPhotosContent::markedColor()
{
    return rgb(0.85, 0.25, 0.3);
}

MarkedPhotosContent MarkedPhotosContent::make(const Inputs& in)
{
    MarkedPhotosContent content;
    content.photos = in.marked;
    for (const PhotoItem& photo : in.marked)
        (photo.isFromLibrary ? content.libraryCount : content.fileCount) += 1;
    const qsizetype count = in.marked.size();
    content.countText = counted(count, u"Marked Photo", u"Marked Photos");
    content.sizeText = u'(' + ByteCountFormatter::string(in.markedSize) + u')';
    content.showsEmptyState = count == 0;
    // Both actions need at least one marked photo and are held back while a move to the Trash
    // runs.
    content.canUnmarkAll = count > 0 && !in.isTrashing;
    content.canMoveToTrash = count > 0 && !in.isTrashing;
    // Marked photos of groups need not all be in the list; what remains is never negative.
    const std::int64_t remaining = std::max<std::int64_t>(0, in.listSize - in.markedSize);
    content.segments = {{QStringLiteral("Marked"), in.markedSize, markedColor()},
                        {QStringLiteral("Remaining"), remaining, white(0.15)}};
    // With 10 bytes listed and 3 marked, the segments are 3 and 7 over 10; an empty list still
    // gets a total of 1, not zero.
    content.barTotal = std::max<std::int64_t>(1, in.listSize);
    return content;
}

} // namespace orvanta
