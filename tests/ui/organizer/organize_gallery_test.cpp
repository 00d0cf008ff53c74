// Renders the organise wizard's steps into PNG files under <build>/ui-gallery/ for visual review,
// on the window's background at the main window's size.
#include "organizer/organization_engine.h"
#include "state/app_state.h"
#include "support/gallery.h"
#include "support/screen_backdrop.h"
#include "support/widget_events.h"
#include "ui/kit/theme.h"
#include "ui/organizer/organize_preview_view.h"
#include "ui/organizer/organize_view.h"
#include "wizard_fixture.h"

#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Hyphens separate the parts here: familyCollection() takes the text before the first one as the
// make and joins the rest with spaces as the model, so "Apple-iPhone-12-Pro" gives "Apple" and
// "iPhone 12 Pro".
const QStringList kCameras = {
    "Apple-iPhone-12-Pro", "Apple-iPhone-14-Pro", "Canon-5DMkIV", "DJI-Mavic-3",
    "Fujifilm-X-T4",       "Google-Pixel-7",      "Nikon-Z6",     "Samsung-Galaxy-S21",
    "Sony-A7III"};

// A family collection of five years: JPEGs and HEICs from phones, RAW pairs from two cameras, a
// few screenshots and videos, 23 files without any date, and 40 photos copied once more into a
// phone backup folder under the same names.
ScanResult familyCollection()
{
    const QUrl source = QUrl::fromLocalFile("/home/sam/Pictures/Family Archive");
    QList<FileAnalysis> files;
    const QDateTime start(QDate(2019, 7, 14), QTime(9, 0), Qt::UTC);
    // Indices 2000 to 2039 are the 40 backup copies. The offset of 1900 below and the duplicate
    // pairs at the end rest on this range, so change them together.
    const auto isBackup = [](int i) { return i >= 2000 && i < 2040; };
    for (int i = 0; i < 4812; ++i) {
        // A backup copy is named and sized like the photo it copies.
        const int k = isBackup(i) ? i - 1900 : i;
        QString extension = "jpg";
        // Sizes spread from 3.4 MB to just under 5.4 MB without any randomness, so each run draws
        // the same pictures. For k = 100 the remainder is 791,900 and the size 4,191,900.
        std::int64_t size = 3'400'000 + (k * 7919) % 2'000'000;
        // The first matching divisor wins: k = 187 divides by both 11 and 17 and becomes a HEIC,
        // not a RAW file.
        if (k % 11 == 0) {
            extension = "heic";
            size = 1'900'000;
        } else if (k % 17 == 0) {
            extension = "cr3";
            size = 27'000'000;
        } else if (k % 61 == 0) {
            extension = "mov";
            size = 84'000'000;
        } else if (k % 97 == 0) {
            extension = "png";
            size = 900'000;
        }
        // The name uses k, not i: index 2000 gives k = 100 and so "Phone Backup
        // 2021/IMG_00100.jpg", beside the "IMG_00100.jpg" that index 100 made in the main folder.
        FileAnalysis file = test::sampleFile(
            QStringLiteral("/home/sam/Pictures/Family Archive/%1IMG_%2.%3")
                .arg(isBackup(i) ? QStringLiteral("Phone Backup 2021/") : QString())
                .arg(k, 5, 10, QChar('0'))
                .arg(extension));
        file.fileSize = size;
        file.isVideo = extension == "mov";
        file.isRAW = extension == "cr3";
        file.isScreenshot = extension == "png" && i % 2 == 0;
        // Indices 0 to 22 get neither date nor camera here. The warning text in previewed() names
        // the same 23 files.
        if (i >= 23) {
            // Steps of 31,000 seconds, about 8.6 hours, carry the last file, index 4811, some
            // 1,726 days past the start, into April 2024.
            file.exifDateTimeOriginal = start.addSecs(qint64(i) * 31'000);
            const QStringList parts = kCameras.at(i % kCameras.size()).split('-');
            file.cameraMake = parts.first();
            file.cameraModel = parts.mid(1).join(' ');
        }
        if (i % 5 < 3) {
            file.gpsLatitude = -33.89;
            file.gpsLongitude = 151.27;
        }
        files.append(file);
    }
    QList<QList<FileAnalysis>> duplicates;
    // Each group pairs a photo with its copy by index: 100 with 2000, up to 139 with 2039.
    for (int i = 0; i < 40; ++i)
        duplicates.append({files.at(100 + i), files.at(2000 + i)});
    const QStringList names = {"2019-07-15_Sydney-Trip", "2019-12-25_Christmas",
                               "2020-03-10_Hiking",      "2021-08-02_Beach-Weekend",
                               "2022-06-18_Wedding",     "2023-10-31_Halloween",
                               "2024-11-28_Concert"};
    QList<DetectedEvent> events;
    for (int i = 0; i < names.size(); ++i) {
        DetectedEvent event;
        event.id = QUuid::createUuid();
        event.suggestedName = names.at(i);
        // Photos are picked by position, not by the date in the event's name. The first event
        // takes 40 files from index 300, the last 142 from index 1500; starts lie 200 apart, so no
        // two events share a photo and none reaches the backup copies.
        event.photos = files.mid(300 + i * 200, 40 + i * 17);
        events.append(event);
    }
    // Index 4 is the wedding, which now has a user's name beside the suggested one. Its ampersand
    // is a character that Qt buttons and labels with a buddy read as a shortcut mark.
    events[4].userEditedName = QStringLiteral("Anna & Tom's Wedding");
    return buildScanResult(source, files, duplicates, {}, {}, events);
}

// Gives each test its own wizard and app state. The helpers build on each other: ran() calls
// previewed(), which calls scanned(), so a test calls only the one for the stage it needs.
class OrganizeGallery : public ::testing::Test {
protected:
    // The default locale holds for the whole process. Fixing it keeps dates and numbers in the
    // pictures the same on any machine, and the destructor puts the C locale back for later tests.
    OrganizeGallery() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    ~OrganizeGallery() override { QLocale::setDefault(QLocale::c()); }

    // Builds a new view over the shared wizard state on each call, so a test can change the state
    // between pictures. What belongs to the view alone, such as a filter or scroll position, must
    // be set in `prepare`, which runs just before the picture is taken.
    void save(const char* name, const std::function<void(OrganizeView&)>& prepare = {})
    {
        auto* view = new OrganizeView(wizard.state, appState);
        test::Backdrop backdrop(view, Screen::organize);
        if (prepare)
            prepare(*view);
        test::saveToGallery(backdrop, QString::fromLatin1(name));
    }
    // The family collection's real plan, with a few warnings, shown in the preview.
    void previewed()
    {
        // The scan must come first, because createPlan() below is given the dereferenced scan
        // result.
        scanned();
        OrganizationConfig config = wizard.state.config();
        config.operationMode = OrganizationConfig::OperationMode::move;
        wizard.state.setConfig(config);
        OrganizationPlan plan = OrganizationEngine().createPlan(*wizard.state.scanResult(), config);
        // Prepending twice reverses the order: the duplicates note ends up first, this one second,
        // then the plan's own warnings, and the error appended below comes last.
        plan.warnings.prepend({QUuid::createUuid(),
                               "23 files have no date and go to the _No-Date folder.",
                               WarningSeverity::warning});
        plan.warnings.prepend({QUuid::createUuid(),
                               "40 duplicate copies will be moved to the Trash.",
                               WarningSeverity::info});
        plan.warnings.append({QUuid::createUuid(),
                              "IMG_00417.jpg could not be read and is left where it is.",
                              WarningSeverity::error});
        wizard.previewed(std::move(plan));
    }
    // A run of the plan that ended as `report` says, its manifest made from the plan.
    void ran(bool stopped, std::int64_t failed)
    {
        previewed();
        const OrganizationPlan& plan = *wizard.state.plan();
        ExecutionReport report;
        report.manifest.id = QUuid::createUuid();
        report.manifest.timestamp = QDateTime(QDate(2024, 11, 28), QTime(18, 42), Qt::UTC);
        report.manifest.system = plan.config.system;
        // A stopped run lists a third of the moves, whatever `failed` says; a finished one lists
        // all but the failed. Of 4,800 moves with 3 failures that is 1,600 or 4,797. `failed` must
        // not exceed the number of moves.
        const qsizetype done = stopped ? plan.moves.size() / 3 : plan.moves.size() - failed;
        // Both ends of each move are the source URL, so this manifest is good for its counts but
        // not for real destinations.
        for (qsizetype i = 0; i < done; ++i)
            report.manifest.moves.append({plan.moves[i].sourceURL, plan.moves[i].sourceURL});
        for (const QString& folder : plan.foldersToCreate)
            report.manifest.createdFolders.append(QUrl::fromLocalFile(folder));
        if (!stopped)
            for (int i = 0; i < 40; ++i)
                report.manifest.deletedDuplicates.append(DeletedDuplicate{});
        report.cancelled = stopped;
        report.failedFiles = failed;
        report.saved = true;
        wizard.ran(report);
    }
    void scanned()
    {
        const ScanResult result = familyCollection();
        wizard.scanned(result.sourceURL, result);
    }

    test::WizardFixture wizard;
    AppState appState;
};

TEST_F(OrganizeGallery, Picker)
{
    save("organize_picker_empty");
    wizard.state.setSourceFolder(
        QUrl::fromLocalFile("/home/sam/Pictures/Family Archive/Imports from the old laptop"));
    wizard.state.setDestinationFolder(QUrl::fromLocalFile("/media/sam/Photos 4TB/Organized"));
    save("organize_picker_output");
}

TEST_F(OrganizeGallery, Scan)
{
    wizard.state.setSourceFolder(QUrl::fromLocalFile("/home/sam/Pictures/Family Archive"));
    wizard.state.setOrganizeInPlace(true);
    wizard.state.startScan();
    save("organize_scan_before");
    wizard.engine->scans[0]->progress(
        ScanProgress{ScanProgress::ScanPhase::readingMetadata, 4812, 2917, "IMG_02917.jpg", 0});
    // The report may reach the state later than the call above, so the picture waits for it;
    // otherwise it could still show the scan without figures.
    ASSERT_TRUE(test::waitUntil([&] { return wizard.state.scanProgress().has_value(); }, 5000));
    save("organize_scan_during");
}

TEST_F(OrganizeGallery, SummarySystemTemplateAndGenerating)
{
    scanned();
    save("organize_summary");
    wizard.state.goToStep(OrganizeStep::system);
    save("organize_system");
    OrganizationConfig config = wizard.state.config();
    config.system = OrganizationSystem::custom;
    config.folderTemplate.pattern = QStringLiteral("{year}/{month_name}/{camera_short}");
    wizard.state.setConfig(config);
    wizard.state.goToStep(OrganizeStep::configure);
    save("organize_template");
    // The test delivers no plan after this call, so the next picture catches the wizard while it
    // is still generating.
    wizard.state.generatePreview();
    save("organize_generating");
}

TEST_F(OrganizeGallery, Options)
{
    scanned();
    wizard.state.goToStep(OrganizeStep::configure);
    save("organize_options_chronological");
    OrganizationConfig config = wizard.state.config();
    config.system = OrganizationSystem::custom;
    config.folderTemplate.pattern = QStringLiteral("{year}/{month_name}/{camera_short}");
    wizard.state.setConfig(config);
    save("organize_options_custom", [](OrganizeView& view) {
        // The custom template section is the last one: show it.
        auto* scroll = view.screen(OrganizeStep::configure)->findChild<QScrollArea*>();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    });
}

TEST_F(OrganizeGallery, PreviewPerFilter)
{
    previewed();
    // The file name comes from the mode's raw text in lower case without spaces. The mode is set
    // inside the callback because save() makes a new view each time.
    for (PreviewFilterMode mode : kPreviewFilterModes)
        save(qPrintable("organize_preview_" + toRaw(mode).toLower().remove(' ')),
             [mode](OrganizeView& view) {
                 static_cast<OrganizePreviewView*>(view.screen(OrganizeStep::preview))
                     ->setFilterMode(mode);
             });
}

TEST_F(OrganizeGallery, Progress)
{
    previewed();
    wizard.state.executePlan();
    save("organize_progress_preparing");
    wizard.engine->executions[0]->progress({1873, 4812,
                                            "2021/2021-08/20210802_141503_fujifilm-x-t4_0042.jpg",
                                            6'712'000'000, 17'950'000'000});
    ASSERT_TRUE(
        test::waitUntil([&] { return wizard.state.executionProgress().has_value(); }, 5000));
    save("organize_progress");
    // Ends the run that executePlan() started, so that it is not still open when the fixture goes
    // away.
    wizard.engine->finishExecution(0, ExecutionReport{});
}

TEST_F(OrganizeGallery, Completion)
{
    ran(false, 0);
    save("organize_complete");
}

TEST_F(OrganizeGallery, CompletionStoppedWithFailures)
{
    // The three failures do not shorten the list of moves here, since a stopped run takes its
    // third of the plan regardless.
    ran(true, 3);
    save("organize_complete_stopped");
}

} // namespace
} // namespace orvanta
