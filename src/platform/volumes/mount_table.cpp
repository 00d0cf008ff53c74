/*
 * Reads the kernel's mountinfo text into a list of mounts and decides which mount a path belongs
 * to. SystemMountTable::mounts drives the work: parseMountInfo yields the mounts and a parallel
 * list of device numbers, then the loop adds the removable flag and the label from sysfs and udev.
 * MountedVolume::isExternal relies on that flag, so on the bare result of parseMountInfo it can
 * judge by mount point only. The two path functions compare text and never touch the disk.
 */
#include "platform/volumes/mount_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace orvanta {

using namespace Qt::StringLiterals;

namespace {

const QSet<QString>& pseudoFileSystemTypes()
{
    // Types are matched whole, so a FUSE file system counts as pseudo only when its exact subtype
    // is listed: "fuse.portal" is, "fuseblk" is not.
    static const QSet<QString> types = {
        u"autofs"_s,      u"binfmt_misc"_s,
        u"bpf"_s,         u"cgroup"_s,
        u"cgroup2"_s,     u"configfs"_s,
        u"debugfs"_s,     u"devpts"_s,
        u"devtmpfs"_s,    u"efivarfs"_s,
        u"fusectl"_s,     u"hugetlbfs"_s,
        u"mqueue"_s,      u"nsfs"_s,
        u"overlay"_s,     u"proc"_s,
        u"pstore"_s,      u"ramfs"_s,
        u"rpc_pipefs"_s,  u"securityfs"_s,
        u"selinuxfs"_s,   u"squashfs"_s,
        u"sysfs"_s,       u"tmpfs"_s,
        u"tracefs"_s,     u"fuse.gvfsd-fuse"_s,
        u"fuse.portal"_s, u"fuse.lxcfs"_s,
        u"nfsd"_s,        u"none"_s,
    };
    return types;
}

// Undoes the octal escapes of mountinfo fields ("\040" for a space).
QString unescapeOctal(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            // Three octal digits reach 511, so a value above 255 is no byte and stays as written.
            // For "My\040Disk" the digits give 4 * 8 = 32, a space, and the index moves past all
            // four characters.
            if (ok && code < 256) {
                out.append(static_cast<char>(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QFile::decodeName(out);
}

// Undoes the "\x20" escapes of udev's by-label names.
QString unescapeHex(const QString& name)
{
    QByteArray in = QFile::encodeName(name);
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        // The bound makes sure that both hex digits exist: "\x2f" gives 2 * 16 + 15 = 47, a slash.
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            bool ok = false;
            const int code = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(code));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    // Decoded only now because a character may span several escapes: "\xc3\xa9" is two bytes but
    // one letter.
    return QString::fromUtf8(out);
}

// Canonical device path → label.
QHash<QString, QString> labelsByDevice()
{
    QHash<QString, QString> labels;
    const QDir folder(QStringLiteral("/dev/disk/by-label"));
    // The links lead to block devices, which QDir lists only with the System filter.
    const QFileInfoList links = folder.entryInfoList(QDir::Files | QDir::System);
    for (const QFileInfo& link : links) {
        const QString device = link.canonicalFilePath();
        // A link whose target is gone has no canonical path and would otherwise file its label
        // under an empty key.
        if (!device.isEmpty())
            labels.insert(device, unescapeHex(link.fileName()));
    }
    return labels;
}

// The result tells whether the file could be opened, not what the flag says, so the caller can try
// another place; `value` is untouched on failure.
bool readFlag(const QString& path, bool* value)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *value = file.read(8).trimmed() == "1";
    return true;
}

bool isRemovableBlockDevice(const QString& majorMinor)
{
    // Major number 0 stands for mounts without a block device of their own, which have no entry to
    // look up.
    if (majorMinor.isEmpty() || majorMinor.startsWith(u"0:"))
        return false;
    // The entry, such as "8:17", is a link into the device tree, and ".." must be resolved from
    // its target. Cleaning the path beforehand would turn "8:17/../removable" into a file directly
    // in /sys/dev/block.
    const QString base = QStringLiteral("/sys/dev/block/") + majorMinor;
    bool removable = false;
    // A partition has no flag of its own; its disk is the folder above it.
    if (readFlag(base + QStringLiteral("/removable"), &removable) ||
        readFlag(base + QStringLiteral("/../removable"), &removable))
        return removable;
    return false;
}

} // namespace

QString MountedVolume::name() const
{
    if (!label.isEmpty())
        return label;
    // "/media/anna/USB" gives "USB"; for "/" nothing follows the slash, so the root itself is
    // returned.
    const QString cleaned = QDir::cleanPath(root);
    const qsizetype slash = cleaned.lastIndexOf(u'/');
    const QString last = slash >= 0 ? cleaned.mid(slash + 1) : cleaned;
    return last.isEmpty() ? cleaned : last;
}

bool MountedVolume::isPseudo() const
{
    return pseudoFileSystemTypes().contains(fileSystemType);
}

bool MountedVolume::isExternal() const
{
    if (isPseudo() || root.isEmpty() || root == u"/")
        return false;
    static const QStringList places = {QStringLiteral("/media"), QStringLiteral("/run/media"),
                                       QStringLiteral("/mnt")};
    // The added slash keeps "/mnt" itself and a sibling such as "/mntold" from matching.
    for (const QString& place : places)
        if (root.startsWith(place + u'/'))
            return true;
    return removable;
}

bool pathIsOnVolume(const QString& path, const QString& root)
{
    const qsizetype length = root.size();
    if (length == 0)
        return false;
    // Every absolute path is on "/", but the general test below would want a second slash at index
    // 1 and reject "/home".
    if (length == 1 && root.front() == u'/')
        return path.startsWith(u'/');
    // The cheap tests first: this runs for every photo against every root.
    if (path.size() < length || (path.size() > length && path.at(length) != u'/'))
        return false;
    // For the root "/media/u/USB" (length 12), "/media/u/USB1/a.jpg" has already failed, as its
    // character at index 12 is "1" and not a slash.
    return QStringView(path).first(length) == QStringView(root);
}

std::optional<qsizetype> volumeIndexOf(const QString& path, const QStringList& roots)
{
    std::optional<qsizetype> best;
    // Nested mounts all match, and the longest root is the innermost one. The comparison is
    // strict, so of two equal roots the earlier index wins.
    for (qsizetype i = 0; i < roots.size(); ++i)
        if (pathIsOnVolume(path, roots[i]) && (!best || roots[i].size() > roots[*best].size()))
            best = i;
    return best;
}

std::shared_ptr<MountTable> MountTable::system()
{
    static const auto table = std::make_shared<SystemMountTable>();
    return table;
}

QString SystemMountTable::changeSignalPath() const
{
    return QStringLiteral("/proc/self/mountinfo");
}

QList<MountedVolume> SystemMountTable::parseMountInfo(const QByteArray& text,
                                                      QStringList* blockDevices)
{
    QList<MountedVolume> mounts;
    for (const QByteArray& line : text.split('\n')) {
        // Splitting at spaces must come before unescaping, because a space inside a mount point is
        // still written as "\040" here.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // id, parent, major:minor, root, mount point, options, [optional…], "-", type, source
        const qsizetype separator = fields.indexOf("-");
        // With no optional fields the "-" is at index 6, and each optional field moves it one
        // further. A missing "-" gives -1 and fails the same test; the last check makes sure that
        // type and source exist.
        if (fields.size() < 6 || separator < 6 || separator + 2 >= fields.size())
            continue;
        MountedVolume volume;
        volume.root = unescapeOctal(fields[4]);
        volume.fileSystemType = unescapeOctal(fields[separator + 1]);
        volume.device = unescapeOctal(fields[separator + 2]);
        if (volume.root.isEmpty())
            continue;
        // Both lists grow only after the last check, so that an index means the same mount in
        // each.
        mounts.append(volume);
        if (blockDevices)
            blockDevices->append(QString::fromLatin1(fields[2]));
    }
    return mounts;
}

QList<MountedVolume> SystemMountTable::mounts()
{
    QFile file(changeSignalPath());
    // A table that cannot be read looks the same to the caller as one without mounts.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A proc file reports no size; it is read until its end.
    const QByteArray text = file.readAll();
    QStringList blockDevices;
    QList<MountedVolume> mounts = parseMountInfo(text, &blockDevices);

    QHash<QString, QString> labels;
    bool labelsRead = false;
    for (qsizetype i = 0; i < mounts.size(); ++i) {
        MountedVolume& volume = mounts[i];
        // Network shares and pseudo file systems keep an empty label and a false removable flag.
        if (volume.isPseudo() || !volume.device.startsWith(u"/dev/"))
            continue;
        volume.removable = isRemovableBlockDevice(blockDevices.value(i));
        // The label folder is read at most once per call, and not at all when no mount has a
        // device under /dev/.
        if (!labelsRead) {
            labels = labelsByDevice();
            labelsRead = true;
        }
        // The source may itself be a link, as under /dev/mapper, while the labels are keyed by
        // canonical path. Without a canonical path the name is looked up as it stands.
        const QString device = QFileInfo(volume.device).canonicalFilePath();
        volume.label = labels.value(device.isEmpty() ? volume.device : device);
    }
    return mounts;
}

} // namespace orvanta
