/*
 * Checks the dashboard in two settings: as a single view over a fixture's state, and inside the
 * main window, where pictures of it are saved to a gallery. Dashboard gives the view and its
 * import roads the same state, so a test changes that state and reads cards, tiles and charts back
 * at once, or clicks and looks at the screen, the comparison and the recorded dialogs. Small
 * builders make volumes and photos from fixed figures, which keeps titles and pictures repeatable.
 */
#include "support/gallery.h"
#include "support/photo_builder.h"
#include "support/widget_events.h"
#include "ui/home/dashboard_source_card.h"
#include "ui/home/dashboard_storage_card.h"
#include "ui/home/dashboard_tool_tile.h"
#include "ui/home/dashboard_view.h"
#include "ui/kit/storage_chart_view.h"
#include "ui/shell/busy_overlay.h"
#include "ui/shell/content_view.h"
#include "ui/shell/shell_fixture.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace orvanta {
namespace {

using test::ShellFixture;

struct Dashboard : ShellFixture {
    Dashboard()
    {
        SourceRoadsEnvironment environment;
        environment.pauseScale = 0;
        view = std::make_unique<DashboardView>(state,
                                               SourceRoads(state, imports, restores, environment));
        // The view stands alone and no window lays it out, so it gets a size by hand.
        view->resize(1100, 900);
    }
    // Read afresh at each call, because the card offers different buttons as the state changes.
    QStringList buttonTitles() const
    {
        QStringList titles;
        for (auto* button : view->sourceCard()->buttons())
            titles.append(button->text());
        return titles;
    }
    QStringList tileTitles() const
    {
        QStringList titles;
        for (auto* tile : view->tiles())
            titles.append(tile->spec().title);
        return titles;
    }
    // A member of the derived struct, so it is destroyed before the state, imports and restores in
    // the base that it works with.
    std::unique_ptr<DashboardView> view;
};

// Gigabytes are decimal: volume("Card", 64, 20) has 64,000,000,000 bytes in total, 20,000,000,000
// used and 44,000,000,000 free. Free space is worked out from the two rounded values, so used and
// free always add up to the total.
StorageInfo volume(const QString& name, double totalGB, double usedGB)
{
    StorageInfo info;
    info.totalSpace = static_cast<std::int64_t>(totalGB * 1e9);
    info.usedSpace = static_cast<std::int64_t>(usedGB * 1e9);
    info.freeSpace = info.totalSpace - info.usedSpace;
    info.volumeName = name;
    return info;
}

// Ids, paths and sizes all follow from the index, so no two files are alike: the third is f2,
// IMG_2.JPG, with 3,114,000 bytes. A count of 0 gives an empty list.
QList<PhotoItem> files(int count)
{
    QList<PhotoItem> photos;
    for (int i = 0; i < count; ++i)
        photos.append(test::photo({.id = QStringLiteral("f%1").arg(i),
                                   .path = QStringLiteral("/home/ana/Pictures/IMG_%1.JPG").arg(i),
                                   .size = 3'100'000 + i * 7'000}));
    return photos;
}

QList<PhotoItem> libraryPhotos(int count)
{
    QList<PhotoItem> photos;
    for (int i = 0; i < count; ++i)
        photos.append(test::libraryPhoto(QStringLiteral("L%1/L0/001").arg(i)));
    return photos;
}

// "Videos" must stay last: the test below drops the last title for the states in which that tile
// is missing.
const QStringList allTiles = {"Smart Cleanup", "Duplicates",  "Similar",
                              "Blurry Photos", "Screenshots", "Videos"};

TEST(DashboardView, SourceCardAndTilesFollowTheState)
{
    Dashboard f;
    struct Step {
        const char* name;
        std::function<void(AppState&)> change;
        SourceCardKind kind;
        QString title;
        QStringList buttons;
        bool videosTile;
    };
    // The steps build on one another in a single state. Needing access replaces the add button
    // with the re-grant, and restoring outranks both the loaded list and the access flag, which is
    // still set at that point.
    const Step steps[] = {
        {"empty", [](AppState&) {}, SourceCardKind::chooser, "Get Started",
         QStringList{"Add from Folder", "Photos Library"}, true},
        {"files", [](AppState& s) { s.addPhotos(files(3)); }, SourceCardKind::loaded,
         "3 Photos Loaded", QStringList{"Add from Folder"}, true},
        {"files needing access", [](AppState& s) { s.setRequiresFileSourceAccess(true); },
         SourceCardKind::loaded, "3 Photos Loaded", QStringList{"Restore Folder Access"}, true},
        {"restoring over a list", [](AppState& s) { s.setIsRestoringSession(true); },
         SourceCardKind::restoring, "Restoring Previous Library", QStringList{}, true},
        {"library",
         [](AppState& s) {
             // Undoes the flags of the two steps before and empties the list, so that the card
             // sees library photos alone and not a mixture with the files.
             s.setIsRestoringSession(false);
             s.setRequiresFileSourceAccess(false);
             s.clearPhotoList();
             // More than a thousand, to pin down that this title has no thousands separator,
             // unlike the restore prompt.
             s.addPhotos(libraryPhotos(1234));
         },
         SourceCardKind::loaded, "1234 Photos Loaded", QStringList{"Photos Library"}, false},
        {"library needing access", [](AppState& s) { s.setRequiresFileSourceAccess(true); },
         SourceCardKind::loaded, "1234 Photos Loaded", QStringList{"Restore Folder Access"}, false},
        {"cleared",
         [](AppState& s) {
             s.setRequiresFileSourceAccess(false);
             s.clearPhotoList();
         },
         SourceCardKind::chooser, "Get Started", QStringList{"Add from Folder", "Photos Library"},
         true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(f.state);
        EXPECT_EQ(f.view->sourceCard()->content().kind, step.kind);
        EXPECT_EQ(f.view->sourceCard()->titleText(), step.title);
        EXPECT_EQ(f.buttonTitles(), step.buttons);
        QStringList tiles = allTiles;
        if (!step.videosTile)
            tiles.removeLast();
        EXPECT_EQ(f.tileTitles(), tiles);
    }
    EXPECT_NE(f.view->findChild<QWidget*>("sourceFootnote"), nullptr);
}

TEST(DashboardView, SourceButtonsStartTheirRoads)
{
    Dashboard f;
    // The chooser's two buttons: the folder panel (cancelled here), and the library import
    // (refused: the test's library folder was never authorised).
    f.view->sourceCard()->buttons().at(0)->click();
    ASSERT_EQ(f.dialogs.folderRequests.size(), 1);
    EXPECT_EQ(f.dialogs.folderRequests[0].title, "Import Photos");
    EXPECT_FALSE(f.state.isScanning());

    f.state.addPhotos(files(2));
    f.state.setRequiresFileSourceAccess(true);
    // The same position now holds "Restore Folder Access", because the state asks for access; the
    // click therefore takes another road than the first one.
    f.view->sourceCard()->buttons().at(0)->click();
    ASSERT_EQ(f.dialogs.folderRequests.size(), 2) << "the re-grant asks for the folders";
    EXPECT_FALSE(f.state.isRestoringSession()) << "cancelled: nothing runs";
}

TEST(DashboardView, TilesOpenScreensOrCompare)
{
    Dashboard f;
    f.view->tile("Duplicates")->click();
    EXPECT_EQ(f.state.currentScreen(), Screen::duplicates) << "no photos: find duplicates";
    EXPECT_FALSE(f.state.isComparing());
    // These four open their screen directly, whatever the list holds; here it is still empty.
    for (const auto& [title, screen] :
         {std::pair{"Smart Cleanup", Screen::smartCleanup},
          std::pair{"Blurry Photos", Screen::blurry}, std::pair{"Screenshots", Screen::screenshots},
          std::pair{"Videos", Screen::videoCompression}}) {
        f.view->tile(title)->click();
        EXPECT_EQ(f.state.currentScreen(), screen) << title;
    }
    // With photos loaded a comparison tile no longer opens its own screen: it starts comparing and
    // goes to the results.
    f.state.addPhotos(files(2));
    f.view->tile("Similar")->click();
    EXPECT_EQ(f.state.currentScreen(), Screen::results);
    EXPECT_TRUE(f.state.isComparing());
    // Ends the comparison before the fixture is torn down.
    f.state.stopComparison();
}

TEST(DashboardView, StorageCardHasAChartPerVolumeWithDividers)
{
    Dashboard f;
    // Without a boot volume in the state the card still shows one chart, filled from the home
    // volume.
    f.state.setBootStorageInfo(std::nullopt);
    f.state.setExternalVolumes({});
    ASSERT_EQ(f.view->storageCard()->charts().size(), 1);
    EXPECT_EQ(f.view->storageCard()->dividerCount(), 0);
    const StorageInfo home = f.view->storageCard()->charts()[0]->storageInfo();
    // Only the total is compared, since free space can change between the two readings.
    EXPECT_EQ(home.totalSpace, StorageInfo::forVolume().totalSpace) << "the home volume";
    EXPECT_EQ(home.photoSize, 0);

    f.state.setExternalVolumes({volume("Archive", 2000, 1200), volume("Card", 64, 20)});
    ASSERT_EQ(f.view->storageCard()->charts().size(), 3);
    // Dividers stand between charts, so there is one fewer: three charts, two dividers.
    EXPECT_EQ(f.view->storageCard()->dividerCount(), 2);
    EXPECT_EQ(f.view->storageCard()->charts()[2]->storageInfo().volumeName, "Card");
}

TEST(DashboardView, GalleryInItsThreeSourceStates)
{
    ShellFixture f;
    StorageInfo boot = volume("Macintosh HD", 994.66, 612.4);
    // volume() always sets a name, so it is taken away again to picture a boot volume that has
    // none.
    boot.volumeName.reset();
    f.state.setBootStorageInfo(boot);
    f.state.setExternalVolumes(
        {volume("Photo Archive", 4000.8, 2711.3), volume("EOS_DIGITAL", 127.8, 41.2)});
    MainWindow& window = f.window();
    window.resize(1280, 900);
    // What refreshStorageInfo would bring back on entry is kept to the figures above.
    auto freeze = [&] {
        f.state.setBootStorageInfo(boot);
        f.state.setExternalVolumes(
            {volume("Photo Archive", 4000.8, 2711.3), volume("EOS_DIGITAL", 127.8, 41.2)});
    };
    test::saveToGallery(window, QStringLiteral("dashboard_empty"));

    f.state.addPhotos(files(248));
    // Has to come after the change of photos and right before the picture, or the machine's own
    // figures could get into it.
    freeze();
    test::saveToGallery(window, QStringLiteral("dashboard_folders"));

    f.state.clearPhotoList();
    f.state.addPhotos(libraryPhotos(3812));
    freeze();
    test::saveToGallery(window, QStringLiteral("dashboard_library"));

    // The card under the busy overlay, which the shell's own gallery shows.
    f.state.setIsRestoringSession(true);
    // Hidden only after the flag is set, since setting it is what brings the overlay up.
    window.contentView()->overlay()->hide();
    test::saveToGallery(window, QStringLiteral("dashboard_restoring"));
}

} // namespace
} // namespace orvanta
