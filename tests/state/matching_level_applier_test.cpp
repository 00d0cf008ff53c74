#include "state/matching_level_applier.h"

#include "comparison/comparison_engine.h"
#include "comparison/group_builder.h"
#include "state/app_state.h"
#include "state_fakes.h"
#include "support/photo_builder.h"

#include <gtest/gtest.h>

#include <random>

namespace orvanta {
namespace {

using test::spinUntil;

QStringList members(const PhotoGroup& group)
{
    QStringList ids = test::idsOf(group.photos);
    ids.sort();
    return ids;
}

struct RegroupFixture : ::testing::Test {
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    std::shared_ptr<ComparisonEngine> engine = std::make_shared<ComparisonEngine>();

    RegroupFixture()
    {
        const PhotoList photos = test::photos({"a", "b", "c", "d", "e", "f"});
        state.addPhotos(photos);
        // a–b–c close together, d–e less so, f alone.
        engine->setLastComparedPhotos(photos);
        engine->setLastMode(ComparisonMode::similarPhotos);
        engine->setPairwiseSimilarities({{0, 1, 0.97}, {0, 2, 0.96}, {1, 2, 0.95}, {3, 4, 0.88}});
        state.setLastComparisonEngine(engine);
    }

    QList<PhotoGroup> regroupAt(double level)
    {
        std::optional<QList<PhotoGroup>> result;
        MatchingLevelApplier::of(state).regroup(level, [&](QList<PhotoGroup> g) { result = g; });
        spinUntil([&] { return result.has_value(); });
        return result.value_or(QList<PhotoGroup>{});
    }
};

TEST_F(RegroupFixture, KeepsTheListsTruthRemovedPhotosAndLaterLocks)
{
    state.toggleMark(QStringLiteral("b"));
    state.toggleLock(QStringLiteral("c"));
    state.removePhotos({QStringLiteral("e")});

    const QList<PhotoGroup> groups = regroupAt(85);
    // d lost its only partner; e never comes back.
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(members(groups.first()), QStringList({"a", "b", "c"}));
    for (const PhotoItem& item : groups.first().photos) {
        EXPECT_EQ(item.isMarked, item.id == "b") << item.id.toStdString();
        EXPECT_EQ(item.isLocked, item.id == "c") << item.id.toStdString();
    }
    EXPECT_TRUE(regroupAt(99).isEmpty());
}

TEST_F(RegroupFixture, AppliedLevelsStoreGroupsAndANewerLevelWins)
{
    MatchingLevelApplier& applier = MatchingLevelApplier::of(state);
    applier.applyMatchingLevel(99);
    applier.applyMatchingLevel(85);
    spinUntil([&] { return !applier.isRegrouping(); });
    EXPECT_EQ(state.comparisonSettings().matchingLevel, 85);
    ASSERT_EQ(state.groups().size(), 2);

    // A lock set after the regroup survives a card's toggle through the group.
    state.toggleLock(QStringLiteral("a"));
    state.modifyGroupAt(0, [](PhotoGroup& g) { g.toggleMark(QStringLiteral("a")); });
    state.syncMarksFromGroups();
    EXPECT_TRUE(state.photoWithID(QStringLiteral("a"))->isLocked);
    EXPECT_FALSE(state.photoWithID(QStringLiteral("a"))->isMarked);
}

// The groups of a regroup arrive with their mark index built on the worker: the counts it gives,
// and keeps through later toggles, are those of the list and the groups as they are.
TEST_F(RegroupFixture, StoredGroupsCountMarksAsTheListAndTheGroupsHoldThem)
{
    state.modifyPhotos([](PhotoList& photos) {
        for (qsizetype i = 0; i < photos.size(); ++i)
            photos[i].fileSize = std::int64_t{1} << i; // a 1, b 2, c 4, d 8, e 16, f 32
    });
    engine->setLastComparedPhotos(state.photos());
    for (const char* id : {"b", "c", "d", "f"})
        state.toggleMark(QString::fromLatin1(id));
    state.toggleLock(QStringLiteral("c"));
    EXPECT_EQ(state.markedCount(), 3);

    MatchingLevelApplier& applier = MatchingLevelApplier::of(state);
    applier.applyMatchingLevel(85);
    spinUntil([&] { return !applier.isRegrouping(); });
    ASSERT_EQ(state.groups().size(), 2);
    // The list counts: b and d in the groups, f in none (still marked, and shown so); c is
    // locked.
    EXPECT_EQ(state.markedCount(), 3);
    EXPECT_EQ(state.markedPhotosTotalSize(), 2 + 8 + 32);

    state.toggleMark(QStringLiteral("a"));
    state.toggleLock(QStringLiteral("d"));
    EXPECT_EQ(state.markedCount(), 3);
    EXPECT_EQ(state.markedPhotosTotalSize(), 1 + 2 + 32);
    QStringList marked = test::idsOf(state.markedPhotos());
    marked.sort();
    EXPECT_EQ(marked, QStringList({"a", "b", "f"}));
}

TEST_F(RegroupFixture, AClearedOrReplacedListForgetsTheEngine)
{
    state.clearPhotoList();
    EXPECT_EQ(state.lastComparisonEngine(), nullptr);

    state.addPhotos(test::photos({"a", "b"}));
    state.setLastComparisonEngine(engine);
    state.setPhotos(test::photos({"x", "y"}));
    EXPECT_EQ(state.lastComparisonEngine(), nullptr);
    EXPECT_TRUE(regroupAt(50).isEmpty());
}

// The worker's one-pass grouping and mending gives what grouping the pairs and then mending the
// groups against the list gives: members, their order and flags, scores and best photos, over a
// list that lost photos (best photos among them) and holds marks and locks.
TEST(Regroup, GivesTheGroupsOfBuildingThenKeepingTheListsTruth)
{
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    PhotoList photos;
    for (int i = 0; i < 120; ++i) {
        PhotoItem item = test::photo(QStringLiteral("p%1").arg(i));
        item.fileSize = 1000 + (i * 37) % 101;
        photos.append(item);
    }
    state.addPhotos(photos);
    std::mt19937 random(5);
    ScoredPairs pairs;
    for (int n = 0; n < 600; ++n) {
        const int i = static_cast<int>(random() % 120);
        const int j = std::min(119, i + 1 + static_cast<int>(random() % 6));
        pairs.append({i, j, 0.8 + 0.2 * static_cast<double>(random() % 1000) / 1000.0});
    }
    auto engine = std::make_shared<ComparisonEngine>();
    engine->setLastComparedPhotos(photos);
    engine->setLastMode(ComparisonMode::similarPhotos);
    engine->setPairwiseSimilarities(pairs);
    state.setLastComparisonEngine(engine);

    // Drop the best photo of some groups, and a few others; mark and lock some of the rest.
    const QList<PhotoGroup> before = buildGroups(pairs, photos, ComparisonMode::similarPhotos);
    PhotoIDSet removed;
    for (qsizetype g = 0; g < before.size(); g += 3)
        removed.insert(*before.at(g).bestPhotoID);
    for (int i = 1; i < 120; i += 17)
        removed.insert(QStringLiteral("p%1").arg(i));
    state.removePhotos(removed);
    for (int i = 2; i < 120; i += 5)
        state.toggleMark(QStringLiteral("p%1").arg(i));
    for (int i = 0; i < 120; i += 7)
        state.toggleLock(QStringLiteral("p%1").arg(i));
    ASSERT_EQ(state.lastComparisonEngine(), engine);

    for (const double level : {80.0, 90.0, 97.0}) {
        ScoredPairs kept;
        for (const ScoredPair& pair : pairs)
            if (pair.similarity >= level / 100.0)
                kept.append(pair);
        const QList<PhotoGroup> expected = MatchingLevelApplier::keepListTruth(
            buildGroups(kept, photos, ComparisonMode::similarPhotos),
            MatchingLevelApplier::flagTable(state.photos()));
        ASSERT_FALSE(expected.isEmpty());

        std::optional<QList<PhotoGroup>> result;
        MatchingLevelApplier::of(state).regroup(level, [&](QList<PhotoGroup> g) { result = g; });
        spinUntil([&] { return result.has_value(); });
        ASSERT_TRUE(result.has_value());
        ASSERT_EQ(result->size(), expected.size()) << level;
        for (qsizetype g = 0; g < expected.size(); ++g) {
            const PhotoGroup& ours = result->at(g);
            const PhotoGroup& theirs = expected.at(g);
            EXPECT_EQ(test::idsOf(ours.photos), test::idsOf(theirs.photos)) << level << " " << g;
            EXPECT_EQ(ours.similarityScore, theirs.similarityScore);
            EXPECT_EQ(ours.bestPhotoID.has_value(), theirs.bestPhotoID.has_value()) << g;
            EXPECT_EQ(ours.bestPhotoID.value_or(QString()), theirs.bestPhotoID.value_or(QString()));
            for (qsizetype p = 0; p < ours.photos.size() && p < theirs.photos.size(); ++p) {
                EXPECT_EQ(ours.photos.at(p).isMarked, theirs.photos.at(p).isMarked);
                EXPECT_EQ(ours.photos.at(p).isLocked, theirs.photos.at(p).isLocked);
                EXPECT_EQ(ours.photos.at(p).groupID, ours.id);
            }
        }
    }
}

} // namespace
} // namespace orvanta
