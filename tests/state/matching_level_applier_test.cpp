#include "state/matching_level_applier.h"

#include "comparison/comparison_engine.h"
#include "state/app_state.h"
#include "state_fakes.h"
#include "support/photo_builder.h"

#include <gtest/gtest.h>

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
    // The groups count now: b and d; f is in no group and c is locked.
    EXPECT_EQ(state.markedCount(), 2);
    EXPECT_EQ(state.markedPhotosTotalSize(), 2 + 8);

    state.toggleMark(QStringLiteral("a"));
    state.toggleLock(QStringLiteral("d"));
    EXPECT_EQ(state.markedCount(), 2);
    EXPECT_EQ(state.markedPhotosTotalSize(), 1 + 2);
    QStringList marked = test::idsOf(state.markedPhotos());
    marked.sort();
    EXPECT_EQ(marked, QStringList({"a", "b"}));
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

} // namespace
} // namespace orvanta
