#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace orvanta {

// One mounted file system as the mount table lists it.
struct MountedVolume {
    QString root;           // the mount point, e.g. "/media/anna/USB"
    QString device;         // what is mounted, e.g. "/dev/sdb1", "proc", "server:/share"
    QString fileSystemType; // e.g. "ext4", "vfat", "fuseblk", "tmpfs"
    QString label;          // the file system's label; empty when it has none
    bool removable = false; // held by a removable block device

    // The name shown for the volume: its label, else the last component of its root.
    QString name() const;

    // A kernel or memory file system (proc, sysfs, tmpfs, cgroup, overlay, …), never a disk.
    bool isPseudo() const;

    // A disk the user plugged in or mounted for themselves: mounted under /media, /run/media
    // or /mnt, or held by a removable block device; never a pseudo file system and never the
    // root file system.
    bool isExternal() const;

    friend bool operator==(const MountedVolume&, const MountedVolume&) = default;
};

// True when `path` lies on the volume mounted at `root`: it is the root itself or starts with
// the root followed by "/" (so "/media/u/USB1/a.jpg" is not on "/media/u/USB").
bool pathIsOnVolume(const QString& path, const QString& root);

// The position in `roots` of the longest root that `path` lies on; none when it lies on none.
std::optional<qsizetype> volumeIndexOf(const QString& path, const QStringList& roots);

// The file systems mounted for this process. Implementations are safe to call from any thread.
class MountTable {
public:
    virtual ~MountTable() = default;

    // Every mount, in the table's order.
    virtual QList<MountedVolume> mounts() = 0;

    // A file that signals a change of the table to poll() as an exceptional condition
    // (/proc/self/mountinfo); empty when the table must be polled for changes.
    virtual QString changeSignalPath() const { return {}; }

    // The table of this process, read from /proc/self/mountinfo.
    static std::shared_ptr<MountTable> system();
};

// The table read from /proc/self/mountinfo, with labels from /dev/disk/by-label and the
// removable flag from /sys/dev/block.
class SystemMountTable final : public MountTable {
public:
    QList<MountedVolume> mounts() override;
    QString changeSignalPath() const override;

    // The mounts listed in the text of a mountinfo file (labels and removable flags not yet
    // filled in); lines that cannot be read are left out. `blockDevices` receives, per mount,
    // its "major:minor" text.
    static QList<MountedVolume> parseMountInfo(const QByteArray& text,
                                               QStringList* blockDevices = nullptr);
};

} // namespace orvanta
