#pragma once

#include "common/raw_enum.h"

#include <QString>

#include <span>

namespace orvanta {

// One report of an organiser scan, built anew for every report.
struct ScanProgress {
    // The text of a phase is the label the user sees.
    enum class ScanPhase {
        discovering,
        readingMetadata,
        detectingDuplicates,
        detectingPairs,
        detectingEvents,
        complete
    };

    ScanPhase phase = ScanPhase::discovering;
    int filesDiscovered = 0; // files that passed the discovery filter; 0 until it ends
    int filesProcessed = 0;  // handled so far in the current step
    QString currentFile;     // a status text, the last file handled, or empty
    int duplicatesFound = 0; // what it counts depends on the report

    friend bool operator==(const ScanProgress&, const ScanProgress&) = default;
};

inline constexpr EnumText<ScanProgress::ScanPhase> kScanPhaseTexts[] = {
    {ScanProgress::ScanPhase::discovering, u"Discovering files"},
    {ScanProgress::ScanPhase::readingMetadata, u"Reading metadata"},
    {ScanProgress::ScanPhase::detectingDuplicates, u"Detecting duplicates"},
    {ScanProgress::ScanPhase::detectingPairs, u"Detecting RAW pairs"},
    {ScanProgress::ScanPhase::detectingEvents, u"Detecting events"},
    {ScanProgress::ScanPhase::complete, u"Complete"},
};
constexpr std::span<const EnumText<ScanProgress::ScanPhase>> enumTexts(ScanProgress::ScanPhase)
{
    return kScanPhaseTexts;
}

} // namespace orvanta
