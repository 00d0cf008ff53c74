/*
 * Checks the conversion between enum values and their texts through a small enum made for the
 * test, including that near misses give no value.
 */
#include "common/raw_enum.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <span>

namespace orvanta {

enum class Fruit { apple, pear, quince };
constexpr EnumText<Fruit> kFruitTexts[] = {
    {Fruit::apple, u"apple"}, {Fruit::pear, u"pear"}, {Fruit::quince, u"quince"}};
// The unnamed parameter serves to pick the overload by type; its value is not used. The span stays
// valid because the table has static storage.
constexpr std::span<const EnumText<Fruit>> enumTexts(Fruit)
{
    return kFruitTexts;
}

namespace {

TEST(RawEnum, RoundTripsExactlyAndCaseSensitively)
{
    for (Fruit f : allCases<Fruit>())
        EXPECT_EQ(fromRaw<Fruit>(toRaw(f)), f);
    // The texts come in the order of the table.
    EXPECT_EQ(allRawTexts<Fruit>(), QStringList({"apple", "pear", "quince"}));
    EXPECT_EQ(fromRaw<Fruit>(u"Apple"), std::nullopt);
    EXPECT_EQ(fromRaw<Fruit>(u"apple "), std::nullopt);
    EXPECT_EQ(fromRaw<Fruit>(u""), std::nullopt);
}

} // namespace
} // namespace orvanta
