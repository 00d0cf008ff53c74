/*
 * Turns a cleanup summary and the set of open categories into the texts and section rows of the
 * category review, and works out the next open set for its toggle button. Neither function keeps
 * state: the caller stores the set that toggledAll returns and calls make again to see its effect.
 */
#include "ui/cleanup/category_review_content.h"

#include "common/byte_count_formatter.h"
#include "common/plural.h"

namespace orvanta {

CategoryReviewContent CategoryReviewContent::make(const CleanupSummary* summary,
                                                  const QSet<CleanupCategory>& expanded)
{
    CategoryReviewContent c;
    c.isEmpty = !summary || summary->categories.isEmpty();
    // The same test as in toggledAll, so the label names what a click does.
    const bool anyOpen = !expanded.isEmpty();
    c.toggleText = anyOpen ? QStringLiteral("Collapse All") : QStringLiteral("Expand All");
    c.toggleSymbol = anyOpen ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
    // A null summary must leave here, before it is dereferenced; the toggle's texts are already
    // set.
    if (c.isEmpty)
        return c;
    c.titleText = counted(summary->categories.size(), u"Category", u"Categories");
    c.subtitleText = QStringLiteral("%1 — %2 recoverable")
                         .arg(counted(summary->totalItemCount(), u"item", u"items"),
                              ByteCountFormatter::string(summary->totalRecoverableSpace));
    for (const CleanupCategoryEntry& entry : summary->categories)
        c.sections.append({entry.category, QString::number(entry.count),
                           ByteCountFormatter::string(entry.size),
                           expanded.contains(entry.category)});
    return c;
}

QSet<CleanupCategory> CategoryReviewContent::toggledAll(const CleanupSummary& summary,
                                                        const QSet<CleanupCategory>& expanded)
{
    if (!expanded.isEmpty())
        return {};
    QSet<CleanupCategory> all;
    for (const CleanupCategoryEntry& entry : summary.categories)
        all.insert(entry.category);
    return all;
}

} // namespace orvanta
