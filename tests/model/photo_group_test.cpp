/*
 * Tests how a group of photos picks its best member, marks and locks the others, adds up marked
 * sizes, compares, sorts and is stored as JSON. Groups are built from short specs whose defaults
 * tie, so a case spells out just the values that matter to it. Creating a group chooses the best
 * photo and stamps the group's id on its own copies; later calls such as markAllExceptBest work
 * from that stored choice. Several tests write the public fields directly to reach a state before
 * the call under test.
 */
#include "model/photo_group.h"
#include "support/photo_builder.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvanta {
namespace {

// Photos that give just an id are equal in score, pixels, size and favourite, so a case decides by
// the fields it adds.
struct Spec {
    const char* id;
    std::int64_t width = 100;
    std::int64_t height = 100;
    std::int64_t size = 1000;
    bool favorite = false;
    double composite = 0;
};

PhotoItem make(const Spec& s)
{
    return test::photo({.id = QString::fromLatin1(s.id),
                        .size = s.size,
                        .width = s.width,
                        .height = s.height,
                        .favorite = s.favorite,
                        .composite = s.composite});
}

QList<PhotoItem> photos(std::initializer_list<Spec> specs)
{
    QList<PhotoItem> list;
    for (const Spec& s : specs)
        list.append(make(s));
    return list;
}

// One character per photo in list order, so "M-M" means that the first and third are marked.
QString marks(const PhotoGroup& g)
{
    QString text;
    for (const PhotoItem& p : g.photos)
        text += p.isMarked ? u'M' : u'-';
    return text;
}

constexpr std::int64_t MB = 1'000'000;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(PhotoGroup, BestPhotoOrder)
{
    struct Case {
        const char* what;
        QList<PhotoItem> photos;
        const char* best;
    };
    // The order is composite score, pixel count, file size, favourite, then the first listed when
    // all else is equal. In the first case a and b have 12,000,000 pixels and c has 1,000,000, so
    // c's 5 MB never counts and b's 3 MB beats a's 2 MB. In the overflow case a's product is
    // 1.6e19, above the signed 64-bit limit of about 9.22e18, while b's 9e18 fits; a wrapped
    // product would make b win. Comparisons with NaN are false, and the NaN cases show that this
    // is not taken as a tie that pixels could settle.
    const Case cases[] = {
        {"same pixels, larger file wins over fewer pixels and largest file",
         photos({{"a", 4000, 3000, 2 * MB}, {"b", 4000, 3000, 3 * MB}, {"c", 1000, 1000, 5 * MB}}),
         "b"},
        {"favourite breaks a tie", photos({{"a"}, {"b", 100, 100, 1000, true}}), "b"},
        {"all equal: the first", photos({{"a"}, {"b"}, {"c"}}), "a"},
        {"composite score comes first",
         photos({{"a", 9000, 9000, 9 * MB}, {"b", 1, 1, 1, false, 0.5}}), "b"},
        {"pixels before size", photos({{"a", 10, 10, 9 * MB}, {"b", 20, 10, 1}}), "b"},
        {"size before favourite", photos({{"a", 10, 10, 5, true}, {"b", 10, 10, 6}}), "b"},
        {"pixel counts beyond 64 bits do not wrap",
         photos({{"a", 4'000'000'000, 4'000'000'000}, {"b", 3'000'000'000, 3'000'000'000}}), "a"},
        {"a NaN score first is never displaced by score",
         photos({{"a", 1, 1, 1, false, nan}, {"b", 99, 99}}), "a"},
        {"a NaN score later never wins by score",
         photos({{"a", 1, 1}, {"b", 99, 99, 99, true, nan}}), "a"},
        {"single photo", photos({{"only"}}), "only"},
        {"no photos", {}, ""},
    };
    for (const Case& c : cases) {
        const PhotoGroup group(c.photos, 1.0, ComparisonMode::similarPhotos);
        // The choice is checked twice: computed afresh from the photos, and as the constructor
        // stored it.
        EXPECT_EQ(group.bestPhotoCandidate(), QString::fromLatin1(c.best)) << c.what;
        EXPECT_EQ(group.bestPhotoID, QString::fromLatin1(c.best)) << c.what;
        EXPECT_TRUE(PhotoItem::listsEqual(group.photos, c.photos)) << "order kept: " << c.what;
    }
}

// Copies that tie on every point of the order: the listing order of the folder must not decide.
TEST(PhotoGroup, TiedCopiesKeepTheEarliestModifiedThenShorterNameThenNaturalPath)
{
    const QDateTime early = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const QDateTime late = early.addSecs(60);
    // Size and dimensions are fixed here, so two copies differ at most in path, modification time
    // and favourite.
    const auto copy = [](const char* id, const char* path, std::optional<QDateTime> modified,
                         bool favorite = false) {
        return test::photo({.id = QString::fromLatin1(id),
                            .path = QString::fromLatin1(path),
                            .size = 5000,
                            .width = 40,
                            .height = 30,
                            .modified = modified,
                            .favorite = favorite});
    };
    struct Case {
        const char* what;
        QList<PhotoItem> photos;
        const char* best;
    };
    // Both sunset files share a time, so the name of 10 characters beats the one of 18. Time comes
    // before name length, so "older_name.jpg" wins over "a.jpg" by being 60 seconds older. For the
    // last tie, natural order reads the folders as numbers and puts 2 before 10, where plain text
    // order would put "10" first.
    const Case cases[] = {
        {"a copy listed first gives way to the original by name",
         {copy("copy", "/p/copy_of_sunset.jpg", early), copy("orig", "/p/sunset.jpg", early)},
         "orig"},
        {"a numbered copy gives way to the plain name",
         {copy("copy", "/p/IMG_1021 (1).JPG", early), copy("orig", "/p/IMG_1021.JPG", early)},
         "orig"},
        {"the earliest modified is kept whatever its name",
         {copy("new", "/p/a.jpg", late), copy("old", "/p/older_name.jpg", early)},
         "old"},
        {"same time and name length: natural path order",
         {copy("ten", "/p/10/IMG_1.JPG", early), copy("two", "/p/2/IMG_1.JPG", early)},
         "two"},
        {"the rules still decide first: a favourite copy wins",
         {copy("orig", "/p/sunset.jpg", early), copy("fav", "/p/copy_of_sunset.jpg", late, true)},
         "fav"},
    };
    for (const Case& c : cases) {
        const PhotoGroup group(c.photos, 1.0, ComparisonMode::duplicateFiles);
        EXPECT_EQ(group.bestPhotoID, QString::fromLatin1(c.best)) << c.what;
        // Reversing the list must not change the winner; otherwise a rule that merely kept the
        // first or last photo could pass.
        QList<PhotoItem> reversed(c.photos.crbegin(), c.photos.crend());
        EXPECT_EQ(PhotoGroup(reversed, 1.0, ComparisonMode::duplicateFiles).bestPhotoID,
                  QString::fromLatin1(c.best))
            << "listed the other way: " << c.what;
    }
}

TEST(PhotoGroup, InitialiserGivesFreshIdAndStampsItsPhotos)
{
    // Two groups from the same list must differ in id, and stamping that id must not reach the
    // caller's photos.
    const QList<PhotoItem> given = photos({{"a"}, {"b"}});
    const PhotoGroup one(given, 0.9, ComparisonMode::seriesOfShots);
    const PhotoGroup two(given, 0.9, ComparisonMode::seriesOfShots);
    EXPECT_EQ(one.id.size(), 36);
    EXPECT_NE(one.id, two.id);
    for (const PhotoItem& p : one.photos)
        EXPECT_EQ(p.groupID, one.id);
    EXPECT_FALSE(given[0].groupID.has_value()) << "the caller's list is a separate copy";
    EXPECT_EQ(one.similarityScore, 0.9);
    EXPECT_EQ(one.comparisonMode, ComparisonMode::seriesOfShots);
}

TEST(PhotoGroup, MarkAllExceptBest)
{
    struct Case {
        const char* what;
        QList<PhotoItem> photos;
        std::optional<QString> bestPhotoID; // replaces the one chosen at creation
        // Positions in the photo list, not ids.
        QList<int> marked, locked;          // state before the call
        const char* marksAfter;
        const char* bestAfter;
    };
    const auto three =
        photos({{"a", 4000, 3000, 2 * MB}, {"b", 4000, 3000, 3 * MB}, {"c", 1000, 1000, 5 * MB}});
    // A lock freezes the mark as it stands, in both directions. In the third case b is best but
    // locked while marked and keeps its mark, c is locked unmarked and stays so, and a alone
    // changes, giving "MM-". A best id that matches no photo is kept rather than replaced; a new
    // one is chosen when the id is absent.
    const Case cases[] = {
        {"marks all but the best", three, u"b"_s, {}, {}, "M-M", "b"},
        {"best previously marked is unmarked", three, u"b"_s, {1}, {}, "M-M", "b"},
        {"locked best stays marked, locked other stays unmarked",
         three,
         u"b"_s,
         {1},
         {1, 2},
         "MM-",
         "b"},
        {"a best id naming no member marks every unlocked photo",
         three,
         u"zzz"_s,
         {},
         {0},
         "-MM",
         "zzz"},
        {"an absent best id is chosen now", three, std::nullopt, {}, {}, "M-M", "b"},
        {"empty group", {}, std::nullopt, {}, {}, "", ""},
    };
    for (const Case& c : cases) {
        PhotoGroup group(c.photos, 1.0, ComparisonMode::duplicateFiles);
        // Overwrites the constructor's choice, so that a stale or absent id can be tried.
        group.bestPhotoID = c.bestPhotoID;
        for (int i : c.marked)
            group.photos[i].isMarked = true;
        // Written to the field because toggleLock clears the mark, and some cases need a photo
        // that is both locked and marked.
        for (int i : c.locked)
            group.photos[i].isLocked = true;
        group.markAllExceptBest();
        EXPECT_EQ(marks(group), QString::fromLatin1(c.marksAfter)) << c.what;
        EXPECT_EQ(group.bestPhotoID, QString::fromLatin1(c.bestAfter)) << c.what;
    }
}

TEST(PhotoGroup, ToggleMarkLockAndUnmarkAll)
{
    // The id "a" appears twice on purpose: toggling must act on the first match alone, and an
    // unknown id must change nothing.
    PhotoGroup group(photos({{"a"}, {"b"}, {"a"}}), 1.0, ComparisonMode::similarPhotos);
    group.toggleMark(u"a"_s);
    EXPECT_EQ(marks(group), u"M--"_s) << "only the first photo with the id";
    group.toggleMark(u"missing"_s);
    group.toggleLock(u"missing"_s);
    EXPECT_EQ(marks(group), u"M--"_s);

    group.toggleLock(u"a"_s);
    EXPECT_TRUE(group.photos[0].isLocked);
    EXPECT_EQ(marks(group), u"---"_s) << "locking clears the mark";
    group.toggleMark(u"a"_s);
    EXPECT_EQ(marks(group), u"---"_s) << "a locked photo keeps its mark";
    group.toggleLock(u"a"_s);
    EXPECT_FALSE(group.photos[0].isLocked);
    EXPECT_EQ(marks(group), u"---"_s) << "unlocking leaves it unmarked";

    group.toggleMark(u"b"_s);
    // Setting the fields gives a locked photo with a mark, and a mark on the second "a", which
    // toggleMark would not reach.
    group.photos[1].isLocked = true;
    group.photos[2].isMarked = true;
    // Unmarking clears marks only; the chosen best must survive it.
    const auto best = group.bestPhotoID;
    group.unmarkAll();
    EXPECT_EQ(marks(group), u"---"_s) << "locked photos are unmarked too";
    EXPECT_EQ(group.bestPhotoID, best);
}

TEST(PhotoGroup, MarkedSize)
{
    PhotoGroup group(photos({{"a", 1, 1, 1000}, {"b", 1, 1, 2500}, {"c", 1, 1, 7}}), 1.0,
                     ComparisonMode::duplicateFiles);
    EXPECT_EQ(group.markedSize(), 0);
    group.photos[0].isMarked = true;
    group.photos[1].isMarked = true;
    // 1000 + 2500; the 7 bytes of the unmarked photo are left out.
    EXPECT_EQ(group.markedSize(), 3500);

    // Adding b's 2500 to the largest 64-bit value would overflow a signed sum, so the total has to
    // stop at the maximum.
    group.photos[0].fileSize = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(group.markedSize(), std::numeric_limits<std::int64_t>::max()) << "saturates";
}

TEST(PhotoGroup, EqualityAndSortBySize)
{
    // The variants are copies and share base's id, so each comparison below turns on the one field
    // that was changed.
    const PhotoGroup base(photos({{"a"}, {"b"}}), 0.8, ComparisonMode::similarPhotos);
    PhotoGroup resized = base;
    resized.photos[0].fileSize = 1;
    PhotoGroup marked = base;
    marked.photos[0].isMarked = true;
    PhotoGroup noBest = base;
    noBest.bestPhotoID.reset();
    PhotoGroup otherMode = base;
    otherMode.comparisonMode = ComparisonMode::seriesOfShots;
    PhotoGroup nanScore = base;
    nanScore.similarityScore = nan;

    // A photo's file size takes no part in group equality, while its mark does.
    EXPECT_EQ(resized, base);
    EXPECT_NE(marked, base);
    EXPECT_NE(noBest, base);
    EXPECT_NE(otherMode, base);
    // NaN is unequal to itself, so such a group does not even equal itself; code that looks for a
    // change by comparing would always see one.
    EXPECT_FALSE(nanScore == nanScore);

    auto sized = [](const char* tag, int n) {
        QList<PhotoItem> list;
        for (int i = 0; i < n; ++i)
            list.append(make({tag}));
        PhotoGroup g(list, 1.0, ComparisonMode::duplicateFiles);
        // Replaces the generated id with the tag, so the sorted order can be read off as text.
        g.id = QString::fromLatin1(tag);
        return g;
    };
    QList<PhotoGroup> groups{sized("a2", 2), sized("b3", 3), sized("c2", 2), sized("d5", 5),
                             sized("e3", 3)};
    PhotoGroup::sortBySize(groups);
    QStringList order;
    for (const PhotoGroup& g : groups)
        order.append(g.id);
    // Largest group first, and equal sizes keep their listing order: b3 stays before e3, and a2
    // before c2.
    EXPECT_EQ(order, QStringList({u"d5"_s, u"b3"_s, u"e3"_s, u"a2"_s, u"c2"_s}));

    // Long enough for any merge-based strategy; equal sizes keep their order.
    QList<PhotoGroup> many;
    for (int i = 0; i < 200; ++i) {
        // Sizes run 1, 2, 3, 4 and repeat, giving 50 groups of each size scattered through the
        // list.
        PhotoGroup g = sized("x", 1 + i % 4);
        g.id = QString::number(i);
        many.append(g);
    }
    PhotoGroup::sortBySize(many);
    for (qsizetype i = 1; i < many.size(); ++i) {
        const auto& prev = many[i - 1];
        const auto& cur = many[i];
        ASSERT_GE(prev.photos.size(), cur.photos.size());
        // Ids were given in listing order, so within one size they must still rise; a fall means
        // that the sort was not stable.
        if (prev.photos.size() == cur.photos.size()) {
            ASSERT_LT(prev.id.toInt(), cur.id.toInt());
        }
    }
    QList<PhotoGroup> empty;
    PhotoGroup::sortBySize(empty);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(PhotoGroup, CodedForm)
{
    PhotoGroup group(photos({{"a", 4000, 3000}, {"b"}}), 0.875, ComparisonMode::similarPhotos);
    group.photos[1].isMarked = true;
    const QJsonObject coded = toJson(group);
    EXPECT_EQ(coded.keys(), QStringList({u"bestPhotoID"_s, u"comparisonMode"_s, u"id"_s,
                                         u"photos"_s, u"similarityScore"_s}));
    // Goes through text, not just the object, so the values must also survive being written as
    // JSON.
    const auto back =
        fromJson<PhotoGroup>(QJsonDocument::fromJson(QJsonDocument(coded).toJson()).object());
    ASSERT_TRUE(back.has_value()) << back.error().userMessage().toStdString();
    EXPECT_EQ(*back, group);
    // Checked separately because group equality does not look at all the fields of a photo, as the
    // file size shows.
    EXPECT_EQ(back->photos[0].pixelWidth, 4000);
    EXPECT_EQ(back->photos[1].groupID, group.id);

    PhotoGroup noBest = group;
    // An absent best photo is written as no key at all, and a missing key reads back as absent
    // rather than as an error.
    noBest.bestPhotoID.reset();
    EXPECT_FALSE(toJson(noBest).contains(u"bestPhotoID"_s));
    EXPECT_EQ(fromJson<PhotoGroup>(toJson(noBest)), noBest);

    struct Case {
        QString key;
        std::optional<QJsonValue> value; // absent: the key is removed
        QString errorPath;
    };
    QJsonArray badPhotos = coded[u"photos"_s].toArray();
    // toObject returns a copy, so the shortened photo has to be put back into the array.
    QJsonObject second = badPhotos[1].toObject();
    second.remove(u"sourceSide"_s);
    badPhotos[1] = second;
    // A bad photo is reported by its place in the list, as photos[1].sourceSide. bestPhotoID may
    // be missing but not of the wrong type, and an unknown mode name is refused, not replaced by a
    // default.
    const Case cases[] = {
        {u"id"_s, std::nullopt, u"id"_s},
        {u"photos"_s, std::nullopt, u"photos"_s},
        {u"similarityScore"_s, std::nullopt, u"similarityScore"_s},
        {u"comparisonMode"_s, std::nullopt, u"comparisonMode"_s},
        {u"comparisonMode"_s, u"similar"_s, u"comparisonMode"_s},
        {u"similarityScore"_s, u"0.5"_s, u"similarityScore"_s},
        {u"photos"_s, QJsonObject{}, u"photos"_s},
        {u"photos"_s, badPhotos, u"photos[1].sourceSide"_s},
        {u"bestPhotoID"_s, 3, u"bestPhotoID"_s},
    };
    for (const Case& c : cases) {
        QJsonObject broken = coded;
        if (c.value)
            broken.insert(c.key, *c.value);
        else
            broken.remove(c.key);
        const auto result = fromJson<PhotoGroup>(broken);
        // Stops here if reading succeeded, since there would be no error to take the path from.
        ASSERT_FALSE(result.has_value()) << c.key.toStdString();
        EXPECT_EQ(result.error().path, c.errorPath);
    }
}

} // namespace
} // namespace orvanta
