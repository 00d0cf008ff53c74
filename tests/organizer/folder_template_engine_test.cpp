/*
 * Checks how patterns with {tokens} become folder paths and file names. Folder paths are built
 * here in three calls, by folderPath(), while generateFilename does the whole job for a name,
 * extension included. Most cases use the same Canon photo and vary the pattern, the separator or
 * the flags. A few call applyFolderTokens or applyFileTokens alone, to see the text before it is
 * cleaned up.
 */
#include "organizer/folder_template_engine.h"
#include "organizer_records.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using E = FolderTemplateEngine;

// Settings not named here keep their defaults, among them the four-digit sequence number.
OrganizationConfig with(SeparatorStyle separator, bool time = true, bool camera = true)
{
    OrganizationConfig c;
    c.separator = separator;
    c.includeTimeInFilename = time;
    c.includeCameraInFilename = camera;
    return c;
}

// A Canon photo taken at 14:23:01 on 15 July 2019, wall-clock time of the current zone.
FileAnalysis canonPhoto()
{
    FileAnalysis a = test::analysisOf("/in/DSC_0001.JPG");
    // Built afresh on each call from the zone then in force, so within inEachZone the photo must
    // be made inside the callback for its clock time to stay 14:23:01.
    a.exifDateTimeOriginal = test::local(2019, 7, 15, 14, 23, 1);
    a.cameraMake = "Canon";
    a.cameraModel = "Canon EOS 5D Mark IV";
    return a;
}

// The order matters: underscores in the pattern are converted before the tokens are filled, so
// those that arrive with a value are not. Without an event, {event} becomes empty text.
QString folderPath(const QString& pattern, const FileAnalysis& file, const OrganizationConfig& c,
                   const DetectedEvent* event = nullptr)
{
    return E::sanitizeFolderPath(
        E::applyFolderTokens(E::convertUnderscores(pattern, c), file, event), c);
}

// A token switched off takes its separator along: without the time the name reads
// "2019-07-15_Canon-5D-MkIV_0001", with no double underscore, and {datetime} shrinks to the date.
// The style changes the pattern's underscores only, so under hyphens the one inside a {datetime}
// value stays. A number longer than the set digits is not cut: 12345 stays whole. Missing photo
// data prints as 0.
TEST(FolderTemplateTest, DatedNamesPerSeparatorAndFlag)
{
    const struct {
        const char* pattern;
        SeparatorStyle separator;
        bool time, camera;
        int sequence;
        const char* expected;
    } cases[] = {
        {"{date}_{time}_{camera_short}_{seq}", SeparatorStyle::underscore, true, true, 1,
         "2019-07-15_14-23-01_Canon-5D-MkIV_0001.jpg"},
        {"{date}_{time}_{camera_short}_{seq}", SeparatorStyle::hyphen, true, true, 1,
         "2019-07-15-14-23-01-Canon-5D-MkIV-0001.jpg"},
        {"{date}_{time}_{camera_short}_{seq}", SeparatorStyle::dot, true, true, 1,
         "2019-07-15.14-23-01.Canon-5D-MkIV.0001.jpg"},
        {"{date}_{time}_{camera_short}_{seq}", SeparatorStyle::underscore, false, true, 1,
         "2019-07-15_Canon-5D-MkIV_0001.jpg"},
        {"{date}_{time}_{camera_short}_{seq}", SeparatorStyle::underscore, false, false, 1,
         "2019-07-15_0001.jpg"},
        {"{date}_{time}_{camera_short}_{seq}", SeparatorStyle::hyphen, true, false, 7,
         "2019-07-15-14-23-01-0007.jpg"},
        {"{datetime}_{seq}", SeparatorStyle::underscore, false, true, 1, "2019-07-15_0001.jpg"},
        {"{datetime}_{seq}", SeparatorStyle::underscore, true, true, 1,
         "2019-07-15_14-23-01_0001.jpg"},
        {"{date}_{datetime}", SeparatorStyle::hyphen, true, true, 1,
         "2019-07-15-2019-07-15_14-23-01.jpg"},
        {"{seq}", SeparatorStyle::underscore, true, true, 12345, "12345.jpg"},
        {"{original_name}", SeparatorStyle::underscore, true, true, 1, "DSC-0001.jpg"},
        {"{year} {month_short}, {day}", SeparatorStyle::underscore, true, true, 1,
         "2019_Jul_15.jpg"},
        {"{camera_make}-{camera_model}", SeparatorStyle::underscore, true, true, 1,
         "Canon-Canon-EOS-5D-Mark-IV.jpg"},
        {"{event}{media_type}_{file_type}", SeparatorStyle::underscore, true, true, 1,
         "Photos_JPEG.jpg"},
        {"{width}x{height}_{iso}_{aperture}_{shutter}_{focal}", SeparatorStyle::underscore, true,
         true, 1, "0x0_0_f0_0_0mm.jpg"},
    };
    test::inEachZone([&](const char* zone) {
        for (const auto& c : cases) {
            EXPECT_EQ(E::generateFilename(c.pattern, canonPhoto(), c.sequence,
                                          with(c.separator, c.time, c.camera)),
                      c.expected)
                << c.pattern << " " << toRaw(c.separator).toStdString() << " in " << zone;
        }
        // This pattern has no underscores, so all three styles must give the same path; the hyphen
        // written in it is left alone.
        for (auto separator :
             {SeparatorStyle::underscore, SeparatorStyle::hyphen, SeparatorStyle::dot})
            EXPECT_EQ(folderPath("{year}/{year}-{month}", canonPhoto(), with(separator)),
                      "2019/2019-07");
    });
}

TEST(FolderTemplateTest, FilesWithoutDateOrMetadata)
{
    FileAnalysis a = test::analysisOf("/in/scan.TIFF");
    EXPECT_EQ(folderPath("{year}/{year}-{month}", a, with(SeparatorStyle::underscore)),
              "No-Date/No-Date-00");
    EXPECT_EQ(folderPath("{year}/{year}-{month}", a, with(SeparatorStyle::hyphen)),
              "_No-Date/_No-Date-00");
    EXPECT_EQ(E::generateFilename("{date}_{time}_{seq}", a, 1, with(SeparatorStyle::underscore)),
              "No-Date_00-00-00_0001.tiff");
    EXPECT_EQ(E::applyFileTokens("{datetime}", a, 1, OrganizationConfig{}), "_No-Date_00-00-00");
    // The bars keep the values apart, so the empty city shows up as two bars in a row.
    EXPECT_EQ(E::applyFolderTokens("{month_name}|{month_short}|{day}|{camera_make}|{camera_model}|"
                                   "{camera_short}|{location_city}|{file_type}",
                                   a),
              "Unknown|Unk|00|Unknown|Unknown|Unknown-Camera||TIFF");
    // The RAW flag wins over the extension for {file_type}, while {media_type} follows the video
    // flag, so the two can be set independently.
    a.isRAW = true;
    a.isVideo = true;
    EXPECT_EQ(E::applyFolderTokens("{file_type}/{media_type}", a), "RAW/Videos");
    // An extension without a special name is simply put in capitals, unlike JPG, which becomes
    // JPEG.
    a = test::analysisOf("/in/clip.webp");
    EXPECT_EQ(E::applyFolderTokens("{file_type}", a), "WEBP");
}

TEST(FolderTemplateTest, EventsAndMonthNames)
{
    DetectedEvent event;
    // The underscore in the event's name comes out as a hyphen, even with underscore as the
    // separator, because the value is cleaned as one component.
    event.suggestedName = "2019-07-15_Bondi-Beach";
    EXPECT_EQ(folderPath("{year}/{date}_{event}", canonPhoto(), OrganizationConfig{}, &event),
              "2019/2019-07-15_2019-07-15-Bondi-Beach");
    // The user's name takes precedence although the suggested one is still set.
    event.userEditedName = "Summer at the Lake";
    EXPECT_EQ(E::applyFolderTokens("{event}", canonPhoto(), &event), "Summer-at-the-Lake");
    // With no event the first folder level is empty and must vanish, leaving neither a blank
    // component nor a leading slash.
    EXPECT_EQ(folderPath("{event}/{year}", canonPhoto(), OrganizationConfig{}), "2019");

    EXPECT_EQ(E::applyFolderTokens("{month_name} {month_short}", canonPhoto()), "July Jul");
    // In force until the test ends, so the file name below is made under the German locale as
    // well.
    test::ScopedLocale german("de_DE");
    EXPECT_EQ(E::applyFolderTokens("{month_name}", canonPhoto()), "Juli");
    // Numbers and dates stay in ASCII digits whatever the locale.
    EXPECT_EQ(E::generateFilename("{date}_{time}_{seq}", canonPhoto(), 3, OrganizationConfig{}),
              "2019-07-15_14-23-01_0003.jpg");
}

// The result is relative, and "." and ".." are dropped, not resolved: "2019/./../x" gives
// "2019/x", where resolving would give "x". Three dots are an ordinary name and stay. A component
// that is nothing but separators, as in "_/2019", is left out. An unknown token loses its braces
// and keeps its text.
TEST(FolderTemplateTest, PathsStayInsideTheDestination)
{
    const struct {
        const char* path;
        SeparatorStyle separator;
        const char* expected;
    } cases[] = {
        {"{foo}/2019", SeparatorStyle::underscore, "foo/2019"},
        {"My Trip, 2019/(best)", SeparatorStyle::underscore, "My_Trip_2019/best"},
        {"a//b///c/", SeparatorStyle::underscore, "a/b/c"},
        {"/etc/passwd", SeparatorStyle::underscore, "etc/passwd"},
        {"../../outside", SeparatorStyle::underscore, "outside"},
        {"2019/./../x", SeparatorStyle::hyphen, "2019/x"},
        {"_/2019", SeparatorStyle::underscore, "2019"},
        {"../x", SeparatorStyle::dot, "x"},
        {"...", SeparatorStyle::underscore, "..."},
        {"", SeparatorStyle::underscore, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(E::sanitizeFolderPath(c.path, with(c.separator)), c.expected) << c.path;
}

TEST(FolderTemplateTest, FileNamesAreOneVisibleComponent)
{
    const FileAnalysis photo = canonPhoto();
    const OrganizationConfig config;
    // The photo has no city, so nothing is left of the name and the cleaned original name steps
    // in.
    EXPECT_EQ(E::generateFilename("{location_city}", photo, 1, config), "DSC-0001.jpg");
    EXPECT_EQ(E::generateFilename("!!!", photo, 1, config), "DSC-0001.jpg");
    // Here the original name cleans to nothing as well, which leaves the fixed name "file".
    EXPECT_EQ(E::generateFilename("", test::analysisOf("/in/+++.jpg"), 1, config), "file.jpg");
    // Slashes become separators, so the name cannot climb out of its folder, and the leading dots
    // are removed: ".._.._0001" ends as "_.._0001".
    EXPECT_EQ(E::generateFilename("../../{seq}", photo, 1, config), "_.._0001.jpg");
    // A leading dot would hide the file on Unix systems.
    EXPECT_EQ(E::generateFilename(".{seq}", photo, 1, config), "0001.jpg");
    EXPECT_EQ(E::generateFilename("a/b {seq}", photo, 2, with(SeparatorStyle::hyphen)),
              "a-b-0002.jpg");

    OrganizationConfig wide;
    // The width is held within limits: a million digits gives ten, and a negative width gives the
    // bare number.
    wide.sequenceDigits = 1'000'000;
    EXPECT_EQ(E::generateFilename("{seq}", photo, 5, wide), "0000000005.jpg");
    wide.sequenceDigits = -3;
    EXPECT_EQ(E::generateFilename("{seq}", photo, 5, wide), "5.jpg");
}

TEST(FolderTemplateTest, TokenCatalogues)
{
    // The sizes are asserted first because entries 8 and 1 are read below.
    ASSERT_EQ(E::folderTokens().size(), 15);
    ASSERT_EQ(E::fileTokens().size(), 10);
    // The extra parentheses keep the macro from splitting the braced value at its commas. The
    // whole entry is compared, so a changed description or example fails too.
    EXPECT_EQ(E::folderTokens()[8],
              (E::TokenInfo{"{camera_short}", "Shortened camera ID", "Canon-5DMkIV"}));
    EXPECT_EQ(E::fileTokens()[1],
              (E::TokenInfo{"{datetime}", "Date and time", "2019-07-15_14-23-01"}));
}

} // namespace
} // namespace orvanta
