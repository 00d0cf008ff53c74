#include "contacts/equal_keys.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace orvanta;

namespace {

// Groups texts by equal text under a hash that collides on purpose (the text's length), and
// lists each class of at least `smallest` texts as its positions.
QList<QList<int>> classesOf(const QStringList& texts, std::size_t smallest)
{
    std::vector<HashedKey> keys;
    for (qsizetype i = 0; i < texts.size(); ++i)
        keys.push_back({std::uint64_t(texts[i].size()), std::uint32_t(i), 0});
    QList<QList<int>> found;
    for (const KeyClass& c : classesOfEqualKeys(
             keys,
             [&](const HashedKey&a, const HashedKey&b) {
                 return texts[a.position] == texts[b.position];
             },
             smallest)) {
        QList<int> positions;
        for (std::uint32_t k = c.begin; k < c.end; ++k)
            positions.append(int(keys[k].position));
        found.append(positions);
    }
    return found;
}

} // namespace

TEST(EqualKeys, ACollisionNeverJoinsTwoKeysAndClassesComeByTheirFirstItem)
{
    const QStringList texts = {"bb", "aa", "c", "bb", "aa", "d", "aa", "ab"};
    EXPECT_EQ(classesOf(texts, 1), (QList<QList<int>>{{0, 3}, {1, 4, 6}, {2}, {5}, {7}}));
    EXPECT_EQ(classesOf(texts, 2), (QList<QList<int>>{{0, 3}, {1, 4, 6}}));
    EXPECT_TRUE(classesOf({}, 1).isEmpty());
}
