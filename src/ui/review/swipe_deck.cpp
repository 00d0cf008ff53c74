/*
 * Turns the photo groups into one flat run of cards and answers questions about it: what a
 * released drag decides, how far a card shrinks, and which card undo returns to. Apart from the
 * undo stack, nothing here keeps state.
 */
#include "ui/review/swipe_deck.h"

#include <algorithm>
#include <cmath>

namespace orvanta {

QList<FlatEntry> flatList(const QList<PhotoGroup>& groups)
{
    QList<FlatEntry> flat;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const qsizetype count = groups.at(g).photos.size();
        if (count < 2)
            continue;
        for (qsizetype p = 0; p < count; ++p)
            flat.append({g, p});
    }
    return flat;
}

ReleaseDecision decideRelease(QPointF translation, bool locked)
{
    if (translation.x() > 100)
        return ReleaseDecision::keep;
    // A locked photo thrown left stops here even when it was also pulled far down: (-150, 200)
    // springs back and does not skip.
    if (translation.x() < -100)
        return locked ? ReleaseDecision::springBack : ReleaseDecision::mark;
    if (translation.y() > 100)
        return ReleaseDecision::skip;
    return ReleaseDecision::springBack;
}

double dragScale(QPointF offset)
{
    // At offset (60, 80) the distance is 100, which gives 0.95; from 200 on it stays at 0.9.
    return std::max(0.9, 1 - std::hypot(offset.x(), offset.y()) / 2000);
}

std::optional<SwipeUndoEntry> SwipeUndoStack::pop()
{
    if (m_entries.isEmpty())
        return std::nullopt;
    return m_entries.takeLast();
}

std::optional<qsizetype> undoTarget(const SwipeUndoEntry& entry, const QList<FlatEntry>& flat,
                                    const QList<PhotoGroup>& groups)
{
    const auto photoAt = [&](qsizetype i) -> const PhotoItem* {
        const FlatEntry& e = flat.at(i);
        if (e.groupIdx >= groups.size() || e.photoIdx >= groups.at(e.groupIdx).photos.size())
            return nullptr;
        return &groups.at(e.groupIdx).photos.at(e.photoIdx);
    };
    // The recorded position is tried first, so a photo that sits on several cards returns to the
    // one decided on.
    if (entry.index >= 0 && entry.index < flat.size()) {
        const PhotoItem* photo = photoAt(entry.index);
        if (photo && photo->id == entry.photoID)
            return entry.index;
    }
    for (qsizetype i = 0; i < flat.size(); ++i) {
        const PhotoItem* photo = photoAt(i);
        if (photo && photo->id == entry.photoID)
            return i;
    }
    return std::nullopt;
}

} // namespace orvanta
