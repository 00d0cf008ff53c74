#include "ui/cleanup/smart_cleanup_content.h"

#include "common/byte_count_formatter.h"

#include <cmath>

namespace orvanta {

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

    c.thresholdText = QString::number(qint64(std::trunc(in.similarMatchingLevel))) + u'%';
    c.phaseText = in.currentPhase;
    c.percentText =
        QString::number(qint64(std::trunc(in.progress * 100))) + QStringLiteral("% complete");
    if (in.summary) {
        const CleanupSummary& s = *in.summary;
        c.freeableText = ByteCountFormatter::string(s.totalRecoverableSpace);
        c.itemsText = QStringLiteral("%1 items across %2 categories")
                          .arg(s.totalItemCount())
                          .arg(s.categories.size());
        for (const CleanupCategoryEntry& entry : s.categories)
            c.cards.append({entry.category, QString::number(entry.count),
                            ByteCountFormatter::string(entry.size)});
        c.canCleanAll = !s.categories.isEmpty();
        c.confirmationText =
            QStringLiteral("This will mark %1 items (%2) for cleanup. You can review them before "
                           "permanently deleting.")
                .arg(s.totalItemCount())
                .arg(c.freeableText);
    }
    return c;
}

} // namespace orvanta
