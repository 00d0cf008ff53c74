/*
 * Turns a snapshot of the state into the page to show and the finished texts for it. It reads only
 * its inputs and keeps nothing between calls, so the views need no rules of their own.
 */
#include "ui/cleanup/smart_cleanup_content.h"

#include "common/byte_count_formatter.h"
#include "common/plural.h"

#include <cmath>

namespace orvanta {

// The order of the page checks matters: an empty library comes before everything, and a running
// analysis before an earlier summary. A summary without categories still gets the result page, but
// with canCleanAll false.
SmartCleanupContent SmartCleanupContent::make(const Inputs& in)
{
    SmartCleanupContent c;
    if (!in.hasPhotos)
        c.page = Page::noPhotos;
    else if (in.isAnalyzing)
        c.page = Page::analysing;
    else if (in.summary)
        c.page = Page::result;
    else
        c.page = Page::start;

    // Cut, not rounded, here and for the progress: 92.9 reads as 92%, and a progress of 0.999 as
    // 99% complete.
    c.thresholdText = QString::number(qint64(std::trunc(in.similarMatchingLevel))) + u'%';
    c.phaseText = in.currentPhase;
    c.percentText =
        QString::number(qint64(std::trunc(in.progress * 100))) + QStringLiteral("% complete");
    if (in.summary) {
        const CleanupSummary& s = *in.summary;
        c.freeableText = ByteCountFormatter::string(s.totalRecoverableSpace);
        c.itemsText = counted(s.totalItemCount(), u"item", u"items") + QStringLiteral(" across ") +
                      counted(s.categories.size(), u"category", u"categories");
        for (const CleanupCategoryEntry& entry : s.categories)
            c.cards.append({entry.category, QString::number(entry.count),
                            ByteCountFormatter::string(entry.size)});
        c.canCleanAll = !s.categories.isEmpty();
        // Marked items go to the Trash, never deleted for good.
        c.confirmationText =
            QStringLiteral("This will mark %1 (%2) for cleanup. You can review them before "
                           "moving them to the Trash.")
                .arg(counted(s.totalItemCount(), u"item", u"items"), c.freeableText);
    }
    return c;
}

} // namespace orvanta
