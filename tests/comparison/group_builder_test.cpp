/*
 * Pins down how scored pairs of list positions become groups. In the expected results, the photo
 * with the most links seeds a group, its partners follow by falling score, and a partner joins if
 * it is linked to at least half of the group it would make. The group's score is the mean of the
 * seed's pairs with the other members. Small graphs check exact answers, and a random one checks
 * the rules themselves.
 */
#include "comparison/group_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace orvanta {
namespace {

using Members = std::vector<std::int64_t>;

TEST(GroupBuilder, JoinsOnlyCandidatesLinkedToHalfTheGroup)
{
    // Photo 3 would be the fourth member and needs (3 + 1) / 2 = 2 links into the group, but has
    // one.
    const ScoredPair pairs[] = {{0, 1, 0.9}, {0, 2, 0.8}, {1, 2, 0.7}, {2, 3, 0.6}};
    const std::vector<IndexGroup> groups = buildIndexGroups(pairs, 4);
    // Photo 2 has the most neighbours; 0 and 1 join, 3 is linked to 2 alone and stays out.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].members, (Members{2, 0, 1}));
    // The 0.9 between 0 and 1 is left out, as neither of them is the seed.
    EXPECT_DOUBLE_EQ(groups[0].similarityScore, (0.8 + 0.7) / 2);
}

TEST(GroupBuilder, StarGivesOneGroupOfThree)
{
    std::vector<ScoredPair> pairs;
    // Scores rise with k, so 25 (0.75) and 24 (0.74) join first. Another leaf would need two links
    // and has just the one to the hub.
    for (int k = 1; k <= 25; ++k)
        pairs.push_back({0, k, 0.5 + k * 0.01});
    const std::vector<IndexGroup> groups = buildIndexGroups(pairs, 26);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].members, (Members{0, 25, 24}));
    EXPECT_DOUBLE_EQ(groups[0].similarityScore, (0.75 + 0.74) / 2);
}

TEST(GroupBuilder, CliqueOfThirtySplitsAtTheCap)
{
    std::vector<ScoredPair> pairs;
    for (int a = 0; a < 30; ++a)
        for (int b = a + 1; b < 30; ++b)
            pairs.push_back({a, b, 0.9});
    const std::vector<IndexGroup> groups = buildIndexGroups(pairs, 30);
    // Once the first group is full at 20, the ten photos left over are still linked to one another
    // and form the second.
    ASSERT_EQ(groups.size(), 2u);
    Members first(20), second(10);
    std::iota(first.begin(), first.end(), 0); // equal degrees: ascending index
    std::iota(second.begin(), second.end(), 20);
    EXPECT_EQ(groups[0].members, first);
    EXPECT_EQ(groups[1].members, second);
    EXPECT_DOUBLE_EQ(groups[1].similarityScore, 0.9);
}

TEST(GroupBuilder, OrdersLargerGroupsFirstAndEqualSizesByBuildOrder)
{
    // Seeds by degree: 10 (3 neighbours) builds a group of 4 before the pairs 5–6 and 1–2.
    const ScoredPair pairs[] = {{5, 6, 0.9},   {1, 2, 0.95},  {10, 11, 0.8}, {10, 12, 0.8},
                                {10, 13, 0.8}, {11, 12, 0.8}, {11, 13, 0.8}, {12, 13, 0.8}};
    const std::vector<IndexGroup> groups = buildIndexGroups(pairs, 14);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].members, (Members{10, 11, 12, 13}));
    EXPECT_EQ(groups[1].members, (Members{1, 2}));
    // Both pairs have seeds with one neighbour, so the lower index, 1, is built first although 5–6
    // comes earlier in the input.
    EXPECT_EQ(groups[2].members, (Members{5, 6}));
}

TEST(GroupBuilder, IgnoresSelfPairsAndPositionsOutsideTheList)
{
    // With five photos the valid positions are 0 to 4, which leaves 3–2 and 2–4. The former also
    // shows that a pair may name the higher position first.
    const ScoredPair pairs[] = {{0, 0, 1.0}, {1, 7, 1.0}, {-1, 2, 1.0},
                                {3, 2, 0.6}, {4, 4, 0.9}, {2, 4, std::nan("")}};
    const std::vector<IndexGroup> groups = buildIndexGroups(pairs, 5);
    ASSERT_EQ(groups.size(), 1u);
    // 2 is the seed (two neighbours); the NaN partner sorts after 3.
    EXPECT_EQ(groups[0].members, (Members{2, 3, 4}));
    EXPECT_TRUE(buildIndexGroups(pairs, 0).empty());
    EXPECT_TRUE(buildIndexGroups({}, 5).empty());
}

TEST(GroupBuilder, EveryPhotoEndsInOneGroupAtMostAndLinksToHalfOfItsGroup)
{
    // A dense random graph, checked against the invariants rather than a fixed answer.
    std::vector<ScoredPair> pairs;
    // The fixed seed and unsigned wrap-around give the same graph on each run, so a failure can be
    // repeated.
    unsigned state = 12345;
    auto next = [&] { return state = state * 1103515245u + 12345u, (state >> 8) & 0xffff; };
    for (int a = 0; a < 120; ++a)
        for (int b = a + 1; b < 120; ++b)
            if (next() % 4 == 0)
                pairs.push_back({a, b, 0.5 + (next() % 500) / 1000.0});
    const std::vector<IndexGroup> groups = buildIndexGroups(pairs, 120);
    std::vector<int> seen(120, 0);
    auto linked = [&](std::int64_t a, std::int64_t b) {
        for (const ScoredPair& p : pairs)
            if ((p.i == a && p.j == b) || (p.i == b && p.j == a))
                return true;
        return false;
    };
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const Members& m = groups[g].members;
        EXPECT_GE(m.size(), 2u);
        EXPECT_LE(m.size(), kMaximumGroupSize);
        if (g > 0) {
            EXPECT_LE(m.size(), groups[g - 1].members.size());
        }
        for (std::size_t k = 0; k < m.size(); ++k) {
            ++seen[m[k]];
            if (k == 0)
                continue;
            EXPECT_TRUE(linked(m[0], m[k]));
            std::size_t links = 0;
            // Members stand in the order they joined, so m[k] is checked against the k before it:
            // k = 3 and k = 4 need 2 links, k = 5 needs 3.
            for (std::size_t e = 0; e < k; ++e)
                links += linked(m[e], m[k]);
            EXPECT_GE(links, std::max<std::size_t>(1, (k + 1) / 2));
        }
    }
    for (int count : seen)
        EXPECT_LE(count, 1);
}

} // namespace
} // namespace orvanta
