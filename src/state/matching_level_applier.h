#pragma once

#include "model/photo_group.h"
#include "model/photo_item.h"
#include "state/mark_index.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace orvanta {

class AppState;
class ComparisonEngine;

// Regroups the last similar-photo comparison at another matching level, and holds the slider's
// pending write: it lives as long as the AppState it belongs to, so a write scheduled by a
// slider that has left the screen still happens after its wait.
//
// The groups are rebuilt on a worker thread from a snapshot of the engine's stored pairs; a
// newer level supersedes an older one, whose result is dropped. What is stored keeps the photo
// list's truth: only photos still listed stay in the groups (groups left with fewer than two
// go), and every copy takes the mark and lock the list holds for it at that moment.
class MatchingLevelApplier : public QObject {
    Q_OBJECT

public:
    static constexpr int debounceMs = 300;

    // The one applier of `state`, made on first use as its child.
    static MatchingLevelApplier& of(AppState& state);

    // Cancels the pending write and schedules one of `level` after the debounce.
    void scheduleApply(double level);
    bool hasPendingWrite() const;

    // Writes the level (the smart-cleanup review's while it is on, else the comparison
    // settings'), then, with an engine, regroups at it and stores the groups of two or more.
    void applyMatchingLevel(double level);

    // Regroups the last engine's pairs at `level` off the GUI thread and hands the groups,
    // already mended against the list, to `done` on the GUI thread (nothing when superseded by a
    // later regroup or when the state is gone). Without an engine `done` gets an empty list.
    void regroup(double level, std::function<void(QList<PhotoGroup>)> done);

    // True while a regroup runs.
    bool isRegrouping() const { return m_running > 0; }

    // The mend, as a plain function: keeps only listed photos (by `flags`, photo id → mark and
    // lock), copies those flags in, forgets a best photo that left its group, and drops groups
    // with fewer than two photos.
    using FlagTable = QHash<QString, std::pair<bool, bool>>;
    static QList<PhotoGroup> keepListTruth(QList<PhotoGroup> groups, const FlagTable& flags);
    static FlagTable flagTable(const QList<PhotoItem>& photos);

Q_SIGNALS:
    // A regroup started or finished (views may show that it is on its way).
    void regroupingChanged();

private:
    explicit MatchingLevelApplier(AppState& state);

    // regroup, handing over the groups' mark index too when it was built against the list as
    // it still is.
    using IndexedDone =
        std::function<void(QList<PhotoGroup>, std::optional<MarkIndex::GroupIndex>)>;
    void regroupIndexed(double level, IndexedDone done);

    AppState& m_state;
    QTimer* m_debounce;
    double m_pendingLevel = 0;
    quint64 m_generation = 0;
    int m_running = 0;
    // Bumped on every change of the list, so a result knows whether its flag table is current.
    quint64 m_listVersion = 0;
};

} // namespace orvanta
