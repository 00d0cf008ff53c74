/*
 * Pins the two orderings that decide which of several copies is kept: a text comparison that reads
 * runs of digits as numbers, and a key comparison that tries modification time, then name length,
 * then the text order of the paths. Both tests walk a table and ask about each pair in both
 * directions, so an answer that depends on the argument position fails.
 */
#include "common/keeper_order.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvanta {
namespace {

TEST(KeeperOrder, NaturalOrderOfNames)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // By itself this order puts "IMG_1021 (1).JPG" first, because after the equal digits a space
    // (0x20) sorts below a full stop (0x2E). The plain name wins as keeper because keepsBefore
    // looks at the length first.
    const Case cases[] = {
        {"IMG_2.jpg", "IMG_10.jpg", -1},
        {"IMG_10.jpg", "IMG_9.jpg", 1},
        {"img_1021.jpg", "IMG_1022.JPG", -1}, // letter case waits for the digits
        {"IMG_1021.JPG", "IMG_1021 (1).JPG", 1},
        {"photo", "photo1", -1},
        {"a7", "a07", -1}, // equal values: fewer leading zeros first
        {"a007", "a07", 1},
        {"a0", "a00", -1},
        {"Beach.jpg", "beach.jpg", -1}, // equal but for case: code units decide
        {"same", "same", 0},
        {"", "a", -1},
        // Runs too long for any integer still compare by value.
        {"x123456789012345678901234567890", "x99999999999999999999999999999", 1},
        {"/p/2024/IMG_9", "/p/2024/IMG_10", -1},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(naturalCompare(a, b), c.expected) << c.a << " vs " << c.b;
        // The result is exactly -1, 0 or 1 and not just a sign, so the swapped call must give the
        // negated number.
        EXPECT_EQ(naturalCompare(b, a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(KeeperOrder, EarliestModifiedThenShorterNameThenNaturalPath)
{
    const auto key = [](std::optional<std::int64_t> ms, const char* path) {
        const QString p = QString::fromUtf8(path);
        // Without a slash lastIndexOf gives -1, so mid(0) takes the whole path as the name.
        return KeeperKey{ms, p.mid(p.lastIndexOf(u'/') + 1), p};
    };
    struct Case {
        const char* what;
        KeeperKey keep;
        KeeperKey other;
    };
    const Case cases[] = {
        {"earlier modification wins over a shorter name", key(100, "/p/copy_of_sunset.jpg"),
         key(200, "/p/sunset.jpg")},
        {"a known time before an unknown one", key(900, "/p/copy_of_x.jpg"),
         key(std::nullopt, "/p/x.jpg")},
        {"same time: the shorter name", key(100, "/p/sunset.jpg"),
         key(100, "/p/copy_of_sunset.jpg")},
        {"same time: the plain name before the numbered copy", key(100, "/p/IMG_1021.JPG"),
         key(100, "/p/IMG_1021 (1).JPG")},
        {"same time and name length: the natural path order", key(100, "/p/2/IMG_1.JPG"),
         key(100, "/p/10/IMG_1.JPG")},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(keepsBefore(c.keep, c.other)) << c.what;
        EXPECT_FALSE(keepsBefore(c.other, c.keep)) << c.what;
    }
    // The order must be strict: standard sorting and minimum algorithms break if a key comes
    // before itself.
    const KeeperKey same = key(100, "/p/a.jpg");
    EXPECT_FALSE(keepsBefore(same, same));
}

} // namespace
} // namespace orvanta
