/*
 * Checks which raw files are paired with which JPEG or HEIC companions, and that both records of a
 * pair then point at each other. pairRawAndJpeg() writes rawPairURL into the list it is given and
 * returns pairs holding the records from before that change, so tests keep a copy of the list to
 * compare with. A match by file name comes first, with the same folder preferred; what is left can
 * match by capture second and camera.
 */
#include "organizer/raw_pair_service.h"
#include "organizer_records.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::analysisOf;
using test::utc;

// The extensions are lower case, as analysisOf() makes them, so ".RAF" is found as "raf". PNG and
// TIFF are in neither list.
RAWPairService service()
{
    return RAWPairService({"cr2", "cr3", "nef", "arw", "dng", "orf", "rw2", "raf", "pef", "srw"},
                          {"jpg", "jpeg", "heic", "heif"});
}

// With the defaults, two shots share a camera but have no date, so they can pair by name only. A
// test that wants the match by time passes a date.
FileAnalysis shot(const QString& path, std::optional<QDateTime> original = {},
                  const QString& model = "X-T4")
{
    FileAnalysis a = analysisOf(path);
    a.exifDateTimeOriginal = original;
    a.cameraMake = "FUJIFILM";
    a.cameraModel = model;
    return a;
}

// Which file names were paired, as "raw+jpeg".
QStringList names(const QList<RawJpegPair>& pairs)
{
    QStringList out;
    for (const auto& p : pairs)
        out << p.raw.sourceURL.path() + "+" + p.jpeg.sourceURL.path();
    return out;
}

TEST(RawPairTest, ByNameIgnoringCaseAndMarksBothMembers)
{
    QList<FileAnalysis> files{shot("/a/DSCF0001.RAF"), shot("/a/dscf0001.jpg"),
                              shot("/a/other.png")};
    // QList shares its data until one side is written to, so marking files leaves this copy as it
    // was.
    const QList<FileAnalysis> before = files;
    const auto pairs = service().pairRawAndJpeg(files);
    ASSERT_EQ(names(pairs), QStringList{"/a/DSCF0001.RAF+/a/dscf0001.jpg"});
    EXPECT_EQ(files[0].rawPairURL, files[1].sourceURL);
    EXPECT_EQ(files[1].rawPairURL, files[0].sourceURL);
    EXPECT_EQ(files[2], before[2]);
    // The pair holds the records as they were before marking.
    EXPECT_EQ(pairs[0].raw, before[0]);
    EXPECT_EQ(pairs[0].jpeg, before[1]);
}

TEST(RawPairTest, ChoosesTheCompanion)
{
    const QDateTime t = utc(2023, 5, 1, 9, 0, 0);
    // Expected pairs are listed in the order they are made. The time match compares whole seconds,
    // not distance: 200 ms and 900 ms after t share a second and pair, while 100 ms before t is
    // 08:59:59.900 and doesn't pair with 09:00:00, though the two are closer together.
    const struct {
        const char* name;
        QList<FileAnalysis> files;
        QStringList expected;
    } cases[] = {
        {"same name elsewhere still pairs",
         {shot("/a/IMG_1.CR3"), shot("/b/IMG_1.JPG")},
         {"/a/IMG_1.CR3+/b/IMG_1.JPG"}},
        {"same folder wins over an earlier one elsewhere",
         {shot("/b/IMG_1.JPG"), shot("/a/IMG_1.CR3"), shot("/a/IMG_1.HEIC")},
         {"/a/IMG_1.CR3+/a/IMG_1.HEIC"}},
        {"second raw of one name falls through to time and finds nothing",
         {shot("/a/IMG_1.CR2", t), shot("/a/IMG_1.DNG", t), shot("/a/IMG_1.JPG", t)},
         {"/a/IMG_1.CR2+/a/IMG_1.JPG"}},
        {"second raw of one name pairs by time with another companion",
         {shot("/a/IMG_1.CR2", t), shot("/a/IMG_1.DNG", t), shot("/a/IMG_1.JPG", t),
          shot("/a/edit.jpg", t)},
         {"/a/IMG_1.CR2+/a/IMG_1.JPG", "/a/IMG_1.DNG+/a/edit.jpg"}},
        {"by capture second and camera",
         {shot("/a/R001.NEF", t), shot("/a/holiday.jpg", t)},
         {"/a/R001.NEF+/a/holiday.jpg"}},
        {"another camera does not pair by time",
         {shot("/a/R001.NEF", t), shot("/a/holiday.jpg", t, "X-H2")},
         {}},
        {"fractions of one second match",
         {shot("/a/R001.NEF", t.addMSecs(200)), shot("/a/x.jpg", t.addMSecs(900))},
         {"/a/R001.NEF+/a/x.jpg"}},
        {"a tenth before the second does not",
         {shot("/a/R001.NEF", t.addMSecs(-100)), shot("/a/x.jpg", t)},
         {}},
        {"png and tiff never pair",
         {shot("/a/IMG_1.DNG", t), shot("/a/IMG_1.png", t), shot("/a/IMG_1.tif", t)},
         {}},
        {"no raw files", {shot("/a/IMG_1.JPG"), shot("/a/IMG_2.JPG")}, {}},
        {"no companions", {shot("/a/IMG_1.DNG"), shot("/a/IMG_2.ARW")}, {}},
        {"no date, no time match", {shot("/a/A.DNG"), shot("/a/B.jpg")}, {}},
    };
    for (const auto& c : cases) {
        // A copy, because the table is const and pairing writes into the list.
        QList<FileAnalysis> files = c.files;
        EXPECT_EQ(names(service().pairRawAndJpeg(files)), c.expected) << c.name;
        qsizetype marked = 0;
        for (const auto& f : files)
            marked += f.rawPairURL.has_value();
        // Two marks for each pair, so a record marked without being in a pair would show up here:
        // two expected pairs mean four marks.
        EXPECT_EQ(marked, 2 * c.expected.size()) << c.name;
    }
}

// Enough pairs that their records are copied on several threads: every pair still holds the
// right two records, in the order the pairs were made.
TEST(RawPairTest, ManyPairsKeepTheirRecordsAndOrder)
{
    QList<FileAnalysis> files;
    constexpr int kPairs = 20'000;
    for (int i = 0; i < kPairs; ++i) {
        // The raw file of pair i lands at index 2i and its companion at 2i + 1. For i = 9 these
        // are "/d/2/IMG_9.CR2" at 18 and "/d/2/img_9.jpg" at 19. The names differ in case and have
        // no dates, so the name alone pairs them.
        files.append(shot(QString("/d/%1/IMG_%2.CR2").arg(i % 7).arg(i)));
        files.append(shot(QString("/d/%1/img_%2.jpg").arg(i % 7).arg(i)));
    }
    const QList<FileAnalysis> before = files;
    const auto pairs = service().pairRawAndJpeg(files);
    ASSERT_EQ(pairs.size(), kPairs);
    for (int i = 0; i < kPairs; ++i) {
        // ASSERT ends the test at the first wrong pair instead of printing thousands of failures.
        ASSERT_EQ(pairs[i].raw, before[2 * i]) << i;
        ASSERT_EQ(pairs[i].jpeg, before[2 * i + 1]) << i;
        ASSERT_EQ(files[2 * i].rawPairURL, before[2 * i + 1].sourceURL) << i;
        ASSERT_EQ(files[2 * i + 1].rawPairURL, before[2 * i].sourceURL) << i;
    }
}

} // namespace
} // namespace orvanta
