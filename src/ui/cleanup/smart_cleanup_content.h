#pragma once

#include "state/cleanup_summary.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvanta {

// What the Smart Cleanup screen shows, from what it reads of the state and the orchestrator.
struct SmartCleanupContent {
    enum class Page { noPhotos, analysing, result, start };

    struct Inputs {
        bool hasPhotos = false;
        bool isAnalyzing = false;
        double progress = 0;
        QString currentPhase;
        double similarMatchingLevel = 92;
        const CleanupSummary* summary = nullptr;
    };

    struct Card {
        CleanupCategory category = CleanupCategory::duplicates;
        QString countText;
        QString sizeText;
    };

    Page page = Page::start;
    QString thresholdText; // "92%"
    QString phaseText;     // the orchestrator's phase, as it is
    QString percentText;   // "37% complete"
    QString freeableText;  // the summary's recoverable space
    QString itemsText;     // "N items across K categories"
    QList<Card> cards;
    bool canCleanAll = false; // also "Review Category by Category"
    QString confirmationText;

    static SmartCleanupContent make(const Inputs& in);
};

} // namespace orvanta
