#pragma once

#include "state/cleanup_summary.h"

#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>

namespace orvanta {

inline size_t qHash(CleanupCategory category, size_t seed = 0) noexcept
{
    return ::qHash(int(category), seed);
}

// What the category review shows of a summary: figures as the summary holds them, nothing
// recomputed from the items.
struct CategoryReviewContent {
    struct Section {
        CleanupCategory category = CleanupCategory::duplicates;
        QString countText;
        QString sizeText;
        bool expanded = true;
    };

    bool isEmpty = true;  // no summary, or one without categories
    QString titleText;    // "2 Categories"
    QString subtitleText; // "N items — X recoverable"
    QString toggleText;   // "Collapse All" while a section is open, else "Expand All"
    QString toggleSymbol;
    QList<Section> sections;

    static CategoryReviewContent make(const CleanupSummary* summary,
                                      const QSet<CleanupCategory>& expanded);
    // Collapse All empties the set; Expand All opens the categories the summary has.
    static QSet<CleanupCategory> toggledAll(const CleanupSummary& summary,
                                            const QSet<CleanupCategory>& expanded);
};

} // namespace orvanta
