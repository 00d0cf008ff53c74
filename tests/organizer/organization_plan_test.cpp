/*
 * Checks how a scan result and a configuration become an organization plan, and how plans and
 * system names are encoded. The creation tests build analyses in memory, pass them through one
 * shared engine's createPlan, and compare the moves, conflicts, warnings and duplicate removals
 * that come back. They start from a common year-folder configuration and change just the options
 * under test. Expected paths are compared as ordered lists, so the planning order is checked along
 * with the names.
 */
#include "organizer/organization_engine.h"
#include "organizer/organization_plan.h"
#include "organizer/organization_system_info.h"
#include "organizer_records.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::analysisOf;
using test::utc;

// Passing nullopt makes an undated file; the other fields stay as analysisOf sets them.
FileAnalysis photo(const QString& path, std::optional<QDateTime> taken)
{
    FileAnalysis a = analysisOf(path);
    a.exifDateTimeOriginal = taken;
    return a;
}

// Files of one year share a folder and keep their names, so equal names clash. Duplicate removal
// is off, so tests about something else do not lose moves to it.
OrganizationConfig namesOnly()
{
    OrganizationConfig config;
    config.folderTemplate.pattern = "{year}";
    config.fileTemplate.pattern = "{original_name}";
    config.removeDuplicatesDuringOrganize = false;
    return config;
}

// Keeps the order of plan.moves, so a comparison fails on a wrong order too.
QStringList paths(const OrganizationPlan& plan)
{
    QStringList out;
    for (const PlannedMove& move : plan.moves)
        out << move.relativePath();
    return out;
}

const OrganizationEngine& engine()
{
    static const OrganizationEngine e;
    return e;
}

TEST(OrganizationPlanTest, RelativePathAndSpaceSaved)
{
    PlannedMove move;
    // With an empty destinationPath the result has no leading slash.
    move.newFilename = "a.jpg";
    EXPECT_EQ(move.relativePath(), "a.jpg");
    move.destinationPath = "2023/05";
    EXPECT_EQ(move.relativePath(), "2023/05/a.jpg");

    OrganizationPlan plan;
    EXPECT_EQ(plan.spaceSaved(), 0);
    PlannedDuplicateRemoval removal;
    // Only the removed copies count: 3 files of 2,000,000 bytes each give 6,000,000. fileSize is
    // the size of one copy, not of the set.
    removal.removing = {QUrl("file:///a"), QUrl("file:///b"), QUrl("file:///c")};
    removal.fileSize = 2'000'000;
    plan.duplicatesToRemove = {removal};
    EXPECT_EQ(plan.spaceSaved(), 6'000'000);
}

TEST(OrganizationPlanTest, JsonIsStrict)
{
    ScanResult scan;
    // Both files want 2023/a.jpg. The two moves asserted below show that the default resolution
    // keeps both.
    scan.files = {photo("/s/a.jpg", utc(2023, 1, 1)), photo("/s/b/a.jpg", utc(2023, 1, 2))};
    OrganizationPlan plan = engine().createPlan(scan, namesOnly());
    ASSERT_EQ(plan.moves.size(), 2);
    plan.warnings.append(PlanWarning{QUuid::createUuid(), "w", WarningSeverity::warning});

    QJsonObject object = toJson(plan);
    auto back = fromJson<OrganizationPlan>(object);
    ASSERT_TRUE(back.has_value());
    // Not coded: the scan's stamps, which only a plan made in this run carries.
    for (auto& removal : plan.duplicatesToRemove) {
        removal.keepingStamp.reset();
        removal.removingStamps.clear();
    }
    EXPECT_EQ(*back, plan);

    // An unknown key is tolerated, but a missing "warnings" key makes the whole decode fail.
    object.insert("unknown", 1);
    EXPECT_TRUE(fromJson<OrganizationPlan>(object).has_value());
    object.remove("warnings");
    EXPECT_FALSE(fromJson<OrganizationPlan>(object).has_value());

    QJsonObject conflict =
        toJson(PlanConflict{QUuid::createUuid(), "d", {}, ConflictResolution::ask});
    EXPECT_EQ(conflict.value("resolution").toString(), "ask");
    // Enum values match by exact case, so "Ask" is refused where "ask" is written.
    conflict.insert("resolution", "Ask");
    EXPECT_FALSE(fromJson<PlanConflict>(conflict).has_value());
}

TEST(OrganizationPlanTest, SystemsDecodeByValueNotByName)
{
    EXPECT_EQ(fromRaw<OrganizationSystem>(u"flatChronological"),
              OrganizationSystem::flatChronological);
    EXPECT_FALSE(fromRaw<OrganizationSystem>(u"Flat Chronological").has_value());
    EXPECT_EQ(displayName(OrganizationSystem::eventBased), "Event-Based");
    EXPECT_EQ(defaultFolderTemplate(OrganizationSystem::cameraFirst),
              "{camera_short}/{year}/{year}-{month}");
    EXPECT_EQ(iconName(OrganizationSystem::custom), "slider.horizontal.3");
}

TEST(PlanCreationTest, ClashesByResolution)
{
    // Three files that plan to one path, differing only in letter case.
    ScanResult scan;
    // Listed out of date order on purpose. The plan goes by date taken, so img1.jpg of January 1
    // keeps its name, Img1 of January 2 gets -2 and IMG1 of January 3 gets -3. Each stem keeps its
    // own letter case, while the extension becomes lower case.
    scan.files = {photo("/s/3/IMG1.JPG", utc(2023, 1, 3)), photo("/s/1/img1.jpg", utc(2023, 1, 1)),
                  photo("/s/2/Img1.jpg", utc(2023, 1, 2))};
    // Asking plans the same suffixed names as addSuffix and differs only in the resolution
    // recorded. Skipping drops the later files and reports them as warnings, not as conflicts.
    const struct {
        ConflictResolution resolution;
        QStringList paths;
        int conflicts;
        QStringList warnings;
    } cases[] = {
        {ConflictResolution::addSuffix,
         {"2023/img1.jpg", "2023/Img1-2.jpg", "2023/IMG1-3.jpg"},
         2,
         {}},
        {ConflictResolution::ask, {"2023/img1.jpg", "2023/Img1-2.jpg", "2023/IMG1-3.jpg"}, 2, {}},
        {ConflictResolution::skip,
         {"2023/img1.jpg"},
         0,
         {"Skipped Img1.jpg: destination conflict", "Skipped IMG1.JPG: destination conflict"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.resolution));
        OrganizationConfig config = namesOnly();
        config.conflictResolution = c.resolution;
        const OrganizationPlan plan = engine().createPlan(scan, config);
        EXPECT_EQ(paths(plan), c.paths);
        ASSERT_EQ(plan.conflicts.size(), c.conflicts);
        // The skip case has no conflicts, so index 0 must not be read there.
        if (c.conflicts) {
            // The first conflict belongs to the second file by date, which is scan.files[2]. The
            // text gives the path that file wanted, in its own letter case, not the path already
            // held.
            EXPECT_EQ(plan.conflicts[0].description,
                      "Destination conflict for Img1.jpg: 2023/Img1.jpg already taken");
            EXPECT_EQ(plan.conflicts[0].resolution, c.resolution);
            EXPECT_EQ(plan.conflicts[0].affectedFiles, QList<QUrl>{scan.files[2].sourceURL});
        }
        QStringList warnings;
        for (const auto& w : plan.warnings)
            warnings << w.message;
        EXPECT_EQ(warnings, c.warnings);
    }
}

TEST(PlanCreationTest, ManyFilesOfOneNameGetConsecutiveNumbers)
{
    ScanResult scan;
    // Times one second apart fix the order: file i gets the number i + 1, except that the first
    // keeps the plain name.
    for (int i = 0; i < 200; ++i)
        scan.files.append(photo(QString("/s/%1/a.jpg").arg(i), utc(2023, 1, 1).addSecs(i)));
    const OrganizationPlan plan = engine().createPlan(scan, namesOnly());
    ASSERT_EQ(plan.moves.size(), 200);
    EXPECT_EQ(plan.moves[0].newFilename, "a.jpg");
    EXPECT_EQ(plan.moves[1].newFilename, "a-2.jpg");
    EXPECT_EQ(plan.moves[199].newFilename, "a-200.jpg");
}

TEST(PlanCreationTest, SidecarsFollowTheFinalName)
{
    ScanResult scan;
    FileAnalysis first = photo("/s/1/a.jpg", utc(2023, 1, 1));
    FileAnalysis second = photo("/s/2/a.jpg", utc(2023, 1, 2));
    // The last sidecar's planned path is taken by the first one's: it is dropped without a word.
    second.sidecarURLs = {QUrl::fromLocalFile("/s/2/a.XMP"), QUrl::fromLocalFile("/s/2/a.aae"),
                          QUrl::fromLocalFile("/s/2/A.xmp")};
    // Its own name is the one just generated for the second photo. The suffix is added to the
    // whole stem, giving a-2-2 and not a-3.
    FileAnalysis third = photo("/s/3/a-2.jpg", utc(2023, 1, 3));
    scan.files = {first, second, third};

    OrganizationConfig config = namesOnly();
    config.handleSidecars = true;
    OrganizationPlan plan = engine().createPlan(scan, config);
    EXPECT_EQ(paths(plan), (QStringList{"2023/a.jpg", "2023/a-2.jpg", "2023/a-2.xmp",
                                        "2023/a-2.aae", "2023/a-2-2.jpg"}));
    // A sidecar's move carries the analysis of its main photo, but its own file as the source.
    EXPECT_EQ(plan.moves[2].analysis, second);
    EXPECT_EQ(plan.moves[2].sourceURL, second.sidecarURLs[0]);
    EXPECT_TRUE(plan.warnings.isEmpty());

    config.handleSidecars = false;
    plan = engine().createPlan(scan, config);
    EXPECT_EQ(plan.moves.size(), 3);
}

TEST(PlanCreationTest, FoldersVideosAndSequences)
{
    ScanResult scan;
    FileAnalysis video = photo("/s/clip.mov", utc(2023, 1, 1, 12));
    video.isVideo = true;
    // By date the order is none, a, clip, b, c. Per day, a and clip take 01 and 02, then b and c
    // take 01 and 02 again. The undated file already holds 01.jpg, so a becomes 01-2 and b becomes
    // 01-3.
    scan.files = {photo("/s/b.jpg", utc(2023, 1, 2, 10)), photo("/s/a.jpg", utc(2023, 1, 1, 10)),
                  video, photo("/s/none.jpg", std::nullopt),
                  photo("/s/c.jpg", utc(2023, 1, 2, 11))};
    scan.filesWithNoDate = {scan.files[3]};

    OrganizationConfig config = namesOnly();
    // An empty folder pattern puts photos in the destination root, which foldersToCreate lists as
    // an empty string.
    config.folderTemplate.pattern = "";
    config.fileTemplate.pattern = "{seq}";
    config.sequenceDigits = 2;
    config.separateVideos = true;
    config.sequenceScope = SequenceScope::perDay;
    config.noDateStrategy = NoDateStrategy::useFileSystemDate;
    OrganizationPlan plan = engine().createPlan(scan, config);
    // Undated first; numbers restart each day; the video goes to its own folder.
    EXPECT_EQ(paths(plan),
              (QStringList{"01.jpg", "01-2.jpg", "_Videos/02.mov", "01-3.jpg", "02.jpg"}));
    EXPECT_EQ(plan.foldersToCreate, (QStringList{"", "_Videos"}));
    // Must stop the test here, since last() may not be called on an empty list.
    ASSERT_FALSE(plan.warnings.isEmpty());
    EXPECT_EQ(plan.warnings.last().message,
              "1 file(s) have no EXIF date. Using fallback strategy: Use file system date");

    // One count now runs over photos and videos alike, so the clip is 03 and c is 05. The video
    // folder goes in front of the folder from the template.
    config.sequenceScope = SequenceScope::global;
    config.folderTemplate.pattern = "{year}";
    plan = engine().createPlan(scan, config);
    EXPECT_EQ(plan.moves[2].relativePath(), "_Videos/2023/03.mov");
    EXPECT_EQ(plan.moves[4].newFilename, "05.jpg");
}

TEST(PlanCreationTest, DuplicateRemovalOnlyWhenAsked)
{
    ScanResult scan;
    FileAnalysis a = photo("/s/a.jpg", utc(2023, 1, 1));
    FileAnalysis b = photo("/s/b.jpg", utc(2023, 1, 1));
    FileAnalysis c = photo("/s/c.jpg", utc(2023, 1, 1));
    // The first copy stays unflagged and is the one kept. Flags alone change nothing: with removal
    // off, all three files are still moved.
    b.isDuplicate = c.isDuplicate = true;
    scan.files = {a, b, c};
    scan.duplicateSets = {{a, b, c}};

    OrganizationConfig config = namesOnly();
    OrganizationPlan plan = engine().createPlan(scan, config);
    EXPECT_EQ(plan.moves.size(), 3);
    EXPECT_TRUE(plan.duplicatesToRemove.isEmpty());

    config.removeDuplicatesDuringOrganize = true;
    plan = engine().createPlan(scan, config);
    EXPECT_EQ(paths(plan), QStringList{"2023/a.jpg"});
    ASSERT_EQ(plan.duplicatesToRemove.size(), 1);
    EXPECT_EQ(plan.duplicatesToRemove[0].keeping, a.sourceURL);
    // With removal on, the flagged copies leave the moves and appear here instead, in the order of
    // the set.
    EXPECT_EQ(plan.duplicatesToRemove[0].removing, (QList<QUrl>{b.sourceURL, c.sourceURL}));
    EXPECT_EQ(plan.duplicatesToRemove[0].fileSize, a.fileSize);
}

} // namespace
} // namespace orvanta
