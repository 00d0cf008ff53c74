/*
 * Checks how photo sizes are added up by kind and volume, how a volume's figures are read and
 * coded as JSON, and how the application state follows disks that come and go. The analysis tests
 * call the service directly with invented paths, since it sorts files by path alone. The volume
 * tests put a fake mount table under a real AppState, change the table and call checkNow on the
 * monitor, which then brings the state up to date. After adding photos to a disk already listed,
 * refreshStorageInfo has to run before the figures are read.
 */
#include "state/app_state.h"

#include "platform/volumes/volume_monitor.h"
#include "state/storage_analysis_service.h"
#include "state_fakes.h"
#include "state_fixtures.h"
#include "support/file_tree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>

namespace orvanta {
namespace {

using Kind = PhotoItem::MediaType;
using test::idsOf;
using test::mounted;

// An empty path leaves the URL as test::photo made it; the tests use this for a library asset that
// has no file.
PhotoItem item(const QString& id, const QString& path, Kind kind, std::int64_t size,
               PhotoItem::MediaSubtype subtype = PhotoItem::MediaSubtype::none)
{
    PhotoItem photo = test::photo(id);
    if (!path.isEmpty())
        photo.fileURL = QUrl::fromLocalFile(path);
    photo.mediaType = kind;
    photo.mediaSubtype = subtype;
    photo.fileSize = size;
    return photo;
}

// Console lines written while it lives.
class ConsoleCapture {
public:
    ConsoleCapture()
    {
        // The list is shared by all captures, so lines from an earlier one are dropped first.
        s_lines.clear();
        // Until the destructor puts the previous handler back, messages land in the list and are
        // not passed on.
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { s_lines << text; });
    }
    ~ConsoleCapture() { qInstallMessageHandler(m_previous); }
    const QStringList& lines() const { return s_lines; }

private:
    // Static because Qt takes a plain function pointer as handler, and a lambda that captures this
    // cannot become one.
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

TEST(StorageAnalysis, SumsKindsPerVolumeWithTheLongestRootWinning)
{
    // Two traps for prefix matching: USB is the beginning of USB1 without containing it, and
    // /mnt/data does contain /mnt/data/inner. Results in perExternal follow the order of these
    // roots.
    const StorageAnalysisService service(
        {"/media/u/USB", "/media/u/USB1", "/mnt/data", "/mnt/data/inner"});
    const QList<PhotoItem> photos = {
        item("still", "/media/u/USB/a.jpg", Kind::image, 100),
        item("shot", "/media/u/USB1/s.png", Kind::image, 10, PhotoItem::MediaSubtype::screenshot),
        item("clip", "/mnt/data/inner/v.mov", Kind::video, 1000),
        item("live", "/home/u/l.heic", Kind::livePhoto, 5),
        item("odd", "/media/u/USB2/x.bin", Kind::unknown, 3),
        item("asset", "", Kind::unknown, 7),
    };
    const auto sums = service.breakdown(photos);

    // The sizes stand in the order photo, video, screenshot, live photo, other. Other is 3 + 7 =
    // 10, from the unknown file and the asset.
    EXPECT_EQ(sums.all, (CategorySizes{100, 1000, 10, 5, 10}));
    // USB2 matches no root, so its file falls to the boot volume, as does the asset without a
    // file.
    EXPECT_EQ(sums.boot, (CategorySizes{0, 0, 0, 5, 10}));
    ASSERT_EQ(sums.perExternal.size(), 4);
    EXPECT_EQ(sums.perExternal[0], (CategorySizes{100, 0, 0, 0, 0}));
    EXPECT_EQ(sums.perExternal[1], (CategorySizes{0, 0, 10, 0, 0}));
    // The clip lies below both data roots but counts for the inner one alone, which leaves the
    // outer one empty.
    EXPECT_EQ(sums.perExternal[2], CategorySizes{});
    EXPECT_EQ(sums.perExternal[3], (CategorySizes{0, 1000, 0, 0, 0}));
    // Two files on the boot volume outnumber one on each external volume.
    EXPECT_EQ(sums.majorityVolume, -1);
    // The boot volume, -1 as an index, is given as the home folder.
    EXPECT_EQ(service.volumeURL(photos), QUrl::fromLocalFile(QDir::homePath()));

    // Names with characters a URL encodes still match their own volume only.
    const StorageAnalysisService odd({"/media/u/100% Disk", "/media/u/100"});
    const auto oddSums = odd.breakdown({item("p", "/media/u/100% Disk/#1.jpg", Kind::image, 9)});
    EXPECT_EQ(oddSums.perExternal[0].photo, 9);
    EXPECT_EQ(oddSums.perExternal[1].photo, 0);

    // A tie goes to the volume met first; no file at all gives no volume.
    EXPECT_EQ(service.volumeURL({photos[1], photos[0]}), QUrl::fromLocalFile("/media/u/USB1"));
    EXPECT_FALSE(service.volumeURL({photos[5]}));
    // With no file to point to a volume, the analysis falls back to the home folder's volume and
    // still counts the asset's 7 bytes.
    const StorageInfo libraryOnly = service.analyze({photos[5]});
    EXPECT_EQ(libraryOnly.otherSize, 7);
    EXPECT_EQ(libraryOnly.totalSpace, StorageInfo::forVolume().totalSpace);
}

TEST(StorageAnalysis, ALongListSumsTheSameAsAShortOne)
{
    // Long enough to be summed in several stretches: a tie between the boot volume (first
    // met at 100) and USB (first met at 5000) still goes to the boot volume.
    const StorageAnalysisService service({"/media/u/USB", "/media/u/CAM"});
    QList<PhotoItem> photos;
    // Gives 3000 photos on the boot volume, 3000 on USB and 10 videos on CAM. The other 5990 items
    // keep an empty path.
    for (int i = 0; i < 12'000; ++i) {
        QString path;
        if (i >= 100 && i < 3100)
            path = QStringLiteral("/home/u/%1.jpg").arg(i);
        else if (i >= 5000 && i < 8000)
            path = QStringLiteral("/media/u/USB/%1.jpg").arg(i);
        else if (i >= 9000 && i < 9010)
            path = QStringLiteral("/media/u/CAM/%1.mov").arg(i);
        photos.append(
            item(QString::number(i), path, path.endsWith(".mov") ? Kind::video : Kind::image, 2));
    }
    const auto sums = service.breakdown(photos);
    EXPECT_EQ(sums.all, (CategorySizes{2 * 11'990, 20, 0, 0, 0}));
    EXPECT_EQ(sums.perExternal[0], (CategorySizes{6000, 0, 0, 0, 0}));
    EXPECT_EQ(sums.perExternal[1], (CategorySizes{0, 20, 0, 0, 0}));
    // 3000 home photos and 5990 without a path make 8990 items of 2 bytes each.
    EXPECT_EQ(sums.boot.photo, 2 * (12'000 - 3000 - 10));
    // Items without a file have no say in the majority. If they had, the boot volume would lead by
    // 8990 to 3000 and there would be no tie to settle.
    EXPECT_EQ(sums.majorityVolume, -1);
    // Item 4000 had no path until now, so USB gains a file and the boot volume loses none: 3001
    // against 3000.
    photos[4000].fileURL = QUrl::fromLocalFile("/media/u/USB/one-more.jpg");
    EXPECT_EQ(service.breakdown(photos).majorityVolume, 0);
}

TEST(StorageInfo, DescribesTheVolumeAndCodesItsFields)
{
    const StorageInfo home = StorageInfo::forVolume();
    EXPECT_GT(home.totalSpace, 0);
    EXPECT_EQ(home.usedSpace, home.totalSpace - home.freeSpace);
    // Describing a volume fills in its space but counts no photos; those sums come from the
    // analysis.
    EXPECT_EQ(home.photoSize + home.videoSize + home.recoverableSpace, 0);
    // A path that does not exist yields the default value rather than an error.
    EXPECT_EQ(StorageInfo::forVolume(QStringLiteral("/no/such/place")), StorageInfo{});

    StorageInfo info{10, 4, 6, 1, 2, 3, 4, 5, 0, QStringLiteral("Backup")};
    EXPECT_EQ(fromJson<StorageInfo>(toJson(info)), info);
    info.volumeName.reset();
    // An unset name is left out of the object instead of being written as null, and reading it
    // back gives an unset name again.
    EXPECT_FALSE(toJson(info).contains("volumeName"));
    EXPECT_EQ(fromJson<StorageInfo>(toJson(info)), info);
    EXPECT_EQ(info.identifier(), "boot");
    QJsonObject missing = toJson(info);
    // The name may be absent, but a missing size makes the whole decoding fail.
    missing.remove("otherSize");
    EXPECT_FALSE(fromJson<StorageInfo>(missing));
}

// A state over a mount table with two real folders standing for plugged-in disks.
struct VolumeFixture {
    VolumeFixture()
    {
        usb = tree.folder("media/USB");
        usb1 = tree.folder("media/USB1");
        // Just the two folders should be listed. The others are decoys: system mounts, a tmpfs
        // flagged as removable and a fixed internal disk. USB has no label, so its name must come
        // from its folder.
        table->set({mounted("/", "", "ext4", false), mounted("/proc", "", "proc", false),
                    mounted(usb), mounted(usb1, "Holiday"),
                    mounted("/media/u/ram", "", "tmpfs", true),
                    mounted("/srv/internal", "", "ext4", false)});
        // Built after the table is filled, so the disks are known from the start. The table stays
        // shared, which lets a test change the mounts later.
        state = std::make_unique<AppState>(table, nullptr);
    }
    QStringList volumeNames() const
    {
        QStringList names;
        for (const StorageInfo& info : state->externalVolumes())
            names.append(info.identifier());
        return names;
    }

    // Declared before the state so that the real folders, from which the disk sizes are read,
    // outlive it.
    test::FileTree tree;
    QString usb;
    QString usb1;
    std::shared_ptr<test::FakeMountTable> table = std::make_shared<test::FakeMountTable>();
    std::unique_ptr<AppState> state;
};

TEST(Volumes, ListsPluggedInDisksAndCountsThePhotosOnEach)
{
    VolumeFixture f;
    EXPECT_EQ(f.volumeNames(), (QStringList{"USB", "Holiday"}));
    EXPECT_EQ(f.state->externalVolumeRoots(), (QStringList{f.usb, f.usb1}));
    EXPECT_GT(f.state->externalVolumes()[0].totalSpace, 0);
    // Free space moves while other programs write; the volume is the home folder's.
    EXPECT_EQ(f.state->storageInfo()->totalSpace, StorageInfo::forVolume().totalSpace);
    EXPECT_EQ(f.state->storageInfo()->photoSize, 0);

    f.state->addPhotos({item("a", f.usb + "/a.jpg", Kind::image, 100),
                        item("b", f.usb + "/b.mov", Kind::video, 1000),
                        item("c", f.usb1 + "/c.jpg", Kind::image, 10),
                        item("d", QDir::homePath() + "/d.jpg", Kind::image, 1)});
    // Adding photos does not by itself promise new figures; this works them out for each volume.
    f.state->refreshStorageInfo();

    const StorageInfoList& external = f.state->externalVolumes();
    EXPECT_EQ(external[0].photoSize, 100);
    EXPECT_EQ(external[0].videoSize, 1000);
    EXPECT_EQ(external[1].photoSize, 10) << "USB1 is not on USB";
    EXPECT_EQ(f.state->bootStorageInfo()->photoSize, 1);
    EXPECT_EQ(f.state->bootStorageInfo()->videoSize, 0);
    // Everything counts against the volume holding most of the files.
    EXPECT_EQ(f.state->storageInfo()->volumeName, "USB");
    // USB holds two of the four files and so gives its name, while the sums cover all volumes: 100
    // + 10 + 1 = 111.
    EXPECT_EQ(f.state->storageInfo()->photoSize, 111);
    EXPECT_EQ(f.state->storageInfo()->videoSize, 1000);
}

TEST(Volumes, EjectingADiskTakesItsPhotosOutAndSaysSo)
{
    struct Case {
        int onUsb;
        std::optional<QString> message;
    } cases[] = {{0, std::nullopt},
                 {1, "1 photo removed from Orvanta"},
                 {3, "3 photos removed from Orvanta"}};
    // Covers no alert, the singular and the plural wording.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onUsb);
        VolumeFixture f;
        // Answers are held back so that the time between the alert and its dismissal can be
        // checked.
        test::RecordingDialogs dialogs(/*answerAtOnce=*/false);
        PhotoList list;
        for (int i = 0; i < c.onUsb; ++i)
            list.append(item(QStringLiteral("u%1").arg(i), f.usb + QStringLiteral("/%1.jpg").arg(i),
                             Kind::image, 10));
        list.append(item("k1", f.usb1 + "/k1.jpg", Kind::image, 10));
        list.append(item("k2", f.usb1 + "/k2.jpg", Kind::image, 10));
        f.state->addPhotos(list);
        // The group holds the same photos as the list, to show that ejecting prunes groups too.
        f.state->setGroups({test::groupOf("g", f.state->photos())});
        f.state->refreshStorageInfo();

        ConsoleCapture console;
        QList<MountedVolume> mounts = f.table->mounts();
        mounts.removeIf([&](const MountedVolume& volume) { return volume.root == f.usb; });
        f.table->set(mounts);
        // An ejection is a mount missing from the table; the monitor notices it on this check.
        f.state->volumeMonitor()->checkNow();

        // The photos on USB1 stay, although their paths begin with the ejected root's text.
        EXPECT_EQ(idsOf(f.state->photos()), (QStringList{"k1", "k2"}));
        EXPECT_EQ(idsOf(f.state->groups().value(0).photos), (QStringList{"k1", "k2"}));
        EXPECT_TRUE(console.lines().contains("[VolumeMonitor] Volume unmounted: " + f.usb));
        if (c.message) {
            // Ends the test if there is no alert, as the first question is read next.
            ASSERT_EQ(dialogs.questions.size(), 1);
            EXPECT_EQ(dialogs.questions[0].title, *c.message);
            EXPECT_EQ(dialogs.questions[0].text,
                      "\"USB\" was ejected. The files still exist on the volume and can be "
                      "re-added when it's reconnected.");
            EXPECT_EQ(dialogs.questions[0].buttons, QStringList{"OK"});
            EXPECT_TRUE(console.lines().contains(
                QStringLiteral("[VolumeMonitor] Removed %1 photos from ejected volume")
                    .arg(c.onUsb)));
            EXPECT_EQ(f.volumeNames(), (QStringList{"USB", "Holiday"}))
                << "the figures follow once the alert is dismissed";
            // Dismissing the alert is what lets the state list its volumes anew. With no photos on
            // the disk there is no alert, and the list is already up to date.
            dialogs.answerAll();
        } else {
            EXPECT_TRUE(dialogs.questions.isEmpty());
        }
        EXPECT_EQ(f.volumeNames(), QStringList{"Holiday"});
        // The two photos left, 10 bytes each.
        EXPECT_EQ(f.state->externalVolumes()[0].photoSize, 20);
        EXPECT_TRUE(f.state->cleanupHistory().isEmpty()) << "ejecting removes nothing on disk";
    }
}

TEST(Volumes, MountingADiskListsItWithThePhotosAlreadyOnIt)
{
    VolumeFixture f;
    const QString camera = f.tree.folder("media/CAMERA");
    // The photo is added while its folder is not yet a mount, so mounting must count it again
    // under the new disk.
    f.state->addPhotos({item("a", camera + "/DCIM/a.jpg", Kind::image, 42)});
    ConsoleCapture console;
    QList<MountedVolume> mounts = f.table->mounts();
    mounts.append(mounted(camera));
    f.table->set(mounts);
    f.state->volumeMonitor()->checkNow();

    EXPECT_EQ(f.volumeNames(), (QStringList{"USB", "Holiday", "CAMERA"}));
    // Already correct without a call to refreshStorageInfo, since mounting recounts the photos.
    EXPECT_EQ(f.state->externalVolumes()[2].photoSize, 42);
    EXPECT_EQ(f.state->externalVolumes()[0].photoSize, 0);
    // The mount message carries the URL, whereas the unmount message carries the plain path.
    EXPECT_TRUE(console.lines().contains("[VolumeMonitor] Volume mounted: " +
                                         QUrl::fromLocalFile(camera).toString()));

    // A mount or unmount may arrive without a path. It is logged as unknown here, and the unmount
    // below must not remove any photo.
    f.state->handleVolumeMounted(std::nullopt);
    EXPECT_TRUE(console.lines().contains("[VolumeMonitor] Volume mounted: unknown"));
    f.state->handleVolumeUnmounted(std::nullopt);
    EXPECT_EQ(f.state->photos().size(), 1);
}

} // namespace
} // namespace orvanta
