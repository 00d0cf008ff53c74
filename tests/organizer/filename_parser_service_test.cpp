/*
 * Checks which dates are read out of file and folder names, and how FixedDateFormat turns text
 * into an instant. The tables hold plain clock readings stored as UTC, which do not depend on the
 * zone. Inside inEachZone each reading is converted by inZone for the zone then in force and
 * compared with the parser's answer. One parser object serves all the zones.
 */
#include "organizer/filename_parser_service.h"
#include "organizer_records.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::local;

struct Case {
    // Also printed on failure, to tell the rows apart.
    const char* name;
    std::optional<QDateTime> expected; // wall-clock fields, read as UTC
};

// The time defaults to midnight, which is what a name with only a date must give. Returning an
// optional lets rows with and without a date share one type.
std::optional<QDateTime> wall(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// The expected wall-clock time as the instant of the current zone.
std::optional<QDateTime> inZone(const std::optional<QDateTime>& w)
{
    if (!w)
        return std::nullopt;
    // Rebuilds the same clock reading in the current zone, so 10:30:45 stays 10:30:45 but is a
    // different instant wherever the offset is not zero.
    const QDate d = w->date();
    const QTime t = w->time();
    return local(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

// Years 1970 to 2100 count, both ends included, so 19691231 and 21010101 give nothing. An
// impossible date such as 2023-02-30 is refused rather than moved to March. The three digits after
// the seconds in the PXL name are ignored.
TEST(FilenameParserTest, FileNames)
{
    const Case cases[] = {
        {"IMG_20230115_103045.HEIC", wall(2023, 1, 15, 10, 30, 45)},
        {"img_20230115_103045.jpg", wall(2023, 1, 15, 10, 30, 45)},
        {"PXL_20230115_103045123.jpg", wall(2023, 1, 15, 10, 30, 45)},
        {"Screenshot 2023-01-15 at 9.05.07.png", wall(2023, 1, 15, 9, 5, 7)},
        {"Screenshot 2023-01-15 at 9.05.07 PM.png", wall(2023, 1, 15, 9, 5, 7)},
        {"Screen Shot 2019-06-30 at 14.22.01.png", wall(2019, 6, 30, 14, 22, 1)},
        {"Screenshot_2019-06-30_at_14.22.01.png", wall(2019, 6, 30, 14, 22, 1)},
        {"2023-01-15 10.30.45.jpg", wall(2023, 1, 15, 10, 30, 45)},
        {"2023-01-15_10-30-45.jpg", wall(2023, 1, 15, 10, 30, 45)},
        {"IMG-20230115-WA0001.jpg", wall(2023, 1, 15)},
        {"VID-20230115-WA0001.mp4", wall(2023, 1, 15)},
        {"IMG_1234.JPG", std::nullopt},
        {"19500101_120000.jpg", std::nullopt},
        {"20231345.jpg", std::nullopt},
        {"Screenshot 2023-01-15 at 10.30.45", wall(2023, 1, 15)},
        {"holiday 2023-02-30.jpg", std::nullopt},
        {"20230115_246000.jpg", wall(2023, 1, 15)}, // no such time: the date alone
        {"19700101.jpg", wall(1970, 1, 1)},
        {"21001231.jpg", wall(2100, 12, 31)},
        {"19691231.jpg", std::nullopt},
        {"21010101.jpg", std::nullopt},
        {"DSC_0001.JPG", std::nullopt},
        {"", std::nullopt},
    };
    const FilenameParserService parser;
    test::inEachZone([&](const char* zone) {
        // The conversion has to happen in here: done before the loop, it would fix the expected
        // instants to one zone.
        for (const Case& c : cases)
            EXPECT_EQ(parser.dateFromFilename(c.name), inZone(c.expected))
                << c.name << " in " << zone;
    });
}

// A missing day or month becomes the first: "2023-05" is 1 May and "Summer 2019" is 1 January.
// "MARCH 2021" yields only its year, as the month is not recognised in capitals. A bad month does
// not fall back to the year: "2023-13-01" gives nothing.
TEST(FilenameParserTest, FolderNames)
{
    const Case cases[] = {
        {"2023-05-14 Birthday", wall(2023, 5, 14)},
        {"2023-05 Trip", wall(2023, 5, 1)},
        {"2023-05", wall(2023, 5, 1)},
        {"2023-055", std::nullopt},
        {"March 2021", wall(2021, 3, 1)},
        {"Mar 2021", wall(2021, 3, 1)},
        {"May  2021", wall(2021, 5, 1)},
        {"MARCH 2021", wall(2021, 1, 1)},
        {"Summer 2019", wall(2019, 1, 1)},
        {"Summer 2019 Italy", wall(2019, 1, 1)},
        {"Photos", std::nullopt},
        {"1850", std::nullopt},
        {"2023-13-01", std::nullopt},
        {"Trip 2101", std::nullopt},
    };
    const FilenameParserService parser;
    test::inEachZone([&](const char* zone) {
        for (const Case& c : cases)
            EXPECT_EQ(parser.dateFromFolderName(c.name), inZone(c.expected))
                << c.name << " in " << zone;
    });
}

TEST(FilenameParserTest, PatternListsAreFixed)
{
    const FilenameParserService parser;
    // ASSERT, because the lists are indexed below and a shorter one would be read past its end.
    ASSERT_EQ(parser.filenamePatterns().size(), 9);
    ASSERT_EQ(parser.folderPatterns().size(), 6);
    EXPECT_EQ(parser.filenamePatterns()[3].description, "macOS Screen Shot");
    EXPECT_EQ(parser.folderPatterns()[4].dateFormat, "yyyy");
    // QRegularExpression accepts a broken pattern without complaint and then matches nothing, so
    // validity has to be asked for.
    for (const auto& p : parser.filenamePatterns() + parser.folderPatterns())
        EXPECT_TRUE(p.regex.isValid()) << p.description.toStdString();
}

TEST(FixedDateFormatTest, ClockChangesReadAsTheWallClockSays)
{
    // Holds until the end of the test, so all four readings use Berlin time.
    test::ScopedTimeZone zone("Europe/Berlin");
    const FixedDateFormat format(u"yyyy-MM-dd HH:mm:ss");
    // Skipped by the clocks: counted with the winter offset, so 03:30 summer time.
    EXPECT_EQ(format.read(u"2023-03-26 02:30:00"), test::utc(2023, 3, 26, 1, 30));
    // Summer time is two hours ahead of UTC, so noon is 10:00; the winter offset would give 11:00.
    EXPECT_EQ(format.read(u"2023-07-01 12:00:00"), test::utc(2023, 7, 1, 10));
    EXPECT_EQ(format.read(u"2023-07-01 12:00:00 "), std::nullopt); // the whole text is read
    EXPECT_EQ(format.read(u"2023-07-01 12:00"), std::nullopt);
}

} // namespace
} // namespace orvanta
