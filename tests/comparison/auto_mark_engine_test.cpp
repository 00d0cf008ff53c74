/*
 * Checks how rules rate photos, choose the best one of a group and mark the others. The first test
 * rates single photos; the second runs whole groups through the rules and compares the chosen ID
 * and a string of marks; the third checks that nothing changes without an enabled rule. The
 * builders make photos that are alike except for what a case sets, so that difference or the
 * tie-break decides. The time is passed in rather than read from the clock, which keeps the age
 * ratings fixed.
 */
#include "comparison/auto_mark_engine.h"
#include "support/photo_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvanta {
namespace {

using RuleType = AutoMarkRule::RuleType;

const QDateTime kNow(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
// A year of 365.25 days in seconds, so that the five-year case gives exactly half of the ten-year
// scale.
constexpr double kYear = 365.25 * 86400;

// A lower priority number comes first. With preferHigher false the photo with the lower rating is
// favoured.
AutoMarkRule rule(RuleType type, std::int64_t priority = 1, bool enabled = true,
                  bool preferHigher = true)
{
    return AutoMarkRule{toRaw(type), type, priority, enabled, preferHigher};
}

// The photo every case starts from: a square megapixel JPEG taken a year ago.
PhotoItem photo(const char* id)
{
    const QString name = QString::fromLatin1(id);
    return test::photo({.id = name,
                        .name = name + u".jpg"_s,
                        .size = 1'000'000,
                        .width = 1000,
                        .height = 1000,
                        .created = kNow.addYears(-1)});
}

// An exact copy of one file: everything the rules rate is the same; it is modified `minutes`
// after the first copy.
PhotoItem copyOf(const char* id, const char* path, int minutes)
{
    return test::photo({.id = QString::fromLatin1(id),
                        .path = QString::fromLatin1(path),
                        .size = 1'000'000,
                        .width = 1000,
                        .height = 1000,
                        .created = kNow.addYears(-1),
                        .modified = kNow.addDays(-2).addSecs(60 * minutes)});
}

PhotoGroup group(QList<PhotoItem> photos)
{
    return PhotoGroup(std::move(photos), 1.0, ComparisonMode::similarPhotos);
}

// One letter per photo in group order, so a comparison also fails if a mark sits on the wrong
// photo.
QString marks(const PhotoGroup& g)
{
    QString text;
    for (const PhotoItem& p : g.photos)
        text += p.isMarked ? u'M' : u'-';
    return text;
}

TEST(AutoMarkEngine, Ratings)
{
    // Being constexpr, it can be read in the lambda below without a capture. A capture would stop
    // the lambda from converting to the plain function pointer in Case.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        RuleType type;
        void (*setup)(PhotoItem&);
        double expected;
    };
    // The expected values show the scales: 50 megapixels, 100 MB and an age of ten years are the
    // ends. So 5000 × 5000 is 25 of 50 megapixels and rates 0.5, 25 MB rates 0.25, and five years
    // rate 1 - 5/10. Larger values are cut off at 1, but a negative width gives -25/50 = -0.5
    // because the lower end is left open for dimensions.
    const Case cases[] = {
        {"library", RuleType::source, [](PhotoItem& p) { p.isFromLibrary = true; }, 1},
        {"file", RuleType::source, [](PhotoItem&) {}, 0.5},
        {"favourite", RuleType::rating, [](PhotoItem& p) { p.isFavorite = true; }, 1},
        {"not favourite", RuleType::rating, [](PhotoItem&) {}, 0},
        {"blur in range", RuleType::sharpness, [](PhotoItem& p) { p.blurScore = 0.25; }, 0.25},
        {"blur above 1", RuleType::sharpness, [](PhotoItem& p) { p.blurScore = 7; }, 1},
        {"blur negative", RuleType::sharpness, [](PhotoItem& p) { p.blurScore = -2; }, 0},
        {"blur NaN rates as unset", RuleType::sharpness, [](PhotoItem& p) { p.blurScore = nan; },
         0},
        {"exposure infinite", RuleType::exposure,
         [](PhotoItem& p) { p.exposureScore = std::numeric_limits<double>::infinity(); }, 1},
        {"face quality", RuleType::faceQuality, [](PhotoItem& p) { p.faceQualityScore = 0.5; },
         0.5},
        {"10000×6000", RuleType::dimensions,
         [](PhotoItem& p) { p.pixelWidth = 10000, p.pixelHeight = 6000; }, 1},
        {"8000×7000", RuleType::dimensions,
         [](PhotoItem& p) { p.pixelWidth = 8000, p.pixelHeight = 7000; }, 1},
        {"5000×5000", RuleType::dimensions,
         [](PhotoItem& p) { p.pixelWidth = 5000, p.pixelHeight = 5000; }, 0.5},
        {"negative width is not clamped", RuleType::dimensions,
         [](PhotoItem& p) { p.pixelWidth = -5000, p.pixelHeight = 5000; }, -0.5},
        {"huge sizes do not overflow", RuleType::dimensions,
         [](PhotoItem& p) {
             // The product of these two does not fit 64 bits, and signed overflow is undefined, so
             // it must not be formed in integers.
             p.pixelWidth = p.pixelHeight = std::numeric_limits<std::int64_t>::max();
         },
         1},
        {"25 MB", RuleType::fileSize, [](PhotoItem& p) { p.fileSize = 25'000'000; }, 0.25},
        {"1 GB", RuleType::fileSize, [](PhotoItem& p) { p.fileSize = 1'000'000'000; }, 1},
        {"no date", RuleType::dateCreated, [](PhotoItem& p) { p.creationDate.reset(); }, 0},
        {"in the future", RuleType::dateCreated,
         [](PhotoItem& p) { p.creationDate = kNow.addDays(3); }, 1},
        {"now", RuleType::dateCreated, [](PhotoItem& p) { p.creationDate = kNow; }, 1},
        {"five years", RuleType::dateCreated,
         [](PhotoItem& p) { p.creationDate = kNow.addSecs(-qint64(5 * kYear)); }, 0.5},
        {"twelve years", RuleType::dateCreated,
         [](PhotoItem& p) { p.creationDate = kNow.addYears(-12); }, 0},
    };
    for (const Case& c : cases) {
        // A fresh photo for each case, so one setup cannot leak into the next.
        PhotoItem p = photo("p");
        c.setup(p);
        EXPECT_DOUBLE_EQ(AutoMarkEngine::rating(c.type, p, kNow), c.expected) << c.what;
    }
}

TEST(AutoMarkEngine, ChoosesAndMarks)
{
    PhotoItem library = photo("library");
    library.isFromLibrary = true;
    PhotoItem big = photo("big");
    // 90 MB rates 0.9 against 0.01 for the plain 1 MB photo. On source the library photo leads
    // with 1 against 0.5, so these two rules pull in opposite directions.
    big.fileSize = 90'000'000;
    PhotoItem favourite = photo("fav");
    favourite.isFavorite = true;
    PhotoItem locked = photo("locked");
    locked.isLocked = true;
    // The favourite flag gives this locked photo the top score under the rating rule.
    locked.isFavorite = true;
    PhotoItem lockedMarked = locked;
    // The best photo is reported by ID, so the copy needs one of its own.
    lockedMarked.id = u"lockedMarked"_s;
    lockedMarked.isMarked = true;
    PhotoItem marked = photo("marked");
    marked.isMarked = true;
    PhotoItem old = photo("old");
    // Thirty years is past the ten-year end of the scale, so this photo rates 0, the same as one
    // without a date.
    old.creationDate = kNow.addYears(-30);
    PhotoItem undated = photo("undated");
    undated.creationDate.reset();
    PhotoItem newer = photo("newer");
    newer.creationDate = kNow.addDays(-1);

    struct Case {
        const char* what;
        QList<PhotoItem> photos;
        QList<AutoMarkRule> rules;
        std::optional<QString> best;
        const char* marksAfter;
    };
    // A group's best photo ends up unmarked and the rest marked, except that a lock keeps the mark
    // as it was, either way. On equal scores an unlocked photo goes before a locked one, then the
    // keeper order decides: "old.jpg" beats "undated.jpg" by its shorter name in both list orders.
    // Rules of equal priority keep their list order, so sorting them must be stable; swapping the
    // size and source rules swaps the winner.
    const Case cases[] = {
        {"defaults: library photo beats an equal file",
         {photo("file"), library},
         AutoMarkRule::defaultRules(),
         u"library"_s,
         "M-"},
        {"equal scores: the first",
         {photo("a"), photo("b"), photo("c")},
         AutoMarkRule::defaultRules(),
         u"a"_s,
         "-MM"},
        {"zero quality scores never decide",
         {photo("a"), photo("b")},
         {rule(RuleType::sharpness), rule(RuleType::exposure), rule(RuleType::faceQuality)},
         u"a"_s,
         "-M"},
        {"a marked photo that becomes best is unmarked",
         {marked, photo("unmarked")},
         {rule(RuleType::source)},
         u"marked"_s,
         "-M"},
        {"locked photo with the top score is best; its mark stays",
         {photo("a"), lockedMarked, photo("b")},
         {rule(RuleType::rating)},
         u"lockedMarked"_s,
         "MMM"},
        {"locked photos are never marked",
         {locked, photo("a"), photo("b")},
         {rule(RuleType::fileSize)},
         u"a"_s,
         "--M"},
        {"unlocked wins a tie against locked",
         {locked, favourite},
         {rule(RuleType::rating)},
         u"fav"_s,
         "--"},
        {"prefer lower date: older beats newer",
         {newer, old},
         {rule(RuleType::dateCreated, 1, true, false)},
         u"old"_s,
         "M-"},
        {"prefer lower date: undated ties with ten years old, the shorter name is kept",
         {undated, old},
         {rule(RuleType::dateCreated, 1, true, false)},
         u"old"_s,
         "M-"},
        {"prefer lower date: ten years old first",
         {old, undated},
         {rule(RuleType::dateCreated, 1, true, false)},
         u"old"_s,
         "-M"},
        {"disabled first rule: the next weighs 1",
         {library,
          [&] {
              // This photo is both a favourite and large, so it would win if the disabled rating
              // rule still counted. With source first, the library photo wins by 1 to 0.5 on the
              // leading rule.
              PhotoItem b = favourite;
              b.fileSize = 90'000'000;
              return b;
          }()},
         {rule(RuleType::rating, 1, false), rule(RuleType::source, 2), rule(RuleType::fileSize, 3)},
         u"library"_s,
         "-M"},
        {"priority decides the order, not the list",
         {library, big},
         {rule(RuleType::source, 2), rule(RuleType::fileSize, 1)},
         u"big"_s,
         "M-"},
        {"equal priorities keep list order (size first)",
         {library, big},
         {rule(RuleType::fileSize, 1), rule(RuleType::source, 1)},
         u"big"_s,
         "M-"},
        {"equal priorities keep list order (source first)",
         {library, big},
         {rule(RuleType::source, 1), rule(RuleType::fileSize, 1)},
         u"library"_s,
         "-M"},
        {"tied copies: the plain name, not the first listed",
         {copyOf("copy", "/p/IMG_1021 (1).JPG", 0), copyOf("orig", "/p/IMG_1021.JPG", 0)},
         AutoMarkRule::defaultRules(),
         u"orig"_s,
         "M-"},
        {"tied copies: the earliest modified, whatever its name",
         {copyOf("orig", "/p/IMG_1021.JPG", 60), copyOf("first", "/p/copy_of_IMG_1021.JPG", 0)},
         AutoMarkRule::defaultRules(),
         u"first"_s,
         "M-"},
        {"tied copies: a locked copy still gives way to an unlocked one",
         {[] {
              PhotoItem p = copyOf("orig", "/p/IMG_1021.JPG", 0);
              // The shorter name would win the tie, but the lock is looked at before the name. No
              // mark is set: one photo is best and the other is locked.
              p.isLocked = true;
              return p;
          }(),
          copyOf("copy", "/p/IMG_1021 (1).JPG", 0)},
         AutoMarkRule::defaultRules(),
         u"copy"_s,
         "--"},
        {"empty group", {}, AutoMarkRule::defaultRules(), std::nullopt, ""},
    };
    for (const Case& c : cases) {
        PhotoGroup g = group(c.photos);
        // Works on the group in place and must keep the photo order, as the marks and locks below
        // are compared by position.
        AutoMarkEngine::applyRulesToGroup(g, c.rules, kNow);
        EXPECT_EQ(g.bestPhotoID, c.best) << c.what;
        EXPECT_EQ(marks(g), QString::fromLatin1(c.marksAfter)) << c.what;
        for (qsizetype i = 0; i < g.photos.size(); ++i)
            EXPECT_EQ(g.photos[i].isLocked, c.photos[i].isLocked) << c.what;
    }
}

TEST(AutoMarkEngine, NoEnabledRuleLeavesEveryGroupAsItWas)
{
    PhotoItem marked = photo("b");
    marked.isMarked = true;
    QList<PhotoGroup> groups{group({photo("a"), marked}), group({})};
    // This ID belongs to no photo in the group, so it survives only if the group is really left
    // alone; any new choice would replace it.
    groups[0].bestPhotoID = u"earlier"_s;
    // The copy keeps the old state because a Qt list separates from its copies when it is changed.
    const QList<PhotoGroup> before = groups;

    QList<AutoMarkRule> disabled = AutoMarkRule::defaultRules();
    for (AutoMarkRule& r : disabled)
        r.isEnabled = false;
    AutoMarkEngine::applyRules(groups, disabled, kNow);
    EXPECT_EQ(groups, before);
    AutoMarkEngine::applyRules(groups, {}, kNow);
    EXPECT_EQ(groups, before);

    // The same groups now change, which shows that the calls above did nothing for lack of a rule.
    // The two photos tie, and "a.jpg" comes before "b.jpg" at equal length.
    AutoMarkEngine::applyRules(groups, AutoMarkRule::defaultRules(), kNow);
    EXPECT_EQ(groups[0].bestPhotoID, u"a"_s);
    EXPECT_EQ(marks(groups[0]), u"-M"_s);
    EXPECT_EQ(groups[1].bestPhotoID, std::nullopt) << "an empty group gets no best photo";
}

} // namespace
} // namespace orvanta
