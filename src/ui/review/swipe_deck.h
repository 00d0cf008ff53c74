#pragma once

#include "model/photo_group.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace orvanta {

// One card of the swipe review: a photo of a group of two or more, by its positions.
struct FlatEntry {
    qsizetype groupIdx = 0;
    qsizetype photoIdx = 0;
    friend bool operator==(const FlatEntry&, const FlatEntry&) = default;
};

// Every photo of every group of two or more photos, group by group in photo order; the group
// positions count the skipped groups too.
QList<FlatEntry> flatList(const QList<PhotoGroup>& groups);

// What a drag released at `translation` (x to the right, y downwards) does: more than 100 pt to
// the right keeps, to the left marks (a locked photo springs back instead), downwards skips;
// anything else springs back. The width is tested first.
enum class ReleaseDecision { keep, mark, skip, springBack };
ReleaseDecision decideRelease(QPointF translation, bool locked);

// The card shrinks as it is dragged away from the centre, never below 0.9.
double dragScale(QPointF offset);

// The keep and mark decisions that can be undone, newest last. Each entry names the photo, so
// undo restores that photo's mark and returns to its card.
struct SwipeUndoEntry {
    qsizetype index = 0;
    QString photoID;
    bool wasMarked = false;
    friend bool operator==(const SwipeUndoEntry&, const SwipeUndoEntry&) = default;
};

class SwipeUndoStack {
public:
    void push(SwipeUndoEntry entry) { m_entries.append(std::move(entry)); }
    std::optional<SwipeUndoEntry> pop();
    void clear() { m_entries.clear(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }

private:
    QList<SwipeUndoEntry> m_entries;
};

// The card an undo entry returns to: its index while that card still shows the photo, else the
// photo's first card, else none.
std::optional<qsizetype> undoTarget(const SwipeUndoEntry& entry, const QList<FlatEntry>& flat,
                                    const QList<PhotoGroup>& groups);

} // namespace orvanta
