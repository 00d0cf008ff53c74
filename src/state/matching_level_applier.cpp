#include "state/matching_level_applier.h"

#include "common/parallel_chunks.h"
#include "comparison/comparison_engine.h"
#include "comparison/group_builder.h"
#include "state/app_state.h"

#include <QFutureWatcher>
#include <QTimer>

#include <algorithm>
#include <future>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <QtConcurrent/QtConcurrentRun>

namespace orvanta {

namespace {

struct RegroupInput {
    ScoredPairs pairs;
    QList<PhotoItem> photos;
    ComparisonMode mode = ComparisonMode::similarPhotos;
    double threshold = 0;
    PhotoList listed; // released as soon as its flag table is built
};

struct RegroupOutput {
    QList<PhotoGroup> groups;
    // Built against the list snapshot; good for as long as the list has not changed since.
    MarkIndex::GroupIndex index;
};

// What the list holds for each position of the compared photos.
struct ListedFlags {
    bool listed = false;
    bool marked = false;
    bool locked = false;
};

std::vector<ListedFlags> flagsByPosition(const QList<PhotoItem>& compared, PhotoList listed)
{
    const MatchingLevelApplier::FlagTable table = MatchingLevelApplier::flagTable(listed);
    // The list snapshot goes first: a write into the list on the GUI thread while it is still
    // shared would copy the whole list there.
    listed = {};
    std::vector<ListedFlags> flags(static_cast<std::size_t>(compared.size()));
    for (qsizetype k = 0; k < compared.size(); ++k) {
        const auto found = table.constFind(compared.at(k).id);
        if (found != table.cend())
            flags[static_cast<std::size_t>(k)] = {true, found->first, found->second};
    }
    return flags;
}

// One group of buildGroups, kept true to the list; none when fewer than two of its photos are
// listed.
std::optional<PhotoGroup> groupTrueToList(const IndexGroup& indexGroup, const RegroupInput& input,
                                          const std::vector<ListedFlags>& flags)
{
    const auto listedCount =
        std::count_if(indexGroup.members.cbegin(), indexGroup.members.cend(),
                      [&](std::int64_t k) { return flags[static_cast<std::size_t>(k)].listed; });
    if (listedCount < 2)
        return std::nullopt;
    QList<PhotoItem> members;
    members.reserve(static_cast<qsizetype>(indexGroup.members.size()));
    for (const std::int64_t k : indexGroup.members)
        members.append(input.photos.at(k));
    PhotoGroup group(std::move(members), indexGroup.similarityScore, input.mode);
    if (listedCount < static_cast<std::ptrdiff_t>(indexGroup.members.size())) {
        QList<PhotoItem> listed;
        listed.reserve(listedCount);
        for (std::size_t p = 0; p < indexGroup.members.size(); ++p)
            if (flags[static_cast<std::size_t>(indexGroup.members[p])].listed)
                listed.append(std::move(group.photos[static_cast<qsizetype>(p)]));
        group.photos = std::move(listed);
        if (group.bestPhotoID &&
            std::none_of(group.photos.cbegin(), group.photos.cend(),
                         [&](const PhotoItem& item) { return item.id == *group.bestPhotoID; }))
            group.bestPhotoID.reset();
    }
    qsizetype p = 0;
    for (const std::int64_t k : indexGroup.members) {
        const ListedFlags& flag = flags[static_cast<std::size_t>(k)];
        if (!flag.listed)
            continue;
        PhotoItem& copy = group.photos[p++];
        copy.isMarked = flag.marked && !flag.locked;
        copy.isLocked = flag.locked;
    }
    return group;
}

RegroupOutput runRegroup(std::shared_ptr<RegroupInput> input)
{
    // The list's flags are looked up on a thread of their own while the pairs are grouped; the
    // groups then read them by position.
    auto pendingFlags = std::async(std::launch::async, flagsByPosition, input->photos,
                                   std::exchange(input->listed, {}));

    // The stored pairs as they are when every one passes, else those at the level and above.
    const ScoredPairs& all = input->pairs;
    const bool allPass = std::all_of(all.cbegin(), all.cend(), [&](const ScoredPair& pair) {
        return pair.similarity >= input->threshold;
    });
    ScoredPairs kept;
    if (!allPass) {
        kept.reserve(all.size());
        for (const ScoredPair& pair : all)
            if (pair.similarity >= input->threshold)
                kept.append(pair);
    }
    const ScoredPairs& used = allPass ? all : kept;
    const std::vector<IndexGroup> indexGroups = buildIndexGroups(
        std::span(used.constData(), static_cast<std::size_t>(used.size())), input->photos.size());
    kept = {};
    const std::vector<ListedFlags> flags = pendingFlags.get();

    // The groups buildGroups makes, kept true to the list as keepListTruth keeps them, in one
    // pass: only listed photos stay, each with the list's mark and lock, a best photo that left
    // is forgotten, and a group left with fewer than two photos goes. Each group is made apart
    // from the others (its id, copies and best photo), so they are made on several threads and
    // kept in their order.
    std::vector<std::optional<PhotoGroup>> made(indexGroups.size());
    inParallelChunks(indexGroups.size(), 1024, [&](std::size_t from, std::size_t to) {
        for (std::size_t g = from; g < to; ++g)
            made[g] = groupTrueToList(indexGroups[g], *input, flags);
    });
    RegroupOutput output;
    output.groups.reserve(static_cast<qsizetype>(indexGroups.size()));
    for (std::optional<PhotoGroup>& group : made)
        if (group)
            output.groups.append(std::move(*group));
    made = {};
    // Indexed here, so that storing the groups costs the GUI thread no pass over them. Every
    // copy is of a listed photo, whose marks the list holds.
    output.index = MarkIndex::indexGroups(output.groups, [](const QString&) { return true; });
    return output;
}

} // namespace

MatchingLevelApplier& MatchingLevelApplier::of(AppState& state)
{
    if (auto* existing =
            state.findChild<MatchingLevelApplier*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new MatchingLevelApplier(state);
}

MatchingLevelApplier::MatchingLevelApplier(AppState& state)
    : QObject(&state)
    , m_state(state)
    , m_debounce(new QTimer(this))
{
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(debounceMs);
    connect(m_debounce, &QTimer::timeout, this, [this] { applyMatchingLevel(m_pendingLevel); });
    connect(&state, &AppState::photosChanged, this, [this] { ++m_listVersion; });
}

void MatchingLevelApplier::scheduleApply(double level)
{
    // Restarting the timer cancels the write the previous change scheduled.
    m_pendingLevel = level;
    m_debounce->start();
}

bool MatchingLevelApplier::hasPendingWrite() const
{
    return m_debounce->isActive();
}

void MatchingLevelApplier::applyMatchingLevel(double level)
{
    if (m_state.isReviewingSmartCleanup()) {
        m_state.setSmartCleanupSimilarMatchingLevel(level);
    } else {
        ComparisonSettings settings = m_state.comparisonSettings();
        settings.matchingLevel = level;
        m_state.setComparisonSettings(settings);
    }
    if (!m_state.lastComparisonEngine())
        return;
    regroupIndexed(level,
                   [this](QList<PhotoGroup> groups, std::optional<MarkIndex::GroupIndex> index) {
                       if (index)
                           m_state.adoptGroups(std::move(groups), std::move(*index));
                       else
                           m_state.setGroups(std::move(groups));
                       m_state.removeSmallGroups();
                   });
}

void MatchingLevelApplier::regroup(double level, std::function<void(QList<PhotoGroup>)> done)
{
    regroupIndexed(level, [done = std::move(done)](QList<PhotoGroup> groups,
                                                   std::optional<MarkIndex::GroupIndex>) {
        done(std::move(groups));
    });
}

void MatchingLevelApplier::regroupIndexed(double level, IndexedDone done)
{
    const quint64 generation = ++m_generation;
    const ComparisonEnginePtr engine = m_state.lastComparisonEngine();
    if (!engine) {
        done({}, std::nullopt);
        return;
    }
    auto input = std::make_shared<RegroupInput>();
    input->pairs = engine->pairwiseSimilarities();
    input->photos = engine->lastComparedPhotos();
    input->mode = engine->lastMode();
    input->threshold = level / 100.0;
    input->listed = m_state.photos();
    const quint64 listVersion = m_listVersion;

    ++m_running;
    if (m_running == 1)
        Q_EMIT regroupingChanged();
    auto* watcher = new QFutureWatcher<RegroupOutput>(this);
    connect(watcher, &QFutureWatcher<RegroupOutput>::finished, this,
            [this, watcher, generation, listVersion, engine, done = std::move(done)] {
                watcher->deleteLater();
                if (--m_running == 0)
                    Q_EMIT regroupingChanged();
                // A newer level, or a newer comparison, has taken over.
                if (generation != m_generation || m_state.lastComparisonEngine() != engine)
                    return;
                // Taken, not copied: the future would otherwise share the groups and the
                // index with the state.
                RegroupOutput output = watcher->future().takeResult();
                if (listVersion != m_listVersion) {
                    // The list changed meanwhile: mended again here, and indexed when stored.
                    done(keepListTruth(std::move(output.groups), flagTable(m_state.photos())),
                         std::nullopt);
                    return;
                }
                done(std::move(output.groups), std::move(output.index));
            });
    watcher->setFuture(QtConcurrent::run(runRegroup, input));
}

MatchingLevelApplier::FlagTable MatchingLevelApplier::flagTable(const QList<PhotoItem>& photos)
{
    FlagTable flags;
    flags.reserve(photos.size());
    for (const PhotoItem& item : photos)
        flags.insert(item.id, {item.isMarked, item.isLocked});
    return flags;
}

QList<PhotoGroup> MatchingLevelApplier::keepListTruth(QList<PhotoGroup> groups,
                                                      const FlagTable& flags)
{
    for (PhotoGroup& group : groups) {
        // Copies are written only where they differ, so a group already true to the list is
        // not copied.
        const QList<PhotoItem>& members = std::as_const(group.photos);
        if (std::any_of(members.cbegin(), members.cend(),
                        [&](const PhotoItem& item) { return !flags.contains(item.id); }))
            group.photos.removeIf([&](const PhotoItem& item) { return !flags.contains(item.id); });
        bool bestPresent = false;
        for (qsizetype p = 0; p < members.size(); ++p) {
            const PhotoItem& item = members.at(p);
            const auto [marked, locked] = flags.value(item.id);
            if (item.isMarked != (marked && !locked) || item.isLocked != locked) {
                PhotoItem& copy = group.photos[p];
                copy.isMarked = marked && !locked;
                copy.isLocked = locked;
            }
            if (group.bestPhotoID && item.id == *group.bestPhotoID)
                bestPresent = true;
        }
        if (!bestPresent)
            group.bestPhotoID.reset();
    }
    groups.removeIf([](const PhotoGroup& group) { return group.photos.size() < 2; });
    return groups;
}

} // namespace orvanta
