/*
 * Maps a comparison mode to fixed English texts and a symbol name. The three functions are
 * independent lookups built alike: two modes return from inside the switch, while similarPhotos
 * breaks out to the return after it. That last return also answers for a value outside the
 * enumeration, so a caller gets a usable text for whatever it passes.
 */
#include "model/comparison_mode.h"

namespace orvanta {

QString displayName(ComparisonMode mode)
{
    // Without a default label, a compiler that warns about unhandled enumerators can point here; a
    // mode added without its own case would read as Similar Photos.
    switch (mode) {
    case ComparisonMode::duplicateFiles:
        return QStringLiteral("Duplicate Files");
    case ComparisonMode::similarPhotos:
        break;
    case ComparisonMode::seriesOfShots:
        return QStringLiteral("Series of Shots");
    }
    return QStringLiteral("Similar Photos");
}

QString symbolName(ComparisonMode mode)
{
    switch (mode) {
    case ComparisonMode::duplicateFiles:
        return QStringLiteral("doc.on.doc");
    case ComparisonMode::similarPhotos:
        break;
    case ComparisonMode::seriesOfShots:
        return QStringLiteral("rectangle.stack");
    }
    return QStringLiteral("photo.on.rectangle.angled");
}

QString description(ComparisonMode mode)
{
    switch (mode) {
    case ComparisonMode::duplicateFiles:
        return QStringLiteral(
            "Find exact duplicate files by comparing file hashes. This is the fastest "
            "and most accurate mode for detecting identical copies.");
    case ComparisonMode::similarPhotos:
        break;
    case ComparisonMode::seriesOfShots:
        return QStringLiteral(
            "Find bursts and series of shots taken within a short time window. Groups "
            "photos by capture time proximity.");
    }
    return QStringLiteral(
        "Find visually similar photos using perceptual hashing and bitmap comparison. "
        "Detects near-duplicates even if files differ in size or format.");
}

} // namespace orvanta
