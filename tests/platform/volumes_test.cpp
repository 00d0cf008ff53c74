/*
 * Checks how mounted volumes are read, classified, matched to paths, watched and measured. The
 * parsing and matching tests work on fixed text and lists, so their results do not depend on the
 * machine. The monitor is driven once by a table whose list the test edits between checks, and
 * once by the system's own table. The last test and parts of the others read the real system, so
 * they assert only what holds on a normal host.
 */
#include "platform/volumes/mount_table.h"
#include "platform/volumes/volume_capacity.h"
#include "platform/volumes/volume_monitor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace orvanta {
namespace {

// The device is the same for every volume made here, so cases can differ only in root, type, label
// and the removable flag.
MountedVolume volume(const QString& root, const QString& type = QStringLiteral("ext4"),
                     bool removable = false, const QString& label = {})
{
    return MountedVolume{root, QStringLiteral("/dev/sdb1"), type, label, removable};
}

TEST(MountTable, ReadsMountInfoWithEscapesAndOptionalFields)
{
    // The optional fields before the lone dash vary in number: none for /proc, one for /, two for
    // the disk. \040 is the octal escape for a space. Five lines give four mounts, because the
    // broken one is skipped.
    const QByteArray text = "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
                            "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                            "88 27 8:17 / /media/anna/My\\040Disk rw,nosuid shared:45 master:3 - "
                            "vfat /dev/sdb1 rw,uid=1000\n"
                            "broken line\n"
                            "90 27 0:50 / /mnt/share rw - cifs //server/photos rw\n";
    QStringList devices;
    const QList<MountedVolume> mounts = SystemMountTable::parseMountInfo(text, &devices);
    ASSERT_EQ(mounts.size(), 4);
    EXPECT_EQ(mounts[0], (MountedVolume{"/proc", "proc", "proc", {}, false}));
    EXPECT_EQ(mounts[1].root, "/");
    EXPECT_EQ(mounts[2], (MountedVolume{"/media/anna/My Disk", "/dev/sdb1", "vfat", {}, false}));
    EXPECT_EQ(mounts[3].device, "//server/photos");
    // The device numbers stay in step with the mounts, so the skipped line leaves no gap here
    // either.
    EXPECT_EQ(devices, (QStringList{"0:20", "254:0", "8:17", "0:50"}));

    // This process's own table always has its root.
    const QList<MountedVolume> own = MountTable::system()->mounts();
    EXPECT_TRUE(std::any_of(own.cbegin(), own.cend(),
                            [](const MountedVolume& m) { return m.root == u"/"; }));
}

TEST(MountTable, TellsExternalVolumesAndTheirNames)
{
    // A volume counts as external by its place or by the removable flag, yet / and tmpfs stay
    // internal even when flagged. /mnt itself is not external, only what lies below it, and
    // /mediax shows that a prefix must end at a slash. A label wins over the last path part as the
    // name.
    const struct {
        MountedVolume volume;
        bool external;
        bool pseudo;
        QString name;
    } cases[] = {
        {volume("/media/anna/USB"), true, false, "USB"},
        {volume("/run/media/anna/CAM", "exfat", false, "Camera"), true, false, "Camera"},
        {volume("/mnt/backup/"), true, false, "backup"},
        {volume("/srv/photos", "ext4", true), true, false, "photos"},
        {volume("/srv/photos"), false, false, "photos"},
        {volume("/mnt"), false, false, "mnt"},
        {volume("/media/anna/ram", "tmpfs", true), false, true, "ram"},
        {volume("/", "ext4", true), false, false, "/"},
        {volume("/mediax/USB", "vfat"), false, false, "USB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume.root.toStdString());
        EXPECT_EQ(c.volume.isExternal(), c.external);
        EXPECT_EQ(c.volume.isPseudo(), c.pseudo);
        EXPECT_EQ(c.volume.name(), c.name);
    }
}

TEST(MountTable, APathLiesOnTheLongestRootItStartsWith)
{
    // The roots are deliberately unsorted. USB2 matches neither USB nor USB1, so it falls back to
    // / at index 2, while a relative path lies on no volume.
    const QStringList roots = {"/media/u/USB", "/media/u/USB1", "/", "/media/u/USB/inner"};
    const struct {
        QString path;
        std::optional<qsizetype> volume;
    } cases[] = {
        {"/media/u/USB/a.jpg", 0},  {"/media/u/USB", 0},         {"/media/u/USB1/a.jpg", 1},
        {"/media/u/USB2/a.jpg", 2}, {"/media/u/USB/inner/b", 3}, {"relative/a.jpg", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(volumeIndexOf(c.path, roots), c.volume) << c.path.toStdString();
    EXPECT_FALSE(pathIsOnVolume("/media/u/USB1", "/media/u/USB"));
    EXPECT_FALSE(pathIsOnVolume("/a", ""));
}

// Assigning to the list stands for mounting and unmounting; the monitor sees it at its next check.
class ListedTable final : public MountTable {
public:
    QList<MountedVolume> mounts() override { return list; }
    QList<MountedVolume> list;
};

TEST(VolumeMonitor, ReportsMountsAndUnmountsOfDisks)
{
    auto table = std::make_shared<ListedTable>();
    table->list = {volume("/"), volume("/proc", "proc"), volume("/media/u/USB", "vfat")};
    VolumeMonitor monitor(table);
    QStringList events;
    QObject::connect(&monitor, &VolumeMonitor::volumeMounted,
                     [&](const MountedVolume& v) { events << "+" + v.root; });
    QObject::connect(&monitor, &VolumeMonitor::volumeUnmounted,
                     [&](const MountedVolume& v) { events << "-" + v.root; });
    // The handlers are connected before the start, so the event list below also proves that
    // volumes present at the start are not announced.
    monitor.start();
    EXPECT_FALSE(monitor.isWatchingChanges()) << "a table without a change signal is polled";
    EXPECT_EQ(monitor.volumes().size(), 2) << "pseudo file systems are left out";

    // The root stays and gives no event, and the swap of proc for sysfs is silent because both are
    // pseudo file systems. The unmount is reported before the mount.
    table->list = {volume("/"), volume("/sys", "sysfs"), volume("/media/u/CAM", "vfat")};
    monitor.checkNow();
    EXPECT_EQ(events, (QStringList{"-/media/u/USB", "+/media/u/CAM"}));
    monitor.checkNow();
    EXPECT_EQ(events.size(), 2);
}

TEST(VolumeMonitor, WatchesThisProcessesMountTableQuietly)
{
    VolumeMonitor monitor(MountTable::system());
    int events = 0;
    QObject::connect(&monitor, &VolumeMonitor::volumeMounted, [&] { ++events; });
    QObject::connect(&monitor, &VolumeMonitor::volumeUnmounted, [&] { ++events; });
    monitor.start();
    EXPECT_TRUE(monitor.isWatchingChanges());
    QElapsedTimer elapsed;
    elapsed.start();
    // Change notices arrive through the event loop, so it must be turned for a while before the
    // absence of events means anything.
    while (elapsed.elapsed() < 200) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_EQ(events, 0);
}

TEST(VolumeCapacity, ReadsTheVolumeOrGivesZeros)
{
    const VolumeCapacity home = volumeCapacity(QDir::homePath());
    EXPECT_GT(home.total, 0);
    // A full disk may have nothing available, so only the total must be above zero.
    EXPECT_GE(home.available, 0);
    EXPECT_LE(home.available, home.total);
    EXPECT_EQ(volumeCapacity(QStringLiteral("/no/such/place")), VolumeCapacity{});
}

} // namespace
} // namespace orvanta
